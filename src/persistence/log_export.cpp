/*
 * Writes a one-sheet workbook with libxlsxwriter into the temporary path of a ReplacingFile, and
 * commits that file only after the workbook has closed without error. ExportWorkbook creates the
 * workbook and its sheet, lets FillSheet write the column widths and headers, and then pulls row
 * batches from the SheetRowSource until one comes back empty. After that it closes the workbook
 * and commits the file. The two wrappers turn a fixed span of rows, or the host's LogRows, into
 * such a source.
 */
#include "persistence/log_export.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <memory>

namespace qavo {

namespace {

// Frees a workbook that was given up on before it was written.
struct WorkbookFree {
    // Only used while the workbook is still unclosed: on an early return the unique_ptr frees it
    // without writing the file.
    void operator()(lxw_workbook* workbook) const { lxw_workbook_free(workbook); }
};
using WorkbookPtr = std::unique_ptr<lxw_workbook, WorkbookFree>;

// Rows of the host's log handed to the writer at a time: few enough that
// their copies as cells cost nothing next to the workbook.
constexpr std::size_t kLogBatch = 1000;

// The failure text is the path, the step, and the library's own description of the error code.
FileResult LibraryError(const std::string& path, const std::string& step, lxw_error error) {
    return FileResult::Failure(path + ": " + step + ": " + lxw_strerror(error));
}

// The sheet's cells, header first. Row numbers in messages count from 1, as
// the spreadsheet shows them.
FileResult FillSheet(const std::string& path, lxw_worksheet* sheet, const SheetLayout& layout,
                     const SheetRowSource& next) {
    for (lxw_col_t col = 0; col < layout.columns.size(); ++col) {
        const LogColumn& column = layout.columns[col];
        if (lxw_error e = worksheet_set_column(sheet, col, col, column.width, nullptr)) {
            return LibraryError(path, "column width", e);
        }
        const std::string header(column.header);
        if (lxw_error e = worksheet_write_string(sheet, 0, col, header.c_str(), nullptr)) {
            return LibraryError(path, "header", e);
        }
    }
    worksheet_freeze_panes(sheet, 1, 0);
    const lxw_col_t columns = static_cast<lxw_col_t>(layout.columns.size());
    lxw_row_t row_number = 1;
    // Each batch is written in full before next() is called again, since the source may reuse its
    // storage for the following batch.
    for (std::span<const SheetRow> batch = next(); !batch.empty(); batch = next()) {
        for (const SheetRow& row : batch) {
            // row_number counts the header row too. With kSheetMaxRows of 1,048,576, data rows
            // take indices 1 to 1,048,575, and one more row fails the whole export.
            if (row_number >= kSheetMaxRows) {
                return FileResult::Failure(path + ": more rows than the " +
                                           std::to_string(kSheetMaxRows) +
                                           " a worksheet holds, its header included");
            }
            // Cells past the layout's columns are dropped, and a short row leaves its last columns
            // empty.
            const lxw_col_t cells = std::min(static_cast<lxw_col_t>(row.size()), columns);
            for (lxw_col_t col = 0; col < cells; ++col) {
                if (lxw_error e =
                        worksheet_write_string(sheet, row_number, col, row[col].c_str(), nullptr)) {
                    // Adding 1 turns the zero-based index into the spreadsheet's numbering: index
                    // 1, the first data row, is reported as row 2.
                    return LibraryError(path, "row " + std::to_string(row_number + 1), e);
                }
            }
            ++row_number;
        }
    }
    return FileResult::Success();
}

}  // namespace

FileResult ExportWorkbook(const std::string& path, const SheetLayout& sheet,
                          const SheetRowSource& next) {
    ReplacingFile file(path);
    if (FileResult r = file.Open(); !r.ok) return r;

    WorkbookPtr workbook(workbook_new(file.temp_path().c_str()));
    if (!workbook) return FileResult::Failure(path + ": cannot create the workbook");
    const std::string sheet_name(sheet.name);
    lxw_worksheet* worksheet = workbook_add_worksheet(workbook.get(), sheet_name.c_str());
    if (!worksheet) return FileResult::Failure(path + ": cannot add the worksheet");
    if (FileResult r = FillSheet(path, worksheet, sheet, next); !r.ok) return r;

    // Closing writes the whole file and frees the workbook, whatever it says.
    if (lxw_error e = workbook_close(workbook.release())) {
        return LibraryError(path, "cannot write", e);
    }
    // Only at this point does the new file take the place of the old one.
    return file.Commit();
}

FileResult ExportWorkbook(const std::string& path, const SheetLayout& sheet,
                          std::span<const SheetRow> rows) {
    // The whole span is handed out as a single batch; the second call returns an empty span, which
    // ends the sheet.
    bool handed = false;
    return ExportWorkbook(path, sheet, [&] {
        const std::span<const SheetRow> batch = handed ? std::span<const SheetRow>() : rows;
        handed = true;
        return batch;
    });
}

FileResult ExportLogWorkbook(const std::string& path, std::span<const LogRow> rows) {
    // Converts at most kLogBatch log rows per call into one reused vector, so only one batch of
    // cell copies exists at a time. For example, 2,500 rows give batches of 1000, 1000 and 500,
    // then an empty one once handed reaches rows.size().
    std::size_t handed = 0;
    std::vector<SheetRow> batch;
    return ExportWorkbook(path, {kLogSheetName, kLogColumns}, [&] {
        // Clearing is allowed here because the writer has finished with the previous batch by the
        // time it asks for the next.
        batch.clear();
        const std::size_t end = std::min(rows.size(), handed + kLogBatch);
        for (; handed < end; ++handed) {
            const LogRow& row = rows[handed];
            batch.push_back({row.order, row.calendar, row.event_type, row.event_context});
        }
        return std::span<const SheetRow>(batch);
    });
}

}  // namespace qavo
