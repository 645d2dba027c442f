#include "editors/group_cfg.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>

#include "editors/grp_sel.h"
#include "editors/send_edited_blocks_logic.h"
#include "support/services_harness.h"

namespace qavo::testing {
namespace {

class GroupCfgTest : public ::testing::Test {
  protected:
    GroupCfgTest() {
        harness.services.timings = Timings::Scaled(0.01);
        harness.AnswerWrites();
    }
    template <typename T>
    static T* Find(QWidget* window, const char* name) {
        for (T* widget : window->findChildren<T*>(name)) {
            if (widget->window() == window) return widget;
        }
        ADD_FAILURE() << name;
        return nullptr;
    }
    static void Click(QWidget* window, const char* name) {
        Find<QAbstractButton>(window, name)->click();
    }
    QString Cell(int row, int column) { return dialog->table()->item(row, column)->text(); }
    std::string ImageName(unsigned group) {
        auto slot = harness.model.image.Block(kGroupsBlock)
                        .subspan(fields::group_name.At(group), kNameSize);
        return std::string(reinterpret_cast<const char*>(slot.data()));
    }

    ServicesHarness harness;
    std::unique_ptr<CGroupCfg> dialog;
};

TEST_F(GroupCfgTest, AnInstallerRenamesAGroupChoosesItsZonesAndSends) {
    harness.model.image.Set(fields::host_count, 2);
    harness.model.image.Set(fields::group_count, 3);
    harness.model.image.Set(fields::zone_work_enable, 0x03, 1);
    dialog = std::make_unique<CGroupCfg>(harness.services);
    dialog->resize(900, 500);
    dialog->openEditor();
    EXPECT_EQ(dialog->windowTitle(), "QAVO System Grouping Configuration");
    ASSERT_EQ(dialog->table()->rowCount(), 3);
    EXPECT_EQ(dialog->table()->horizontalHeaderItem(2)->text(), "WORK PARTITION");
    EXPECT_EQ(Cell(2, 0), "003");
    EXPECT_EQ(Cell(1, 2), "host 01: 1,2,3,4,5,6,7,8;  host 02: 1,2;  ");

    // A 13-character name is refused and the editor stays with its text selected.
    dialog->onCellDoubleClicked(0, GroupCfgLogic::kNameColumn);
    QLineEdit* edit = dialog->cellEditor().lineEdit();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), "Group 001");
    edit->setText("1234567890123");
    dialog->onCellClicked(-1, -1);
    ASSERT_EQ(harness.prompter.asked().size(), 1u);
    EXPECT_EQ(harness.prompter.asked()[0].text, kGroupNameRefusalText);
    ASSERT_EQ(dialog->cellEditor().lineEdit(), edit);
    EXPECT_EQ(edit->selectedText(), "1234567890123");

    // Enter commits and moves the editor to the next row.
    edit->setText("Lobby");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(edit, &enter);
    QCoreApplication::processEvents();
    EXPECT_EQ(Cell(0, 1), "Lobby");
    ASSERT_TRUE(dialog->cellEditor().isOpen());
    EXPECT_EQ(dialog->cellEditor().index().row(), 1);

    // The zones of group 2: the editor is committed first, then the selector.
    dialog->cellEditor().lineEdit()->setText("Stairs");
    dialog->onCellDoubleClicked(1, GroupCfgLogic::kZonesColumn);
    CGrpSel* selector = dialog->selector();
    ASSERT_TRUE(selector->isVisible());
    EXPECT_EQ(selector->windowTitle(), "Group 002");
    EXPECT_EQ(selector->pendingList()->rowCount(), 0);
    EXPECT_EQ(selector->currentList()->rowCount(), 10);
    Click(selector, "allLeftButton");
    EXPECT_EQ(selector->pendingList()->rowCount(), 10);
    Click(selector, "moveRightButton");  // nothing selected: the first row moves
    ASSERT_EQ(selector->currentList()->rowCount(), 1);
    EXPECT_EQ(selector->currentList()->item(0, 1)->text(), "zone 01");
    Click(selector, "okButton");
    EXPECT_FALSE(selector->isVisible());
    EXPECT_EQ(Cell(1, 1), "Stairs");
    EXPECT_EQ(Cell(1, 2), "host 01: 1;  ");

    // A name typed and not committed goes with "Application".
    dialog->onCellDoubleClicked(2, GroupCfgLogic::kNameColumn);
    dialog->cellEditor().lineEdit()->setText("Car park");
    Click(dialog.get(), "applyButton");
    ASSERT_EQ(harness.write_requests, std::vector<WindowMessage>{WM_WRITE_GROUPS});
    EXPECT_EQ(harness.prompter.asked().back().text, kSyncDoneText);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(ImageName(0), "Lobby");
    EXPECT_EQ(ImageName(1), "Stairs");
    EXPECT_EQ(ImageName(2), "Car park");
    EXPECT_EQ(ImageName(3), "");  // groups from group_count on are zeroed
    EXPECT_EQ(harness.model.image.Block(kGroupsBlock)[fields::group_zones.At(1, 0)], 0x01);

    // Esc does not close.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(dialog.get(), &escape);
    EXPECT_TRUE(dialog->isVisible());
    // The image lost groups 4 to 120 at the write-back, the working copy did
    // not: "Cancel" asks, and its Cancel keeps the dialog open.
    harness.prompter.Script({BoxAnswer::kCancel});
    Click(dialog.get(), "cancelButton");
    ASSERT_EQ(harness.prompter.asked().back().caption, kGroupCancelCaption);
    EXPECT_TRUE(dialog->isVisible());

    // Opened again: the copy equals the image, and "Cancel" closes at once.
    dialog->openEditor();
    EXPECT_EQ(Cell(0, 1), "Lobby");
    const size_t asked = harness.prompter.asked().size();
    Click(dialog.get(), "cancelButton");
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(harness.prompter.asked().size(), asked);
}

}  // namespace
}  // namespace qavo::testing
