// The host's state always reaches the operator: an editor's "OK" never
// changes how the status is read, a status push that is lost shows at the
// next scheduled read, and a box that the worker raises holds no request.
#include "console_sim_fixture.h"
#include "editors/dev_param_cfg.h"
#include "shell/fault_warning.h"

#include <QLabel>

namespace qavo {
namespace {

using e2e::ConsoleAgainstSimulator;
using e2e::PumpUntil;

class StatusAgainstSimulator : public ConsoleAgainstSimulator {
  protected:
    void LogIn() {
        credentials.logins.push_back(Credentials{"admin", "qvl704219"});
        frame->onLogin();
        ASSERT_TRUE(frame->session().logged_in);
        ASSERT_EQ(frame->currentView(), kControlView);
        ASSERT_TRUE(PumpUntil([&] { return zones()->topLevelItemCount() == 3; }));
    }
    QString FaultPane() const { return frame->faultWarning()->pane()->text(); }
    // One tick of the one-second timer; at a heartbeat step, until the host
    // has answered it.
    bool TickAnswered() {
        frame->tick();
        return PumpUntil(
            [&] {
                auto lock = frame->model().Lock();
                return frame->model().live.missed_heartbeats == 0;
            },
            3000);
    }
};

TEST_F(StatusAgainstSimulator, AnEditorsOkNeverChangesHowTheHostsStatusIsRead) {
    LogIn();
    frame->navigation()->select(NavItem::kEquipment);
    CDevParamCfg* editor = frame->equipmentDialog();
    ASSERT_TRUE(editor && editor->isVisible());
    auto* hosts = editor->findChild<QComboBox*>("hostNumberList");
    ASSERT_NE(hosts, nullptr);
    hosts->setCurrentIndex(3);  // four hosts, kept but never sent
    emit hosts->activated(3);
    QAbstractButton* ok = nullptr;
    for (auto* b : editor->findChildren<QAbstractButton*>("okButton")) {
        if (b->window() == editor) ok = b;
    }
    ASSERT_NE(ok, nullptr);
    ok->click();
    ASSERT_FALSE(editor->isVisible());
    {
        auto lock = frame->model().Lock();
        ASSERT_EQ(frame->model().image.host_count(), 4u);
    }

    frame->navigation()->select(NavItem::kControl);
    ASSERT_NE(control(), nullptr);
    host->Command("line 2 3 B open");
    ASSERT_TRUE(PumpUntil([&] { return ZoneImage(1, 2) == kCellLineFault; }));
    ASSERT_TRUE(PumpUntil([&] { return frame->navigation()->stateFault(); }));
    EXPECT_EQ(FaultPane(), "Fault: 1");
    EXPECT_TRUE(frame->faultWarning()->watch().warning());
    EXPECT_EQ(frame->linkIcon(), kLinkIconUp);
    auto lock = frame->model().Lock();
    EXPECT_FALSE(frame->model().live.layout_mismatch);
}

TEST_F(StatusAgainstSimulator, AFaultWhosePushWasLostShowsAtTheNextScheduledRead) {
    LogIn();
    // The status read after login has been answered (the host state of host
    // 3 comes with its last datagram): nothing later tells the new fault.
    ASSERT_TRUE(PumpUntil([&] {
        auto lock = frame->model().Lock();
        return frame->model().live.host_state[2] != 0;
    }));
    ASSERT_EQ(host->Command("skip-push").rfind("ok", 0), 0u);
    host->Command("line 3 8 A open");
    // Nothing arrives: the push was lost on the way.
    PumpUntil([] { return false; }, 300);
    ASSERT_EQ(ZoneImage(2, 7), kCellIdle);
    ASSERT_EQ(FaultPane(), "");

    for (unsigned i = 0; i < LinkSupervision::kStatusReadTicks; ++i)
        frame->tick();
    ASSERT_TRUE(PumpUntil([&] { return ZoneImage(2, 7) == kCellLineFault; }));
    EXPECT_TRUE(PumpUntil([&] { return FaultPane() == "Fault: 1"; }));
    EXPECT_TRUE(frame->navigation()->stateFault());
}

class BoxAgainstSimulator : public StatusAgainstSimulator {
  protected:
    Timings ConsoleTimings() override {
        Timings t;
        t.ack_wait = std::chrono::milliseconds(200);
        t.startup_read_limit = std::chrono::milliseconds(3000);
        return t;
    }
};

TEST_F(BoxAgainstSimulator, ASyncTimeoutBoxLeftOpenHoldsNoHeartbeat) {
    host->Command("silent on");
    prompter.Hold();  // a box stays open until the operator comes back
    credentials.logins.push_back(Credentials{"admin", "qvl704219"});
    frame->onLogin();
    ASSERT_TRUE(PumpUntil([&] {
        for (const BoxRequest& b : prompter.told()) {
            if (b.text == "Sync Timeout, loading the default parameters!") return true;
        }
        return false;
    }));
    host->Command("silent off");

    // Thirty seconds with the box open: every heartbeat is sent and answered.
    for (int second = 0; second < 30; ++second) {
        ASSERT_TRUE(TickAnswered()) << "second " << second;
    }
    EXPECT_EQ(frame->linkIcon(), kLinkIconUp);
    {
        auto lock = frame->model().Lock();
        EXPECT_TRUE(frame->model().live.link_up);
    }
    EXPECT_GE(host->RequestsReceived(HEARTBEAT), 10u);
    prompter.Release();
}

}  // namespace
}  // namespace qavo
