/*
 * Checks the console's control logic against a small fixed system, from live host status down to
 * what the zone and group lists show and what each button queues. ZoneCellImage and BuildZoneRows
 * turn LiveStatus bytes into per-zone images. AllZonesSelection and GroupSelection turn the
 * parameter image into zone masks, bounded by the host and group counts. Rows come from a
 * ConfirmedEquipment snapshot rather than the working image. ControlPanel keeps the last clicked
 * group, the shown zones and the last sent mask across clicks and presses, and each press returns
 * an optional message box and an optional audio job.
 */
#include "console/control_logic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "link/frame.h"

namespace qavo {
namespace {

// ---- zone cell images ----

struct CellCase {
    // Test name, used as the gtest parameter name so a failing case is reported by it.
    const char* name;
    // Bit per zone of the host; a clear bit marks the zone not installed, and that wins over
    // on-air and line-fault state.
    uint8_t present;
    uint8_t on_air;
    uint8_t source;
    // Line state of the host's eight zones, two zones per byte: zone z reads byte z/2, the low
    // nibble for even z and the high nibble for odd z.
    std::array<uint8_t, 4> lines;
    unsigned zone;
    CellImage expected;
};

class ZoneCellImageTest : public ::testing::TestWithParam<CellCase> {};

TEST_P(ZoneCellImageTest, ImageFollowsLiveState) {
    const CellCase& c = GetParam();
    LiveStatus live;
    // A host other than 0, so the cases show the live arrays are indexed by the host passed in.
    const unsigned host = 4;
    live.zones_on_air[host] = c.on_air;
    live.audio_source[host] = c.source;
    live.zone_lines[host] = c.lines;
    EXPECT_EQ(ZoneCellImage(live, host, c.zone, c.present), c.expected);
}

// Sources 0x22 and 0x23 make a sounding zone show the message image, while any other source, even
// 0x00, shows plain on-air. For example, zone 2 with byte 1 = 0x01 hits its own low nibble and is
// a fault, but byte 1 = 0x80 is zone 3's nibble and leaves zone 2 idle.
INSTANTIATE_TEST_SUITE_P(
    States, ZoneCellImageTest,
    ::testing::Values(
        CellCase{"idle", 0xFF, 0, 0, {}, 0, kCellIdle},
        CellCase{"not_present", 0xFE, 0, 0, {}, 0, kCellNotInstalled},
        CellCase{"not_present_wins_over_on_air", 0x00, 0xFF, 0x22, {}, 5, kCellNotInstalled},
        CellCase{"on_air_qavo", 0xFF, 0x04, 0x22, {}, 2, kCellOnAirMessage},
        CellCase{"on_air_alert", 0xFF, 0x04, 0x23, {}, 2, kCellOnAirMessage},
        CellCase{"on_air_line_input", 0xFF, 0x04, 0x27, {}, 2, kCellOnAir},
        CellCase{"on_air_no_source", 0xFF, 0x04, 0x00, {}, 2, kCellOnAir},
        CellCase{"other_zone_on_air", 0xFF, 0x08, 0x22, {}, 2, kCellIdle},
        CellCase{"line_a_short_even_zone", 0xFF, 0, 0, {0, 0x01, 0, 0}, 2, kCellLineFault},
        CellCase{"line_b_open_odd_zone", 0xFF, 0, 0, {0, 0x80, 0, 0}, 3, kCellLineFault},
        CellCase{"fault_of_neighbour_only", 0xFF, 0, 0, {0, 0x80, 0, 0}, 2, kCellIdle},
        CellCase{"fault_of_even_neighbour", 0xFF, 0, 0, {0, 0x01, 0, 0}, 3, kCellIdle},
        CellCase{"last_zone_fault", 0xFF, 0, 0, {0, 0, 0, 0x20}, 7, kCellLineFault},
        // A zone that sounds with a line fault shows both, whichever line.
        CellCase{
            "on_air_and_line_b_open", 0xFF, 0x80, 0x25, {0, 0, 0, 0x20}, 7, kCellOnAirLineFault},
        CellCase{
            "on_air_and_line_a_short", 0xFF, 0x40, 0x00, {0, 0, 0, 0x01}, 6, kCellOnAirLineFault},
        CellCase{"message_and_both_lines",
                 0xFF,
                 0x01,
                 0x23,
                 {0x0A, 0, 0, 0},
                 0,
                 kCellOnAirMessageLineFault},
        CellCase{"qavo_and_line_b_short",
                 0xFF,
                 0x02,
                 0x22,
                 {0x40, 0, 0, 0},
                 1,
                 kCellOnAirMessageLineFault},
        CellCase{"on_air_fault_of_neighbour_only",
                 0xFF,
                 0x02,
                 0x22,
                 {0x0A, 0, 0, 0},
                 1,
                 kCellOnAirMessage},
        CellCase{"not_present_wins_over_fault",
                 0xFE,
                 0x01,
                 0x22,
                 {0x0A, 0, 0, 0},
                 0,
                 kCellNotInstalled}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- a small system: three hosts, three groups ----

void SetGroupName(ParamImage& image, unsigned g, const char* name) {
    // Points at group g's name field inside the groups block; zeroing the whole field first leaves
    // the bytes after the copied name as NULs.
    uint8_t* p = image.Block(kGroupsBlock).data() + fields::group_name.At(g);
    std::memset(p, 0, kNameSize);
    std::memcpy(p, name, std::strlen(name));
}

ParamImage SmallSystem() {
    // Hosts 0 to 2 work all eight zones, zones 0 to 3 and no zone respectively. Groups hold host 0
    // zones 0 and 1, then host 0 zone 4 with host 1 zone 0, then host 2 zone 7.
    ParamImage image;  // defaults: every zone of every host in every group
    image.Set(fields::host_count, 3);
    image.Set(fields::group_count, 3);
    image.Set(fields::zone_work_enable, 0xFF, 0);
    image.Set(fields::zone_work_enable, 0x0F, 1);
    image.Set(fields::zone_work_enable, 0x00, 2);
    const uint8_t zones[3][3] = {{0x03, 0x00, 0x00}, {0x10, 0x01, 0x00}, {0x00, 0x00, 0x80}};
    for (unsigned g = 0; g < 3; ++g) {
        for (unsigned h = 0; h < 3; ++h)
            image.Set(fields::group_zones, zones[g][h], g, h);
    }
    SetGroupName(image, 0, "Lobby");
    SetGroupName(image, 1, "Hall B");
    SetGroupName(image, 2, "Garage");
    return image;
}

// Fills the mask from its first byte, one byte per host, and leaves every later host at zero.
ZoneMask Mask(std::initializer_list<uint8_t> bytes) {
    ZoneMask mask{};
    std::copy(bytes.begin(), bytes.end(), mask.begin());
    return mask;
}

TEST(ZoneCellFaultTest, OnlyCellsWithALineFaultReportOne) {
    // Only the three line-fault images report a fault; not-installed and unknown do not, even
    // though they are not normal states.
    const std::pair<CellImage, bool> cases[] = {
        {kCellIdle, false},
        {kCellOnAir, false},
        {kCellOnAirMessage, false},
        {kCellLineFault, true},
        {kCellNotInstalled, false},
        {kCellOnAirLineFault, true},
        {kCellOnAirMessageLineFault, true},
        {kCellUnknown, false},
    };
    for (const auto& [image, fault] : cases) {
        EXPECT_EQ(CellShowsFault(image), fault) << image;
        // A row reports a fault as soon as any one of its cells does, here the second cell; a row
        // with no cells reports none.
        const ZoneRow row{0, "", {{0, "ZONE 01", kCellIdle}, {5, "ZONE 06", image}}};
        EXPECT_EQ(RowShowsFault(row), fault) << image;
    }
    EXPECT_FALSE(RowShowsFault(ZoneRow{}));
}

TEST(ControlSelectionTest, AllZonesIsTheWorkingZonesOfTheCountedHosts) {
    // zone_work_enable of hosts 3 to 19 stays 0xFF: beyond the host count.
    EXPECT_EQ(AllZonesSelection(SmallSystem()), Mask({0xFF, 0x0F, 0x00}));
}

// The masks are ORed byte by byte, so groups 0 and 1 give host 0 0x03|0x10 = 0x13. Groups at or
// past group_count (3 and 119) are skipped, and the selection is not filtered by working zones,
// since host 2 keeps 0x80.
TEST(ControlSelectionTest, GroupSelectionOrsTheSelectedGroupsOverCountedHosts) {
    ParamImage image = SmallSystem();
    image.Set(fields::group_zones, 0xFF, 1, 5);  // host 6 is not counted
    const std::vector<unsigned> one{1}, two{0, 1}, all{0, 1, 2}, beyond{2, 3, 119};
    EXPECT_EQ(GroupSelection(image, one), Mask({0x10, 0x01, 0x00}));
    EXPECT_EQ(GroupSelection(image, two), Mask({0x13, 0x01, 0x00}));
    EXPECT_EQ(GroupSelection(image, all), Mask({0x13, 0x01, 0x80}));
    EXPECT_EQ(GroupSelection(image, beyond), Mask({0x00, 0x00, 0x80}));
    EXPECT_EQ(GroupSelection(image, {}), ZoneMask{});
}

// Counts past the table sizes are clamped to kMaxHosts and kMaxGroups. With the default image
// every host works every zone and group 119 holds all of them, so both masks come out all 0xFF.
TEST(ControlSelectionTest, CountsOutOfRangeAreBounded) {
    ParamImage image;
    image.Set(fields::host_count, 200);
    image.Set(fields::group_count, 250);
    ZoneMask all;
    all.fill(0xFF);
    EXPECT_EQ(AllZonesSelection(image), all);
    const std::vector<unsigned> last{119};
    EXPECT_EQ(GroupSelection(image, last), all);
    EXPECT_EQ(BuildGroupRows(image, CodePage{}).size(), kMaxGroups);
    EXPECT_EQ(BuildZoneRows(ConfirmedEquipment::Of(image), LiveStatus{}, all, false, false).size(),
              kMaxHosts);
    // A ConfirmedEquipment built directly, not through Of, is bounded the same way.
    ConfirmedEquipment beyond;
    beyond.hosts = 200;
    EXPECT_EQ(BuildZoneRows(beyond, LiveStatus{}, all, false, false).size(), kMaxHosts);
}

TEST(ControlListTest, GroupRowsCarryNumberAndName) {
    const auto rows = BuildGroupRows(SmallSystem(), CodePage{});
    ASSERT_EQ(rows.size(), 3u);
    // Ids are six spaces followed by a number padded to at least two digits, so group 120 gets a
    // three-digit id nine characters wide. A group count of 0 gives no rows.
    EXPECT_EQ(rows[0], (GroupRow{"      01", "Lobby"}));
    EXPECT_EQ(rows[2], (GroupRow{"      03", "Garage"}));

    ParamImage image;
    image.Set(fields::group_count, 120);
    EXPECT_EQ(BuildGroupRows(image, CodePage{}).back().id_text, "      120");
    image.Set(fields::group_count, 0);
    EXPECT_TRUE(BuildGroupRows(image, CodePage{}).empty());
}

// Group names are stored as 12 bytes of text at most (then a NUL, or
// whatever the 13th byte holds) in the console's code page.
struct GroupNameCase {
    const char* code_page;
    std::array<uint8_t, kNameSize> stored;
    std::string shown;  // UTF-8
};

class GroupNameTest : public ::testing::TestWithParam<GroupNameCase> {};

TEST_P(GroupNameTest, NameIsDecodedWithTheCodePage) {
    const GroupNameCase& c = GetParam();
    ParamImage image = SmallSystem();
    // Writes the whole name field, including the byte after the twelve text bytes, into group 1
    // only.
    std::copy(c.stored.begin(), c.stored.end(),
              image.Block(kGroupsBlock).begin() + fields::group_name.At(1));
    // The same stored bytes decode differently by code page, so the expected text depends on both
    // fields of the case; group 0 checks that neighbouring names are untouched.
    const auto rows = BuildGroupRows(image, CodePage(c.code_page));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1], (GroupRow{"      02", c.shown}));
    EXPECT_EQ(rows[0].name, "Lobby");
}

INSTANTIATE_TEST_SUITE_P(
    CodePages, GroupNameTest,
    ::testing::Values(
        GroupNameCase{"gbk", {0xD6, 0xD0, 0xCE, 0xC4, 0}, "\u4e2d\u6587"},
        // Twelve bytes of text; the 13th byte is not part of the name.
        GroupNameCase{
            "gbk",
            {0xD6, 0xD0, 0xCE, 0xC4, 0xD6, 0xD0, 0xCE, 0xC4, 0xD6, 0xD0, 0xCE, 0xC4, 0xD6},
            "\u4e2d\u6587\u4e2d\u6587\u4e2d\u6587"},
        GroupNameCase{"windows-1252", {'C', 'a', 'f', 0xE9, ' ', 0x80, 0}, "Caf\u00e9 \u20ac"},
        // The same bytes read in another code page give other text.
        GroupNameCase{"windows-1252", {0xD6, 0xD0, 0xCE, 0xC4, 0}, "\u00d6\u00d0\u00ce\u00c4"}));

TEST(ControlListTest, AllZonesViewListsEveryHostWithEightZones) {
    const ParamImage image = SmallSystem();
    LiveStatus live;
    live.zones_on_air[0] = 0x02;
    live.audio_source[0] = 0x22;
    live.zone_lines[1][0] = 0x04;  // host 2, zone 1, line B short
    // Non-group view: every confirmed host gets a row of all eight cells, whatever the mask. Host
    // 0 zone 1 sounds with source 0x22, hence the message image. Byte 0 of host 1 is 0x04, in zone
    // 0's low nibble, hence the line fault there.
    const auto rows =
        BuildZoneRows(ConfirmedEquipment::Of(image), live, AllZonesSelection(image), false, false);
    ASSERT_EQ(rows.size(), 3u);
    for (unsigned h = 0; h < 3; ++h) {
        EXPECT_EQ(rows[h].host, h);
        ASSERT_EQ(rows[h].cells.size(), 8u);
        for (unsigned z = 0; z < 8; ++z) {
            EXPECT_EQ(rows[h].cells[z].zone, z);
            EXPECT_EQ(rows[h].cells[z].text, "ZONE 0" + std::to_string(z + 1));
        }
    }
    // host is zero-based while host_text shows the one-based number, padded after four spaces.
    EXPECT_EQ(rows[1].host_text, "    02");
    EXPECT_EQ(rows[0].cells[0].image, kCellIdle);
    EXPECT_EQ(rows[0].cells[1].image, kCellOnAirMessage);
    EXPECT_EQ(rows[1].cells[0].image, kCellLineFault);
    EXPECT_EQ(rows[1].cells[3].image, kCellIdle);
    EXPECT_EQ(rows[1].cells[4].image, kCellNotInstalled);  // not working on host 2
    for (const ZoneCell& cell : rows[2].cells)
        EXPECT_EQ(cell.image, kCellNotInstalled);
}

TEST(ControlListTest, GroupViewPacksTheShownZonesOfHostsWithAny) {
    const ParamImage image = SmallSystem();
    LiveStatus live;
    live.zones_on_air[0] = 0x10;
    live.audio_source[0] = 0x25;
    const ConfirmedEquipment confirmed = ConfirmedEquipment::Of(image);
    // Group view packs each row to the shown zones only and drops hosts with none. Mask {0x11,
    // 0x00, 0x80} gives host 0 zones 0 and 4, no row for host 1, and host 2 zone 7. Source 0x25 on
    // zone 4 shows plain on-air.
    const auto rows = BuildZoneRows(confirmed, live, Mask({0x11, 0x00, 0x80}), true, false);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].host_text, "    01");
    EXPECT_EQ(rows[0].cells,
              (std::vector<ZoneCell>{{0, "ZONE 01", kCellIdle}, {4, "ZONE 05", kCellOnAir}}));
    // Host 3 works no zone at all: its shown zone wears the no-entry sign.
    EXPECT_EQ(rows[1].host, 2u);
    EXPECT_EQ(rows[1].host_text, "    03");
    EXPECT_EQ(rows[1].cells, (std::vector<ZoneCell>{{7, "ZONE 08", kCellNotInstalled}}));
    // With an empty mask the group view has no rows at all.
    EXPECT_TRUE(BuildZoneRows(confirmed, live, ZoneMask{}, true, false).empty());
}

