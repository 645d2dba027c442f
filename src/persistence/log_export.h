#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "persistence/file_replace.h"
#include "persistence/log_table.h"

namespace qavo {

// A workbook of one worksheet: a frozen header row, then one row per row
// listed, every cell as text. The host's log, the event history and the
// operator journal are each exported this way, under a sheet of their own.

struct LogColumn {
    std::string_view header;
    double width;  // in the spreadsheet's character units
};

struct SheetLayout {
    std::string_view name;
    std::span<const LogColumn> columns;
};

// The rows a worksheet holds, its header row included.
inline constexpr std::size_t kSheetMaxRows = 1'048'576;

// The cells of one row, as many as the sheet has columns.
using SheetRow = std::vector<std::string>;

// Hands the writer its rows a batch at a time, in order; an empty batch
// ends the sheet. A batch stays valid until the writer asks for the next.
using SheetRowSource = std::function<std::span<const SheetRow>()>;

// Writes the workbook of `sheet` with the rows `next` hands out under
// `path`. An existing file is replaced only by a complete new workbook; on
// any failure (more rows than a worksheet holds among them) it stays as it
// was, no temporary file is left behind and the error says what went wrong.
FileResult ExportWorkbook(const std::string& path, const SheetLayout& sheet,
                          const SheetRowSource& next);
FileResult ExportWorkbook(const std::string& path, const SheetLayout& sheet,
                          std::span<const SheetRow> rows);

// The host's log: every row of the table `log`.
inline constexpr std::string_view kLogSheetName = "QAVO system log";
inline constexpr std::array<LogColumn, 4> kLogColumns = {{
    {"ID", 5},
    {"CALENDAR", 20},
    {"LOG TYPE", 25},
    {"DETAILED", 100},
}};

// Writes the workbook of the host's log for `rows`, as ExportWorkbook does.
FileResult ExportLogWorkbook(const std::string& path, std::span<const LogRow> rows);

}  // namespace qavo
