// The lasting event history: each record read from the host kept once,
// through the host's overflow and "Empty all log"; its filters and its
// pages.
#include "persistence/history_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "console/log_events_logic.h"
#include "db_test_util.h"
#include "persistence/log_table.h"

namespace qavo::testing {
namespace {

// One record of the host's log on 2024-05-01: its kind, time of day and
// event bytes 8 and 9.
struct HostRecord {
    uint8_t kind, hour, minute, second, b8, b9;
};

const HostRecord kA{6, 8, 0, 0, 1, 1};  // Host 01 online.
const HostRecord kB{1, 8, 0, 5, 3, 0};  // Emergency MIC start paging.
const HostRecord kC{6, 8, 1, 0, 2, 0};  // Host 02 offline.
const HostRecord kD{1, 8, 2, 0, 4, 0};  // Emergency MIC to stop paging.
const HostRecord kE{6, 8, 3, 0, 3, 1};  // Host 03 online.
const HostRecord kF{6, 9, 0, 0, 1, 0};  // Host 01 offline.

// What the console decodes from a host log holding `records`, oldest
// first, as it does on every read.
std::vector<LogRow> Read(const std::vector<HostRecord>& records) {
    std::vector<uint8_t> area(kHostLogHeaderSize + records.size() * kHostLogRecordSize);
    area[0] = static_cast<uint8_t>(records.size());
    uint8_t* out = area.data() + kHostLogHeaderSize;
    for (const HostRecord& r : records) {
        const std::array<uint8_t, kHostLogRecordSize> bytes = {
            r.kind, 0, 24, 5, 1, r.hour, r.minute, r.second, r.b8, r.b9, 0, 0, 0, 0};
        out = std::copy(bytes.begin(), bytes.end(), out);
    }
    return DecodeHostLog(area, HostConfig{});
}

// What the history should list for `rows`: their time and texts.
std::vector<std::string> Texts(const std::vector<LogRow>& rows) {
    std::vector<std::string> texts;
    for (const LogRow& row : rows)
        texts.push_back(row.calendar + " | " + row.event_type + " | " + row.event_context);
    return texts;
}

class DatabaseHistoryTest : public DatabaseFixture {
  protected:
    void SetUp() override { Open(); }

    // Every row matching `filter`, page after page of `limit` rows. Fails
    // the test on a page that is not kOk, longer than `limit`, or short
    // without being the last.
    std::vector<HistoryRow> ListAll(const HistoryFilter& filter, std::size_t limit = 1000) {
        std::vector<HistoryRow> rows;
        std::optional<HistoryKey> after;
        for (;;) {
            HistoryPage page = LoadHistoryPage(db_, filter, after, limit);
            EXPECT_EQ(page.status, DbStatus::kOk);
            EXPECT_LE(page.rows.size(), limit);
            if (!page.at_end) {
                EXPECT_EQ(page.rows.size(), limit);
            }
            rows.insert(rows.end(), page.rows.begin(), page.rows.end());
            if (page.at_end || page.status != DbStatus::kOk || page.rows.empty()) return rows;
            after = page.rows.back().key();
        }
    }

