// The state list lines and the host detail dialog's texts, colours and
// relay states, decided without widgets.
#include "console/state_logic.h"

#include <gtest/gtest.h>

#include "model/fault_watch.h"

namespace qavo {
namespace {

constexpr const char* kSep = "  |  ";

// Builds the expected host detail line: the items joined by kSep, then eight spaces and "..."
// appended after the last item. With no items the result is only that trailer.
std::string Join(std::initializer_list<const char*> items) {
    std::string text;
    for (const char* item : items) {
        if (!text.empty()) text += kSep;
        text += item;
    }
    return text + "        ...";
}

TEST(StateListText, HostLinesFollowTheStateAndTheFittedEquipment) {
    struct Case {
        const char* what;
        unsigned host;
        uint8_t state;
        uint8_t config;
        std::string detail;
    };
    // Each case gives a host index (0 is the main host), a state byte and a config byte. Worked
    // example: main host config 0x0A keeps the DC supply and spare amplifier fitted, so state 0x00
    // reads "fault" for both. Config 0x01 lacks those bits, so both read "none". The main host
    // shows seven items, expansion hosts five.
    const Case cases[] = {
        {"main host all good", 0, 0xFF, 0x0B,
         Join({"Device online: online", "AC power: normal", "DC power: normal",
               "MIC state of emergency(PTT): normal", "Main amplifier: normal",
               "Spare amplifier: normal", "SD card online: normal"})},
        {"main host all bad, equipment fitted", 0, 0x00, 0x0A,
         Join({"Device online: offline", "AC power: fault", "DC power: fault",
               "MIC state of emergency(PTT): fault", "Main amplifier: fault",
               "Spare amplifier: fault", "SD card online: fault"})},
        {"main host without DC supply or spare amplifier", 0, 0x00, 0x01,
         Join({"Device online: offline", "AC power: fault", "DC power: none",
               "MIC state of emergency(PTT): fault", "Main amplifier: fault",
               "Spare amplifier: none", "SD card online: fault"})},
        // The expansion hosts' fitted bits mean nothing on the main host.
        {"main host with the expansion bits", 0, 0x00, 0x60,
         Join({"Device online: offline", "AC power: fault", "DC power: none",
               "MIC state of emergency(PTT): fault", "Main amplifier: fault",
               "Spare amplifier: none", "SD card online: fault"})},
        {"expansion host, five items", 1, 0x41, 0x60,
         Join({"Device online: online", "AC power: normal", "DC power: fault",
               "Main amplifier: fault", "Spare amplifier: fault"})},
        {"expansion host without DC supply or spare amplifier", 4, 0x00, 0x00,
         Join({"Device online: offline", "AC power: fault", "DC power: none",
               "Main amplifier: fault", "Spare amplifier: none"})},
        {"expansion host with the main host's bits", 19, 0x00, 0x0A,
         Join({"Device online: offline", "AC power: fault", "DC power: none",
               "Main amplifier: fault", "Spare amplifier: none"})},
        // A good bit shows normal whether or not the equipment is fitted;
        // the PTT and SD card bits are not shown for expansion hosts.
        {"expansion host good, nothing fitted", 2, 0x1B, 0x00,
         Join({"Device online: offline", "AC power: normal", "DC power: normal",
               "Main amplifier: normal", "Spare amplifier: normal"})},
    };
    // The case name goes into the failure message so a failing row can be found in the table.
    for (const Case& c : cases) {
        EXPECT_EQ(HostDetailText(c.host, c.state, c.config), c.detail) << c.what;
    }
}

TEST(StateListText, PagingLinesShowOnlineFaultAndType) {
    struct Case {
        uint8_t state;
        uint8_t type;
        const char* detail;
    };
    // The online and fault words follow the state byte: 0x09 and 0x01 read online and normal, 0x02
    // offline and fault, 0x03 online and fault, and 0xF4 offline and normal, so its high bits
    // change nothing. Type 0 reads remote paging, 1 fire paging, and both 2 and 0xFF read touch
    // paging.
    const Case cases[] = {
        {0x09, 0, "Device online: online  |  normal  |  remote paging"},
        {0x01, 1, "Device online: online  |  normal  |  fire paging"},
        {0x02, 2, "Device online: offline  |  fault  |  touch paging"},
        {0x03, 0xFF, "Device online: online  |  fault  |  touch paging"},
        {0xF4, 1, "Device online: offline  |  normal  |  fire paging"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PagingDetailText(c.state, c.type), c.detail)
            << int(c.state) << "/" << int(c.type);
    }
}

// The values that report a fault stand out; "none" (equipment not fitted)
// and the good values do not. The pieces make up the line's text.
TEST(StateListText, FaultValuesAreThePiecesMarkedAsFaults) {
    // Keeps only the texts of the pieces flagged as faults, in order, so each case can list the
    // values that stand out without their labels.
    const auto faults = [](const std::vector<TextPiece>& pieces) {
        std::vector<std::string> texts;
        for (const TextPiece& piece : pieces) {
            if (piece.fault) texts.push_back(piece.text);
        }
        return texts;
    };
    using Texts = std::vector<std::string>;
    struct Case {
        const char* what;
        unsigned host;
        uint8_t state;
        uint8_t config;
        Texts faults;
    };
    // With config 0x00 the main host has neither the DC supply nor the spare amplifier fitted.
    // Those read "none" and are not faults, leaving five faults instead of seven. Expansion host 3
    // with state 0xEA and config 0x60 has faults only on AC power and the spare amplifier.
    const Case hosts[] = {
        {"main host all good", 0, 0xFF, 0x0B, {}},
        {"main host all bad, fitted",
         0,
         0x00,
         0x0A,
         {"offline", "fault", "fault", "fault", "fault", "fault", "fault"}},
        {"main host all bad, nothing fitted",
         0,
         0x00,
         0x00,
         {"offline", "fault", "fault", "fault", "fault"}},
        {"expansion host, AC and spare amplifier", 3, 0xEA, 0x60, {"fault", "fault"}},
        {"expansion host offline only", 1, 0xBF, 0x00, {"offline"}},
    };
    for (const Case& c : hosts) {
        const std::vector<TextPiece> pieces = HostDetailPieces(c.host, c.state, c.config);
        EXPECT_EQ(faults(pieces), c.faults) << c.what;
        // Joining the pieces must give back HostDetailText exactly, so the split only marks faults
        // and never changes the text.
        EXPECT_EQ(JoinPieces(pieces), HostDetailText(c.host, c.state, c.config)) << c.what;
    }
    // Which item a fault belongs to: the piece before it ends with the label.
    const std::vector<TextPiece> ac = HostDetailPieces(3, 0xEA, 0x60);
    // Five pieces for two faults shows that the plain text around each fault is merged into one
    // piece: lead-in, fault, middle, fault, trailer.
    ASSERT_EQ(ac.size(), 5u);
    EXPECT_EQ(ac[0].text, "Device online: online  |  AC power: ");
    EXPECT_EQ(ac[1], (TextPiece{"fault", true}));
    EXPECT_EQ(ac[4], (TextPiece{"        ...", false}));

    // Console states, all with type 1: 0x09 has no fault, 0x02 flags both offline and fault, 0x03
    // only fault, and 0x08 only offline. "online" and "normal" are never flagged.
    const std::pair<uint8_t, Texts> consoles[] = {
        {0x09, {}}, {0x02, {"offline", "fault"}}, {0x03, {"fault"}}, {0x08, {"offline"}}};
    for (const auto& [state, expected] : consoles) {
        const std::vector<TextPiece> pieces = PagingDetailPieces(state, 1);
        EXPECT_EQ(faults(pieces), expected) << int{state};
        EXPECT_EQ(JoinPieces(pieces), PagingDetailText(state, 1)) << int{state};
    }
}

// The counts stay fixed across the cases; only the login, link and mismatch flags change which
// bands StateBands returns and in what order.
TEST(StateListBands, LostLinkThenMismatch) {
    StateSnapshot s;
    s.host_count = 3;
    s.paging_count = 1;
    s.layout_mismatch_text = "laid out for 4 hosts";
    struct Case {
        bool logged_in, link_up, mismatch;
        std::vector<BandKind> kinds;
    };
    // The lost-link band shows only while logged in with the link down. The mismatch band shows
    // whenever its flag is set, logged in or not, and comes after the lost-link band when both
    // show.
    const Case cases[] = {
        {true, true, false, {}},
        {true, false, false, {BandKind::kLinkLost}},
        {false, false, false, {}},
        {true, true, true, {BandKind::kLayoutMismatch}},
        {false, true, true, {BandKind::kLayoutMismatch}},
        {true, false, true, {BandKind::kLinkLost, BandKind::kLayoutMismatch}},
    };
    for (const Case& c : cases) {
        s.link_up = c.link_up;
        // Every case uses the same lost time, so the lost-link band's text can be compared with
        // LinkLostText(100).
        s.link_lost_at = 100;
        s.layout_mismatch = c.mismatch;
        const std::vector<Band> bands = StateBands(s, c.logged_in);
        std::vector<BandKind> kinds;
        for (const Band& band : bands) {
            kinds.push_back(band.kind);
            EXPECT_EQ(band.text, band.kind == BandKind::kLinkLost ? LinkLostText(100)
                                                                  : "laid out for 4 hosts");
        }
        EXPECT_EQ(kinds, c.kinds) << c.logged_in << c.link_up << c.mismatch;
    }
}

// Two hosts and three paging consoles with mixed states.
StateSnapshot MixedSystem() {
    StateSnapshot s;
    s.host_count = 2;
    s.paging_count = 3;
    s.host_state[0] = 0xFF;
    s.host_config[0] = 0x0B;
    // Host 2 is an expansion host with both optional units fitted (0x60). State 0x41 makes its DC
    // power and both amplifiers read as faults and gives it the fault image.
    s.host_state[1] = 0x41;
    s.host_config[1] = 0x60;
    // Console 3 has state 0x0B and type 7. Its text reads online, fault, touch paging, yet
    // BuildStateRows gives it kStateGood, so the image does not follow the text's fault word.
    s.paging_state = {0x09, 0x02, 0x0B};
    s.paging_type = {0, 1, 7};
    return s;
}

TEST(StateListRows, HostsThenConsolesWithTheirImages) {
    const StateSnapshot s = MixedSystem();
    const std::vector<StateRow> rows = BuildStateRows(s);
    // Id texts start with twenty spaces and are numbered from 01 within each group, so the
    // consoles start again at 01 after the hosts.
    const std::vector<std::pair<const char*, StateImage>> expected = {
        {"                    Host 01", kStateGood},  {"                    Host 02", kStateFault},
        {"                    Panig 01", kStateGood}, {"                    Panig 02", kStateFault},
        {"                    Panig 03", kStateGood},
    };
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].id_text, expected[i].first) << i;
        EXPECT_EQ(rows[i].image, expected[i].second) << i;
    }
    EXPECT_EQ(rows[0].detail, HostDetailText(0, 0xFF, 0x0B));
    EXPECT_EQ(rows[1].detail, HostDetailText(1, 0x41, 0x60));
    EXPECT_EQ(rows[1].pieces, HostDetailPieces(1, 0x41, 0x60));
    EXPECT_EQ(rows[3].pieces, PagingDetailPieces(0x02, 1));
    // Type 7 reads touch paging, as do 2, 9 and 0xFF in the other tests here.
    EXPECT_EQ(rows[4].detail, "Device online: online  |  fault  |  touch paging");
}

