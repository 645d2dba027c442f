#pragma once

// The bands that a view lays across its whole width when something must not
// be overlooked: the host no longer answers, the system is in emergency mode,
// the host holds another configuration. Their texts and colours, and the
// colours of the values the state windows show. No widgets here.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qavo {

struct TextColour {
    uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const TextColour&, const TextColour&) = default;
};
// A value that is as it should be.
inline constexpr TextColour kNormalColour{0, 0, 255};
// A value that reports a fault: drawn bold as well. Dark enough to read on the
// lists' grey and on the light value fields.
inline constexpr TextColour kFaultColour{200, 50, 0};
// A contact input that is triggered.
inline constexpr TextColour kTriggerColour{255, 0, 0};

enum class BandKind {
    kEmergency,       // the system is in emergency mode
    kLinkLost,        // the host does not answer: what is shown is the last known
    kLayoutMismatch,  // the host's status is laid out for other counts
    kOutOfSight,      // hosts with faults lie beyond the visible part of a list
};

struct Band {
    BandKind kind;
    std::string text;
    TextColour background;
    TextColour foreground;
    friend bool operator==(const Band&, const Band&) = default;
};

// A band of `kind` with `text`, in the colours of its kind.
Band MakeBand(BandKind kind, std::string text);

// While someone is logged in the console asks the host every few seconds
// whether it is there. When it stops answering, every state on screen is
// only the last one the host reported.
inline bool LinkLost(bool logged_in, bool link_up) {
    return logged_in && !link_up;
}

// "No answer from the host since 14:03:27: the states shown are the last
// known", with the local time of `lost_at` (seconds since 1970; 0 when the
// moment is not known, and the time is left out).
std::string LinkLostText(long long lost_at);

// The band of a lost link, if it is lost.
std::optional<Band> LinkLostBand(bool logged_in, bool link_up, long long lost_at);

inline constexpr const char* kEmergencyBandText = "EMERGENCY";
// The band of emergency mode (bit kFlagEmergency of the system flags), if on.
std::optional<Band> EmergencyBand(uint8_t system_flags);

}  // namespace qavo
