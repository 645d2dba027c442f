/*
 * Feeds hand-built datagrams to a MessageDispatcher and checks what each one changes: the model's
 * parameter image and live status, the progress, the device list, the notes on a FakeUiBus and the
 * AutoResetEvent that completes a waiting request. Byte 0 is the code, and byte 1 set to 0 marks
 * an acknowledgement that only signals the event. Host statuses are read with the counts confirmed
 * through SetCounts; layouts that fit other counts are read as far as they go and noted. Block and
 * log chunks are taken only while ExpectBlock or BeginLogTransfer has opened a read.
 */
#include "link/message_dispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <numeric>
#include <thread>
#include <vector>

#include "link/frame.h"
#include "support/fake_ui_bus.h"

namespace qavo {
namespace {

using Bytes = std::vector<uint8_t>;
using testing::FakeUiBus;
constexpr auto kView = UiTarget::kActiveView;

class DispatcherTest : public ::testing::Test {
  protected:
    // Uses Dispatch's default second argument, under which an answer may complete the waiting
    // request (compare the explicit false and true further down).
    void Feed(const Bytes& d) { dispatcher.Dispatch(d); }
    // The counts confirmed with the host, which the status is read with.
    void SetCounts(uint32_t hosts, uint32_t consoles) {
        // The counts go into the image first and are then copied into confirmed; the dispatcher
        // reads statuses with confirmed, so setting the image alone changes nothing it reads.
        model.image.Set(fields::host_count, hosts);
        model.image.Set(fields::paging_count, consoles);
        model.confirmed = ConfirmedEquipment::Of(model.image);
    }
    // A zero wait only polls; because the event resets itself, a true answer consumes the signal,
    // so each later call sees only what came after it.
    bool Acked() { return ack.WaitFor(std::chrono::milliseconds(0)); }
    std::vector<WindowMessage> ViewNotes() const { return bus.To(kView); }

