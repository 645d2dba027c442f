// The log view turned to the event history of three years of service:
// 1,000,000 records in a temporary database, a log view of 1280x800 shown
// offscreen. Times what the operator waits for:
//  - a filter applied (the reload), until the list shows the first screen
//    of its rows and the events that caused (layout, paint) are processed;
//    nine runs over three kinds of filter, each on other days, another type
//    or another text, so that no run finds the previous one's pages cached;
//  - scrolling a 30-day listing to its end: each page, from the scroll bar
//    reaching the bottom to the page listed and painted.
// Prints medians next to the target; never fails on time. No socket.
//
// An optimised build is the fair one:
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQAVO_TESTS=OFF
//   nice -n 19 ninja -C build/bench -j1 bench_history_view
//   nice -n 19 build/bench/bench/bench_history_view [RUNS]
#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTreeView>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "app/user_session.h"
#include "bench_stats.h"
#include "console/log_events_logic.h"
#include "console/log_view.h"
#include "history_rows.h"
#include "persistence/console_database.h"
#include "persistence/history_table.h"
#include "ui/gui_dispatch.h"
#include "ui/qt_prompter.h"
#include "ui/qt_ui_bus.h"

namespace {

using namespace qavo;
using namespace std::chrono;
using Clock = steady_clock;

// 1,000,000 records 95 seconds apart from 2023-01-01: 1100 days.
constexpr bench::HistoryShape kShape{1'000'000, 95, sys_days{year{2023} / January / 1}};
constexpr double kTargetMs = 50.0;

// Counts the paints of a widget: the first screen is shown once one came
// after the reload.
class PaintCounter final : public QObject {
  public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

QDate Day(int offset) {
    const year_month_day day{kShape.first_day + days{offset}};
    return QDate(static_cast<int>(day.year()), static_cast<int>(static_cast<unsigned>(day.month())),
                 static_cast<int>(static_cast<unsigned>(day.day())));
}

struct Filter {
    const char* kind;
    int type;   // entry of the type list, 0: every type
    int first;  // day from the first, -1: every day
    const char* text;
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const int runs = argc > 1 ? std::clamp(std::atoi(argv[1]), 3, 27) : 9;
    QApplication app(argc, argv);

    const auto made = bench::MakeTempDir("qavo-bench-history-view");
    if (!made) return 1;
    const std::filesystem::path file = *made / "qavo900.db";
    bench::SilentPrompter prompter;
    {
        ConsoleDatabase creator;  // the schema, as the console makes it
        if (!creator.OpenDatabase(prompter, file.string())) return 1;
    }
    const auto fill_start = Clock::now();
    if (!bench::FillHistory(file, kShape)) return 1;
    const double fill_s = bench::Millis(Clock::now() - fill_start) / 1000;

