// The operator journal as the main window keeps it: a row for each command
// an operator gives, with the PC's time and the operator's name, and a
// command that goes out whatever the journal's database does.
#include <QStatusBar>
#include <fstream>
#include <memory>

#include "console/log_view.h"
#include "link/frame.h"
#include "main_frame_fixture.h"
#include "maintenance/sys_timing_logic.h"
#include "persistence/journal_table.h"
#include "persistence/journal_writer.h"
#include "persistence/settings_store.h"
#include "shell/file_view.h"
#include "support/journal_print.h"
#include "ui/editor_look.h"

namespace qavo {
namespace {

using namespace std::chrono_literals;
using testing::MainFrameTest;

// 2026-03-14 09:26:53 local time.
long long FixedNow() {
    // tm_year counts from 1900 and tm_mon from 0. tm_isdst -1 lets mktime decide daylight saving,
    // so the result matches kNowText in any local zone.
    std::tm local{};
    local.tm_year = 126;
    local.tm_mon = 2;
    local.tm_mday = 14;
    local.tm_hour = 9;
    local.tm_min = 26;
    local.tm_sec = 53;
    local.tm_isdst = -1;
    return static_cast<long long>(std::mktime(&local));
}
// The time text every row should carry while FixedNow is the clock: the date and the time joined
// by a comma.
constexpr const char* kNowText = "2026-03-14,09:26:53";

class MainFrameJournalTest : public MainFrameTest {
  protected:
    void SetUp() override {
        MainFrameTest::SetUp();
        // The clock belongs to this frame only. A frame made again by Make() needs its own
        // setClock call, as the scheduled-clock test does after each Make().
        frame->setClock(FixedNow);
    }
    std::vector<JournalEntry> Journal() { return testing::JournalEntries(database); }
    // The rows written since `from`.
    std::vector<JournalEntry> JournalSince(size_t from) {
        std::vector<JournalEntry> all = Journal();
        // A `from` past the end gives an empty list instead of an iterator beyond end. For
        // example, from 5 with 3 rows yields {}.
        if (from > all.size()) return {};
        return {all.begin() + static_cast<std::ptrdiff_t>(from), all.end()};
    }
    bool Sent(uint8_t op, size_t since) {
        for (const auto& datagram : SentSince(since)) {
            // Only the first byte, the op code, is compared, and empty datagrams are skipped.
            if (!datagram.empty() && datagram[0] == op) return true;
        }
        return false;
    }
};

TEST_F(MainFrameJournalTest, LoginsFailedAttemptsAndTheLogoutAreKeptWithTheNameGiven) {
    // The three scripted logins are used in order by the one onLogin call. The first two fail,
    // each kept with its attempt number out of 3, and the third succeeds.
    credentials.logins.push_back(Credentials{"guest", "qvl704219"});
    credentials.logins.push_back(Credentials{"admin", "nope"});
    credentials.logins.push_back(Credentials{"admin", "qvl704219"});
    frame->onLogin();
    ASSERT_TRUE(frame->session().logged_in);
    Settle();
    // Logging out of the locked account asks for the password. Without this entry, the scripted
    // dialog would fail the test.
    credentials.passwords.push_back("qvl704219");  // the account is locked
    frame->onLogout();
    ASSERT_FALSE(frame->session().logged_in);

    // No password is ever written down.
    EXPECT_EQ(Journal(),
              (std::vector<JournalEntry>{
                  {kNowText, "guest", "Login failed", "unknown user name, attempt 1 of 3"},
                  {kNowText, "admin", "Login failed", "wrong password, attempt 2 of 3"},
                  {kNowText, "admin", "Login", ""},
                  {kNowText, "admin", "Logout", ""},
              }));
}

TEST_F(MainFrameJournalTest, CommandsOfTheMainWindowAreKeptAsTheyGoOut) {
    LogIn();
    Settle();
    // Rows are counted after the login, so only the three commands' rows are compared.
    const size_t rows = Journal().size();
    frame->handleMessage(WM_ACK_RESET, 0);
    // Bits 0 and 2 are set, which the journal writes as relays 1 and 3.
    frame->handleMessage(WM_SET_RELAYS, RelayRequest(2, 0b0000'0101));
    // The editors' sending step, as every "Application" ends.
    EXPECT_TRUE(SendFromEditor(frame->services(), WM_WRITE_GROUPS, 5000ms));
    Settle();

    EXPECT_EQ(JournalSince(rows),
              (std::vector<JournalEntry>{
                  {kNowText, "admin", "ACK / RESET", "no fault"},
                  {kNowText, "admin", "Relay", "host 02: relays on: 1 3"},
                  {kNowText, "admin", "Application", "block 4 (grouping): written"},
              }));
}

TEST_F(MainFrameJournalTest, ConfigurationSaveAndImportAreKeptWithTheirFileAndOutcome) {
    LogIn();
    Settle();
    frame->navigation()->select(NavItem::kConfig);
    const std::string saved = dir.filePath("site.cfg").toStdString();
    const std::string missing = dir.filePath("missing.cfg").toStdString();
    // Each Script answers the next file chooser. Saving and then importing the same file succeed,
    // the missing file fails, and the cancel writes nothing, so three rows follow the login.
    files.Script(saved);
    frame->onSave();
    files.Script(saved);
    frame->onImport();
    files.Script(missing);
    frame->onImport();
    files.Script(std::nullopt);  // the operator cancels: nothing to keep
    frame->onImport();

    // Index 1 skips the row the login wrote.
    const std::vector<JournalEntry> rows = JournalSince(1);  // after the login
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (JournalEntry{kNowText, "admin", "Configuration saved", saved}));
    EXPECT_EQ(rows[1], (JournalEntry{kNowText, "admin", "Configuration imported", saved}));
    EXPECT_EQ(rows[2].action, "Configuration imported");
    // rfind with position 0 tests that the detail begins with the prefix, since the error text
    // after it is not fixed.
    EXPECT_EQ(rows[2].detail.rfind(missing + ": not imported: ", 0), 0u) << rows[2].detail;
}

TEST_F(MainFrameJournalTest, AnExportIsKeptWithWhatWasExportedAndWhere) {
    LogIn();
    Settle();
    frame->navigation()->select(NavItem::kLog);
    auto* log = qobject_cast<CLog*>(frame->view());
    ASSERT_NE(log, nullptr);
    const std::string host_log = dir.filePath("host.xlsx").toStdString();
    const std::string journal = dir.filePath("journal.xlsx").toStdString();
    // A folder that does not exist makes the save fail, which is kept as "not saved".
    const std::string nowhere = dir.filePath("no/such/folder.xlsx").toStdString();
    files.Script(host_log);
    frame->onSave();
    // The source chosen in the view decides the detail text: "host log" before this line,
    // "operator journal" after it.
    log->setSource(LogSource::kJournal);
    files.Script(journal);
    frame->onSave();
    files.Script(nowhere);
    frame->onSave();

    const std::vector<JournalEntry> rows = JournalSince(1);  // after the login
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0],
              (JournalEntry{kNowText, "admin", "Log exported", "host log to " + host_log}));
    EXPECT_EQ(rows[1],
              (JournalEntry{kNowText, "admin", "Log exported", "operator journal to " + journal}));
    EXPECT_EQ(rows[2].detail.rfind("operator journal to " + nowhere + ": not saved: ", 0), 0u)
        << rows[2].detail;
}

TEST_F(MainFrameJournalTest, AJournalThatCannotBeWrittenNeverHoldsUpTheCommand) {
    LogIn();
    Settle();
    // Dropping the table makes every journal write fail, while sending over the sockets is
    // untouched.
    ASSERT_TRUE(database.Execute("drop table journal"));
    const size_t boxes = prompter.asked().size();

    size_t sent = SentCount();
    frame->handleMessage(WM_ACK_RESET, 0);
    Settle();
    EXPECT_TRUE(Sent(ACK_RESET, sent));
    // Said once in a box...
    auto asked = prompter.asked();
    ASSERT_EQ(asked.size(), boxes + 1);
    EXPECT_EQ(asked.back().text, JournalFailureText(database, "no such table: journal"));
    EXPECT_EQ(asked.back().icon, BoxIcon::kWarning);

    // ... then in the status bar, and the next command goes out all the same.
    sent = SentCount();
    frame->handleMessage(WM_SET_RELAYS, RelayRequest(1, 0));
    Settle();
    EXPECT_TRUE(Sent(SET_RELAYS, sent));
    // The second failure adds no box. It shows only in the status bar.
    EXPECT_EQ(prompter.asked().size(), boxes + 1);
    EXPECT_EQ(frame->statusBar()->currentMessage(), QString::fromLatin1(kJournalFailedText));
}

// The scheduled clock setting with the PC's clock put forward over its
// moment: sent a little late, or, too late to send, kept in the journal
// and said in the status bar.
TEST_F(MainFrameJournalTest, AScheduledClockSettingThePcsClockJumpedOverIsKeptAndShown) {
    // The enabled schedule is stored before the cases, so that each Make() loads it.
    ASSERT_TRUE(SaveAutoTiming(database, prompter, AutoTiming{"2026/12/10 08:30:00", true}));
    const std::string missed =
        "missed: scheduled for 2026/12/10 08:30:00, the PC's clock passed it by 1 h 59 min 59 s";
    struct Case {
        const char* what;
        long long jump;  // seconds, from 08:29:59
        bool sent;
        std::vector<JournalEntry> journal;
        QString status;
    };
    const Case cases[] = {
        {"put forward 10 min", 600, true, {}, QString()},
        {"put forward 2 h",
         7200,
         false,
         {{"2026-12-10,10:29:59", "admin", "Clock set", missed}},
         QString::fromStdString("Scheduled clock setting " + missed)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Make();  // loads the schedule
        // The value sits in a shared_ptr so the clock lambda keeps it alive after this iteration.
        // Changing *now moves the frame's clock.
        auto now = std::make_shared<long long>(*LocalToSeconds(CivilTime{2026, 12, 10, 8, 29, 59}));
        frame->setClock([now] { return *now; });
        LogIn();
        Settle();
        // Cleared so that the 10-minute case can expect an empty status.
        frame->statusBar()->clearMessage();
        const size_t rows = Journal().size();
        const size_t sent = SentCount();
        // The first tick comes before the moment. After the jump, two ticks follow, and each case
        // expects exactly one outcome: a late send, or a single row with the jumped time.
        frame->tick();
        *now += c.jump;
        frame->tick();
        frame->tick();
        Settle();
        EXPECT_EQ(Sent(SET_CLOCK, sent), c.sent);
        EXPECT_EQ(JournalSince(rows), c.journal);
        EXPECT_EQ(frame->statusBar()->currentMessage(), c.status);
    }
}

}  // namespace
}  // namespace qavo
