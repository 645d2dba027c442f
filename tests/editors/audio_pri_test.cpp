/*
 * Drives the CAudioPri dialog with real QTest mouse events. The ServicesHarness model holds three
 * hosts and one fire console. The test walks through opening the dialog, committing a rank,
 * switching hosts, "Application", and both ways "Cancel" behaves. Timings are scaled to a
 * hundredth and the harness answers writes, so the send finishes inside the test.
 */
#include "editors/audio_pri.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest/QTest>

#include "editors/send_edited_blocks_logic.h"
#include "support/services_harness.h"

namespace qavo::testing {
namespace {

class AudioPriTest : public ::testing::Test {
  protected:
    AudioPriTest() {
        harness.services.timings = Timings::Scaled(0.01);
        harness.AnswerWrites();
        harness.model.image.Set(fields::host_count, 3);
        harness.model.image.Set(fields::paging_count, 1);
        harness.model.image.Set(fields::paging_type, 1, 0);  // a fire console
    }
    QTableWidget* Table() const { return dialog->sourceList(); }
    QRect CellRect(int row, int column) const {
        return Table()->visualRect(Table()->model()->index(row, column));
    }
    QString Cell(int row, int column) const { return Table()->item(row, column)->text(); }
    // The open rank list is a "cellCombo" child of the table; this is null while no list is open.
    QComboBox* Box() const { return Table()->findChild<QComboBox*>("cellCombo"); }
    void DoubleClickRank(int row) {
        QTest::mouseDClick(Table()->viewport(), Qt::LeftButton, {},
                           CellRect(row, AudioPriLogic::kPriorityColumn).center());
    }
    // The point is 20 pixels below the last row's bottom edge, so it hits no cell and commits like
    // Click(-1, -1).
    void ClickBelowTheRows() {
        const int last = Table()->rowCount() - 1;
        QTest::mouseClick(Table()->viewport(), Qt::LeftButton, {},
                          QPoint(10, CellRect(last, 0).bottom() + 20));
    }
    // Picks `index` in the open list as the operator would.
    void Pick(int index) {
        QComboBox* box = Box();
        ASSERT_NE(box, nullptr);
        box->hidePopup();
        box->setCurrentIndex(index);
    }
    // Emits activated by hand, because setCurrentIndex alone does not emit it.
    void ChooseHost(int index) {
        QComboBox* hosts = dialog->hostList();
        hosts->setCurrentIndex(index);
        emit hosts->activated(index);
    }
    void Click(const char* name) { dialog->findChild<QAbstractButton*>(name)->click(); }
    // Reads the block under the model lock.
    uint8_t Stored(unsigned slot) {
        auto lock = harness.model.Lock();
        return harness.model.image.Block(kAudioPriorityBlock)[slot];
    }

    ServicesHarness harness;
    std::unique_ptr<CAudioPri> dialog;
};

TEST_F(AudioPriTest, AnInstallerRanksSourcesOfTwoHostsAndSendsTheTable) {
    dialog = std::make_unique<CAudioPri>(harness.services);
    dialog->openEditor();
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), "QAVO System Audio Priority Assignment");
    QComboBox* hosts = dialog->hostList();
    ASSERT_EQ(hosts->count(), 3);
    EXPECT_EQ(hosts->itemText(2), "03");
    EXPECT_EQ(hosts->currentText(), "01");
    ASSERT_EQ(Table()->rowCount(), 11);
    EXPECT_EQ(Table()->horizontalHeaderItem(2)->text(), "PRIORITY");
    EXPECT_EQ(Cell(1, 1), "Fire Paging 01");
    EXPECT_EQ(Cell(2, 0), "03");
    EXPECT_EQ(Cell(2, 1), "QAVO audio");
    EXPECT_EQ(Cell(2, 2), "34");
    const int w = Table()->viewport()->width();
    // Column 1 is six whole eighteenths of the viewport width.
    EXPECT_EQ(Table()->columnWidth(1), w / 18 * 6);

    // The QAVO rank: the list opens on its last entry; the cell changes
    // only when a click in the list commits it.
    DoubleClickRank(2);
    ASSERT_NE(Box(), nullptr);
    EXPECT_EQ(Box()->count(), 11);
    EXPECT_EQ(Box()->currentText(), "11");
    Pick(10);
    EXPECT_EQ(Cell(2, 2), "34");
    ClickBelowTheRows();
    EXPECT_EQ(Box(), nullptr);
    EXPECT_EQ(Cell(2, 2), "11");

    // Host 03: network audio and six lines from slots 49 to 55.
    ChooseHost(2);
    ASSERT_EQ(Table()->rowCount(), 7);
    EXPECT_EQ(Cell(0, 1), "Network audio");
    // Slots 49 and 55 hold bytes 0 and 1 here, so they show "01" and "02".
    EXPECT_EQ(Cell(0, 2), "01");
    EXPECT_EQ(Cell(6, 1), "Line 06 audio");
    EXPECT_EQ(Cell(6, 2), "02");
    DoubleClickRank(0);
    Pick(4);
    ClickBelowTheRows();
    EXPECT_EQ(Cell(0, 2), "05");

    Click("applyButton");
    // "Application" sends exactly one write message, for the audio priority block only.
    ASSERT_EQ(harness.write_requests, std::vector<WindowMessage>{WM_WRITE_AUDIO_PRIORITY});
    ASSERT_FALSE(harness.prompter.asked().empty());
    EXPECT_EQ(harness.prompter.asked().back().text, kSyncDoneText);
    EXPECT_TRUE(dialog->isVisible());  // "Application" keeps the dialog open
    // Stored bytes are the chosen indices: 10 for QAVO (slot 33) and 4 for host 03's network audio
    // (slot 49).
    EXPECT_EQ(Stored(33), 10);
    EXPECT_EQ(Stored(49), 4);
    EXPECT_EQ(Stored(34), 34);  // the alert rank was not touched

    // Nothing changed since: "Cancel" closes without a question.
    const size_t asked = harness.prompter.asked().size();
    Click("cancelButton");
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(harness.prompter.asked().size(), asked);

    // A new opening shows host 01 with the stored ranks; a committed change
    // makes "Cancel" ask, and giving up stores nothing.
    dialog->openEditor();
    EXPECT_EQ(hosts->currentText(), "01");
    EXPECT_EQ(Cell(2, 2), "11");
    DoubleClickRank(0);
    Pick(2);
    ClickBelowTheRows();
    // The first question is answered Cancel, which keeps the dialog open. The second is answered
    // OK, which closes it.
    harness.prompter.Script({BoxAnswer::kCancel, BoxAnswer::kOk});
    Click("cancelButton");
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_EQ(harness.prompter.asked().size(), asked + 1);
    EXPECT_EQ(harness.prompter.asked().back().caption, "QAVO System Audio priority assignment");
    Click("cancelButton");
    EXPECT_FALSE(dialog->isVisible());
    // The microphone's committed rank never reached the image, and no second write was sent.
    EXPECT_EQ(Stored(0), 0);
    EXPECT_EQ(harness.write_requests.size(), 1u);
}

}  // namespace
}  // namespace qavo::testing
