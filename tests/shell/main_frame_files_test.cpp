// Save and Import of the main window: the configuration file with the
// configuration view, the log export with the log view, through scripted
// file choosers and boxes.
#include <sys/stat.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "console/log_view.h"
#include "main_frame_fixture.h"
#include "persistence/config_file.h"
#include "persistence/file_commands.h"
#include "persistence/journal_table.h"
#include "persistence/journal_writer.h"
#include "persistence/log_table.h"
#include "shell/file_view.h"
#include "support/xlsx_reader.h"
#include "ui/msg_info.h"
#include "ui/qt_prompter.h"

namespace qavo {
namespace {

using testing::MainFrameTest;

// The exact completion text of a save; the save tests compare whole boxes against it, so any
// change to the wording breaks them.
constexpr const char* kSaved = "Current configuration saved successfully completed!";
constexpr const char* kImported =
    "QAVO system configuration information is imported successfully completed.";

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty vector, not an
// error.
std::vector<uint8_t> ReadAll(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the file's contents with exactly these bytes, truncating anything longer that was there
// before.
void WriteAll(const std::string& file, const std::vector<uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Records when the progress dialog shows and hides, with its text and the
// number of boxes asked for by then.
class ProgressWatch : public QObject {
  public:
    // One show or hide of the dialog: the event type, the dialog's text at that moment, and how
    // many boxes the fake prompter had been asked for by then.
    struct Seen {
        QEvent::Type type;
        QString text;
        // Comparing this with the box count after the call tells whether a box came before or
        // after the dialog closed.
        size_t boxes_before;
    };
    // Filtering starts on construction; Qt drops the filter when the watch is destroyed, so a
    // watch made inside a loop body only sees its own iteration.
    ProgressWatch(CMsgInfo* dialog, const testing::FakePrompter& prompter)
        : dialog_(dialog), prompter_(prompter) {
        dialog->installEventFilter(this);
    }
    std::vector<Seen> seen;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == dialog_ && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
            seen.push_back({event->type(), dialog_->text(), prompter_.asked().size()});
        // Returning false lets every event reach the dialog, so watching never changes what the
        // dialog does.
        return false;
    }

  private:
    CMsgInfo* dialog_;
    const testing::FakePrompter& prompter_;
};

class MainFrameFilesTest : public MainFrameTest {
  protected:
    // Logs in and settles before counting boxes, so boxes raised by the login do not show up in
    // Boxes().
    void SetUp() override {
        MainFrameTest::SetUp();
        LogIn();
        Settle();
        base_boxes = prompter.asked().size();
    }
    // Selects the view and asserts that it took; later steps assume frame->view() is that view.
    void Show(NavItem item) {
        frame->navigation()->select(item);
        ASSERT_EQ(frame->navigation()->selected(), item);
    }
    std::string Path(const char* name) const { return dir.filePath(name).toStdString(); }
    // The boxes asked for since SetUp.
    std::vector<BoxRequest> Boxes() const {
        // Copies the prompter's whole record and keeps only the part after base_boxes.
        auto all = prompter.asked();
        return {all.begin() + static_cast<std::ptrdiff_t>(base_boxes), all.end()};
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const BoxRequest& box : Boxes())
            texts.push_back(box.text);
        return texts;
    }
    // Every block filled with a pattern, under the model lock.
    void FillImage(uint8_t seed) {
        auto lock = frame->model().Lock();
        for (unsigned id = 0; id < kBlockCount; ++id) {
            auto block = frame->model().image.Block(id);
            for (size_t i = 0; i < block.size(); ++i)
                block[i] = static_cast<uint8_t>(seed + id * 31 + i * 3);
        }
    }
    // Returns a copy taken under the lock, so later changes by the frame do not show up in a value
    // already taken.
    ParamImage Image() {
        auto lock = frame->model().Lock();
        return frame->model().image;
    }
    // The log view turned to `source` (an entry of "Show:") with these
    // filters, applied as the operator applies them.
    void ShowListing(int source, int type, bool filter, QDate start, QDate end,
                     const QString& text) {
        Show(NavItem::kLog);
        auto* log = qobject_cast<CLog*>(frame->view());
        ASSERT_NE(log, nullptr);
        auto* source_box = log->findChild<QComboBox*>("logSource");
        // setCurrentIndex alone does not emit activated, which is the signal a user's choice
        // sends, so the test emits it by hand.
        source_box->setCurrentIndex(source);
        emit source_box->activated(source);
        log->findChild<QDateEdit*>("logStart")->setDate(start);
        log->findChild<QDateEdit*>("logEnd")->setDate(end);
        log->findChild<QCheckBox*>("logFilter")->setChecked(filter);
        auto* type_box = log->findChild<QComboBox*>("logType");
        type_box->setCurrentIndex(type);
        emit type_box->activated(type);
        // setText does not emit editingFinished, so it is emitted here as a user leaving the field
        // would.
        auto* find = log->findChild<QLineEdit*>("logText");
        find->setText(text);
        emit find->editingFinished();
        // Confirms the view really switched to the requested source before any export reads it.
        ASSERT_EQ(log->source(), static_cast<LogSource>(source));
    }

    // Prompter box count at the end of SetUp; Boxes() and the progress checks measure from here.
    size_t base_boxes = 0;
};

TEST_F(MainFrameFilesTest, SaveWithTheConfigurationViewWritesTheFileAndReports) {
    Show(NavItem::kConfig);
    // Every block filled with seed 9 so the file's bytes can be told apart block by block.
    FillImage(9);
    const ParamImage image = Image();
    files.Script(Path("site"));
    // Goes through the frame's action for the command rather than calling onSave directly.
    frame->action(32824)->trigger();

    ASSERT_EQ(files.asked().size(), 1u);
    FileRequest expected;
    expected.mode = FileRequest::Mode::kSave;
    expected.filter = "QAVO configuration file.(*.cfg)|*.cfg";
    // A default FileRequest apart from mode and filter, so every other field must keep its
    // default.
    EXPECT_EQ(files.asked()[0], expected);  // no default extension, read-only option hidden

    const auto bytes = ReadAll(Path("site"));
    // 51320 is the same size the import warning names as the size of one configuration.
    ASSERT_EQ(bytes.size(), 51320u);
    std::vector<uint8_t> blocks;
    // The file must be exactly these five blocks back to back, in this order; no other block's
    // bytes appear in it.
    for (unsigned id : {2u, 0u, 4u, 5u, 1u}) {
        auto block = image.Block(id);
        blocks.insert(blocks.end(), block.begin(), block.end());
    }
    EXPECT_EQ(bytes, blocks);
    EXPECT_EQ(Boxes(),
              (std::vector<BoxRequest>{{kSaved, "EmergencyVoiceAlarmSystem", BoxButtons::kOk}}));
}

TEST_F(MainFrameFilesTest, SaveThatFailsShowsAnErrorAndKeepsTheOldFile) {
    Show(NavItem::kConfig);
    WriteAll(Path("site.cfg"), {1, 2, 3});
    // A directory with a .cfg name: the save must fail on it and leave it empty.
    std::filesystem::create_directory(Path("folder.cfg"));
    // Two targets that cannot be written: the directory itself, and a path that treats the regular
    // file site.cfg as a folder.
    for (const std::string& target : {Path("folder.cfg"), Path("site.cfg") + "/x.cfg"}) {
        SCOPED_TRACE(target);
        const size_t before = prompter.asked().size();
        files.Script(target);
        frame->onSave();
        const auto asked = prompter.asked();
        ASSERT_EQ(asked.size(), before + 1);
        const BoxRequest& box = asked.back();
        EXPECT_EQ(box.icon, BoxIcon::kError);
        EXPECT_EQ(box.caption, "EmergencyVoiceAlarmSystem");
        // The error must name the path that failed, and must not be the success text.
        EXPECT_NE(box.text.find(target), std::string::npos) << box.text;
        EXPECT_NE(box.text, kSaved);
    }
    // After both failures the existing file still holds its old three bytes.
    EXPECT_EQ(ReadAll(Path("site.cfg")), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(std::filesystem::is_empty(Path("folder.cfg")));
}

TEST_F(MainFrameFilesTest, ImportOfAWholeConfigurationReplacesTheImageAndReports) {
    Show(NavItem::kConfig);
    FillImage(40);
    const ParamImage before = Image();
    // A full-size file with a pattern that is not the one FillImage wrote, so a partial import
    // would show.
    std::vector<uint8_t> bytes(kConfigFileSize);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 13 + 5);
    WriteAll(Path("site.cfg"), bytes);
    files.Script(Path("site.cfg"));
    frame->action(32825)->trigger();

    ASSERT_EQ(files.asked().size(), 1u);
    EXPECT_EQ(files.asked()[0].mode, FileRequest::Mode::kOpen);
    EXPECT_EQ(files.asked()[0].filter, "QAVO configuration file.(*.cfg)|*.cfg");
    EXPECT_EQ(Boxes(),
              (std::vector<BoxRequest>{{kImported, "EmergencyVoiceAlarmSystem", BoxButtons::kOk}}));
    const ParamImage after = Image();
    // Round trip: encoding the imported image gives back the file's bytes.
    EXPECT_EQ(EncodeConfigFile(after), bytes);
    // The reserved block is not taken from the file; it keeps what the image held before.
    EXPECT_TRUE(std::ranges::equal(after.Block(kReservedBlock), before.Block(kReservedBlock)));
}

TEST_F(MainFrameFilesTest, ImportOfAFileThatIsNotOneConfigurationShowsOneBoxAndChangesNothing) {
    Show(NavItem::kConfig);
    FillImage(45);
    const ParamImage before = Image();
    std::vector<uint8_t> whole = EncodeConfigFile(before);
    // Two whole configurations back to back, 102640 bytes, is also refused: the size must match
    // exactly.
    std::vector<uint8_t> twice = whole;
    twice.insert(twice.end(), whole.begin(), whole.end());
    std::vector<uint8_t> noise(100);
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<uint8_t>(i * 151 + 17);
    // Sizes 0, 100, 3800 and 102640; each must give its own single warning that names the size.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty.cfg", {}},
        {"noise.cfg", noise},
        {"part.cfg", {whole.begin(), whole.begin() + 3800}},
        {"twice.cfg", twice},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t mark = prompter.asked().size();
        WriteAll(Path(c.name), c.bytes);
        files.Script(Path(c.name));
        frame->onImport();
        const auto asked = prompter.asked();
        // Exactly one box per case: no error box besides the warning.
        ASSERT_EQ(asked.size(), mark + 1);
        EXPECT_EQ(asked.back(),
                  (BoxRequest{Path(c.name) + " is not a configuration file: it holds " +
                                  std::to_string(c.bytes.size()) +
                                  " bytes, a configuration holds 51320.\nNothing was imported.",
                              "EmergencyVoiceAlarmSystem", BoxButtons::kOk, BoxIcon::kWarning}));
        // A refused import leaves the image exactly as it was.
        EXPECT_EQ(Image(), before);
    }
}

TEST_F(MainFrameFilesTest, ImportOfAFileThatCannotBeOpenedShowsOnlyTheError) {
    Show(NavItem::kConfig);
    FillImage(50);
    const ParamImage before = Image();
    // A file that does not exist: the open error alone is shown, without the size warning.
    files.Script(Path("missing.cfg"));
    frame->onImport();
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].icon, BoxIcon::kError);
    EXPECT_NE(boxes[0].text.find(Path("missing.cfg")), std::string::npos);
    EXPECT_EQ(Image(), before);
}

