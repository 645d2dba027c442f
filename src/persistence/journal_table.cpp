/*
 * Writes operator actions to the journal table and reads them back, as counts and as pages ordered
 * by calendar, then id. Appends use one prepared insert inside one transaction, so a batch lands
 * whole or not at all; AppendJournal is the same path for a single entry. Counting and paging
 * build parameter lists in the order the chosen SQL expects, repeating the text pattern once per
 * LIKE, and pass them to ReadCount or ReadPageOf. A page resumes strictly after the HistoryKey of
 * the last row shown, so the caller carries that key from page to page.
 */
#include "persistence/journal_table.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "persistence/table_access.h"

namespace qavo {
namespace {

// A missing table is told apart from other failures: if this probe does not open, the append
// reports kOpenFailed, not kError.
constexpr std::string_view kProbeJournal = "select * from journal limit 1";

constexpr std::string_view kInsertJournal =
    "insert into journal (calendar, user, action, detail) values (?, ?, ?, ?)";

// Parameters, in order: key calendar, key id, first calendar, last calendar,
// [pattern x4,] row limit.
constexpr std::string_view kPage =
    "select id, calendar, user, action, detail from journal "
    "where (calendar, id) > (?, cast(? as integer)) and calendar >= ? and calendar <= ? "
    "order by calendar, id limit cast(? as integer)";
// The row-value comparison keeps only rows strictly after the key: after key (c, 17), the rows (c,
// 18) and any later calendar qualify, but (c, 17) does not. The same pattern fills all four LIKEs,
// so a match in any one column keeps the row.
constexpr std::string_view kPageByText =
    "select id, calendar, user, action, detail from journal "
    "where (calendar, id) > (?, cast(? as integer)) and calendar >= ? and calendar <= ? "
    "and (detail like ? escape '\\' or action like ? escape '\\' or user like ? escape '\\' "
    "or calendar like ? escape '\\') "
    "order by calendar, id limit cast(? as integer)";

// Parameters, in order: first calendar, last calendar, [pattern x4].
constexpr std::string_view kCount =
    "select count(*) from journal where calendar >= ? and calendar <= ?";
// Uses the same range and text tests as the page queries but without the key, so the total equals
// the rows of every page walked from the start.
constexpr std::string_view kCountByText =
    "select count(*) from journal where calendar >= ? and calendar <= ? "
    "and (detail like ? escape '\\' or action like ? escape '\\' or user like ? escape '\\' "
    "or calendar like ? escape '\\')";

}  // namespace

DbStatus AppendJournal(ConsoleDatabase& db, const JournalEntry& entry) {
    // Only the status is returned; the database's reason in JournalAppend.error is dropped.
    return AppendJournalRows(db, std::span(&entry, 1)).status;
}

JournalAppend AppendJournalRows(ConsoleDatabase& db, std::span<const JournalEntry> entries) {
    JournalAppend result;
    // The reason is read at once: the rollback that follows a failure
    // replaces it.
    auto fail = [&](DbStatus status) {
        result.status = status;
        result.error = db.LastError();
        return result;
    };
    if (!db.OpenTable(kProbeJournal).IsOpen()) return fail(DbStatus::kOpenFailed);
    Statement insert = db.Prepare(kInsertJournal);
    if (!insert.valid()) return fail(DbStatus::kError);
    Transaction transaction(db);
    if (!transaction.active()) return fail(DbStatus::kError);
    // Any entry that fails to bind or step returns before Commit, so no entry of the batch is
    // kept. Reset readies the one statement for the next entry.
    for (const JournalEntry& entry : entries) {
        const std::array<std::string_view, 4> values = {entry.calendar, entry.user, entry.action,
                                                        entry.detail};
        if (!insert.BindTexts(values, Statement::Binding::kBorrow) ||
            insert.Step() != Statement::StepResult::kDone) {
            return fail(DbStatus::kError);
        }
        insert.Reset();
    }
    insert.Finalize();
    if (!transaction.Commit()) return fail(DbStatus::kError);
    result.status = DbStatus::kOk;
    return result;
}

JournalCount CountJournal(ConsoleDatabase& db, const JournalFilter& filter) {
    const bool by_text = !filter.text.empty();
    const std::string pattern = by_text ? LikeContainsPattern(filter.text) : std::string();
    std::array<std::string_view, 6> params;
    std::size_t count = 0;
    // Without a range, the bounds run from the empty string to kAfterEveryCalendar, which takes in
    // every calendar.
    params[count++] = filter.calendar ? std::string_view(filter.calendar->from) : "";
    params[count++] = filter.calendar ? std::string_view(filter.calendar->to) : kAfterEveryCalendar;
    if (by_text) {
        // Four copies, one for each LIKE in kCountByText: detail, action, user and calendar.
        for (int i = 0; i < 4; ++i)
            params[count++] = pattern;
    }

    return ReadCount(db, by_text ? kCountByText : kCount, std::span(params.data(), count));
}

JournalPage LoadJournalPage(ConsoleDatabase& db, const JournalFilter& filter,
                            const std::optional<HistoryKey>& after, std::size_t limit) {
    const bool by_text = !filter.text.empty();
    const std::string pattern = by_text ? LikeContainsPattern(filter.text) : std::string();
    const std::string_view first = filter.calendar ? std::string_view(filter.calendar->from) : "";
    const std::string_view last =
        filter.calendar ? std::string_view(filter.calendar->to) : kAfterEveryCalendar;
    // With no `after`, the key ("", 0) lies before every row, so the page starts at the first row
    // of the range. The `calendar >= ?` condition keeps the key from reaching below `first`.
    const std::string_view key_calendar = after ? std::string_view(after->calendar) : "";
    const std::string key_id = after ? std::to_string(after->id) : "0";

    // At most eight parameters: four fixed plus four patterns. The row limit is passed to
    // ReadPageOf separately, as `limit`.
    std::array<std::string_view, 8> params;
    std::size_t count = 0;
    params[count++] = key_calendar;
    params[count++] = key_id;
    params[count++] = first;
    params[count++] = last;
    if (by_text) {
        for (int i = 0; i < 4; ++i)
            params[count++] = pattern;
    }

    return ReadPageOf<JournalRow>(db, by_text ? kPageByText : kPage,
                                  std::span(params.data(), count), limit,
                                  [](const RecordSet& records, JournalRow& row) {
                                      // A row whose id text does not parse as a 64-bit integer
                                      // makes the callback return false.
                                      if (!ParseInt64(records.TextAt(0), row.id)) return false;
                                      row.entry.calendar = records.TextAt(1);
                                      row.entry.user = records.TextAt(2);
                                      row.entry.action = records.TextAt(3);
                                      row.entry.detail = records.TextAt(4);
                                      return true;
                                  });
}

}  // namespace qavo
