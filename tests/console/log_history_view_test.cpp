// The log view turned to the event history or the operator journal: the
// rows listed page by page as the list scrolls, the filters and the text to
// find, the history kept through "Empty all log", a database that fails
// while paging.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <chrono>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "console/log_view.h"
#include "console/paged_rows_model.h"
#include "link/frame.h"
#include "persistence/history_table.h"
#include "persistence/journal_table.h"
#include "support/services_harness.h"

namespace qavo {
namespace {

using Ids = std::vector<std::string>;

// One record of the host log in 2024: kind, date and time, bytes 8 and 9.
struct Record {
    uint8_t kind, month, day, hour, minute, second, b8, b9;
};

// Several kinds around 2024-05-01, in host order (not by date). The history
// numbers them 1 to 6 in this order and lists them by time.
const std::vector<Record> kHostLog = {
    {6, 5, 1, 0, 0, 0, 1, 1},         // 1: Host 01 online., the first second of the day
    {7, 5, 1, 23, 59, 59, 5, 0x41},   // 2: Fire paging 05 online., the last second
    {5, 4, 30, 23, 59, 59, 1, 0x03},  // 3: power, the day before
    {7, 5, 2, 0, 0, 0, 6, 0x00},      // 4: Remote paging 06 offline., the day after
    {5, 5, 1, 12, 30, 0, 1, 0x01},    // 5: power
    {6, 5, 1, 8, 0, 0, 2, 0},         // 6: Host 02 offline.
};

class LogHistoryViewTest : public ::testing::Test, protected testing::ServicesHarness {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(database.OpenDatabase(prompter, dir.filePath("qavo900.db").toStdString()));
    }