TEST_F(MainFrameFilesTest, CancelOrAnotherViewDoesNothing) {
    struct Case {
        NavItem item;
        int command;
        size_t choosers;  // file choosers expected
    };
    // With no scripted path the fake chooser returns nothing, which is how the first three cases
    // cancel; the last three must not open a chooser at all.
    const Case cases[] = {
        {NavItem::kConfig, 32824, 1},  // cancelled
        {NavItem::kConfig, 32825, 1},  // cancelled
        {NavItem::kLog, 32824, 1},     // cancelled
        {NavItem::kLog, 32825, 0},    {NavItem::kControl, 32824, 0}, {NavItem::kState, 32825, 0},
    };
    FillImage(60);
    const ParamImage before = Image();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        Show(c.item);
        const size_t choosers = files.asked().size();
        // 32824 goes to onSave and 32825 to onImport, as in the actions triggered by the other
        // tests.
        if (c.command == 32824) {
            frame->onSave();
        } else {
            frame->onImport();
        }
        EXPECT_EQ(files.asked().size() - choosers, c.choosers);
    }
    // Neither cancelling nor a view with no file command raises any box or changes the image.
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Image(), before);
    EXPECT_FALSE(frame->progressDialog()->isVisible());
}

TEST_F(MainFrameFilesTest, ExportWithTheLogViewWritesEveryRowUnderTheProgressDialog) {
    const std::vector<LogRow> rows = {
        {"1", "2024-03-05,08:15:00", "Host online", "Host 01 is on line."},
        {"2", "2024-03-05,08:16:30", "Line fault", "Host 02 zone 03 line A open."},
        {"3", "2024-03-06,10:00:00", "Host online", "Host 02 is on line."},
    };
    ASSERT_EQ(ReplaceLog(database, rows), DbStatus::kOk);
    Show(NavItem::kLog);
    // The watch is made before the save so that it sees the dialog open as well as close.
    ProgressWatch watch(frame->progressDialog(), prompter);
    files.Script(Path("log.xlsx"));
    frame->action(32824)->trigger();

    ASSERT_EQ(files.asked().size(), 1u);
    FileRequest expected;
    expected.mode = FileRequest::Mode::kSave;
    expected.filter = "Excel File(*.xlsx)|*.xlsx";
    EXPECT_EQ(files.asked()[0], expected);

    // Shown in the saving-log mode, closed, then the completion.
    ASSERT_EQ(watch.seen.size(), 2u);
    EXPECT_EQ(watch.seen[0].type, QEvent::Show);
    EXPECT_EQ(watch.seen[0].text, "Saving system log, please wait for a moment...");
    EXPECT_EQ(watch.seen[1].type, QEvent::Hide);
    // At the moment of hiding no box had yet been asked for, so the completion box comes only
    // after the dialog closed.
    EXPECT_EQ(watch.seen[1].boxes_before, base_boxes);
    // The progress mode stays at saving-log after the dialog closes.
    EXPECT_EQ(frame->services().progress.progress_mode, ProgressState::kSavingLog);
    EXPECT_FALSE(frame->progressDialog()->isVisible());
    EXPECT_EQ(Boxes(),
              (std::vector<BoxRequest>{{kSaved, "EmergencyVoiceAlarmSystem", BoxButtons::kOk}}));

    const auto sheet = testing::ReadXlsxSheet(Path("log.xlsx"));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->sheet_names, std::vector<std::string>{"QAVO system log"});
    // Header in row 1, the three rows in rows 2 to 4; column A holds each row's id and column D
    // its context.
    EXPECT_EQ(sheet->last_row, 4);
    for (int r = 0; r < 3; ++r) {
        const std::string n = std::to_string(r + 2);
        EXPECT_EQ(sheet->cells.at("A" + n), std::to_string(r + 1));
        EXPECT_EQ(sheet->cells.at("D" + n), rows[static_cast<size_t>(r)].event_context);
    }
}