// An editor's "OK" changes the working image before anything is sent: the
// list still shows the hosts and working zones the host was confirmed with.
TEST(ControlListTest, RowsFollowTheConfirmedEquipmentNotTheWorkingImage) {
    const ParamImage confirmed_image = SmallSystem();
    const ConfirmedEquipment confirmed = ConfirmedEquipment::Of(confirmed_image);
    ParamImage edited = confirmed_image;
    // Only the working copy shrinks; confirmed still holds three hosts and host 1 working 0x0F.
    edited.Set(fields::host_count, 1);
    edited.Set(fields::zone_work_enable, 0x00, 1);
    LiveStatus live;
    // 0x10 is host 2 zone 7's nibble, but that zone does not work, so not-installed hides the
    // fault.
    live.zone_lines[2][3] = 0x10;  // host 3, zone 8 (not working)
    // 0x20 sits in the high nibble of byte 1, zone 3, which is working on host 1, so it shows a
    // line fault.
    live.zone_lines[1][1] = 0x20;  // host 2, zone 4, line A open

    // The mask from the edited image covers host 0 only, yet the all-zones view still lists the
    // three confirmed hosts: in this view the mask does not limit rows.
    const auto all = BuildZoneRows(confirmed, live, AllZonesSelection(edited), false, false);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1].cells[3].image, kCellLineFault);
    EXPECT_EQ(all[1].cells[4].image, kCellNotInstalled);
    EXPECT_EQ(all[2].cells[7].image, kCellNotInstalled);

    const auto group = BuildZoneRows(confirmed, live, Mask({0x00, 0x08, 0x80}), true, false);
    ASSERT_EQ(group.size(), 2u);
    EXPECT_EQ(group[0].cells, (std::vector<ZoneCell>{{3, "ZONE 04", kCellLineFault}}));
    EXPECT_EQ(group[1].cells, (std::vector<ZoneCell>{{7, "ZONE 08", kCellNotInstalled}}));
}

