#include "link/message_dispatcher.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "link/frame.h"

namespace qavo {

bool IsAcknowledgement(std::span<const uint8_t> d) {
    if (d.size() < 2) return false;
    if (d[1] == 0) return true;
    switch (d[0]) {
        case 3:
        case 4:
        case 6:
        case 7:
        case 8:
        case 15:
        case 16:
            return true;
        default:
            return false;
    }
}

MessageDispatcher::MessageDispatcher(SystemModel& model, ProgressState& progress,
                                     DeviceList& devices, UiBus& bus, AutoResetEvent& ack_event)
    : model_(model),
      progress_(progress),
      devices_(devices),
      bus_(bus),
      ack_event_(ack_event),
      supervision_(model) {}

void MessageDispatcher::Dispatch(std::span<const uint8_t> d, bool may_complete) {
    if (d.size() < 2) return;
    if (IsAcknowledgement(d)) {
        Complete(may_complete);
        return;
    }
    switch (d[0]) {
        case INPUT_STATUS:
            InputStatus(d);
            break;
        case HOST_STATUS:
            HostStatus(d);
            break;
        case RELAY_STATUS:
            if (RelayStatus(d)) Complete(may_complete);
            break;
        case DEVICE_INFO:
            if (DeviceInfo(d)) Complete(may_complete);
            break;
        case BLOCK_DATA:
            if (BlockData(d)) Complete(may_complete);
            break;
        case LOG_DATA:
            LogData(d);
            break;
        case HEARTBEAT_REPLY:
            HeartbeatReply();
            break;
        case IMPEDANCE_LEVEL:
            if (ImpedanceLevel(d)) Complete(may_complete);
            break;
        default:
            // 10, 12 and 13 carry nothing for the console; 18 and above are unknown.
            break;
    }
}

void MessageDispatcher::InputStatus(std::span<const uint8_t> d) {
    if (d.size() < 4) return;
    bool mismatch_changed;
    {
        auto lock = model_.Lock();
        LiveStatus& live = model_.live;
        const unsigned hosts = model_.confirmed.hosts;
        live.system_flags = d[3];
        // Entries are laid out host by host: those the datagram holds are
        // right whatever count the host has.
        const size_t entries = (d.size() - 4) / 2;
        const unsigned copied = static_cast<unsigned>(std::min<size_t>(hosts, entries));
        for (unsigned h = 0; h < copied; ++h)
            live.contact_inputs[h] = ReadLe16(&d[4 + 2 * h]);
        const bool exact = d.size() == 4 + 2 * size_t{hosts};
        const bool whole = (d.size() - 4) % 2 == 0 && entries >= 1 && entries <= kMaxHosts;
        mismatch_changed =
            NoteHostLayout(live, exact, whole ? static_cast<unsigned>(entries) : 0, hosts);
    }
    bus_.Post(UiTarget::kNavigationPane, WM_STATE_ICON);
    bus_.Post(UiTarget::kActiveView, WM_STATUS_CHANGED);
    if (mismatch_changed) bus_.Post(UiTarget::kActiveView, WM_FLAGS_CHANGED);
}

namespace {

constexpr int kSectionCount = 7;

// Length of each section of a HOST_STATUS, in section order.
struct SectionPlan {
    uint64_t length[kSectionCount];
};

SectionPlan PlanSections(uint8_t selector, uint64_t hosts, uint64_t consoles) {
    if (selector == 0) return {{hosts, 4, 4 * hosts, hosts, hosts, consoles, hosts}};
    return {{1, 4, 3, 1, 1, 1, hosts}};
}

uint64_t PlannedSize(uint8_t mask, const SectionPlan& plan) {
    uint64_t size = 5;
    for (int s = 0; s < kSectionCount; ++s) {
        if (mask & (1u << s)) size += plan.length[s];
    }
    return size;
}

// The sections whose length follows the number of hosts, or of consoles.
uint8_t ByHosts(uint8_t selector) {
    return selector == 0 ? (kSectionHostState | kSectionSpeakerLines | kSectionAudioSources |
                            kSectionZonesOnAir | kSectionEquipment)
                         : kSectionEquipment;
}
uint8_t ByConsoles(uint8_t selector) {
    return selector == 0 ? kSectionPaging : 0;
}

struct Layout {
    unsigned hosts;
    unsigned consoles;
};

// The counts a HOST_STATUS of `size` bytes is laid out for: the host count
// `hosts` (the one held, or the one the host's last INPUT_STATUS was laid
// out for) with the console count held; else the one console count that
// fits with that host count; else the one host count that fits with the
// console count held. None when nothing fits: a layout is never guessed.
std::optional<Layout> FindLayout(uint8_t selector, uint8_t mask, size_t size, unsigned hosts,
                                 unsigned consoles) {
    auto fits = [&](unsigned h, unsigned c) {
        return PlannedSize(mask, PlanSections(selector, h, c)) == size;
    };
    if (fits(hosts, consoles)) return Layout{hosts, consoles};
    if (mask & ByConsoles(selector)) {
        for (unsigned c = 0; c <= kMaxPagingConsoles; ++c) {
            if (fits(hosts, c)) return Layout{hosts, c};
        }
    }
    if (mask & ByHosts(selector)) {
        for (unsigned h = 1; h <= kMaxHosts; ++h) {
            if (fits(h, consoles)) return Layout{h, consoles};
        }
    }
    return std::nullopt;
}

}  // namespace

bool MessageDispatcher::NoteHostLayout(LiveStatus& live, bool matches, unsigned reported,
                                       unsigned held) {
    const bool before = live.layout_mismatch;
    live.hosts_differ = !matches;
    live.reported_hosts = matches ? held : reported;
    live.layout_mismatch = live.hosts_differ || live.consoles_differ;
    return before != live.layout_mismatch;
}

bool MessageDispatcher::NoteConsoleLayout(LiveStatus& live, bool matches, unsigned reported,
                                          unsigned held) {
    const bool before = live.layout_mismatch;
    live.consoles_differ = !matches;
    live.reported_consoles = matches ? held : reported;
    live.layout_mismatch = live.hosts_differ || live.consoles_differ;
    return before != live.layout_mismatch;
}

// Read with the counts confirmed with the host. The system flags always
// count. When the datagram is laid out for other counts, the layout that
// fits is read and the console notes that the host holds another
// configuration; when no layout can be told, the sections whose place
// does not depend on the counts are read as far as they reach.
void MessageDispatcher::HostStatus(std::span<const uint8_t> d) {
    if (d.size() < 4) return;
    const uint8_t selector = d[2];
    const uint8_t mask = d.size() >= 5 ? d[4] : 0;
    uint8_t applied = 0;
    bool mismatch_changed = false;
    {
        auto lock = model_.Lock();
        LiveStatus& live = model_.live;
        const unsigned held_hosts = model_.confirmed.hosts;
        const unsigned held_consoles = model_.confirmed.consoles;
        live.system_flags = d[3];
        std::optional<Layout> layout;
        // The host's INPUT_STATUS (sent first) tells its host count plainly.
        const unsigned host_hint =
            live.hosts_differ && live.reported_hosts != 0 ? live.reported_hosts : held_hosts;
        if (d.size() >= 5) layout = FindLayout(selector, mask, d.size(), host_hint, held_consoles);
        if (layout) {
            applied = mask;
        } else if (d.size() >= 5) {
            // The sections before the first one laid out by a count, as far
            // as they fit.
            const SectionPlan plan = PlanSections(selector, held_hosts, held_consoles);
            const uint8_t by_count = ByHosts(selector) | ByConsoles(selector);
            uint64_t end = 5;
            for (int s = 0; s < kSectionCount; ++s) {
                const uint8_t bit = static_cast<uint8_t>(1u << s);
                if (!(mask & bit)) continue;
                if ((bit & by_count) || end + plan.length[s] > d.size()) break;
                end += plan.length[s];
                applied |= bit;
            }
        }
        if (applied != 0) {
            const Layout read = layout.value_or(Layout{held_hosts, held_consoles});
            ApplySections(live, d, selector, applied, read.hosts, read.consoles);
        }

        // A selector that names a host or a console beyond those held says
        // as much as a layout for other counts.
        const uint8_t host_sections =
            kSectionHostState | kSectionSpeakerLines | kSectionAudioSources | kSectionZonesOnAir;
        const bool host_beyond = selector >= 1 && (mask & host_sections) && selector <= kMaxHosts &&
                                 selector > held_hosts;
        const bool console_beyond = selector >= 1 && (mask & kSectionPaging) &&
                                    selector <= kMaxPagingConsoles && selector > held_consoles;
        auto reported = [](const std::optional<Layout>& l, unsigned count, unsigned held) {
            return l && count != held ? count : 0u;
        };
        if ((mask & ByHosts(selector)) || host_beyond) {
            const bool matches = layout && layout->hosts == held_hosts && !host_beyond;
            mismatch_changed |= NoteHostLayout(
                live, matches, reported(layout, layout ? layout->hosts : 0, held_hosts),
                held_hosts);
        }
        if ((mask & ByConsoles(selector)) || console_beyond) {
            const bool matches = layout && layout->consoles == held_consoles && !console_beyond;
            mismatch_changed |= NoteConsoleLayout(
                live, matches, reported(layout, layout ? layout->consoles : 0, held_consoles),
                held_consoles);
        }
    }
    bus_.Post(UiTarget::kNavigationPane, WM_STATE_ICON);
    if (applied & (kSectionAudioSources | kSectionEquipment)) {
        bus_.Post(UiTarget::kActiveView, WM_SOURCES_CHANGED);
    }
    if ((applied & (kSectionHostState | kSectionCounts | kSectionSpeakerLines | kSectionZonesOnAir |
                    kSectionPaging | kSectionEquipment)) ||
        mismatch_changed) {
        bus_.Post(UiTarget::kActiveView, WM_STATUS_CHANGED);
    }
    bus_.Post(UiTarget::kActiveView, WM_FLAGS_CHANGED);
}

void MessageDispatcher::ApplySections(LiveStatus& live, std::span<const uint8_t> d,
                                      uint8_t selector, uint8_t mask, unsigned hosts,
                                      unsigned consoles) {
    const uint8_t all = d[4];
    const SectionPlan plan = PlanSections(selector, hosts, consoles);
    const unsigned host_copies = std::min(hosts, kMaxHosts);
    const unsigned console_copies = std::min(consoles, kMaxPagingConsoles);
    // With a selector, the host (or console) it names; kMaxHosts when it names none.
    const unsigned host = (selector >= 1 && selector <= kMaxHosts) ? selector - 1u : kMaxHosts;
    const unsigned console =
        (selector >= 1 && selector <= kMaxPagingConsoles) ? selector - 1u : kMaxPagingConsoles;

    auto per_host = [&](std::array<uint8_t, kMaxHosts>& dest, const uint8_t* p) {
        if (selector == 0) {
            std::memcpy(dest.data(), p, host_copies);
        } else if (host < kMaxHosts) {
            dest[host] = p[0];
        }
    };

    // Every section present in the datagram moves the place of the next
    // one; only those in `mask` are copied.
    const uint8_t* p = d.data() + 5;
    for (int s = 0; s < kSectionCount; ++s) {
        const uint8_t bit = static_cast<uint8_t>(1u << s);
        if (!(all & bit)) continue;
        if (!(mask & bit)) break;  // nothing after a section not read is placed right
        switch (bit) {
            case kSectionHostState:
                per_host(live.host_state, p);
                break;
            case kSectionCounts:
                live.qavo_message_count = p[0];
                live.alert_message_count = p[1];
                live.prompt_voice_count = p[2];
                live.message_count = p[3];
                break;
            case kSectionSpeakerLines:
                if (selector == 0) {
                    for (unsigned h = 0; h < host_copies; ++h) {
                        std::memcpy(live.zone_lines[h].data(), p + 4 * h, 4);
                    }
                } else if (host < kMaxHosts) {
                    std::memcpy(live.zone_lines[host].data(), p, 3);
                }
                break;
            case kSectionAudioSources:
                per_host(live.audio_source, p);
                break;
            case kSectionZonesOnAir:
                per_host(live.zones_on_air, p);
                break;
            case kSectionPaging:
                if (selector == 0) {
                    std::memcpy(live.paging_state.data(), p, console_copies);
                } else if (console < kMaxPagingConsoles) {
                    live.paging_state[console] = p[0];
                }
                break;
            case kSectionEquipment:
                std::memcpy(live.host_config.data(), p, host_copies);
                break;
        }
        p += plan.length[s];
    }
}

bool MessageDispatcher::RelayStatus(std::span<const uint8_t> d) {
    auto lock = model_.Lock();
    const unsigned hosts = model_.confirmed.hosts;
    if (d.size() < 10 + size_t{hosts}) return false;
    std::memcpy(model_.live.relay_outputs.data(), d.data() + 10, std::min(hosts, kMaxHosts));
    // Completed after the copy, so the waiter finds the new states.
    return true;
}

bool MessageDispatcher::DeviceInfo(std::span<const uint8_t> d) {
    if (d.size() < 9 || d[2] != 0) return false;
    const uint32_t address =
        (uint32_t{d[3]} << 24) | (uint32_t{d[4]} << 16) | (uint32_t{d[5]} << 8) | d[6];
    if (devices_.Append(FormatDeviceEntry(address, d[7], d[8]))) {
        bus_.Post(UiTarget::kFirmwareDialog, WM_DEVICE_ANNOUNCED);
    }
    return true;
}

void MessageDispatcher::ExpectBlock(int id) {
    auto lock = model_.Lock();
    block_expected_ = id;
}

bool MessageDispatcher::BlockData(std::span<const uint8_t> d) {
    if (d.size() < kChunkHeader || d[3] != 1) return false;
    const uint8_t id = d[4];
    const size_t n = ReadLe16(&d[6]);
    const size_t offset = ReadLe16(&d[8]);
    if (kChunkHeader + n > d.size()) return false;
    {
        auto lock = model_.Lock();
        // Only the block being read: a chunk nobody asked for changes nothing.
        if (block_expected_ < 0 || id != block_expected_) return false;
        auto block = model_.image.Block(id);
        if (offset < block.size()) {
            std::memcpy(block.data() + offset, d.data() + kChunkHeader,
                        std::min(n, block.size() - offset));
        }
    }
    StepProgressInMode(progress_, bus_, ProgressState::kReadingParameters);
    return d[5] == 0;
}

void MessageDispatcher::LogData(std::span<const uint8_t> d) {
    if (d.size() < 6) return;
    const bool last = d[4] == 0 && d[5] == 0;
    {
        auto lock = model_.Lock();
        if (!log_read_open_ || std::chrono::steady_clock::now() >= log_read_until_) return;
        if (d[3] == 2) {
            if (d.size() < kChunkHeader) return;
            const size_t n = ReadLe16(&d[6]);
            if (kChunkHeader + n > d.size()) return;
            const size_t offset = PlaceLogChunk(ReadLe16(&d[8]));
            auto& log = model_.live.host_log;
            if (offset < log.size()) {
                std::memcpy(log.data() + offset, d.data() + kChunkHeader,
                            std::min(n, log.size() - offset));
                log_highest_offset_ = std::max(log_highest_offset_, offset);
            }
        }
        if (last) log_read_open_ = false;
    }
    if (last) bus_.Post(UiTarget::kActiveView, WM_HOST_LOG_RECEIVED);
}

void MessageDispatcher::BeginLogTransfer(std::chrono::steady_clock::time_point until) {
    auto lock = model_.Lock();
    log_read_open_ = true;
    log_read_until_ = until;
    log_highest_offset_ = 0;
}

size_t MessageDispatcher::PlaceLogChunk(uint16_t raw) const {
    // Offsets past the wrap land below this; above it an offset is plain.
    constexpr size_t kWrapped = kHostLogSize - 0x10000;
    if (raw < kWrapped && log_highest_offset_ >= 0x8000) return size_t{raw} + 0x10000;
    return raw;
}

void MessageDispatcher::HeartbeatReply() {
    if (supervision_.OnHeartbeatReply()) bus_.Send(UiTarget::kMainWindow, WM_LINK_STATE);
}

bool MessageDispatcher::ImpedanceLevel(std::span<const uint8_t> d) {
    if (d.size() < 5) return false;
    {
        auto lock = model_.Lock();
        model_.live.impedance_level = d[4] > 4 ? 4 : d[4];
    }
    bus_.Post(UiTarget::kSensitivityDialog, WM_IMPEDANCE_LEVEL);
    return true;
}

}  // namespace qavo
