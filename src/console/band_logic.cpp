/*
 * Builds the full-width warning bands: MakeBand picks the colours from the kind, LinkLostBand and
 * EmergencyBand return a band only when their condition holds, and the link-lost text carries the
 * local time when it is known.
 */
#include "console/band_logic.h"

#include <ctime>

#include "model/live_status.h"
#include "platform/text_format.h"

namespace qavo {
namespace {

// White on red for emergency mode; black on amber, the colour of the FAULT
// lamp, for a fault of the console's view of the system.
constexpr TextColour kEmergencyBackground{205, 0, 0};
constexpr TextColour kFaultBackground{255, 186, 0};
constexpr TextColour kWhite{255, 255, 255};
constexpr TextColour kBlack{0, 0, 0};

}  // namespace

Band MakeBand(BandKind kind, std::string text) {
    // Only emergency is white on red; every other kind is black on amber.
    if (kind == BandKind::kEmergency) return {kind, std::move(text), kEmergencyBackground, kWhite};
    return {kind, std::move(text), kFaultBackground, kBlack};
}

std::string LinkLostText(long long lost_at) {
    constexpr const char* kTail = ": the states shown are the last known";
    // A time of zero or less, or one that localtime_r cannot convert, gives the text without a
    // time.
    if (lost_at <= 0) return std::string("No answer from the host") + kTail;
    const auto t = static_cast<std::time_t>(lost_at);
    std::tm local{};
    if (localtime_r(&t, &local) == nullptr) return std::string("No answer from the host") + kTail;
    // %.2d pads each field to two digits, so 9:05:07 shows as 09:05:07.
    return Format("No answer from the host since %.2d:%.2d:%.2d", local.tm_hour, local.tm_min,
                  local.tm_sec) +
           kTail;
}

std::optional<Band> LinkLostBand(bool logged_in, bool link_up, long long lost_at) {
    if (!LinkLost(logged_in, link_up)) return std::nullopt;
    return MakeBand(BandKind::kLinkLost, LinkLostText(lost_at));
}

std::optional<Band> EmergencyBand(uint8_t system_flags) {
    if (!(system_flags & kFlagEmergency)) return std::nullopt;
    return MakeBand(BandKind::kEmergency, kEmergencyBandText);
}

}  // namespace qavo