// While the host does not answer no zone state is known; what is not
// there stays marked as such.
TEST(ControlListTest, LostLinkShowsEveryZoneThatIsThereAsUnknown) {
    const ParamImage image = SmallSystem();
    const ConfirmedEquipment confirmed = ConfirmedEquipment::Of(image);
    LiveStatus live;
    live.zones_on_air[0] = 0x01;
    live.audio_source[0] = 0x22;
    live.zone_lines[0][1] = 0x02;
    live.link_up = false;
    for (bool group_view : {false, true}) {
        SCOPED_TRACE(group_view);
        const auto rows =
            BuildZoneRows(confirmed, live, Mask({0xFF, 0xFF, 0xFF}), group_view, true);
        ASSERT_EQ(rows.size(), 3u);
        for (const ZoneRow& row : rows) {
            ASSERT_EQ(row.cells.size(), 8u);
            for (const ZoneCell& cell : row.cells) {
                const bool works = (confirmed.zone_work_enable[row.host] >> cell.zone) & 1u;
                EXPECT_EQ(cell.image, works ? kCellUnknown : kCellNotInstalled)
                    << row.host << "/" << cell.zone;
            }
        }
    }
    // The same status with the link up shows what the host reported.
    const auto rows = BuildZoneRows(confirmed, live, ZoneMask{}, false, false);
    EXPECT_EQ(rows[0].cells[0].image, kCellOnAirMessage);
    EXPECT_EQ(rows[0].cells[2].image, kCellLineFault);
}

