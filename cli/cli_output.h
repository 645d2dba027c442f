#pragma once

// What qavo-cli prints: the state of the system as a table or as JSON, and
// the event log as tab-separated lines or as CSV.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/live_status.h"
#include "model/param_image.h"
#include "persistence/log_table.h"

namespace qavo::cli {

// A speaker line of a zone that is shorted or open.
struct LineFault {
    unsigned zone = 0;  // from 1
    char line = 'A';    // 'A' or 'B'
    LineState state = LineState::kNormal;
    friend bool operator==(const LineFault&, const LineFault&) = default;
};

// One host as the model holds it. The equipment values are "normal",
// "fault" or, for equipment that is not fitted, "none"; the emergency
// microphone and the SD card belong to the main host alone.
struct HostReport {
    unsigned number = 0;  // from 1
    uint8_t state = 0;    // the host's state bits
    uint8_t config = 0;   // its fitted equipment
    bool online = false;
    bool fault = false;  // as the state list shows it
    std::string ac_power;
    std::string dc_power;
    std::string main_amplifier;
    std::string spare_amplifier;
    std::optional<std::string> emergency_mic;
    std::optional<std::string> sd_card;
    std::vector<LineFault> line_faults;
    friend bool operator==(const HostReport&, const HostReport&) = default;
};

struct PagingReport {
    unsigned number = 0;  // from 1
    uint8_t state = 0;
    bool online = false;
    bool fault = false;  // as the state list shows it
    std::string type;
    friend bool operator==(const PagingReport&, const PagingReport&) = default;
};

struct StatusReport {
    uint8_t system_flags = 0;
    std::vector<HostReport> hosts;
    std::vector<PagingReport> paging_consoles;
    friend bool operator==(const StatusReport&, const StatusReport&) = default;
};

// The report of every host and paging console the image counts. The caller
// holds the model lock (or owns copies).
StatusReport TakeStatusReport(const ParamImage& image, const LiveStatus& live);

// "normal", or the system flags that are set ("fault", "emergency",
// "fault acknowledged"), separated by blanks.
std::string SystemFlagsText(uint8_t system_flags);
// "short" or "open" (and "normal" or "unused").
std::string_view LineStateText(LineState state);

// A system line, then a table of the hosts and one of the paging consoles.
std::string FormatStatusTable(const StatusReport& report);
// The JSON document of the report; its shape is described in qavo-cli(1).
std::string FormatStatusJson(const StatusReport& report);

// A header line (ID, CALENDAR, LOG TYPE, DETAILED) and one line per row,
// tab-separated; a tab or line break inside a text becomes a blank.
std::string FormatLogTable(std::span<const LogRow> rows);

// One CSV field: quoted when it holds a comma, a quote or a line break,
// with every quote doubled.
std::string CsvField(std::string_view text);
// The header and one record per row, each ended by CR LF.
std::string FormatLogCsv(std::span<const LogRow> rows);

}  // namespace qavo::cli
