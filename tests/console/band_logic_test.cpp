// The bands across the views: when each shows, what it says, its colours.
#include "console/band_logic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "console/control_logic.h"
#include "model/live_status.h"
#include "support/time_zone.h"

namespace qavo {
namespace {

using testing::TimeZone;

// The sentence gives the time in whichever zone is in force, so one instant reads differently per
// zone. A lost_at of 0 drops the "since" clause altogether.
TEST(LinkLostBandTest, SaysSinceWhenInThePcsLocalTime) {
    const long long lost = 1773480413;  // 2026-03-14 09:26:53 UTC
    struct Case {
        const char* tz;
        long long lost_at;
        const char* text;
    };
    const Case cases[] = {
        {"UTC", lost,
         "No answer from the host since 09:26:53: the states shown are the last known"},
        {"JST-9", lost,
         "No answer from the host since 18:26:53: the states shown are the last known"},
        {"UTC", 0, "No answer from the host: the states shown are the last known"},
    };
    for (const Case& c : cases) {
        // The zone object is held for the loop body, and LinkLostText formats under it. In POSIX
        // TZ notation "JST-9" is nine hours ahead of UTC, so 09:26:53 UTC reads 18:26:53.
        const TimeZone zone(c.tz);
        EXPECT_EQ(LinkLostText(c.lost_at), c.text) << c.tz;
    }
}

TEST(LinkLostBandTest, ShowsOnlyWhileLoggedInAndTheLinkIsDown) {
    const TimeZone zone("UTC");
    struct Case {
        bool logged_in;
        bool link_up;
        bool shown;
    };
    // Only one case of the four shows the band: logged in with the link down. LinkLost and
    // LinkLostBand must agree on every case.
    for (const Case& c : {Case{true, false, true}, Case{true, true, false},
                          Case{false, false, false}, Case{false, true, false}}) {
        EXPECT_EQ(LinkLost(c.logged_in, c.link_up), c.shown);
        const auto band = LinkLostBand(c.logged_in, c.link_up, 60);
        ASSERT_EQ(band.has_value(), c.shown) << c.logged_in << c.link_up;
        if (band) {
            EXPECT_EQ(band->kind, BandKind::kLinkLost);
            // The band carries exactly the sentence LinkLostText builds for the timestamp passed
            // in, here 60.
            EXPECT_EQ(band->text, LinkLostText(60));
        }
    }
}

TEST(ControlBandsTest, EmergencyThenLostLink) {
    const TimeZone zone("UTC");
    struct Case {
        const char* what;
        uint8_t flags;
        bool logged_in;
        bool link_up;
        std::vector<BandKind> kinds;
    };
    // Bands come in a fixed order, emergency first and then link lost. Emergency shows even when
    // logged out, fault flags alone raise no band, and 0xFF sets every flag to get both.
    const Case cases[] = {
        {"quiet", 0x00, true, true, {}},
        {"fault only", kFlagFault | kFlagFaultAcknowledged, true, true, {}},
        {"emergency", kFlagEmergency, true, true, {BandKind::kEmergency}},
        {"emergency logged out", kFlagEmergency | kFlagFault, false, false, {BandKind::kEmergency}},
        {"link lost", kFlagFault, true, false, {BandKind::kLinkLost}},
        {"both", 0xFF, true, false, {BandKind::kEmergency, BandKind::kLinkLost}},
    };
    for (const Case& c : cases) {
        const std::vector<Band> bands = ControlBands(c.flags, c.logged_in, c.link_up, 3600);
        std::vector<BandKind> kinds;
        for (const Band& band : bands)
            kinds.push_back(band.kind);
        EXPECT_EQ(kinds, c.kinds) << c.what;
        for (const Band& band : bands) {
            // The emergency text is fixed, and any link band must match LinkLostText(3600) word
            // for word.
            EXPECT_EQ(band.text, band.kind == BandKind::kEmergency ? std::string("EMERGENCY")
                                                                   : LinkLostText(3600));
        }
    }
}

// Emergency is told apart from a fault at a glance, and each band's text
// stands out from its background.
TEST(BandColoursTest, EmergencyAndFaultsDifferAndTextContrasts) {
    // Rec. 709 luma weights, so green counts most. A gap over 120 between background and
    // foreground is the contrast bar each band must pass.
    const auto luminance = [](const TextColour& c) {
        return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
    };
    const Band emergency = MakeBand(BandKind::kEmergency, "x");
    const Band link = MakeBand(BandKind::kLinkLost, "y");
    EXPECT_EQ(link.text, "y");
    // The link-lost band must look different from emergency; the layout mismatch and out-of-sight
    // bands below share the link band's background.
    EXPECT_NE(link.background, emergency.background);
    // Every fault of the console's view of the system looks alike.
    for (BandKind kind : {BandKind::kLayoutMismatch, BandKind::kOutOfSight})
        EXPECT_EQ(MakeBand(kind, "z").background, link.background);
    for (BandKind kind : {BandKind::kEmergency, BandKind::kLinkLost}) {
        const Band band = MakeBand(kind, "");
        EXPECT_GT(std::abs(luminance(band.background) - luminance(band.foreground)), 120.0);
    }
    // A fault value is neither the normal blue nor the trigger red.
    EXPECT_NE(kFaultColour, kNormalColour);
    EXPECT_NE(kFaultColour, kTriggerColour);
}

}  // namespace
}  // namespace qavo
