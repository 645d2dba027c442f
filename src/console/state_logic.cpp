/*
 * Turns the live status and parameter image into the state page's rows and the host detail values.
 * TakeStateSnapshot copies what the page needs. BuildStateRows then makes one row for each host,
 * then for each paging console, with detail text built from pieces. Fault pieces stay apart so
 * they can be coloured, and neighbouring plain pieces merge. BuildHostDetail decodes state bits,
 * zone-line nibbles, two-bit contact inputs and relay bits into coloured values; RelayByte packs
 * relay check boxes back into a byte.
 */
#include "console/state_logic.h"

#include <algorithm>
#include <cstdio>

#include "model/fault_watch.h"
#include "platform/text_format.h"

namespace qavo {
namespace {

bool Bit(uint8_t value, uint8_t mask) {
    return (value & mask) != 0;
}

// The colour follows the fault flag, which is also stored with the text.
ValueText Value(const char* text, bool fault) {
    return {text, fault ? kFaultColour : kNormalColour, fault};
}

// A detail text put together piece by piece; plain pieces that follow each
// other become one.
class Pieces {
  public:
    // Appends to the previous piece when it is plain, and starts a new piece after a fault. For
    // example, Item("A: ","normal",false) then Item("B: ","fault",true) gives two pieces: "A:
    // normal  |  B: " and "fault".
    void Plain(const std::string& text) {
        if (!pieces_.empty() && !pieces_.back().fault) {
            pieces_.back().text += text;
        } else {
            pieces_.push_back({text, false});
        }
    }
    void Add(const char* text, bool fault) {
        if (fault) {
            pieces_.push_back({text, true});
        } else {
            Plain(text);
        }
    }
    // "label: value", after a separator unless it is the first item.
    void Item(const char* label, const char* value, bool fault) {
        // The separator comes before every item but the first.
        if (!pieces_.empty()) Plain("  |  ");
        Plain(label);
        Add(value, fault);
    }
    // Moves the pieces out; it is called once, when the text is complete.
    std::vector<TextPiece> Take() { return std::move(pieces_); }

