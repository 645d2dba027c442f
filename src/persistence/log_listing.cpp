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
constexpr std::array<LogColumn, 5> kJournalColumns = {{
    {"ID", 7},
    {"TIME", 20},
    {"USER", 15},
    {"ACTION", 22},
    {"DETAILED", 100},
}};

}  // namespace

JournalFilter JournalFilterOf(const HistoryFilter& filter) {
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
        case LogSource::kHistory: {
            const HistoryCount counted = CountHistory(db, listing.filter);
            return {counted.status, counted.count};
        }
        case LogSource::kJournal: {
            const JournalCount counted = CountJournal(db, JournalFilterOf(listing.filter));
            return {counted.status, counted.count};
        }
        case LogSource::kHostLog:
            break;
    }
    return {DbStatus::kError, 0};
}

ListingPage LoadListingPage(ConsoleDatabase& db, const LogListing& listing,
                            const std::optional<HistoryKey>& after, std::size_t limit) {
    ListingPage result;
    switch (listing.source) {
        case LogSource::kHistory: {
            HistoryPage page = LoadHistoryPage(db, listing.filter, after, limit);
            if (!page.rows.empty()) result.last = page.rows.back().key();  // before the moves
            result.rows.reserve(page.rows.size());
            for (HistoryRow& row : page.rows) {
                result.rows.push_back({std::to_string(row.id), std::move(row.calendar),
                                       std::move(row.event_type), std::move(row.event_context)});
            }
            result.status = page.status;
            result.at_end = page.at_end;
            return result;
        }
        case LogSource::kJournal: {
            JournalPage page = LoadJournalPage(db, JournalFilterOf(listing.filter), after, limit);
            if (!page.rows.empty()) result.last = page.rows.back().key();  // before the moves
            result.rows.reserve(page.rows.size());
            for (JournalRow& row : page.rows) {
                JournalEntry& entry = row.entry;
                result.rows.push_back({std::to_string(row.id), std::move(entry.calendar),
                                       std::move(entry.user), std::move(entry.action),
                                       std::move(entry.detail)});
            }
            result.status = page.status;
            result.at_end = page.at_end;
            return result;
        }
        case LogSource::kHostLog:
            break;
    }
    result.status = DbStatus::kError;
    return result;
}

}  // namespace qavo
