/*
 * Derives the sorted, duplicate-free list of active faults from confirmed equipment and live host
 * status, and tracks which faults are new and which still await the operator. TakeFaultSnapshot
 * copies the inputs. ActiveFaults decodes the system flags, the host state bits and two-bit line
 * states per zone. FaultWatch::Feed compares each new list with the last through sorted-range set
 * operations, which depend on ActiveFaults returning sorted, unique keys. ShownFaults sets the
 * count the status shows, and LayoutMismatchText words a host or console count mismatch.
 */
#include "model/fault_watch.h"

#include <algorithm>
#include <iterator>

namespace qavo {

namespace {

bool Bit(uint8_t value, uint8_t mask) {
    return (value & mask) != 0;
}

bool LineFault(LineState state) {
    return state == LineState::kShort || state == LineState::kOpen;
}

// The state of one line of zone `zone`, from a host's four bytes of zone
// lines (two zones a byte, line A in the low two bits of each nibble).
LineState ZoneLine(const std::array<uint8_t, 4>& bytes, unsigned zone, SpeakerLine line) {
    const uint8_t byte = bytes[zone / 2];
    // An even zone uses the low nibble and an odd zone the high one; zone 3 is the high nibble of
    // byte 1.
    const unsigned nibble = (zone % 2 == 0) ? (byte & 0x0F) : (byte >> 4);
    // Line A is bits 0-1 of the nibble and line B bits 2-3: nibble 0b1001 gives A = 1 and B = 2.
    return static_cast<LineState>(line == SpeakerLine::kA ? (nibble & 0x03) : (nibble >> 2) & 0x03);
}

FaultKey HostFault(FaultKind kind, unsigned host) {
    // Host-level keys fill zone 0 and line A, so two keys of one kind and host always compare
    // equal.
    return {kind, static_cast<uint8_t>(host), 0, SpeakerLine::kA};
}

}  // namespace

FaultSnapshot TakeFaultSnapshot(const ConfirmedEquipment& confirmed, const LiveStatus& live) {
    FaultSnapshot s;
    s.system_flags = live.system_flags;
    // Clamped so the per-host arrays are never indexed past kMaxHosts.
    s.host_count = std::min(confirmed.hosts, kMaxHosts);
    s.zone_work_enable = confirmed.zone_work_enable;
    s.host_state = live.host_state;
    s.host_config = live.host_config;
    s.zone_lines = live.zone_lines;
    s.link_up = live.link_up;
    s.layout_mismatch = live.layout_mismatch;
    return s;
}

std::vector<FaultKey> ActiveFaults(const FaultSnapshot& s) {
    std::vector<FaultKey> faults;
    if (Bit(s.system_flags, kFlagFault)) faults.push_back(HostFault(FaultKind::kSystem, 0));
    // Equal to host 0's own offline key, so the dedupe below merges the two.
    if (!s.link_up) faults.push_back(HostFault(FaultKind::kHostOffline, 0));
    if (s.layout_mismatch) faults.push_back(HostFault(FaultKind::kConfiguration, 0));

    // Host 0's supervision bit governs every host: without it, only line faults are reported.
    const bool supervised = Bit(s.host_config[0], kConfigSupervisionValid);
    const unsigned hosts = std::min(s.host_count, kMaxHosts);
    for (unsigned h = 0; h < hosts; ++h) {
        const uint8_t state = s.host_state[h];
        if (supervised) {
            // An offline host gets no power or amplifier checks.
            if (!Bit(state, kHostOnline)) {
                faults.push_back(HostFault(FaultKind::kHostOffline, h));
            } else {
                const uint8_t config = s.host_config[h];
                if (!Bit(state, kHostAcPower)) faults.push_back(HostFault(FaultKind::kAcPower, h));
                if (DcSupplyFitted(config, h) && !Bit(state, kHostDcPower)) {
                    faults.push_back(HostFault(FaultKind::kDcPower, h));
                }
                if (!Bit(state, kHostMainAmplifier)) {
                    faults.push_back(HostFault(FaultKind::kMainAmplifier, h));
                }
                if (SpareAmplifierFitted(config, h) && !Bit(state, kHostSpareAmplifier)) {
                    faults.push_back(HostFault(FaultKind::kSpareAmplifier, h));
                }
            }
        }
        for (unsigned z = 0; z < kZonesPerHost; ++z) {
            // Bit z of the host's enable byte gates zone z; disabled zones report no line faults.
            if (!Bit(s.zone_work_enable[h], static_cast<uint8_t>(1u << z))) continue;
            for (SpeakerLine line : {SpeakerLine::kA, SpeakerLine::kB}) {
                if (LineFault(ZoneLine(s.zone_lines[h], z, line))) {
                    faults.push_back(
                        {FaultKind::kLine, static_cast<uint8_t>(h), static_cast<uint8_t>(z), line});
                }
            }
        }
    }
    // Sorting and dedupe give Feed the sorted, unique ranges its set operations need.
    std::sort(faults.begin(), faults.end());
    faults.erase(std::unique(faults.begin(), faults.end()), faults.end());
    return faults;
}

std::string LayoutMismatchText(const LiveStatus& live, const ConfirmedEquipment& held) {
    // With differ set and 0 reported, "another number of hosts"; with 3 reported, "3 hosts";
    // without differ, the held count.
    auto count = [](bool differ, unsigned reported, unsigned held_count, const char* what) {
        if (!differ) return std::to_string(held_count) + " " + what;
        if (reported == 0) return "another number of " + std::string(what);
        return std::to_string(reported) + " " + what;
    };
    return "The host's status is laid out for " +
           count(live.hosts_differ, live.reported_hosts, held.hosts, "hosts") + " and " +
           count(live.consoles_differ, live.reported_consoles, held.consoles, "paging consoles") +
           ", while the console holds " + std::to_string(held.hosts) + " and " +
           std::to_string(held.consoles) + ": read the configuration from the host again.";
}

std::string FaultStatusText(unsigned count) {
    // Zero gives an empty text, so the status shows nothing.
    return count == 0 ? std::string() : "Fault: " + std::to_string(count);
}

std::vector<FaultKey> ShownFaults(const std::vector<FaultKey>& active) {
    std::vector<FaultKey> told_apart;
    std::copy_if(active.begin(), active.end(), std::back_inserter(told_apart),
                 [](const FaultKey& f) { return f.kind != FaultKind::kSystem; });
    // The system fault counts only when it is alone; otherwise it is dropped from what is shown.
    if (told_apart.empty() && !active.empty()) return {active.front()};
    return told_apart;
}

std::vector<FaultKey> FaultWatch::Feed(const FaultSnapshot& snapshot) {
    std::vector<FaultKey> now = ActiveFaults(snapshot);
    std::vector<FaultKey> arrived;
    // New keys: in now but not in the last list, which both range operations need sorted.
    std::set_difference(now.begin(), now.end(), active_.begin(), active_.end(),
                        std::back_inserter(arrived));
    // What waits for the operator: what still waited and stays, and what
    // arrived now.
    std::vector<FaultKey> staying;
    // Acknowledgement is kept only for faults still active; a fault that cleared drops out.
    std::set_intersection(unacknowledged_.begin(), unacknowledged_.end(), now.begin(), now.end(),
                          std::back_inserter(staying));
    unacknowledged_.clear();
    // Active {A,B}, waiting {B}, now {B,C}: arrived {C}, staying {B}, so waiting becomes {B,C}.
    std::set_union(staying.begin(), staying.end(), arrived.begin(), arrived.end(),
                   std::back_inserter(unacknowledged_));
    active_ = std::move(now);
    return arrived;
}

unsigned FaultWatch::count() const {
    // Counted through ShownFaults, so a system fault beside others adds nothing.
    return static_cast<unsigned>(ShownFaults(active_).size());
}

}  // namespace qavo
