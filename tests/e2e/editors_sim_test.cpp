// An installer edits the fire alarm reactions, the groups and the audio
// priorities against the simulated host: each "Application" leaves the
// host holding the block exactly as the console's image has it, and the
// control view lists the groups as the grouping editor left them.
#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QTableWidget>

#include "console_sim_fixture.h"
#include "editors/audio_pri.h"
#include "editors/fire_mode_cfg.h"
#include "editors/group_cfg.h"
#include "editors/grp_sel.h"
#include "editors/send_edited_blocks_logic.h"
#include "editors/zone_sel.h"

namespace qavo {
namespace {

using e2e::ConsoleAgainstSimulator;
using e2e::PumpUntil;

// Every test starts logged in on the control view; the helpers compare the console's image with
// the simulator's blocks and read the last message box.
class EditorsAgainstSimulator : public ConsoleAgainstSimulator {
  protected:
    void SetUp() override {
        ConsoleAgainstSimulator::SetUp();
        // A fatal failure in the base set-up stops here, so no login is attempted on a fixture
        // that did not come up.
        if (HasFatalFailure()) return;
        credentials.logins.push_back(Credentials{"admin", "qvl704219"});
        frame->onLogin();
        ASSERT_EQ(frame->currentView(), kControlView);
    }
    // A control of the window `parent`, not of a dialog it owns.
    template <typename T>
    static T* Child(QWidget* parent, const char* name) {
        // findChildren searches recursively, so a same-named control inside a child dialog, such
        // as a selector's okButton, would also match; comparing window() keeps only the control
        // whose top-level window is parent itself.
        for (T* child : parent->findChildren<T*>(name)) {
            if (child->window() == parent) return child;
        }
        // With no match, a non-fatal failure is recorded and nullptr returned, so callers must
        // check the result or, like Click, skip the action.
        ADD_FAILURE() << name;
        return nullptr;
    }
    static void Click(QWidget* parent, const char* name) {
        if (auto* button = Child<QAbstractButton>(parent, name)) button->click();
    }
    // Copies the host's blocks first, then locks the model and compares that block of the
    // console's image byte for byte; the four-iterator std::equal also fails when the lengths
    // differ.
    bool HostHolds(unsigned block) {
        const ParamImage held = host->Blocks();
        auto lock = frame->model().Lock();
        const auto mine = frame->model().image.Block(block);
        const auto theirs = held.Block(block);
        return std::equal(mine.begin(), mine.end(), theirs.begin(), theirs.end());
    }
    std::string LastBox() const {
        // With no box asked for, the result is an empty string, so an expectation on it fails
        // instead of reading from an empty list.
        const auto asked = prompter.asked();
        return asked.empty() ? std::string() : asked.back().text;
    }
    // "OK" closes the editor; the pane is back on SYSTEM CONFIGURATION.
    void CloseWithOk(QDialog* editor) {
        Click(editor, "okButton");
        EXPECT_FALSE(editor->isVisible());
        EXPECT_TRUE(PumpUntil([&] { return frame->navigation()->selected() == NavItem::kConfig; }));
    }
};

TEST_F(EditorsAgainstSimulator, GroupRenamedAndRezonedReachesTheHostAndTheControlView) {
    frame->navigation()->select(NavItem::kGroup);
    CGroupCfg* editor = frame->groupDialog();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->isVisible());
    ASSERT_EQ(editor->table()->rowCount(), 6);

    // Double-clicking the name cell opens the in-place line editor; the click at (-1, -1), outside
    // every cell, ends the edit so the typed name reaches the table.
    editor->onCellDoubleClicked(0, GroupCfgLogic::kNameColumn);
    ASSERT_NE(editor->cellEditor().lineEdit(), nullptr);
    editor->cellEditor().lineEdit()->setText("Lobby");
    editor->onCellClicked(-1, -1);

    // Group 1 keeps zone 1 of host 1 alone.
    editor->onCellDoubleClicked(0, GroupCfgLogic::kZonesColumn);
    CGrpSel* selector = editor->selector();
    ASSERT_TRUE(selector->isVisible());
    // allLeftButton empties the chosen side and one moveRightButton puts a single zone back, which
    // the cell text below shows to be zone 1 of host 1.
    Click(selector, "allLeftButton");
    Click(selector, "moveRightButton");
    Click(selector, "okButton");
    EXPECT_EQ(editor->table()->item(0, 2)->text(), "host 01: 1;  ");