  private:
    std::vector<TextPiece> pieces_;
};

// A value that is good or a fault.
void NormalOrFault(Pieces& pieces, const char* label, bool good) {
    pieces.Item(label, good ? "normal" : "fault", !good);
}

// A value of equipment that may be missing: "none" when it is not fitted.
void FittedValue(Pieces& pieces, const char* label, bool good, bool fitted) {
    if (good) {
        pieces.Item(label, "normal", false);
    } else {
        // Missing equipment reads "none" and is not marked as a fault.
        pieces.Item(label, fitted ? "fault" : "none", fitted);
    }
}

}  // namespace

// Any type other than 0 or 1 reads as touch paging.
const char* PagingTypeText(uint8_t type) {
    switch (type) {
        case 0:
            return "remote paging";
        case 1:
            return "fire paging";
        default:
            return "touch paging";
    }
}

StateSnapshot TakeStateSnapshot(const ParamImage& image, const ConfirmedEquipment& confirmed,
                                const LiveStatus& live) {
    StateSnapshot s;
    // The confirmed counts are capped at the array sizes.
    s.host_count = std::min(confirmed.hosts, kMaxHosts);
    s.paging_count = std::min(confirmed.consoles, kMaxPagingConsoles);
    s.host_state = live.host_state;
    s.host_config = live.host_config;
    s.paging_state = live.paging_state;
    for (unsigned k = 0; k < kMaxPagingConsoles; ++k) {
        s.paging_type[k] = static_cast<uint8_t>(image.Get(fields::paging_type, k));
    }
    s.link_up = live.link_up;
    s.link_lost_at = live.link_lost_at;
    s.layout_mismatch = live.layout_mismatch;
    // The mismatch text is built only while a mismatch is flagged.
    if (live.layout_mismatch) s.layout_mismatch_text = LayoutMismatchText(live, confirmed);
    return s;
}

StateSnapshot TakeStateSnapshot(const ParamImage& image, const LiveStatus& live) {
    // Derives the confirmed equipment from the image itself.
    return TakeStateSnapshot(image, ConfirmedEquipment::Of(image), live);
}

std::string JoinPieces(const std::vector<TextPiece>& pieces) {
    std::string text;
    for (const TextPiece& piece : pieces)
        text += piece.text;
    return text;
}

std::vector<TextPiece> HostDetailPieces(unsigned host, uint8_t state, uint8_t config) {
    // Host 0 also reports the emergency microphone and the SD card.
    const bool main_host = host == 0;
    Pieces p;
    const bool online = Bit(state, kHostOnline);
    p.Item("Device online: ", online ? "online" : "offline", !online);
    NormalOrFault(p, "AC power: ", Bit(state, kHostAcPower));
    FittedValue(p, "DC power: ", Bit(state, kHostDcPower), DcSupplyFitted(config, host));
    if (main_host) NormalOrFault(p, "MIC state of emergency(PTT): ", Bit(state, kHostEmergencyMic));
    NormalOrFault(p, "Main amplifier: ", Bit(state, kHostMainAmplifier));
    FittedValue(p, "Spare amplifier: ", Bit(state, kHostSpareAmplifier),
                SpareAmplifierFitted(config, host));
    if (main_host) NormalOrFault(p, "SD card online: ", Bit(state, kHostSdCard));
    // The trailing dots merge into the last piece when it is plain.
    p.Plain("        ...");
    return p.Take();
}

std::string HostDetailText(unsigned host, uint8_t state, uint8_t config) {
    return JoinPieces(HostDetailPieces(host, state, config));
}

std::vector<TextPiece> PagingDetailPieces(uint8_t state, uint8_t type) {
    Pieces p;
    const bool online = Bit(state, kPagingOnline);
    p.Item("Device online: ", online ? "online" : "offline", !online);
    const bool fault = Bit(state, kPagingFault);
    // The fault state has no label, only the separators around it.
    p.Plain("  |  ");
    p.Add(fault ? "fault" : "normal", fault);
    p.Plain("  |  ");
    p.Plain(PagingTypeText(type));
    return p.Take();
}

std::string PagingDetailText(uint8_t state, uint8_t type) {
    return JoinPieces(PagingDetailPieces(state, type));
}

std::vector<StateRow> BuildStateRows(const StateSnapshot& s) {
    // The counts are capped again, since a snapshot may be filled without TakeStateSnapshot.
    const unsigned hosts = std::min(s.host_count, kMaxHosts);
    const unsigned consoles = std::min(s.paging_count, kMaxPagingConsoles);
    std::vector<StateRow> rows;
    rows.reserve(hosts + consoles);
    for (unsigned h = 0; h < hosts; ++h) {
        std::vector<TextPiece> pieces = HostDetailPieces(h, s.host_state[h], s.host_config[h]);
        // "%.2d" pads to two digits, so host index 0 is shown as "01" after the leading spaces.
        // The row's state follows the no-fault bit, not the online bit.
        rows.push_back({Format("                    Host %.2d", h + 1),
                        Bit(s.host_state[h], kHostNoFault) ? kStateGood : kStateFault,
                        JoinPieces(pieces), std::move(pieces)});
    }
    for (unsigned k = 0; k < consoles; ++k) {
        std::vector<TextPiece> pieces = PagingDetailPieces(s.paging_state[k], s.paging_type[k]);
        rows.push_back({Format("                    Panig %.2d", k + 1),
                        Bit(s.paging_state[k], kPagingNoFault) ? kStateGood : kStateFault,
                        JoinPieces(pieces), std::move(pieces)});
    }
    return rows;
}

std::vector<Band> StateBands(const StateSnapshot& s, bool logged_in) {
    std::vector<Band> bands;
    if (auto link = LinkLostBand(logged_in, s.link_up, s.link_lost_at)) bands.push_back(*link);
    if (s.layout_mismatch) {
        bands.push_back(MakeBand(BandKind::kLayoutMismatch, s.layout_mismatch_text));
    }
    return bands;
}

HostDetailInput TakeHostDetailInput(const LiveStatus& live, unsigned host) {
    HostDetailInput in;
    in.host = host;
    in.main_host_config = live.host_config[0];
    // A host out of range leaves every value but the host and the main host's config at its
    // default.
    if (host >= kMaxHosts) return in;
    in.host_state = live.host_state[host];
    in.host_config = live.host_config[host];
    in.zone_lines = live.zone_lines[host];
    in.contact_inputs = live.contact_inputs[host];
    in.relay_outputs = live.relay_outputs[host];
    return in;
}

std::string HostDetailCaption(unsigned host) {
    return Format("Host %.2d detailed status", host + 1);
}

// Values other than 1 and 2 read as normal.
ValueText ZoneLineValue(unsigned line_value) {
    switch (line_value) {
        case 1:
            return Value("Short", true);
        case 2:
            return Value("Open", true);
        default:
            return Value("Normal", false);
    }
}

ValueText ContactInputValue(unsigned input_value) {
    // Only the two low bits count.
    switch (input_value & 0x03) {
        case 1:
            return Value("Short", true);
        case 2:
            return Value("Open", true);
        case 3:
            return {"Trigger", kTriggerColour, false};
        default:
            return Value("Normal", false);
    }
}

HostDetail BuildHostDetail(const HostDetailInput& in) {
    // While the supervision bit is clear the host's reports are not to be
    // trusted: the general values read as good, drawn blue.
    const bool supervised = Bit(in.main_host_config, kConfigSupervisionValid);
    // While unsupervised, every general value reads as good.
    const auto good = [&](uint8_t bit) { return Bit(in.host_state, bit) || !supervised; };
    const auto status = [&](uint8_t bit, const char* good_text, const char* bad_text) {
        return Value(good(bit) ? good_text : bad_text, !good(bit));
    };
    const auto fitted = [&](bool is_fitted, uint8_t bit) {
        // Unfitted equipment reads "None" and never as a fault.
        return is_fitted ? status(bit, "Normal", "Fault") : Value("None", false);
    };

    HostDetail d;
    d.caption = HostDetailCaption(in.host);
    d.general[0] = {status(kHostOnline, "Online", "Offline"), true};
    d.general[1] = {status(kHostAcPower, "Normal", "Fault"), true};
    d.general[2] = {fitted(DcSupplyFitted(in.host_config, in.host), kHostDcPower), true};
    d.general[3] = {status(kHostMainAmplifier, "Normal", "Fault"), true};
    d.general[4] = {fitted(SpareAmplifierFitted(in.host_config, in.host), kHostSpareAmplifier),
                    true};
    if (in.host == 0) {
        // The SD card and the microphone follow their bits whatever the
        // supervision bit says; only their colour depends on it.
        const auto own = [&](uint8_t bit) {
            const bool set = Bit(in.host_state, bit);
            // The text follows the bit; the fault colour shows only when supervision is valid.
            return Value(set ? "Normal" : "Fault", !set && supervised);
        };
        d.general[kSdCardRow] = {own(kHostSdCard), true};
        d.general[kPttRow] = {own(kHostEmergencyMic), true};
    } else {
        // Other hosts leave these rows empty, with the flag false.
        d.general[kSdCardRow] = {Value("", false), false};
        d.general[kPttRow] = {Value("", false), false};
    }

    for (unsigned z = 0; z < kZonesPerHost; ++z) {
        // Two zones share a byte: even zones take the low nibble and odd zones the high one. Bits
        // 0-1 of a nibble give line A and bits 2-3 give line B. For example, byte 0x21 gives zone
        // 0 line A Short and zone 1 line A Open, with both B lines Normal.
        const uint8_t byte = in.zone_lines[z / 2];
        const unsigned nibble = (z % 2 == 0) ? (byte & 0x0F) : (byte >> 4);
        d.line_a[z] = ZoneLineValue(nibble & 0x03);
        d.line_b[z] = ZoneLineValue((nibble >> 2) & 0x03);
    }
    for (unsigned i = 0; i < 8; ++i) {
        // Input i is taken from bits 2i and 2i+1; relay i from bit i.
        d.inputs[i] = ContactInputValue((in.contact_inputs >> (2 * i)) & 0x03);
        d.relays[i] = ((in.relay_outputs >> i) & 1u) != 0;
    }
    return d;
}

// Inverts the relay decoding: a checked box r sets bit r, so boxes 0 and 2 give 0x05.
uint8_t RelayByte(const std::array<bool, 8>& checked) {
    uint8_t byte = 0;
    for (unsigned r = 0; r < 8; ++r) {
        if (checked[r]) byte = static_cast<uint8_t>(byte | (1u << r));
    }
    return byte;
}

}  // namespace qavo