TEST_F(MainFrameFilesTest, ExportAsksBeforeReplacingAnExistingWorkbook) {
    ASSERT_EQ(ReplaceLog(database, {{{"1", "2024-03-05,08:15:00", "Host online", "new"}}}),
              DbStatus::kOk);
    Show(NavItem::kLog);
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    WriteAll(Path("log.xlsx"), old);
    struct Case {
        BoxAnswer answer;
        bool replaced;
    };
    for (const Case& c : {Case{BoxAnswer::kNo, false}, Case{BoxAnswer::kYes, true}}) {
        SCOPED_TRACE(c.replaced);
        const size_t before = prompter.asked().size();
        // The prompter's scripted answer is given to the replace question, the first box of this
        // round.
        prompter.Script({c.answer});
        files.Script(Path("log.xlsx"));
        frame->onSave();
        const auto asked = prompter.asked();
        ASSERT_GT(asked.size(), before);
        const BoxRequest& question = asked[before];
        EXPECT_EQ(question.buttons, BoxButtons::kYesNo);
        EXPECT_EQ(question.icon, BoxIcon::kQuestion);
        EXPECT_NE(question.text.find(Path("log.xlsx")), std::string::npos);
        if (c.replaced) {
            // Yes gives two boxes, the question then the completion, and the new workbook replaces
            // the old bytes.
            ASSERT_EQ(asked.size(), before + 2);
            EXPECT_EQ(asked.back().text, kSaved);
            const auto sheet = testing::ReadXlsxSheet(Path("log.xlsx"));
            ASSERT_TRUE(sheet);
            EXPECT_EQ(sheet->cells.at("D2"), "new");
        } else {
            // No gives the question alone; the old file is left untouched.
            EXPECT_EQ(asked.size(), before + 1);
            EXPECT_EQ(ReadAll(Path("log.xlsx")), old);
        }
    }
}

