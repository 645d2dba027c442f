#pragma once

// Which faults the host reports, which of them are new, and whether the
// console's fault warning sounds. No widgets here: the main window feeds a
// snapshot at every status notification and shows what the watcher says.

#include <array>
#include <compare>
#include <cstdint>
#include <string>
#include <vector>

#include "model/live_status.h"
#include "model/param_image.h"
#include "model/system_model.h"

namespace qavo {

enum class FaultKind : uint8_t {
    kSystem,          // the fault bit of system_flags (whatever the host found)
    kHostOffline,     // a host is off line; host 0 also while the link is down
    kAcPower,         // AC supply
    kDcPower,         // DC supply, where one is fitted
    kMainAmplifier,   // main amplifier
    kSpareAmplifier,  // spare amplifier, where one is fitted
    kLine,            // line A or B of a zone is short or open
    kConfiguration,   // the host's status is laid out for another configuration
};

// One fault, the same for as long as it stays. `host` counts from 0 (the
// main host); `zone` and `line` only for kLine, otherwise 0 and kA.
struct FaultKey {
    FaultKind kind = FaultKind::kSystem;
    uint8_t host = 0;
    uint8_t zone = 0;
    SpeakerLine line = SpeakerLine::kA;
    friend auto operator<=>(const FaultKey&, const FaultKey&) = default;
};

// What the watcher reads, copied under the model lock.
struct FaultSnapshot {
    uint8_t system_flags = 0;
    unsigned host_count = 0;  // bounded by kMaxHosts
    std::array<uint8_t, kMaxHosts> zone_work_enable{};
    std::array<uint8_t, kMaxHosts> host_state{};
    std::array<uint8_t, kMaxHosts> host_config{};
    std::array<std::array<uint8_t, 4>, kMaxHosts> zone_lines{};
    bool link_up = true;
    bool layout_mismatch = false;
};
// The copy, with the hosts and working zones confirmed with the host (never
// the editors' working image); the caller holds the model lock.
FaultSnapshot TakeFaultSnapshot(const ConfirmedEquipment& confirmed, const LiveStatus& live);

// Every fault present in `snapshot`, sorted. Only the hosts in use count,
// and of their zones only the working ones. The power supplies, amplifiers
// and the on-line state are read only once the main host says its
// supervision is valid (as the host detail dialog does); of a host that is
// off line only the off-line state counts, its equipment being unknown. A
// link that is down counts as the main host off line, and what the host
// reported last stays as it was.
std::vector<FaultKey> ActiveFaults(const FaultSnapshot& snapshot);

// What a status laid out for another configuration says, for the state
// list and the journal: the counts the host's status was laid out for
// against those the console holds.
std::string LayoutMismatchText(const LiveStatus& live, const ConfirmedEquipment& held);

// The status-bar text: "Fault: 3", or empty with no fault.
std::string FaultStatusText(unsigned count);

// The faults the console shows of `active`: those told apart, or the fault
// bit alone when it is the only sign of one.
std::vector<FaultKey> ShownFaults(const std::vector<FaultKey>& active);

// Follows the faults from one snapshot to the next. A fault is new when it
// was not present in the previous snapshot, so one that clears and comes
// back is new again. Every new fault starts the warning; ACK / RESET and
// Silence quiet it for every fault present, and a fault quietened does not
// start it again while it stays. The warning also ends once every fault
// that started it has cleared: there is nothing left to acknowledge.
class FaultWatch {
  public:
    // A new snapshot; the faults that arrived with it (sorted).
    std::vector<FaultKey> Feed(const FaultSnapshot& snapshot);
    // The operator pressed ACK / RESET.
    void Acknowledge() { Quieten(); }
    // The operator silenced the PC's warning (the host is not told).
    void Silence() { Quieten(); }
    // The profile's setting: with the sound off the warning is followed
    // all the same but never heard.
    void SetSoundEnabled(bool on) { sound_enabled_ = on; }

    const std::vector<FaultKey>& active() const { return active_; }
    // How many faults to show (ShownFaults).
    unsigned count() const;
    // Some new fault waits for ACK / RESET or Silence.
    bool warning() const { return !unacknowledged_.empty(); }
    bool sound_enabled() const { return sound_enabled_; }
    // Whether the PC sounds the warning now.
    bool sounding() const { return warning() && sound_enabled_; }

  private:
    void Quieten() { unacknowledged_.clear(); }

    std::vector<FaultKey> active_;
    std::vector<FaultKey> unacknowledged_;  // new and present, sorted
    bool sound_enabled_ = true;
};

}  // namespace qavo
