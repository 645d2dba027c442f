/*
 * Reads, replaces and empties the table `log`, the stored copy of the host's event log. LoadLog
 * picks one of four selects according to which filters are set, binds their values, and copies
 * each row's four columns as text. ReplaceLog swaps the whole table for a fresh read and also
 * offers the same rows to the history, whatever the replace did.
 */
#include "persistence/log_table.h"

#include <array>

#include "persistence/history_table.h"
#include "persistence/table_access.h"

namespace qavo {

std::string_view LogQueryText(const LogFilter& filter) {
    // With both a type and a range set, for example, the type-and-calendar select is chosen.
    if (filter.calendar) {
        return filter.event_type ? kSelectLogByTypeAndCalendar : kSelectLogByCalendar;
    }
    return filter.event_type ? kSelectLogByType : kSelectLog;
}

LogRows LoadLog(ConsoleDatabase& db, const LogFilter& filter) {
    std::array<std::string_view, 3> params;
    size_t count = 0;
    // Values are bound in the order type, from, to, leaving out the absent ones: a range-only
    // filter binds just from and to, so each select text must expect that order.
    if (filter.event_type) params[count++] = *filter.event_type;
    if (filter.calendar) {
        params[count++] = filter.calendar->from;
        params[count++] = filter.calendar->to;
    }
    LogRows result;
    RecordSet records = db.OpenTable(LogQueryText(filter), std::span(params.data(), count));
    // A select that does not open leaves the default kOpenFailed and no rows.
    if (!records.IsOpen()) return result;

    std::optional<int> order = records.ColumnIndex("order");
    std::optional<int> calendar = records.ColumnIndex("calendar");
    std::optional<int> event_type = records.ColumnIndex("event_type");
    std::optional<int> event_context = records.ColumnIndex("event_context");
    if (!order || !calendar || !event_type || !event_context) {
        // With a column missing, no row is read: an empty result counts as kOk, and one with rows
        // counts as kError.
        result.status = records.AtEnd() ? DbStatus::kOk : DbStatus::kError;
        return result;
    }
    result.status = DbStatus::kOk;
    while (!records.AtEnd()) {
        result.rows.push_back(LogRow{
            std::string(records.TextAt(*order)), std::string(records.TextAt(*calendar)),
            std::string(records.TextAt(*event_type)), std::string(records.TextAt(*event_context))});
        // A failed step keeps the rows already read and reports kError.
        if (!records.MoveNext()) {
            result.status = DbStatus::kError;
            break;
        }
    }
    return result;
}

DbStatus ReplaceLog(ConsoleDatabase& db, std::span<const LogRow> rows) {
    const DbStatus log = ReplaceAll(db, Table::kLog, rows.size(),
                                    [rows](std::size_t index, std::span<std::string_view> out) {
                                        const LogRow& row = rows[index];
                                        out[0] = row.order;
                                        out[1] = row.calendar;
                                        out[2] = row.event_type;
                                        out[3] = row.event_context;
                                    });
    // The history keeps what the host may overwrite or be told to forget;
    // it takes the rows whatever became of the log table, and the log
    // table's rows stand whatever becomes of it.
    const DbStatus history = AppendHistory(db, rows).status;
    // The log table's status is reported first; a history failure shows, as kError, only when the
    // replace itself succeeded.
    if (log != DbStatus::kOk) return log;
    return history == DbStatus::kOk ? DbStatus::kOk : DbStatus::kError;
}

DbStatus ClearLog(ConsoleDatabase& db) {
    return DeleteAll(db, Table::kLog);
}

}  // namespace qavo