    SystemModel model;
    ProgressState progress;
    DeviceList devices;
    FakeUiBus bus;
    AutoResetEvent ack;
    // Declared after every object it is given, so all of them are constructed before it.
    MessageDispatcher dispatcher{model, progress, devices, bus, ack};
};

// BlockChunk builds code 9 with byte 1 set to 1; here byte 1 is 0, so the block bytes that follow
// are never applied.
TEST_F(DispatcherTest, AcknowledgementIsNeverRouted) {
    // Code 9 with byte 1 equal to 0 carries block bytes, but is only an acknowledgement.
    Bytes d = {9, 0, 0, 1, 0, 0, 4, 0, 0, 0, 0xAA, 0xAA, 0xAA, 0xAA};
    Feed(d);
    EXPECT_TRUE(Acked());
    EXPECT_EQ(model.image, ParamImage{});
    EXPECT_EQ(progress.progress_count, 0);
    EXPECT_TRUE(bus.notes().empty());
}

TEST_F(DispatcherTest, UnroutedCodesAreDroppedWithoutEffect) {
    // Byte 1 is 0x5A, neither 0 nor belonging to an acknowledging code, so none of these signals
    // the event.
    for (uint8_t code : {10, 12, 13, 18, 19, 100, 255}) {
        SCOPED_TRACE(int{code});
        Bytes d(64, 0x5A);
        d[0] = code;
        Feed(d);
        EXPECT_FALSE(Acked());
    }
    EXPECT_EQ(model.image, ParamImage{});
    EXPECT_EQ(model.live, LiveStatus{});
    EXPECT_TRUE(bus.notes().empty());
}

TEST_F(DispatcherTest, AcknowledgeOnlyCodesCompleteTheRequestAndNothingElse) {
    // Only these seven codes complete a request on a nonzero byte 1; the bytes after it are
    // ignored.
    for (uint8_t code : {3, 4, 6, 7, 8, 15, 16}) {
        SCOPED_TRACE(int{code});
        Feed({code, 1, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7});
        EXPECT_TRUE(Acked());
    }
    EXPECT_EQ(model.live, LiveStatus{});
    EXPECT_TRUE(bus.notes().empty());
}

TEST_F(DispatcherTest, TooShortToTellAnythingIsDropped) {
    // At least two bytes are needed, because the acknowledgement is told by byte 1.
    Feed({});
    Feed({0});
    EXPECT_FALSE(Acked());
    EXPECT_TRUE(bus.notes().empty());
}

// Fewer than two bytes is never an acknowledgement; byte 1 equal to 0 always is; otherwise only
// codes 3, 4, 6, 7, 8, 15 and 16 are.
TEST(IsAcknowledgementTest, ByteOneZeroOrACodeThatCarriesNothingElse) {
    const struct {
        Bytes datagram;
        bool acknowledgement;
    } cases[] = {
        {{}, false},
        {{0}, false},
        {{3}, false},  // an acknowledging code, but too short to tell
        {{0, 0}, true},
        {{9, 0, 0, 1, 0, 0, 4, 0, 0, 0, 0xAA}, true},  // block bytes, but byte 1 is 0
        {{255, 0}, true},
        {{3, 1}, true},
        {{4, 1}, true},
        {{6, 0x5A}, true},
        {{7, 1}, true},
        {{8, 1}, true},
        {{15, 1}, true},
        {{16, 255}, true},
        {{0, 1}, false},
        {{1, 1}, false},
        {{2, 1}, false},
        {{5, 1}, false},
        {{9, 1}, false},
        {{10, 1}, false},
        {{11, 1}, false},
        {{12, 1}, false},
        {{13, 1}, false},
        {{14, 1}, false},
        {{17, 1}, false},
        {{18, 1}, false},
        {{255, 1}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.datagram));
        EXPECT_EQ(IsAcknowledgement(c.datagram), c.acknowledgement);
    }
}

TEST_F(DispatcherTest, InputStatusCopiesFlagsAndContactsOfCountedHosts) {
    SetCounts(2, 1);
    // Byte 3 holds the flags, then each host has two little-endian bytes from byte 4: 0x00 0xC0
    // gives 0xC000, 0x09 0x00 gives 0x0009; ten bytes hold (10 - 4) / 2 = 3 hosts.
    Feed({0, 1, 0x99, kFlagFault, 0x00, 0xC0, 0x09, 0x00, 0xFF, 0xFF});
    EXPECT_EQ(model.live.system_flags, kFlagFault);
    EXPECT_EQ(model.live.contact_inputs[0], 0xC000);
    EXPECT_EQ(model.live.contact_inputs[1], 0x0009);
    // A third host's contacts: beyond the hosts held, not copied, and the
    // console notes that the host holds another configuration.
    EXPECT_EQ(model.live.contact_inputs[2], 0);
    EXPECT_TRUE(model.live.layout_mismatch);
    EXPECT_EQ(model.live.reported_hosts, 3u);
    // The flags and contacts are posted to the active view, the state icon to the navigation pane;
    // an INPUT_STATUS never completes a request.
    EXPECT_EQ(ViewNotes(), (std::vector<WindowMessage>{WM_STATUS_CHANGED, WM_FLAGS_CHANGED}));
    EXPECT_EQ(bus.To(UiTarget::kNavigationPane), std::vector<WindowMessage>{WM_STATE_ICON});
    EXPECT_FALSE(Acked());
}

TEST_F(DispatcherTest, InputStatusForOtherHostCountsKeepsItsFlagsAndContacts) {
    SetCounts(3, 1);
    // Two hosts' contacts where three are held: the flags and both hosts
    // count, and the console notes that the host holds another configuration.
    Feed({0, 1, 0, kFlagFault, 1, 0, 2, 0});
    EXPECT_EQ(model.live.system_flags, kFlagFault);
    EXPECT_EQ(model.live.contact_inputs[0], 1);
    EXPECT_EQ(model.live.contact_inputs[1], 2);
    EXPECT_TRUE(model.live.layout_mismatch);
    EXPECT_EQ(model.live.reported_hosts, 2u);
    // Four hosts' contacts: the three held are read.
    Feed({0, 1, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0});
    EXPECT_EQ(model.live.contact_inputs[2], 3);
    EXPECT_EQ(model.live.contact_inputs[3], 0);
    EXPECT_EQ(model.live.reported_hosts, 4u);
    // The layout held again: the console's own fault clears.
    Feed({0, 1, 0, 0, 1, 0, 2, 0, 3, 0});
    EXPECT_FALSE(model.live.layout_mismatch);
    EXPECT_EQ(model.live.reported_hosts, 3u);
}

struct StatusCase {
    const char* name;
    uint32_t hosts;
    uint32_t consoles;
    Bytes datagram;
    std::function<void(const LiveStatus&)> check;
    std::vector<WindowMessage> view_notes;
    // Runs after the live status is reset to defaults and before the counts are set, to place a
    // value a case must keep.
    std::function<void(LiveStatus&)> before = nullptr;
};

TEST_F(DispatcherTest, HostStatusSections) {
    const std::vector<WindowMessage> status_flags = {WM_STATUS_CHANGED, WM_FLAGS_CHANGED};
    // Byte 2 is the selector, byte 3 the flags and byte 4 a mask; the sections follow in the order
    // of its bits: 0x01 host state, 0x02 four counts, 0x04 speaker lines, 0x08 audio sources, 0x10
    // zones on air, 0x20 paging consoles, 0x40 equipment fitted.
    const std::vector<StatusCase> cases = {
        {"selector 3, host state and paging",
         4,
         4,
         {1, 1, 3, 0, 0x21, 0xC1, 0x09},
         [](const LiveStatus& l) {
             // Selector 3 names the third host and third console, index 2, and each section then
             // holds one entry for it.
             EXPECT_EQ(l.host_state[2], 0xC1);
             EXPECT_EQ(l.paging_state[2], 0x09);
             EXPECT_EQ(l.host_state[0], 0);
             EXPECT_EQ(l.paging_state[0], 0);
         },
         status_flags},
        {"selector 0, speaker lines of two hosts",
         2,
         1,
         {1, 1, 0, 0, 0x04, 1, 2, 3, 4, 5, 6, 7, 8},
         [](const LiveStatus& l) {
             // Selector 0 gives each host four line bytes: 2 hosts times 4 bytes fill
             // zone_lines[0] and [1].
             EXPECT_EQ(l.zone_lines[0], (std::array<uint8_t, 4>{1, 2, 3, 4}));
             EXPECT_EQ(l.zone_lines[1], (std::array<uint8_t, 4>{5, 6, 7, 8}));
             EXPECT_EQ(l.zone_lines[2], (std::array<uint8_t, 4>{}));
         },
         status_flags},
        {"mask 0 changes only the flags",
         2,
         1,
         {1, 1, 0, kFlagEmergency, 0x00},
         [](const LiveStatus& l) {
             // Mask 0 carries no section, and only WM_FLAGS_CHANGED is posted.
             EXPECT_EQ(l.system_flags, kFlagEmergency);
             LiveStatus expected;
             expected.system_flags = kFlagEmergency;
             EXPECT_EQ(l, expected);
         },
         {WM_FLAGS_CHANGED}},
        {"equipment fitted posts sources, status and flags",
         2,
         1,
         {1, 1, 0, 0, 0x40, 0x0B, 0x60},
         [](const LiveStatus& l) {
             EXPECT_EQ(l.host_config[0], 0x0B);
             EXPECT_EQ(l.host_config[1], 0x60);
         },
         {WM_SOURCES_CHANGED, WM_STATUS_CHANGED, WM_FLAGS_CHANGED}},
        {"every section, selector 0",
         2,
         3,
         {1,    1,    0,    0x05, 0x7F, 0xFF, 0xBF,     // host state
          3,    4,    5,    6,                          // counts
          0x12, 0,    0,    0,    0,    0x80, 0,    0,  // speaker lines
          0x22, 0x25,                                   // audio sources
          0x0F, 0xF0,                                   // zones on air
          0x09, 0x0B, 0x03,                             // paging consoles
          0x0B, 0x60},                                  // equipment fitted
         [](const LiveStatus& l) {
             // Mask 0x7F with 2 hosts and 3 consoles: 5 header bytes, 2 state, 4 counts, 8 lines,
             // 2 sources, 2 zones, 3 paging and 2 equipment, 28 bytes in all.
             EXPECT_EQ(l.system_flags, 0x05);
             EXPECT_EQ(l.host_state[0], 0xFF);
             EXPECT_EQ(l.host_state[1], 0xBF);
             EXPECT_EQ(l.qavo_message_count, 3);
             EXPECT_EQ(l.alert_message_count, 4);
             EXPECT_EQ(l.prompt_voice_count, 5);
             EXPECT_EQ(l.message_count, 6);
             EXPECT_EQ(l.zone_lines[0][0], 0x12);
             EXPECT_EQ(l.zone_lines[1][1], 0x80);
             EXPECT_EQ(l.audio_source[0], 0x22);
             EXPECT_EQ(l.audio_source[1], 0x25);
             EXPECT_EQ(l.zones_on_air[0], 0x0F);
             EXPECT_EQ(l.zones_on_air[1], 0xF0);
             EXPECT_EQ(l.paging_state[0], 0x09);
             EXPECT_EQ(l.paging_state[2], 0x03);
             EXPECT_EQ(l.paging_state[3], 0);
             EXPECT_EQ(l.host_config[1], 0x60);
         },
         {WM_SOURCES_CHANGED, WM_STATUS_CHANGED, WM_FLAGS_CHANGED}},
        {"selector 2, speaker lines keep the fourth byte",
         3,
         1,
         {1, 1, 2, 0, 0x04, 0x11, 0x22, 0x33},
         [](const LiveStatus& l) {
             // For a single selected host the lines section has three bytes, and the fourth byte
             // held keeps its 0xEE.
             EXPECT_EQ(l.zone_lines[1], (std::array<uint8_t, 4>{0x11, 0x22, 0x33, 0xEE}));
         },
         status_flags,
         [](LiveStatus& l) {
             l.zone_lines[1] = {1, 1, 1, 0xEE};
         }},
        {"selector 1, equipment still holds every host",
         3,
         1,
         {1, 1, 1, 0, 0x48, 0x22, 1, 2, 3},
         [](const LiveStatus& l) {
             // Under selector 1 the audio source is one byte for that host, while the equipment
             // section still gives one byte to each of the three hosts.
             EXPECT_EQ(l.audio_source[0], 0x22);
             EXPECT_EQ(l.host_config[0], 1);
             EXPECT_EQ(l.host_config[2], 3);
         },
         {WM_SOURCES_CHANGED, WM_STATUS_CHANGED, WM_FLAGS_CHANGED}},
        {"selector 25 names no host but a console",
         4,
         32,
         {1, 1, 25, 0x01, 0x21, 0x00, 0x0B},
         [](const LiveStatus& l) {
             // With 4 hosts held, 25 names no host: the host-state byte is present in the layout
             // but not stored, while console 25 gets paging_state[24].
             EXPECT_EQ(l.system_flags, 0x01);
             EXPECT_EQ(l.paging_state[24], 0x0B);
             EXPECT_EQ(l.host_state, (std::array<uint8_t, kMaxHosts>{}));
         },
         status_flags},
        {"selector 40 names nothing: only the flags",
         4,
         32,
         {1, 1, 40, 0x01, 0x3D, 0xAA, 1, 2, 3, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA},
         [](const LiveStatus& l) {
             EXPECT_EQ(l.system_flags, 0x01);
             EXPECT_EQ(l.qavo_message_count, 1);
             EXPECT_EQ(l.paging_state, (std::array<uint8_t, kMaxPagingConsoles>{}));
             // Sources are still posted, as mask bit 0x08 is set, although nothing was stored.
             EXPECT_EQ(l.zone_lines[19], (std::array<uint8_t, 4>{}));
         },
         {WM_SOURCES_CHANGED, WM_STATUS_CHANGED, WM_FLAGS_CHANGED}},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the defaults and an empty bus, so nothing from an earlier case is
        // counted.
        model.live.ApplyDefaults();
        if (c.before) c.before(model.live);
        SetCounts(c.hosts, c.consoles);
        bus.Clear();
        Feed(c.datagram);
        c.check(model.live);
        EXPECT_EQ(ViewNotes(), c.view_notes);
        EXPECT_EQ(bus.To(UiTarget::kNavigationPane), std::vector<WindowMessage>{WM_STATE_ICON});
    }
}

TEST_F(DispatcherTest, StatusIsReadWithTheCountsConfirmedNotTheEditorsImage) {
    SetCounts(3, 1);
    // An editor's "OK" (or an import, or a failed write) changes the image only.
    model.image.Set(fields::host_count, 4);
    model.image.Set(fields::paging_count, 2);
    // Mask 0x24 with the confirmed 3 hosts and 1 console: 5 + 12 line bytes + 1 paging byte, 18
    // bytes; the image's 4 hosts and 2 consoles would need 5 + 16 + 2 = 23.
    Bytes d = {1, 1, 0, kFlagFault, 0x04 | 0x20};
    for (int h = 0; h < 3; ++h)
        d.insert(d.end(), {0, 0, 0, 0});
    d[5 + 4 * 1 + 1] = 0x08;  // host 2, zone 3, line B open
    d.push_back(0x09);        // the one paging console
    Feed(d);
    EXPECT_EQ(model.live.system_flags, kFlagFault);
    EXPECT_EQ(model.live.ZoneLine(1, 2, SpeakerLine::kB), LineState::kOpen);
    EXPECT_EQ(model.live.paging_state[0], 0x09);
    EXPECT_FALSE(model.live.layout_mismatch);
    EXPECT_EQ(ViewNotes(), (std::vector<WindowMessage>{WM_STATUS_CHANGED, WM_FLAGS_CHANGED}));
}

struct LayoutCase {
    const char* name;
    Bytes datagram;
    std::function<void(const LiveStatus&)> check;
    bool hosts_differ;
    bool consoles_differ;
    // Checked only for the side that differs.
    unsigned reported_hosts = 0;  // where they differ
    unsigned reported_consoles = 0;
};

TEST_F(DispatcherTest, StatusLaidOutForOtherCountsIsReadAsFarAsItCanBeAndNoted) {
    // Held: 2 hosts and 1 console.
    auto lines = [](int hosts) {
        Bytes d;
        for (int h = 0; h < hosts; ++h)
            d.insert(d.end(), {0, 0, 0, static_cast<uint8_t>(0x20 + h)});
        return d;
    };
    auto join = [](std::initializer_list<Bytes> parts) {
        Bytes d;
        for (const Bytes& p : parts)
            d.insert(d.end(), p.begin(), p.end());
        return d;
    };
    const std::vector<LayoutCase> cases = {
        {"no mask: the flags alone",
         {1, 1, 0, kFlagFault},
         [](const LiveStatus& l) { EXPECT_EQ(l.system_flags, kFlagFault); },
         false,
         false},
        {"lines of three hosts", join({{1, 1, 0, kFlagFault, 0x04}, lines(3)}),
         [](const LiveStatus& l) {
             EXPECT_EQ(l.system_flags, kFlagFault);
             EXPECT_EQ(l.zone_lines[2][3], 0x22);
         },
         true, false, 3},
        {"host state, lines and equipment of four hosts",
         join({{1, 1, 0, 0, 0x45, 1, 2, 3, 4}, lines(4), {9, 9, 9, 7}}),
         [](const LiveStatus& l) {
             EXPECT_EQ(l.host_state[3], 4);
             EXPECT_EQ(l.zone_lines[3][3], 0x23);
             EXPECT_EQ(l.host_config[3], 7);
         },
         true, false, 4},
        {"paging of three consoles after two hosts' state",
         {1, 1, 0, 0, 0x21, 0xC1, 0xC2, 0x09, 0x0B, 0x0D},
         [](const LiveStatus& l) {
             EXPECT_EQ(l.host_state[1], 0xC2);
             EXPECT_EQ(l.paging_state[2], 0x0D);
         },
         false,
         true,
         0,
         3},
        {"cut inside the lines: the counts before them still count",
         {1, 1, 0, kFlagFault, 0x06, 3, 4, 5, 6, 1, 2, 3},
         [](const LiveStatus& l) {
             EXPECT_EQ(l.qavo_message_count, 3);
             EXPECT_EQ(l.message_count, 6);
             EXPECT_EQ(l.zone_lines[0], (std::array<uint8_t, 4>{}));
         },
         true,
         false,
         0},
        {"selector 4 names a host beyond those held",
         {1, 1, 4, kFlagFault, 0x04, 0x02, 0, 0},
         [](const LiveStatus& l) { EXPECT_EQ(l.zone_lines[3][0], 0x02); },
         true,
         false,
         0},
        {"selector 2 cut in its lines: the state before them counts",
         {1, 1, 2, 0, 0x05, 0x41, 1},
         [](const LiveStatus& l) {
             EXPECT_EQ(l.host_state[1], 0x41);
             EXPECT_EQ(l.zone_lines[1], (std::array<uint8_t, 4>{}));
         },
         false,
         false},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        model.live.ApplyDefaults();
        SetCounts(2, 1);
        Feed(c.datagram);
        c.check(model.live);
        EXPECT_EQ(model.live.hosts_differ, c.hosts_differ);
        EXPECT_EQ(model.live.consoles_differ, c.consoles_differ);
        // The mismatch flag is set exactly when either side differs.
        EXPECT_EQ(model.live.layout_mismatch, c.hosts_differ || c.consoles_differ);
        if (c.hosts_differ) {
            EXPECT_EQ(model.live.reported_hosts, c.reported_hosts);
        }
        if (c.consoles_differ) {
            EXPECT_EQ(model.live.reported_consoles, c.reported_consoles);
        }
    }
}

TEST_F(DispatcherTest, TheHostCountOfTheInputStatusTellsTheLayoutOfTheHostStatus) {
    SetCounts(3, 1);
    // The host has 4 hosts and 1 console; its whole status (0x7F) would
    // also fit 3 hosts and 9 consoles, but its INPUT_STATUS came first.
    Feed({0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    // Mask 0x7F with 4 hosts and 1 console: 5 + 4 + 4 + 16 + 8 + 1 + 4 = 42 bytes; 3 hosts and 9
    // consoles give 5 + 3 + 4 + 12 + 6 + 9 + 3 = 42 as well.
    Bytes d = {1, 1, 0, 0, 0x7F};
    for (int h = 0; h < 4; ++h)
        d.push_back(0xC0);            // host state
    d.insert(d.end(), {1, 1, 2, 0});  // counts
    for (int h = 0; h < 4; ++h)
        d.insert(d.end(), {0, 0, 0, 0});  // lines
    // 5 header, 4 state and 4 count bytes, then 4 line bytes for each of the three hosts before
    // it: the first byte of host 4's lines.
    d[5 + 4 + 4 + 4 * 3] = 0x02;          // host 4, zone 1, line A open
    for (int h = 0; h < 4 * 2; ++h)
        d.push_back(0);  // sources, zones on air
    d.push_back(0x09);   // paging
    for (int h = 0; h < 4; ++h)
        d.push_back(0);  // equipment
    Feed(d);
    EXPECT_EQ(model.live.ZoneLine(3, 0, SpeakerLine::kA), LineState::kOpen);
    EXPECT_EQ(model.live.paging_state[0], 0x09);
    EXPECT_TRUE(model.live.hosts_differ);
    EXPECT_EQ(model.live.reported_hosts, 4u);
    EXPECT_FALSE(model.live.consoles_differ);
}

TEST_F(DispatcherTest, HostsAndConsolesAreNotedApart) {
    SetCounts(2, 1);
    // Mask 0x20 alone: three paging bytes where one console is held.
    Feed({1, 1, 0, 0, 0x20, 1, 2, 3});  // three consoles
    EXPECT_TRUE(model.live.consoles_differ);
    // A datagram laid out by the host count alone fits: the consoles stay noted.
    Feed({0, 1, 0, 0, 0, 0, 0, 0});
    EXPECT_TRUE(model.live.layout_mismatch);
    EXPECT_FALSE(model.live.hosts_differ);
    bus.Clear();
    // One paging byte fits the single console held, so nothing differs any more and the mismatch
    // clears.
    Feed({1, 1, 0, 0, 0x20, 1});  // one console again
    EXPECT_FALSE(model.live.layout_mismatch);
    // The fault of its own went: the views and the warning hear of it.
    EXPECT_EQ(ViewNotes(), (std::vector<WindowMessage>{WM_STATUS_CHANGED, WM_FLAGS_CHANGED}));
}

TEST_F(DispatcherTest, NoLayoutEverReachesPastTheArrays) {
    SetCounts(20, 32);
    // Laid out for 200 hosts: no count up to 20 fits; only the flags count.
    Bytes d = {1, 1, 0, kFlagFault, 0x01};
    for (int h = 0; h < 200; ++h)
        d.push_back(static_cast<uint8_t>(h));
    Feed(d);
    EXPECT_EQ(model.live.system_flags, kFlagFault);
    EXPECT_EQ(model.live.host_state, (std::array<uint8_t, kMaxHosts>{}));
    EXPECT_TRUE(model.live.layout_mismatch);
    EXPECT_EQ(model.live.reported_hosts, 0u);

    // 1500 bytes under mask 0x20 is 1495 paging bytes, more than the 32 consoles held, so no
    // paging state is copied.
    Bytes p(1500, 0x33);
    p[0] = 1;
    p[1] = 1;
    p[2] = 0;
    p[4] = 0x20;
    Feed(p);
    EXPECT_EQ(model.live.paging_state[0], 0);

    // 255 hosts' contacts: the first 20 held are copied, but 255 is not kept as the reported host
    // count.
    Bytes input(4 + 2 * 255, 0x01);
    input[0] = 0;
    Feed(input);
    EXPECT_EQ(model.live.contact_inputs[19], 0x0101);
    EXPECT_EQ(model.live.reported_hosts, 0u);
}

TEST_F(DispatcherTest, RelayStatusCopiesThenCompletes) {
    SetCounts(3, 1);
    // Three relay bytes after ten header bytes, one for each of the three hosts held; a relay
    // status completes the request and posts nothing.
    Feed({2, 1, 2, 0, 0, 0, 1, 0, 0, 0, 0x05, 0x80, 0x01});
    EXPECT_TRUE(Acked());
    EXPECT_EQ(model.live.relay_outputs[0], 0x05);
    EXPECT_EQ(model.live.relay_outputs[2], 0x01);
    EXPECT_TRUE(bus.notes().empty());
    // With a single relay byte it is dropped whole: relay_outputs[0] keeps 0x05 and nothing
    // completes.
    Feed({2, 1, 2, 0, 0, 0, 1, 0, 0, 0, 0x07});  // short: nothing, not completed
    EXPECT_FALSE(Acked());
    EXPECT_EQ(model.live.relay_outputs[0], 0x05);
}

TEST_F(DispatcherTest, DeviceInfoAddsOneEntryPerAnswer) {
    Feed({5, 1, 0, 192, 168, 1, 5, 1, 2});
    EXPECT_TRUE(Acked());
    Feed({5, 1, 0, 192, 168, 1, 5, 1, 2});
    EXPECT_TRUE(Acked());
    Feed({5, 1, 1, 10, 0, 0, 1, 3, 4});  // byte 2 not 0: ignored
    EXPECT_FALSE(Acked());
    Feed({5, 1, 0, 10, 0, 0});  // too short
    EXPECT_FALSE(Acked());
    EXPECT_EQ(devices.Entries(),
              (std::vector<std::string>{"192.168.1.5 - Ver1.2", "192.168.1.5 - Ver1.2"}));
    EXPECT_EQ(bus.To(UiTarget::kFirmwareDialog),
              (std::vector<WindowMessage>{WM_DEVICE_ANNOUNCED, WM_DEVICE_ANNOUNCED}));
}

TEST_F(DispatcherTest, TheDeviceListStopsGrowingWhenFull) {
    for (size_t i = 0; i < DeviceList::kMaxEntries + 44; ++i) {
        // i's high and low bytes form the last two bytes of the address, so each entry differs: i
        // = 255 gives 127.0.0.255.
        Feed({5, 1, 0, 127, 0, static_cast<uint8_t>(i >> 8), static_cast<uint8_t>(i), 1, 0});
        EXPECT_TRUE(Acked());  // every answer still ends the discovery's wait
    }
    auto entries = devices.Entries();
    ASSERT_EQ(entries.size(), DeviceList::kMaxEntries);
    // The first announcements stay; the later ones were not kept.
    EXPECT_EQ(entries.front(), "127.0.0.0 - Ver1.0");
    EXPECT_EQ(entries.back(), "127.0.0.255 - Ver1.0");
    // Each answer beyond the limit is counted in dropped and posts no note.
    EXPECT_EQ(devices.dropped(), 44u);
    EXPECT_EQ(bus.To(UiTarget::kFirmwareDialog).size(), DeviceList::kMaxEntries);
    // Clear empties the list and resets the dropped count to 0.
    devices.Clear();
    Feed({5, 1, 0, 127, 0, 0, 7, 1, 0});
    EXPECT_EQ(devices.Entries(), std::vector<std::string>{"127.0.0.7 - Ver1.0"});
    EXPECT_EQ(devices.dropped(), 0u);
}

Bytes BlockChunk(uint8_t kind, uint8_t id, uint8_t more, uint16_t offset, const Bytes& data) {
    // Code 9, byte 1 set to 1, byte 3 the kind (1 for a read's answer, 0 for an echo of a write),
    // byte 4 the block id, byte 5 nonzero while more chunks follow, bytes 6-7 the data length and
    // 8-9 the offset, both little-endian.
    Bytes d = {9, 1, 0, kind, id, more, 0, 0, 0, 0};
    WriteLe16(&d[6], static_cast<uint16_t>(data.size()));
    WriteLe16(&d[8], offset);
    d.insert(d.end(), data.begin(), data.end());
    return d;
}

TEST_F(DispatcherTest, BlockDataCopiesStepsAndCompletesOnTheLastChunk) {
    // BeginProgress also posts notes, which Clear drops so that only the steps are counted.
    BeginProgress(progress, bus, ProgressState::kReadingParameters, 56);
    bus.Clear();
    dispatcher.ExpectBlock(kGroupsBlock);
    // More is 1: the name is copied and the progress steps, but the request is not completed.
    Feed(BlockChunk(1, kGroupsBlock, 1, 2400, {'L', 'o', 'b', 'b', 'y', 0}));
    EXPECT_EQ(model.image.GetName(fields::group_name, 0), "Lobby");
    EXPECT_FALSE(Acked());
    EXPECT_EQ(progress.progress_count, 1);
    dispatcher.ExpectBlock(kEquipmentBlock);
    // More is 0: the last chunk completes the request; bytes 0 and 1 of the equipment block are
    // the host and group counts.
    Feed(BlockChunk(1, kEquipmentBlock, 0, 0, {4, 12}));
    EXPECT_TRUE(Acked());
    EXPECT_EQ(model.image.host_count(), 4u);
    EXPECT_EQ(model.image.group_count(), 12u);
    EXPECT_EQ(progress.progress_count, 2);
    auto steps = bus.notes();
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0], (FakeUiBus::Note{UiTarget::kProgressDialog, WM_PROGRESS_STEP, false, 0}));

    // A late chunk of a read never steps the progress of a write that
    // followed it.
    BeginProgress(progress, bus, ProgressState::kWritingToHost, 4);
    Feed(BlockChunk(1, kEquipmentBlock, 0, 0, {4, 12}));
    EXPECT_EQ(progress.progress_count, 0);
}

TEST_F(DispatcherTest, BlockDataIsTakenOnlyForTheBlockBeingRead) {
    BeginProgress(progress, bus, ProgressState::kReadingParameters, 56);
    const Bytes twenty_hosts = BlockChunk(1, kEquipmentBlock, 0, 0, {20, 12});
    // -1 expects no block, and kGroupsBlock another block; in both cases the equipment chunk
    // changes nothing.
    for (int expected : {-1, int{kGroupsBlock}}) {
        SCOPED_TRACE(expected);
        dispatcher.ExpectBlock(expected);
        Feed(twenty_hosts);
        EXPECT_EQ(model.image, ParamImage{});
        EXPECT_EQ(progress.progress_count, 0);
        EXPECT_FALSE(Acked());
    }
    dispatcher.ExpectBlock(kEquipmentBlock);
    Feed(twenty_hosts);
    EXPECT_EQ(model.image.host_count(), 20u);
    dispatcher.ExpectBlock(-1);  // the read is over: a late copy changes nothing
    Feed(BlockChunk(1, kEquipmentBlock, 0, 0, {4, 12}));
    EXPECT_EQ(model.image.host_count(), 20u);
}

TEST_F(DispatcherTest, AnAnswerThatMayNotCompleteAppliesButCompletesNothing) {
    dispatcher.ExpectBlock(kEquipmentBlock);
    // False lets the chunk's data apply but stops it from signalling the event.
    dispatcher.Dispatch(BlockChunk(1, kEquipmentBlock, 0, 0, {4, 12}), false);
    EXPECT_EQ(model.image.host_count(), 4u);
    // An acknowledgement, since byte 1 is 0, that may not complete, so it does nothing.
    dispatcher.Dispatch(Bytes{10, 0, 0}, false);
    // The impedance level is applied, but no completion follows.
    dispatcher.Dispatch(Bytes{IMPEDANCE_LEVEL, 1, 0, 0, 2}, false);
    EXPECT_EQ(model.live.impedance_level, 2);
    EXPECT_FALSE(Acked());
    dispatcher.Dispatch(Bytes{10, 0, 0}, true);
    EXPECT_TRUE(Acked());
}

TEST_F(DispatcherTest, BlockDataEdgeCases) {
    BeginProgress(progress, bus, ProgressState::kReadingParameters, 56);
    dispatcher.ExpectBlock(kEquipmentBlock);
    // An echo of a write (byte 3 = 0): nothing at all.
    Feed(BlockChunk(0, kEquipmentBlock, 0, 0, {9, 9}));
    EXPECT_EQ(model.image, ParamImage{});
    EXPECT_EQ(progress.progress_count, 0);
    EXPECT_FALSE(Acked());
    // An unknown block id: nothing copied, but stepped and completed.
    dispatcher.ExpectBlock(7);
    Feed(BlockChunk(1, 7, 0, 0, {9, 9}));
    EXPECT_EQ(model.image, ParamImage{});
    EXPECT_EQ(progress.progress_count, 1);
    EXPECT_TRUE(Acked());
    // A chunk reaching past its block is cut at the block's end.
    dispatcher.ExpectBlock(kEquipmentBlock);
    // Eight bytes from offset 40: bytes 40 to 44 are written, and whatever lies past the block's
    // end is dropped.
    Feed(BlockChunk(1, kEquipmentBlock, 1, 40, {1, 2, 3, 4, 5, 6, 7, 8}));
    auto eq = model.image.Block(kEquipmentBlock);
    EXPECT_EQ(eq[40], 1);
    EXPECT_EQ(eq[44], 5);
    // A chunk starting past its block copies nothing.
    dispatcher.ExpectBlock(kReservedBlock);
    Feed(BlockChunk(1, kReservedBlock, 1, 40, {1, 2, 3}));
    EXPECT_TRUE(std::all_of(model.image.Block(kReservedBlock).begin(),
                            model.image.Block(kReservedBlock).end(), [](uint8_t b) { return !b; }));
    dispatcher.ExpectBlock(kEquipmentBlock);
    // A length that claims more bytes than the datagram holds: dropped whole.
    Bytes lying = BlockChunk(1, kEquipmentBlock, 0, 0, {7, 7});
    // The length field now claims 1000 bytes where only 2 follow.
    WriteLe16(&lying[6], 1000);
    const int steps = progress.progress_count;
    Feed(lying);
    // The host count stays as before instead of taking the chunk's 7, and neither a step nor a
    // completion follows.
    EXPECT_EQ(model.image.host_count(), 1u);
    EXPECT_EQ(progress.progress_count, steps);
    EXPECT_FALSE(Acked());
}

Bytes LogChunk(uint8_t kind, uint16_t number, uint16_t offset, const Bytes& data) {
    // Code 11, byte 3 the kind (2 for log data), bytes 4-5 the chunk number (0 marks the last),
    // 6-7 the length and 8-9 a 16-bit offset, all little-endian.
    Bytes d = {11, 1, 0, kind, 0, 0, 0, 0, 0, 0};
    WriteLe16(&d[4], number);
    WriteLe16(&d[6], static_cast<uint16_t>(data.size()));
    WriteLe16(&d[8], offset);
    d.insert(d.end(), data.begin(), data.end());
    return d;
}

TEST_F(DispatcherTest, LogDataCopiesAndTheLastChunkRebuildsTheView) {
    dispatcher.BeginLogTransfer();
    // The first bytes of the log give its record count: 2, 0, 0, 0 reads as 2 records.
    Feed(LogChunk(2, 1, 0, {2, 0, 0, 0, 6}));
    EXPECT_EQ(model.live.HostLogRecordCount(), 2u);
    EXPECT_TRUE(ViewNotes().empty());
    // Chunk number 0 is the last: the byte is placed and the view is told once that the log has
    // arrived.
    Feed(LogChunk(2, 0, 4, {7}));
    EXPECT_EQ(model.live.host_log[4], 7);
    EXPECT_EQ(ViewNotes(), std::vector<WindowMessage>{WM_HOST_LOG_RECEIVED});
    dispatcher.BeginLogTransfer();
    // Kind 0 copies nothing into the log, yet its number 0 still ends the transfer and notes the
    // view.
    Feed(LogChunk(0, 0, 0, {9, 9}));  // not log data, but the end marker still counts
    EXPECT_EQ(model.live.host_log[0], 2);
    EXPECT_EQ(ViewNotes().size(), 2u);
    EXPECT_FALSE(Acked());
}

TEST_F(DispatcherTest, LogDataIsTakenOnlyWhileTheLogIsRead) {
    const Bytes forged = LogChunk(2, 0, 0, {1, 0, 0, 0, 0x66});
    Feed(forged);  // nobody asked: the log and the view stay as they are
    // A transfer that began a second ago is already past its window, so the chunk is ignored.
    dispatcher.BeginLogTransfer(std::chrono::steady_clock::now() - std::chrono::seconds(1));
    Feed(forged);  // the read's window is over
    EXPECT_EQ(model.live.host_log, LiveStatus{}.host_log);
    EXPECT_TRUE(ViewNotes().empty());
    dispatcher.BeginLogTransfer();
    Feed(forged);
    EXPECT_EQ(model.live.HostLogRecordCount(), 1u);
    // The previous chunk's number 0 closed the transfer, so this one is not copied.
    Feed(LogChunk(2, 0, 0, {3, 0}));  // after the last chunk, nothing more
    EXPECT_EQ(model.live.HostLogRecordCount(), 1u);
}

TEST_F(DispatcherTest, LogChunksArePlacedRightInAnyOrderAroundTheWrap) {
    Bytes log(kHostLogSize);
    // The values run 1 to 255, then 0 and up again, so a chunk placed at the wrong offset shows in
    // the comparison.
    std::iota(log.begin(), log.end(), uint8_t{1});
    std::vector<Bytes> chunks;
    uint16_t number = 1;
    for (size_t offset = 0; offset < log.size(); offset += kChunkSize) {
        const size_t n = std::min(kChunkSize, log.size() - offset);
        const bool last = offset + n == log.size();
        // Numbers rise from 1, and only the final chunk carries 0.
        chunks.push_back(LogChunk(2, last ? 0 : number++, static_cast<uint16_t>(offset),
                                  Bytes(log.begin() + offset, log.begin() + offset + n)));
    }
    // Neighbours swapped all along, the two around the wrap among them;
    // after the wrap a chunk of the first half comes again (which an
    // unwrapping that follows the order would put past the area). The last
    // chunk still comes last.
    const size_t wrap = 0x10000 / kChunkSize;  // the first chunk past 65535
    std::vector<Bytes> order(chunks.begin(), chunks.end() - 1);
    for (size_t i = 0; i + 1 < order.size(); i += 2)
        std::swap(order[i], order[i + 1]);
    // Chunks wrap - 1 and wrap lie on either side of the offset wrap past 65535; after the pair
    // swaps they are swapped again, back into order.
    std::swap(order[wrap - 1], order[wrap]);
    // A chunk from before the wrap is sent again after chunks from past it.
    order.insert(order.begin() + static_cast<std::ptrdiff_t>(wrap + 1), chunks[30]);
    order.push_back(chunks.back());
    dispatcher.BeginLogTransfer();
    for (const Bytes& c : order)
        Feed(c);
    EXPECT_EQ(model.live.host_log, log);
}

TEST_F(DispatcherTest, AFullLogArrivesWholeAlthoughItsOffsetsWrap) {
    Bytes log(kHostLogSize);
    std::iota(log.begin(), log.end(), uint8_t{1});
    dispatcher.BeginLogTransfer();
    uint16_t number = 1;
    for (size_t offset = 0; offset < log.size(); offset += kChunkSize) {
        size_t n = std::min(kChunkSize, log.size() - offset);
        bool last = offset + n == log.size();
        Feed(LogChunk(2, last ? 0 : number++, static_cast<uint16_t>(offset),
                      Bytes(log.begin() + offset, log.begin() + offset + n)));
    }
    EXPECT_EQ(model.live.host_log, log);
    // The next transfer starts from offset 0 again.
    dispatcher.BeginLogTransfer();
    // A new transfer places offset 0 at the start again; byte 65536 keeps the value from the
    // transfer before.
    Feed(LogChunk(2, 0, 0, {0x55}));
    EXPECT_EQ(model.live.host_log[0], 0x55);
    EXPECT_EQ(model.live.host_log[65536], log[65536]);
}

TEST_F(DispatcherTest, LogChunkPastTheAreaIsCut) {
    dispatcher.BeginLogTransfer();
    // Offsets rise to just below the end (base 65536 after the wrap).
    Feed(LogChunk(2, 1, 60000, {1}));
    // Number 2 follows a chunk at offset 60000, so offset 4464 is taken after the wrap: 65536 +
    // 4464 = 70000.
    Feed(LogChunk(2, 2, static_cast<uint16_t>(70000 - 65536), {1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(model.live.host_log[70003], 4);
    // Bytes past the log area are dropped and the vector keeps its size.
    EXPECT_EQ(model.live.host_log.size(), kHostLogSize);
}

TEST_F(DispatcherTest, HeartbeatReplyBringsTheLinkUpOnce) {
    model.live.link_up = false;
    model.live.missed_heartbeats = 2;
    // Code 14 sets the link up, clears the missed heartbeats and posts WM_LINK_STATE with true to
    // the main window.
    Feed({14, 1});
    EXPECT_TRUE(model.live.link_up);
    EXPECT_EQ(model.live.missed_heartbeats, 0);
    EXPECT_EQ(bus.notes(),
              (std::vector<FakeUiBus::Note>{{UiTarget::kMainWindow, WM_LINK_STATE, true, 0}}));
    Feed({14, 1});
    // The link is already up, so a second reply posts nothing; a heartbeat reply never completes a
    // request.
    EXPECT_EQ(bus.notes().size(), 1u);
    EXPECT_FALSE(Acked());
}

TEST_F(DispatcherTest, ImpedanceLevelIsCappedAtFour) {
    struct Case {
        uint8_t sent;
        uint8_t kept;
    };
    for (Case c : {Case{9, 4}, Case{4, 4}, Case{2, 2}, Case{0, 0}, Case{255, 4}}) {
        // Byte 4 is the level, capped at 4: 9 and 255 are kept as 4, and 0 to 4 as sent.
        Feed({17, 1, 0, 0, c.sent});
        EXPECT_EQ(model.live.impedance_level, c.kept);
        EXPECT_TRUE(Acked());
    }
    Feed({17, 1, 0, 0});  // no level byte
    EXPECT_FALSE(Acked());
    // One note for each of the five accepted levels; the datagram without a level byte posted
    // none.
    EXPECT_EQ(bus.To(UiTarget::kSensitivityDialog).size(), 5u);
}

TEST_F(DispatcherTest, AReaderUnderTheLockNeverSeesHalfAMessage) {
    SetCounts(20, 1);
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!done) {
            // Under the model's lock every line byte of every host must equal the first, since
            // each datagram sets all of them to the same value.
            auto lock = model.Lock();
            const uint8_t first = model.live.zone_lines[0][0];
            for (const auto& host : model.live.zone_lines) {
                for (uint8_t b : host)
                    torn += (b != first);
            }
        }
    });
    for (int i = 0; i < 2000; ++i) {
        Bytes d = {1, 1, 0, 0, 0x04};
        // Mask 0x04 with 80 bytes: 4 line bytes for each of the 20 hosts held, all set to i.
        d.insert(d.end(), 80, static_cast<uint8_t>(i));
        Feed(d);
    }
    done = true;
    reader.join();
    EXPECT_EQ(torn.load(), 0);
}

}  // namespace
}  // namespace qavo
