/*
 * Tests how the network settings row is loaded into and saved from a NetworkSettings value. The
 * fixture opens the console database `db_` before each test, while `ExecSql` and `QuerySql` reach
 * the same file directly to plant or read rows. Loading fills the struct field by field and falls
 * back per field where stored text does not parse. A stored host address that is not IPv4 leaves
 * the address 0 and `host_known` false, and the prompter is told why. Saving replaces whatever
 * rows the table held with a single one.
 */
#include <gtest/gtest.h>

#include "db_test_util.h"
#include "persistence/settings_store.h"

namespace qavo::testing {
namespace {

class DatabaseNetworkSettingsTest : public DatabaseFixture {
  protected:
    void SetUp() override { Open(); }

    // Reads the table through `file()` rather than `db_`, so the checks see what actually reached
    // the file.
    Rows NetworkRows() const { return QuerySql(file(), "select * from network"); }

    // Settings that differ from the defaults in every field.
    static NetworkSettings Unusual() {
        // Every field differs from the defaults, so a load that leaves a field untouched, or a
        // save that drops one, shows up in the comparison.
        NetworkSettings s;
        s.pc_udp_port = "0x4000";
        s.qavo_host_udp_port = "17000";
        s.qavo_host_ip = 0x0A000005;    // 10.0.0.5
        s.qavo_host_sub = 0xFFFFFF80;   // 255.255.255.128
        s.qavo_host_gate = 0x0A000001;  // 10.0.0.1
        s.qavo_host_sel_ip = 3;
        return s;
    }
};

TEST_F(DatabaseNetworkSettingsTest, AnEmptyTableGivesTheDefaults) {
    // The settings start unusual so that each default written below is proven to be set by the
    // load and not left over from construction.
    NetworkSettings settings = Unusual();
    EXPECT_TRUE(LoadNetworkSettings(db_, prompter_, settings).host_known);
    EXPECT_EQ(settings.pc_udp_port, "16888");
    EXPECT_EQ(settings.qavo_host_udp_port, "16888");
    EXPECT_EQ(settings.qavo_host_ip, 0xC0A86308u);    // 192.168.99.8
    EXPECT_EQ(settings.qavo_host_sub, 0xFFFFFF00u);   // 255.255.255.0
    EXPECT_EQ(settings.qavo_host_gate, 0xC0A86301u);  // 192.168.99.1
    EXPECT_EQ(settings.qavo_host_sel_ip, 0);
    // The defaults are only returned, never written: the table stays empty and nothing is asked.
    EXPECT_TRUE(NetworkRows().empty());
    EXPECT_TRUE(prompter_.asked().empty());
}

TEST_F(DatabaseNetworkSettingsTest, StoredTextsAndTheirFallbacks) {
    struct Case {
        std::vector<std::string> stored;  // pc port, host port, ip, mask, gateway, adapter
        NetworkSettings expected;
    };
    const Case cases[] = {
        {{"0x4000", "17000", "10.0.0.5", "255.255.255.128", "10.0.0.1", "3"},
         {"0x4000", 0x0A000005, 0xFFFFFF80, 0x0A000001, "17000", 3}},
        {{"", "", "1.2.3.4", "", "", ""},
         {"16888", 0x01020304, 0xFFFF0000, 0xC0A80101, "16888", 0}},
        {{"port", "x", "1.2.3.4", "0.0.0.0", "0.0.0.0", "abc"},
         {"port", 0x01020304, 0xFFFF0000, 0xC0A80101, "x", 0}},
        {{"1", "2", "192.168.001.010", "255.0.0.0", "0", "12x"},
         {"1", 0xC0A8010A, 0xFF000000, 0xC0A80101, "2", 12}},
        {{"1", "2", "172.16.0.9 trailing", "255.255.0.0", "172.16.0.1", "300"},
         {"1", 0xAC100009, 0xFFFF0000, 0xAC100001, "2", 44}},
        {{"1", "2", "1.2.3.4", "255.255.255.0", "1.2.3.1", " -1"},
         {"1", 0x01020304, 0xFFFFFF00, 0x01020301, "2", 255}},
    };
    for (const Case& c : cases) {
        std::string values;
        for (const std::string& v : c.stored)
            values += (values.empty() ? "'" : ", '") + v + "'";
        ExecSql(file(), "delete from network; insert into network values (" + values + ")");
        NetworkSettings settings;
        // A parsable host address makes `host_known` true even when every other field fell back.
        EXPECT_TRUE(LoadNetworkSettings(db_, prompter_, settings).host_known) << values;
        EXPECT_EQ(settings, c.expected) << values;
    }
    EXPECT_TRUE(prompter_.asked().empty());
}

TEST_F(DatabaseNetworkSettingsTest, AStoredHostAddressThatIsNoAddressIsNeverReplaced) {
    // Covers an empty text, the all-zero address, a word, and text with a space.
    for (const char* stored : {"", "0.0.0.0", "host", "none set"}) {
        SCOPED_TRACE(stored);
        // A fresh prompter per pass, so each pass sees only its own message.
        FakePrompter prompter;
        ExecSql(file(),
                std::string("delete from network; insert into network values ('1', '2', '") +
                    stored + "', '255.0.0.0', '10.0.0.1', '1')");
        NetworkSettings settings;
        // The address is set to 0 rather than to the default, so nothing is sent to an address
        // that was never stored.
        EXPECT_FALSE(LoadNetworkSettings(db_, prompter, settings).host_known);
        EXPECT_EQ(settings.qavo_host_ip, 0u);
        // The rest is read as stored.
        EXPECT_EQ(settings.pc_udp_port, "1");
        EXPECT_EQ(settings.qavo_host_sub, 0xFF000000u);
        EXPECT_EQ(
            prompter.asked(),
            std::vector<BoxRequest>{
                {"The host address stored in the database " + file().string() + " (\"" + stored +
                 "\") is not an IPv4 address. The console sends nothing to the host until "
                 "its address is set in the network parameters."}});
    }
}

TEST_F(DatabaseNetworkSettingsTest, SettingsThatCannotBeReadLeaveNoHostAndSayWhy) {
    const std::string no_host =
        "The console sends nothing to the host until its address is set in the network "
        "parameters.";
    struct Case {
        const char* what;
        const char* setup;
        std::string box;
        NetworkSettings expected;
    };
    // Only the host address is zeroed; every other field keeps its default.
    NetworkSettings none;
    none.qavo_host_ip = 0;
    NetworkSettings ports_read = none;
    ports_read.pc_udp_port = "4000";
    ports_read.qavo_host_udp_port = "4001";
    // A missing table gives nothing but the zero address. A missing host column still reports the
    // ports read before it, and its message takes another form, with the save heading and the
    // database's own error text.
    const Case cases[] = {
        {"no table", "drop table network",
         "The network settings could not be read from the database " + file().string() +
             " (no such table: network). " + no_host,
         none},
        {"no host column",
         "drop table if exists network;"
         "create table network (pc_udp_port text, qavo_host_udp_port text);"
         "insert into network values ('4000', '4001');",
         "Save network card information\n\nThe database " + file().string() +
             ": no such column: qavo_host_ip.\n" + no_host,
         ports_read},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakePrompter prompter;
        ExecSql(file(), c.setup);
        NetworkSettings settings;
        EXPECT_FALSE(LoadNetworkSettings(db_, prompter, settings).host_known);
        EXPECT_EQ(settings, c.expected);
        EXPECT_EQ(prompter.asked(), std::vector<BoxRequest>{{c.box}});
    }
}

TEST_F(DatabaseNetworkSettingsTest, OnlyTheFirstRowCounts) {
    // Both rows are planted; the load must take the first one's values and ignore the second.
    ExecSql(
        file(),
        "insert into network values ('1000', '1001', '10.1.1.1', '255.0.0.0', '10.1.1.2', '1');"
        "insert into network values ('2000', '2001', '10.2.2.2', '255.0.0.0', '10.2.2.1', '2');");
    NetworkSettings settings;
    LoadNetworkSettings(db_, prompter_, settings);
    EXPECT_EQ(settings.pc_udp_port, "1000");
    EXPECT_EQ(settings.qavo_host_ip, 0x0A010101u);
    EXPECT_EQ(settings.qavo_host_sel_ip, 1);
}

TEST_F(DatabaseNetworkSettingsTest, AMissingColumnStopsTheLoadWithTheMessage) {
    // The table is rebuilt with no mask column while `db_` is closed, and reopened afterwards, so
    // the load runs against the narrowed table.
    db_.Close();
    ExecSql(file(),
            "drop table network;"
            "create table network (pc_udp_port text, qavo_host_udp_port text, qavo_host_ip text,"
            " qavo_host_gate text);"
            "insert into network values ('4000', '4001', '10.0.0.5', '10.0.0.1');");
    Open();
    NetworkSettings settings = Unusual();
    LoadNetworkSettings(db_, prompter_, settings);
    // The message is checked through `Messages()`, and names the first column that is missing;
    // `qavo_host_gate` exists but comes after it.
    EXPECT_EQ(Messages(),
              std::vector<std::string>{"Save network card information\n\nThe database " +
                                       file().string() + ": no such column: qavo_host_sub."});
    // Read before the missing mask; the rest keep their defaults.
    NetworkSettings expected;
    expected.pc_udp_port = "4000";
    expected.qavo_host_udp_port = "4001";
    expected.qavo_host_ip = 0x0A000005;
    EXPECT_EQ(settings, expected);
}

TEST_F(DatabaseNetworkSettingsTest, ASaveLeavesExactlyOneRow) {
    const Rows expected = {{"0x4000", "17000", "10.0.0.5", "255.255.255.128", "10.0.0.1", "3"}};
    // Zero, one and three planted rows all end as the single saved row.
    for (int before : {0, 1, 3}) {
        ExecSql(file(), "delete from network");
        for (int i = 0; i < before; ++i) {
            ExecSql(file(), "insert into network values ('1', '2', '3', '4', '5', '6')");
        }
        EXPECT_TRUE(SaveNetworkSettings(db_, prompter_, Unusual())) << before;
        EXPECT_EQ(NetworkRows(), expected) << before;
    }
    EXPECT_TRUE(prompter_.asked().empty());
}

TEST_F(DatabaseNetworkSettingsTest, SavedSettingsLoadBackUnchanged) {
    NetworkSettings saved = Unusual();
    // The first byte is above 127, so a signed formatting of the address would show up here.
    saved.qavo_host_ip = 0xFF000001;  // 255.0.0.1: no leading zeros, no sign
    saved.qavo_host_sel_ip = 255;
    ASSERT_TRUE(SaveNetworkSettings(db_, prompter_, saved));
    // The address is written as dotted decimal text and the adapter as its decimal number.
    EXPECT_EQ(NetworkRows()[0][2], "255.0.0.1");
    EXPECT_EQ(NetworkRows()[0][5], "255");
    NetworkSettings loaded;
    LoadNetworkSettings(db_, prompter_, loaded);
    // Equality covers every field, so both text ports and all three addresses make the round trip.
    EXPECT_EQ(loaded, saved);
}

TEST_F(DatabaseNetworkSettingsTest, AFailingSaveShowsTheMessageAndKeepsTheOldRow) {
    // The trigger aborts any insert into `network`, so the save fails after the table already
    // holds a row.
    ExecSql(file(),
            "insert into network values ('1000', '1001', '10.1.1.1', '255.0.0.0', '10.1.1.2', '1');"
            "create trigger refuse before insert on network "
            "begin select raise(abort, 'refused'); end;");
    const Rows before = NetworkRows();
    EXPECT_FALSE(SaveNetworkSettings(db_, prompter_, Unusual()));
    // The failure shows one box with the save heading and the application title.
    EXPECT_EQ(prompter_.asked(),
              (std::vector<BoxRequest>{{"Save network card information", kAppTitle}}));
    // The old row survives, so the save's removal of the old row is undone along with the refused
    // insert.
    EXPECT_EQ(NetworkRows(), before);
}

}  // namespace
}  // namespace qavo::testing
