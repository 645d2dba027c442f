// The event history and the operator journal as the log view and the log
// export read them: rows of text cells, page after page, and their counts.
#include "persistence/log_listing.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "db_test_util.h"
#include "persistence/history_table.h"
#include "persistence/journal_table.h"

namespace qavo::testing {
namespace {

class DatabaseListingTest : public DatabaseFixture {
  protected:
    void SetUp() override { Open(); }

    // Every row of `listing`, two a page. Fails the test on a page that is
    // not kOk, holds more than two rows, or does not end on the key of its
    // last row.
    Rows ListAll(const LogListing& listing) {
        Rows rows;
        std::optional<HistoryKey> after;
        for (int pages = 0; pages < 10; ++pages) {
            ListingPage page = LoadListingPage(db_, listing, after, 2);
            EXPECT_EQ(page.status, DbStatus::kOk);
            EXPECT_LE(page.rows.size(), 2u);
            EXPECT_EQ(page.last.has_value(), !page.rows.empty());
            if (page.last) {
                // The key is the calendar and the id of the last row.
                EXPECT_EQ(page.last->calendar, page.rows.back()[1]);
                EXPECT_EQ(std::to_string(page.last->id), page.rows.back()[0]);
            }
            rows.insert(rows.end(), page.rows.begin(), page.rows.end());
            if (page.at_end || page.status != DbStatus::kOk) break;
            after = page.last;
        }
        return rows;
    }
};

TEST_F(DatabaseListingTest, BothListingsPageAndCountWhatTheFilterSelects) {
    // Stored out of time order: ids 1 to 5.
    const std::vector<LogRow> read = {
        {"1", "2024-05-01,08:00:00", "Host online", "Host 01 online."},
        {"2", "2024-04-30,23:59:59", "Alarm info", "Host a manual into fire mode."},
        {"3", "2024-05-02,00:00:00", "Host online", "Host 02 offline."},
        {"4", "2024-05-01,12:00:00", "Alarm info", "The host fire reset manually."},
        {"5", "2024-05-01,12:00:00", "Host online", "Host 03 online."},
    };
    ASSERT_EQ(AppendHistory(db_, read).added, read.size());
    const JournalEntry journal[] = {
        {"2024-05-01,08:00:00", "admin", "Login", "from the console"},
        {"2024-05-02,09:00:00", "operator", "ACK / RESET", "every fault"},
        {"2024-04-30,23:59:59", "admin", "Relay", "host 02: relays on: 1 3"},
    };
    for (const JournalEntry& entry : journal)
        ASSERT_EQ(AppendJournal(db_, entry), DbStatus::kOk);

    const CalendarRange may_first{"2024-05-01,00:00:00", "2024-05-01,23:59:59"};
    const Rows history = {
        {"2", "2024-04-30,23:59:59", "Alarm info", "Host a manual into fire mode."},
        {"1", "2024-05-01,08:00:00", "Host online", "Host 01 online."},
        {"4", "2024-05-01,12:00:00", "Alarm info", "The host fire reset manually."},
        {"5", "2024-05-01,12:00:00", "Host online", "Host 03 online."},
        {"3", "2024-05-02,00:00:00", "Host online", "Host 02 offline."},
    };
    const Rows operators = {
        {"3", "2024-04-30,23:59:59", "admin", "Relay", "host 02: relays on: 1 3"},
        {"1", "2024-05-01,08:00:00", "admin", "Login", "from the console"},
        {"2", "2024-05-02,09:00:00", "operator", "ACK / RESET", "every fault"},
    };
    struct Case {
        const char* what;
        LogListing listing;
        Rows rows;
    };
    const Case cases[] = {
        {"the whole history, by time then id", {LogSource::kHistory, {}}, history},
        {"a type on a day",
         {LogSource::kHistory, {{"Host online", may_first}, ""}},
         {history[1], history[3]}},
        {"text, either case",
         {LogSource::kHistory, {{}, "HOST 0"}},
         {history[1], history[3], history[4]}},
        {"the whole journal", {LogSource::kJournal, {}}, operators},
        {"the journal has no type: only its days and text apply",
         {LogSource::kJournal, {{"Host online", may_first}, "CONSOLE"}},
         {operators[1]}},
        {"a user", {LogSource::kJournal, {{}, "operator"}}, {operators[2]}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ListAll(c.listing), c.rows);
        const ListingCount count = CountListing(db_, c.listing);
        EXPECT_EQ(count.status, DbStatus::kOk);
        EXPECT_EQ(count.count, static_cast<std::int64_t>(c.rows.size()));
    }

    // The host's log is read whole elsewhere, never by pages.
    const LogListing host_log{LogSource::kHostLog, {}};
    EXPECT_EQ(CountListing(db_, host_log).status, DbStatus::kError);
    const ListingPage page = LoadListingPage(db_, host_log, std::nullopt, 10);
    EXPECT_EQ(page.status, DbStatus::kError);
    EXPECT_TRUE(page.rows.empty());
}

}  // namespace
}  // namespace qavo::testing