TEST(StateListRows, CountsDecideWhichLinesThereAre) {
    struct Case {
        const char* what;
        unsigned hosts;
        unsigned consoles;
        size_t host_rows;
        size_t console_rows;
    };
    // Counts above the array sizes are clipped to 20 hosts and 32 consoles. A zero count leaves
    // that group out without disturbing the other.
    const Case cases[] = {
        {"no paging consoles", 2, 0, 2, 0},
        {"no hosts", 0, 3, 0, 3},
        {"nothing", 0, 0, 0, 0},
        {"full system", 20, 32, 20, 32},
        {"counts beyond the arrays", 200, 99, 20, 32},
    };
    for (const Case& c : cases) {
        StateSnapshot s = MixedSystem();
        s.host_count = c.hosts;
        s.paging_count = c.consoles;
        const std::vector<StateRow> rows = BuildStateRows(s);
        ASSERT_EQ(rows.size(), c.host_rows + c.console_rows) << c.what;
        for (size_t i = 0; i < rows.size(); ++i) {
            const bool host_row = i < c.host_rows;
            // Rebuilds each expected id. Host rows number from 1, and console rows number from 1
            // again after the last host row, padded to two digits by %.2u.
            const unsigned number = static_cast<unsigned>(host_row ? i : i - c.host_rows) + 1;
            char id[48];
            std::snprintf(id, sizeof id, "                    %s %.2u", host_row ? "Host" : "Panig",
                          number);
            EXPECT_EQ(rows[i].id_text, id) << c.what << " row " << i;
        }
    }
}

