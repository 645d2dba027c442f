/*
 * Drives the CFireModeCfg dialog through its widgets against a ServicesHarness that answers
 * writes. The harness model has two hosts, all eight zones of host 1 working, four zones of host 2
 * working, and contact 1 of host 1 set to every working zone. The test finds controls by object
 * name, commits edits with a synthetic focus-out, and reads the image under the model lock. It
 * checks what the prompter was asked and which write requests went out.
 */
#include "editors/fire_mode_cfg.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>

#include "editors/send_edited_blocks_logic.h"
#include "editors/zone_sel.h"
#include "support/services_harness.h"

namespace qavo::testing {
namespace {

class FireModeCfgTest : public ::testing::Test {
  protected:
    FireModeCfgTest() {
        harness.AnswerWrites();
        harness.model.live.qavo_message_count = 4;
        harness.model.live.alert_message_count = 3;
        harness.model.image.Set(fields::host_count, 2);
        harness.model.image.Set(fields::zone_work_enable, 0xFF, 0);
        harness.model.image.Set(fields::zone_work_enable, 0x0F, 1);
        harness.model.image.Set(fields::contact_zones, 0xFF, 0, 0, 0);
        harness.model.image.Set(fields::contact_zones, 0x0F, 0, 0, 1);
        harness.model.image.Set(fields::fire_flags, 0x30);
    }
    // Returns the named child whose top-level window is this one, so a control of the same name in
    // another window, such as the zone selection's okButton, is skipped; finding none fails the
    // test.
    template <typename T>
    static T* Find(QWidget* window, const char* name) {
        for (T* widget : window->findChildren<T*>(name)) {
            if (widget->window() == window) return widget;
        }
        ADD_FAILURE() << name;
        return nullptr;
    }
    void Choose(const char* list, int index) {
        auto* box = Find<QComboBox>(dialog.get(), list);
        box->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the
        // test emits it to run the dialog's handler.
        emit box->activated(index);
    }
    // The operator leaves the edit: the check runs as on a focus change.
    void Leave(QLineEdit* edit) {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(edit, &out);
        // Whatever the focus-out handler queued runs before the test checks the result.
        QCoreApplication::processEvents();
    }
    // Takes the model lock for the read, as the dialog writes the same image.
    uint32_t Image(const Field& field, uint32_t i = 0, uint32_t j = 0, uint32_t k = 0) {
        auto lock = harness.model.Lock();
        return harness.model.image.Get(field, i, j, k);
    }

    ServicesHarness harness;
    std::unique_ptr<CFireModeCfg> dialog;
};

TEST_F(FireModeCfgTest, AnInstallerSetsAContactToSpecifiedZonesAndSends) {
    dialog = std::make_unique<CFireModeCfg>(harness.services);
    dialog->openEditor();
    EXPECT_EQ(dialog->windowTitle(), "Fire Alarm Configuration");
    auto* zone_button = Find<QAbstractButton>(dialog.get(), "zoneButton");
    EXPECT_FALSE(zone_button->isEnabled());  // "All zone"

    // "Specify zone": the zones of contact 1 of host 1 through the selection.
    Choose("alarmModeList", 1);
    ASSERT_TRUE(zone_button->isEnabled());
    zone_button->click();
    CZoneSel* zones = dialog->zoneSelection();
    ASSERT_TRUE(zones->isVisible());
    EXPECT_EQ(zones->windowTitle(), "Host 01 - Contact 01 Partition selection");
    // Clearing zone 1 of host 1 turns its mask 0xFF into 0xFE, which the image shows after Apply.
    zones->zoneCheck(0)->click();  // zone 1 of host 1 leaves
    Find<QAbstractButton>(zones, "okButton")->click();
    auto* zone_list = Find<QListWidget>(dialog.get(), "zoneList");
    ASSERT_EQ(zone_list->count(), 2);
    EXPECT_EQ(zone_list->item(0)->text(), "Host - 01 contact 01:");
    EXPECT_EQ(zone_list->item(1)->text(), " host 01: 2,3,4,5,6,7,8;  host 02: 1,2,3,4;  ");

    // Relay 3 no more: "  Select all" clears.
    Find<QAbstractButton>(dialog.get(), "relayCheck3")->click();
    EXPECT_FALSE(Find<QCheckBox>(dialog.get(), "selectAllCheck")->isChecked());

    // 500 s of delay: the message, 300 in the edit, its text selected.
    QLineEdit* delay = dialog->edit(FireEdit::kDelay);
    delay->setText("500");
    Leave(delay);
    ASSERT_EQ(harness.prompter.asked().size(), 1u);
    const BoxRequest box = harness.prompter.asked()[0];
    EXPECT_EQ(box.text, "Your input is wrong, please enter a 0~300 between the integer.");
    EXPECT_EQ(box.caption, "Setting up time of fire alarm");
    EXPECT_EQ(box.icon, BoxIcon::kError);
    // The refused value is replaced by the upper bound, and all of the text is selected.
    EXPECT_EQ(delay->text(), "300");
    EXPECT_EQ(delay->selectedText(), "300");
    // Its spin stops at 300 without a word.
    Find<QAbstractButton>(dialog.get(), "delayEditUp")->click();
    EXPECT_EQ(delay->text(), "300");
    EXPECT_EQ(harness.prompter.asked().size(), 1u);

    // Esc does not close; "Application" stores and sends block 2.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(dialog.get(), &escape);
    EXPECT_TRUE(dialog->isVisible());
    Find<QAbstractButton>(dialog.get(), "applyButton")->click();
    EXPECT_EQ(harness.write_requests, std::vector<WindowMessage>{WM_WRITE_FIRE_ALARM});
    EXPECT_EQ(harness.prompter.asked().back().text, kSyncDoneText);
    EXPECT_TRUE(dialog->isVisible());
    // Alarm mode 1, "Specify zone", is stored in bits 2-3 of fire_flags.
    EXPECT_EQ((Image(fields::fire_flags) >> 2) & 3, 1u);
    EXPECT_EQ(Image(fields::alarm_delay), 300u);
    EXPECT_EQ(Image(fields::contact_zones, 0, 0, 0), 0xFEu);
    EXPECT_EQ(Image(fields::contact_relays, 0, 0), 0xFBu);

    // The copy equals the image: "Cancel" closes without a question.
    const size_t asked = harness.prompter.asked().size();
    Find<QAbstractButton>(dialog.get(), "cancelButton")->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(harness.prompter.asked().size(), asked);
}

}  // namespace
}  // namespace qavo::testing
