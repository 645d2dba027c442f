/*
 * Tests the CDevParamCfg equipment dialog on a ServicesHarness model through its named controls.
 * It covers host, group and zone edits, the partition selection and paging address dialogs it
 * owns, key names, and the outcome of "Application" and "Cancel". Values are checked in the model
 * image under its lock. Edits reach the image only through "Application"; only the address
 * dialog's OK writes addresses straight to the image.
 */
#include "editors/dev_param_cfg.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "editors/paging_adr_cfg.h"
#include "editors/send_edited_blocks_logic.h"
#include "editors/zone_sel.h"
#include "support/services_harness.h"

namespace qavo::testing {
namespace {

class DevParamCfgTest : public ::testing::Test {
  protected:
    // Writes are answered by the harness. The live prompt voice and message counts are set before
    // any dialog is built.
    DevParamCfgTest() {
        harness.services.timings = Timings::Scaled(0.01);
        harness.AnswerWrites();
        harness.model.live.prompt_voice_count = 2;
        harness.model.live.message_count = 4;
    }
    // A control of the equipment dialog itself, not of the dialogs it owns.
    template <typename T>
    T* Find(const char* name) {
        for (T* widget : dialog->findChildren<T*>(name)) {
            if (widget->window() == dialog.get()) return widget;
        }
        ADD_FAILURE() << name;
        return nullptr;
    }
    // Asserts the list is enabled, so a test cannot change a list the operator could not reach.
    // Then it emits activated, which setCurrentIndex does not.
    void Choose(const char* list, int index) {
        QComboBox* box = Find<QComboBox>(list);
        ASSERT_TRUE(box->isEnabled()) << list;
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    void Click(const char* name) { Find<QAbstractButton>(name)->click(); }
    QStringList Summary() {
        QStringList lines;
        auto* list = Find<QListWidget>("zoneSummary");
        for (int i = 0; i < list->count(); ++i)
            lines << list->item(i)->text();
        return lines;
    }

    ServicesHarness harness;
    std::unique_ptr<CDevParamCfg> dialog;
};

TEST_F(DevParamCfgTest, AnInstallerEditsAndSendsTheEquipmentBlocks) {
    harness.model.image.Set(fields::paging_type, 2, 0);  // a touch console
    dialog = std::make_unique<CDevParamCfg>(harness.services);
    dialog->openEditor();
    EXPECT_EQ(dialog->windowTitle(), "Equipment Parameter");
    // The host label is hidden at opening and shown once three hosts are chosen.
    EXPECT_FALSE(Find<QLabel>("hostLabel")->isVisibleTo(dialog.get()));
    EXPECT_TRUE(Find<QLineEdit>("nameEdit")->isVisibleTo(dialog.get()));
    EXPECT_EQ(Find<QLabel>("keyLabel")->text(), "Key 1");

    // Index 2 means three hosts, and index 20 in the group list means 20 groups, as the checks on
    // the image confirm.
    Choose("hostNumberList", 2);  // three hosts
    EXPECT_TRUE(Find<QLabel>("hostLabel")->isVisibleTo(dialog.get()));
    Choose("groupNumberList", 20);
    Click("hostDown");
    EXPECT_EQ(Find<QLabel>("hostLabel")->text(), "Host 02");
    // Switching zone 3 off for work also disables its detection box.
    Click("workCheck3");  // zone 3 of host 2 no longer works
    EXPECT_FALSE(Find<QCheckBox>("detectCheck3")->isEnabled());
    EXPECT_EQ(Summary().value(1),
              "   host 01: 1,2,3,4,5,6,7,8;    host 02: 1,2,4,5,6,7,8;    host 03: "
              "1,2,3,4,5,6,7,8;  ");

    // The key's zones through the partition selection.
    Click("zoneButton");
    CZoneSel* zones = dialog->zoneSelection();
    ASSERT_TRUE(zones->isVisible());
    EXPECT_EQ(zones->windowTitle(), "Paging 01 - Key 01 Partition selection");
    EXPECT_EQ(zones->hostLabel()->text(), "Host 02");
    EXPECT_FALSE(zones->zoneCheck(2)->isEnabled());
    zones->zoneCheck(0)->click();
    zones->findChild<QAbstractButton*>("okButton")->click();
    EXPECT_FALSE(zones->isVisible());
    EXPECT_TRUE(Summary().value(1).contains("host 02: 2,4,5,6,7,8;"));

    // A key's name on the touch console, stored by the key move.
    Find<QLineEdit>("nameEdit")->setText("Lobby");
    // Moving to key 2 stores "Lobby" for key 1, and key 2 shows its default name.
    Click("keyDown");
    EXPECT_EQ(Find<QLabel>("keyLabel")->text(), "Key 2");
    EXPECT_EQ(Find<QLineEdit>("nameEdit")->text(), "Button 02");

    Click("applyButton");
    ASSERT_EQ(harness.write_requests, std::vector<WindowMessage>{WM_WRITE_EQUIPMENT});
    ASSERT_FALSE(harness.prompter.asked().empty());
    EXPECT_EQ(harness.prompter.asked().back().text, kSyncDoneText);
    EXPECT_TRUE(dialog->isVisible());  // "Application" keeps the dialog open
    {
        auto lock = harness.model.Lock();
        const ParamImage& image = harness.model.image;
        EXPECT_EQ(image.host_count(), 3u);
        EXPECT_EQ(image.group_count(), 20u);
        // 0xFB is 11111011: bit 2 is cleared, which is zone 3 of host index 1.
        EXPECT_EQ(image.Get(fields::zone_work_enable, 1), 0xFBu);
        // 0xFA clears bits 0 and 2: zone 1 was unchecked in the partition dialog, and zone 3 was
        // disabled there because it no longer works.
        EXPECT_EQ(image.Get(fields::key_zones, 0, 0, 1), 0xFAu);
        EXPECT_EQ(image.GetName(fields::key_name, 0), "Lobby");
    }
    // Nothing changed since: "Cancel" closes without a question.
    const size_t asked = harness.prompter.asked().size();
    Click("cancelButton");
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(harness.prompter.asked().size(), asked);
}

TEST_F(DevParamCfgTest, AFailedWriteSaysSoAndTheImageKeepsTheNewValues) {
    // A write result of -1 makes the harness report a failed write.
    harness.write_result = -1;
    dialog = std::make_unique<CDevParamCfg>(harness.services);
    dialog->openEditor();
    // Index 0 means no consoles, so every key, console and console-only control is disabled.
    Choose("quantityList", 0);
    for (const char* name : {"keyUp", "keyDown", "consoleNext", "zoneButton"})
        EXPECT_FALSE(Find<QWidget>(name)->isEnabled()) << name;
    for (const char* name : {"bgmTypeList", "consolePushList", "messageList"})
        EXPECT_FALSE(Find<QWidget>(name)->isEnabled()) << name;
    EXPECT_FALSE(Find<QPushButton>("addressButton")->isEnabled());
    EXPECT_FALSE(Find<QComboBox>("workModeList")->isEnabled());
    Click("applyButton");
    ASSERT_FALSE(harness.prompter.asked().empty());
    EXPECT_EQ(harness.prompter.asked().back().text, kSyncFailedText);
    EXPECT_EQ(harness.prompter.asked().back().icon, BoxIcon::kWarning);
    auto lock = harness.model.Lock();
    // The failed send still leaves the new console count in the image.
    EXPECT_EQ(harness.model.image.paging_count(), 0u);
}

TEST_F(DevParamCfgTest, CancelAsksBeforeGivingUpAndEscapeNeverCloses) {
    dialog = std::make_unique<CDevParamCfg>(harness.services);
    dialog->openEditor();
    Click("allCheck");  // every zone of host 1 off
    // Escape is sent straight to the dialog, and the dialog stays open.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(dialog.get(), &escape);
    EXPECT_TRUE(dialog->isVisible());

    harness.prompter.Script({BoxAnswer::kCancel});
    Click("cancelButton");
    ASSERT_EQ(harness.prompter.asked().size(), 1u);
    EXPECT_EQ(harness.prompter.asked()[0],
              (BoxRequest{"Are you sure you give up the current configuration?",
                          "Equipment parameter", BoxButtons::kOkCancel, BoxIcon::kQuestion}));
    EXPECT_TRUE(dialog->isVisible());
    harness.prompter.Script({BoxAnswer::kOk});
    Click("cancelButton");
    EXPECT_FALSE(dialog->isVisible());
    auto lock = harness.model.Lock();
    // The image still reads 0xFF, so the cleared zones never left the dialog.
    EXPECT_EQ(harness.model.image.Get(fields::zone_work_enable, 0), 0xFFu);
}

TEST_F(DevParamCfgTest, TheAddressDialogHandsItsAddressesStraightToTheImage) {
    harness.model.image.Set(fields::paging_count, 2);
    dialog = std::make_unique<CDevParamCfg>(harness.services);
    dialog->openEditor();
    Click("addressButton");
    CPagingAdrCfg* addresses = dialog->addressDialog();
    ASSERT_TRUE(addresses->isVisible());
    // Console 2 becomes a fire console with address 01.
    addresses->onCellDoubleClicked(1, 2);
    auto* combo = addresses->findChild<QComboBox*>("cellCombo");
    ASSERT_NE(combo, nullptr);
    combo->setCurrentIndex(1);  // "Fire paging"
    addresses->onCellDoubleClicked(1, 3);
    combo = addresses->findChild<QComboBox*>("cellCombo");
    ASSERT_NE(combo, nullptr);
    combo->setCurrentIndex(0);  // "01"
    // A click on no cell commits the address choice.
    addresses->onCellClicked(-1, -1);
    addresses->findChild<QAbstractButton*>("okButton")->click();
    EXPECT_FALSE(addresses->isVisible());
    {
        auto lock = harness.model.Lock();
        EXPECT_EQ(harness.model.image.Get(fields::paging_address, 1), 1u);
        EXPECT_EQ(harness.model.image.Get(fields::paging_type, 1), 0u);  // not before "OK"
    }
    // The new type lives only in the equipment dialog's logic until its own OK or "Application".
    EXPECT_EQ(dialog->logic().paging_types()[1], 1u);
    Click("consoleNext");
    Click("keyUp");
    // "consoleNext" moves to console 2, where "keyUp" from key 1 wraps to key 4.
    EXPECT_EQ(Find<QLabel>("keyLabel")->text(), "Key 4");  // a fire console has four keys
    // Cancelled: the types are given up, the addresses stay in the image.
    harness.prompter.Script({BoxAnswer::kOk});
    Click("cancelButton");
    auto lock = harness.model.Lock();
    EXPECT_EQ(harness.model.image.Get(fields::paging_type, 1), 0u);
    EXPECT_EQ(harness.model.image.Get(fields::paging_address, 1), 1u);
}

}  // namespace
}  // namespace qavo::testing
