/*
 * Tests the audio priority editor's logic against a SystemModel: how each host's rows map to slots
 * of the audio priority block, how rows are named and ranked, and how a rank list opens, commits
 * or is dropped. Edits go only to the logic's copy of the block. WriteBack stores that copy in the
 * model image, and CancelQuestion asks only after a commit. A rank shows as the stored byte plus
 * one, and a commit stores the chosen list index, so index 10 is stored as 10 and shows as "11".
 */
#include "editors/audio_pri_logic.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "model/system_model.h"

namespace qavo {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

using Logic = AudioPriLogic;
// The rank column is the only column whose double click opens a list.
constexpr int kRank = Logic::kPriorityColumn;

class AudioPriLogicTest : public ::testing::Test {
  protected:
    // Sets the console count and the types of the first types.size() consoles. An empty `types`
    // leaves the stored types as they are.
    void SetPaging(unsigned count, std::vector<uint8_t> types = {}) {
        model.image.Set(fields::paging_count, count);
        for (unsigned k = 0; k < types.size(); ++k)
            model.image.Set(fields::paging_type, types[k], k);
    }
    // A reference into the image's block, so a test can seed bytes before it builds the Logic.
    uint8_t& Stored(unsigned slot) { return model.image.Block(kAudioPriorityBlock)[slot]; }
    std::vector<std::string> Names(const Logic& logic) const {
        std::vector<std::string> names;
        for (const AudioPriRow& row : logic.View().rows)
            names.push_back(row.name);
        return names;
    }
    std::vector<std::string> Ranks(const Logic& logic) const {
        std::vector<std::string> ranks;
        for (const AudioPriRow& row : logic.View().rows)
            ranks.push_back(row.rank);
        return ranks;
    }
    // Opens the list over row `row`'s rank, picks `index` and commits by a
    // click below the rows.
    void Edit(Logic& logic, int row, int index) {
        ASSERT_EQ(logic.DoubleClick(row, kRank), Logic::DoubleClickResult::kOpened);
        logic.Choose(index);
        logic.Click(-1, -1);
        ASSERT_FALSE(logic.View().box.has_value());
    }
    SystemModel model;
};

struct SlotCase {
    unsigned host;
    unsigned paging_count;
    std::vector<unsigned> slots;  // row by row
};

// On host 0, row 0 is slot 0, rows 1..paging_count are slots 1..paging_count, and nine fixed
// sources follow at slots 33..41. Every other host has seven rows starting at 42 + 7 * (host - 1);
// host 19 starts at 42 + 126 = 168. paging_count changes only host 0's rows.
TEST(AudioPriMapping, EveryRowOfEveryHostShowsItsOwnSlot) {
    const std::vector<SlotCase> cases = {
        {0, 0, {0, 33, 34, 35, 36, 37, 38, 39, 40, 41}},
        {0, 2, {0, 1, 2, 33, 34, 35, 36, 37, 38, 39, 40, 41}},
        {1, 0, {42, 43, 44, 45, 46, 47, 48}},
        {2, 5, {49, 50, 51, 52, 53, 54, 55}},
        {19, 32, {168, 169, 170, 171, 172, 173, 174}},
    };
    for (const SlotCase& c : cases) {
        std::vector<unsigned> slots;
        for (unsigned row = 0; row < Logic::RowCount(c.host, c.paging_count); ++row)
            slots.push_back(Logic::Slot(c.host, row, c.paging_count));
        EXPECT_EQ(slots, c.slots) << "host " << c.host << " paging_count " << c.paging_count;
    }
}

// With 32 consoles, the console slots 1..32 run straight into 33, so row and slot match. All-zero
// types name each console "Business Paging".
TEST(AudioPriMapping, ThirtyTwoConsolesUseEverySlotOfTheMainHostOnce) {
    ASSERT_EQ(Logic::RowCount(0, 32), 42u);
    for (unsigned row = 0; row < 42; ++row)
        EXPECT_EQ(Logic::Slot(0, row, 32), row) << row;
    const std::array<uint8_t, kMaxPagingConsoles> types{};
    EXPECT_EQ(Logic::SourceName(0, 32, 32, types), "Business Paging 32");
    EXPECT_EQ(Logic::SourceName(0, 33, 32, types), "QAVO audio");
    EXPECT_EQ(Logic::SourceName(0, 41, 32, types), "Line 06 audio");
}

// Widths are whole eighteenths of the width, times 1, 6 and 2. For 547, 547 / 18 = 30, so column 2
// gets 60. The rank texts show that a hex prefix is read, that "123" reads as 12 and that "" reads
// as 0.
TEST(AudioPriMapping, ColumnsAndRanksReadAsTheListHasThem) {
    EXPECT_EQ(Logic::ColumnWidth(0, 540), 30);
    EXPECT_EQ(Logic::ColumnWidth(1, 540), 180);
    EXPECT_EQ(Logic::ColumnWidth(2, 547), 60);  // whole eighteenths only
    const std::vector<std::pair<const char*, unsigned>> texts = {
        {"01", 1}, {"11", 11}, {"42", 42}, {"0x1F", 31}, {"123", 12}, {"7", 7}, {"", 0}};
    for (const auto& [text, value] : texts)
        EXPECT_EQ(Logic::ReadRank(text), value) << text;
}

TEST_F(AudioPriLogicTest, WithoutConsolesTheMainHostShowsTenSources) {
    SetPaging(0);
    Logic logic(model);
    EXPECT_THAT(Names(logic),
                ElementsAre("Emergency MIC(PTT)", "QAVO audio", "Alert audio", "Built-in BGM audio",
                            "Line 01 audio", "Line 02 audio", "Line 03 audio", "Line 04 audio",
                            "Line 05 audio", "Line 06 audio"));
    // Defaults: microphone 0, QAVO 33, alert 34, BGM and lines 35.
    EXPECT_THAT(Ranks(logic),
                ElementsAre("01", "34", "35", "36", "36", "36", "36", "36", "36", "36"));
    // The id column numbers the rows from "01" with two digits.
    EXPECT_EQ(logic.View().rows.front().id, "01");
    EXPECT_EQ(logic.View().rows.back().id, "10");
}

// Types 1, 0 and 2 read as Fire, Business and Touch. Each console is numbered by its position, and
// QAVO follows the last console.
TEST_F(AudioPriLogicTest, ConsolesAreNamedByTheirType) {
    SetPaging(3, {1, 0, 2});
    Logic logic(model);
    const std::vector<std::string> names = Names(logic);
    ASSERT_EQ(names.size(), 13u);
    EXPECT_EQ(names[1], "Fire Paging 01");
    EXPECT_EQ(names[2], "Business Paging 02");
    EXPECT_EQ(names[3], "Touch Paging 03");
    EXPECT_EQ(names[4], "QAVO audio");
}

// Host 03 is index 2, so its slots are 49..55. The stored bytes 9..15 seeded there show as 10..16.
TEST_F(AudioPriLogicTest, TheHostListOffersEveryHostAndShowsTheChosenOnesSlots) {
    model.image.Set(fields::host_count, 4);
    SetPaging(2, {1, 0});
    for (unsigned slot = 49; slot <= 55; ++slot)
        Stored(slot) = static_cast<uint8_t>(slot - 40);
    Logic logic(model);
    EXPECT_THAT(logic.View().hosts, ElementsAre("01", "02", "03", "04"));
    const std::vector<std::string> at_opening = Ranks(logic);

    logic.ChooseHost("03");
    EXPECT_EQ(logic.View().host, 2);
    EXPECT_THAT(Names(logic),
                ElementsAre("Network audio", "Line 01 audio", "Line 02 audio", "Line 03 audio",
                            "Line 04 audio", "Line 05 audio", "Line 06 audio"));
    EXPECT_THAT(Ranks(logic), ElementsAre("10", "11", "12", "13", "14", "15", "16"));

    logic.ChooseHost("01");
    // Switching away and back shows host 01's ranks unchanged.
    EXPECT_EQ(Ranks(logic), at_opening);
    // Texts naming no host leave the list as it is.
    for (const char* text : {"00", "05", "", "x"}) {
        logic.ChooseHost(text);
        EXPECT_EQ(logic.View().host, 0) << text;
    }
    // "0x2" is read as hex 2, which is host index 1.
    logic.ChooseHost("0x2");
    EXPECT_EQ(logic.View().host, 1);
}

TEST_F(AudioPriLogicTest, TheDefaultQavoRankReachesTheCopyOnlyByACommit) {
    SetPaging(1);
    Logic logic(model);
    const int qavo_row = 2;
    ASSERT_EQ(Names(logic)[qavo_row], "QAVO audio");
    ASSERT_EQ(logic.DoubleClick(qavo_row, kRank), Logic::DoubleClickResult::kOpened);
    const AudioPriBox box = *logic.View().box;
    EXPECT_EQ(box.row, qavo_row);
    // With one console there are eleven rows, and the list has eleven entries.
    EXPECT_THAT(box.entries,
                ElementsAre("01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11"));
    EXPECT_EQ(box.selected, 10);  // rank 34 is above the last entry
    EXPECT_EQ(Ranks(logic)[qavo_row], "34");
    // The copy still holds the default 33; opening the list writes nothing.
    EXPECT_EQ(logic.copy()[33], 33);

    // A second double click on the open cell keeps the list and its choice.
    logic.Choose(4);
    EXPECT_EQ(logic.DoubleClick(qavo_row, kRank), Logic::DoubleClickResult::kFocused);
    EXPECT_EQ(logic.View().box->selected, 4);
    EXPECT_EQ(logic.copy()[33], 33);
    // Choosing index 10 and committing stores 10 and shows "11".
    logic.Choose(10);

    logic.Click(-1, -1);
    EXPECT_FALSE(logic.View().box.has_value());
    EXPECT_EQ(Ranks(logic)[qavo_row], "11");
    EXPECT_EQ(logic.copy()[33], 10);
}

// Stored bytes outside the list's range, such as 149 shown as "150", must survive commits to other
// rows.
TEST_F(AudioPriLogicTest, ACommitKeepsTheStoredByteOfEveryRowNotChanged) {
    SetPaging(2);
    Stored(0) = 149;   // shows as 150
    Stored(34) = 254;  // shows as 255
    Stored(36) = 99;   // shows as 100
    std::vector<uint8_t> before(model.image.Block(kAudioPriorityBlock).begin(),
                                model.image.Block(kAudioPriorityBlock).end());
    Logic logic(model);
    EXPECT_EQ(Ranks(logic)[0], "150");
    Edit(logic, 1, 6);  // console 1 takes rank 07
    before[1] = 6;
    EXPECT_THAT(logic.copy(), ElementsAreArray(before));
    // Another edit on the same host leaves the first one standing.
    Edit(logic, 3, 0);  // QAVO audio takes rank 01
    // With two consoles, row 3 is QAVO audio, so slot 33 gets index 0.
    before[33] = 0;
    EXPECT_THAT(logic.copy(), ElementsAreArray(before));
    EXPECT_EQ(Ranks(logic)[0], "150");
}

TEST_F(AudioPriLogicTest, ClicksCommitAndDoubleClicksElsewhereDoNotOpen) {
    SetPaging(0);
    Logic logic(model);
    struct Case {
        int row;
        int column;
        Logic::DoubleClickResult result;
    };
    // These cases are ignored: the id and name columns, row 10 (past the ten rows), and (-1, -1).
    for (const Case& c :
         std::vector<Case>{{0, Logic::kIdColumn, Logic::DoubleClickResult::kIgnored},
                           {0, Logic::kNameColumn, Logic::DoubleClickResult::kIgnored},
                           {10, kRank, Logic::DoubleClickResult::kIgnored},
                           {-1, -1, Logic::DoubleClickResult::kIgnored}}) {
        EXPECT_EQ(logic.DoubleClick(c.row, c.column), c.result) << c.row << "," << c.column;
        EXPECT_FALSE(logic.View().box.has_value());
    }
    // A double click on another row's rank commits the open list first.
    ASSERT_EQ(logic.DoubleClick(1, kRank), Logic::DoubleClickResult::kOpened);
    logic.Choose(2);
    // Row 1 is QAVO (slot 33) and row 2 is alert (slot 34). Opening row 2 first commits index 2 to
    // slot 33.
    ASSERT_EQ(logic.DoubleClick(2, kRank), Logic::DoubleClickResult::kOpened);
    EXPECT_EQ(logic.copy()[33], 2);
    EXPECT_EQ(logic.View().box->row, 2);
    // A click on the name column commits too.
    logic.Choose(0);
    logic.Click(5, Logic::kNameColumn);
    EXPECT_FALSE(logic.View().box.has_value());
    EXPECT_EQ(logic.copy()[34], 0);
    // A list dropped without commit changes nothing.
    ASSERT_EQ(logic.DoubleClick(3, kRank), Logic::DoubleClickResult::kOpened);
    logic.Choose(0);
    // DropBox closes the list without a commit, so BGM keeps slot 35's default.
    logic.DropBox();
    EXPECT_EQ(Ranks(logic)[3], "36");
    EXPECT_EQ(logic.copy()[35], 35);
}

TEST_F(AudioPriLogicTest, WriteBackStoresTheCopyAndANewOpeningShowsIt) {
    model.image.Set(fields::host_count, 3);
    SetPaging(0);
    {
        Logic logic(model);
        logic.ChooseHost("03");
        Edit(logic, 0, 8);  // host 03's network audio takes rank 09
        // WriteBack is the only step here that touches model.image; the edit goes to slot 49.
        logic.WriteBack(model);
    }
    EXPECT_EQ(Stored(49), 8);
    Logic again(model);
    // A new Logic opens on host 0 whatever host was chosen before.
    EXPECT_EQ(again.View().host, 0);
    again.ChooseHost("03");
    EXPECT_EQ(Ranks(again)[0], "09");
}

TEST_F(AudioPriLogicTest, CancelAsksOnlyAfterAChange) {
    SetPaging(0);
    Logic logic(model);
    ASSERT_EQ(logic.DoubleClick(1, kRank), Logic::DoubleClickResult::kOpened);
    logic.Choose(0);
    // A choice not committed is no change: the list goes, nothing is asked.
    EXPECT_FALSE(logic.CancelQuestion(model).has_value());
    EXPECT_FALSE(logic.View().box.has_value());

    Edit(logic, 1, 0);
    const std::optional<BoxRequest> question = logic.CancelQuestion(model);
    ASSERT_TRUE(question.has_value());
    EXPECT_EQ(question->text, "Are you sure you give up the current configuration?");
    EXPECT_EQ(question->caption, "QAVO System Audio priority assignment");
    EXPECT_EQ(question->buttons, BoxButtons::kOkCancel);
    EXPECT_EQ(question->icon, BoxIcon::kWarning);
    // The kCancel answer returns false, which keeps the editor open. kOk returns true and gives
    // the copy up.
    EXPECT_FALSE(logic.CancelAnswered(BoxAnswer::kCancel));
    EXPECT_TRUE(logic.CancelAnswered(BoxAnswer::kOk));
    EXPECT_EQ(Stored(33), 33);  // giving up stores nothing

    // After a write-back the image holds the copy: no question.
    logic.WriteBack(model);
    EXPECT_FALSE(logic.CancelQuestion(model).has_value());
}

}  // namespace
}  // namespace qavo
