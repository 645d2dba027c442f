#include "persistence/history_table.h"

#include <algorithm>
#include <array>
#include <map>
#include <string_view>
#include <tuple>
#include <utility>

#include "persistence/table_access.h"

namespace qavo {
namespace {

// Opens when there is a connection and a table `history`, whatever its rows.
constexpr std::string_view kProbeHistory = "select * from history limit 1";

constexpr std::string_view kInsertHistory =
    "insert or ignore into history (calendar, event_type, event_context, occurrence) "
    "values (?, ?, ?, ?)";

// Every listing has a range of days (the whole history when the filter has
// none) and starts after a key. The pages walk an index in (calendar, id)
// order: history_by_type with a type, history_by_time without; the text is
// matched on the rows the index delivers, which needs no index of its own.
// Parameters, in order: [type,] key calendar, key id, last calendar,
// [pattern x3,] row limit.
constexpr std::string_view kPage =
    "select id, calendar, event_type, event_context from history "
    "where (calendar, id) > (?, cast(? as integer)) and calendar <= ? "
    "order by calendar, id limit cast(? as integer)";
constexpr std::string_view kPageByType =
    "select id, calendar, event_type, event_context from history "
    "where event_type = ? and (calendar, id) > (?, cast(? as integer)) and calendar <= ? "
    "order by calendar, id limit cast(? as integer)";
constexpr std::string_view kPageByText =
    "select id, calendar, event_type, event_context from history "
    "where (calendar, id) > (?, cast(? as integer)) and calendar <= ? "
    "and (event_context like ? escape '\\' or event_type like ? escape '\\' "
    "or calendar like ? escape '\\') "
    "order by calendar, id limit cast(? as integer)";
constexpr std::string_view kPageByTypeAndText =
    "select id, calendar, event_type, event_context from history "
    "where event_type = ? and (calendar, id) > (?, cast(? as integer)) and calendar <= ? "
    "and (event_context like ? escape '\\' or event_type like ? escape '\\' "
    "or calendar like ? escape '\\') "
    "order by calendar, id limit cast(? as integer)";

// Parameters, in order: [type,] first calendar, last calendar, [pattern x3].
constexpr std::string_view kCount =
    "select count(*) from history where calendar >= ? and calendar <= ?";
constexpr std::string_view kCountByType =
    "select count(*) from history where event_type = ? and calendar >= ? and calendar <= ?";
constexpr std::string_view kCountByText =
    "select count(*) from history where calendar >= ? and calendar <= ? "
    "and (event_context like ? escape '\\' or event_type like ? escape '\\' "
    "or calendar like ? escape '\\')";
constexpr std::string_view kCountByTypeAndText =
    "select count(*) from history where event_type = ? and calendar >= ? and calendar <= ? "
    "and (event_context like ? escape '\\' or event_type like ? escape '\\' "
    "or calendar like ? escape '\\')";

// The most parameters any listing binds (ReadPage adds the row limit).
constexpr std::size_t kMaxParams = 8;

// The calendar range of `filter`: the whole history when it has none.
std::pair<std::string_view, std::string_view> RangeOf(const HistoryFilter& filter) {
    if (filter.log.calendar) return {filter.log.calendar->from, filter.log.calendar->to};
    return {std::string_view(), kAfterEveryCalendar};
}

}  // namespace

HistoryAppend AppendHistory(ConsoleDatabase& db, std::span<const LogRow> rows) {
    HistoryAppend result;
    if (!db.OpenTable(kProbeHistory).IsOpen()) return result;
    result.status = DbStatus::kError;
    Statement insert = db.Prepare(kInsertHistory);
    if (!insert.valid()) return result;
    Transaction transaction(db);
    if (!transaction.active()) return result;
    // How many records of this read came before with the same time and
    // texts: the second of two identical records is a record of its own,
    // and is the same second record when the next read holds both again.
    std::map<std::tuple<std::string_view, std::string_view, std::string_view>, unsigned> seen;
    std::size_t added = 0;
    for (const LogRow& row : rows) {
        const std::string occurrence =
            std::to_string(seen[{row.calendar, row.event_type, row.event_context}]++);
        const std::array<std::string_view, 4> values = {row.calendar, row.event_type,
                                                        row.event_context, occurrence};
        const bool inserted = insert.BindTexts(values, Statement::Binding::kBorrow) &&
                              insert.Step() == Statement::StepResult::kDone;
        if (inserted) added += static_cast<std::size_t>(db.ChangedRows());  // 0 when held
        insert.Reset();
        if (!inserted) return result;
    }
    insert.Finalize();
    if (!transaction.Commit()) return result;
    return {DbStatus::kOk, added};
}

HistoryCount CountHistory(ConsoleDatabase& db, const HistoryFilter& filter) {
    const bool by_type = filter.log.event_type.has_value();
    const bool by_text = !filter.text.empty();
    const std::string pattern = by_text ? LikeContainsPattern(filter.text) : std::string();
    const auto [first, last] = RangeOf(filter);

    std::array<std::string_view, kMaxParams> params;
    std::size_t count = 0;
    if (by_type) params[count++] = *filter.log.event_type;
    params[count++] = first;
    params[count++] = last;
    if (by_text) {
        for (int i = 0; i < 3; ++i)
            params[count++] = pattern;
    }
    const std::string_view sql = by_type ? (by_text ? kCountByTypeAndText : kCountByType)
                                         : (by_text ? kCountByText : kCount);

    return ReadCount(db, sql, std::span(params.data(), count));
}

HistoryPage LoadHistoryPage(ConsoleDatabase& db, const HistoryFilter& filter,
                            const std::optional<HistoryKey>& after, std::size_t limit) {
    const bool by_type = filter.log.event_type.has_value();
    const bool by_text = !filter.text.empty();
    const std::string pattern = by_text ? LikeContainsPattern(filter.text) : std::string();
    const auto [first, last] = RangeOf(filter);
    // The page starts after `after`, or at the first day of the range when
    // that lies further on (ids start at 1).
    const bool from_after = after && after->calendar >= first;
    const std::string_view key_calendar = from_after ? std::string_view(after->calendar) : first;
    const std::string key_id = from_after ? std::to_string(after->id) : "0";

    std::array<std::string_view, kMaxParams> params;
    std::size_t count = 0;
    if (by_type) params[count++] = *filter.log.event_type;
    params[count++] = key_calendar;
    params[count++] = key_id;
    params[count++] = last;
    if (by_text) {
        for (int i = 0; i < 3; ++i)
            params[count++] = pattern;
    }
    const std::string_view sql =
        by_type ? (by_text ? kPageByTypeAndText : kPageByType) : (by_text ? kPageByText : kPage);

    return ReadPageOf<HistoryRow>(db, sql, std::span(params.data(), count), limit,
                                  [](const RecordSet& records, HistoryRow& row) {
                                      if (!ParseInt64(records.TextAt(0), row.id)) return false;
                                      row.calendar = records.TextAt(1);
                                      row.event_type = records.TextAt(2);
                                      row.event_context = records.TextAt(3);
                                      return true;
                                  });
}

}  // namespace qavo
