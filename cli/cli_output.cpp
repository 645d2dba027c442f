/*
 * Turns the model's host and paging-console state into a StatusReport and prints it as a
 * fixed-width table or as JSON, and prints decoded event-log rows as tab-separated lines or as
 * CSV. TakeStatusReport is the only function here that reads the image and the live status; the
 * formatters work from the report or the rows alone, so they can run after the model lock is let
 * go. The helpers in the anonymous namespace turn state bits into the words "normal", "fault" and
 * "none" and quote text for JSON, tab-separated lines and CSV.
 */
#include "cli_output.h"

#include "console/state_logic.h"
#include "persistence/log_export.h"
#include "platform/text_format.h"

namespace qavo::cli {

namespace {

bool Bit(uint8_t value, uint8_t mask) {
    return (value & mask) != 0;
}

// A set bit means the part is good, so true gives "normal".
std::string NormalOrFault(bool good) {
    return good ? "normal" : "fault";
}

// Equipment that may be missing: "none" when it is not fitted.
std::string FittedValue(bool good, bool fitted) {
    // A good bit wins even when the part is not fitted; only a bad bit looks at `fitted`, e.g.
    // good=false and fitted=false gives "none".
    if (good) return "normal";
    return fitted ? "fault" : "none";
}

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    out += Format("\\u%04x", static_cast<unsigned>(c));
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

const char* JsonBool(bool value) {
    return value ? "true" : "false";
}

std::string JsonOptional(const std::optional<std::string>& text) {
    return text ? JsonString(*text) : "null";
}

// Each fault is written as zone number, line letter and state, joined by commas, e.g. "3A short,
// 7B open"; an empty list gives "none".
std::string LineFaultsText(const std::vector<LineFault>& faults) {
    if (faults.empty()) return "none";
    std::string text;
    for (const LineFault& f : faults) {
        if (!text.empty()) text += ", ";
        text += Format("%u%c %s", f.zone, f.line, std::string(LineStateText(f.state)).c_str());
    }
    return text;
}

// A text in one cell of a tab-separated line.
std::string TsvCell(std::string_view text) {
    // A tab or line break would split the cell or the record, so each one becomes a single blank
    // and the cell keeps its length.
    std::string cell(text);
    for (char& c : cell) {
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    }
    return cell;
}

}  // namespace

StatusReport TakeStatusReport(const ParamImage& image, const LiveStatus& live) {
    const StateSnapshot snapshot = TakeStateSnapshot(image, live);
    const std::vector<StateRow> rows = BuildStateRows(snapshot);
    // The counts from the image are clamped so that the live-status arrays and the state rows are
    // never indexed past their sizes.
    const unsigned hosts = std::min(snapshot.host_count, kMaxHosts);
    const unsigned consoles = std::min(snapshot.paging_count, kMaxPagingConsoles);

    StatusReport report;
    report.system_flags = live.system_flags;
    for (unsigned h = 0; h < hosts; ++h) {
        const uint8_t state = live.host_state[h];
        const uint8_t config = live.host_config[h];
        HostReport host;
        host.number = h + 1;
        host.state = state;
        host.config = config;
        host.online = Bit(state, kHostOnline);
        // The fault flag is the one the state list shows for this host, not worked out from the
        // state bits here.
        host.fault = rows[h].image == kStateFault;
        host.ac_power = NormalOrFault(Bit(state, kHostAcPower));
        host.dc_power = FittedValue(Bit(state, kHostDcPower), DcSupplyFitted(config, h));
        host.main_amplifier = NormalOrFault(Bit(state, kHostMainAmplifier));
        host.spare_amplifier =
            FittedValue(Bit(state, kHostSpareAmplifier), SpareAmplifierFitted(config, h));
        // Only the main host (index 0) reports the emergency microphone and the SD card; the other
        // hosts leave them empty, so they print as "-" or null.
        if (h == 0) {
            host.emergency_mic = NormalOrFault(Bit(state, kHostEmergencyMic));
            host.sd_card = NormalOrFault(Bit(state, kHostSdCard));
        }
        for (unsigned z = 0; z < kZonesPerHost; ++z) {
            for (SpeakerLine line : {SpeakerLine::kA, SpeakerLine::kB}) {
                const LineState value = live.ZoneLine(h, z, line);
                // Only shorted and open lines are listed; normal and unused lines are left out.
                // Zones are numbered from 1.
                if (value == LineState::kShort || value == LineState::kOpen) {
                    host.line_faults.push_back({z + 1, line == SpeakerLine::kA ? 'A' : 'B', value});
                }
            }
        }
        report.hosts.push_back(std::move(host));
    }
    for (unsigned k = 0; k < consoles; ++k) {
        PagingReport paging;
        paging.number = k + 1;
        paging.state = live.paging_state[k];
        paging.online = Bit(paging.state, kPagingOnline);
        // The paging rows are read right after the first `hosts` rows, so this uses the same
        // clamped host count as the loop above.
        paging.fault = rows[hosts + k].image == kStateFault;
        paging.type = PagingTypeText(snapshot.paging_type[k]);
        report.paging_consoles.push_back(std::move(paging));
    }
    return report;
}

std::string SystemFlagsText(uint8_t flags) {
    std::string text;
    // The names are added in a fixed order with a blank between them, e.g. fault and emergency set
    // give "fault emergency"; no flag set gives "normal".
    const auto add = [&](uint8_t bit, const char* name) {
        if (!Bit(flags, bit)) return;
        if (!text.empty()) text += ' ';
        text += name;
    };
    add(kFlagFault, "fault");
    add(kFlagEmergency, "emergency");
    add(kFlagFaultAcknowledged, "fault acknowledged");
    return text.empty() ? "normal" : text;
}

std::string_view LineStateText(LineState state) {
    switch (state) {
        case LineState::kShort:
            return "short";
        case LineState::kOpen:
            return "open";
        case LineState::kUnused:
            return "unused";
        // kNormal and any value not listed both read "normal".
        default:
            return "normal";
    }
}

std::string FormatStatusTable(const StatusReport& report) {
    std::string text = "system: " + SystemFlagsText(report.system_flags) + "\n";
    text +=
        "HOST  ONLINE   FAULT  AC      DC      MAIN AMP  SPARE AMP  PTT     SD CARD  "
        "LINE FAULTS\n";
    for (const HostReport& h : report.hosts) {
        // The widths match the header above; hosts and consoles print as two-digit numbers, e.g. 1
        // as "01".
        text += Format("%02u    %-7s  %-5s  %-6s  %-6s  %-8s  %-9s  %-6s  %-7s  %s\n", h.number,
                       h.online ? "online" : "offline", h.fault ? "fault" : "ok",
                       h.ac_power.c_str(), h.dc_power.c_str(), h.main_amplifier.c_str(),
                       h.spare_amplifier.c_str(), h.emergency_mic.value_or("-").c_str(),
                       h.sd_card.value_or("-").c_str(), LineFaultsText(h.line_faults).c_str());
    }
    text += "PAGING  ONLINE   FAULT  TYPE\n";
    for (const PagingReport& p : report.paging_consoles) {
        text += Format("%02u      %-7s  %-5s  %s\n", p.number, p.online ? "online" : "offline",
                       p.fault ? "fault" : "ok", p.type.c_str());
    }
    return text;
}

std::string FormatStatusJson(const StatusReport& report) {
    const uint8_t f = report.system_flags;
    std::string text = "{\n";
    text += Format(
        "  \"system\": {\"flags\": %u, \"fault\": %s, \"emergency\": %s, "
        "\"fault_acknowledged\": %s},\n",
        f, JsonBool(Bit(f, kFlagFault)), JsonBool(Bit(f, kFlagEmergency)),
        JsonBool(Bit(f, kFlagFaultAcknowledged)));
    text += "  \"hosts\": [";
    for (size_t i = 0; i < report.hosts.size(); ++i) {
        const HostReport& h = report.hosts[i];
        std::string faults;
        for (const LineFault& lf : h.line_faults) {
            if (!faults.empty()) faults += ", ";
            faults += Format("{\"zone\": %u, \"line\": \"%c\", \"state\": %s}", lf.zone, lf.line,
                             JsonString(LineStateText(lf.state)).c_str());
        }
        // A comma goes before every object but the first, and each object starts on its own line.
        text += i == 0 ? "\n" : ",\n";
        text += Format(
            "    {\"number\": %u, \"online\": %s, \"fault\": %s, \"state\": %u, \"config\": %u, "
            "\"ac_power\": %s, \"dc_power\": %s, \"main_amplifier\": %s, "
            "\"spare_amplifier\": %s, \"emergency_mic\": %s, \"sd_card\": %s, "
            "\"line_faults\": [%s]}",
            h.number, JsonBool(h.online), JsonBool(h.fault), h.state, h.config,
            JsonString(h.ac_power).c_str(), JsonString(h.dc_power).c_str(),
            JsonString(h.main_amplifier).c_str(), JsonString(h.spare_amplifier).c_str(),
            JsonOptional(h.emergency_mic).c_str(), JsonOptional(h.sd_card).c_str(), faults.c_str());
    }
    // An empty list closes at once as "[]"; a list that has items closes on its own indented line.
    text += report.hosts.empty() ? "],\n" : "\n  ],\n";
    text += "  \"paging_consoles\": [";
    for (size_t i = 0; i < report.paging_consoles.size(); ++i) {
        const PagingReport& p = report.paging_consoles[i];
        text += i == 0 ? "\n" : ",\n";
        text += Format(
            "    {\"number\": %u, \"online\": %s, \"fault\": %s, \"state\": %u, \"type\": %s}",
            p.number, JsonBool(p.online), JsonBool(p.fault), p.state, JsonString(p.type).c_str());
    }
    text += report.paging_consoles.empty() ? "]\n" : "\n  ]\n";
    return text + "}\n";
}

// The header comes from kLogColumns, but each row always writes exactly four cells: order,
// calendar, event type and context.
std::string FormatLogTable(std::span<const LogRow> rows) {
    std::string text;
    for (size_t c = 0; c < kLogColumns.size(); ++c) {
        if (c > 0) text += '\t';
        text += kLogColumns[c].header;
    }
    text += '\n';
    for (const LogRow& row : rows) {
        text += TsvCell(row.order) + '\t' + TsvCell(row.calendar) + '\t' + TsvCell(row.event_type) +
                '\t' + TsvCell(row.event_context) + '\n';
    }
    return text;
}

std::string CsvField(std::string_view text) {
    // Text with no comma, quote, CR or LF is returned as it is; otherwise every quote is doubled
    // and the whole field is quoted, e.g. a"b becomes "a""b".
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string field = "\"";
    for (char c : text) {
        if (c == '"') field += '"';
        field += c;
    }
    return field + '"';
}

std::string FormatLogCsv(std::span<const LogRow> rows) {
    std::string text;
    for (size_t c = 0; c < kLogColumns.size(); ++c) {
        if (c > 0) text += ',';
        text += CsvField(kLogColumns[c].header);
    }
    // Every record, the header as well, ends with CR LF.
    text += "\r\n";
    for (const LogRow& row : rows) {
        text += CsvField(row.order) + ',' + CsvField(row.calendar) + ',' +
                CsvField(row.event_type) + ',' + CsvField(row.event_context) + "\r\n";
    }
    return text;
}

}  // namespace qavo::cli
