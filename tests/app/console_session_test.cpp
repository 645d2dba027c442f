// The console session without a window: what a window message or a command
// asks of the host, what the one-second tick sends, and what the journal
// keeps and says.
#include "app/console_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "link/frame.h"
#include "persistence/console_database.h"
#include "persistence/db_test_util.h"
#include "persistence/journal_table.h"
#include "persistence/operator_journal.h"
#include "persistence/settings_store.h"
#include "support/fake_file_picker.h"
#include "support/fake_prompter.h"
#include "support/fake_udp_socket.h"
#include "support/fake_ui_bus.h"
#include "support/journal_print.h"

namespace qavo {
namespace {

using namespace std::chrono_literals;

// Starting value of the fixture's `now`, which the session reads as its clock; the tests move time
// by changing `now`, not by waiting.
constexpr long long kNow = 1781000000;  // any fixed moment

// Each test gets a new database file in a temporary directory, fake sockets whose network answers
// what is sent, and a session with its timings scaled down to a hundredth.
class ConsoleSessionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The database is opened before Make, because the session is built on it and reads its
        // settings when constructed.
        database.OpenDatabase(prompter, (dir.path() / "qavo900.db").string());
        {
            // The flag is set under the network's mutex, the same lock SentCount takes, since the
            // session's worker uses the fake network from its own thread.
            std::lock_guard lock(sockets.network->mutex);
            // With every request answered, each queued job finishes at once instead of waiting out
            // its acknowledgement time.
            sockets.network->auto_ack = true;
        }
        Make();
    }
    void Make() {
        // The old session is destroyed before the new one is built, so two sessions never use the
        // same fakes and database at once.
        session.reset();
        session = std::make_unique<ConsoleSession>(
            ConsoleSessionDeps{sockets, database, prompter, files, bus, Timings::Scaled(0.01),
                               [](int) {}, HostLink::Options{.group_port = 0}});
        // The session's clock is the fixture's `now` field, read on each call.
        session->SetClock([this] { return now; });
        ConsoleSession::Hooks hooks;
        // A fixed fault text, which the ACK / RESET journal row must carry in its detail.
        hooks.active_faults = [] { return std::string("host 01 mains power"); };
        // Every journal report the session makes is kept, in order, for the tests to read from the
        // back.
        hooks.journal_shown = [this](const JournalShown& s) { shown.push_back(s); };
        session->SetHooks(std::move(hooks));
    }
    void LogIn() {
        // The user name is set before LoggedIn, so the journal rows written afterwards name
        // "admin".
        session->user().entered_user = "admin";
        session->LoggedIn();
    }
    size_t SentCount() {
        std::lock_guard lock(sockets.network->mutex);
        return sockets.network->sent.size();
    }
    // The ops of what went out from `from` on, up to and without a marker
    // queued now: the worker runs the queue in order, so once the marker is
    // out everything queued before it is too. The marker is a read of the
    // line sensitivity, which nothing here asks for otherwise (a heartbeat
    // would not do: a new heartbeat replaces one still waiting).
    std::vector<uint8_t> OpsSentBeforeMarker(size_t from) {
        Job marker;
        marker.job_op = IMPEDANCE;
        marker.job_param = 0;
        const JobHandle ticket = session->jobs().Queue(marker);
        // The marker is only done once everything queued before it has gone out; ten seconds
        // bounds a stuck worker.
        EXPECT_TRUE(ticket->job_done_event.WaitFor(10s));
        std::lock_guard lock(sockets.network->mutex);
        std::vector<uint8_t> ops;
        // The first byte of each datagram is its op.
        for (size_t i = from; i < sockets.network->sent.size(); ++i)
            ops.push_back(sockets.network->sent[i].data.at(0));
        EXPECT_FALSE(ops.empty());
        // Only a trailing marker op is dropped; the EXPECT above holds because the marker itself
        // must have gone out.
        if (!ops.empty() && ops.back() == IMPEDANCE) ops.pop_back();
        return ops;
    }
    // All journal rows in the database, read back through the test helper.
    std::vector<JournalEntry> Journal() { return testing::JournalEntries(database); }