// The lines are those of the equipment confirmed with the host: an
// editor's "OK" that was not sent neither hides nor adds a line.
TEST(StateListRows, SnapshotCountsTheConfirmedEquipment) {
    // The working image says 1 host and 5 consoles while the confirmed equipment says 3 and 2, so
    // any count taken from the image would show up as a wrong row count.
    ParamImage image;
    image.Set(fields::host_count, 1);
    image.Set(fields::paging_count, 5);
    ConfirmedEquipment confirmed;
    confirmed.hosts = 3;
    confirmed.consoles = 2;
    LiveStatus live;
    // Host index 2 exists only in the confirmed count. Its row must still be built and, with state
    // 0x00, carry the fault image.
    live.host_state[2] = 0x00;
    live.link_up = false;
    live.link_lost_at = 77;
    live.layout_mismatch = true;
    live.hosts_differ = true;
    live.reported_hosts = 4;
    const StateSnapshot s = TakeStateSnapshot(image, confirmed, live);
    EXPECT_EQ(s.host_count, 3u);
    EXPECT_EQ(s.paging_count, 2u);
    EXPECT_FALSE(s.link_up);
    EXPECT_EQ(s.link_lost_at, 77);
    EXPECT_TRUE(s.layout_mismatch);
    // The mismatch text is built from both the live report and the confirmed counts, so the
    // snapshot has to carry that text rather than only the flag.
    EXPECT_EQ(s.layout_mismatch_text, LayoutMismatchText(live, confirmed));
    const std::vector<StateRow> rows = BuildStateRows(s);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[2].image, kStateFault);
    // Confirmed counts of 99 are clipped to kMaxHosts and kMaxPagingConsoles, just as the image
    // counts are in the next test.
    confirmed.hosts = 99;
    confirmed.consoles = 99;
    EXPECT_EQ(TakeStateSnapshot(image, confirmed, live).host_count, kMaxHosts);
    EXPECT_EQ(TakeStateSnapshot(image, confirmed, live).paging_count, kMaxPagingConsoles);
}

