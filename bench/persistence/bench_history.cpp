// The event history after years of service: 1,000,000 records over two
// years, of every type, with the texts the console decodes. Times what the
// operator waits for when a history listing opens (the count and the first
// screen) and while scrolling (the next pages, each after the key of the
// last), and what each read of the host's log adds to a Reflash. Prints
// medians next to the target; never fails on time.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "../bench_stats.h"
#include "../history_rows.h"
#include "console/log_events_logic.h"
#include "persistence/console_database.h"
#include "persistence/history_table.h"

namespace {

using qavo::bench::Median;
using qavo::bench::Millis;
using qavo::bench::SilentPrompter;

using Clock = std::chrono::steady_clock;
using namespace std::chrono;

constexpr int kRows = 1'000'000;
// One record every 63 seconds from 2024-01-01: 729 days.
constexpr qavo::bench::HistoryShape kShape{kRows, 63, sys_days{year{2024} / January / 1}};
constexpr sys_days kFirstDay = kShape.first_day;
constexpr int kRounds = 9;
constexpr std::size_t kScreen = 60;  // rows of a first screen
constexpr int kNextPages = 10;
constexpr double kTargetMs = 50.0;
constexpr const char* kText = "Host 07";

year_month_day Day(int offset) {
    return year_month_day{kFirstDay + days{offset}};
}

struct Figures {
    std::vector<double> count, first_page, opened, next_pages;
    size_t matched = 0;  // the count of the last round
};

// Times one listing opened with `filter` and scrolled kNextPages pages on.
void Measure(qavo::ConsoleDatabase& db, const qavo::HistoryFilter& filter, Figures& figures) {
    const auto start = Clock::now();
    const qavo::HistoryCount count = qavo::CountHistory(db, filter);
    const auto counted = Clock::now();
    qavo::HistoryPage page = qavo::LoadHistoryPage(db, filter, std::nullopt, kScreen);
    const auto shown = Clock::now();
    size_t rows = page.rows.size();
    for (int i = 0; i < kNextPages && !page.at_end && !page.rows.empty(); ++i) {
        page = qavo::LoadHistoryPage(db, filter, page.rows.back().key(), kScreen);
        rows += page.rows.size();
    }
    const auto scrolled = Clock::now();
    if (count.status != qavo::DbStatus::kOk || page.status != qavo::DbStatus::kOk)
        std::fprintf(stderr, "listing failed\n");
    if (rows != std::min<size_t>(static_cast<size_t>(count.count), kScreen * (kNextPages + 1)))
        std::fprintf(stderr, "listed %zu rows of %lld\n", rows,
                     static_cast<long long>(count.count));
    figures.count.push_back(Millis(counted - start));
    figures.first_page.push_back(Millis(shown - counted));
    figures.opened.push_back(Millis(shown - start));
    figures.next_pages.push_back(Millis(scrolled - shown));
    figures.matched = static_cast<size_t>(count.count);
}

void Print(const char* what, const Figures& f) {
    std::printf("%-26s %9zu %8.2f %8.2f %8.2f   (target %.0f) %8.2f %8.2f\n", what, f.matched,
                Median(f.count), Median(f.first_page), Median(f.opened), kTargetMs,
                Median(f.next_pages), Median(f.next_pages) / kNextPages);
}

}  // namespace

int main() {
    const auto made = qavo::bench::MakeTempDir("qavo-bench-history");
    if (!made) return 1;
    const std::filesystem::path dir = *made;
    const std::filesystem::path file = dir / "qavo900.db";

    SilentPrompter prompter;
    {
        qavo::ConsoleDatabase creator;  // the schema, as the console makes it
        if (!creator.OpenDatabase(prompter, file.string())) return 1;
    }
    const auto fill_start = Clock::now();
    if (!qavo::bench::FillHistory(file, kShape)) return 1;
    const double fill_ms = Millis(Clock::now() - fill_start);

    qavo::ConsoleDatabase db;
    if (!db.OpenDatabase(prompter, file.string())) return 1;

    // A read of the host's log after a Reflash: its 5000 newest records,
    // of which the last 10 are new.
    std::vector<double> append;
    {
        std::mt19937 random(704219);
        std::vector<qavo::LogRow> read;
        const qavo::HostConfig config{};
        for (int i = 0; i < kRows + 10 * kRounds; ++i) {
            const auto record = qavo::bench::MakeHistoryRecord(kShape, i, random);
            if (i >= kRows - 4990) read.push_back(qavo::DecodeLogRecord(record, 0, config));
        }
        for (int round = 0; round < kRounds; ++round) {
            const std::span<const qavo::LogRow> rows(read.data() + 10 * round, 5000);
            const auto start = Clock::now();
            const qavo::HistoryAppend added = qavo::AppendHistory(db, rows);
            append.push_back(Millis(Clock::now() - start));
            if (added.status != qavo::DbStatus::kOk || added.added != 10)
                std::fprintf(stderr, "append added %zu\n", added.added);
        }
    }

    Figures by_type, by_days, by_text_days, by_text;
    for (int round = 0; round < kRounds; ++round) {
        // Another month and another type each round, so that no round finds
        // the previous one's pages in the cache.
        const year_month_day first = Day(30 + 75 * round);
        const year_month_day last = Day(30 + 75 * round + 29);
        const int type = 1 + round % (static_cast<int>(qavo::kLogTypeList.size()) - 1);
        Measure(db, {qavo::LogFilterFor(type, true, first, last), ""}, by_type);
        Measure(db, {qavo::LogFilterFor(0, true, first, last), ""}, by_days);
        Measure(db, {qavo::LogFilterFor(0, true, first, last), kText}, by_text_days);
        Measure(db, {qavo::LogFilterFor(0, false, first, last), kText}, by_text);
    }
    const qavo::HistoryCount all = qavo::CountHistory(db, {});
    db.Close();
    std::error_code error;
    const auto bytes = std::filesystem::file_size(file, error);
    std::filesystem::remove_all(dir, error);

    std::printf("history of %lld rows over 729 days, %.0f MB, filled in %.1f s\n",
                static_cast<long long>(all.count), static_cast<double>(bytes) / 1e6,
                fill_ms / 1000);
    std::printf("median of %d rounds (ms); a screen is %zu rows; text \"%s\"\n", kRounds, kScreen,
                kText);
    std::printf("%-26s %9s %8s %8s %8s   %10s %8s %8s\n", "listing", "rows", "count", "page 1",
                "opened", "", "10 next", "per page");
    Print("type + 30 days", by_type);
    Print("30 days, every type", by_days);
    Print("text + 30 days", by_text_days);
    Print("text, whole history", by_text);
    std::printf("append a read of 5000 records, 10 new: %.2f ms\n", Median(append));
    return 0;
}
