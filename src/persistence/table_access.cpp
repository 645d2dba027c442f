/*
 * Carries out the table operations on the console database. Each operation first opens the table's
 * unfiltered select from SchemaOf, which tells kOpenFailed apart from later errors, and then
 * reads, updates, inserts or deletes through prepared statements with bound texts. Replacing a
 * table runs inside one Transaction, so a failure part of the way through leaves the old rows in
 * place. The listing helpers build LIKE patterns, read a count, and read pages by asking for one
 * row more than a page holds.
 */
#include "persistence/table_access.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>

namespace qavo {
namespace {

// The most columns any table has.
constexpr size_t kMaxColumns = 6;

// Whether the table can be opened at all, as every access pattern checks
// first. The record set is closed again at once.
bool CanOpen(ConsoleDatabase& db, Table table) {
    return db.OpenTable(SchemaOf(table).select_all).IsOpen();
}

bool IsColumnOf(const TableSchema& schema, std::string_view column) {
    return std::find(schema.columns.begin(), schema.columns.end(), column) != schema.columns.end();
}

// Runs the prepared insert for one row of borrowed texts.
bool InsertRow(Statement& insert, std::span<const std::string_view> row) {
    // Both the bind and the step must succeed for the row to count as inserted.
    bool ok = insert.BindTexts(row, Statement::Binding::kBorrow) &&
              insert.Step() == Statement::StepResult::kDone;
    // Reset runs on success and on failure alike, so the same prepared insert can take the next
    // row.
    insert.Reset();
    return ok;
}

}  // namespace

FirstRow ReadFirstRow(ConsoleDatabase& db, Table table,
                      std::initializer_list<std::string_view> columns) {
    FirstRow result;
    RecordSet records = db.OpenTable(SchemaOf(table).select_all);
    // The status stays kOpenFailed, and the database's own error text is kept.
    if (!records.IsOpen()) {
        result.error = db.LastError();
        return result;
    }
    result.status = DbStatus::kOk;
    // An empty table gives kOk with has_row false and no values.
    if (records.AtEnd()) return result;
    result.has_row = true;
    for (std::string_view column : columns) {
        std::optional<std::string> value = records.Text(column);
        // A column missing from the record stops the read. Asking for a, b and c with b missing
        // leaves values holding only a's text, with status kError.
        if (!value) {
            result.status = DbStatus::kError;
            result.error = "no such column: " + std::string(column);
            break;
        }
        result.values.push_back(std::move(*value));
    }
    return result;
}

DbStatus UpdateFirstRow(ConsoleDatabase& db, Table table,
                        std::initializer_list<ColumnValue> values) {
    const TableSchema& schema = SchemaOf(table);
    {
        RecordSet records = db.OpenTable(schema.select_all);
        if (!records.IsOpen()) return DbStatus::kOpenFailed;
        if (records.AtEnd()) return DbStatus::kError;  // no row to write into
    }
    // With nothing to write, the existence check alone decides the result.
    if (values.size() == 0) return DbStatus::kOk;
    // Only the table's own column names reach the SQL text; the values are
    // bound.
    std::string sql = "update " + std::string(schema.name) + " set ";
    std::vector<std::string_view> bound;
    for (const ColumnValue& value : values) {
        // A name outside the schema returns before any SQL is prepared, so no other text ever
        // becomes part of the statement.
        if (!IsColumnOf(schema, value.column)) return DbStatus::kError;
        if (!bound.empty()) sql += ", ";
        sql += '"' + std::string(value.column) + "\" = ?";
        bound.push_back(value.value);
    }
    // The target is the row with the smallest rowid.
    sql += " where rowid = (select min(rowid) from " + std::string(schema.name) + ")";
    Statement update = db.Prepare(sql);
    if (!update.valid() || !update.BindTexts(bound, Statement::Binding::kBorrow) ||
        update.Step() != Statement::StepResult::kDone || db.ChangedRows() != 1) {
        return DbStatus::kError;
    }
    return DbStatus::kOk;
}

DbStatus AppendRow(ConsoleDatabase& db, Table table, std::span<const std::string_view> row) {
    const TableSchema& schema = SchemaOf(table);
    // The table is opened before the width check, so a table that cannot be opened gives
    // kOpenFailed even when the row's width is wrong.
    if (!CanOpen(db, table)) return DbStatus::kOpenFailed;
    if (row.size() != schema.columns.size()) return DbStatus::kError;
    Statement insert = db.Prepare(schema.insert);
    return InsertRow(insert, row) ? DbStatus::kOk : DbStatus::kError;
}

DbStatus ReplaceAll(ConsoleDatabase& db, Table table, std::size_t row_count,
                    const RowFiller& fill) {
    const TableSchema& schema = SchemaOf(table);
    if (!CanOpen(db, table)) return DbStatus::kOpenFailed;
    // The row buffer below holds at most kMaxColumns views, so a wider table could not be filled.
    if (schema.columns.size() > kMaxColumns) return DbStatus::kError;
    Statement insert = db.Prepare(schema.insert);
    if (!insert.valid()) return DbStatus::kError;
    // The transaction starts after the insert is prepared. Every return before Commit destroys it,
    // which rolls back the delete and any rows already inserted.
    Transaction transaction(db);
    if (!transaction.active()) return DbStatus::kError;
    if (!db.Execute("delete from " + std::string(schema.name))) return DbStatus::kError;
    std::array<std::string_view, kMaxColumns> buffer{};
    std::span<std::string_view> row(buffer.data(), schema.columns.size());
    for (std::size_t i = 0; i < row_count; ++i) {
        // Each row starts as empty views, so a column the filler leaves alone is stored as empty
        // text rather than the previous row's value.
        std::fill(row.begin(), row.end(), std::string_view());
        fill(i, row);
        if (!InsertRow(insert, row)) return DbStatus::kError;
    }
    // The insert is finalized before the commit, so no statement is still open when the
    // transaction ends.
    insert.Finalize();
    return transaction.Commit() ? DbStatus::kOk : DbStatus::kError;
}

DbStatus ReplaceAll(ConsoleDatabase& db, Table table,
                    std::span<const std::vector<std::string>> rows) {
    const size_t width = SchemaOf(table).columns.size();
    for (const std::vector<std::string>& row : rows) {
        // The check order matches the other overload: a table that cannot be opened reports
        // kOpenFailed before a wrong width reports kError.
        if (row.size() != width)
            return CanOpen(db, table) ? DbStatus::kError : DbStatus::kOpenFailed;
    }
    return ReplaceAll(db, table, rows.size(),
                      [&](std::size_t index, std::span<std::string_view> out) {
                          // The views point into `rows`, which outlives the whole ReplaceAll call.
                          std::copy(rows[index].begin(), rows[index].end(), out.begin());
                      });
}

DbStatus DeleteAll(ConsoleDatabase& db, Table table) {
    if (!CanOpen(db, table)) return DbStatus::kOpenFailed;
    return db.Execute("delete from " + std::string(SchemaOf(table).name)) ? DbStatus::kOk
                                                                          : DbStatus::kError;
}

std::string LikeContainsPattern(std::string_view text) {
    std::string pattern = "%";
    for (char c : text) {
        // Each wildcard, and the backslash itself, gets a backslash in front of it. For example,
        // 50%_a becomes %50\%\_a%.
        if (c == '%' || c == '_' || c == '\\') pattern += '\\';
        pattern += c;
    }
    pattern += '%';
    return pattern;
}

bool ParseInt64(std::string_view text, std::int64_t& value) {
    const char* end = text.data() + text.size();
    // from_chars accepts neither leading blanks nor a plus sign, and the ptr == end test rejects
    // trailing text. "-7" parses, while "12x" and the empty text do not.
    auto [ptr, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && ptr == end;
}

RowCount ReadCount(ConsoleDatabase& db, std::string_view sql,
                   std::span<const std::string_view> params) {
    RowCount result;
    RecordSet records = db.OpenTable(sql, params);
    if (!records.IsOpen()) return result;
    // The count is the first column of the first row; a missing row or text that is not an integer
    // gives kError.
    result.status = records.AtEnd() || !ParseInt64(records.TextAt(0), result.count)
                        ? DbStatus::kError
                        : DbStatus::kOk;
    return result;
}

PageRead ReadPage(ConsoleDatabase& db, std::string_view sql,
                  std::span<const std::string_view> params, std::size_t limit,
                  const PageRowReader& read) {
    // The cap keeps wanted + 1 within a signed 64-bit limit. A limit of 20 fetches 21 rows.
    const std::size_t wanted =
        std::min<std::size_t>(limit, std::numeric_limits<std::int64_t>::max() - 1);
    const std::string fetch = std::to_string(wanted + 1);
    std::vector<std::string_view> all(params.begin(), params.end());
    all.push_back(fetch);

    PageRead result;
    RecordSet records = db.OpenTable(sql, all);
    if (!records.IsOpen()) return result;
    // The status starts as kError, so a failed read or move returns kError with at_end false.
    result.status = DbStatus::kError;
    for (std::size_t rows = 0; !records.AtEnd(); ++rows) {
        // Reaching row number `wanted` with rows still left means the extra row exists. The page
        // is full, at_end stays false, and that row is never read.
        if (rows == wanted) {
            result.status = DbStatus::kOk;  // the extra row: more follow
            return result;
        }
        if (!read(records) || !records.MoveNext()) return result;
    }
    // Fewer rows than wanted + 1 arrived, so nothing follows. For example, with a limit of 20 and
    // 7 matching rows, all 7 are read and at_end is true.
    result.status = DbStatus::kOk;
    result.at_end = true;
    return result;
}

}  // namespace qavo