    CLog& View() {
        view = std::make_unique<CLog>(services);
        view->resize(1000, 600);
        view->show();
        QApplication::processEvents();
        return *view;
    }
    template <typename T>
    T* Find(const char* name) {
        T* widget = view->findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QTreeView* Pages() { return Find<QTreeView>("historyList"); }
    QAbstractItemModel* Model() { return Pages()->model(); }
    QComboBox* Source() { return Find<QComboBox>("logSource"); }
    QComboBox* Type() { return Find<QComboBox>("logType"); }
    QLineEdit* Text() { return Find<QLineEdit>("logText"); }

    // The host's log as the link leaves it after a read, then the view told.
    void ReceiveLog(const std::vector<Record>& records) {
        {
            auto lock = model.Lock();
            auto& area = model.live.host_log;
            std::fill(area.begin(), area.end(), 0);
            area[0] = static_cast<uint8_t>(records.size());
            for (size_t i = 0; i < records.size(); ++i) {
                const Record& r = records[i];
                uint8_t* at = area.data() + kHostLogHeaderSize + i * kHostLogRecordSize;
                const uint8_t bytes[10] = {r.kind, 0,        24,       r.month, r.day,
                                           r.hour, r.minute, r.second, r.b8,    r.b9};
                std::copy(std::begin(bytes), std::end(bytes), at);
            }
        }
        view->notify(WM_HOST_LOG_RECEIVED, 0);
    }
    // `rows` rows of history, one a minute from 2024-05-01 00:00, of three
    // types in turn: ids 1 to `rows` in time order.
    void FillHistory(int rows) {
        std::vector<LogRow> read;
        const char* types[] = {"Host online", "Alarm info", "Amplifier status"};
        for (int i = 0; i < rows; ++i) {
            char calendar[32];
            std::snprintf(calendar, sizeof calendar, "2024-05-%.2d,%.2d:%.2d:00", 1 + i / 1440,
                          i / 60 % 24, i % 60);
            read.push_back(
                {std::to_string(i + 1), calendar, types[i % 3], "event " + std::to_string(i + 1)});
        }
        ASSERT_EQ(AppendHistory(database, read).added, read.size());
    }

    void ChooseSource(int index) {
        Source()->setCurrentIndex(index);
        emit Source()->activated(index);
    }
    void ChooseType(int index) {
        Type()->setCurrentIndex(index);
        emit Type()->activated(index);
    }
    // Types `text` over what the box holds, then Enter.
    void Find(const QString& text) {
        Text()->selectAll();
        QTest::keyClick(Text(), Qt::Key_Delete);
        QTest::keyClicks(Text(), text);
        QTest::keyClick(Text(), Qt::Key_Return);
    }
    // The cells of column `column` of every row listed, once the list has
    // laid out what it was given (and asked for its first page).
    std::vector<std::string> Column(int column) {
        QApplication::processEvents();
        std::vector<std::string> cells;
        for (int r = 0; r < Model()->rowCount(); ++r)
            cells.push_back(Model()->index(r, column).data().toString().toStdString());
        return cells;
    }
    QStringList Headers() {
        QStringList headers;
        for (int c = 0; c < Model()->columnCount(); ++c) {
            headers << Model()->headerData(c, Qt::Horizontal).toString() + ":" +
                           QString::number(Pages()->columnWidth(c));
        }
        return headers;
    }
    // Drags the list's scroll bar to its end until the listing has no more
    // pages to read; `rounds` bounds the drags.
    void ScrollToEnd(int rounds = 50) {
        QScrollBar* bar = Pages()->verticalScrollBar();
        for (int i = 0; i < rounds; ++i) {
            QApplication::processEvents();  // the list lays out the rows it got
            bar->setValue(bar->maximum());
            QApplication::processEvents();
            if (!Model()->canFetchMore({})) return;
        }
    }
    size_t ErrorBoxes() {
        size_t boxes = 0;
        for (const BoxRequest& box : prompter.asked())
            boxes += box == BoxRequest{kDatabaseErrorText, kAppTitle, BoxButtons::kOk};
        return boxes;
    }

    QTemporaryDir dir;
    std::unique_ptr<CLog> view;
};

TEST_F(LogHistoryViewTest, TheHistoryOutlivesEmptyAllLogAndFollowsEachRead) {
    View();
    EXPECT_EQ(view->source(), LogSource::kHostLog);
    EXPECT_EQ(Source()->count(), 3);
    EXPECT_EQ(Source()->currentText(), "Host log");
    EXPECT_FALSE(Text()->isEnabled());
    EXPECT_TRUE(Text()->isClearButtonEnabled());
    EXPECT_FALSE(Pages()->isVisible());

    ReceiveLog(kHostLog);
    prompter.Script({BoxAnswer::kOk});
    view->emptyAllLog();
    ASSERT_TRUE(LoadLog(database).rows.empty());

    ChooseSource(1);
    EXPECT_EQ(view->source(), LogSource::kHistory);
    EXPECT_EQ(Source()->currentText(), "Event history");
    auto* log_list = Find<QTreeWidget>("logList");
    EXPECT_FALSE(log_list->isVisible());
    EXPECT_TRUE(Pages()->isVisible());
    EXPECT_EQ(Pages()->geometry(), QRect(0, 55, 1000, 545));
    EXPECT_EQ(Headers(), QStringList({"ID:60", "CALENDAR:160", "LOG TYPE:180", "DETAILED:512"}));
    EXPECT_TRUE(Pages()->uniformRowHeights());
    EXPECT_EQ(Pages()->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(Pages()->palette().color(QPalette::Base), log_list->palette().color(QPalette::Base));
    EXPECT_TRUE(Text()->isEnabled());
    EXPECT_TRUE(Type()->isEnabled());
    // By time, numbered in the order first read.
    EXPECT_EQ(Column(0), (Ids{"3", "1", "6", "5", "2", "4"}));
    EXPECT_EQ(Column(1)[0], "2024-04-30,23:59:59");
    EXPECT_EQ(Column(2)[0], "Equipment power status");
    EXPECT_EQ(Column(3)[4], "Fire paging 05 online.");

    // A read while the history is shown rebuilds the log table and lists
    // the history with what it added.
    std::vector<Record> next = kHostLog;
    next.push_back({10, 5, 3, 9, 0, 0, 0, 0});
    ReceiveLog(next);
    EXPECT_EQ(LoadLog(database).rows.size(), 7u);
    EXPECT_EQ(Column(0), (Ids{"3", "1", "6", "5", "2", "4", "7"}));
    EXPECT_EQ(Column(3)[6], "System into test mode.");

    ChooseSource(0);
    EXPECT_TRUE(log_list->isVisible());
    EXPECT_FALSE(Pages()->isVisible());
    EXPECT_FALSE(Text()->isEnabled());
    EXPECT_EQ(log_list->topLevelItemCount(), 7);
    EXPECT_EQ(prompter.asked().size(), 1u);  // the question of "Empty all log"
}

TEST_F(LogHistoryViewTest, HistoryFiltersByTypeDaysAndText) {
    View();
    ReceiveLog(kHostLog);
    ChooseSource(1);
    const QDate may_first(2024, 5, 1);
    const struct Case {
        const char* what;
        int type;
        bool filter;
        QDate start, end;
        const char* text;
        Ids ids;
    } cases[] = {
        {"everything", 0, false, may_first, may_first, "", {"3", "1", "6", "5", "2", "4"}},
        {"a type", 8, false, may_first, may_first, "", {"1", "6"}},
        {"the consoles' type", 9, false, may_first, may_first, "", {"2", "4"}},
        {"one day, both ends", 0, true, may_first, may_first, "", {"1", "6", "5", "2"}},
        {"two days", 0, true, may_first, may_first.addDays(1), "", {"1", "6", "5", "2", "4"}},
        {"text in the detail, either case",
         0,
         false,
         may_first,
         may_first,
         "HOST 0",
         {"3", "1", "6", "5"}},
        {"text in the type", 0, false, may_first, may_first, "paing", {"2", "4"}},
        {"text in the calendar", 0, false, may_first, may_first, "05-02", {"4"}},
        {"text, type and day", 1, true, may_first, may_first, "ac power", {"5"}},
        {"text found nowhere", 0, false, may_first, may_first, "100%", {}},
    };
    for (const Case& c : cases) {
        view->findChild<QDateEdit*>("logStart")->setDate(c.start);
        view->findChild<QDateEdit*>("logEnd")->setDate(c.end);
        view->findChild<QCheckBox*>("logFilter")->setChecked(c.filter);
        ChooseType(c.type);
        Find(c.text);
        EXPECT_EQ(Column(0), c.ids) << c.what;
        EXPECT_EQ(view->historyFilter().text, c.text) << c.what;
    }

    // A pause in typing applies the text as Enter does.
    Text()->selectAll();
    QTest::keyClicks(Text(), "host 02");
    EXPECT_EQ(view->historyFilter().text, "100%");  // still typing
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (view->historyFilter().text != "host 02" && std::chrono::steady_clock::now() < limit)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(Column(0), Ids{"6"});
    EXPECT_TRUE(prompter.asked().empty());
}

TEST_F(LogHistoryViewTest, TheHistoryIsReadAPageAtATimeAsTheListScrolls) {
    FillHistory(1000);
    View();
    ChooseSource(1);
    QApplication::processEvents();  // the list lays out and asks for what it shows
    EXPECT_EQ(Model()->rowCount(), static_cast<int>(PagedRowsModel::kPageRows));
    EXPECT_TRUE(Model()->canFetchMore({}));

    ScrollToEnd();
    Ids expected;
    for (int id = 1; id <= 1000; ++id)
        expected.push_back(std::to_string(id));
    EXPECT_EQ(Column(0), expected);
    EXPECT_FALSE(Model()->canFetchMore({}));

    // A new filter starts from its first page, at the top of the list.
    Find("event");
    QApplication::processEvents();
    EXPECT_EQ(Model()->rowCount(), static_cast<int>(PagedRowsModel::kPageRows));
    EXPECT_EQ(Column(0).front(), "1");
    EXPECT_EQ(Pages()->verticalScrollBar()->value(), 0);
    // A listing shorter than a page is read whole at once.
    Find("event 99");
    EXPECT_EQ(Column(0),
              (Ids{"99", "990", "991", "992", "993", "994", "995", "996", "997", "998", "999"}));
    EXPECT_FALSE(Model()->canFetchMore({}));
    EXPECT_TRUE(prompter.asked().empty());
}

TEST_F(LogHistoryViewTest, ADatabaseThatFailsWhilePagingIsReportedOnce) {
    FillHistory(1000);
    View();
    ChooseSource(1);
    QApplication::processEvents();
    ASSERT_EQ(Model()->rowCount(), static_cast<int>(PagedRowsModel::kPageRows));

    ASSERT_TRUE(database.Execute("alter table history rename to history_away"));
    ScrollToEnd();
    ScrollToEnd();
    EXPECT_EQ(ErrorBoxes(), 1u);
    EXPECT_EQ(prompter.asked().size(), 1u);
    EXPECT_EQ(Model()->rowCount(), static_cast<int>(PagedRowsModel::kPageRows));
    EXPECT_FALSE(Model()->canFetchMore({}));

    // The next listing reads again.
    ASSERT_TRUE(database.Execute("alter table history_away rename to history"));
    ChooseType(0);
    ScrollToEnd();
    EXPECT_EQ(Model()->rowCount(), 1000);
    EXPECT_EQ(ErrorBoxes(), 1u);
}

TEST_F(LogHistoryViewTest, TheJournalListsWhoDidWhatByDaysAndText) {
    const JournalEntry entries[] = {
        {"2024-05-01,08:00:00", "admin", "Login", ""},
        {"2024-05-01,08:05:00", "admin", "Audio", "QAVO message; host 01: zones 1, 2"},
        {"2024-05-02,09:00:00", "operator", "ACK / RESET", ""},
        {"2024-04-30,23:59:59", "operator", "Relay", "host 02: relays on: 1 3"},
    };
    for (const JournalEntry& entry : entries)
        ASSERT_EQ(AppendJournal(database, entry), DbStatus::kOk);
    View();
    ReceiveLog(kHostLog);  // a history that must not show
    ChooseSource(2);
    EXPECT_EQ(view->source(), LogSource::kJournal);
    EXPECT_FALSE(Type()->isEnabled());
    EXPECT_TRUE(Text()->isEnabled());
    EXPECT_EQ(Headers(),
              QStringList({"ID:60", "TIME:160", "USER:110", "ACTION:150", "DETAILED:432"}));
    EXPECT_EQ(Column(0), (Ids{"4", "1", "2", "3"}));
    EXPECT_EQ(Column(1), (Ids{"2024-04-30,23:59:59", "2024-05-01,08:00:00", "2024-05-01,08:05:00",
                              "2024-05-02,09:00:00"}));
    EXPECT_EQ(Column(2), (Ids{"operator", "admin", "admin", "operator"}));
    EXPECT_EQ(Column(3), (Ids{"Relay", "Login", "Audio", "ACK / RESET"}));
    EXPECT_EQ(Column(4)[2], "QAVO message; host 01: zones 1, 2");

    const QDate may_first(2024, 5, 1);
    const struct Case {
        const char* what;
        bool filter;
        QDate start, end;
        const char* text;
        Ids ids;
    } cases[] = {
        {"one day", true, may_first, may_first, "", {"1", "2"}},
        {"the user", false, may_first, may_first, "OPERATOR", {"4", "3"}},
        {"the action", false, may_first, may_first, "ack /", {"3"}},
        {"the detail", false, may_first, may_first, "relays", {"4"}},
        {"text and day", true, may_first, may_first.addDays(1), "admin", {"1", "2"}},
        {"nothing", true, may_first.addDays(3), may_first.addDays(3), "", {}},
    };
    for (const Case& c : cases) {
        view->findChild<QDateEdit*>("logStart")->setDate(c.start);
        view->findChild<QDateEdit*>("logEnd")->setDate(c.end);
        QCheckBox* filter = view->findChild<QCheckBox*>("logFilter");
        if (filter->isChecked() != c.filter) QTest::mouseClick(filter, Qt::LeftButton);
        Find(c.text);
        EXPECT_EQ(Column(0), c.ids) << c.what;
        const JournalFilter shown = view->journalFilter();
        EXPECT_EQ(shown.text, c.text) << c.what;
        EXPECT_EQ(shown.calendar.has_value(), c.filter) << c.what;
    }
    EXPECT_TRUE(prompter.asked().empty());
}

}  // namespace
}  // namespace qavo