    std::vector<std::string> HistoryTexts() {
        std::vector<std::string> texts;
        for (const HistoryRow& row : ListAll({}))
            texts.push_back(row.calendar + " | " + row.event_type + " | " + row.event_context);
        return texts;
    }
};

TEST_F(DatabaseHistoryTest, EveryReadOfTheHostLogAddsOnlyTheRecordsNotKeptYet) {
    struct Step {
        const char* what;
        std::vector<HostRecord> host_log;  // what the host holds at this read
        std::vector<HostRecord> history;   // what the history holds after it
    };
    const Step steps[] = {
        {"first read; two identical records in one second are two records",
         {kA, kB, kB, kC},
         {kA, kB, kB, kC}},
        {"the same log read again", {kA, kB, kB, kC}, {kA, kB, kB, kC}},
        {"the host overflowed: A and one B overwritten, D and E new",
         {kB, kC, kD, kE},
         {kA, kB, kB, kC, kD, kE}},
        {"E happened once more in the same second", {kC, kD, kE, kE}, {kA, kB, kB, kC, kD, kE, kE}},
        {"the host's log was emptied, F is new", {kF}, {kA, kB, kB, kC, kD, kE, kE, kF}},
    };
    for (const Step& step : steps) {
        const std::vector<LogRow> rows = Read(step.host_log);
        ASSERT_EQ(ReplaceLog(db_, rows), DbStatus::kOk) << step.what;
        // The log table is the read; the history everything ever read.
        EXPECT_EQ(LoadLog(db_).rows, rows) << step.what;
        EXPECT_EQ(HistoryTexts(), Texts(Read(step.history))) << step.what;
    }

    // What AppendHistory says it added.
    EXPECT_EQ(AppendHistory(db_, Read({kE, kE, kF})).added, 0u);
    const HistoryAppend more = AppendHistory(db_, Read({kE, kE, kE, kF}));
    EXPECT_EQ(more.status, DbStatus::kOk);
    EXPECT_EQ(more.added, 1u);
    EXPECT_EQ(CountHistory(db_, {}).count, 9);
}

TEST_F(DatabaseHistoryTest, EmptyAllLogClearsTheLogTableOnly) {
    ASSERT_EQ(ReplaceLog(db_, Read({kA, kB, kC})), DbStatus::kOk);
    ASSERT_EQ(ClearLog(db_), DbStatus::kOk);
    EXPECT_TRUE(LoadLog(db_).rows.empty());
    EXPECT_EQ(HistoryTexts(), Texts(Read({kA, kB, kC})));

    // The host emptied its log too: the next read holds only what came
    // after.
    const std::vector<LogRow> after_clear = Read({kD});
    ASSERT_EQ(ReplaceLog(db_, after_clear), DbStatus::kOk);
    EXPECT_EQ(LoadLog(db_).rows, after_clear);
    EXPECT_EQ(HistoryTexts(), Texts(Read({kA, kB, kC, kD})));
}

TEST_F(DatabaseHistoryTest, FiltersByTypeDaysAndText) {
    // Stored out of time order (ids 1 to 7), so that ordering by anything
    // but (calendar, id) shows; ids 5 and 6 share a second.
    const std::vector<LogRow> rows = {
        {"1", "2024-05-01,00:00:00", "Host online", "Host 01 online."},
        {"2", "2024-04-30,23:59:59", "Alarm info", "load 100% reached"},
        {"3", "2024-05-01,23:59:59", "Alarm info", "load 100 percent"},
        {"4", "2024-05-02,00:00:00", "Alarm info", "zone_3 a\\b"},
        {"5", "2024-05-01,12:00:00", "Host online", "zoneX3 open"},
        {"6", "2024-05-01,12:00:00", "System test", "x' or '1'='1"},
        {"7", "2024-05-01,11:00:00", "O'Brien", "Host 04 online."},
    };
    ASSERT_EQ(AppendHistory(db_, rows).added, rows.size());

    const CalendarRange may_first{"2024-05-01,00:00:00", "2024-05-01,23:59:59"};
    struct Case {
        const char* what;
        HistoryFilter filter;
        std::vector<std::int64_t> ids;
    };
    const Case cases[] = {
        {"everything, by time then id", {}, {2, 1, 7, 5, 6, 3, 4}},
        {"a type", {{"Alarm info", std::nullopt}, ""}, {2, 3, 4}},
        {"a type with a quote", {{"O'Brien", std::nullopt}, ""}, {7}},
        {"a type nobody has", {{"Paing", std::nullopt}, ""}, {}},
        {"one day, both ends included", {{std::nullopt, may_first}, ""}, {1, 7, 5, 6, 3}},
        {"a type on a day", {{"Host online", may_first}, ""}, {1, 5}},
        {"text, either case", {{}, "HOST 0"}, {1, 7}},
        {"text in the type", {{}, "alarm"}, {2, 3, 4}},
        {"text in the calendar", {{}, "05-02"}, {4}},
        {"% is a character", {{}, "100%"}, {2}},
        {"_ is a character", {{}, "zone_3"}, {4}},
        {"\\ is a character", {{}, "a\\b"}, {4}},
        {"pasted SQL is only text", {{}, "x' or '1'='1"}, {6}},
        {"text, type and day", {{"Host online", may_first}, "zonex"}, {5}},
        {"no match", {{}, "nothing like this"}, {}},
        {"an empty range", {{std::nullopt, CalendarRange{"2024-06-01", "2024-05-01"}}, ""}, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::int64_t> ids;
        for (const HistoryRow& row : ListAll(c.filter))
            ids.push_back(row.id);
        EXPECT_EQ(ids, c.ids) << c.what;
        const HistoryCount count = CountHistory(db_, c.filter);
        EXPECT_EQ(count.status, DbStatus::kOk) << c.what;
        EXPECT_EQ(count.count, static_cast<std::int64_t>(c.ids.size())) << c.what;
    }
    // The rows come back whole.
    EXPECT_EQ(ListAll({{}, "zone_3"}),
              (std::vector<HistoryRow>{{4, "2024-05-02,00:00:00", "Alarm info", "zone_3 a\\b"}}));
}

TEST_F(DatabaseHistoryTest, PagesReturnEveryMatchingRowOnceInOrder) {
    // 90 rows over five days, up to four in one second, stored out of time
    // order.
    std::vector<LogRow> rows;
    for (int i = 0; i < 90; ++i) {
        char calendar[32];
        std::snprintf(calendar, sizeof calendar, "2024-06-%.2d,10:00:%.2d", 1 + (i * 7) % 5,
                      (i / 5) % 5);
        rows.push_back({std::to_string(i + 1), calendar, i % 3 ? "Host online" : "Alarm info",
                        "event " + std::to_string(i)});
    }
    ASSERT_EQ(AppendHistory(db_, rows).added, rows.size());

    const CalendarRange days{"2024-06-02,00:00:00", "2024-06-04,23:59:59"};
    const HistoryFilter filters[] = {
        {},
        {{"Host online", std::nullopt}, ""},
        {{"Alarm info", days}, ""},
        {{"Host online", std::nullopt}, "event 1"},
    };
    for (const HistoryFilter& filter : filters) {
        // What the listing must be: the matching rows by (calendar, id).
        std::vector<HistoryRow> expected;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const LogRow& row = rows[i];
            const bool type = !filter.log.event_type || row.event_type == *filter.log.event_type;
            const bool day = !filter.log.calendar || (row.calendar >= filter.log.calendar->from &&
                                                      row.calendar <= filter.log.calendar->to);
            const bool text = row.event_context.find(filter.text) != std::string::npos;
            if (type && day && text) {
                expected.push_back({static_cast<std::int64_t>(i + 1), row.calendar, row.event_type,
                                    row.event_context});
            }
        }
        std::sort(expected.begin(), expected.end(), [](const HistoryRow& a, const HistoryRow& b) {
            return std::tie(a.calendar, a.id) < std::tie(b.calendar, b.id);
        });
        ASSERT_GT(expected.size(), 7u);
        // One page, pages of one row, pages that do and do not divide the
        // number of rows.
        for (std::size_t limit : {std::size_t{1000}, std::size_t{1}, std::size_t{7},
                                  expected.size() / 2, expected.size()}) {
            EXPECT_EQ(ListAll(filter, limit), expected)
                << "type " << filter.log.event_type.value_or("any") << ", text '" << filter.text
                << "', pages of " << limit;
        }
        // A key before the first day starts at the first day.
        const HistoryPage page = LoadHistoryPage(db_, filter, HistoryKey{"2024-01-01", 99}, 3);
        EXPECT_EQ(page.rows, std::vector<HistoryRow>(expected.begin(), expected.begin() + 3));
        EXPECT_FALSE(page.at_end);
    }
}

TEST_F(DatabaseHistoryTest, AnOlderFileGetsTheHistoryOnOpenAndKeepsItsRows) {
    db_.Close();
    std::filesystem::remove(file());
    ExecSql(file(),
            "create table log (\"order\" text, calendar text, event_type text, event_context "
            "text);"
            "insert into log values ('1', '2024-05-01,10:00:00', 'Host online', 'Host 01');"
            "create table user_admin (user text, code text, lock text);"
            "insert into user_admin values ('op', 'pw', 'FALSE');"
            "create table network (pc_udp_port text, qavo_host_udp_port text, qavo_host_ip text, "
            "qavo_host_sub text, qavo_host_gate text, qavo_host_sel_ip text);"
            "insert into network values ('16888', '16888', '10.0.0.8', '255.0.0.0', '10.0.0.1', "
            "'0');"
            "create table auto_timing (a_timing text, auto text);"
            "insert into auto_timing values ('2024-05-01,10:00:00', 'TRUE');");
    ASSERT_TRUE(
        QuerySql(file(), "select name from sqlite_master where name like 'history%'").empty());
    Open();
    EXPECT_EQ(
        QuerySql(file(),
                 "select type, name from sqlite_master where name like 'history%' "
                 "order by name"),
        (Rows{{"table", "history"}, {"index", "history_by_time"}, {"index", "history_by_type"}}));
    EXPECT_EQ(QuerySql(file(), "select * from log"),
              (Rows{{"1", "2024-05-01,10:00:00", "Host online", "Host 01"}}));
    EXPECT_EQ(QuerySql(file(), "select * from user_admin"), (Rows{{"op", "pw", "FALSE"}}));
    EXPECT_EQ(QuerySql(file(), "select * from network"),
              (Rows{{"16888", "16888", "10.0.0.8", "255.0.0.0", "10.0.0.1", "0"}}));
    EXPECT_EQ(QuerySql(file(), "select * from auto_timing"),
              (Rows{{"2024-05-01,10:00:00", "TRUE"}}));

    EXPECT_EQ(AppendHistory(db_, Read({kA})).added, 1u);
    // Opened again, the file keeps its history.
    db_.Close();
    Open();
    EXPECT_EQ(HistoryTexts(), Texts(Read({kA})));
}

TEST_F(DatabaseHistoryTest, AFailingWriteOfOneTableLeavesTheOtherWritten) {
    ASSERT_EQ(ReplaceLog(db_, Read({kA})), DbStatus::kOk);
    struct Case {
        const char* what;
        const char* trigger;  // refuses the record of 08:02:00 (D)
        std::vector<HostRecord> host_log;
        std::vector<HostRecord> log;      // the log table after the read
        std::vector<HostRecord> history;  // the history after it
    };
    const Case cases[] = {
        {"the history refuses: the log is written, the history unchanged",
         "create trigger refuse before insert on history when new.calendar like '%08:02:00' "
         "begin select raise(abort, 'refused'); end;",
         {kB, kC, kD},
         {kB, kC, kD},
         {kA}},
        {"the log refuses: the log keeps its rows, the history takes the read",
         "create trigger refuse before insert on log when new.calendar like '%08:02:00' "
         "begin select raise(abort, 'refused'); end;",
         {kC, kD, kE},
         {kB, kC, kD},
         {kA, kC, kD, kE}},
    };
    for (const Case& c : cases) {
        ExecSql(file(), c.trigger);
        EXPECT_EQ(ReplaceLog(db_, Read(c.host_log)), DbStatus::kError) << c.what;
        EXPECT_EQ(LoadLog(db_).rows, Read(c.log)) << c.what;
        EXPECT_EQ(HistoryTexts(), Texts(Read(c.history))) << c.what;
        ExecSql(file(), "drop trigger refuse");
    }
    ExecSql(file(),
            "create trigger refuse before insert on history "
            "begin select raise(abort, 'refused'); end;");
    EXPECT_EQ(AppendHistory(db_, Read({kE})).status, DbStatus::kError);

    db_.Close();
    EXPECT_EQ(AppendHistory(db_, Read({kE})).status, DbStatus::kOpenFailed);
    EXPECT_EQ(CountHistory(db_, {}).status, DbStatus::kOpenFailed);
    EXPECT_EQ(LoadHistoryPage(db_, {}, std::nullopt, 10).status, DbStatus::kOpenFailed);
}

}  // namespace
}  // namespace qavo::testing
