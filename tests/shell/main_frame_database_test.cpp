// The main window and a database that another program holds or that
// cannot be opened: the journal keeps its rows until they can be written;
// a console without its database lets nobody in and makes up no host.
#include <QLabel>
#include <QStatusBar>
#include <thread>

#include "link/frame.h"
#include "main_frame_fixture.h"
#include "persistence/db_test_util.h"
#include "persistence/journal_writer.h"
#include "persistence/operator_journal.h"
#include "persistence/settings_store.h"

namespace qavo {
namespace {

using testing::ExecSql;
using testing::MainFrameTest;
using testing::OtherConnection;
using testing::QuerySql;
using testing::Rows;

class MainFrameDatabaseTest : public MainFrameTest {
  protected:
    std::filesystem::path File() const { return dir.filePath("qavo900.db").toStdString(); }
    QLabel* JournalPane() const { return frame->findChild<QLabel*>("journalPane"); }
    // Every row of the journal, in the order written.
    Rows Journal() const {
        return QuerySql(File(), "select calendar, user, action, detail from journal order by id");
    }

    long long now = 0;  // the PC's clock, as the test sets it
};

TEST_F(MainFrameDatabaseTest, JournalRowsMadeWhileTheFileIsLockedAreKeptThenWrittenInOrder) {
    const long long start = 1773480413;  // a moment of 2026-03-14
    now = start;
    frame->setClock([this] { return now; });
    LogIn();
    Settle();
    const Rows before = Journal();
    ASSERT_EQ(before.size(), 1u);  // the login
    const size_t boxes = prompter.asked().size();

    OtherConnection other(File(), "begin immediate");
    const size_t sent = SentCount();
    // A second between the commands.
    now = start + 1;
    frame->handleMessage(WM_ACK_RESET, 0);
    now = start + 2;
    frame->record({"Note", "second", std::nullopt});
    now = start + 3;
    frame->record({"Note", "third", std::nullopt});
    now = start + 4;
    frame->record({"Note", "fourth", std::nullopt});
    now = start + 10;
    Settle();

    // The commands went out; the box said it once, with the file and the
    // reason; the pane shows the rows kept; none is in the table yet.
    bool ack_sent = false;
    for (const auto& datagram : SentSince(sent))
        ack_sent = ack_sent || (!datagram.empty() && datagram[0] == ACK_RESET);
    EXPECT_TRUE(ack_sent);
    const auto asked = prompter.asked();
    ASSERT_EQ(asked.size(), boxes + 1);
    EXPECT_EQ(asked.back(), (BoxRequest{JournalFailureText(database, "database is locked"),
                                        kAppTitle, BoxButtons::kOk, BoxIcon::kWarning}));
    EXPECT_NE(asked.back().text.find(File().string()), std::string::npos);
    EXPECT_EQ(frame->statusBar()->currentMessage(), QString::fromLatin1(kJournalFailedText));
    EXPECT_EQ(frame->journalKept(), 4u);
    ASSERT_NE(JournalPane(), nullptr);
    EXPECT_FALSE(JournalPane()->isHidden());
    EXPECT_EQ(JournalPane()->text(), "Journal: 4 rows kept, to be written");
    EXPECT_EQ(Journal(), before);

    other.Release();
    frame->flushJournal();
    EXPECT_EQ(frame->journalKept(), 0u);
    EXPECT_TRUE(JournalPane()->isHidden());
    const Rows rows = Journal();
    ASSERT_EQ(rows.size(), 5u);
    const std::string calendars[] = {JournalCalendar(start + 1), JournalCalendar(start + 2),
                                     JournalCalendar(start + 3), JournalCalendar(start + 4)};
    EXPECT_EQ(std::vector(rows.begin() + 1, rows.end()),
              (Rows{{calendars[0], "admin", "ACK / RESET", "no fault"},
                    {calendars[1], "admin", "Note", "second"},
                    {calendars[2], "admin", "Note", "third"},
                    {calendars[3], "admin", "Note", "fourth"}}));
    EXPECT_EQ(prompter.asked().size(), boxes + 1);
}

TEST_F(MainFrameDatabaseTest, AKeptRowIsWrittenBeforeTheNextOne) {
    LogIn();
    Settle();
    {
        OtherConnection other(File(), "begin exclusive");
        frame->record({"Note", "kept", std::nullopt});
    }
    EXPECT_EQ(frame->journalKept(), 1u);
    frame->record({"Note", "next", std::nullopt});
    EXPECT_EQ(frame->journalKept(), 0u);
    EXPECT_EQ(frame->statusBar()->currentMessage(), "Journal: the kept row is written.");
    const Rows rows = Journal();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1][3], "kept");
    EXPECT_EQ(rows[2][3], "next");
}

