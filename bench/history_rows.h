#pragma once

// An event history after years of service, for the benchmarks: records of
// every type, one every `seconds_apart` seconds from a first day, with the
// texts the console decodes, written straight into the table `history` of
// a database file that the console's layer has made.
#include <sqlite3.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>

#include "console/log_events_logic.h"

namespace qavo::bench {

struct HistoryShape {
    int rows = 1'000'000;
    int seconds_apart = 63;
    std::chrono::sys_days first_day =
        std::chrono::sys_days{std::chrono::year{2024} / std::chrono::January / 1};
};

// The record at `index`: a kind of every type in turn (the tenth is a
// system test), random event bytes with host and console numbers 1 to 32.
inline std::array<uint8_t, kHostLogRecordSize> MakeHistoryRecord(const HistoryShape& shape,
                                                                 int index, std::mt19937& random) {
    using namespace std::chrono;
    const sys_seconds when =
        sys_seconds{shape.first_day} + seconds{int64_t{index} * shape.seconds_apart};
    const sys_days day = floor<days>(when);
    const year_month_day date{day};
    const hh_mm_ss<seconds> time{when - day};
    std::array<uint8_t, kHostLogRecordSize> r{};
    r[0] = static_cast<uint8_t>(1 + index % 10);
    r[2] = static_cast<uint8_t>(static_cast<int>(date.year()) - 2000);
    r[3] = static_cast<uint8_t>(static_cast<unsigned>(date.month()));
    r[4] = static_cast<uint8_t>(static_cast<unsigned>(date.day()));
    r[5] = static_cast<uint8_t>(time.hours().count());
    r[6] = static_cast<uint8_t>(time.minutes().count());
    r[7] = static_cast<uint8_t>(time.seconds().count());
    r[8] = static_cast<uint8_t>(1 + random() % 32);
    for (size_t i = 9; i < r.size(); ++i)
        r[i] = static_cast<uint8_t>(random());
    // Alarm and reset events name their event in byte 8.
    if (r[0] == 8) r[8] = static_cast<uint8_t>(1 + random() % 8);
    return r;
}

// Fills the history of the file at `path` with `shape`'s records, in one
// transaction of one prepared insert, by hand for speed. The random bytes
// come from `seed`.
inline bool FillHistory(const std::filesystem::path& path, const HistoryShape& shape,
                        unsigned seed = 704219) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return false;
    auto exec = [db](const char* sql) {
        return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    };
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "insert into history (calendar, event_type, event_context, occurrence) "
                       "values (?, ?, ?, 0)",
                       -1, &insert, nullptr);
    std::mt19937 random(seed);
    const HostConfig config{};
    bool ok = insert != nullptr && exec("begin immediate");
    for (int i = 0; ok && i < shape.rows; ++i) {
        const LogRow row = DecodeLogRecord(MakeHistoryRecord(shape, i, random), 0, config);
        sqlite3_bind_text(insert, 1, row.calendar.data(), static_cast<int>(row.calendar.size()),
                          SQLITE_STATIC);
        sqlite3_bind_text(insert, 2, row.event_type.data(), static_cast<int>(row.event_type.size()),
                          SQLITE_STATIC);
        sqlite3_bind_text(insert, 3, row.event_context.data(),
                          static_cast<int>(row.event_context.size()), SQLITE_STATIC);
        ok = sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    ok = ok && exec("commit");
    if (!ok) std::fprintf(stderr, "fill failed: %s\n", sqlite3_errmsg(db));
    sqlite3_close(db);
    return ok;
}

}  // namespace qavo::bench
