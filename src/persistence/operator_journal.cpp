/*
 * Turns operator commands, faults and settings into the action and detail texts of journal notes.
 * JobJournalAction decides from a job's kind, operation and parameter whether the job is recorded
 * at all. JobJournalDetail and JobJournalNote both start from that action, so a job with no action
 * yields neither a detail nor a note. ZoneMaskText, FaultJournalText and JournalCalendar format
 * zone masks, fault lists and times for these texts.
 */
#include "persistence/operator_journal.h"

#include <cstdio>
#include <ctime>

#include "link/address_parse.h"
#include "link/frame.h"
#include "model/live_status.h"

namespace qavo {
namespace {

std::string HostText(int host) {
    char text[24];
    // %.2d pads to at least two digits: host 3 becomes "host 03", host 12 stays "host 12".
    std::snprintf(text, sizeof text, "host %.2d", host);
    return text;
}

std::string SourceText(uint8_t source) {
    if (source == kSourceQavoMessage) return "QAVO message";
    if (source == kSourceAlertMessage) return "alert message";
    if (source == kSourceNone) return "off";
    if (source > kSourceLineBase && source <= kSourceLineBase + 6)
        return "line " + std::to_string(source - kSourceLineBase);
    return "source " + std::to_string(source);
}

}  // namespace

std::string ZoneMaskText(std::span<const uint8_t> host_masks) {
    std::string text;
    // Entry h is the mask of host h + 1, and bit z is zone z + 1; a host with mask 0 is skipped.
    // For example, masks {0x83, 0, 0x08} give "host 01: zones 1, 2, 8; host 03: zone 4".
    for (std::size_t h = 0; h < host_masks.size(); ++h) {
        const uint8_t mask = host_masks[h];
        if (mask == 0) continue;
        if (!text.empty()) text += "; ";
        text += HostText(static_cast<int>(h + 1));
        int zones = 0;
        std::string list;
        for (int z = 0; z < 8; ++z) {
            if (!(mask & (1u << z))) continue;
            if (zones++ > 0) list += ", ";
            list += std::to_string(z + 1);
        }
        // "zone" or "zones" follows the count of bits set in this host's mask.
        text += zones == 1 ? ": zone " : ": zones ";
        text += list;
    }
    return text.empty() ? "no zone" : text;
}

std::string_view JobJournalAction(const Job& job) {
    if (job.job_kind == JobKind::kFirmware) return kJournalFirmware;
    if (job.job_kind == JobKind::kAudioControl) return kJournalAudio;
    // A job of any other kind than firmware, audio control or single gets no action.
    if (job.job_kind != JobKind::kSingle) return {};
    switch (job.job_op) {
        case SET_RELAYS:
            return kJournalRelay;
        case ACK_RESET:
            return kJournalAckReset;
        case LOG_COMMAND:
            // For these three operations only parameter 1 is recorded; any other value gives an
            // empty action, so no note.
            return job.job_param == 1 ? kJournalLogEmptied : std::string_view();
        case CELL_COMMAND:
            return kJournalZoneCell;
        case SET_CLOCK:
            return kJournalClockSet;
        case NET_PARAMS:
            return job.job_param == 1 ? kJournalNetwork : std::string_view();
        case IMPEDANCE:
            return job.job_param == 1 ? kJournalImpedance : std::string_view();
        default:
            return {};
    }
}

std::string JobJournalDetail(const Job& job, std::string_view context) {
    const std::string_view action = JobJournalAction(job);
    // Each branch tests the action, so the detail always follows the same choice JobJournalAction
    // made.
    if (action == kJournalAudio) {
        std::string text;
        // audio_request[0] is the source and the entries after it are one zone mask per host. The
        // masks are listed whether the command starts or stops the audio.
        if (job.job_param == 0) {
            text = "stop";
        } else {
            text = SourceText(job.audio_request[0]);
            if (job.job_param == 2) text += " (zones as chosen before)";
        }
        if (!context.empty()) {
            text += "; groups ";
            text += context;
        }
        text += "; ";
        text += ZoneMaskText(std::span(job.audio_request).subspan(1));
        return text;
    }
    if (action == kJournalZoneCell) {
        // Row and column are stored from 0 and shown from 1: job_param 2 with job_param2 0 gives
        // "row 3, column 1".
        std::string text = "row " + std::to_string(job.job_param + 1) + ", column " +
                           std::to_string(job.job_param2 + 1);
        if (!context.empty()) {
            text += ": ";
            text += context;
        }
        return text;
    }
    if (action == kJournalRelay) {
        // job_param is printed as the host number as it stands. Bit r of relay_outputs is relay r
        // + 1, so 0x05 on host 2 gives "host 02: relays on: 1 3".
        std::string text = HostText(job.job_param) + ": relays on:";
        bool any = false;
        for (int r = 0; r < 8; ++r) {
            if (!(job.relay_outputs & (1u << r))) continue;
            text += " " + std::to_string(r + 1);
            any = true;
        }
        if (!any) text += " none";
        return text;
    }
    if (action == kJournalAckReset) return std::string(context);
    if (action == kJournalClockSet) return JournalCalendar(job.clock_to_set);
    if (action == kJournalNetwork) {
        return "address " + FormatDottedAddress(job.new_host_ip) + ", mask " +
               FormatDottedAddress(job.new_host_mask) + ", gateway " +
               FormatDottedAddress(job.new_host_gateway) + ", port " + job.new_host_port;
    }
    if (action == kJournalImpedance) return "level " + std::to_string(job.impedance_level);
    if (action == kJournalFirmware) {
        std::string text = job.firmware_path + " to";
        for (std::size_t i = 0; i < job.firmware_devices.size(); ++i) {
            text += i == 0 ? " " : ", ";
            text += job.firmware_devices[i];
        }
        if (job.firmware_devices.empty()) text += " no device";
        return text;
    }
    return {};
}

std::string FaultJournalText(const std::vector<FaultKey>& active) {
    std::string text;
    // ShownFaults decides which faults, and how many, appear. System and configuration faults have
    // texts of their own with no host; every other fault names its host, counted from 1.
    for (const FaultKey& f : ShownFaults(active)) {
        if (!text.empty()) text += "; ";
        if (f.kind == FaultKind::kSystem) {
            text += "fault reported by the host";
            continue;
        }
        if (f.kind == FaultKind::kConfiguration) {
            text += "the host holds another configuration";
            continue;
        }
        text += HostText(f.host + 1);
        switch (f.kind) {
            case FaultKind::kHostOffline:
                text += " off line";
                break;
            case FaultKind::kAcPower:
                text += " AC power";
                break;
            case FaultKind::kDcPower:
                text += " DC power";
                break;
            case FaultKind::kMainAmplifier:
                text += " main amplifier";
                break;
            case FaultKind::kSpareAmplifier:
                text += " spare amplifier";
                break;
            case FaultKind::kLine:
                // The zone is shown from 1, and any line other than kB is shown as A.
                text += " zone " + std::to_string(f.zone + 1) + " line " +
                        (f.line == SpeakerLine::kB ? "B" : "A");
                break;
            case FaultKind::kSystem:
            case FaultKind::kConfiguration:
                break;
        }
    }
    return text.empty() ? "no fault" : text;
}

std::string NetworkSettingsDetail(const NetworkSettings& settings) {
    return "console settings saved: host " + FormatDottedAddress(settings.qavo_host_ip) +
           ", port " + settings.qavo_host_udp_port + ", console port " + settings.pc_udp_port;
}

std::optional<JournalNote> JobJournalNote(const Job& job, std::string_view context) {
    const std::string_view action = JobJournalAction(job);
    // A job the journal does not record gives no note. The user is left unset, so the journal adds
    // the operator logged in.
    if (action.empty()) return std::nullopt;
    return JournalNote{std::string(action), JobJournalDetail(job, context), std::nullopt};
}

std::string JournalCalendar(std::int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    // localtime_r converts to the PC's local time; if the conversion fails, an all-zero text in
    // the same layout is returned instead.
    if (localtime_r(&t, &local) == nullptr) return "0000-00-00,00:00:00";
    char text[80];  // room for any int the fields may hold
    // Each field is zero-padded to its width, so 5 past 9 on the 3rd of March prints as "03" for
    // the day and "09:05" for the time.
    std::snprintf(text, sizeof text, "%.4d-%.2d-%.2d,%.2d:%.2d:%.2d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

}  // namespace qavo