// The two-argument TakeStateSnapshot takes the counts and console types from the image and the
// states and configs from the live status.
TEST(StateListRows, SnapshotBoundsTheCountsAndReadsTheTypes) {
    ParamImage image;
    LiveStatus live;
    image.Set(fields::host_count, 255);
    image.Set(fields::paging_count, 1000);
    // Sets the type of the last console, index 31, to 1; it must come through as fire paging in
    // the very last row.
    image.Set(fields::paging_type, 1, 31);
    live.host_state[19] = 0x80;
    live.host_config[7] = 0x60;
    live.paging_state[31] = 0x0B;
    const StateSnapshot s = TakeStateSnapshot(image, live);
    EXPECT_EQ(s.host_count, kMaxHosts);
    EXPECT_EQ(s.paging_count, kMaxPagingConsoles);
    EXPECT_EQ(s.paging_type[31], 1);
    EXPECT_EQ(s.host_state[19], 0x80);
    EXPECT_EQ(s.host_config[7], 0x60);
    const std::vector<StateRow> rows = BuildStateRows(s);
    ASSERT_EQ(rows.size(), kMaxHosts + kMaxPagingConsoles);
    // Host state 0x80 gives the good image; the view test shows the same byte on an expansion host
    // whose text reads offline.
    EXPECT_EQ(rows[19].image, kStateGood);
    EXPECT_EQ(rows.back().detail, "Device online: online  |  fault  |  fire paging");
}

