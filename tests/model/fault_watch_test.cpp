/*
 * Checks how a FaultSnapshot becomes a list of FaultKeys, how a snapshot is taken from confirmed
 * equipment and live status, the status texts, and how FaultWatch sounds, quietens and sounds
 * again. Every snapshot starts from Healthy() and a case changes a few bits through SetLine, Clear
 * or direct fields. Parameterized cases carry a name that gtest prints and uses as the test's
 * name. The sequence test feeds snapshots and calls Acknowledge, Silence and SetSoundEnabled in
 * turn, checking after each step what arrived and the warning, sounding and count.
 */
#include "model/fault_watch.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <functional>
#include <ostream>

namespace qavo {
namespace {

// Three hosts in use, every zone working, all equipment fitted and good,
// supervision valid: no fault.
FaultSnapshot Healthy() {
    FaultSnapshot s;
    s.host_count = 3;
    // All bits set: every zone of every host is in use.
    s.zone_work_enable.fill(0xFF);
    s.host_state.fill(0xFF);
    s.host_config.fill(0x60);  // expansion hosts: DC supply and spare amplifier
    s.host_config[0] = 0x0B;   // supervision valid, DC supply, spare amplifier
    return s;
}

void SetLine(FaultSnapshot& s, unsigned host, unsigned zone, SpeakerLine line, LineState state) {
    // Each byte holds two zones of four bits, two bits per line, line A below line B; for example
    // zone 7 line B lands in byte 3 at shift 1*4+2 = 6, bits 6 and 7.
    const unsigned shift = (zone % 2) * 4 + (line == SpeakerLine::kB ? 2 : 0);
    uint8_t& byte = s.zone_lines[host][zone / 2];
    // The line's two bits are cleared before the state is ORed in, so an earlier state is
    // replaced; the state must fit in two bits.
    byte =
        static_cast<uint8_t>((byte & ~(0x03u << shift)) | (static_cast<unsigned>(state) << shift));
}

// Several host_state bits can be cleared at once by ORing them, as the dc_and_spare_not_fitted
// case does.
void Clear(FaultSnapshot& s, unsigned host, uint8_t bit) {
    s.host_state[host] = static_cast<uint8_t>(s.host_state[host] & ~bit);
}

// Host-level keys carry zone 0 and line A; the expected lists depend on ActiveFaults reporting
// those same values.
FaultKey Host(FaultKind kind, uint8_t host) {
    return {kind, host, 0, SpeakerLine::kA};
}
FaultKey Line(uint8_t host, uint8_t zone, SpeakerLine line) {
    return {FaultKind::kLine, host, zone, line};
}

// ---- which faults a snapshot holds ----

struct ActiveCase {
    const char* name;
    // Applied to a copy of Healthy(); the expected faults are listed in the order ActiveFaults
    // returns them, since vector equality checks order.
    std::function<void(FaultSnapshot&)> change;
    std::vector<FaultKey> faults;
};

// Lets gtest print a failing case by its name instead of the raw bytes of the struct.
void PrintTo(const ActiveCase& c, std::ostream* os) {
    *os << c.name;
}

class ActiveFaultsTest : public ::testing::TestWithParam<ActiveCase> {};

TEST_P(ActiveFaultsTest, FaultsOfTheHostsAndZonesInUse) {
    FaultSnapshot s = Healthy();
    GetParam().change(s);
    EXPECT_EQ(ActiveFaults(s), GetParam().faults);
}

// The cases that hold a fault, each of its own kind.
const ActiveCase kOneOfEachKind[] = {
    {"fault_bit",
     [](FaultSnapshot& s) { s.system_flags = kFlagFault; },
     {Host(FaultKind::kSystem, 0)}},
    {"host_2_offline",
     [](FaultSnapshot& s) { s.host_state[1] = 0; },
     {Host(FaultKind::kHostOffline, 1)}},
    {"link_down", [](FaultSnapshot& s) { s.link_up = false; }, {Host(FaultKind::kHostOffline, 0)}},
    {"ac_main_host",
     [](FaultSnapshot& s) { Clear(s, 0, kHostAcPower); },
     {Host(FaultKind::kAcPower, 0)}},
    {"dc_host_3",
     [](FaultSnapshot& s) { Clear(s, 2, kHostDcPower); },
     {Host(FaultKind::kDcPower, 2)}},
    {"main_amplifier_host_2",
     [](FaultSnapshot& s) { Clear(s, 1, kHostMainAmplifier); },
     {Host(FaultKind::kMainAmplifier, 1)}},
    {"spare_amplifier_main_host",
     [](FaultSnapshot& s) { Clear(s, 0, kHostSpareAmplifier); },
     {Host(FaultKind::kSpareAmplifier, 0)}},
    {"line_a_zone_1_short",
     [](FaultSnapshot& s) { SetLine(s, 0, 0, SpeakerLine::kA, LineState::kShort); },
     {Line(0, 0, SpeakerLine::kA)}},
    {"line_b_zone_8_host_3_open",
     [](FaultSnapshot& s) { SetLine(s, 2, 7, SpeakerLine::kB, LineState::kOpen); },
     {Line(2, 7, SpeakerLine::kB)}},
};

// Each case name becomes part of the test's name, so names must be unique and made only of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(OneOfEachKind, ActiveFaultsTest, ::testing::ValuesIn(kOneOfEachKind),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Rules, ActiveFaultsTest,
    ::testing::Values(ActiveCase{"healthy", [](FaultSnapshot&) {}, {}},
                      ActiveCase{"acknowledged_and_emergency_bits_are_no_fault",
                                 [](FaultSnapshot& s) {
                                     // The emergency and fault-acknowledged flags alone give no
                                     // fault.
                                     s.system_flags = kFlagEmergency | kFlagFaultAcknowledged;
                                 },
                                 {}},
                      ActiveCase{"unused_line_is_no_fault",
                                 [](FaultSnapshot& s) {
                                     SetLine(s, 1, 4, SpeakerLine::kA, LineState::kUnused);
                                 },
                                 {}},
                      ActiveCase{"zone_not_working",
                                 [](FaultSnapshot& s) {
                                     // 0xFB clears bit 2, so the open line on zone index 2 of host
                                     // index 1 is ignored, while the short on zone index 3 is
                                     // still reported.
                                     s.zone_work_enable[1] = 0xFB;  // zone 3 of host 2 out of use
                                     SetLine(s, 1, 2, SpeakerLine::kA, LineState::kOpen);
                                     SetLine(s, 1, 3, SpeakerLine::kB, LineState::kShort);
                                 },
                                 {Line(1, 3, SpeakerLine::kB)}},
                      ActiveCase{"host_not_in_use",
                                 [](FaultSnapshot& s) {
                                     // Index 3 lies beyond host_count 3, so neither the zero state
                                     // nor the open line is reported.
                                     s.host_state[3] = 0;
                                     SetLine(s, 3, 0, SpeakerLine::kA, LineState::kOpen);
                                 },
                                 {}},
                      ActiveCase{"dc_and_spare_not_fitted",
                                 [](FaultSnapshot& s) {
                                     // With only supervision valid on the main host and no config
                                     // bits on host 2, DC power and the spare amplifier count as
                                     // not fitted, so clearing their state bits gives no fault.
                                     s.host_config[0] = kConfigSupervisionValid;
                                     s.host_config[1] = 0;
                                     Clear(s, 0, kHostDcPower | kHostSpareAmplifier);
                                     Clear(s, 1, kHostDcPower | kHostSpareAmplifier);
                                 },
                                 {}},
                      ActiveCase{"offline_host_equipment_unknown",
                                 [](FaultSnapshot& s) {
                                     // Only the DC bit is left, which reads as offline; the host's
                                     // equipment bits are then not judged, yet its line fault is
                                     // still listed.
                                     s.host_state[2] = kHostDcPower;
                                     SetLine(s, 2, 1, SpeakerLine::kA, LineState::kShort);
                                 },
                                 {Host(FaultKind::kHostOffline, 2), Line(2, 1, SpeakerLine::kA)}},
                      ActiveCase{"unsupervised_host_state_ignored_lines_kept",
                                 [](FaultSnapshot& s) {
                                     // Without the supervision-valid bit, an all-zero host_state
                                     // gives no offline or equipment fault, yet the line fault is
                                     // kept.
                                     s.host_config[0] = 0;
                                     s.host_state.fill(0);
                                     SetLine(s, 0, 5, SpeakerLine::kB, LineState::kOpen);
                                 },
                                 {Line(0, 5, SpeakerLine::kB)}},
                      ActiveCase{"link_down_keeps_the_last_report",
                                 [](FaultSnapshot& s) {
                                     // A down link adds offline for host 0 alone, not twice, even
                                     // with host 0's state also zero; the other faults of the last
                                     // report are kept.
                                     s.link_up = false;
                                     s.host_state[0] = 0;
                                     s.system_flags = kFlagFault;
                                     Clear(s, 1, kHostAcPower);
                                 },
                                 {Host(FaultKind::kSystem, 0), Host(FaultKind::kHostOffline, 0),
                                  Host(FaultKind::kAcPower, 1)}},
                      ActiveCase{"both_lines_of_a_zone",
                                 [](FaultSnapshot& s) {
                                     // Two lines of one zone give two keys, line A before line B.
                                     SetLine(s, 1, 6, SpeakerLine::kA, LineState::kOpen);
                                     SetLine(s, 1, 6, SpeakerLine::kB, LineState::kShort);
                                 },
                                 {Line(1, 6, SpeakerLine::kA), Line(1, 6, SpeakerLine::kB)}}),
    [](const auto& info) { return std::string(info.param.name); });

// Covers every zone and both lines, so SetLine's bit layout is confirmed against
// LiveStatus::ZoneLine and ActiveFaults finds exactly the one line set.
TEST(ActiveFaults, LinesReadAsTheLiveStatusReadsThem) {
    for (unsigned zone = 0; zone < kZonesPerHost; ++zone) {
        for (SpeakerLine line : {SpeakerLine::kA, SpeakerLine::kB}) {
            FaultSnapshot s = Healthy();
            SetLine(s, 1, zone, line, LineState::kOpen);
            LiveStatus live;
            live.zone_lines = s.zone_lines;
            ASSERT_EQ(live.ZoneLine(1, zone, line), LineState::kOpen);
            EXPECT_EQ(ActiveFaults(s), (std::vector{Line(1, static_cast<uint8_t>(zone), line)}));
        }
    }
}

TEST(ActiveFaults, SnapshotTakesTheHostsAndWorkingZonesConfirmedWithTheHost) {
    ParamImage image;
    image.Set(fields::host_count, 2);
    // The last argument selects host index 1's entry, giving 0x0F: zones 1 to 4 working.
    image.Set(fields::zone_work_enable, 0x0F, 1);
    // The confirmed values are captured here; the later image.Set calls must not reach the
    // snapshot.
    const ConfirmedEquipment confirmed = ConfirmedEquipment::Of(image);
    // The editors' working image changes after that: an "OK" that was
    // never sent hides nothing.
    image.Set(fields::host_count, 1);
    image.Set(fields::zone_work_enable, 0x00, 1);
    LiveStatus live;
    live.system_flags = kFlagFault;
    live.host_state[1] = 0x42;
    live.host_config[0] = 0x0B;
    live.zone_lines[1][3] = 0x20;
    live.link_up = false;
    live.layout_mismatch = true;
    const FaultSnapshot s = TakeFaultSnapshot(confirmed, live);
    EXPECT_EQ(s.host_count, 2u);
    // Host 1's entry was never set in the image and comes out 0xFF.
    EXPECT_EQ(s.zone_work_enable[0], 0xFF);
    EXPECT_EQ(s.zone_work_enable[1], 0x0F);
    EXPECT_EQ(s.system_flags, kFlagFault);
    EXPECT_EQ(s.host_state, live.host_state);
    EXPECT_EQ(s.host_config, live.host_config);
    EXPECT_EQ(s.zone_lines, live.zone_lines);
    EXPECT_FALSE(s.link_up);
    EXPECT_TRUE(s.layout_mismatch);
    // The layout mismatch is reported as one kConfiguration key with host 0, zone 0 and line A.
    const std::vector<FaultKey> faults = ActiveFaults(s);
    EXPECT_TRUE(std::count(faults.begin(), faults.end(),
                           FaultKey{FaultKind::kConfiguration, 0, 0, SpeakerLine::kA}));
}

TEST(LayoutMismatchText, SaysWhatTheHostsStatusIsLaidOutFor) {
    ConfirmedEquipment held;
    held.hosts = 3;
    held.consoles = 1;
    LiveStatus live;
    live.hosts_differ = true;
    live.reported_hosts = 4;
    EXPECT_EQ(LayoutMismatchText(live, held),
              "The host's status is laid out for 4 hosts and 1 paging consoles, while the "
              "console holds 3 and 1: read the configuration from the host again.");
    // A reported count of 0 is written as "another number of hosts".
    live.reported_hosts = 0;  // could not be told
    live.consoles_differ = true;
    live.reported_consoles = 5;
    EXPECT_EQ(LayoutMismatchText(live, held),
              "The host's status is laid out for another number of hosts and 5 paging "
              "consoles, while the console holds 3 and 1: read the configuration from the host "
              "again.");
}

// Zero gives an empty text, so no fault status is shown.
TEST(FaultStatusText, CountOrNothing) {
    EXPECT_EQ(FaultStatusText(0), "");
    EXPECT_EQ(FaultStatusText(1), "Fault: 1");
    EXPECT_EQ(FaultStatusText(12), "Fault: 12");
}

// ---- the warning, for each kind of fault ----

class FaultWarningByKindTest : public ::testing::TestWithParam<ActiveCase> {};

TEST_P(FaultWarningByKindTest, StartsQuietensStaysQuietAndStartsWhenItComesBack) {
    FaultSnapshot faulty = Healthy();
    GetParam().change(faulty);
    // Each round uses a fresh watch: once quietened by Acknowledge and once by Silence.
    for (bool by_ack : {true, false}) {
        SCOPED_TRACE(by_ack ? "ACK / RESET" : "Silence");
        FaultWatch watch;
        EXPECT_TRUE(watch.Feed(Healthy()).empty());
        EXPECT_FALSE(watch.sounding());
        // Feed returns only the faults that are new in this snapshot; the following feed of the
        // same faults returns none.
        EXPECT_EQ(watch.Feed(faulty), GetParam().faults);
        EXPECT_TRUE(watch.sounding());
        EXPECT_EQ(watch.count(), 1u);
        by_ack ? watch.Acknowledge() : watch.Silence();
        EXPECT_FALSE(watch.sounding());
        EXPECT_TRUE(watch.Feed(faulty).empty());
        EXPECT_FALSE(watch.sounding());  // acknowledged, still present
        EXPECT_EQ(watch.count(), 1u);
        // The fault clears, the count drops to 0 and the earlier quietening is forgotten, so its
        // return sounds again.
        watch.Feed(Healthy());
        EXPECT_EQ(watch.count(), 0u);
        EXPECT_EQ(watch.Feed(faulty), GetParam().faults);
        EXPECT_TRUE(watch.sounding());  // cleared and back: new again
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, FaultWarningByKindTest, ::testing::ValuesIn(kOneOfEachKind),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the warning through a sequence of events ----

// Faults a step may hold.
enum Token { kBit, kLine1, kLine2, kAc2, kOffline3 };

// Starts from Healthy() and adds each listed fault; the tokens combine in any order.
FaultSnapshot With(std::initializer_list<Token> tokens) {
    FaultSnapshot s = Healthy();
    for (Token t : tokens) {
        switch (t) {
            case kBit:
                s.system_flags |= kFlagFault;
                break;
            case kLine1:
                SetLine(s, 0, 1, SpeakerLine::kA, LineState::kOpen);
                break;
            case kLine2:
                SetLine(s, 1, 2, SpeakerLine::kB, LineState::kShort);
                break;
            case kAc2:
                Clear(s, 1, kHostAcPower);
                break;
            case kOffline3:
                s.host_state[2] = 0;
                break;
        }
    }
    return s;
}

enum class Act { kFeed, kAck, kSilence, kSoundOff, kSoundOn };
struct Step {
    Act act;
    FaultSnapshot snapshot;  // for kFeed
    size_t arrived;          // for kFeed: how many faults arrived
    bool warning;
    bool sounding;
    unsigned count;
};
// Sets warning equal to sounding, so it only fits while sound is on; the sound-off case writes its
// feed step in full instead.
Step Feed(std::initializer_list<Token> tokens, size_t arrived, bool sounding, unsigned count) {
    return {Act::kFeed, With(tokens), arrived, sounding, sounding, count};
}
Step Do(Act act, bool warning, bool sounding, unsigned count) {
    return {act, {}, 0, warning, sounding, count};
}

struct SequenceCase {
    const char* name;
    std::vector<Step> steps;
};

void PrintTo(const SequenceCase& c, std::ostream* os) {
    *os << c.name;
}

class FaultWarningSequenceTest : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(FaultWarningSequenceTest, FollowsEveryStep) {
    FaultWatch watch;
    int index = 0;
    for (const Step& step : GetParam().steps) {
        SCOPED_TRACE(::testing::Message() << "step " << index++);
        switch (step.act) {
            case Act::kFeed:
                // The number of faults that arrived is the size of Feed's result.
                EXPECT_EQ(watch.Feed(step.snapshot).size(), step.arrived);
                break;
            case Act::kAck:
                watch.Acknowledge();
                break;
            case Act::kSilence:
                watch.Silence();
                break;
            case Act::kSoundOff:
                watch.SetSoundEnabled(false);
                break;
            case Act::kSoundOn:
                watch.SetSoundEnabled(true);
                break;
        }
        EXPECT_EQ(watch.warning(), step.warning);
        EXPECT_EQ(watch.sounding(), step.sounding);
        EXPECT_EQ(watch.count(), step.count);
        // The status text must follow the count, including the empty text at zero.
        EXPECT_EQ(FaultStatusText(watch.count()), FaultStatusText(step.count));
    }
}

// The fault bit counts only when it is alone: {kBit, kLine1} gives 2 arrived but a count of 1,
// {kBit} alone counts 1, and a bit that falls and rises arrives again. The warning stays on while
// any unacknowledged fault remains; with sound off it shows without sounding, and Silence ends it
// in both cases.
INSTANTIATE_TEST_SUITE_P(
    Sequences, FaultWarningSequenceTest,
    ::testing::Values(
        SequenceCase{"a_further_fault_starts_it_again",
                     {Feed({kBit, kLine1}, 2, true, 1), Do(Act::kAck, false, false, 1),
                      Feed({kBit, kLine1}, 0, false, 1), Feed({kBit, kLine1, kAc2}, 1, true, 2),
                      Do(Act::kSilence, false, false, 2), Feed({kBit, kLine1, kAc2}, 0, false, 2),
                      Feed({kBit, kLine1, kAc2, kOffline3}, 1, true, 3)}},
        SequenceCase{"silence_then_ack_then_new_fault",
                     {Feed({kLine1}, 1, true, 1), Do(Act::kSilence, false, false, 1),
                      Do(Act::kAck, false, false, 1), Feed({kLine1, kLine2}, 1, true, 2),
                      Do(Act::kAck, false, false, 2)}},
        SequenceCase{"the_fault_bit_rising_starts_it",
                     {Feed({kLine1}, 1, true, 1), Do(Act::kAck, false, false, 1),
                      Feed({kLine1, kBit}, 1, true, 1), Do(Act::kAck, false, false, 1),
                      Feed({kLine1}, 0, false, 1), Feed({kLine1, kBit}, 1, true, 1)}},
        SequenceCase{"it_ends_when_what_started_it_clears",
                     {Feed({kLine1}, 1, true, 1), Do(Act::kAck, false, false, 1),
                      Feed({kLine1, kLine2}, 1, true, 2), Feed({kLine1}, 0, false, 1),
                      Feed({}, 0, false, 0)}},
        SequenceCase{"it_stays_while_one_new_fault_stays",
                     {Feed({kLine1, kLine2}, 2, true, 2), Feed({kLine2}, 0, true, 1),
                      Feed({kLine2, kBit}, 1, true, 1)}},
        SequenceCase{"the_bit_alone_counts_one",
                     {Feed({kBit}, 1, true, 1), Feed({kBit, kLine1, kLine2}, 2, true, 2),
                      Feed({kLine1, kLine2}, 0, true, 2), Feed({kBit}, 1, true, 1)}},
        SequenceCase{"sound_off_follows_the_warning_silently",
                     {Do(Act::kSoundOff, false, false, 0),
                      {Act::kFeed, With({kLine1}), 1, true, false, 1},
                      Do(Act::kSoundOn, true, true, 1),
                      Do(Act::kSoundOff, true, false, 1),
                      Do(Act::kSilence, false, false, 1),
                      Do(Act::kSoundOn, false, false, 1),
                      Feed({kLine1, kAc2}, 1, true, 2)}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qavo
