// The operator journal: rows kept in the order of their time, listed page by
// page through the days and text the operator picks; and the texts the
// journal gives each command.
#include "persistence/journal_table.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "db_test_util.h"
#include "link/frame.h"
#include "model/live_status.h"
#include "persistence/operator_journal.h"
#include "support/journal_print.h"

namespace qavo::testing {
namespace {

class DatabaseJournalTest : public DatabaseFixture {
  protected:
    void SetUp() override { Open(); }
    // Each append must return kOk. An ASSERT failure here returns from Add only, so the test goes
    // on and reports whatever its later checks find.
    void Add(const std::vector<JournalEntry>& entries) {
        for (const JournalEntry& entry : entries)
            ASSERT_EQ(AppendJournal(db_, entry), DbStatus::kOk);
    }
    // Every row `filter` selects, read `page` rows at a time.
    std::vector<JournalEntry> All(const JournalFilter& filter, size_t page = 1000) {
        // Follows the pages by key: each call starts after the key of the last row it got. The
        // guard caps the walk at 100 pages. With `page` 1 it can therefore list at most 100 rows,
        // which is enough for the six rows used here.
        std::vector<JournalEntry> out;
        std::optional<HistoryKey> after;
        for (int guard = 0; guard < 100; ++guard) {
            const JournalPage p = LoadJournalPage(db_, filter, after, page);
            EXPECT_EQ(p.status, DbStatus::kOk);
            for (const JournalRow& row : p.rows)
                out.push_back(row.entry);
            // An empty page ends the walk even without at_end. Otherwise `after` would stay the
            // same and the same empty page would be asked for again.
            if (p.at_end || p.rows.empty()) return out;
            after = p.rows.back().key();
        }
        // Reached only if 100 pages came back, each with rows and none marked at_end. This fails
        // the test rather than looping forever.
        ADD_FAILURE() << "the pages never ended";
        return out;
    }
};

// Six rows in time order, indexed 0 to 5 by the tests below. Rows 1 and 2 share a second, so their
// order can come only from the order in which they were written. Row 5 falls at midnight just
// after the 15th.
const std::vector<JournalEntry> kDay = {
    {"2026-03-14,09:00:00", "admin", "Login", ""},
    {"2026-03-14,09:01:00", "admin", "Audio", "QAVO message; groups 1 Lobby; host 01: zones 1, 2"},
    {"2026-03-14,09:01:00", "admin", "ACK / RESET", ""},
    {"2026-03-15,10:00:00", "night", "Relay", "host 02: relays on: 3"},
    {"2026-03-15,10:05:00", "night", "Configuration saved", "/srv/site_100%.cfg"},
    {"2026-03-16,00:00:00", "night", "Logout", ""},
};

TEST_F(DatabaseJournalTest, PagesListEveryRowOnceOldestFirst) {
    // Written out of time order (the PC's clock was set back): listed by time,
    // rows of the same second in the order they were written.
    Add({kDay[3], kDay[0], kDay[1], kDay[2], kDay[5], kDay[4]});
    // Pages of 1, 2, 4 and 1000 rows. For six rows, 4 leaves a short last page of 2, and 1000
    // lists everything in one page.
    for (size_t page : {1u, 2u, 4u, 1000u}) {
        SCOPED_TRACE(page);
        EXPECT_EQ(All({}, page), kDay);
    }
}

TEST_F(DatabaseJournalTest, DaysAndTextSelectTheRows) {
    Add(kDay);
    // Both ends are inclusive: rows 3 and 4 at 10:00 and 10:05 are in. Row 5, at 00:00:00 of the
    // next day, is out.
    const CalendarRange the_15th{"2026-03-15,00:00:00", "2026-03-15,23:59:59"};
    struct Case {
        const char* name;
        JournalFilter filter;
        std::vector<size_t> rows;
    };
    // The text is matched without regard to case against the time, user, action and detail.
    // "NIGHT" finds the user, "ack / reset" the action, "Lobby" the detail and "09:01" the time.
    // "e_1" is found in the path "site_100%.cfg" of row 4.
    const std::vector<Case> cases = {
        {"a day", {the_15th, ""}, {3, 4}},
        {"a user", {std::nullopt, "NIGHT"}, {3, 4, 5}},
        {"an action", {std::nullopt, "ack / reset"}, {2}},
        {"a detail", {std::nullopt, "Lobby"}, {1}},
        {"a time", {std::nullopt, "09:01"}, {1, 2}},
        {"a day and a text", {the_15th, "relay"}, {3}},
        {"a percent sign is itself", {std::nullopt, "100%"}, {4}},
        {"an underscore is itself", {std::nullopt, "e_1"}, {4}},
        {"no match", {std::nullopt, "firmware"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<JournalEntry> expected;
        for (size_t i : c.rows)
            expected.push_back(kDay[i]);
        // Pages of one row, so every filter is also carried across the key from one page to the
        // next.
        EXPECT_EQ(All(c.filter, 1), expected);
    }
}

TEST_F(DatabaseJournalTest, AnOlderFileGetsTheJournalAndAMissingTableIsAnError) {
    db_.Close();
    // The table is dropped through a connection of its own while db_ is closed. The Open that
    // follows must create it again, or the append would fail.
    ExecSql(file(), "drop table journal");
    Open();
    EXPECT_EQ(AppendJournal(db_, kDay[0]), DbStatus::kOk);
    EXPECT_EQ(QuerySql(file(), "select calendar, user, action, detail from journal"),
              (Rows{{"2026-03-14,09:00:00", "admin", "Login", ""}}));

    // The table is dropped through the open connection this time, with no reopen that could create
    // it again. The append and the load must then report a status other than kOk.
    ASSERT_TRUE(db_.Execute("drop table journal"));
    EXPECT_NE(AppendJournal(db_, kDay[1]), DbStatus::kOk);
    EXPECT_NE(LoadJournalPage(db_, {}, std::nullopt, 10).status, DbStatus::kOk);
}

TEST(OperatorJournalTexts, EachCommandIsNamedWithWhatItDoes) {
    Job audio;
    audio.job_kind = JobKind::kAudioControl;
    audio.job_op = AUDIO_CONTROL;
    audio.job_param = 1;
    audio.audio_request[0] = kSourceQavoMessage;
    // Byte n of audio_request, from 1 up, stands for host n, and bit k for zone k+1. 0b1000'0011
    // sets bits 0, 1 and 7, giving "host 01: zones 1, 2, 8". Byte 3 with bit 3 gives "host 03:
    // zone 4". Byte 2 is zero, so host 02 is not named.
    audio.audio_request[1] = 0b1000'0011;
    audio.audio_request[3] = 0b0000'1000;
    Job line = audio;
    line.job_param = 2;
    line.audio_request = {};
    line.audio_request[0] = kSourceLineBase + 3;
    Job stop = audio;
    stop.job_param = 0;
    // A copy of `audio` with job_param 0 and source kSourceNone. It reads as "stop" but still
    // lists the zones from the copied bytes.
    stop.audio_request[0] = kSourceNone;
    Job relay;
    relay.job_op = SET_RELAYS;
    relay.job_param = 3;
    // No output bit set gives "relays on: none". job_param 3 is printed as "host 03" as it stands.
    relay.relay_outputs = 0;
    Job empty_log;
    empty_log.job_op = LOG_COMMAND;
    // job_param 1 is the command "Empty all log". The copy with job_param 0 only reads the log and
    // so gets no note.
    empty_log.job_param = 1;
    Job read_log = empty_log;
    read_log.job_param = 0;
    Job net;
    net.job_op = NET_PARAMS;
    net.job_param = 1;
    net.new_host_ip = 0x7F000002;
    net.new_host_mask = 0xFFFFFF00;
    net.new_host_gateway = 0x7F000001;
    net.new_host_port = "16889";
    Job net_read = net;
    net_read.job_param = 0;
    Job impedance;
    impedance.job_op = IMPEDANCE;
    impedance.job_param = 1;
    impedance.impedance_level = 4;
    Job firmware;
    firmware.job_kind = JobKind::kFirmware;
    firmware.firmware_path = "/tmp/host.bin";
    firmware.firmware_devices = {"127.0.0.21 - Ver1.2", "127.0.0.22 - Ver1.2"};
    Job cell;
    cell.job_op = CELL_COMMAND;
    cell.job_param = 0;
    // job_param 0 and job_param2 2 read as "row 1, column 3", each one above its value. The
    // context "01 Zone 3" is added after the colon.
    cell.job_param2 = 2;
    Job status;
    status.job_op = READ_STATUS;
    status.job_param = 255;
    Job heartbeat;
    heartbeat.job_kind = JobKind::kHeartbeat;
    heartbeat.job_op = HEARTBEAT;

    struct Case {
        const char* name;
        Job job;
        std::string context;
        // nullopt means the job writes no journal row.
        std::optional<JournalNote> note;
    };
    const std::vector<Case> cases = {
        {"audio from groups", audio, "1 Lobby, 3 Hall",
         JournalNote{
             "Audio",
             "QAVO message; groups 1 Lobby, 3 Hall; host 01: zones 1, 2, 8; host 03: zone 4",
             std::nullopt}},
        {"a line on the zones chosen before", line, "",
         JournalNote{"Audio", "line 3 (zones as chosen before); no zone", std::nullopt}},
        {"stop", stop, "",
         JournalNote{"Audio", "stop; host 01: zones 1, 2, 8; host 03: zone 4", std::nullopt}},
        {"every relay off", relay, "",
         JournalNote{"Relay", "host 03: relays on: none", std::nullopt}},
        {"empty the host's log", empty_log, "", JournalNote{"Empty all log", "", std::nullopt}},
        {"network", net, "",
         JournalNote{"Network",
                     "address 127.0.0.2, mask 255.255.255.0, gateway 127.0.0.1, port 16889",
                     std::nullopt}},
        {"impedance", impedance, "", JournalNote{"Impedance", "level 4", std::nullopt}},
        {"firmware", firmware, "",
         JournalNote{"Firmware", "/tmp/host.bin to 127.0.0.21 - Ver1.2, 127.0.0.22 - Ver1.2",
                     std::nullopt}},
        {"a zone cell", cell, "01 Zone 3",
         JournalNote{"Zone", "row 1, column 3: 01 Zone 3", std::nullopt}},
        // What the console does on its own, or only reads, is not an
        // operator's command.
        {"read the log", read_log, "", std::nullopt},
        {"read the network", net_read, "", std::nullopt},
        {"read the status", status, "", std::nullopt},
        {"heartbeat", heartbeat, "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(JobJournalNote(c.job, c.context), c.note);
    }
}

TEST(OperatorJournalTexts, TheFaultsAreNamedAsTheStatusBarCountsThem) {
    const auto host = [](FaultKind kind, uint8_t h) {
        // Only the kind and the host count for these faults. Zone 0 and line A are filler.
        return FaultKey{kind, h, 0, SpeakerLine::kA};
    };
    const auto line = [](uint8_t h, uint8_t zone, SpeakerLine l) {
        return FaultKey{FaultKind::kLine, h, zone, l};
    };
    EXPECT_EQ(FaultJournalText({}), "no fault");
    // A fault reported by the host alone gives its own text. Alongside other faults it is left out
    // of the text, as the next check shows.
    EXPECT_EQ(FaultJournalText({host(FaultKind::kSystem, 0)}), "fault reported by the host");
    // With faults told apart, the fault bit adds nothing of its own.
    EXPECT_EQ(
        FaultJournalText({host(FaultKind::kSystem, 0), host(FaultKind::kHostOffline, 1),
                          host(FaultKind::kAcPower, 0), host(FaultKind::kDcPower, 2),
                          host(FaultKind::kMainAmplifier, 1), host(FaultKind::kSpareAmplifier, 0),
                          line(2, 7, SpeakerLine::kB), line(0, 0, SpeakerLine::kA)}),
        "host 02 off line; host 01 AC power; host 03 DC power; host 02 main amplifier; "
        "host 01 spare amplifier; host 03 zone 8 line B; host 01 zone 1 line A");
}

TEST(OperatorJournalTexts, TheClockIsNamedInThePcsLocalTime) {
    const char* old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    // TZ is set, and tzset makes the local-time functions read it. The old value is saved first so
    // it can be put back for later tests in the same process.
    setenv("TZ", "UTC", 1);
    tzset();
    Job clock;
    clock.job_op = SET_CLOCK;
    clock.clock_to_set = 1773480413;
    // In UTC, 1773480413 reads as 09:26:53 on the day shown.
    EXPECT_EQ(JobJournalNote(clock),
              (JournalNote{"Clock set", "2026-03-14,09:26:53", std::nullopt}));
    setenv("TZ", "JST-9", 1);  // nine hours ahead, no summer time
    tzset();
    EXPECT_EQ(JournalCalendar(1773480413), "2026-03-14,18:26:53");
    // The checks above are EXPECTs, not ASSERTs, so this restore runs even when one of them fails.
    // If TZ was unset, it is unset again rather than set to empty.
    if (old) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

}  // namespace
}  // namespace qavo::testing