// ---- host detail dialog ----

const ValueText kBlank{"", kNormalColour};
// A good or informational value: the normal colour, not bold.
ValueText Blue(const char* text) {
    return {text, kNormalColour};
}
// A fault: the fault colour, bold.
ValueText Faulty(const char* text) {
    return {text, kFaultColour, true};
}

TEST(HostDetail, GeneralValuesFollowBitsFittingAndSupervision) {
    struct Case {
        const char* what;
        unsigned host;
        uint8_t main_config;  // host_config[0]
        uint8_t config;       // host_config[host]
        uint8_t state;
        std::array<ValueText, 7> values;  // 1321, 1322, 1323, 1359, 1326, 1324, 1325
        bool main_rows_enabled;
    };
    // Supervision comes from the main host's config bit 0x01 for every host. With it clear (0x0A
    // or 0x00), fault bits read as good values, so even expansion host 19 with state 0x00 shows
    // Online and Normal. With it set (0x01), the same expansion state shows bold faults. "None"
    // marks an optional unit that is not fitted.
    const Case cases[] = {
        {"main host all good",
         0,
         0x0B,
         0x0B,
         0xFF,
         {Blue("Online"), Blue("Normal"), Blue("Normal"), Blue("Normal"), Blue("Normal"),
          Blue("Normal"), Blue("Normal")},
         true},
        {"main host all bad",
         0,
         0x0B,
         0x0B,
         0x00,
         {Faulty("Offline"), Faulty("Fault"), Faulty("Fault"), Faulty("Fault"), Faulty("Fault"),
          Faulty("Fault"), Faulty("Fault")},
         true},
        // Without supervision the general values read good, but the SD card
        // and the microphone still follow their bits (in blue).
        {"main host, supervision clear",
         0,
         0x0A,
         0x0A,
         0x00,
         {Blue("Online"), Blue("Normal"), Blue("Normal"), Blue("Normal"), Blue("Normal"),
          Blue("Fault"), Blue("Fault")},
         true},
        {"main host, supervision clear, nothing fitted",
         0,
         0x00,
         0x00,
         0x24,
         {Blue("Online"), Blue("Normal"), Blue("None"), Blue("Normal"), Blue("None"),
          Blue("Normal"), Blue("Normal")},
         true},
        {"main host, DC not fitted and its bit clear",
         0,
         0x09,
         0x09,
         0x10,
         {Faulty("Offline"), Faulty("Fault"), Blue("None"), Faulty("Fault"), Blue("Normal"),
          Faulty("Fault"), Faulty("Fault")},
         true},
        {"expansion host all bad, nothing fitted",
         1,
         0x01,
         0x00,
         0x00,
         {Faulty("Offline"), Faulty("Fault"), Blue("None"), Faulty("Fault"), Blue("None"), kBlank,
          kBlank},
         false},
        {"expansion host all good, fitted",
         5,
         0x01,
         0x60,
         0x5B,
         {Blue("Online"), Blue("Normal"), Blue("Normal"), Blue("Normal"), Blue("Normal"), kBlank,
          kBlank},
         false},
        {"expansion host, fitted, faults, supervision clear",
         19,
         0x00,
         0x60,
         0x00,
         {Blue("Online"), Blue("Normal"), Blue("Normal"), Blue("Normal"), Blue("Normal"), kBlank,
          kBlank},
         false},
        // The expansion host's own bits 5 and 6 say what is fitted.
        {"expansion host with the main host's fitted bits",
         2,
         0x01,
         0x0A,
         0x00,
         {Faulty("Offline"), Faulty("Fault"), Blue("None"), Faulty("Fault"), Blue("None"), kBlank,
          kBlank},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostDetailInput in;
        in.host = c.host;
        in.main_host_config = c.main_config;
        in.host_config = c.config;
        in.host_state = c.state;
        const HostDetail d = BuildHostDetail(in);
        for (size_t i = 0; i < 7; ++i) {
            EXPECT_EQ(d.general[i].value, c.values[i]) << kGeneralRows[i].value_id;
            // Only the SD card and PTT rows depend on the host. They are enabled on the main host
            // alone, while every other general row stays enabled.
            const bool main_only = i == kSdCardRow || i == kPttRow;
            EXPECT_EQ(d.general[i].enabled, !main_only || c.main_rows_enabled)
                << kGeneralRows[i].value_id;
        }
    }
}

TEST(HostDetail, CaptionAndRowLabels) {
    // The caption numbers hosts from 1 with two digits, so index 0 gives 01 and index 19 gives 20.
    EXPECT_EQ(HostDetailCaption(0), "Host 01 detailed status");
    EXPECT_EQ(HostDetailCaption(19), "Host 20 detailed status");
    HostDetailInput in;
    in.host = 6;
    EXPECT_EQ(BuildHostDetail(in).caption, "Host 07 detailed status");
    // The labels are compared character for character, spacing included, because the dialog shows
    // them unchanged.
    EXPECT_STREQ(kGeneralRows[0].label, "Device onlines status");
    EXPECT_STREQ(kGeneralRows[3].label, "Main amplifier  states");
    EXPECT_STREQ(kGeneralRows[kSdCardRow].label, "SD card status");
    EXPECT_STREQ(kGeneralRows[kPttRow].label, "Emergency microphone statu ( PTT )");
}

TEST(HostDetail, LineAndInputValues) {
    // A line value uses two bits. 1 and 2 are faults (Short, Open) in the fault colour, bold,
    // while both 0 and 3 read Normal in the normal colour.
    const std::pair<unsigned, ValueText> lines[] = {
        {0, Blue("Normal")}, {1, Faulty("Short")}, {2, Faulty("Open")}, {3, Blue("Normal")}};
    for (const auto& [value, expected] : lines)
        EXPECT_EQ(ZoneLineValue(value), expected) << value;
    // Contact inputs differ from zone lines only at 3, which reads Trigger in the trigger colour
    // and is not bold.
    const std::pair<unsigned, ValueText> inputs[] = {{0, Blue("Normal")},
                                                     {1, Faulty("Short")},
                                                     {2, Faulty("Open")},
                                                     {3, {"Trigger", kTriggerColour}}};
    for (const auto& [value, expected] : inputs)
        EXPECT_EQ(ContactInputValue(value), expected) << value;
    EXPECT_EQ(kTriggerColour, (TextColour{255, 0, 0}));
    EXPECT_EQ(kNormalColour, (TextColour{0, 0, 255}));
}

TEST(HostDetail, ZoneLinesInputsAndRelaysComeFromTheirBits) {
    struct Case {
        const char* what;
        std::array<uint8_t, 4> zone_lines;
        uint16_t contacts;
        uint8_t relays;
        std::array<const char*, 8> a, b, inputs;
        std::array<bool, 8> relay_states;
    };
    // Each zone byte holds two zones, the low nibble for the odd-numbered one. In a nibble, the
    // low two bits are line A and the next two line B. Example: 0x39 gives zone 1 nibble 9 (A = 1
    // Short, B = 2 Open) and zone 2 nibble 3 (A = 3 Normal, B = 0 Normal). Inputs take two bits
    // each from the low end, so 0x001B gives 3, 2, 1: Trigger, Open, Short. Relay bit n is relay
    // n+1, so 0xA5 sets relays 1, 3, 6 and 8.
    const Case cases[] = {
        {"nothing wrong",
         {0, 0, 0, 0},
         0x0000,
         0x00,
         {"Normal", "Normal", "Normal", "Normal", "Normal", "Normal", "Normal", "Normal"},
         {"Normal", "Normal", "Normal", "Normal", "Normal", "Normal", "Normal", "Normal"},
         {"Normal", "Normal", "Normal", "Normal", "Normal", "Normal", "Normal", "Normal"},
         {}},
        {"zone 4 line B open, input 8 triggered, relays 1 and 8",
         {0x00, 0x80, 0x00, 0x00},
         0xC000,
         0x81,
         {"Normal", "Normal", "Normal", "Normal", "Normal", "Normal", "Normal", "Normal"},
         {"Normal", "Normal", "Normal", "Open", "Normal", "Normal", "Normal", "Normal"},
         {"Normal", "Normal", "Normal", "Normal", "Normal", "Normal", "Normal", "Trigger"},
         {true, false, false, false, false, false, false, true}},
        {"every nibble position",
         {0x39, 0x6C, 0x40, 0x81},
         0x001B,
         0xA5,
         {"Short", "Normal", "Normal", "Open", "Normal", "Normal", "Short", "Normal"},
         {"Open", "Normal", "Normal", "Short", "Normal", "Short", "Normal", "Open"},
         {"Trigger", "Open", "Short", "Normal", "Normal", "Normal", "Normal", "Normal"},
         {true, false, true, false, false, true, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostDetailInput in;
        in.zone_lines = c.zone_lines;
        in.contact_inputs = c.contacts;
        in.relay_outputs = c.relays;
        const HostDetail d = BuildHostDetail(in);
        for (size_t i = 0; i < 8; ++i) {
            EXPECT_EQ(d.line_a[i].text, c.a[i]) << "zone " << i + 1;
            EXPECT_EQ(d.line_b[i].text, c.b[i]) << "zone " << i + 1;
            EXPECT_EQ(d.inputs[i].text, c.inputs[i]) << "input " << i + 1;
            // Checks every line A and input value, colour included, against the bit layout itself,
            // beyond the text-only checks above.
            EXPECT_EQ(d.line_a[i], ZoneLineValue((c.zone_lines[i / 2] >> (i % 2 * 4)) & 3));
            EXPECT_EQ(d.inputs[i], ContactInputValue((c.contacts >> (2 * i)) & 3));
        }
        EXPECT_EQ(d.relays, c.relay_states);
    }
}

TEST(HostDetail, InputTakesTheHostsFieldsAndNothingBeyondTheArrays) {
    LiveStatus live;
    live.host_config[0] = 0x01;
    live.host_state[3] = 0x5A;
    live.host_config[3] = 0x20;
    live.zone_lines[3] = {1, 2, 3, 4};
    live.contact_inputs[3] = 0xBEEF;
    live.relay_outputs[3] = 0x3C;
    // Host 3's own fields come from index 3 of each live array. The main host config still comes
    // from index 0, because supervision is read from it.
    const HostDetailInput in = TakeHostDetailInput(live, 3);
    EXPECT_EQ(in.host, 3u);
    EXPECT_EQ(in.main_host_config, 0x01);
    EXPECT_EQ(in.host_state, 0x5A);
    EXPECT_EQ(in.host_config, 0x20);
    EXPECT_EQ(in.zone_lines, (std::array<uint8_t, 4>{1, 2, 3, 4}));
    EXPECT_EQ(in.contact_inputs, 0xBEEF);
    EXPECT_EQ(in.relay_outputs, 0x3C);

    // Index kMaxHosts lies past the arrays. The input still takes the main host config, but the
    // host's own fields stay at zero.
    const HostDetailInput beyond = TakeHostDetailInput(live, kMaxHosts);
    EXPECT_EQ(beyond.main_host_config, 0x01);
    EXPECT_EQ(beyond.host_state, 0);
    EXPECT_EQ(beyond.relay_outputs, 0);
}

TEST(HostDetail, RelayByteFromTheCheckBoxes) {
    // Relay n maps to bit n-1. Passing each byte through BuildHostDetail must give back the same
    // eight check states.
    const std::pair<std::array<bool, 8>, uint8_t> cases[] = {
        {{}, 0x00},
        {{true, true, true, true, true, true, true, true}, 0xFF},
        {{true, false, false, false, false, false, false, false}, 0x01},
        {{false, false, false, false, false, false, false, true}, 0x80},
        {{true, false, true, false, false, true, false, true}, 0xA5},
    };
    for (const auto& [checked, byte] : cases) {
        EXPECT_EQ(RelayByte(checked), byte);
        HostDetailInput in;
        in.relay_outputs = byte;
        EXPECT_EQ(BuildHostDetail(in).relays, checked);  // and back
    }
}

}  // namespace
}  // namespace qavo