// The console starting while another program holds its database.
class MainFrameStartTest : public MainFrameTest {
  protected:
    // The window is made by each test, once the database is opened or not.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        std::lock_guard lock(sockets.network->mutex);
        sockets.network->auto_ack = true;
    }
    std::string Path() const { return dir.filePath("qavo900.db").toStdString(); }
    // A database the console used before, with its host at `host`.
    void StoreHost(const std::string& host) {
        {
            testing::FakePrompter quiet;
            ConsoleDatabase first;
            ASSERT_TRUE(first.OpenDatabase(quiet, Path()));
        }
        ExecSql(Path(), "insert into network values ('16888', '16888', '" + host +
                            "', '255.255.255.0', '127.0.0.1', '0')");
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const BoxRequest& box : prompter.asked())
            texts.push_back(box.text);
        return texts;
    }
};

TEST_F(MainFrameStartTest, ADatabaseLockedForAMomentIsOpenedWithItsSettings) {
    StoreHost("127.0.0.5");
    OtherConnection other(Path(), "begin exclusive");
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        other.Release();
    });
    const bool opened = database.OpenDatabase(prompter, Path());
    release.join();
    ASSERT_TRUE(opened);
    Make();
    EXPECT_TRUE(prompter.asked().empty());
    EXPECT_EQ(frame->link().host_endpoint(), (Endpoint{0x7F000005, 16888}));
    LogIn();
}

TEST_F(MainFrameStartTest, ADatabaseLockedLongerThanTheRetryIsNamedNobodyLogsInAndNoHostIsMadeUp) {
    StoreHost("127.0.0.5");
    OtherConnection other(Path(), "begin exclusive");
    DatabaseOpenOptions options;
    options.busy_timeout = std::chrono::milliseconds(100);
    options.retry_for = std::chrono::milliseconds(300);
    options.retry_pause = std::chrono::milliseconds(50);
    ASSERT_FALSE(database.OpenDatabase(prompter, Path(), options));
    Make();

    // Said at once, with the file and the reason.
    EXPECT_EQ(Texts(),
              (std::vector<std::string>{
                  "Init database link error.\n\nThe database " + Path() +
                      " could not be opened: database is locked.\nThe console runs without it: "
                      "nobody can log in until the console is started again and the file can be "
                      "opened.",
                  "The network settings could not be read from the database " + Path() +
                      " (database is locked). The console sends nothing to the host until its "
                      "address is set in the network parameters."}));
    // No host, and certainly not the factory's.
    EXPECT_EQ(frame->link().settings().qavo_host_ip, kNoHostAddress);
    EXPECT_NE(frame->link().host_endpoint().address, kDefaultHostAddress);

    // Nobody logs in, not even with an empty name and password: the dialog
    // is not shown at all.
    credentials.logins.push_back(Credentials{"", ""});
    frame->onLogin();
    EXPECT_FALSE(frame->session().logged_in);
    EXPECT_TRUE(credentials.shown_users.empty());
    credentials.logins.clear();
    EXPECT_EQ(Texts().back(), "No one can log in: the console's database " + Path() +
                                  " could not be opened (database is locked).");

    // A request goes nowhere: no datagram leaves for a host nobody set.
    Job status;
    status.job_op = READ_STATUS;
    status.job_param = 255;
    frame->jobs().Queue(status);
    Settle();
    EXPECT_EQ(SentCount(), 0u);
}

TEST_F(MainFrameStartTest, AStoredHostThatIsNoAddressIsSaidAndNothingIsSentToAnyHost) {
    StoreHost("host");
    ASSERT_TRUE(database.OpenDatabase(prompter, Path()));
    Make();
    EXPECT_EQ(Texts(), std::vector<std::string>{
                           "The host address stored in the database " + Path() +
                           " (\"host\") is not an IPv4 address. The console sends nothing "
                           "to the host until its address is set in the network parameters."});
    EXPECT_EQ(frame->link().host_endpoint().address, kNoHostAddress);
    // The account is there: the operator logs in, and the read that
    // follows finds no host to ask.
    LogIn();
    Settle();
    EXPECT_EQ(SentCount(), 0u);
}

}  // namespace
}  // namespace qavo
