#pragma once

#include <span>
#include <string_view>

namespace qavo {

// The console's own database file, in the working directory.
inline constexpr const char* kDatabaseFileName = "qavo900.db";

// Outcome of a table operation.
enum class DbStatus {
    kOk,
    // The table could not be opened (no connection, no such table, the
    // select failed). Callers treat this as an empty table unless they say
    // otherwise; it is never reported by the layer itself.
    kOpenFailed,
    // The database reported an error after the table was opened (a missing
    // column, a refused write, a failed commit). Each caller shows its own
    // message for it.
    kError,
};

// The four tables the console reads and writes through the generic table
// operations. Every column holds text.
enum class Table { kNetwork, kUserAdmin, kAutoTiming, kLog };

struct TableSchema {
    std::string_view name;
    std::span<const std::string_view> columns;  // in the order they are created and written
    std::string_view select_all;                // the unfiltered select the console uses
    std::string_view insert;                    // one row, every column, in `columns` order
    std::string_view create;                    // creates the table when it is missing
};

const TableSchema& SchemaOf(Table table);

// The unfiltered selects (two blanks after "from", as the console has always
// written them). An unfiltered select returns rows in insertion order.
inline constexpr std::string_view kSelectNetwork = "select * from  network";
inline constexpr std::string_view kSelectUserAdmin = "select * from  user_admin";
inline constexpr std::string_view kSelectAutoTiming = "select * from  auto_timing";
inline constexpr std::string_view kSelectLog = "select * from  log";

// The filters of the log view. Values are bound, never pasted into the text;
// `calendar` is compared as text, which its fixed-width form
// "20yy-mm-dd,hh:mm:ss" turns into a date comparison.
inline constexpr std::string_view kSelectLogByTypeAndCalendar =
    "select * from log where event_type = ? and  calendar >= ? and calendar <= ?";
inline constexpr std::string_view kSelectLogByCalendar =
    "select * from log where calendar >= ? and calendar <= ?";
inline constexpr std::string_view kSelectLogByType = "select * from log where event_type = ?";

// The table `history`: every record of the host's log the console has read,
// kept once, never rebuilt and never emptied. history_table.* alone reads
// and writes it; it is not one of the four tables above, so the generic
// table operations cannot replace or clear it.
//
// A record is the same record when its time and texts are the same:
// `calendar`, `event_type`, `event_context`, and `occurrence`, which tells
// apart identical records of one read (0 for the first of them, 1 for the
// next, ...). The position in the host's log is not kept: it shifts as the
// host's log fills and overflows. `id` numbers the rows in the order they
// were first read; it breaks ties of `calendar` in every listing.
//
// history_by_type serves a type and a range of days, history_by_time a range
// of days alone; both end, as every index does, with the row's id, so that
// they deliver rows ordered by (calendar, id) without sorting.
inline constexpr std::string_view kCreateHistory[] = {
    "create table if not exists history (id INTEGER PRIMARY KEY, calendar TEXT NOT NULL, "
    "event_type TEXT NOT NULL, event_context TEXT NOT NULL, occurrence INTEGER NOT NULL, "
    "unique (calendar, event_type, event_context, occurrence))",
    "create index if not exists history_by_type on history (event_type, calendar)",
    "create index if not exists history_by_time on history (calendar)",
};

// The table `journal`: what the operators did, one row an action, with the
// PC's local time in the log's form ("yyyy-mm-dd,hh:mm:ss"), the operator's
// name, the action and its details. journal_table.* alone reads and writes
// it; rows are only ever added. journal_by_time serves a range of days and
// delivers rows ordered by (calendar, id).
inline constexpr std::string_view kCreateJournal[] = {
    "create table if not exists journal (id INTEGER PRIMARY KEY, calendar TEXT NOT NULL, "
    "user TEXT NOT NULL, action TEXT NOT NULL, detail TEXT NOT NULL)",
    "create index if not exists journal_by_time on journal (calendar)",
};

// The table `operators`: the named operator accounts, one row an account.
// `level` is an AccessLevel (1 to 4); `hash` the Argon2id hash of the
// password (password_hash.h), or, for the account taken over from
// `user_admin` until its first login, kClearPasswordMark and the clear
// password (operator_store.h); `failures` counts the wrong passwords since
// the last login, and `retry_at` is when the next try is allowed, in seconds
// since 1970 (0: at once). operator_store.* alone reads and writes it.
inline constexpr std::string_view kCreateOperators =
    "create table if not exists operators (\"name\" TEXT PRIMARY KEY NOT NULL, "
    "\"level\" INTEGER NOT NULL, \"hash\" TEXT NOT NULL, "
    "\"failures\" INTEGER NOT NULL DEFAULT 0, \"retry_at\" INTEGER NOT NULL DEFAULT 0)";

}  // namespace qavo
