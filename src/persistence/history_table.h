#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "persistence/console_database.h"
#include "persistence/db_schema.h"
#include "persistence/log_table.h"
#include "persistence/table_access.h"

namespace qavo {

// The table `history` (see kCreateHistory): every record ever read from the
// host, kept once, through "Empty all log" and the host's overflow. Rows are
// listed oldest first, as the log view lists the host's log: by `calendar`,
// then in the order they were first read. Listings go page by page, each
// page starting after the key of the last row of the one before, so that a
// page costs the same at the start of years of history as deep in it.

struct HistoryFilter {
    // The event type and the range of days, as the log view picks them
    // (LogFilterFor).
    LogFilter log;
    // When not empty: only rows whose calendar, event type or context holds
    // this text, letters A to Z in either case. Taken as it is: the
    // characters % _ and \ match only themselves.
    std::string text;
};

// Where a listing stands: the next page starts after the row with this key.
struct HistoryKey {
    std::string calendar;
    std::int64_t id = 0;
    friend bool operator==(const HistoryKey&, const HistoryKey&) = default;
};

struct HistoryRow {
    std::int64_t id = 0;  // numbers the rows in the order they were first read
    std::string calendar;
    std::string event_type;
    std::string event_context;

    HistoryKey key() const { return {calendar, id}; }
    friend bool operator==(const HistoryRow&, const HistoryRow&) = default;
};

struct HistoryAppend {
    DbStatus status = DbStatus::kOpenFailed;
    std::size_t added = 0;  // rows the history did not hold yet
};

// Adds the records of one read of the host's log (as DecodeHostLog gives
// them, in the host's order) that the history does not hold yet, in one
// transaction: on any error nothing is added. Their `order` is not kept.
HistoryAppend AppendHistory(ConsoleDatabase& db, std::span<const LogRow> rows);

using HistoryCount = RowCount;

HistoryCount CountHistory(ConsoleDatabase& db, const HistoryFilter& filter);

// At most `limit` rows, oldest first.
using HistoryPage = Page<HistoryRow>;

// The first `limit` rows matching `filter` that come after `after` (from
// the first matching row when `after` is empty). The next page is asked
// with the key() of the last row of this one.
HistoryPage LoadHistoryPage(ConsoleDatabase& db, const HistoryFilter& filter,
                            const std::optional<HistoryKey>& after, std::size_t limit);

}  // namespace qavo
