#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "persistence/console_database.h"
#include "persistence/db_schema.h"
#include "persistence/history_table.h"
#include "persistence/log_table.h"
#include "persistence/table_access.h"

namespace qavo {

// The table `journal` (see kCreateJournal): what the operators did. Rows
// are listed oldest first, page by page as the history is (HistoryKey).

struct JournalEntry {
    std::string calendar;  // "yyyy-mm-dd,hh:mm:ss", the PC's local time
    std::string user;      // the operator's name; empty when nobody is logged in
    std::string action;
    std::string detail;
    friend bool operator==(const JournalEntry&, const JournalEntry&) = default;
};

struct JournalRow {
    std::int64_t id = 0;  // numbers the rows in the order they were written
    JournalEntry entry;

    HistoryKey key() const { return {entry.calendar, id}; }
    friend bool operator==(const JournalRow&, const JournalRow&) = default;
};

struct JournalFilter {
    // Only this range of days, when given (as the log view picks it).
    std::optional<CalendarRange> calendar;
    // When not empty: only rows whose time, user, action or detail holds
    // this text, letters A to Z in either case; % _ and \ match only
    // themselves.
    std::string text;
};

// Adds one row. The row is written whole or not at all.
DbStatus AppendJournal(ConsoleDatabase& db, const JournalEntry& entry);

struct JournalAppend {
    DbStatus status = DbStatus::kOpenFailed;
    // The database's reason when the rows were not written.
    std::string error;
};

// Adds `entries`, in their order, in one transaction: all of them or none.
JournalAppend AppendJournalRows(ConsoleDatabase& db, std::span<const JournalEntry> entries);

using JournalCount = RowCount;

// How many rows match `filter`.
JournalCount CountJournal(ConsoleDatabase& db, const JournalFilter& filter);

// At most `limit` rows, oldest first.
using JournalPage = Page<JournalRow>;

// The first `limit` rows matching `filter` after `after` (from the first
// matching row when `after` is empty).
JournalPage LoadJournalPage(ConsoleDatabase& db, const JournalFilter& filter,
                            const std::optional<HistoryKey>& after, std::size_t limit);

}  // namespace qavo
