/*
 * Tests for ConsoleDatabase against real SQLite files in a per-test directory provided by
 * DatabaseFixture. Opening must create whichever of the four tables are missing, narrow file
 * permissions, and keep retrying while the file is locked or being replaced. It must report a
 * failure through the prompter and otherwise stay closed, and use write-ahead logging wherever
 * SQLite allows it. The RecordSet tests read query results as text, by column name. QuerySql and
 * ExecSql take the file path rather than db_, so the checks see what the file itself holds.
 */
#include "persistence/console_database.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "db_test_util.h"
#include "persistence/log_table.h"
#include "persistence/settings_store.h"
#include "persistence/table_access.h"

namespace qavo::testing {
namespace {

// Two names over the same fixture, used only to group the tests.
class DatabaseOpenTest : public DatabaseFixture {};
class DatabaseRecordSetTest : public DatabaseFixture {};

// Name and declared type of every column of `table`, in order.
Rows ColumnsOf(const std::filesystem::path& file, const std::string& table) {
    Rows columns;
    for (const auto& info : QuerySql(file, "pragma table_info(" + table + ")")) {
        columns.push_back({info[1], info[2]});
    }
    return columns;
}

TEST_F(DatabaseOpenTest, CreatesAMissingFileWithTheFourTables) {
    ASSERT_FALSE(std::filesystem::exists(file()));
    Open();
    EXPECT_TRUE(db_.IsOpen());
    EXPECT_TRUE(std::filesystem::exists(file()));

    // Every column is declared TEXT, the ports included.
    EXPECT_EQ(ColumnsOf(file(), "network"), (Rows{{"pc_udp_port", "TEXT"},
                                                  {"qavo_host_udp_port", "TEXT"},
                                                  {"qavo_host_ip", "TEXT"},
                                                  {"qavo_host_sub", "TEXT"},
                                                  {"qavo_host_gate", "TEXT"},
                                                  {"qavo_host_sel_ip", "TEXT"}}));
    EXPECT_EQ(ColumnsOf(file(), "user_admin"),
              (Rows{{"user", "TEXT"}, {"code", "TEXT"}, {"lock", "TEXT"}}));
    EXPECT_EQ(ColumnsOf(file(), "auto_timing"), (Rows{{"a_timing", "TEXT"}, {"auto", "TEXT"}}));
    EXPECT_EQ(ColumnsOf(file(), "log"), (Rows{{"order", "TEXT"},
                                              {"calendar", "TEXT"},
                                              {"event_type", "TEXT"},
                                              {"event_context", "TEXT"}}));
    // A newly created file has every table empty.
    for (const char* table : {"network", "user_admin", "auto_timing", "log"}) {
        EXPECT_EQ(QuerySql(file(), std::string("select count(*) from ") + table), (Rows{{"0"}}))
            << table;
    }
}

// The database holds the journal and the accounts: a new file is its
// owner's alone, and one other users could read is closed and said once.
TEST_F(DatabaseOpenTest, TheFileIsItsOwnersAlone) {
    namespace fs = std::filesystem;
    // Masking with perms::all keeps only the read, write and execute bits.
    auto mode = [](const fs::path& p) { return fs::status(p).permissions() & fs::perms::all; };
    const fs::perms owner_rw = fs::perms::owner_read | fs::perms::owner_write;

    Open();
    // A new file is created readable and writable by its owner only, so there is nothing to narrow
    // and no notice.
    EXPECT_EQ(db_.tightened(), "");
    EXPECT_EQ(mode(file()), owner_rw);
    db_.Close();

    // A file another console left readable by all, with its write-ahead log.
    const fs::perms readable = owner_rw | fs::perms::group_read | fs::perms::others_read;
    fs::permissions(file(), readable);
    const fs::path wal = file().string() + "-wal";
    // An empty -wal file beside the database must be narrowed too. The notice names each file on
    // its own line, the database first.
    std::ofstream(wal).flush();
    fs::permissions(wal, readable);
    Open();
    EXPECT_TRUE(db_.IsOpen());
    EXPECT_EQ(db_.tightened(),
              file().string() +
                  " could be read by other users of this PC; it is now its owner's "
                  "alone.\n" +
                  wal.string() +
                  " could be read by other users of this PC; it is now its owner's "
                  "alone.");
    EXPECT_EQ(mode(file()), owner_rw);
    db_.Close();

    // Once narrowed, a reopen finds nothing to change and says nothing, so the notice appears only
    // once.
    Open();
    EXPECT_EQ(db_.tightened(), "");
}

TEST_F(DatabaseOpenTest, CreatesOnlyTheMissingTablesAndKeepsStoredRows) {
    // Two of the four tables already exist with rows. "order" is quoted because it is an SQL
    // keyword.
    ExecSql(file(),
            "create table log (\"order\" text, calendar text, event_type text, event_context "
            "text);"
            "insert into log values ('1', '2024-05-01,10:00:00', 'Host online', 'Host 01');"
            "create table user_admin (user text, code text, lock text);"
            "insert into user_admin values ('op', 'pw', 'FALSE');");
    Open();
    EXPECT_EQ(QuerySql(file(), "select * from log"),
              (Rows{{"1", "2024-05-01,10:00:00", "Host online", "Host 01"}}));
    EXPECT_EQ(QuerySql(file(), "select * from user_admin"), (Rows{{"op", "pw", "FALSE"}}));
    // Open adds only the missing network and auto_timing tables and leaves the stored rows in
    // place.
    EXPECT_EQ(ColumnsOf(file(), "network").size(), 6u);
    EXPECT_EQ(ColumnsOf(file(), "auto_timing").size(), 2u);
}

TEST_F(DatabaseOpenTest, TheDefaultFileLiesInTheWorkingDirectory) {
    const std::filesystem::path before = std::filesystem::current_path();
    // Without a path, OpenDatabase uses qavo900.db relative to the working directory. The
    // directory is restored before any check runs.
    std::filesystem::current_path(dir_.path());
    bool opened = db_.OpenDatabase(prompter_);
    db_.Close();
    std::filesystem::current_path(before);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(std::filesystem::exists(dir_.path() / "qavo900.db"));
}

TEST_F(DatabaseOpenTest, CloseLeavesNoConnection) {
    Open();
    db_.Close();
    EXPECT_FALSE(db_.IsOpen());
    // After Close, OpenTable still returns a record set, but one that is not open.
    EXPECT_FALSE(db_.OpenTable(kSelectLog).IsOpen());
}

TEST_F(DatabaseOpenTest, AFileThatCannotBeOpenedIsNamedWithTheReasonAndLeavesNoConnection) {
    const std::filesystem::path garbage = dir_.path() / "garbage.db";
    // 4096 'x' bytes have no SQLite header, so SQLite answers "file is not a database".
    const std::string garbage_text(4096, 'x');
    std::ofstream(garbage) << garbage_text;
    std::filesystem::create_directory(dir_.path() / "a_directory");

    struct Case {
        std::filesystem::path path;
        std::string reason;
    };
    // Each reason is SQLite's message, with the operating-system error in parentheses where there
    // is one.
    const Case cases[] = {
        {dir_.path() / "no_such_directory" / "qavo900.db",
         "unable to open database file (No such file or directory)"},
        {garbage, "file is not a database"},
        {dir_.path() / "a_directory", "unable to open database file (Is a directory)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        FakePrompter prompter;
        ConsoleDatabase db;
        EXPECT_FALSE(db.OpenDatabase(prompter, c.path.string(), OneTry()));
        EXPECT_FALSE(db.IsOpen());
        // Exactly one OK-only box, under the app title, naming the path and the reason and warning
        // that nobody can log in.
        EXPECT_EQ(
            prompter.asked(),
            (std::vector<BoxRequest>{{"Init database link error.\n\nThe database " +
                                          c.path.string() + " could not be opened: " + c.reason +
                                          ".\nThe console runs without it: nobody can log "
                                          "in until the console is started again and the "
                                          "file can be opened.",
                                      kAppTitle, BoxButtons::kOk}}));
        EXPECT_EQ(db.LastError(), c.reason);
        EXPECT_FALSE(db.OpenTable(kSelectNetwork).IsOpen());
    }
    // A failed open must neither rewrite the junk file nor create the missing directory.
    std::ifstream in(garbage);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), garbage_text);
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "no_such_directory"));
}