TEST_F(MainFrameFilesTest, ExportWithoutDatabaseWarnsThenWritesTheHeaderOnly) {
    ASSERT_EQ(ReplaceLog(database, {{{"1", "2024-03-05,08:15:00", "Host online", "x"}}}),
              DbStatus::kOk);
    // The database is closed after the row is written, so every later read and journal write
    // fails.
    database.Close();
    Show(NavItem::kLog);
    // The log view itself cannot load its list either.
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Save network card information"}));
    files.Script(Path("log.xlsx"));
    frame->onSave();
    // The journal cannot keep the export either; it says so once.
    EXPECT_EQ(Texts(), (std::vector<std::string>{
                           "Save network card information", "Save network card information",
                           JournalFailureText(database, "the connection was closed"), kSaved}));
    const auto sheet = testing::ReadXlsxSheet(Path("log.xlsx"));
    ASSERT_TRUE(sheet);
    // Only the header row is written, since no rows could be read.
    EXPECT_EQ(sheet->last_row, 1);
    EXPECT_EQ(sheet->cells.at("A1"), "ID");
    EXPECT_FALSE(frame->progressDialog()->isVisible());
}

TEST_F(MainFrameFilesTest, ExportThatFailsClosesTheProgressAndShowsTheError) {
    Show(NavItem::kLog);
    // A regular file whose path the first target uses as a folder.
    WriteAll(Path("plain"), {1});
    // Not a file: refused without the question whether to replace it.
    ASSERT_EQ(::mkfifo(Path("pipe.xlsx").c_str(), 0600), 0);
    for (const std::string& target : {Path("plain") + "/log.xlsx", Path("pipe.xlsx")}) {
        SCOPED_TRACE(target);
        const size_t mark = prompter.asked().size();
        ProgressWatch watch(frame->progressDialog(), prompter);
        files.Script(target);
        frame->onSave();
        const auto asked = prompter.asked();
        // One box each time: the error, with no replace question even though the pipe exists.
        ASSERT_EQ(asked.size(), mark + 1);
        EXPECT_EQ(asked.back().icon, BoxIcon::kError);
        EXPECT_NE(asked.back().text.find(target), std::string::npos) << asked.back().text;
        ASSERT_FALSE(watch.seen.empty());
        // Whatever the dialog showed, the last thing it did was hide.
        EXPECT_EQ(watch.seen.back().type, QEvent::Hide);
        EXPECT_FALSE(frame->progressDialog()->isVisible());
    }
    // The failed export leaves the pipe in place rather than replacing it.
    EXPECT_TRUE(std::filesystem::is_fifo(Path("pipe.xlsx")));
}