    // Apply sends the groups block; both the sync-done box and the byte-wise comparison must hold.
    Click(editor, "applyButton");
    EXPECT_EQ(LastBox(), kSyncDoneText);
    EXPECT_TRUE(HostHolds(kGroupsBlock));
    {
        const ParamImage held = host->Blocks();
        // Group 1's mask for host 1 has only bit 0 (zone 1) set, and its mask for host 2 is empty.
        EXPECT_EQ(held.Get(fields::group_zones, 0, 0), 0x01u);
        EXPECT_EQ(held.Get(fields::group_zones, 0, 1), 0u);
    }
    CloseWithOk(editor);

    frame->navigation()->select(NavItem::kControl);
    // control() may be null until the view comes back, so it is polled before the group list is
    // read.
    ASSERT_TRUE(PumpUntil([&] { return control() != nullptr; }));
    auto* groups = control()->findChild<QTreeWidget*>("groupList");
    ASSERT_NE(groups, nullptr);
    ASSERT_GE(groups->topLevelItemCount(), 1);
    EXPECT_EQ(groups->topLevelItem(0)->text(2), "Lobby");
}

TEST_F(EditorsAgainstSimulator, AContactWithSpecifiedZonesAndRelaysReachesTheHost) {
    frame->navigation()->select(NavItem::kFireMode);
    CFireModeCfg* editor = frame->fireModeDialog();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->isVisible());

    auto* mode = Child<QComboBox>(editor, "alarmModeList");
    mode->setCurrentIndex(1);  // "Specify zone"
    emit mode->activated(1);
    Click(editor, "zoneButton");
    CZoneSel* zones = editor->zoneSelection();
    ASSERT_TRUE(zones->isVisible());
    zones->zoneCheck(2)->click();
    Click(zones, "okButton");
    // Read before the click so the expectation toggles bit 1 (relay 2) of whatever was there: for
    // example 0x05 before becomes 0x07 after.
    const uint32_t relays_before = editor->logic().Get(fields::contact_relays, 0, 0);
    Click(editor, "relayCheck2");
    Click(editor, "contactDown");  // contact 2 is left as it was

    Click(editor, "applyButton");
    EXPECT_EQ(LastBox(), kSyncDoneText);
    EXPECT_TRUE(HostHolds(kFireAlarmBlock));
    {
        const ParamImage held = host->Blocks();
        // Bits 2 and 3 of the fire flags hold the alarm mode; 1 matches index 1, "Specify zone",
        // chosen above.
        EXPECT_EQ((held.Get(fields::fire_flags) >> 2) & 3, 1u);
        auto lock = frame->model().Lock();
        // The contact's zones are checked against the console's image under the model lock rather
        // than against a fixed mask.
        const uint32_t zones_before = frame->model().image.Get(fields::contact_zones, 0, 0, 0);
        EXPECT_EQ(held.Get(fields::contact_zones, 0, 0, 0), zones_before);
        EXPECT_EQ(held.Get(fields::contact_relays, 0, 0), relays_before ^ 0x02u);
    }
    CloseWithOk(editor);
}

TEST_F(EditorsAgainstSimulator, AChangedPriorityReachesTheHost) {
    frame->navigation()->select(NavItem::kAudioPriority);
    CAudioPri* editor = frame->audioPriorityDialog();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->isVisible());

    // The emergency microphone takes rank 05.
    editor->onCellDoubleClicked(0, AudioPriLogic::kPriorityColumn);
    QComboBox* box = editor->cellEditor().combo();
    ASSERT_NE(box, nullptr);
    box->hidePopup();
    // Index 4 appears as "05" in the table and reaches the host's block as 4, as the checks below
    // expect.
    box->setCurrentIndex(4);
    editor->onCellClicked(-1, -1);
    EXPECT_EQ(editor->sourceList()->item(0, 2)->text(), "05");

    Click(editor, "applyButton");
    EXPECT_EQ(LastBox(), kSyncDoneText);
    EXPECT_TRUE(HostHolds(kAudioPriorityBlock));
    EXPECT_EQ(host->Blocks().Get(fields::priority_mic), 4u);
    CloseWithOk(editor);
}

}  // namespace
}  // namespace qavo