    testing::TempDir dir;
    testing::FakePrompter prompter;
    testing::FakeFilePicker files;
    testing::FakeUiBus bus;
    testing::FakeSocketFactory sockets;
    ConsoleDatabase database;
    long long now = kNow;
    std::vector<JournalShown> shown;
    std::unique_ptr<ConsoleSession> session;
};

// Each case gives a window message with its parameter, the distinct ops it must send, the journal
// actions it must add and the outcome flags it must return.
TEST_F(ConsoleSessionTest, WindowMessagesBecomeRequestsJournalRowsAndWhatTheWindowShows) {
    LogIn();
    struct Case {
        const char* what;
        WindowMessage message;
        intptr_t wparam;
        std::vector<uint8_t> ops;
        std::vector<std::string> journal;  // actions noted
        bool acknowledged = false;
        bool show_link_state = false;
        std::optional<NavItem> switch_view = std::nullopt;
    };
    // Relay requests for host 0 and host 21 send nothing and add no row, while host 3 gets one
    // SET_RELAYS and a "Relay" row.
    const Case cases[] = {
        {"ACK / RESET", WM_ACK_RESET, 0, {ACK_RESET}, {"ACK / RESET"}, true},
        {"relays of host 3", WM_SET_RELAYS, RelayRequest(3, 0x05), {SET_RELAYS}, {"Relay"}},
        {"relays of no host", WM_SET_RELAYS, RelayRequest(0, 0x05), {}, {}},
        {"relays of host 21", WM_SET_RELAYS, RelayRequest(21, 0x05), {}, {}},
        {"grouping written", WM_WRITE_GROUPS, 0, {BLOCK_WRITE}, {}},
        {"link state", WM_LINK_STATE, 0, {}, {}, false, true},
        {"view switch",
         WM_SWITCH_VIEW,
         static_cast<intptr_t>(NavItem::kLog),
         {},
         {},
         false,
         false,
         NavItem::kLog},
    };
    // The cases run in order on one logged-in session, so the ACK / RESET row is the first row in
    // the journal.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t sent = SentCount();
        const size_t rows = Journal().size();
        const MessageOutcome outcome = session->Handle(c.message, c.wparam);
        std::vector<uint8_t> ops = OpsSentBeforeMarker(sent);
        // A block write goes out in chunks: one op, many datagrams.
        ops.erase(std::unique(ops.begin(), ops.end()), ops.end());
        EXPECT_EQ(ops, c.ops);
        std::vector<std::string> actions;
        const std::vector<JournalEntry> journal = Journal();
        // Only rows added since this case began belong to it, and each must name the logged-in
        // user.
        for (size_t i = rows; i < journal.size(); ++i) {
            actions.push_back(journal[i].action);
            EXPECT_EQ(journal[i].user, "admin");
        }
        EXPECT_EQ(actions, c.journal);
        EXPECT_EQ(outcome.acknowledged, c.acknowledged);
        EXPECT_EQ(outcome.show_link_state, c.show_link_state);
        EXPECT_EQ(outcome.switch_view, c.switch_view);
    }
    // The ACK / RESET row names the faults present when it was given.
    EXPECT_NE(Journal().front().detail.find("host 01 mains power"), std::string::npos)
        << Journal().front().detail;
}

// Reflash returns true exactly when it asks the host for something: the control and state views
// read the status, the log view reads the log, other views and any logged-out state ask nothing.
TEST_F(ConsoleSessionTest, ReflashAsksWhatTheViewShownHoldsAndOnlyWhileLoggedIn) {
    struct Case {
        int view;
        bool logged_in;
        std::vector<uint8_t> ops;
    };
    const Case cases[] = {
        {kControlView, true, {READ_STATUS}},
        {kStateView, true, {READ_STATUS}},
        {kLogView, true, {LOG_COMMAND}},
        {kConfigView, true, {}},
        {kOtherView, true, {}},
        {kControlView, false, {}},
        {kLogView, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "view " << c.view << " logged in " << c.logged_in);
        // Each case sets its own login state first, so the cases need no order among themselves.
        if (c.logged_in) {
            LogIn();
        } else {
            session->LoggedOut();
        }
        const size_t sent = SentCount();
        EXPECT_EQ(session->Reflash(c.view), !c.ops.empty());
        EXPECT_EQ(OpsSentBeforeMarker(sent), c.ops);
    }
}

