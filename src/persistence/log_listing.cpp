/*
 * Maps each LogSource to its columns, sheet name, row count and page loader, so the log view and
 * the workbook export read the history and the journal the same way. The journal receives only the
 * days and text of the view's filter. LoadListingPage converts each loaded page into rows of text
 * cells through ListingOf. The result carries the page's status, its end flag and the last row's
 * key, from which the next page starts. The host log source gets kError from the count and the
 * loader.
 */
#include "persistence/log_listing.h"

#include <array>
#include <string>
#include <utility>

namespace qavo {
namespace {

// The history's ids pass a million after years of service: wider than the
// host log's.
constexpr std::array<LogColumn, 4> kHistoryColumns = {{
    {"ID", 9},
    {"CALENDAR", 20},
    {"LOG TYPE", 25},
    {"DETAILED", 100},
}};
// The journal has a fifth column, for the user, which the history and host log lack.
constexpr std::array<LogColumn, 5> kJournalColumns = {{
    {"ID", 7},
    {"TIME", 20},
    {"USER", 15},
    {"ACTION", 22},
    {"DETAILED", 100},
}};

// A page of the history or the journal as rows of cells: `cells` gives
// the cells of one row, and may move its texts out.
template <class Row, class Cells>
ListingPage ListingOf(Page<Row> page, Cells cells) {
    ListingPage result;
    if (!page.rows.empty()) result.last = page.rows.back().key();  // before the moves
    // One cell row per loaded row, in the same order; reserving up front avoids regrowth for a
    // page of up to `limit` rows.
    result.rows.reserve(page.rows.size());
    for (Row& row : page.rows)
        result.rows.push_back(cells(row));
    result.status = page.status;
    result.at_end = page.at_end;
    return result;
}

}  // namespace

JournalFilter JournalFilterOf(const HistoryFilter& filter) {
    // Keeps the calendar range from the filter's log part, plus the text; the event type is
    // dropped because it applies to the history only.
    return {filter.log.calendar, filter.text};
}

std::span<const LogColumn> ListingColumns(LogSource source) {
    switch (source) {
        case LogSource::kHistory:
            return kHistoryColumns;
        case LogSource::kJournal:
            return kJournalColumns;
        case LogSource::kHostLog:
            break;
    }
    // The host log, and any value outside the listed enumerators, get the host log's columns.
    return kLogColumns;
}

std::string_view ListingSheetName(LogSource source) {
    switch (source) {
        case LogSource::kHistory:
            return "QAVO event history";
        case LogSource::kJournal:
            return "QAVO operator journal";
        case LogSource::kHostLog:
            break;
    }
    return kLogSheetName;
}

ListingCount CountListing(ConsoleDatabase& db, const LogListing& listing) {
    switch (listing.source) {
        case LogSource::kHistory:
            return CountHistory(db, listing.filter);
        case LogSource::kJournal:
            return CountJournal(db, JournalFilterOf(listing.filter));
        case LogSource::kHostLog:
            break;
    }
    // The host log, or any unlisted source, gives kError with a count of zero.
    return {DbStatus::kError, 0};
}

ListingPage LoadListingPage(ConsoleDatabase& db, const LogListing& listing,
                            const std::optional<HistoryKey>& after, std::size_t limit) {
    switch (listing.source) {
        case LogSource::kHistory:
            return ListingOf(LoadHistoryPage(db, listing.filter, after, limit),
                             [](HistoryRow& row) -> SheetRow {
                                 // The id is written as decimal text, and the three text fields
                                 // are moved into the cells rather than copied.
                                 return {std::to_string(row.id), std::move(row.calendar),
                                         std::move(row.event_type), std::move(row.event_context)};
                             });
        case LogSource::kJournal:
            return ListingOf(LoadJournalPage(db, JournalFilterOf(listing.filter), after, limit),
                             [](JournalRow& row) -> SheetRow {
                                 JournalEntry& entry = row.entry;
                                 return {std::to_string(row.id), std::move(entry.calendar),
                                         std::move(entry.user), std::move(entry.action),
                                         std::move(entry.detail)};
                             });
        case LogSource::kHostLog:
            break;
    }
    // The host log gets an empty page with kError, no last key and at_end false, so no next page
    // is asked for.
    ListingPage result;
    result.status = DbStatus::kError;
    return result;
}

}  // namespace qavo