// Another program holds the file as the console starts.
TEST_F(DatabaseOpenTest, AFileLockedForAMomentIsOpenedOnceItIsFree) {
    ExecSql(file(), "create table kept (x text); insert into kept values ('before');");
    // Another connection holds an exclusive transaction with an uncommitted insert and releases it
    // after one second. Opening succeeds without a box, and afterwards only 'before' is stored, so
    // the other insert never lands.
    OtherConnection other(file(), "begin exclusive; insert into kept values ('other');");
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        other.Release();
    });
    const bool opened = db_.OpenDatabase(prompter_, file().string());
    release.join();
    EXPECT_TRUE(opened);
    EXPECT_TRUE(prompter_.asked().empty());
    EXPECT_TRUE(db_.OpenTable(kSelectUserAdmin).IsOpen());
    EXPECT_EQ(QuerySql(file(), "select * from kept"), (Rows{{"before"}}));
}

TEST_F(DatabaseOpenTest, AFileLockedLongerThanTheRetryIsNamedWithTheLock) {
    ExecSql(file(), "create table kept (x text);");
    OtherConnection other(file(), "begin exclusive");
    DatabaseOpenOptions options = OneTry();
    // Retries run for 300 ms with 50 ms pauses, all against a lock held the whole time. The last
    // error, "database is locked", is reported.
    options.retry_for = std::chrono::milliseconds(300);
    options.retry_pause = std::chrono::milliseconds(50);
    EXPECT_FALSE(db_.OpenDatabase(prompter_, file().string(), options));
    EXPECT_FALSE(db_.IsOpen());
    EXPECT_EQ(Messages(), std::vector<std::string>{
                              InitDatabaseErrorText(file().string(), "database is locked")});
    EXPECT_EQ(db_.LastError(), "database is locked");
}

