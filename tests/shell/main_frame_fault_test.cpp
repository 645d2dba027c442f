// The fault warning through the main window: the host's status arrives as
// the link would post it, the sound goes through the fixture's fake.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <functional>

#include "link/frame.h"
#include "main_frame_fixture.h"
#include "persistence/journal_table.h"
#include "shell/fault_warning.h"
#include "shell/file_view.h"
#include "support/journal_print.h"
#include "widgets/shade_button.h"

namespace qavo {
namespace {

using testing::MainFrameTest;

class MainFrameFaultTest : public MainFrameTest {
  protected:
    // Changes the live status under the lock, then notifies the active view
    // as the dispatcher does after a HOST_STATUS, and delivers what was
    // posted to this thread.
    void Report(const std::function<void(LiveStatus&)>& change) {
        {
            auto lock = frame->model().Lock();
            change(frame->model().live);
        }
        frame->services().bus.Post(UiTarget::kActiveView, WM_STATUS_CHANGED);
        frame->services().bus.Post(UiTarget::kActiveView, WM_FLAGS_CHANGED);
        QCoreApplication::sendPostedEvents();
    }
    QString Pane() const { return frame->faultWarning()->pane()->text(); }
    QAction* Silence() const { return frame->findChild<QAction*>("faultSilence"); }
    QAction* Setting() const { return frame->findChild<QAction*>("faultSoundSetting"); }
    // The journal's last row: action and detail.
    std::pair<std::string, std::string> LastJournalRow() {
        const std::vector<JournalEntry> rows = testing::JournalEntries(database);
        if (rows.empty()) return {};
        const JournalEntry& e = rows.back();
        EXPECT_EQ(e.user, "admin");
        return {e.action, e.detail};
    }
    // Where the operator finds a command: the toolbar, or the View menu.
    bool OnToolbar(QAction* a) const {
        auto* bar = frame->findChild<QToolBar*>("mainToolBar");
        return bar && bar->widgetForAction(a) != nullptr;
    }
    bool InMenu(const QString& title, QAction* a) const {
        for (QAction* top : frame->menuBar()->actions()) {
            if (top->menu() && top->text() == title) return top->menu()->actions().contains(a);
        }
        return false;
    }
};

// Zone 1, then zone 4, line A of the main host open.
void LineZone1(LiveStatus& live) {
    live.system_flags = kFlagFault;
    live.zone_lines[0][0] = 0x02;
}
void LineZone4(LiveStatus& live) {
    live.system_flags = kFlagFault;  // a new fault clears the acknowledgement
    live.zone_lines[0][1] = 0x20;
}

TEST_F(MainFrameFaultTest, WarningSoundsUntilAckResetOrSilenceAndAgainForANewFault) {
    LogIn();
    ASSERT_EQ(frame->currentView(), kControlView);
    ASSERT_TRUE(InMenu("&System", Silence()));
    ASSERT_TRUE(OnToolbar(Silence()));
    EXPECT_EQ(Pane(), "");
    EXPECT_FALSE(Silence()->isEnabled());

    Report(LineZone1);
    EXPECT_EQ(Pane(), "Fault: 1");
    EXPECT_TRUE(sound.playing());
    EXPECT_EQ(sound.starts(), 1);
    EXPECT_TRUE(Silence()->isEnabled());

    // ACK / RESET of the control view: the host is told and the PC is quiet.
    auto* ack = frame->view()->findChild<ShadeButton*>("ackResetButton");
    ASSERT_NE(ack, nullptr);
    ack->click();
    EXPECT_FALSE(sound.playing());
    // The journal keeps who acknowledged which fault.
    EXPECT_EQ(LastJournalRow(),
              std::make_pair(std::string("ACK / RESET"), std::string("host 01 zone 1 line A")));
    EXPECT_TRUE(PumpUntil([&] {
        for (const auto& d : SentSince(0)) {
            if (!d.empty() && d[0] == ACK_RESET) return true;
        }
        return false;
    }));
    // The host reports the fault acknowledged: it stays, and stays quiet.
    Report([](LiveStatus& live) { live.system_flags |= kFlagFaultAcknowledged; });
    EXPECT_EQ(Pane(), "Fault: 1");
    EXPECT_FALSE(sound.playing());
    EXPECT_EQ(sound.starts(), 1);

    Report(LineZone4);
    EXPECT_EQ(Pane(), "Fault: 2");
    EXPECT_TRUE(sound.playing());
    EXPECT_EQ(sound.starts(), 2);

    Silence()->trigger();
    EXPECT_FALSE(sound.playing());
    EXPECT_FALSE(Silence()->isEnabled());
    EXPECT_EQ(LastJournalRow(),
              std::make_pair(std::string("Silence"),
                             std::string("host 01 zone 1 line A; host 01 zone 4 line A")));
    EXPECT_EQ(Pane(), "Fault: 2");

    // Both lines mend: nothing left to show.
    Report([](LiveStatus& live) { live = LiveStatus{}; });
    EXPECT_EQ(Pane(), "");
    EXPECT_EQ(sound.starts(), 2);
}

TEST_F(MainFrameFaultTest, WithTheSoundOffTheWarningIsShownButNeverHeard) {
    auto* off_pane = frame->faultWarning()->soundOffPane();
    ASSERT_TRUE(InMenu("&View", Setting()));
    ASSERT_TRUE(Setting()->isChecked());
    // Nobody logged in: refused, said, and nothing changes.
    Setting()->trigger();
    EXPECT_TRUE(Setting()->isChecked());
    EXPECT_TRUE(off_pane->isHidden());
    ASSERT_FALSE(prompter.asked().empty());
    EXPECT_EQ(prompter.asked().back().text, kSoundSwitchRefused);
    EXPECT_TRUE(LoadJournalPage(database, {}, std::nullopt, 1000).rows.empty());

    LogIn();
    Setting()->trigger();  // the operator turns it off
    EXPECT_FALSE(Setting()->isChecked());
    EXPECT_FALSE(off_pane->isHidden());
    EXPECT_EQ(off_pane->text(), "Fault warning sound off");
    EXPECT_EQ(LastJournalRow(),
              (std::pair<std::string, std::string>{"Fault warning sound", "off"}));

    Report(LineZone1);
    EXPECT_EQ(Pane(), "Fault: 1");
    EXPECT_TRUE(Silence()->isEnabled());
    Make();  // the next start keeps the setting, and says so
    EXPECT_FALSE(Setting()->isChecked());
    EXPECT_FALSE(frame->faultWarning()->soundOffPane()->isHidden());
    Report(LineZone4);
    EXPECT_EQ(Pane(), "Fault: 1");
    EXPECT_EQ(sound.starts(), 0);

    // Turned on again, the warning still waiting is heard.
    LogIn();
    Setting()->trigger();
    EXPECT_TRUE(sound.playing());
    EXPECT_TRUE(frame->faultWarning()->soundOffPane()->isHidden());
    EXPECT_EQ(LastJournalRow(), (std::pair<std::string, std::string>{"Fault warning sound", "on"}));
}

TEST_F(MainFrameFaultTest, ALinkThatGoesDownCountsAsTheMainHostOffLine) {
    LogIn();
    {
        std::lock_guard lock(sockets.network->mutex);
        sockets.network->auto_ack = false;
    }
    for (int tick = 0; tick < 12; ++tick)
        frame->tick();
    ASSERT_EQ(frame->linkIcon(), kLinkIconDown);
    EXPECT_EQ(Pane(), "Fault: 1");
    EXPECT_TRUE(sound.playing());
    sockets.made[0]->Inject({14, 1, 0, 14, 0}, Host());
    EXPECT_TRUE(PumpUntil([&] { return frame->linkIcon() == kLinkIconUp; }));
    EXPECT_EQ(Pane(), "");
    EXPECT_FALSE(sound.playing());  // the fault that started it has cleared
}

TEST_F(MainFrameFaultTest, AStatusLaidOutForAnotherConfigurationIsAFaultOfItsOwn) {
    LogIn();
    unsigned held;
    {
        auto lock = frame->model().Lock();
        held = frame->model().confirmed.hosts;
    }
    const Endpoint host = Host();
    // The host's contacts for one host more than the console holds.
    std::vector<uint8_t> input = {0, 1, 0, 0};
    input.resize(4 + 2 * (held + 1), 0);
    sockets.made[0]->Inject(input, host);
    ASSERT_TRUE(PumpUntil([&] { return Pane() == "Fault: 1"; }));
    EXPECT_TRUE(frame->navigation()->stateFault());
    EXPECT_TRUE(sound.playing());
    const auto row = LastJournalRow();
    EXPECT_EQ(row.first, "Configuration differs");
    EXPECT_NE(row.second.find(std::to_string(held + 1) + " hosts"), std::string::npos)
        << row.second;

    input.resize(4 + 2 * held);
    sockets.made[0]->Inject(input, host);
    ASSERT_TRUE(PumpUntil([&] { return Pane().isEmpty(); }));
    EXPECT_FALSE(frame->navigation()->stateFault());
}

}  // namespace
}  // namespace qavo
