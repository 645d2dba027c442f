// The log export: the workbook read back from the file (a zip archive of
// XML parts), and an existing workbook kept when an export fails.
#include "persistence/log_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "db_test_util.h"
#include "file_test_util.h"
#include "support/xlsx_reader.h"

namespace qavo {
namespace {

using testing::Entries;
using testing::FileSizeLimit;
using testing::ReadBytes;
using testing::ReadXlsxSheet;
using testing::TempDir;
using testing::WriteBytes;
using testing::XlsxSheet;

class LogExportTest : public ::testing::Test {
  protected:
    // Every file a test makes lies inside its own TempDir.
    std::string Path(const std::string& name) const { return (dir.path() / name).string(); }
    XlsxSheet Export(const std::vector<LogRow>& rows) {
        const FileResult r = ExportLogWorkbook(Path("log.xlsx"), rows);
        EXPECT_TRUE(r.ok) << r.error;
        auto sheet = ReadXlsxSheet(Path("log.xlsx"));
        EXPECT_TRUE(sheet.has_value());
        // A workbook that cannot be read back gives an empty sheet. Later at() lookups on it
        // throw, and gtest reports that as a failure.
        return sheet.value_or(XlsxSheet{});
    }
    TempDir dir;
};

void ExpectHeaderLayout(const XlsxSheet& sheet) {
    EXPECT_EQ(sheet.sheet_names, std::vector<std::string>{"QAVO system log"});
    // ySplit 1 with topLeftCell A2 freezes the header row. No xSplit means no column is frozen.
    EXPECT_EQ(sheet.pane.at("ySplit"), "1");
    EXPECT_EQ(sheet.pane.at("topLeftCell"), "A2");
    EXPECT_EQ(sheet.pane.at("state"), "frozen");
    EXPECT_EQ(sheet.pane.count("xSplit"), 0u);
    const std::pair<int, double> widths[] = {{1, 5}, {2, 20}, {3, 25}, {4, 100}};
    for (auto [column, width] : widths) {
        // A missing column or cell ends this helper only, not the test that called it.
        ASSERT_TRUE(sheet.widths.count(column)) << column;
        EXPECT_NEAR(sheet.widths.at(column), width, 1.0) << column;
    }
    const std::pair<const char*, const char*> header[] = {
        {"A1", "ID"}, {"B1", "CALENDAR"}, {"C1", "LOG TYPE"}, {"D1", "DETAILED"}};
    for (auto [ref, text] : header) {
        ASSERT_TRUE(sheet.cells.count(ref)) << ref;
        EXPECT_EQ(sheet.cells.at(ref), text) << ref;
    }
}

TEST_F(LogExportTest, RowsFollowTheHeaderInTableOrder) {
    const std::vector<LogRow> rows = {
        {"1", "2024-03-05,08:15:00", "Host online", "Host 01 is on line."},
        {"2", "2024-03-05,08:16:30", "Line fault", "Host 02 zone 03 line A <open> & short."},
        {"3", "2024-03-06,23:59:59", "Host online", "Host 01 is on line."},
    };
    // Table row i lands in sheet row i + 2 because the header takes row 1, so three rows end at
    // row 4. Row 2's detail holds <, > and & to show these characters come back as written.
    const XlsxSheet sheet = Export(rows);
    ExpectHeaderLayout(sheet);
    EXPECT_EQ(sheet.last_row, 4);
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string n = std::to_string(i + 2);
        SCOPED_TRACE(n);
        EXPECT_EQ(sheet.cells.at("A" + n), rows[i].order);
        EXPECT_EQ(sheet.cells.at("B" + n), rows[i].calendar);
        EXPECT_EQ(sheet.cells.at("C" + n), rows[i].event_type);
        EXPECT_EQ(sheet.cells.at("D" + n), rows[i].event_context);
    }
    // Numbers stay text: the order is written as a string cell, not a value.
    const auto xml = testing::ReadZipMember(Path("log.xlsx"), "xl/worksheets/sheet1.xml");
    ASSERT_TRUE(xml);
    // t="s" marks a shared-string cell, so the order "1" is stored as text.
    EXPECT_NE(xml->find(R"(<c r="A2" t="s">)"), std::string::npos);
}

TEST_F(LogExportTest, EmptyTableGivesTheHeaderOnly) {
    const XlsxSheet sheet = Export({});
    ExpectHeaderLayout(sheet);
    EXPECT_EQ(sheet.last_row, 1);
    // Only A1 to D1 exist.
    EXPECT_EQ(sheet.cells.size(), 4u);
}

TEST_F(LogExportTest, ExportReplacesAnExistingWorkbook) {
    // 300 bytes that are not a workbook. The export must replace them, and it must leave no other
    // file beside log.xlsx.
    WriteBytes(Path("log.xlsx"), std::vector<uint8_t>(300, 0x33));
    const XlsxSheet sheet = Export({{"1", "2024-01-01,00:00:00", "Host online", "x"}});
    EXPECT_EQ(sheet.cells.at("D2"), "x");
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"log.xlsx"});
}