TEST(ControlListTest, NarrowZoneCellsFallBackToShorterTexts) {
    // Two fallbacks per zone, with the one-based number padded to two digits.
    EXPECT_EQ(ZoneCellShortTexts(0), (std::vector<std::string>{"Z01", "01"}));
    EXPECT_EQ(ZoneCellShortTexts(7), (std::vector<std::string>{"Z08", "08"}));
    struct Case {
        std::vector<int> widths;
        int room;
        size_t expected;
    };
    const Case cases[] = {
        {{50, 25, 14}, 60, 0}, {{50, 25, 14}, 50, 0}, {{50, 25, 14}, 49, 1}, {{50, 25, 14}, 14, 2},
        {{50, 25, 14}, 3, 2},  {{50, 25, 14}, -8, 2}, {{50}, 10, 0},         {{}, 10, 0},
    };
    // Returns the first width no larger than room, and the last index when none fits, even for
    // negative room. An empty list gives 0. With {50, 25, 14} a room of 50 gives 0, 49 gives 1,
    // and 14 or 3 give 2.
    for (const Case& c : cases)
        EXPECT_EQ(FirstThatFits(c.widths, c.room), c.expected) << c.room;
}

// ---- faults out of sight ----

TEST(OutOfSightTest, CountsFaultyRowsNotWhollyVisible) {
    // Rows 28 pixels high from y = -56: row 2 starts at the top of the
    // visible part, row 5 runs from 84 to 111.
    const auto rows = [](std::initializer_list<bool> faults) {
        // Each row spans 28 pixels, from top to top + 27 inclusive, and rows follow without gaps.
        std::vector<RowPlace> places;
        int top = -56;
        for (bool fault : faults) {
            places.push_back({fault, top, top + 27});
            top += 28;
        }
        return places;
    };
    struct Case {
        const char* what;
        std::vector<RowPlace> rows;
        int height;
        OutOfSight expected;
    };
    // The visible part is 0 to height - 1. A faulty row starting above 0 counts above, and one
    // ending at or past height counts below. In "above and below", row 0 spans -56 to -29 and is
    // above, while rows 5 and 6 end at 111 and 139, past 99, and are below.
    const Case cases[] = {
        {"no faults", rows({false, false, false, false, false, false, false}), 100, {0, 0}},
        {"all in sight", rows({false, false, true, true, true}), 100, {0, 0}},
        {"above", rows({true, true, false, false}), 100, {2, 0}},
        {"cut at the bottom", rows({false, false, false, false, false, true}), 100, {0, 1}},
        {"above and below", rows({true, false, true, false, true, true, true}), 100, {1, 2}},
        {"row ends on the last pixel", rows({false, false, false, true}), 56, {0, 0}},
        {"row one pixel over", rows({false, false, false, true}), 55, {0, 1}},
        {"nothing visible", rows({true, false, true}), 0, {1, 1}},
        {"no rows", {}, 100, {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FaultsOutOfSight(c.rows, c.height), c.expected) << c.what;
}

TEST(OutOfSightTest, TextSaysHowManyAndWhere) {
    // The leading number is above when above is nonzero, otherwise below, and it alone picks host
    // or hosts; a second count is added only when both are nonzero.
    const std::pair<OutOfSight, const char*> cases[] = {
        {{0, 0}, ""},
        {{0, 1}, "1 host with faults out of sight below"},
        {{0, 2}, "2 hosts with faults out of sight below"},
        {{1, 0}, "1 host with faults out of sight above"},
        {{3, 0}, "3 hosts with faults out of sight above"},
        {{1, 2}, "1 host with faults out of sight above, 2 below"},
        {{4, 1}, "4 hosts with faults out of sight above, 1 below"},
    };
    for (const auto& [out, text] : cases)
        EXPECT_EQ(OutOfSightText(out), text) << out.above << "/" << out.below;
}

// ---- the group list ----

TEST(ControlPanelTest, GroupListClicksMoveBetweenGroupAndAllZonesViews) {
    const ParamImage image = SmallSystem();
    ControlPanel panel;
    // The all-zones view is shown by last_group -1 and group_view false.
    panel.ShowAllZones(image);
    EXPECT_EQ(panel.last_group(), -1);
    EXPECT_FALSE(panel.group_view());

    const std::vector<unsigned> none, first{0}, both{0, 2};
    // Clicking row 2 with groups 0 and 2 selected shows their ORed zones, {0x03, 0x00, 0x80}; -1
    // stands for a click on empty space.
    EXPECT_TRUE(panel.ClickGroupList(image, 2, both));
    EXPECT_EQ(panel.last_group(), 2);
    EXPECT_EQ(panel.shown_zones(), Mask({0x03, 0x00, 0x80}));

    // A row left without any selection: the view stays on the last zones.
    EXPECT_TRUE(panel.ClickGroupList(image, 1, none));
    EXPECT_EQ(panel.last_group(), 1);
    EXPECT_EQ(panel.shown_zones(), Mask({0x03, 0x00, 0x80}));

    // Empty space while a group is still selected changes nothing.
    EXPECT_FALSE(panel.ClickGroupList(image, -1, first));
    EXPECT_EQ(panel.last_group(), 1);

    // Only a click on empty space with nothing selected goes back to all zones and reports a
    // change.
    EXPECT_TRUE(panel.ClickGroupList(image, -1, none));
    EXPECT_EQ(panel.last_group(), -1);
    EXPECT_EQ(panel.shown_zones(), AllZonesSelection(image));
}

// ---- the buttons ----

struct ButtonCase {
    const char* name;
    AudioButton button;
    uint8_t flags;
    std::vector<unsigned> selected;
    // The message text expected in the warning box; the box title, buttons and icon are the same
    // in every case.
    const char* message;  // nullptr: none
    int source;           // -1: nothing sent
    // Expected job_param of the queued job, read only when source is not -1.
    int action;
    // Expected bytes after the source byte of the audio request, one per host.
    ZoneMask mask;
    // Whether the press asks the group list to clear its selection.
    bool deselect;
    // Whether the press moves the panel to the all-zones view, which also sets last_group to -1.
    bool all_zones;
};

class ControlButtonTest : public ::testing::TestWithParam<ButtonCase> {};

TEST_P(ControlButtonTest, ChecksThenQueues) {
    const ButtonCase& c = GetParam();
    const ParamImage image = SmallSystem();
    ControlPanel panel;
    const std::vector<unsigned> one{1};
    // Starts every case in group 1's view, so shown zones are {0x10, 0x01, 0x00} unless the press
    // switches views.
    panel.ClickGroupList(image, 1, one);  // start from a group view

    // Checks run in order: QAVO, alert and off first need a group selection, then QAVO and alert
    // need the emergency flag. Only passing both queues an audio job.
    const ButtonResult r = panel.Press(c.button, image, c.flags, c.selected);

    if (c.message) {
        ASSERT_TRUE(r.message.has_value());
        EXPECT_EQ(*r.message,
                  (BoxRequest{c.message, "Zones control", BoxButtons::kOk, BoxIcon::kWarning}));
    } else {
        EXPECT_FALSE(r.message.has_value());
    }
    if (c.source < 0) {
        EXPECT_FALSE(r.job.has_value());
    } else {
        ASSERT_TRUE(r.job.has_value());
        EXPECT_EQ(r.job->job_kind, JobKind::kAudioControl);
        EXPECT_EQ(r.job->job_op, AUDIO_CONTROL);
        EXPECT_EQ(r.job->job_param, c.action);
        EXPECT_EQ(r.job->audio_request[0], c.source);
        // audio_request[0] is the source, and the following bytes are the zone mask, one per host.
        EXPECT_TRUE(std::equal(c.mask.begin(), c.mask.end(), r.job->audio_request.begin() + 1));
    }
    EXPECT_EQ(r.deselect_groups, c.deselect);
    EXPECT_EQ(r.all_zones_view, c.all_zones);
    EXPECT_EQ(panel.last_group(), c.all_zones ? -1 : 1);
    EXPECT_EQ(panel.shown_zones(),
              c.all_zones ? AllZonesSelection(image) : Mask({0x10, 0x01, 0x00}));
}

const char* const kSelect = "Please select a valid group!";
const char* const kEmergency =
    "The operation is not valid. Please enter the emergency mode and try again!";
constexpr uint8_t kEmergencyOn = kFlagEmergency;

INSTANTIATE_TEST_SUITE_P(Buttons, ControlButtonTest,
                         ::testing::Values(ButtonCase{"qavo_without_groups",
                                                      AudioButton::kQavo,
                                                      kEmergencyOn,
                                                      {},
                                                      kSelect,
                                                      -1,
                                                      0,
                                                      {},
                                                      false,
                                                      false},
                                           ButtonCase{"qavo_outside_emergency",
                                                      AudioButton::kQavo,
                                                      kFlagFault,
                                                      {0, 1},
                                                      kEmergency,
                                                      -1,
                                                      0,
                                                      {},
                                                      true,
                                                      false},
                                           ButtonCase{"qavo_in_emergency",
                                                      AudioButton::kQavo,
                                                      kEmergencyOn,
                                                      {0, 1},
                                                      nullptr,
                                                      0x22,
                                                      1,
                                                      Mask({0x13, 0x01, 0x00}),
                                                      true,
                                                      true},
                                           ButtonCase{"alert_without_groups",
                                                      AudioButton::kAlert,
                                                      kEmergencyOn,
                                                      {},
                                                      kSelect,
                                                      -1,
                                                      0,
                                                      {},
                                                      false,
                                                      false},
                                           ButtonCase{"alert_outside_emergency",
                                                      AudioButton::kAlert,
                                                      0,
                                                      {2},
                                                      kEmergency,
                                                      -1,
                                                      0,
                                                      {},
                                                      true,
                                                      false},
                                           ButtonCase{"alert_in_emergency",
                                                      AudioButton::kAlert,
                                                      kEmergencyOn | kFlagFault,
                                                      {2},
                                                      nullptr,
                                                      0x23,
                                                      1,
                                                      Mask({0x00, 0x00, 0x80}),
                                                      true,
                                                      true},
                                           ButtonCase{"off_without_groups",
                                                      AudioButton::kOff,
                                                      kEmergencyOn,
                                                      {},
                                                      kSelect,
                                                      -1,
                                                      0,
                                                      {},
                                                      false,
                                                      false},
                                           ButtonCase{"off_with_groups",
                                                      AudioButton::kOff,
                                                      0,
                                                      {0, 2},
                                                      nullptr,
                                                      0x00,
                                                      0,
                                                      Mask({0x03, 0x00, 0x80}),
                                                      true,
                                                      true},
                                           ButtonCase{"line1_with_groups",
                                                      AudioButton::kLine1,
                                                      0,
                                                      {0},
                                                      nullptr,
                                                      0x25,
                                                      1,
                                                      Mask({0x03, 0x00, 0x00}),
                                                      true,
                                                      true},
                                           ButtonCase{"line6_with_groups",
                                                      AudioButton::kLine6,
                                                      kEmergencyOn,
                                                      {1},
                                                      nullptr,
                                                      0x2A,
                                                      1,
                                                      Mask({0x10, 0x01, 0x00}),
                                                      true,
                                                      true},
                                           ButtonCase{"line3_without_groups_first_time",
                                                      AudioButton::kLine3,
                                                      0,
                                                      {},
                                                      nullptr,
                                                      0x27,
                                                      2,
                                                      ZoneMask{},
                                                      false,
                                                      false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ControlButtonSequenceTest, LineWithoutGroupsResendsTheLastZoneMask) {
    const ParamImage image = SmallSystem();
    ControlPanel panel;
    const std::vector<unsigned> none, garage{2}, lobby_hall{0, 1};

    // The off press records garage's mask, {0x00, 0x00, 0x80}, as the last sent mask.
    ASSERT_TRUE(panel.Press(AudioButton::kOff, image, 0, garage).job.has_value());
    auto line = panel.Press(LineButton(2), image, 0, none).job;
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(line->job_param, kAudioStartLine);
    EXPECT_EQ(line->audio_request[0], 0x26);
    EXPECT_EQ(line->audio_request[3], 0x80);

    // A refusal for want of groups leaves the mask alone...
    EXPECT_TRUE(panel.Press(AudioButton::kQavo, image, kEmergencyOn, none).message.has_value());
    EXPECT_EQ(panel.Press(LineButton(4), image, 0, none).job->audio_request[3], 0x80);

    // ...but the selection taken before the emergency check replaces it.
    auto refused = panel.Press(AudioButton::kQavo, image, 0, lobby_hall);
    EXPECT_FALSE(refused.job.has_value());
    line = panel.Press(LineButton(5), image, 0, none).job;
    EXPECT_EQ(line->audio_request[0], 0x29);
    EXPECT_EQ(line->audio_request[1], 0x13);
    EXPECT_EQ(line->audio_request[2], 0x01);
    EXPECT_EQ(line->audio_request[3], 0x00);
}

TEST(ControlButtonSequenceTest, MaskStopsAtTheHostCount) {
    // With host_count 2 only the first two mask bytes are filled. The source byte 0x00 of off and
    // every later host byte stay zero.
    ParamImage image;  // every group holds every zone of all twenty hosts
    image.Set(fields::host_count, 2);
    const std::vector<unsigned> first{0};
    const auto job = ControlPanel().Press(AudioButton::kOff, image, 0, first).job;
    ASSERT_TRUE(job.has_value());
    AudioRequest expected{};
    expected[1] = expected[2] = 0xFF;
    EXPECT_EQ(job->audio_request, expected);
}

TEST(ControlButtonSequenceTest, NoGroupsConfiguredMeansEveryGroupButtonRefuses) {
    ParamImage image = SmallSystem();
    image.Set(fields::group_count, 0);
    ControlPanel panel;
    // With no groups configured, the group buttons get the select message even in emergency, while
    // a line button still queues kAudioStartLine with the last mask.
    for (AudioButton b : {AudioButton::kQavo, AudioButton::kAlert, AudioButton::kOff}) {
        const auto r = panel.Press(b, image, kEmergencyOn, {});
        ASSERT_TRUE(r.message.has_value());
        EXPECT_EQ(r.message->text, kSelect);
        EXPECT_FALSE(r.job.has_value());
    }
    EXPECT_EQ(panel.Press(LineButton(1), image, kEmergencyOn, {}).job->job_param, kAudioStartLine);
}

// The first argument is the number of selected rows and the second the total; only a full
// selection toggles to deselect all.
TEST(ControlRulesTest, AllZonesTogglesOnlyFromAFullSelection) {
    EXPECT_EQ(AllZonesToggle(0, 3), AllZonesAction::kSelectAll);
    EXPECT_EQ(AllZonesToggle(2, 3), AllZonesAction::kSelectAll);
    EXPECT_EQ(AllZonesToggle(3, 3), AllZonesAction::kDeselectAll);
}

TEST(ControlRulesTest, AckResetOnlyForAnUnacknowledgedFault) {
    // Over the three low bits, only 0x01 and 0x03 allow it, so bit 1 is ignored and bit 2 forbids
    // it. The second check shows the high nibble has no effect.
    for (uint8_t flags = 0; flags < 8; ++flags) {
        const bool expected = flags == 0x01 || flags == 0x03;
        EXPECT_EQ(AckResetAllowed(flags), expected) << int{flags};
        EXPECT_EQ(AckResetAllowed(flags | 0xF0), expected) << int{flags};
    }
}

TEST(ControlRulesTest, ReflashAndCellCommandJobs) {
    // A single READ_STATUS job with param 255.
    const Job reflash = ReflashJob();
    EXPECT_EQ(reflash.job_kind, JobKind::kSingle);
    EXPECT_EQ(reflash.job_op, READ_STATUS);
    EXPECT_EQ(reflash.job_param, 255);
    // The two arguments go into job_param and job_param2 in that order.
    const Job cell = CellCommandJob(4, 7);
    EXPECT_EQ(cell.job_kind, JobKind::kSingle);
    EXPECT_EQ(cell.job_op, CELL_COMMAND);
    EXPECT_EQ(cell.job_param, 4);
    EXPECT_EQ(cell.job_param2, 7);
}

}  // namespace
}  // namespace qavo
