// The system timing dialog: what its pickers start at, and what
// "Application" and "Cancel" send and store.
#include "maintenance/sys_timing.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QTemporaryDir>
#include <QTimeEdit>

#include "app/user_session.h"
#include "persistence/console_database.h"
#include "persistence/settings_store.h"
#include "support/fake_file_picker.h"
#include "support/fake_prompter.h"
#include "support/fake_ui_bus.h"
#include "support/services_harness.h"
#include "widgets/shade_button.h"

namespace qavo {
namespace {

// Dereferences the optional without a check, so it must only be given text that ReadScheduleText
// can read.
QDateTime Qt(const char* text) {
    const CivilTime t = *ReadScheduleText(text);
    return QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second));
}

class SysTimingTest : public ::testing::Test, protected testing::ServicesHarness {
  protected:
    // Runs the first-start load against a fresh database in the temporary directory, so Stored()
    // compares against real stored rows; a failed ASSERT here stops the test before its body runs.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(database.OpenDatabase(prompter, Path()));
        bool lock = false;
        LoadOperatorAndTiming(database, prompter, lock, auto_timing);  // the first start
    }
    // The same file path is used again by Stored(), which reopens it as a separate database.
    std::string Path() const { return dir.filePath("qavo900.db").toStdString(); }

    // The shared auto_timing is set before the dialog is built and shown, so the pickers start
    // from it; the clock callback returns the fixture's fixed now, and assigning a new dialog
    // destroys the previous one.
    CSysTiming& Open(AutoTiming timing) {
        auto_timing = timing;
        dialog = std::make_unique<CSysTiming>(services, [this] { return now; });
        dialog->show();
        return *dialog;
    }
    // What the next start of the console loads.
    AutoTiming Stored() {
        // A separate ConsoleDatabase on the same file stands for the next start, so only what was
        // written to disk is seen.
        ConsoleDatabase reopened;
        EXPECT_TRUE(reopened.OpenDatabase(prompter, Path()));
        bool lock = false;
        // The sentinel "none" shows whether the load overwrote the value at all.
        AutoTiming loaded{"none", true};
        LoadOperatorAndTiming(reopened, prompter, lock, loaded);
        return loaded;
    }

    // The PC's clock as the dialog sees it: 2026/12/10 07:15:42, local time.
    long long now = *LocalToSeconds(CivilTime{2026, 12, 10, 7, 15, 42});
    QTemporaryDir dir;
    std::unique_ptr<CSysTiming> dialog;
};

TEST_F(SysTimingTest, PickersStartAtNowAndAtTheStoredMoment) {
    const QDateTime pc = Qt("2026/12/10 07:15:42");
    struct Case {
        AutoTiming stored;
        QDateTime schedule;
    };
    // An unreadable stored text leaves the schedule picker at now; a time of day alone is shown on
    // 1899/12/30; a full moment is shown as stored.
    const Case cases[] = {
        {{"2018/18/18 23:59:59", true}, pc},  // cannot be read: starts at now
        {{"23:59:59", true}, Qt("1899/12/30 23:59:59")},
        {{"2026/12/11 08:30:00", false}, Qt("2026/12/11 08:30:00")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.a_timing);
        CSysTiming& d = Open(c.stored);
        EXPECT_EQ(d.windowTitle(), "QAVO system timing");
        EXPECT_EQ(d.datePicker()->date(), pc.date());
        EXPECT_EQ(d.timePicker()->time(), pc.time());
        EXPECT_EQ(d.schedulePicker()->dateTime(), c.schedule);
        EXPECT_EQ(d.schedulePicker()->displayFormat(), "HH:mm:ss");
        EXPECT_EQ(d.autoBox()->isChecked(), c.stored.auto_enabled);
    }
}

// The date and time pickers give 2026/03/05 14:07:09, sent as one SET_CLOCK; the schedule picker
// started at now (2026/12/10), so setting 08:30:00 stores "2026/12/10 08:30:00".
TEST_F(SysTimingTest, ApplicationSendsThePickedTimeAndStoresTodaysMoment) {
    CSysTiming& d = Open(AutoTiming{"2018/18/18 23:59:59", true});
    d.datePicker()->setDate(QDate(2026, 3, 5));
    d.timePicker()->setTime(QTime(14, 7, 9));
    d.schedulePicker()->setTime(QTime(8, 30, 0));
    d.findChild<ShadeButton*>("applyButton")->click();

    const std::vector<Job> sent = TakeJobs();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].job_op, SET_CLOCK);
    EXPECT_EQ(sent[0].job_param, 0);
    EXPECT_EQ(sent[0].clock_to_set, LocalToSeconds(CivilTime{2026, 3, 5, 14, 7, 9}));
    const AutoTiming expected{"2026/12/10 08:30:00", true};
    EXPECT_EQ(auto_timing, expected);
    EXPECT_EQ(Stored(), expected);
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(prompter.asked().empty());
}

TEST_F(SysTimingTest, AnUncheckedAutoStopsTheSettingAndIsStoredToo) {
    CSysTiming& d = Open(AutoTiming{"2026/12/11 08:30:00", true});
    d.autoBox()->setChecked(false);
    d.apply();
    EXPECT_EQ(TakeJobs().size(), 1u);  // the clock is still set now
    const AutoTiming expected{"2026/12/11 08:30:00", false};
    EXPECT_EQ(auto_timing, expected);
    EXPECT_EQ(Stored(), expected);  // it survives a restart
}

// The schedule picker holds the stored date as well as the time, so reopening from "2026/12/11
// 08:30:00" and applying writes the same moment back even though today is 2026/12/10.
TEST_F(SysTimingTest, ReapplyingKeepsTheStoredMoment) {
    Open(AutoTiming{"2026/12/11 08:30:00", true}).apply();
    // Drops the first SET_CLOCK, so only the second apply's effect on auto_timing is checked.
    TakeJobs();
    Open(auto_timing).apply();
    EXPECT_EQ(auto_timing, (AutoTiming{"2026/12/11 08:30:00", true}));
}

TEST_F(SysTimingTest, CancelSendsAndStoresNothing) {
    // Taken before the dialog opens: the rows written by the first-start load.
    const AutoTiming before = Stored();
    CSysTiming& d = Open(AutoTiming{"2026/12/11 08:30:00", true});
    d.autoBox()->setChecked(false);
    d.findChild<ShadeButton*>("cancelButton")->click();
    EXPECT_TRUE(TakeJobs().empty());
    EXPECT_EQ(auto_timing, (AutoTiming{"2026/12/11 08:30:00", true}));
    EXPECT_EQ(Stored(), before);
    EXPECT_FALSE(d.isVisible());
}

}  // namespace
}  // namespace qavo
