// Decodes arbitrary host log areas and runs the log view's filters over
// every decoded row.
//
// Input: byte 0 the entry of the log type list (signed, so entries outside
// the list come too), byte 1 bit 0 the date filter on, bytes 2 to 9 the
// first and the last day (year as a signed 16-bit number, month, day; any
// values), bytes 10 to 29 the equipment of the 20 hosts, then the first
// bytes of the host log area (the record count, then 14-byte records); the
// rest of the 70004-byte area is zero.
//
// Checks: the area decodes to as many rows as its count says, never more
// than 5000, numbered from 1; the input's bytes alone (an area cut short)
// give the rows that fit in them, the same as the whole area's first rows;
// every row's event type is one that an entry of the type list selects;
// once the rows are in the table `log`, the select of the filter the view
// makes returns exactly the rows whose type it names and whose calendar text
// lies in its range, whole and in order.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "console/log_events_logic.h"
#include "fuzz_support.h"
#include "model/live_status.h"
#include "persistence/console_database.h"
#include "persistence/log_table.h"

namespace {

using namespace qavo;
using fuzz::Require;

constexpr size_t kSettingsSize = 30;

std::chrono::year_month_day Day(fuzz::ByteReader& in) {
    const auto year = static_cast<int16_t>(in.U16());
    const unsigned month = in.U8();
    const unsigned day = in.U8();
    return std::chrono::year_month_day{std::chrono::year{year}, std::chrono::month{month},
                                       std::chrono::day{day}};
}

bool Selects(const LogFilter& filter, const LogRow& row) {
    if (filter.event_type && row.event_type != *filter.event_type) return false;
    if (filter.calendar &&
        (row.calendar < filter.calendar->from || row.calendar > filter.calendar->to)) {
        return false;
    }
    return true;
}

// The types that the entries of the list (other than "All") select.
std::set<std::string> SelectableTypes() {
    std::set<std::string> types;
    const std::chrono::year_month_day any{};
    for (int entry = 1; entry < static_cast<int>(kLogTypeList.size()); ++entry) {
        const LogFilter filter = LogFilterFor(entry, false, any, any);
        Require(filter.event_type.has_value(), "a type entry selects every type");
        types.insert(*filter.event_type);
    }
    return types;
}

class SilentPrompter final : public Prompter {
  public:
    BoxAnswer Ask(const BoxRequest&) override { return BoxAnswer::kOk; }
};

// One database in memory for the whole run, as the console keeps one.
ConsoleDatabase& Database() {
    static ConsoleDatabase* database = [] {
        auto* db = new ConsoleDatabase;
        SilentPrompter prompter;
        Require(db->OpenDatabase(prompter, ":memory:"), "the database in memory opens");
        return db;
    }();
    return *database;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kSettingsSize) return 0;
    fuzz::ByteReader in({data, size});
    const int type_index = static_cast<int8_t>(in.U8());
    const bool filter_on = (in.U8() & 1) != 0;
    const auto start = Day(in);
    const auto end = Day(in);
    HostConfig host_config;
    const auto config = in.Take(host_config.size());
    std::copy(config.begin(), config.end(), host_config.begin());
    const auto given = in.Take(kHostLogSize);

    std::vector<uint8_t> area(kHostLogSize, 0);
    std::copy(given.begin(), given.end(), area.begin());
    const size_t count = area[0] | (size_t{area[1]} << 8);

    const std::vector<LogRow> rows = DecodeHostLog(area, host_config);
    Require(rows.size() == std::min(count, kHostLogMaxRecords), "rows differ from the count");
    static const std::set<std::string> selectable = SelectableTypes();
    for (size_t i = 0; i < rows.size(); ++i) {
        Require(rows[i].order == std::to_string(i + 1), "rows are not numbered from 1");
        Require(selectable.contains(rows[i].event_type), "no type entry selects a row");
    }

    // Exactly the input's bytes, so reading past them is caught.
    const std::vector<uint8_t> short_area(given.begin(), given.end());
    const size_t room = short_area.size() < kHostLogHeaderSize
                            ? 0
                            : (short_area.size() - kHostLogHeaderSize) / kHostLogRecordSize;
    const std::vector<LogRow> short_rows = DecodeHostLog(short_area, host_config);
    Require(short_rows.size() == std::min(rows.size(), room), "a short area gives other rows");
    Require(std::equal(short_rows.begin(), short_rows.end(), rows.begin()),
            "a short area decodes otherwise");

    // The table holds the rows; the view's select gives exactly those the
    // filter names, in order ("All" without dates: every row).
    ConsoleDatabase& db = Database();
    Require(ReplaceLog(db, rows) == DbStatus::kOk, "the rows are not stored");
    const LogFilter filter = LogFilterFor(type_index, filter_on, start, end);
    const LogRows shown = LoadLog(db, filter);
    Require(shown.status == DbStatus::kOk, "the select fails");
    size_t next = 0;
    for (const LogRow& row : rows) {
        if (!Selects(filter, row)) continue;
        Require(next < shown.rows.size() && shown.rows[next] == row,
                "the filter leaves out a row it names, or adds one");
        ++next;
    }
    Require(next == shown.rows.size(), "the filter gives rows it does not name");
    return 0;
}
