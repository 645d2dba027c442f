/*
 * Tests for LinkSupervision, driven one tick at a time against a SystemModel. Each test counts the
 * flags that every Tick result raises and checks the link fields written into model.live. The
 * expected cadence is a heartbeat on every third tick and a full status read on every thirtieth
 * logged-in tick. The link drops on the fourth unanswered heartbeat step, and nothing happens at
 * all while logged out.
 */
#include "model/link_supervision.h"

#include <gtest/gtest.h>

namespace qavo {
namespace {

// Totals of each flag raised over one run of ticks.
struct TickCount {
    int heartbeats = 0;
    int shown = 0;
    int status_reads = 0;
};

// Ticks go through the same supervision object, so its counters carry over from one call to the
// next. Each bool flag adds 0 or 1.
TickCount Ticks(LinkSupervision& s, int n, bool logged_in = true) {
    TickCount run;
    for (int i = 0; i < n; ++i) {
        auto r = s.Tick(logged_in);
        run.heartbeats += r.send_heartbeat;
        run.shown += r.show_link_state;
        run.status_reads += r.read_status;
    }
    return run;
}

TEST(LinkSupervision, HeartbeatEveryThirdTick) {
    SystemModel model;
    LinkSupervision s(model);
    EXPECT_EQ(Ticks(s, 2).heartbeats, 0);
    // Ticks 1 and 2 gave no heartbeat and tick 3 gives the first. The next nine ticks (4 to 12)
    // give heartbeats at 6, 9 and 12.
    EXPECT_EQ(Ticks(s, 1).heartbeats, 1);
    EXPECT_EQ(Ticks(s, 9).heartbeats, 3);
}

TEST(LinkSupervision, TheWholeStatusIsReadEveryThirtyTicksWhileLoggedIn) {
    SystemModel model;
    LinkSupervision s(model);
    EXPECT_EQ(Ticks(s, 29).status_reads, 0);
    // Tick 30 reads. The next 90 ticks reach tick 120, with reads at 60, 90 and 120, even though
    // the link went down at tick 12. Ticks 121 to 140 then read nothing.
    EXPECT_EQ(Ticks(s, 1).status_reads, 1);
    EXPECT_EQ(Ticks(s, 90).status_reads, 3);  // with the link up or down alike
    EXPECT_EQ(Ticks(s, 20).status_reads, 0);
    // Logged out, nothing is read; a new login counts from its own read.
    EXPECT_EQ(Ticks(s, 40, false).status_reads, 0);
    EXPECT_EQ(Ticks(s, 29).status_reads, 0);
    EXPECT_EQ(Ticks(s, 1).status_reads, 1);
}

TEST(LinkSupervision, TheMomentTheLinkWasLostIsKept) {
    SystemModel model;
    LinkSupervision s(model);
    for (long long t = 1000; t < 1011; ++t)
        s.Tick(true, t);
    EXPECT_EQ(model.live.link_lost_at, 0);
    EXPECT_TRUE(s.Tick(true, 1011).show_link_state);
    EXPECT_EQ(model.live.link_lost_at, 1011);
    s.Tick(true, 1040);  // staying down keeps the first moment
    EXPECT_EQ(model.live.link_lost_at, 1011);
}

TEST(LinkSupervision, SilentHostGoesDownOnTheFourthStepAndStaysDown) {
    SystemModel model;
    LinkSupervision s(model);
    // Heartbeats at ticks 3, 6 and 9 all go unanswered, which is not yet enough to drop the link.
    TickCount before = Ticks(s, 11);  // three heartbeat steps, then two ticks
    EXPECT_EQ(before.shown, 0);
    EXPECT_TRUE(model.live.link_up);
    TickCount fourth = Ticks(s, 1);  // the 12th second: the fourth step
    EXPECT_EQ(fourth.shown, 1);
    EXPECT_EQ(fourth.heartbeats, 1);
    EXPECT_FALSE(model.live.link_up);
    // show_link_state is raised only when the state changes, so 60 more silent ticks show nothing.
    TickCount later = Ticks(s, 60);
    EXPECT_EQ(later.shown, 0);
    EXPECT_FALSE(model.live.link_up);
}

TEST(LinkSupervision, RepliesKeepTheLinkUpAndOneReplyBringsItBack) {
    SystemModel model;
    LinkSupervision s(model);
    // A reply after every third tick keeps the missed count from ever reaching four, over 120
    // ticks.
    for (int i = 0; i < 40; ++i) {
        Ticks(s, 3);
        EXPECT_FALSE(s.OnHeartbeatReply());  // already up: nothing to show
    }
    EXPECT_TRUE(model.live.link_up);
    // Twelve ticks with no reply make four missed steps. A single reply then restores the link and
    // clears the missed count.
    Ticks(s, 12);
    EXPECT_FALSE(model.live.link_up);
    EXPECT_TRUE(s.OnHeartbeatReply());
    EXPECT_TRUE(model.live.link_up);
    EXPECT_EQ(model.live.missed_heartbeats, 0);
}

TEST(LinkSupervision, NothingWhileLoggedOut) {
    SystemModel model;
    LinkSupervision s(model);
    TickCount run = Ticks(s, 100, /*logged_in=*/false);
    EXPECT_EQ(run.heartbeats, 0);
    EXPECT_EQ(run.shown, 0);
    EXPECT_TRUE(model.live.link_up);
    // No tick advanced the divider while logged out.
    EXPECT_EQ(model.live.heartbeat_divider, 0);
}

}  // namespace
}  // namespace qavo