// A workbook's cells by reference, as the tests expect them: a header row,
// then the rows.
using Cells = std::map<std::string, std::string>;
// Columns are letters from A on, so this only covers rows of up to 26 cells. Example: a four-cell
// header and two rows give 12 cells, A1 to D3.
Cells SheetCells(const std::vector<std::string>& header,
                 const std::vector<std::vector<std::string>>& rows) {
    Cells cells;
    // Puts one row's cells under row `number`; the header is row 1 and the data rows start at 2.
    auto put = [&](const std::vector<std::string>& row, int number) {
        for (size_t c = 0; c < row.size(); ++c)
            cells[std::string(1, static_cast<char>('A' + c)) + std::to_string(number)] = row[c];
    };
    put(header, 1);
    for (size_t r = 0; r < rows.size(); ++r)
        put(rows[r], static_cast<int>(r) + 2);
    return cells;
}

TEST_F(MainFrameFilesTest, ExportWithTheHistoryOrTheJournalShownWritesEveryRowItLists) {
    // 2500 records over four days, two minutes apart, read from the host:
    // the history numbers them 1 to 2500. More than one page of an export.
    std::vector<LogRow> read;
    const char* types[] = {"Host online", "Alarm info", "Amplifier status"};
    for (int i = 0; i < 2500; ++i) {
        char calendar[32];
        // i / 720 is the day (720 two-minute slots a day), i % 720 / 30 the hour, i % 30 * 2 the
        // minute. Example: i = 745 gives "2024-05-02,00:50:00"; i = 2499 falls on 2024-05-04.
        std::snprintf(calendar, sizeof calendar, "2024-05-%.2d,%.2d:%.2d:00", 1 + i / 720,
                      i % 720 / 30, i % 30 * 2);
        char context[48];
        // Hosts cycle 01 to 20 and the event number is the id, so one text can match records on
        // many days.
        std::snprintf(context, sizeof context, "Host %.2d event %d", 1 + i % 20, i + 1);
        read.push_back({std::to_string(i + 1), calendar, types[i % 3], context});
    }
    ASSERT_EQ(ReplaceLog(database, read), DbStatus::kOk);
    const std::vector<JournalEntry> journal = {
        {"2024-05-01,08:00:00", "admin", "Login", "from the console"},
        {"2024-05-01,08:05:00", "admin", "Audio", "QAVO message; host 01: zones 1, 2"},
        {"2024-05-02,09:00:00", "operator", "ACK / RESET", "every fault"},
        {"2024-04-30,23:59:59", "admin", "Relay", "host 02: relays on: 1 3"},
    };
    // The journal holds these rows alone (not the login of SetUp).
    ASSERT_TRUE(database.Execute("delete from journal"));
    for (const JournalEntry& entry : journal)
        ASSERT_EQ(AppendJournal(database, entry), DbStatus::kOk);

    // The history rows, by id, that `keep` selects.
    auto history = [&](auto keep) {
        std::vector<std::vector<std::string>> rows;
        for (const LogRow& row : read) {
            if (keep(row))
                rows.push_back({row.order, row.calendar, row.event_type, row.event_context});
        }
        return rows;
    };
    auto lower = [](std::string text) {
        for (char& c : text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    const std::vector<std::string> history_header = {"ID", "CALENDAR", "LOG TYPE", "DETAILED"};
    const std::vector<std::string> journal_header = {"ID", "TIME", "USER", "ACTION", "DETAILED"};
    const QDate may_first(2024, 5, 1);
    struct Case {
        const char* what;
        int source, type;
        bool filter;
        QDate start, end;
        const char* text;
        const char* sheet;
        Cells cells;
    };
    const Case cases[] = {
        {"history: a type on two days", 1, 3, true, may_first.addDays(1), may_first.addDays(2), "",
         "QAVO event history", SheetCells(history_header, history([](const LogRow& row) {
                                              return row.event_type == "Alarm info" &&
                                                     row.calendar >= "2024-05-02" &&
                                                     row.calendar < "2024-05-04";
                                          }))},
        {"history: text, any case", 1, 0, false, may_first, may_first, "HOST 07 event 1",
         "QAVO event history",
         SheetCells(history_header, history([&](const LogRow& row) {
                        // Matches regardless of case: "HOST 07 event 1" must find "Host 07 event
                        // 107" and the like.
                        return lower(row.event_context).find("host 07 event 1") !=
                               std::string::npos;
                    }))},
        {"history: everything", 1, 0, false, may_first, may_first, "", "QAVO event history",
         SheetCells(history_header, history([](const LogRow&) { return true; }))},
        {"journal: a day and a user; the type does not apply", 2, 3, true, may_first, may_first,
         "admin", "QAVO operator journal",
         SheetCells(journal_header,
                    {{"1", "2024-05-01,08:00:00", "admin", "Login", "from the console"},
                     {"2", "2024-05-01,08:05:00", "admin", "Audio",
                      "QAVO message; host 01: zones 1, 2"}})},
        {"journal: everything, by time", 2, 0, false, may_first, may_first, "",
         "QAVO operator journal",
         SheetCells(
             journal_header,
             {{"4", "2024-04-30,23:59:59", "admin", "Relay", "host 02: relays on: 1 3"},
              {"1", "2024-05-01,08:00:00", "admin", "Login", "from the console"},
              {"2", "2024-05-01,08:05:00", "admin", "Audio", "QAVO message; host 01: zones 1, 2"},
              {"3", "2024-05-02,09:00:00", "operator", "ACK / RESET", "every fault"}})},
    };
    int file = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShowListing(c.source, c.type, c.filter, c.start, c.end, c.text);
        ProgressWatch watch(frame->progressDialog(), prompter);
        const std::string path = Path(("listing" + std::to_string(++file) + ".xlsx").c_str());
        files.Script(path);
        const size_t before = prompter.asked().size();
        frame->onSave();
        // Each export is journaled in its turn; the next case lists the
        // journal as it was.
        ASSERT_TRUE(database.Execute("delete from journal where action = 'Log exported'"));

        const auto asked = prompter.asked();
        ASSERT_EQ(asked.size(), before + 1);
        EXPECT_EQ(asked.back().text, kSaved);
        ASSERT_EQ(watch.seen.size(), 2u);
        EXPECT_EQ(watch.seen[0].text, "Saving system log, please wait for a moment...");
        EXPECT_FALSE(frame->progressDialog()->isVisible());
        const auto sheet = testing::ReadXlsxSheet(path);
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->sheet_names, std::vector<std::string>{c.sheet});
        // Every case expects at least fifteen cells (the smallest is five headers and two
        // five-cell rows), so an empty expectation cannot pass by accident.
        EXPECT_GT(c.cells.size(), 10u);
        // The whole map must match, so extra cells or rows in the workbook also fail.
        EXPECT_EQ(sheet->cells, c.cells);
    }
}