    ConsoleDatabase db;
    if (!db.OpenDatabase(prompter, file.string())) return 1;
    SystemModel model;
    CommandJob jobs;
    ProgressState progress;
    UserSession session;
    AutoTiming auto_timing;
    QtFilePicker files;
    GuiDispatch dispatch;
    QtUiBus bus(dispatch, [](UiTarget, WindowMessage, intptr_t) {});
    ConsoleServices services{model, jobs,    progress,    prompter,  files, bus,
                             db,    session, auto_timing, Timings{}, {},    {}};
    CLog view(services);
    view.resize(1280, 800);
    view.show();
    QCoreApplication::processEvents();
    // The operator turns the view to the history: its first page, untimed.
    view.setSource(LogSource::kHistory);
    auto* list = view.findChild<QTreeView*>("historyList");
    QAbstractItemModel* rows = list->model();
    PaintCounter painted(list->viewport());
    auto* type = view.findChild<QComboBox*>("logType");
    auto* filter = view.findChild<QCheckBox*>("logFilter");
    auto* start = view.findChild<QDateEdit*>("logStart");
    auto* end = view.findChild<QDateEdit*>("logEnd");
    auto* text = view.findChild<QLineEdit*>("logText");
    // Runs events until `done` holds; false after 10 s.
    auto until = [](const auto& done) {
        const auto limit = Clock::now() + seconds(10);
        while (!done()) {
            if (Clock::now() > limit) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        QCoreApplication::processEvents();  // what the change left pending
        return true;
    };
    // Until the listing has its first page (or is empty) and the list was
    // painted after `paints_before` paints.
    auto show = [&](int paints_before) {
        if (!until([&] {
                return (rows->rowCount() > 0 || !rows->canFetchMore({})) &&
                       painted.paints != paints_before;
            })) {
            std::fprintf(stderr, "the list did not show the listing\n");
        }
    };
    show(-1);

    // Sets the filter controls as the operator leaves them, without the
    // signals that apply them.
    auto set = [&](const Filter& f) {
        type->setCurrentIndex(f.type);
        filter->setChecked(f.first >= 0);
        if (f.first >= 0) {
            start->setDate(Day(f.first));
            end->setDate(Day(f.first + 29));
        }
        text->setText(QString::fromUtf8(f.text));
    };

    // Applies `f` and times it to the first screen shown; the database's
    // share goes to `read_ms`: the same first page read alone afterwards.
    auto time_filter = [&](const Filter& f, double& read_ms) {
        set(f);
        const int paints = painted.paints;
        const auto begin = Clock::now();
        view.reload();
        show(paints);
        const double ms = bench::Millis(Clock::now() - begin);
        const auto read = Clock::now();
        const HistoryPage page = LoadHistoryPage(db, view.historyFilter(), std::nullopt, 200);
        read_ms = bench::Millis(Clock::now() - read);
        if (page.status != DbStatus::kOk) std::fprintf(stderr, "%s: page failed\n", f.kind);
        return ms;
    };

    std::vector<double> opened, by_kind[3], first_page;
    const char* kinds[3] = {"type + 30 days", "30 days, every type", "type + text"};
    // Types of every kind the history holds; for the text, types whose
    // details name the host.
    const int types[] = {2, 3, 4, 5, 6, 8, 9, 10, 11};
    const int host_types[] = {5, 6, 7, 8};
    for (int run = 0; run < runs; ++run) {
        const int kind = run % 3;
        const std::string find = "Host " + std::to_string(10 + run);
        const Filter f{kinds[kind],
                       kind == 0   ? types[run % std::size(types)]
                       : kind == 2 ? host_types[run % std::size(host_types)]
                                   : 0,
                       kind == 2 ? -1 : 35 * run + 40, kind == 2 ? find.c_str() : ""};
        double read_ms = 0;
        const double ms = time_filter(f, read_ms);
        opened.push_back(ms);
        by_kind[kind].push_back(ms);
        first_page.push_back(read_ms);
        if (rows->rowCount() == 0) std::fprintf(stderr, "run %d: no row listed\n", run);
    }
    // The worst a text can do: found nowhere, it reads the whole type.
    double nowhere_read_ms = 0;
    const double nowhere_ms =
        time_filter({"text found nowhere", 5, -1, "no such text"}, nowhere_read_ms);

    // Scrolling a month of every type to its end, a page at a time.
    set({"scroll", 0, 500, ""});
    view.reload();
    show(-1);
    QScrollBar* bar = list->verticalScrollBar();
    // Each time the list reaches its end it takes a page, and the tree
    // view lays the list out again, which takes one more: a step brings two.
    std::vector<double> per_step, per_page;
    int pages = 0;
    while (rows->canFetchMore({})) {
        const int had = rows->rowCount();
        const int paints = painted.paints;
        const auto begin = Clock::now();
        bar->setValue(bar->maximum());  // the list asks for the next page
        if (!until([&] { return rows->rowCount() != had && painted.paints != paints; })) {
            std::fprintf(stderr, "scrolling stopped at %d rows\n", had);
            break;
        }
        const double ms = bench::Millis(Clock::now() - begin);
        const int step_pages = std::max(1, (rows->rowCount() - had + 199) / 200);
        pages += step_pages;
        per_step.push_back(ms);
        per_page.push_back(ms / step_pages);
    }
    const int scrolled_rows = rows->rowCount();
    const HistoryCount month = CountHistory(db, view.historyFilter());
    if (month.count != scrolled_rows)
        std::fprintf(stderr, "scrolled %d rows of %lld\n", scrolled_rows,
                     static_cast<long long>(month.count));
    const HistoryCount all = CountHistory(db, {});
    db.Close();
    std::error_code error;
    std::filesystem::remove_all(*made, error);

    const auto [least, most] = std::minmax_element(opened.begin(), opened.end());
    const double median = bench::Median(opened);
    std::printf(
        "history_view: %lld rows over %d days, filled in %.1f s; view 1280x800, pages of "
        "200 rows\n",
        static_cast<long long>(all.count),
        static_cast<int>(int64_t{kShape.rows} * kShape.seconds_apart / 86400) + 1, fill_s);
    std::printf(
        "history_view: filter applied to first screen shown, %d runs: median %.1f ms (min %.1f, "
        "max %.1f); target <= %.0f ms: %s\n",
        runs, median, *least, *most, kTargetMs, median <= kTargetMs ? "met" : "NOT met");
    for (int kind = 0; kind < 3; ++kind) {
        std::printf("history_view:   %-20s median %.1f ms\n", kinds[kind],
                    bench::Median(by_kind[kind]));
    }
    std::printf("history_view: the same first pages read alone from the database: median %.1f ms\n",
                bench::Median(first_page));
    std::printf(
        "history_view: a type + a text found nowhere (the whole type read): %.1f ms; "
        "read alone: %.1f ms\n",
        nowhere_ms, nowhere_read_ms);
    if (!per_page.empty()) {
        std::printf(
            "history_view: scrolling 30 days to the end: %d rows, %d pages of 200 in %zu steps "
            "to the bottom\n",
            scrolled_rows, pages, per_step.size());
        std::printf(
            "history_view:   per page median %.1f ms, max %.1f ms; per step median %.1f ms, "
            "max %.1f ms\n",
            bench::Median(per_page), *std::max_element(per_page.begin(), per_page.end()),
            bench::Median(per_step), *std::max_element(per_step.begin(), per_step.end()));
    }
    return 0;
}
