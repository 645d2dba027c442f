// The operator journal's rows on their way into the table: a row the
// database does not take now is kept, in order and with its own time, and
// written before any later row; never dropped, never written twice.
#include "persistence/journal_writer.h"

#include <gtest/gtest.h>

#include "db_test_util.h"
#include "persistence/operator_journal.h"
#include "support/journal_print.h"

namespace qavo::testing {
namespace {

// Seconds below 10 get a leading zero, so the times sort as text in the same order as their
// seconds.
JournalEntry Entry(int second, const std::string& action, const std::string& detail = "") {
    return {"2026-03-14,09:00:" + std::string(second < 10 ? "0" : "") + std::to_string(second),
            "admin", action, detail};
}

class DatabaseJournalWriterTest : public DatabaseFixture {
  protected:
    void SetUp() override { Open(); }
    // Every row of the table, in the order written.
    Rows Stored() const {
        // Reads through a connection of its own, so it shows what the file holds and not rows the
        // writer keeps in memory.
        return QuerySql(file(), "select calendar, user, action, detail from journal order by id");
    }
    // Turns entries into the four columns Stored selects, so the two can be compared.
    static Rows AsRows(const std::vector<JournalEntry>& entries) {
        Rows rows;
        for (const JournalEntry& e : entries)
            rows.push_back({e.calendar, e.user, e.action, e.detail});
        return rows;
    }
};

TEST_F(DatabaseJournalWriterTest,
       RowsMadeWhileAnotherProgramHoldsTheFileAreKeptThenWrittenInOrder) {
    const std::vector<JournalEntry> made = {Entry(1, "Login"), Entry(2, "ACK / RESET"),
                                            Entry(3, "Relay"), Entry(4, "Logout")};
    struct Case {
        const char* what;
        std::string begin;
        bool kept;  // whether the rows wait for the other program
    };
    const Case cases[] = {
        {"a writer", "begin immediate; insert into log (\"order\") values ('x');", true},
        {"an exclusive writer", "begin exclusive", true},
        // With the write-ahead log a reader holds up nothing.
        {"a reader", "begin; select count(*) from journal;", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty table and a new writer, so no row written or kept by an
        // earlier case counts.
        ASSERT_TRUE(db_.Execute("delete from journal"));
        JournalWriter writer(db_);
        // The other connection holds its transaction until Release, so every Write below meets it.
        OtherConnection other(file(), c.begin);
        for (size_t i = 0; i < made.size(); ++i) {
            const JournalWriter::Outcome outcome = writer.Write(made[i]);
            if (c.kept) {
                EXPECT_EQ(outcome.status, DbStatus::kError);
                EXPECT_EQ(outcome.error, "database is locked");
                EXPECT_EQ(outcome.written, 0u);
                // Each refused row joins those already kept: after the third write, three rows
                // wait.
                EXPECT_EQ(outcome.kept, i + 1);
            } else {
                EXPECT_EQ(outcome.status, DbStatus::kOk);
                EXPECT_EQ(outcome.written, 1u);
                EXPECT_EQ(outcome.kept, 0u);
            }
        }
        // While a writer holds the file, the table stays empty. A reader blocks nothing, so all
        // four rows are already in.
        EXPECT_EQ(Stored(), c.kept ? Rows{} : AsRows(made));

        other.Release();
        // Once the lock is gone, Flush writes every kept row, in the order made. With none kept it
        // writes nothing.
        const JournalWriter::Outcome outcome = writer.Flush();
        EXPECT_EQ(outcome.status, DbStatus::kOk);
        EXPECT_EQ(outcome.written, c.kept ? made.size() : 0u);
        EXPECT_EQ(outcome.kept, 0u);
        EXPECT_EQ(writer.kept(), 0u);
        EXPECT_EQ(Stored(), AsRows(made));
        // Nothing left to write twice.
        EXPECT_EQ(writer.Flush().written, 0u);
        EXPECT_EQ(Stored(), AsRows(made));
    }
}

TEST_F(DatabaseJournalWriterTest, AKeptRowGoesBeforeTheNextOneAndTheUsualWaitIsKept) {
    JournalWriter writer(db_);
    {
        // The exclusive lock lasts only to the closing brace, so Login is kept and the lock is
        // gone before Logout is written.
        OtherConnection other(file(), "begin exclusive");
        EXPECT_EQ(writer.Write(Entry(1, "Login")).kept, 1u);
    }
    // After a write that was refused for a lock, the connection's busy wait is still kBusyTimeout.
    EXPECT_EQ(db_.busy_timeout(), kBusyTimeout);
    const JournalWriter::Outcome outcome = writer.Write(Entry(2, "Logout"));
    EXPECT_EQ(outcome.status, DbStatus::kOk);
    // Two rows written: the kept Login goes in first, then Logout.
    EXPECT_EQ(outcome.written, 2u);
    EXPECT_EQ(Stored(), AsRows({Entry(1, "Login"), Entry(2, "Logout")}));
}

TEST_F(DatabaseJournalWriterTest, RowsAreWrittenAllOrNoneAndNeverTwice) {
    JournalWriter writer(db_);
    ASSERT_EQ(writer.Write(Entry(1, "Login")).status, DbStatus::kOk);
    ExecSql(file(),
            "create trigger refuse before insert on journal when new.detail = 'refused' "
            "begin select raise(abort, 'the disk is full'); end;");
    // Row 2 does not match the trigger, so it is written at once and nothing is kept.
    EXPECT_EQ(writer.Write(Entry(2, "Relay", "kept")).kept, 0u);
    JournalWriter::Outcome outcome = writer.Write(Entry(3, "Relay", "refused"));
    EXPECT_EQ(outcome.status, DbStatus::kError);
    // The error carries the trigger's own message.
    EXPECT_EQ(outcome.error, "the disk is full");
    // A later row waits behind the one refused, and takes nothing with it.
    outcome = writer.Write(Entry(4, "Logout"));
    // Row 4 waits behind the refused row 3 instead of being written ahead of it. The table still
    // holds only rows 1 and 2.
    EXPECT_EQ(outcome.kept, 2u);
    EXPECT_EQ(Stored(), AsRows({Entry(1, "Login"), Entry(2, "Relay", "kept")}));

    ExecSql(file(), "drop trigger refuse");
    outcome = writer.Flush();
    // With the trigger dropped, Flush writes rows 3 and 4, in that order.
    EXPECT_EQ(outcome.written, 2u);
    EXPECT_EQ(Stored(), AsRows({Entry(1, "Login"), Entry(2, "Relay", "kept"),
                                Entry(3, "Relay", "refused"), Entry(4, "Logout")}));
}

TEST(JournalWriter, WithoutADatabaseRowsAreKeptAndNeverDropped) {
    FakePrompter prompter;
    ConsoleDatabase closed;
    TempDir dir;
    const std::string path = (dir.path() / "missing" / "qavo900.db").string();
    // The directory "missing" does not exist, so the open fails and `closed` has no connection.
    ASSERT_FALSE(closed.OpenDatabase(prompter, path, OneTry()));
    JournalWriter writer(closed);
    for (int i = 1; i <= 3; ++i) {
        const JournalWriter::Outcome outcome = writer.Write(Entry(i, "Network"));
        EXPECT_EQ(outcome.status, DbStatus::kOpenFailed);
        EXPECT_EQ(outcome.error, "unable to open database file (No such file or directory)");
        // Each write reports the open failure and adds to the kept rows, and none is dropped.
        EXPECT_EQ(outcome.kept, static_cast<size_t>(i));
    }
    // Flush cannot write either, so all three rows stay kept.
    EXPECT_EQ(writer.Flush().kept, 3u);
}

TEST(JournalWriterTexts, TheFailureNamesTheFileTheReasonAndWhatBecomesOfTheRow) {
    FakePrompter prompter;
    TempDir dir;
    const std::string path = (dir.path() / "qavo900.db").string();
    ConsoleDatabase db;
    ASSERT_TRUE(db.OpenDatabase(prompter, path));
    EXPECT_EQ(JournalFailureText(db, "database is locked"),
              "The operator journal could not be written to the database. The command itself "
              "has been carried out.\n\nThe database " +
                  path +
                  ": database is locked.\nThe row is kept and written, with its own time and in "
                  "its order, as soon as the database takes it.");
    db.Close();
    // With the connection closed, the text says the rows live in memory only, instead of saying
    // they will be written later.
    EXPECT_EQ(JournalFailureText(db, "the connection was closed"),
              "The operator journal could not be written to the database. The command itself "
              "has been carried out.\n\nThe database " +
                  path +
                  ": the connection was closed.\nThe console runs without its database: the "
                  "rows are kept in memory only, until the console ends.");

    // The count decides the plural: 1 row, 12 rows.
    EXPECT_EQ(JournalKeptText(1), "Journal: 1 row kept, to be written");
    EXPECT_EQ(JournalKeptText(12), "Journal: 12 rows kept, to be written");
}

}  // namespace
}  // namespace qavo::testing
