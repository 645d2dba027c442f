#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "persistence/console_database.h"
#include "persistence/db_schema.h"

namespace qavo {

// One write transaction of the table operations; rolled back unless
// committed.
class Transaction {
  public:
    explicit Transaction(ConsoleDatabase& db) : db_(db), active_(db.Execute("begin immediate")) {}
    ~Transaction() {
        if (active_) db_.Execute("rollback");
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool active() const { return active_; }
    bool Commit() {
        if (!active_ || !db_.Execute("commit")) return false;
        active_ = false;
        return true;
    }

  private:
    ConsoleDatabase& db_;
    bool active_;
};

// The three ways the console uses a table (read the first row, update the
// first row, replace all rows), plus appending and clearing. The first row
// is the row that the table's unfiltered select delivers first, the oldest.
// Each operation opens the table with OpenTable first and gives kOpenFailed
// when that fails; any later error gives kError.

struct FirstRow {
    DbStatus status = DbStatus::kOpenFailed;
    bool has_row = false;
    // The columns asked for, in the order asked. With kError: those read
    // before the column that failed.
    std::vector<std::string> values;
    // Why the row could not be read, when it could not.
    std::string error;
};

FirstRow ReadFirstRow(ConsoleDatabase& db, Table table,
                      std::initializer_list<std::string_view> columns);

struct ColumnValue {
    std::string_view column;
    std::string_view value;
};

// Writes `values` into the first row. An empty table, or a column that the
// table does not have, is an error.
DbStatus UpdateFirstRow(ConsoleDatabase& db, Table table,
                        std::initializer_list<ColumnValue> values);

// Appends one row; `row` holds every column in the table's column order.
DbStatus AppendRow(ConsoleDatabase& db, Table table, std::span<const std::string_view> row);
inline DbStatus AppendRow(ConsoleDatabase& db, Table table,
                          std::initializer_list<std::string_view> row) {
    return AppendRow(db, table, std::span<const std::string_view>(row.begin(), row.size()));
}

// Writes the values of row `index` into `out`, one per column in the table's
// column order. The texts must stay alive until the next call.
using RowFiller = std::function<void(std::size_t index, std::span<std::string_view> out)>;

// Deletes every row and appends `row_count` rows, in one transaction: when
// anything fails (or the process dies) on the way, the table keeps its old
// rows.
DbStatus ReplaceAll(ConsoleDatabase& db, Table table, std::size_t row_count, const RowFiller& fill);
// The same with rows given whole; a row of the wrong width is an error and
// nothing is changed.
DbStatus ReplaceAll(ConsoleDatabase& db, Table table,
                    std::span<const std::vector<std::string>> rows);

DbStatus DeleteAll(ConsoleDatabase& db, Table table);

// Helpers of the listings of the lasting tables (history, journal).

// A LIKE pattern, for `like ? escape '\'`, that finds `text` anywhere: the
// characters % _ and \ in it match only themselves.
std::string LikeContainsPattern(std::string_view text);

// The whole of `text` as a decimal integer; false when it is not one.
bool ParseInt64(std::string_view text, std::int64_t& value);

// Above every calendar text: U+10FFFF, the last character there is.
inline constexpr std::string_view kAfterEveryCalendar = "\xf4\x8f\xbf\xbf";

// How many rows of a listing match its filter.
struct RowCount {
    DbStatus status = DbStatus::kOpenFailed;
    std::int64_t count = 0;
};

// The number a counting query answers: kOpenFailed when the query cannot be
// run, kError when its first column is not an integer.
RowCount ReadCount(ConsoleDatabase& db, std::string_view sql,
                   std::span<const std::string_view> params);

struct PageRead {
    DbStatus status = DbStatus::kOpenFailed;
    bool at_end = false;  // no matching row follows; false after an error
};

// Reads one row of a page into the caller's list; false when the row cannot
// be read.
using PageRowReader = std::function<bool(const RecordSet& records)>;

// One page of a listing: `sql` takes `params` and then, last, how many rows
// to fetch. At most `limit` rows go through `read`; the query is asked for
// one more, which tells whether another page follows.
PageRead ReadPage(ConsoleDatabase& db, std::string_view sql,
                  std::span<const std::string_view> params, std::size_t limit,
                  const PageRowReader& read);

// One page of a listing, in the listing's order.
template <class Row>
struct Page {
    DbStatus status = DbStatus::kOpenFailed;
    // At most the number of rows asked for. With kError: the rows read
    // before the error.
    std::vector<Row> rows;
    // No matching row follows the last one (or the key the page starts
    // after, when `rows` is empty). False after an error.
    bool at_end = false;
};

// ReadPage into a Page: `parse(records, row)` fills one row from the
// current record and gives false when it cannot.
template <class Row, class Parse>
Page<Row> ReadPageOf(ConsoleDatabase& db, std::string_view sql,
                     std::span<const std::string_view> params, std::size_t limit, Parse parse) {
    Page<Row> page;
    const PageRead read = ReadPage(db, sql, params, limit, [&](const RecordSet& records) {
        Row row;
        if (!parse(records, row)) return false;
        page.rows.push_back(std::move(row));
        return true;
    });
    page.status = read.status;
    page.at_end = read.at_end;
    return page;
}

}  // namespace qavo