TEST_F(ConsoleSessionTest, TheTickWatchesTheHostOnlyWhileSomeoneIsLoggedIn) {
    // Logged out: the clock runs, nothing is asked of the host.
    size_t sent = SentCount();
    // `now` moves one second per tick, and the clock text must be that same second's FormatClock
    // text.
    for (int i = 0; i < 40; ++i, ++now) {
        const TickOutcome outcome = session->Tick();
        EXPECT_EQ(outcome.clock_text, FormatClock(now));
        EXPECT_FALSE(outcome.show_link_state);
    }
    EXPECT_EQ(OpsSentBeforeMarker(sent), std::vector<uint8_t>{});

    // Logged in: the whole status is read again on a schedule, so that a
    // lost push never keeps a fault off the screen, and the link is
    // checked with heartbeats.
    LogIn();
    sent = SentCount();
    // Over exactly kStatusReadTicks ticks the whole status is read once; the heartbeat count is
    // only bounded below.
    for (unsigned i = 0; i < LinkSupervision::kStatusReadTicks; ++i, ++now)
        session->Tick();
    const std::vector<uint8_t> ops = OpsSentBeforeMarker(sent);
    EXPECT_EQ(std::count(ops.begin(), ops.end(), READ_STATUS), 1);
    EXPECT_GE(std::count(ops.begin(), ops.end(), HEARTBEAT), 1);
}

TEST_F(ConsoleSessionTest, AScheduledClockSettingIsSentAtItsMomentOrKeptAsMissed) {
    ASSERT_TRUE(SaveAutoTiming(database, prompter, AutoTiming{"2026/12/10 08:30:00", true}));
    // The scheduled moment in seconds, converted the same way the session reads the stored
    // setting.
    const long long moment = *LocalToSeconds(CivilTime{2026, 12, 10, 8, 30, 0});
    struct Case {
        const char* what;
        long long jump;  // from one second before the moment
        bool sent;
    };
    // A jump of 1 lands the second tick exactly on the moment; a jump of 7200 lands it 7199
    // seconds past it, so the setting is missed.
    for (const Case& c : {Case{"on time", 1, true}, Case{"put forward 2 h", 7200, false}}) {
        SCOPED_TRACE(c.what);
        // The session is rebuilt for each case, because it reads the schedule when built; `shown`
        // is cleared with it.
        Make();  // reads the schedule
        shown.clear();
        LogIn();
        // The first tick, one second early, gives the session a previous second to measure the
        // jump from.
        now = moment - 1;
        const size_t rows = Journal().size();
        const size_t sent = SentCount();
        session->Tick();
        now += c.jump;
        const TickOutcome outcome = session->Tick();
        const std::vector<uint8_t> ops = OpsSentBeforeMarker(sent);
        EXPECT_EQ(std::count(ops.begin(), ops.end(), SET_CLOCK), c.sent ? 1 : 0);
        const std::vector<JournalEntry> journal = Journal();
        // Sent on time: no row and no message; missed: one kJournalClockSet row, and the message
        // is "Scheduled clock setting " followed by that row's detail.
        if (c.sent) {
            EXPECT_EQ(journal.size(), rows);
            EXPECT_EQ(outcome.message, "");
        } else {
            ASSERT_EQ(journal.size(), rows + 1);
            EXPECT_EQ(journal.back().action, kJournalClockSet);
            EXPECT_EQ(outcome.message, "Scheduled clock setting " + journal.back().detail);
        }
    }
}