TEST_F(MainFrameFilesTest, ExportOfMoreRowsThanAWorksheetHoldsIsRefusedBeforeWriting) {
    // 1,048,576 rows of history, one a second from 2024-05-01 00:00:01: one
    // more than a worksheet holds under its header; made by the database in
    // one statement.
    ASSERT_TRUE(database.Execute(
        "insert into history (calendar, event_type, event_context, occurrence) "
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < 1048576) "
        "select printf('2024-05-%02d,%02d:%02d:%02d', 1 + i / 86400, i / 3600 % 24, "
        "i / 60 % 60, i % 60), 'Host online', 'Host 01 online.', 0 from n"))
        << database.LastError();

    ShowListing(1, 0, false, {2024, 5, 1}, {2024, 5, 1}, "");
    ProgressWatch watch(frame->progressDialog(), prompter);
    files.Script(Path("big.xlsx"));
    frame->onSave();
    ASSERT_EQ(Boxes().size(), 1u);
    const BoxRequest refused = Boxes()[0];
    // The refusal must equal the box built by TooManyRowsBox for this source and count.
    EXPECT_EQ(refused, TooManyRowsBox(LogSource::kHistory, 1048576));
    EXPECT_EQ(refused.icon, BoxIcon::kWarning);
    for (const char* words :
         {"1,048,576 rows", "1,048,575", "Nothing was saved", "Narrow the filter"})
        EXPECT_NE(refused.text.find(words), std::string::npos) << refused.text;
    // Refused before writing: no file exists at the target.
    EXPECT_FALSE(std::filesystem::exists(Path("big.xlsx")));
    // No show or hide at all: the progress dialog never opened.
    EXPECT_TRUE(watch.seen.empty());  // refused before the writer started

    // A narrower filter saves: the first ten minutes.
    ShowListing(1, 0, true, {2024, 5, 1}, {2024, 5, 1}, "2024-05-01,00:0");
    files.Script(Path("big.xlsx"));
    frame->onSave();
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[1].text, kSaved);
    const auto sheet = testing::ReadXlsxSheet(Path("big.xlsx"));
    ASSERT_TRUE(sheet);
    // 599 rows under the header end at row 600, and B600 holds the last of them.
    EXPECT_EQ(sheet->last_row, 600);  // the header, then 00:00:01 to 00:09:59
    EXPECT_EQ(sheet->cells.at("B600"), "2024-05-01,00:09:59");
}

