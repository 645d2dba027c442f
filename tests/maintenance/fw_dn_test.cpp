// The firmware download dialog through its main path: choose a file, pick
// devices, start the update, follow the job, discover anew, exit.
#include "maintenance/fw_dn.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>

#include "link/frame.h"
#include "support/services_harness.h"
#include "widgets/shade_button.h"

namespace qavo {
namespace {

// Collects the rows' texts in list order, so comparing with a QStringList checks the entries and
// their order together.
QStringList Texts(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// The fixture gets services, model, prompter, files, jobs and TakeJobs from the harness; the
// dialog under test talks only to those and to the FwDnLink built below.
class FwDnTest : public ::testing::Test, protected testing::ServicesHarness {
  protected:
    // An ASSERT inside a void helper returns only from the helper: a missing button is reported,
    // and the calling test then goes on without the click.
    void Click(const char* name) {
        auto* button = dialog.findChild<ShadeButton*>(name);
        ASSERT_NE(button, nullptr) << name;
        button->click();
    }
    // Gives a default BoxRequest when no box was asked for, so tests comparing its text never
    // index an empty list.
    BoxRequest LastBox() const {
        const auto asked = prompter.asked();
        return asked.empty() ? BoxRequest{} : asked.back();
    }

    // The device list the dialog reads is shared through FwDnLink; the test appends to it to stand
    // for devices that answered discovery.
    DeviceList devices;
    // The link's first callback returns this value; the tests set it before exit to say whether a
    // discovery still waits.
    int tries_left = 0;
    // Counts calls of the link's second callback, which the dialog makes when exit ends a pending
    // wait.
    int waits_ended = 0;
    // Declared after the members it captures, so devices and both counters are already built when
    // the dialog is constructed.
    CFwDn dialog{services,
                 FwDnLink{devices, [this] { return tries_left; }, [this] { ++waits_ended; }}};
};

// The dialog is opened with the host link marked down, so the "add default eqt ip" button is
// expected to be shown.
TEST_F(FwDnTest, MainPath) {
    {
        // The lock is held only inside the braces, so it is released before the dialog is opened
        // and reads the model.
        auto lock = model.Lock();
        model.live.link_up = false;
    }
    // Appended as .10 and then .9; the list shows them in text order, where "10" sorts before "9".
    devices.Append("192.168.1.10 - Ver1.0");
    devices.Append("192.168.1.9 - Ver1.0");
    dialog.openDialog();
    ASSERT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.isModal());
    EXPECT_EQ(dialog.windowTitle(), "Firmware Download");
    for (const char* name :
         {"binaryFileButton", "moveRightButton", "moveLeftButton", "refreshButton",
          "addDefaultButton", "updateFirmwareButton", "exitButton"}) {
        EXPECT_NE(dialog.findChild<ShadeButton*>(name), nullptr) << name;
    }
    EXPECT_EQ(dialog.findChild<ShadeButton*>("refreshButton")->text(), "< Refresh");
    EXPECT_EQ(dialog.findChild<ShadeButton*>("addDefaultButton")->text(), "add default eqt ip");
    // The host has not answered: the default device may be added.
    EXPECT_TRUE(dialog.findChild<ShadeButton*>("addDefaultButton")->isVisible());
    EXPECT_EQ(dialog.equipmentList()->palette().color(QPalette::Base), QColor(204, 204, 204));
    EXPECT_EQ(dialog.updateList()->palette().color(QPalette::Text), QColor(Qt::blue));
    EXPECT_EQ(dialog.pathLabel()->palette().color(QPalette::WindowText), QColor(Qt::blue));
    // Sorted as text: .10 before .9.
    EXPECT_EQ(Texts(dialog.equipmentList()),
              (QStringList{"192.168.1.10 - Ver1.0", "192.168.1.9 - Ver1.0"}));

    // Nothing chosen yet: refused, nothing queued.
    Click("updateFirmwareButton");
    EXPECT_EQ(LastBox().text, "Please choose a binary file.");
    EXPECT_TRUE(TakeJobs().empty());

    // The fake picker will answer its next request with this path.
    files.Script("/data/fw.bin");
    Click("binaryFileButton");
    ASSERT_EQ(files.asked().size(), 1u);
    EXPECT_EQ(files.asked()[0], FwDnLogic::BinaryFileRequest());
    EXPECT_EQ(dialog.pathLabel()->text(), "/data/fw.bin");

    Click("updateFirmwareButton");
    EXPECT_EQ(LastBox().text, "Please select the IP address of the update device.");
    EXPECT_TRUE(TakeJobs().empty());

    // A double click on the second entry, then ">" for the one left.
    QListWidgetItem* nine = dialog.equipmentList()->item(1);
    // Emitting the signal runs the dialog's double-click handling without any mouse event; the .9
    // entry moves and the current row falls back to row 0, the only row left.
    emit dialog.equipmentList()->itemDoubleClicked(nine);
    EXPECT_EQ(Texts(dialog.updateList()), QStringList{"192.168.1.9 - Ver1.0"});
    EXPECT_EQ(dialog.equipmentList()->currentRow(), 0);
    Click("moveRightButton");
    EXPECT_EQ(dialog.equipmentList()->count(), 0);
    EXPECT_EQ(Texts(dialog.updateList()),
              (QStringList{"192.168.1.10 - Ver1.0", "192.168.1.9 - Ver1.0"}));

    // Counting the boxes before the click lets an unchanged count show that no refusal box was
    // raised.
    const size_t boxes = prompter.asked().size();
    Click("updateFirmwareButton");
    EXPECT_EQ(prompter.asked().size(), boxes);
    // Exactly one job should be queued; it is taken together with its ticket, which ends the
    // update later.
    auto update = jobs.Take();
    ASSERT_TRUE(update);
    EXPECT_TRUE(TakeJobs().empty());
    EXPECT_EQ(update->job.job_kind, JobKind::kFirmware);
    EXPECT_EQ(update->job.firmware_path, "/data/fw.bin");
    EXPECT_EQ(update->job.firmware_devices,
              (std::vector<std::string>{"192.168.1.10 - Ver1.0", "192.168.1.9 - Ver1.0"}));
    // Row 0, the first device in the job, is highlighted as the device being updated.
    EXPECT_EQ(dialog.updateList()->currentRow(), 0);
    EXPECT_TRUE(dialog.isVisible());  // usable while the job runs

    // The progress notice carries the index of the device now being updated, and the highlight
    // moves to that row.
    dialog.notify(WM_FIRMWARE_DEVICE, 1);
    EXPECT_EQ(dialog.updateList()->currentRow(), 1);

    // While the update runs, "< Refresh" is refused and the lists stay.
    Click("refreshButton");
    EXPECT_EQ(LastBox().text,
              "A firmware update is in progress: refresh the devices once it is over.");
    EXPECT_TRUE(TakeJobs().empty());
    EXPECT_EQ(devices.Entries().size(), 2u);
    // Finishing the ticket ends the update, so the next "< Refresh" is accepted.
    update->ticket->Finish(1);

    // Discover anew: emptied, DISCOVER queued, later answers shown.
    Click("refreshButton");
    auto jobs_queued = TakeJobs();
    ASSERT_EQ(jobs_queued.size(), 1u);
    EXPECT_EQ(jobs_queued[0].job_op, DISCOVER);
    EXPECT_TRUE(devices.Entries().empty());
    // Each announcement makes the dialog read the device list again; .20 is shown before .3
    // because the entries sort as text.
    devices.Append("192.168.1.20 - Ver2.0");
    dialog.notify(WM_DEVICE_ANNOUNCED, 0);
    devices.Append("192.168.1.3 - Ver2.0");
    dialog.notify(WM_DEVICE_ANNOUNCED, 0);
    EXPECT_EQ(Texts(dialog.equipmentList()),
              (QStringList{"192.168.1.20 - Ver2.0", "192.168.1.3 - Ver2.0"}));

    // Exit while the discovery still waits for its acknowledgement.
    tries_left = 1;
    Click("exitButton");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(waits_ended, 1);

    // Reopened: every discovered device again, the update list empty.
    dialog.openDialog();
    EXPECT_EQ(dialog.equipmentList()->count(), 2);
    EXPECT_EQ(dialog.updateList()->count(), 0);
    EXPECT_EQ(dialog.pathLabel()->text(), "/data/fw.bin");
}

TEST_F(FwDnTest, AddDefaultDeviceOnlyWhileTheHostIsSilent) {
    {
        auto lock = model.Lock();
        model.live.link_up = true;
    }
    dialog.openDialog();
    // With the host link up, the default-device button is hidden.
    EXPECT_FALSE(dialog.findChild<ShadeButton*>("addDefaultButton")->isVisible());
    // Closing the dialog first means the next openDialog reads the link state again.
    dialog.reject();
    {
        auto lock = model.Lock();
        model.live.link_up = false;
    }
    dialog.openDialog();
    Click("addDefaultButton");
    EXPECT_EQ(Texts(dialog.equipmentList()), QStringList{"192.168.1.168 - Ver0.0"});
    Click("addDefaultButton");
    EXPECT_EQ(LastBox(), (BoxRequest{"You have added a device address!", "Error prompt",
                                     BoxButtons::kOk, BoxIcon::kWarning, false}));
    EXPECT_EQ(dialog.equipmentList()->count(), 1);
    // Exit with no discovery of this dialog waiting ends no wait.
    tries_left = 2;
    Click("exitButton");
    EXPECT_EQ(waits_ended, 0);
}

}  // namespace
}  // namespace qavo
