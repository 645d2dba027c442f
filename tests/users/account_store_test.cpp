/*
 * Checks the functions that read and write the console's login account in the user_admin table.
 * LoadAccountForLogin is the only reader that stores the default admin row into an empty table,
 * and the only one that explains its failures in its own box naming the database file. ReadAccount
 * leaves an empty table empty. WriteAccount changes just the first row and fails when there is
 * none. Each test compares the rows in the file and the exact boxes the prompter was asked to
 * show.
 */
#include <gtest/gtest.h>

#include "persistence/account_store.h"
#include "persistence/db_test_util.h"

namespace qavo::testing {
namespace {

class UserAccountStoreTest : public DatabaseFixture {
  protected:
    void SetUp() override { Open(); }
    // Reads through the database file rather than through db_, so it shows what the store has
    // actually written.
    Rows Accounts() const { return QuerySql(file(), "select * from user_admin"); }
};

const BoxRequest kLoadErrorBox{"Error loading user information!", kAppTitle};
const BoxRequest kWriteErrorBox{"Error with database exchange data.", kAppTitle};

TEST_F(UserAccountStoreTest, LoginOnAnEmptyTableStoresAndUsesTheDefaultAccount) {
    EXPECT_EQ(LoadAccountForLogin(db_, prompter_), (Account{"admin", "qvl704219"}));
    // The default row is stored with "TRUE" in its third column.
    EXPECT_EQ(Accounts(), (Rows{{"admin", "qvl704219", "TRUE"}}));
    // Loading again finds the row and adds nothing.
    EXPECT_EQ(LoadAccountForLogin(db_, prompter_), (Account{"admin", "qvl704219"}));
    EXPECT_EQ(Accounts().size(), 1u);
    // Neither the insert nor the later read shows a box.
    EXPECT_TRUE(prompter_.asked().empty());
}

// With two rows, both readers return only the first row, and its "FALSE" third column does not
// stop it from being read; neither reader adds a row.
TEST_F(UserAccountStoreTest, OnlyTheFirstRowIsRead) {
    ExecSql(file(),
            "insert into user_admin values ('Op', 'Pw', 'FALSE');"
            "insert into user_admin values ('second', 'x', 'TRUE');");
    EXPECT_EQ(LoadAccountForLogin(db_, prompter_), (Account{"Op", "Pw"}));
    EXPECT_EQ(ReadAccount(db_, prompter_), (Account{"Op", "Pw"}));
    EXPECT_EQ(Accounts().size(), 2u);
}

TEST_F(UserAccountStoreTest, OtherReadersLeaveAnEmptyTableEmpty) {
    // An empty table gives an empty Account rather than nullopt, and nothing is inserted.
    EXPECT_EQ(ReadAccount(db_, prompter_), Account{});
    EXPECT_TRUE(Accounts().empty());
}

// The path lies in a directory that does not exist, so opening fails after one try; the login
// alone then explains why, with the open error in its box.
TEST_F(UserAccountStoreTest, WithoutADatabaseThereIsNoAccountAndTheLoginSaysWhy) {
    const std::string path = (dir_.path() / "missing" / "qavo900.db").string();
    ConsoleDatabase closed;
    FakePrompter opening;
    ASSERT_FALSE(closed.OpenDatabase(opening, path, OneTry()));
    EXPECT_EQ(LoadAccountForLogin(closed, prompter_), std::nullopt);
    EXPECT_EQ(Messages(), std::vector<std::string>{
                              "No one can log in: the console's database " + path +
                              " could not be opened (unable to open database file (No such file "
                              "or directory))."});
    // Nobody can have logged in: the other readers find no account either.
    EXPECT_EQ(ReadAccount(closed, prompter_), std::nullopt);
    // The other reader and the writer fail on the closed database without a box of their own, so
    // the count stays at one.
    EXPECT_FALSE(WriteAccount(closed, prompter_, Account{"a", "b"}));
    EXPECT_EQ(Messages().size(), 1u);
}

TEST_F(UserAccountStoreTest, AFailedReadGivesNothingAndAnErrorShowsItsMessage) {
    struct Case {
        const char* what;
        const char* setup;
        std::vector<BoxRequest> boxes;
    };
    // A dropped table gives the readers no standard box; a table without a code column gives both
    // readers the load error box.
    const Case cases[] = {
        {"table cannot be opened", "drop table user_admin;", {}},
        {"no code column",
         "drop table user_admin; create table user_admin (user text, lock text);"
         "insert into user_admin values ('admin', 'TRUE');",
         {kLoadErrorBox}},
    };
    for (const Case& c : cases) {
        for (bool login : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (login ? ", login" : ", other readers"));
            TempDir dir;
            FakePrompter prompter;
            ConsoleDatabase db;
            const std::string path = (dir.path() / "qavo900.db").string();
            ASSERT_TRUE(db.OpenDatabase(prompter, path));
            ASSERT_TRUE(db.Execute(c.setup));
            std::optional<Account> account =
                login ? LoadAccountForLogin(db, prompter) : ReadAccount(db, prompter);
            EXPECT_FALSE(account.has_value());
            // The login says why nobody can log in.
            const std::vector<BoxRequest> boxes =
                login && c.boxes.empty()
                    ? std::vector<BoxRequest>{{"No one can log in: the account could not be read "
                                               "from the console's database " +
                                               path + " (no such table: user_admin)."}}
                    : c.boxes;
            EXPECT_EQ(prompter.asked(), boxes);
        }
    }
}

TEST_F(UserAccountStoreTest, ARefusedDefaultRowIsALoadError) {
    // The trigger aborts every insert, so the default row cannot be stored into the empty table;
    // the login then shows the plain load error box, not its own sentence.
    ExecSql(file(),
            "create trigger refuse before insert on user_admin "
            "begin select raise(abort, 'refused'); end;");
    EXPECT_FALSE(LoadAccountForLogin(db_, prompter_).has_value());
    EXPECT_EQ(prompter_.asked(), std::vector<BoxRequest>{kLoadErrorBox});
}

TEST_F(UserAccountStoreTest, WritingChangesNameAndPasswordOfTheFirstRowOnly) {
    ExecSql(file(),
            "insert into user_admin values ('admin', 'qvl704219', 'FALSE');"
            "insert into user_admin values ('second', 'x', 'TRUE');");
    // Empty strings, surrounding blanks and mixed case are stored as given; the first row's third
    // column stays "FALSE" and the second row is left alone.
    const Account cases[] = {{"Operator 1", "s3cret"}, {"", ""}, {" spaced ", "Mixed Case"}};
    for (const Account& account : cases) {
        EXPECT_TRUE(WriteAccount(db_, prompter_, account));
        EXPECT_EQ(Accounts(),
                  (Rows{{account.user, account.code, "FALSE"}, {"second", "x", "TRUE"}}));
        EXPECT_EQ(ReadAccount(db_, prompter_), account);
    }
    EXPECT_TRUE(prompter_.asked().empty());
}

TEST_F(UserAccountStoreTest, WritingIntoAnEmptyTableIsAnExchangeError) {
    // With no row to change, the write fails with the exchange error box and does not create a
    // row.
    EXPECT_FALSE(WriteAccount(db_, prompter_, Account{"a", "b"}));
    EXPECT_EQ(prompter_.asked(), std::vector<BoxRequest>{kWriteErrorBox});
    EXPECT_TRUE(Accounts().empty());
}

TEST_F(UserAccountStoreTest, WritingWhenTheTableCannotBeOpenedShowsNothing) {
    // A missing table fails the write without any box, unlike an empty table.
    ASSERT_TRUE(db_.Execute("drop table user_admin"));
    EXPECT_FALSE(WriteAccount(db_, prompter_, Account{"a", "b"}));
    EXPECT_TRUE(prompter_.asked().empty());
}

}  // namespace
}  // namespace qavo::testing
