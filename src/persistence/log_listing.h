#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "persistence/console_database.h"
#include "persistence/history_table.h"
#include "persistence/journal_table.h"
#include "persistence/log_export.h"
#include "persistence/table_access.h"

namespace qavo {

// What the log view lists, and so what Save exports with it: the copy of the
// host's log (the table `log`), the event history or the operator journal.
// The two lasting tables are read page by page, as text cells, the same way
// for the view and for the workbook.
enum class LogSource { kHostLog, kHistory, kJournal };

struct LogListing {
    LogSource source = LogSource::kHostLog;
    // The log view's filter: the event type (the history only), the days
    // and the text (the history and the journal).
    HistoryFilter filter;
};

// What of the view's filter applies to the journal: the days and the text.
JournalFilter JournalFilterOf(const HistoryFilter& filter);

// The columns of each source, in the spreadsheet's widths, and the name of
// its worksheet.
std::span<const LogColumn> ListingColumns(LogSource source);
std::string_view ListingSheetName(LogSource source);

using ListingCount = RowCount;

struct ListingPage {
    DbStatus status = DbStatus::kOpenFailed;
    // One row of cells per row listed, in the order of ListingColumns; with
    // kError the rows read before the error.
    std::vector<SheetRow> rows;
    // The key of the last row: the next page starts after it.
    std::optional<HistoryKey> last;
    bool at_end = false;  // no matching row follows; false after an error
};

// The history and the journal only: the table `log` is small and read
// whole (LoadLog); asked for it, both give kError and no row.
ListingCount CountListing(ConsoleDatabase& db, const LogListing& listing);
ListingPage LoadListingPage(ConsoleDatabase& db, const LogListing& listing,
                            const std::optional<HistoryKey>& after, std::size_t limit);

}  // namespace qavo