TEST_F(ConsoleSessionTest, AStatusForAnotherLayoutIsNotedOnceEachTimeItAppears) {
    // The live fields are written under the model's lock, the lock the model provides for them.
    auto set_mismatch = [&](bool on) {
        auto lock = session->model().Lock();
        session->model().live.layout_mismatch = on;
        session->model().live.hosts_differ = on;
        session->model().live.reported_hosts = 4;
    };
    // Counts the kJournalConfigDiffers rows in the whole journal.
    auto noted = [&] {
        int n = 0;
        for (const JournalEntry& e : Journal())
            n += e.action == kJournalConfigDiffers;
        return n;
    };
    EXPECT_FALSE(session->StateFault());
    set_mismatch(true);
    session->StatusChanged();
    // A second status with the mismatch still present adds no row: only the change from matching
    // to mismatched is noted.
    session->StatusChanged();
    EXPECT_EQ(noted(), 1);
    EXPECT_TRUE(session->StateFault());
    set_mismatch(false);
    session->StatusChanged();
    EXPECT_FALSE(session->StateFault());
    // After the mismatch has cleared, its return is noted again, giving a second row.
    set_mismatch(true);
    session->StatusChanged();
    EXPECT_EQ(noted(), 2);
}

TEST_F(ConsoleSessionTest, AJournalThatCannotBeWrittenIsSaidOnceInABoxThenKeptAndCaughtUp) {
    LogIn();
    // Renaming the table makes journal writes fail while the database stays open.
    ASSERT_TRUE(database.Execute("alter table journal rename to journal_away"));
    const size_t boxes = prompter.asked().size();

    // The command goes out whatever the journal does.
    size_t sent = SentCount();
    session->Handle(WM_ACK_RESET, 0);
    EXPECT_EQ(OpsSentBeforeMarker(sent), std::vector<uint8_t>{ACK_RESET});
    // The first failure brings exactly one warning box; the row is kept in memory (kept 1) and the
    // reason names the database file.
    ASSERT_EQ(prompter.asked().size(), boxes + 1);
    EXPECT_EQ(prompter.asked().back().icon, BoxIcon::kWarning);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().kept, 1u);
    EXPECT_NE(shown.back().reason.find(database.path()), std::string::npos);

    // The next one is said in the status bar, not in another box.
    session->Handle(WM_SET_RELAYS, RelayRequest(1, 0));
    // A second failure adds no box; the kept count rises to 2 and the status text is
    // kJournalFailedText.
    EXPECT_EQ(prompter.asked().size(), boxes + 1);
    EXPECT_EQ(shown.back().kept, 2u);
    EXPECT_EQ(shown.back().message, kJournalFailedText);

    // The table is back: both rows are written in their order.
    ASSERT_TRUE(database.Execute("alter table journal_away rename to journal"));
    // With the table back, FlushJournal writes the kept rows, empties the kept count and reports
    // how many were written.
    session->FlushJournal();
    EXPECT_EQ(session->journal_kept(), 0u);
    EXPECT_EQ(shown.back().kept, 0u);
    EXPECT_EQ(shown.back().message, "Journal: the 2 kept rows are written.");
    const std::vector<JournalEntry> journal = Journal();
    ASSERT_GE(journal.size(), 2u);
    // The kept rows land as the last two rows, in the order the commands were given.
    EXPECT_EQ(journal[journal.size() - 2].action, "ACK / RESET");
    EXPECT_EQ(journal.back().action, "Relay");
}

TEST_F(ConsoleSessionTest, OnlyAnOperatorSwitchesTheFaultSoundAndTheJournalSaysWho) {
    // Logged out, the switch is refused with a box holding kSoundSwitchRefused and leaves no row.
    EXPECT_FALSE(session->AllowSoundSwitch(false));
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_EQ(prompter.asked().back().text, kSoundSwitchRefused);
    EXPECT_TRUE(Journal().empty());

    LogIn();
    // Logged in, it is allowed and noted once; a `false` argument is written as "off".
    EXPECT_TRUE(session->AllowSoundSwitch(false));
    const std::vector<JournalEntry> journal = Journal();
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].action, kJournalFaultSound);
    EXPECT_EQ(journal[0].detail, "off");
    EXPECT_EQ(journal[0].user, "admin");
}

}  // namespace
}  // namespace qavo