// The real chooser: the save variant never asks its own overwrite question,
// so that the console's question (or none) is the only one.
TEST(QtFilePickerTest, SaveChooserLeavesTheReplaceQuestionToTheConsole) {
    struct Case {
        FileRequest::Mode mode;
        QFileDialog::AcceptMode accept;
        bool dont_confirm;
    };
    const Case cases[] = {
        {FileRequest::Mode::kSave, QFileDialog::AcceptSave, true},
        {FileRequest::Mode::kOpen, QFileDialog::AcceptOpen, false},
    };
    for (const Case& c : cases) {
        // Left empty if the dialog never came up; the assertion after Pick checks that it did.
        std::optional<QFileDialog::AcceptMode> accept;
        bool dont_confirm = false;
        QString filter;
        QTimer poll;
        poll.setInterval(5);
        // Pick runs its own modal loop, so this timer fires inside it, reads the open dialog's
        // settings, and rejects it so that Pick returns.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // Ticks before the dialog is up find no modal file dialog and do nothing.
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            accept = dialog->acceptMode();
            dont_confirm = dialog->testOption(QFileDialog::DontConfirmOverwrite);
            filter = dialog->selectedNameFilter();
            dialog->reject();
        });
        poll.start();
        QtFilePicker picker;
        FileRequest request = ConfigFileRequest(c.mode);
        // The rejected dialog gives no path.
        EXPECT_EQ(picker.Pick(request), std::nullopt);
        poll.stop();
        ASSERT_TRUE(accept.has_value());
        EXPECT_EQ(*accept, c.accept);
        // Only the save variant sets DontConfirmOverwrite, leaving the replace question to the
        // console.
        EXPECT_EQ(dont_confirm, c.dont_confirm);
        // The dialog shows the filter's name with its pattern in parentheses.
        EXPECT_EQ(filter, "QAVO configuration file.(*.cfg)");
    }
}

}  // namespace
}  // namespace qavo