TEST_F(DatabaseOpenTest, AFileThatIsPutBackWhileTheConsoleStartsIsOpened) {
    // A restore writes the file anew: for a moment the name holds no database.
    std::ofstream(file()) << std::string(4096, 'x');
    const std::filesystem::path restored = dir_.path() / "restored.db";
    ExecSql(restored, "create table kept (x text); insert into kept values ('restored');");
    std::thread restore([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::filesystem::rename(restored, file());
    });
    DatabaseOpenOptions options;
    options.retry_for = std::chrono::seconds(5);
    options.retry_pause = std::chrono::milliseconds(50);
    const bool opened = db_.OpenDatabase(prompter_, file().string(), options);
    restore.join();
    EXPECT_TRUE(opened);
    EXPECT_TRUE(prompter_.asked().empty());
    EXPECT_EQ(QuerySql(file(), "select * from kept"), (Rows{{"restored"}}));
}

TEST_F(DatabaseOpenTest, TheFileIsKeptInWriteAheadLogModeSoAReaderNeverHoldsUpAWrite) {
    Open();
    // The mode is reported by db_ and also recorded in the file, as a separate connection sees.
    EXPECT_EQ(db_.journal_mode(), "wal");
    EXPECT_EQ(QuerySql(file(), "pragma journal_mode"), (Rows{{"wal"}}));

    // A viewer reads the file and keeps its transaction open; the console
    // does not even wait for it.
    OtherConnection reader(file(), "begin; select count(*) from log;");
    db_.SetBusyTimeout(std::chrono::milliseconds(0));
    const LogRow row{"1", "2024-01-01,00:00:00", "System test", "x"};
    EXPECT_EQ(ReplaceLog(db_, std::span(&row, 1)), DbStatus::kOk);
    EXPECT_EQ(AppendRow(db_, Table::kAutoTiming, {"2024/01/01 00:00:00", "TRUE"}), DbStatus::kOk);
    reader.Release();
    EXPECT_EQ(QuerySql(file(), "select * from log"),
              (Rows{{"1", "2024-01-01,00:00:00", "System test", "x"}}));
}

