// The main window and a database that another program holds or that
// cannot be opened: the journal keeps its rows until they can be written.
#include <QLabel>
#include <QStatusBar>

#include "link/frame.h"
#include "main_frame_fixture.h"
#include "persistence/db_test_util.h"
#include "persistence/journal_writer.h"
#include "persistence/operator_journal.h"

namespace qavo {
namespace {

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

}  // namespace
}  // namespace qavo