TEST_F(LogExportTest, FailedExportKeepsTheOldWorkbookAndLeavesNothingBehind) {
    const std::vector<uint8_t> old(300, 0x33);
    WriteBytes(Path("log.xlsx"), old);
    WriteBytes(Path("plain"), {1});
    std::vector<LogRow> many;
    for (int i = 1; i <= 2000; ++i)
        many.push_back({std::to_string(i), "2024-01-01,00:00:00", "Host online",
                        "Host " + std::to_string(i % 20) + " is on line."});
    const std::vector<LogRow> too_long = {
        {"1", "2024-01-01,00:00:00", "Host online", "ok"},
        {"2", "2024-01-01,00:00:01", "Host online", std::string(40000, 'x')},
    };

    struct Case {
        const char* what;
        std::string target;
        const std::vector<LogRow>* rows;
        rlim_t size_limit;  // 0: none
        const char* in_error;
    };
    // A file size limit of 2000 bytes cuts off the 2000-row export. The 40000-character detail is
    // too long for a cell, and the error names sheet row 3: table row 2 plus the header. "plain"
    // is a regular file, so no path can go under it.
    const Case cases[] = {
        {"the disk refuses the bytes", Path("log.xlsx"), &many, 2000, "log.xlsx"},
        {"a cell the spreadsheet cannot hold", Path("log.xlsx"), &too_long, 0, "row 3"},
        {"no file under a regular file", Path("plain") + "/log.xlsx", &many, 0, "plain/log.xlsx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileResult r;
        {
            std::optional<FileSizeLimit> limit;
            if (c.size_limit) {
                limit.emplace(c.size_limit);
                // A limit that did not take effect would let the case pass without testing
                // anything.
                ASSERT_TRUE(limit->active());
            }
            r = ExportLogWorkbook(c.target, *c.rows);
        }
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find(c.in_error), std::string::npos) << r.error;
        // Every failure leaves the old bytes as they were, and the directory holds only the two
        // files made above.
        EXPECT_EQ(ReadBytes(Path("log.xlsx")), old);
        EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"log.xlsx", "plain"}));
    }
}

TEST_F(LogExportTest, AnySheetTakesItsNameColumnsAndRowsBatchAfterBatch) {
    constexpr std::array<LogColumn, 5> columns = {
        {{"ID", 7}, {"TIME", 20}, {"USER", 15}, {"ACTION", 22}, {"DETAILED", 100}}};
    const std::vector<std::vector<SheetRow>> batches = {
        {{"4", "2024-04-30,23:59:59", "operator", "Relay", "host 02: relays on: 1 3"},
         {"1", "2024-05-01,08:00:00", "admin", "Login", "from the console"}},
        {{"2", "2024-05-01,08:05:00", "admin", "Audio", "QAVO message; host 01: zones 1, 2"}},
    };
    std::size_t asked = 0;
    // The callback is asked for batches until it returns an empty span. Two batches plus the empty
    // one make three calls.
    const FileResult r =
        ExportWorkbook(Path("journal.xlsx"), {"QAVO operator journal", columns}, [&] {
            const std::size_t batch = asked++;
            return batch < batches.size() ? std::span<const SheetRow>(batches[batch])
                                          : std::span<const SheetRow>();
        });
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(asked, 3u);  // the two batches, then the end

    const auto sheet = ReadXlsxSheet(Path("journal.xlsx"));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->sheet_names, std::vector<std::string>{"QAVO operator journal"});
    EXPECT_EQ(sheet->pane.at("topLeftCell"), "A2");
    EXPECT_EQ(sheet->pane.at("state"), "frozen");
    std::map<std::string, std::string> expected;
    const std::string letters = "ABCDE";
    for (std::size_t c = 0; c < columns.size(); ++c) {
        expected[letters.substr(c, 1) + "1"] = std::string(columns[c].header);
        EXPECT_NEAR(sheet->widths.at(static_cast<int>(c) + 1), columns[c].width, 1.0) << c;
    }
    // Rows are numbered on from batch to batch, starting under the header. They keep the order
    // given, so ID 4 comes before ID 1.
    int row = 2;
    for (const auto& batch : batches) {
        for (const SheetRow& cells : batch) {
            for (std::size_t c = 0; c < cells.size(); ++c)
                expected[letters.substr(c, 1) + std::to_string(row)] = cells[c];
            ++row;
        }
    }
    // The whole map is compared, so an extra cell would fail too.
    EXPECT_EQ(sheet->cells, expected);
}

TEST_F(LogExportTest, AWorksheetTakesNoMoreRowsThanItHolds) {
    // Rows without cells cost the writer their number only.
    const std::vector<SheetRow> blank(65536);
    const std::vector<uint8_t> old(300, 0x33);
    struct Case {
        const char* what;
        std::size_t rows;  // under the header
        bool ok;
    };
    const Case cases[] = {
        {"every row of the sheet", kSheetMaxRows - 1, true},
        {"one row more", kSheetMaxRows, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(Path("log.xlsx"), old);
        std::size_t left = c.rows;
        const FileResult r =
            ExportWorkbook(Path("log.xlsx"), {"QAVO event history", kLogColumns}, [&] {
                const std::size_t batch = std::min(left, blank.size());
                left -= batch;
                return std::span<const SheetRow>(blank.data(), batch);
            });
        EXPECT_EQ(r.ok, c.ok) << r.error;
        // In both cases only log.xlsx remains, so no file is left behind even when the export
        // fails.
        EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"log.xlsx"});
        if (c.ok) {
            const auto sheet = ReadXlsxSheet(Path("log.xlsx"));
            ASSERT_TRUE(sheet);
            EXPECT_EQ(sheet->cells.at("D1"), "DETAILED");
        } else {
            // The error names 1048576, the number of rows a worksheet holds, and the old workbook
            // keeps its bytes.
            EXPECT_NE(r.error.find("1048576"), std::string::npos) << r.error;
            EXPECT_EQ(ReadBytes(Path("log.xlsx")), old);
        }
    }
}

}  // namespace
}  // namespace qavo