TEST_F(DatabaseOpenTest, WhereTheWriteAheadLogCannotBeUsedTheFileKeepsItsModeAndWorks) {
    struct Case {
        std::string path;
        // The unix-dotfile VFS has no shared memory, so WAL is unavailable and the file keeps
        // "delete". An in-memory database reports "memory".
        std::string vfs;  // a file system without shared memory
        std::string mode;
    };
    const Case cases[] = {
        {file().string(), "unix-dotfile", "delete"},
        {":memory:", "", "memory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        FakePrompter prompter;
        ConsoleDatabase db;
        DatabaseOpenOptions options;
        options.vfs = c.vfs;
        ASSERT_TRUE(db.OpenDatabase(prompter, c.path, options));
        EXPECT_TRUE(prompter.asked().empty());
        EXPECT_EQ(db.journal_mode(), c.mode);
        const LogRow row{"1", "2024-01-01,00:00:00", "System test", "x"};
        EXPECT_EQ(ReplaceLog(db, std::span(&row, 1)), DbStatus::kOk);
        EXPECT_EQ(LoadLog(db).rows.size(), 1u);
    }
    // The file-based case left its journal mode as "delete" and its one log row stored.
    EXPECT_EQ(QuerySql(file(), "pragma journal_mode"), (Rows{{"delete"}}));
    EXPECT_EQ(QuerySql(file(), "select count(*) from log"), (Rows{{"1"}}));
}

TEST_F(DatabaseOpenTest, WithoutADatabaseEveryOperationBehavesAsWithoutTables) {
    // The parent directory does not exist, so the open fails.
    const std::filesystem::path missing = dir_.path() / "missing" / "qavo900.db";
    ASSERT_FALSE(db_.OpenDatabase(prompter_, missing.string(), OneTry()));
    const std::string open_error = InitDatabaseErrorText(
        missing.string(), "unable to open database file (No such file or directory)");
    ASSERT_EQ(Messages(), std::vector<std::string>{open_error});

    // The defaults, but no host: the factory address is never made up.
    NetworkSettings settings;
    settings.pc_udp_port = "1";
    settings.qavo_host_ip = 1;
    EXPECT_FALSE(LoadNetworkSettings(db_, prompter_, settings).host_known);
    NetworkSettings expected;
    expected.qavo_host_ip = 0;
    EXPECT_EQ(settings, expected);
    const std::string network_error =
        "The network settings could not be read from the database " + missing.string() +
        " (unable to open database file (No such file or directory)). The console sends nothing "
        "to the host until its address is set in the network parameters.";

    bool lock = false;  // not the initial value, to see that nothing writes it
    AutoTiming timing;
    LoadOperatorAndTiming(db_, prompter_, lock, timing);
    EXPECT_FALSE(lock);
    EXPECT_EQ(timing, AutoTiming{});
    // Each failing loader adds one box of its own, and the open error is not repeated.
    EXPECT_EQ(Messages(), (std::vector<std::string>{open_error, network_error}));

    EXPECT_FALSE(SaveNetworkSettings(db_, prompter_, NetworkSettings{}));
    EXPECT_EQ(Messages(), (std::vector<std::string>{open_error, network_error,
                                                    "Save network card information"}));

    const LogRow row{"1", "2024-01-01,00:00:00", "System test", "x"};
    // Every table operation reports kOpenFailed, and none of them creates the missing directory.
    EXPECT_EQ(LoadLog(db_).status, DbStatus::kOpenFailed);
    EXPECT_EQ(ReplaceLog(db_, std::span(&row, 1)), DbStatus::kOpenFailed);
    EXPECT_EQ(ClearLog(db_), DbStatus::kOpenFailed);
    EXPECT_EQ(ReadFirstRow(db_, Table::kUserAdmin, {"user"}).status, DbStatus::kOpenFailed);
    EXPECT_EQ(UpdateFirstRow(db_, Table::kUserAdmin, {{"user", "x"}}), DbStatus::kOpenFailed);
    EXPECT_EQ(AppendRow(db_, Table::kAutoTiming, {"x", "TRUE"}), DbStatus::kOpenFailed);
    EXPECT_FALSE(std::filesystem::exists(missing.parent_path()));
}

TEST_F(DatabaseRecordSetTest, AnUnfilteredSelectDeliversRowsInInsertionOrder) {
    Open();
    // Rows go in as c, a, d, b; then d is deleted and 0 added. Reading them back must give
    // insertion order, not an order sorted by value.
    ExecSql(file(),
            "insert into log (\"order\") values ('c');"
            "insert into log (\"order\") values ('a');"
            "insert into log (\"order\") values ('d');"
            "insert into log (\"order\") values ('b');"
            "delete from log where \"order\" = 'd';"
            "insert into log (\"order\") values ('0');");
    RecordSet records = db_.OpenTable(kSelectLog);
    ASSERT_TRUE(records.IsOpen());
    std::vector<std::string> orders;
    while (!records.AtEnd()) {
        orders.push_back(records.Text("order").value_or("?"));
        // MoveNext returns true when a step succeeds, including the step onto the end. Past the
        // end it returns false without setting failed().
        ASSERT_TRUE(records.MoveNext());
    }
    EXPECT_EQ(orders, (std::vector<std::string>{"c", "a", "b", "0"}));
    EXPECT_FALSE(records.MoveNext());
    EXPECT_FALSE(records.failed());
}

TEST_F(DatabaseRecordSetTest, ReadsEveryValueAsTextByColumnName) {
    Open();
    // The integer 7 is read back as "7" and NULL as an empty string, not nullopt. The doubled
    // quote is SQL's escape for one quote.
    ExecSql(file(), "insert into log values (7, null, 'O''Brien', '');");
    RecordSet records = db_.OpenTable(kSelectLog);
    ASSERT_TRUE(records.IsOpen());
    ASSERT_FALSE(records.AtEnd());
    EXPECT_EQ(records.column_names(),
              (std::vector<std::string>{"order", "calendar", "event_type", "event_context"}));
    EXPECT_EQ(records.Text("order"), "7");
    EXPECT_EQ(records.Text("ORDER"), "7");  // SQL names ignore letter case
    EXPECT_EQ(records.Text("calendar"), "");
    EXPECT_EQ(records.Text("event_type"), "O'Brien");
    EXPECT_EQ(records.Text("no_such_column"), std::nullopt);
    EXPECT_EQ(records.ColumnIndex("event_context"), 3);
    EXPECT_TRUE(records.MoveNext());
    EXPECT_TRUE(records.AtEnd());
    // At the end there is no current row, so every column reads as nullopt.
    EXPECT_EQ(records.Text("order"), std::nullopt);
}

TEST_F(DatabaseRecordSetTest, AnEmptyTableOpensAtItsEnd) {
    Open();
    RecordSet records = db_.OpenTable(kSelectUserAdmin);
    EXPECT_TRUE(records.IsOpen());
    EXPECT_TRUE(records.AtEnd());
    EXPECT_EQ(records.Text("user"), std::nullopt);
}

TEST_F(DatabaseRecordSetTest, OpenTableFailsQuietly) {
    Open();
    ExecSql(file(), "insert into log (\"order\") values ('1');");
    struct Case {
        const char* what;
        std::string_view sql;
        std::vector<std::string_view> params;
    };
    // These fail at prepare or bind: a missing table, a syntax error, too few or too many
    // parameters, and two statements in one string.
    const Case cases[] = {
        {"no such table", "select * from  nothing", {}},
        {"not SQL", "selec * from log", {}},
        {"a value too few", kSelectLogByCalendar, {"2024-01-01,00:00:00"}},
        {"a value too many", kSelectLog, {"x"}},
        {"two statements", "select * from log; delete from log", {}},
    };
    for (const Case& c : cases) {
        RecordSet records = db_.OpenTable(c.sql, c.params);
        EXPECT_FALSE(records.IsOpen()) << c.what;
        EXPECT_TRUE(records.AtEnd()) << c.what;
    }
    // Failures stay silent, with no box. The delete in the two-statement case never ran, so the
    // row count is still 1.
    EXPECT_TRUE(prompter_.asked().empty());
    EXPECT_EQ(QuerySql(file(), "select count(*) from log"), (Rows{{"1"}}));
}

}  // namespace
}  // namespace qavo::testing
