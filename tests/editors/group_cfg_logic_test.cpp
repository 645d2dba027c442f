/*
 * Tests the grouping editor's logic without widgets, plus the zone selector it opens.
 * GroupCfgLogic is built from a SystemModel and a code page. It keeps a working copy of the groups
 * block (block()), shows one row per group in use (ID, name, zone summary), and reports each user
 * action as a GroupCfgOutcome kind. A name editor must be opened with DoubleClick on the name
 * column before Click or Enter can commit it. WriteBack copies the working copy into the model's
 * image, committing any text still in the editor first. The fixture writes masks and
 * kNameSize-byte name slots straight into the image, so only a later Open sees them.
 */
#include "editors/group_cfg_logic.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "editors/grp_sel_logic.h"
#include "model/system_model.h"

namespace qavo {
namespace {

using ::testing::ElementsAre;
using Kind = GroupCfgOutcome::Kind;

// Each test gets its own default SystemModel. As the tests show, it has 8 groups in use, zone
// masks of 0xFF, one host, and names such as "Group 001" with 0xFF bytes after the NUL.
class GroupCfgLogicTest : public ::testing::Test {
  protected:
    // The logic reads the model when it is built, so a second Open sees what an earlier WriteBack
    // stored. With the default code page, the refusal text in the last test names windows-1252.
    GroupCfgLogic Open(const char* code_page = CodePage::kDefaultId) {
        return GroupCfgLogic(model, CodePage(code_page));
    }
    // Bypasses the logic, so the mask only takes effect in a GroupCfgLogic opened after this call.
    void SetZones(unsigned group, unsigned host, uint8_t mask) {
        model.image.Block(kGroupsBlock)[fields::group_zones.At(group, host)] = mask;
    }
    // Reads the image, not the logic's working copy, which makes it the way to check what
    // WriteBack stored.
    uint8_t ImageZones(unsigned group, unsigned host) const {
        return model.image.Block(kGroupsBlock)[fields::group_zones.At(group, host)];
    }
    // Zero-fills the whole slot before copying, so a name shorter than kNameSize ends in zeros;
    // size must not exceed kNameSize.
    void SetName(unsigned group, const void* bytes, size_t size) {
        auto slot =
            model.image.Block(kGroupsBlock).subspan(fields::group_name.At(group), kNameSize);
        std::fill(slot.begin(), slot.end(), 0);
        std::memcpy(slot.data(), bytes, size);
    }
    // Returns all kNameSize bytes, including those after the terminator, so tests can see bytes
    // that are left untouched.
    std::vector<uint8_t> NameBytes(unsigned group) const {
        auto slot =
            model.image.Block(kGroupsBlock).subspan(fields::group_name.At(group), kNameSize);
        return {slot.begin(), slot.end()};
    }
    // Opens the name editor on `row` and checks that it opened.
    static void Edit(GroupCfgLogic& logic, int row) {
        // The text is empty because no editor is open yet, so there is nothing to commit.
        const GroupCfgOutcome opened = logic.DoubleClick(row, GroupCfgLogic::kNameColumn, "");
        ASSERT_EQ(opened.kind, Kind::kOpenEditor);
        ASSERT_EQ(opened.row, row);
    }
    SystemModel model;
};

TEST_F(GroupCfgLogicTest, ListsTheGroupsInUseWithTheirColumns) {
    model.image.Set(fields::group_count, 3);
    GroupCfgLogic logic = Open();
    EXPECT_THAT(GroupCfgLogic::kHeaders, ElementsAre("ID", "NAME", "WORK PARTITION"));
    // The ID and name columns have fixed widths and the zones column takes the rest: 400 - 20 - 40
    // = 340.
    EXPECT_EQ(GroupCfgLogic::ColumnWidth(0, 400), 20);
    EXPECT_EQ(GroupCfgLogic::ColumnWidth(1, 400), 40);
    EXPECT_EQ(GroupCfgLogic::ColumnWidth(2, 400), 340);
    ASSERT_EQ(logic.rows(), 3);
    // IDs are 1-based with three digits, so row 2 shows "003".
    EXPECT_EQ(logic.text(0, 0), "001");
    EXPECT_EQ(logic.text(2, 0), "003");
    EXPECT_EQ(logic.text(2, 1), "Group 003");
    // With one host and mask 0xFF, all eight zones are listed; each host entry ends in ";  ".
    EXPECT_EQ(logic.text(0, 2), "host 01: 1,2,3,4,5,6,7,8;  ");
}

// At Open, each mask is ANDed with its host's zone_work_enable, but only for groups below
// group_count and hosts below host_count. For example, 0xFF & 0x0F = 0x0F.
TEST_F(GroupCfgLogicTest, OpeningReducesTheMasksInUseToTheEnabledZones) {
    model.image.Set(fields::host_count, 2);
    model.image.Set(fields::group_count, 2);
    model.image.Set(fields::zone_work_enable, 0x0F, 0);
    model.image.Set(fields::zone_work_enable, 0x30, 1);
    model.image.Set(fields::zone_work_enable, 0x01, 2);  // host 3 is not in use
    GroupCfgLogic logic = Open();
    struct Case {
        unsigned group, host;
        uint8_t mask;
    } cases[] = {
        {0, 0, 0x0F}, {0, 1, 0x30}, {1, 0, 0x0F},
        {1, 1, 0x30}, {0, 2, 0xFF},  // host beyond the host count: untouched
        {2, 0, 0xFF},                // group beyond the group count: untouched
    };
    // These checks read the working copy, not the image; the image keeps 0xFF until WriteBack.
    for (const Case& c : cases)
        EXPECT_EQ(logic.block()[fields::group_zones.At(c.group, c.host)], c.mask)
            << c.group << "/" << c.host;
    // Bits 0-3 of 0x0F list as zones 1-4, and bits 4-5 of 0x30 list as zones 5,6.
    EXPECT_EQ(logic.text(0, 2), "host 01: 1,2,3,4;  host 02: 5,6;  ");
    // The reduction is a change: "Cancel" right after opening asks.
    const std::optional<BoxRequest> question = logic.CancelQuestion(model);
    ASSERT_TRUE(question);
    EXPECT_EQ(question->text, "Are you sure you give up the current configuration?");
    EXPECT_EQ(question->caption, "QAVO system grouping configuration");
    EXPECT_EQ(question->buttons, BoxButtons::kOkCancel);
}

// Mask 0x05 sets bits 0 and 2, giving zones 1,3. Host 02 has mask 0, so it gets no entry. 0x80 is
// bit 7, giving zone 8.
TEST_F(GroupCfgLogicTest, SummaryLeavesOutHostsWithoutZones) {
    model.image.Set(fields::host_count, 3);
    SetZones(0, 0, 0x05);
    SetZones(0, 1, 0x00);
    SetZones(0, 2, 0x80);
    EXPECT_EQ(Open().text(0, 2), "host 01: 1,3;  host 03: 8;  ");
}

TEST_F(GroupCfgLogicTest, SummaryStopsPastOneHundredFiftyCharacters) {
    model.image.Set(fields::host_count, 20);
    const std::string host = "host 01: 1,2,3,4,5,6,7,8;  ";  // 27 characters
    ASSERT_EQ(host.size(), 27u);
    const std::string text = Open().text(0, 2);
    // Five hosts make 135 characters; the sixth goes past 150 with its zones.
    const std::string expected =
        "host 01: 1,2,3,4,5,6,7,8;  host 02: 1,2,3,4,5,6,7,8;  "
        "host 03: 1,2,3,4,5,6,7,8;  host 04: 1,2,3,4,5,6,7,8;  "
        "host 05: 1,2,3,4,5,6,7,8;  host 06: 1,2,3,4,5,6,7,8 ...";
    // The sixth host keeps its zones but ends in " ..." instead of ";  ", and hosts 07 to 20 are
    // left out.
    EXPECT_EQ(text, expected);
}

// A name must be 1 to 12 characters. The length is checked when Click commits the editor, not
// while typing.
TEST_F(GroupCfgLogicTest, NameLengthsAreCheckedAtTheCommit) {
    struct Case {
        std::string typed;
        bool stored;
    } cases[] = {
        {"", false},
        {"A", true},
        {"123456789012", true},
        {"1234567890123", false},
    };
    for (const Case& c : cases) {
        // Each case starts with no editor open. The model keeps names written back by earlier
        // cases, so `before` is read again each time.
        GroupCfgLogic logic = Open();
        const std::string before = logic.text(0, 1);
        Edit(logic, 0);
        const GroupCfgOutcome out = logic.Click(c.typed);
        if (c.stored) {
            EXPECT_EQ(out.kind, Kind::kNone) << c.typed;
            EXPECT_FALSE(logic.editing_row()) << c.typed;
            EXPECT_EQ(logic.text(0, 1), c.typed);
            // WriteBack returns no box on success. It is given empty text because Click already
            // closed the editor.
            ASSERT_FALSE(logic.WriteBack(model, ""));
            std::vector<uint8_t> bytes(c.typed.begin(), c.typed.end());
            // A stored name is zero-padded to the full slot.
            bytes.resize(kNameSize, 0);
            EXPECT_EQ(NameBytes(0), bytes) << c.typed;
        } else {
            EXPECT_EQ(out.kind, Kind::kRefused) << c.typed;
            ASSERT_TRUE(out.box);
            EXPECT_EQ(out.box->text,
                      "I'm sorry, your input is incorrect, and each group is the 12 most "
                      "effective characters.");
            EXPECT_EQ(out.box->caption, kAppTitle);
            EXPECT_EQ(out.box->buttons, BoxButtons::kOk);
            EXPECT_EQ(logic.editing_row(), 0) << c.typed;
            EXPECT_EQ(logic.text(0, 1), before);
        }
    }
}

// Enter commits and opens the editor on the next row. With three rows, row 2 wraps to row 0.
TEST_F(GroupCfgLogicTest, EnterMovesTheEditorDownAndFromTheLastRowToTheFirst) {
    model.image.Set(fields::group_count, 3);
    GroupCfgLogic logic = Open();
    Edit(logic, 1);
    GroupCfgOutcome out = logic.Enter("Lobby");
    EXPECT_EQ(out.kind, Kind::kOpenEditor);
    EXPECT_EQ(out.row, 2);
    out = logic.Enter("Stairs");
    EXPECT_EQ(out.kind, Kind::kOpenEditor);
    EXPECT_EQ(out.row, 0);
    EXPECT_EQ(logic.editing_row(), 0);
    EXPECT_EQ(logic.text(1, 1), "Lobby");
    EXPECT_EQ(logic.text(2, 1), "Stairs");
    // A refused Enter keeps the editor where it is.
    out = logic.Enter("");
    EXPECT_EQ(out.kind, Kind::kRefused);
    EXPECT_EQ(logic.editing_row(), 0);
}

// Unlike the zone reduction at Open, a committed rename alone does not make CancelQuestion ask.
TEST_F(GroupCfgLogicTest, RenamingThenCancelAsksNothing) {
    GroupCfgLogic logic = Open();
    Edit(logic, 0);
    EXPECT_EQ(logic.Click("Hall").kind, Kind::kNone);
    EXPECT_FALSE(logic.CancelQuestion(model));
}

TEST_F(GroupCfgLogicTest, DoubleClicksByColumn) {
    model.image.Set(fields::group_count, 2);
    GroupCfgLogic logic = Open();
    // The ID column and a click outside the table (-1, -1) do nothing.
    EXPECT_EQ(logic.DoubleClick(0, GroupCfgLogic::kIdColumn, "").kind, Kind::kNone);
    EXPECT_EQ(logic.DoubleClick(-1, -1, "").kind, Kind::kNone);
    Edit(logic, 0);
    // Double-clicking the row whose editor is already open only gives focus back to it.
    EXPECT_EQ(logic.DoubleClick(0, GroupCfgLogic::kNameColumn, "x").kind, Kind::kFocusEditor);
    // The zones of a group while an empty name is open: refused, no selector.
    EXPECT_EQ(logic.DoubleClick(1, GroupCfgLogic::kZonesColumn, "").kind, Kind::kRefused);
    // Opening the zones of another group first commits the open editor. "Front" is accepted, so
    // the selector opens on row 1.
    const GroupCfgOutcome out = logic.DoubleClick(1, GroupCfgLogic::kZonesColumn, "Front");
    EXPECT_EQ(out.kind, Kind::kOpenSelector);
    EXPECT_EQ(out.row, 1);
    EXPECT_EQ(logic.text(0, 1), "Front");
    // The selector gets the group's shown name as its caption and the model's host count.
    const GrpSelInput input = logic.SelectorInput(1);
    EXPECT_EQ(input.caption, "Group 002");
    EXPECT_EQ(input.host_count, 1u);
}

// SelectAll sets every host slot to 0xFF, including hosts beyond the host count, and WriteBack
// stores that as it is. Reopening then reduces only hosts in use: 0xFF & 0x03 and 0xFF & 0x80,
// while host 3 stays 0xFF.
TEST_F(GroupCfgLogicTest, SelectAllThenReopeningReducesToTheEnabledZones) {
    model.image.Set(fields::host_count, 2);
    model.image.Set(fields::zone_work_enable, 0x03, 0);
    model.image.Set(fields::zone_work_enable, 0x80, 1);
    GroupCfgLogic logic = Open();
    GrpSelLogic selector(logic.SelectorInput(0));
    selector.SelectAll();
    for (uint8_t mask : selector.selected_zones())
        EXPECT_EQ(mask, 0xFF);
    logic.SetGroupZones(0, selector.selected_zones());
    ASSERT_FALSE(logic.WriteBack(model, ""));
    for (unsigned h = 0; h < kMaxHosts; ++h)
        EXPECT_EQ(ImageZones(0, h), 0xFF) << h;
    GroupCfgLogic again = Open();
    EXPECT_EQ(again.block()[fields::group_zones.At(0, 0)], 0x03);
    EXPECT_EQ(again.block()[fields::group_zones.At(0, 1)], 0x80);
    EXPECT_EQ(again.block()[fields::group_zones.At(0, 2)], 0xFF);
    EXPECT_EQ(again.text(0, 2), "host 01: 1,2;  host 02: 8;  ");
}

// WriteBack zeroes both masks and names of every group from group_count (8) up to kMaxGroups, and
// leaves groups in use as they are.
TEST_F(GroupCfgLogicTest, WriteBackZeroesTheGroupsNotInUse) {
    ASSERT_EQ(model.image.Get(fields::group_count), 8u);
    GroupCfgLogic logic = Open();
    ASSERT_FALSE(logic.WriteBack(model, ""));
    const std::vector<uint8_t> zero(kNameSize, 0);
    for (unsigned g = 0; g < kMaxGroups; ++g) {
        const bool in_use = g < 8;
        for (unsigned h = 0; h < kMaxHosts; ++h)
            ASSERT_EQ(ImageZones(g, h), in_use ? 0xFF : 0) << g << "/" << h;
        if (in_use) {
            EXPECT_NE(NameBytes(g), zero) << g;
        } else {
            ASSERT_EQ(NameBytes(g), zero) << g;
        }
    }
    // Untouched names keep their bytes, those after the NUL included.
    EXPECT_EQ(NameBytes(0), (std::vector<uint8_t>{'G', 'r', 'o', 'u', 'p', ' ', '0', '0', '1', 0,
                                                  0xFF, 0xFF, 0xFF}));
}

// A refused WriteBack returns the refusal box and writes nothing, so the check on group 10 below
// shows no block write happened.
TEST_F(GroupCfgLogicTest, AnOpenNameEditorIsCommittedByTheWriteBack) {
    GroupCfgLogic logic = Open();
    Edit(logic, 0);
    // Refused: nothing is stored, the editor stays.
    const std::vector<uint8_t> before = NameBytes(0);
    model.image.Set(fields::zone_work_enable, 0x01, 0);  // would show if block 4 were written
    const std::optional<BoxRequest> refused = logic.WriteBack(model, "1234567890123");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->text, kGroupNameRefusalText);
    EXPECT_EQ(logic.editing_row(), 0);
    EXPECT_EQ(NameBytes(0), before);
    // Block 4 was not written: group 10 is not zeroed.
    EXPECT_NE(NameBytes(9), std::vector<uint8_t>(kNameSize, 0));
    EXPECT_EQ(ImageZones(9, 0), 0xFF);
    // Accepted: the typed name reaches the image.
    ASSERT_FALSE(logic.WriteBack(model, "Car park"));
    EXPECT_FALSE(logic.editing_row());
    std::vector<uint8_t> bytes{'C', 'a', 'r', ' ', 'p', 'a', 'r', 'k'};
    bytes.resize(kNameSize, 0);
    EXPECT_EQ(NameBytes(0), bytes);
}

// Names are decoded from the code page for display and encoded back when stored. Here the four
// stored bytes show as six UTF-8 bytes.
TEST_F(GroupCfgLogicTest, NamesGoThroughTheCodePage) {
    const uint8_t gbk[] = {0xD6, 0xD0, 0xCE, 0xC4};  // two characters in GBK
    SetName(1, gbk, sizeof gbk);
    GroupCfgLogic logic = Open("gbk");
    EXPECT_EQ(logic.text(1, 1), "\xE4\xB8\xAD\xE6\x96\x87");
    EXPECT_EQ(logic.SelectorInput(1).caption, "\xE4\xB8\xAD\xE6\x96\x87");
    Edit(logic, 0);
    // The twelve bytes hold six characters of two bytes: a seventh is refused
    // rather than cut off when the name is stored.
    std::string six;
    for (int i = 0; i < 3; ++i)
        six += "\xE4\xB8\xAD\xE6\x96\x87";
    // Six characters of two bytes fill the 12 usable bytes; a seventh would need 14, so it is
    // refused.
    const GroupCfgOutcome seven = logic.Click(six + "\xE4\xB8\xAD");
    EXPECT_EQ(seven.kind, Kind::kRefused);
    ASSERT_TRUE(seven.box);
    EXPECT_EQ(seven.box->text, kGroupNameRefusalText);
    EXPECT_EQ(logic.Click(six).kind, Kind::kNone);
    ASSERT_FALSE(logic.WriteBack(model, ""));
    std::vector<uint8_t> expected;
    for (int i = 0; i < 3; ++i)
        expected.insert(expected.end(), gbk, gbk + sizeof gbk);
    expected.resize(kNameSize, 0);
    // The stored bytes are the four GBK bytes three times, then a single zero at the end of the
    // slot.
    EXPECT_EQ(NameBytes(0), expected);
    // Row 1 was never edited, so its bytes, with SetName's zero fill, stay exactly as set.
    EXPECT_EQ(NameBytes(1),
              (std::vector<uint8_t>{0xD6, 0xD0, 0xCE, 0xC4, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // A stored name the code page cannot read back (no terminator, bytes it
    // does not define) is neither refused nor changed when its editor is
    // opened and left untouched.
    const uint8_t odd[kNameSize] = {0x81, 0x30, 'A', 'B', 'C', 'D', 'E',
                                    'F',  'G',  'H', 'I', 'J', 'K'};
    SetName(2, odd, sizeof odd);
    GroupCfgLogic reread = Open("gbk");
    Edit(reread, 2);
    EXPECT_EQ(reread.Click(reread.text(2, 1)).kind, Kind::kNone);
    ASSERT_FALSE(reread.WriteBack(model, ""));
    // All 13 bytes come back unchanged, including the last letter where a terminator would be.
    EXPECT_EQ(NameBytes(2), std::vector<uint8_t>(odd, odd + kNameSize));
    // A character the code page cannot hold is refused; the editor stays.
    GroupCfgLogic latin = Open();
    Edit(latin, 2);
    const GroupCfgOutcome out = latin.Click("\xE4\xB8\xAD");
    EXPECT_EQ(out.kind, Kind::kRefused);
    ASSERT_TRUE(out.box);
    EXPECT_NE(out.box->text.find("windows-1252"), std::string::npos);
    EXPECT_EQ(latin.editing_row(), 2);
}

// The pending list shows available zones that are not selected, and the current list shows the
// selected ones. Host 1 has available 0x03 and selected 0x02, so zone 01 is pending and zone 02 is
// current. Host 3 is beyond host_count and is ignored.
TEST(GrpSelLogicTest, FillsBothListsFromTheMasks) {
    GrpSelInput input;
    input.caption = "Hall";
    input.host_count = 2;
    input.selected_zones[0] = 0x02;
    input.available_zones[0] = 0x03;
    input.available_zones[1] = 0x80;
    input.available_zones[2] = 0xFF;  // beyond the host count
    GrpSelLogic logic(input);
    EXPECT_EQ(logic.caption(), "Hall");
    EXPECT_THAT(logic.pending(),
                ElementsAre(GrpSelRow{"01", "zone 01"}, GrpSelRow{"02", "zone 08"}));
    EXPECT_THAT(logic.current(), ElementsAre(GrpSelRow{"01", "zone 02"}));
}

// The available zones are four for host 1 and one for host 2. Each case starts from a fresh
// selector with nothing selected.
TEST(GrpSelLogicTest, MovesZonesBetweenTheLists) {
    GrpSelInput input;
    input.host_count = 2;
    input.available_zones[0] = 0x0F;
    input.available_zones[1] = 0x01;
    struct Case {
        const char* what;
        void (*act)(GrpSelLogic&);
        uint8_t host1, host2;
    } cases[] = {
        {"> without a selection moves the first", [](GrpSelLogic& l) { l.MoveRight({}); }, 0x01, 0},
        {"> with rows 1 and 4",
         [](GrpSelLogic& l) {
             // The pending rows are 0-based in host then zone order: row 1 is host 1 zone 2 (0x02)
             // and row 4 is host 2 zone 1 (0x01).
             l.MoveRight({1, 4});
         },
         0x02, 0x01},
        {"double click on a pending row", [](GrpSelLogic& l) { l.DoubleClickPending(2); }, 0x04, 0},
        {"->> then < without a selection",
         [](GrpSelLogic& l) {
             l.SelectAll();
             // MoveLeft with no rows selected moves the first current row (host 1 zone 1) back, so
             // 0xFF becomes 0xFE.
             l.MoveLeft({});
         },
         0xFE, 0xFF},
        {"->> then <<-",
         [](GrpSelLogic& l) {
             l.SelectAll();
             l.ClearAll();
         },
         0, 0},
        {"->> then double click on a current row",
         [](GrpSelLogic& l) {
             l.SelectAll();
             // Current row 4 is host 2 zone 1, so host 2's mask becomes 0xFE.
             l.DoubleClickCurrent(4);
         },
         0xFF, 0xFE},
        {"< on an empty list", [](GrpSelLogic& l) { l.MoveLeft({}); }, 0, 0},
    };
    for (const Case& c : cases) {
        GrpSelLogic logic(input);
        c.act(logic);
        EXPECT_EQ(logic.selected_zones()[0], c.host1) << c.what;
        EXPECT_EQ(logic.selected_zones()[1], c.host2) << c.what;
        // Whatever moves, the two lists together still hold the five available zones.
        EXPECT_EQ(logic.pending().size() + logic.current().size(), 5u) << c.what;
    }
}

}  // namespace
}  // namespace qavo
