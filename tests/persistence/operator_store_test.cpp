// The named operator accounts: passwords stored only hashed, the refusals
// that keep the table usable, and the take-over of an older console's
// single account with its clear password.
#include "persistence/operator_store.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "db_test_util.h"
#include "persistence/password_hash.h"

namespace qavo::testing {
namespace {

// The column order fixes what each index of a row means in the checks below: 0 name, 1 level, 2
// hash, 3 failures, 4 retry time.
constexpr const char* kSelectOperators =
    "select name, level, hash, failures, retry_at from operators order by name";

// What an older console's file holds: `user_admin` alone.
void MakeOlderFile(const std::filesystem::path& file, const std::string& insert) {
    // Only `user_admin` is created, with its quoted columns. `insert` may be empty, which leaves
    // the table with no row.
    ExecSql(file,
            "create table user_admin (\"user\" TEXT, \"code\" TEXT, \"lock\" TEXT);" + insert);
}

// Unlike the network tests, SetUp does not open the database, so a test can first plant an older
// console's file and only then open it.
class DatabaseOperatorsTest : public DatabaseFixture {
  protected:
    Rows Operators() const { return QuerySql(file(), kSelectOperators); }
    // Reads the older table straight from the file, to see what an older console would find there.
    Rows UserAdmin() const { return QuerySql(file(), "select * from user_admin"); }
    // `user_admin` holds the user with a random password of the form
    // "!unset:" and 32 hexadecimal digits in place of `clear`.
    void ExpectForgotten(const std::string& user, const std::string& clear,
                         const std::string& lock) const {
        // Exactly one row must remain; the name and the lock column keep their stored values.
        const Rows rows = UserAdmin();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][0], user);
        EXPECT_EQ(rows[0][2], lock);
        const std::string& code = rows[0][1];
        EXPECT_NE(code, clear);
        // `rfind` from position 0 only matches at the start, so this is a prefix test; the size is
        // the 7 characters of "!unset:" plus the 32 digits.
        EXPECT_EQ(code.rfind("!unset:", 0), 0u) << code;
        EXPECT_EQ(code.size(), 7u + 32u) << code;
    }

    OperatorAccount Find(const std::string& name) {
        // A failed lookup fails the test but still returns the account, so the checks that follow
        // can go on.
        const OperatorLookup found = FindOperator(db_, name);
        EXPECT_EQ(found.status, OperatorStatus::kOk) << name << ": " << found.error;
        return found.account;
    }
    std::vector<std::string> Names() {
        // The names come back in the order `ListOperators` gives, which the tests compare as is.
        const OperatorList list = ListOperators(db_);
        EXPECT_EQ(list.status, OperatorStatus::kOk) << list.error;
        std::vector<std::string> names;
        for (const OperatorAccount& account : list.accounts)
            names.push_back(account.name);
        return names;
    }
    OperatorStatus Check(const std::string& name, const std::string& password) {
        // Only the status is kept; the tests that need the account returned by a login call
        // `CheckOperatorPassword` themselves.
        return CheckOperatorPassword(db_, name, password).status;
    }
};

TEST_F(DatabaseOperatorsTest, ANewFileGetsTheFactoryEngineerWithItsPasswordHashed) {
    Open();
    const OperatorList list = ListOperators(db_);
    ASSERT_EQ(list.status, OperatorStatus::kOk) << list.error;
    ASSERT_EQ(list.accounts.size(), 1u);
    const OperatorAccount& admin = list.accounts[0];
    EXPECT_EQ(admin.name, "admin");
    EXPECT_EQ(admin.level, AccessLevel::kEngineer);
    EXPECT_TRUE(LooksLikeHash(admin.hash)) << admin.hash;
    EXPECT_FALSE(HoldsClearPassword(admin));
    EXPECT_TRUE(IsFactoryPassword(admin));
    EXPECT_EQ(admin.failures, 0);
    EXPECT_EQ(admin.retry_at, 0);
    // On disk the engineer level is stored as "3", with no failures and no retry time.
    EXPECT_EQ(Operators(), (Rows{{"admin", "3", admin.hash, "0", "0"}}));
    EXPECT_EQ(Check("admin", "qvl704219"), OperatorStatus::kOk);
    EXPECT_EQ(Check("admin", "qvl70421"), OperatorStatus::kWrongPassword);
    // Names are compared exactly: "Admin" is a different, unknown account.
    EXPECT_EQ(Check("Admin", "qvl704219"), OperatorStatus::kNotFound);
    // Asked again, the table is not filled a second time; `user_admin` is
    // left to the older account code.
    EXPECT_EQ(Names(), std::vector<std::string>{"admin"});
    EXPECT_TRUE(UserAdmin().empty());
}

TEST_F(DatabaseOperatorsTest, AccountsAreAddedListedByNameChangedAndRemoved) {
    Open();
    struct Added {
        const char* name;
        AccessLevel level;
        const char* password;
    };
    const Added added[] = {
        {"night", AccessLevel::kOperator, "n1ght shift"},
        {"Bob", AccessLevel::kFirmware, "b0b-loads"},
        {"alice", AccessLevel::kNobody, "watch\xc3\xa9s"},
    };
    for (const Added& a : added) {
        SCOPED_TRACE(a.name);
        const OperatorResult result = AddOperator(db_, a.name, a.level, a.password);
        ASSERT_TRUE(result.ok()) << static_cast<int>(result.status) << " " << result.error;
    }
    // Ordered by name as the bytes compare: capitals first.
    EXPECT_EQ(Names(), (std::vector<std::string>{"Bob", "admin", "alice", "night"}));
    for (const Added& a : added) {
        SCOPED_TRACE(a.name);
        const OperatorAccount account = Find(a.name);
        EXPECT_EQ(account.level, a.level);
        EXPECT_TRUE(LooksLikeHash(account.hash));
        // The stored hash never contains the password as plain text.
        EXPECT_EQ(account.hash.find(a.password), std::string::npos);
        EXPECT_FALSE(IsFactoryPassword(account));
        EXPECT_EQ(Check(a.name, a.password), OperatorStatus::kOk);
        // The factory password opens no account that was given a password of its own.
        EXPECT_EQ(Check(a.name, "qvl704219"), OperatorStatus::kWrongPassword);
    }
    // One account's password is not another's.
    EXPECT_EQ(Check("night", "b0b-loads"), OperatorStatus::kWrongPassword);
    EXPECT_EQ(FindOperator(db_, "Night").status, OperatorStatus::kNotFound);

    // Failures and a retry time are recorded first, so that the password change visibly clears
    // them.
    ASSERT_TRUE(RecordOperatorFailures(db_, "night", 4, 1'800'000'000).ok());
    ASSERT_TRUE(ChangeOperatorPassword(db_, "night", "day shift").ok());
    EXPECT_EQ(Check("night", "n1ght shift"), OperatorStatus::kWrongPassword);
    EXPECT_EQ(Check("night", "day shift"), OperatorStatus::kOk);
    // A new password owes nothing to the guesses at the old one.
    EXPECT_EQ(Find("night").failures, 0);
    EXPECT_EQ(Find("night").retry_at, 0);

    ASSERT_TRUE(ChangeOperatorLevel(db_, "night", AccessLevel::kEngineer).ok());
    EXPECT_EQ(Find("night").level, AccessLevel::kEngineer);
    ASSERT_TRUE(RemoveOperator(db_, "alice").ok());
    // Removing "admin" is allowed because "night" is now an engineer and "Bob" is at the firmware
    // level, so configurers remain.
    ASSERT_TRUE(RemoveOperator(db_, "admin").ok());
    EXPECT_EQ(Names(), (std::vector<std::string>{"Bob", "night"}));
    // A removed account is simply not found, whatever password is given.
    EXPECT_EQ(Check("alice", "watch\xc3\xa9s"), OperatorStatus::kNotFound);
}

TEST_F(DatabaseOperatorsTest, RefusedChangesLeaveTheTableAsItWas) {
    Open();
    ASSERT_TRUE(AddOperator(db_, "op", AccessLevel::kOperator, "op-pass").ok());
    // Recorded failures are part of `before`, so any refused change that touched them would show
    // up too.
    ASSERT_TRUE(RecordOperatorFailures(db_, "op", 3, 1'700'000'030).ok());
    const Rows before = Operators();
    ASSERT_EQ(before.size(), 2u);
    // Casts numbers outside the valid levels 1 to 4 to an `AccessLevel`.
    const auto bad_level = [](int n) { return static_cast<AccessLevel>(n); };

    struct Case {
        const char* what;
        std::function<OperatorResult()> change;
        OperatorStatus refused;
    };
    const std::vector<Case> cases = {
        {"add without a name", [&] { return AddOperator(db_, "", AccessLevel::kOperator, "pw"); },
         OperatorStatus::kEmptyName},
        {"add a name taken",
         [&] { return AddOperator(db_, "admin", AccessLevel::kOperator, "other"); },
         OperatorStatus::kNameTaken},
        {"add without a password",
         [&] { return AddOperator(db_, "new", AccessLevel::kOperator, ""); },
         OperatorStatus::kEmptyPassword},
        {"add at level 0", [&] { return AddOperator(db_, "new", bad_level(0), "pw"); },
         OperatorStatus::kInvalidLevel},
        {"add at level 5", [&] { return AddOperator(db_, "new", bad_level(5), "pw"); },
         OperatorStatus::kInvalidLevel},
        {"new password for nobody", [&] { return ChangeOperatorPassword(db_, "ghost", "pw"); },
         OperatorStatus::kNotFound},
        {"empty new password", [&] { return ChangeOperatorPassword(db_, "op", ""); },
         OperatorStatus::kEmptyPassword},
        {"level of nobody",
         [&] { return ChangeOperatorLevel(db_, "ghost", AccessLevel::kOperator); },
         OperatorStatus::kNotFound},
        {"level 5", [&] { return ChangeOperatorLevel(db_, "op", bad_level(5)); },
         OperatorStatus::kInvalidLevel},
        {"the last engineer to level 2",
         [&] { return ChangeOperatorLevel(db_, "admin", AccessLevel::kOperator); },
         OperatorStatus::kLastConfigurer},
        {"remove nobody", [&] { return RemoveOperator(db_, "ghost"); }, OperatorStatus::kNotFound},
        {"remove the last engineer", [&] { return RemoveOperator(db_, "admin"); },
         OperatorStatus::kLastConfigurer},
        {"failures of nobody", [&] { return RecordOperatorFailures(db_, "ghost", 1, 0); },
         OperatorStatus::kNotFound},
        {"reset nobody", [&] { return ResetOperatorFailures(db_, "ghost"); },
         OperatorStatus::kNotFound},
    };
    // Every refusal is compared with the same snapshot, so a change that wrote anything before
    // refusing would fail here.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.change().status, c.refused);
        EXPECT_EQ(Operators(), before);
    }
}

TEST_F(DatabaseOperatorsTest, LevelsThreeAndFourBothKeepTheConsoleConfigurable) {
    Open();
    ASSERT_TRUE(AddOperator(db_, "fw", AccessLevel::kFirmware, "fw-pass").ok());
    ASSERT_TRUE(AddOperator(db_, "op", AccessLevel::kOperator, "op-pass").ok());
    // Either of two configurers may go or step down, not both.
    ASSERT_TRUE(ChangeOperatorLevel(db_, "admin", AccessLevel::kNobody).ok());
    // "fw" is now the only configurer, so neither stepping it down nor removing it is allowed.
    EXPECT_EQ(ChangeOperatorLevel(db_, "fw", AccessLevel::kOperator).status,
              OperatorStatus::kLastConfigurer);
    EXPECT_EQ(RemoveOperator(db_, "fw").status, OperatorStatus::kLastConfigurer);
    // Between levels 3 and 4 the last one may move; accounts below go freely.
    EXPECT_TRUE(ChangeOperatorLevel(db_, "fw", AccessLevel::kEngineer).ok());
    EXPECT_TRUE(ChangeOperatorLevel(db_, "fw", AccessLevel::kFirmware).ok());
    EXPECT_TRUE(RemoveOperator(db_, "admin").ok());
    EXPECT_TRUE(RemoveOperator(db_, "op").ok());
    EXPECT_EQ(Names(), std::vector<std::string>{"fw"});
    EXPECT_EQ(RemoveOperator(db_, "fw").status, OperatorStatus::kLastConfigurer);
}

TEST_F(DatabaseOperatorsTest, AnOlderFilesClearPasswordIsHashedAtItsFirstLogin) {
    // The older file holds the factory account with its password in clear.
    MakeOlderFile(file(), "insert into user_admin values ('admin', 'qvl704219', 'TRUE');");
    Open();
    const OperatorAccount taken = Find("admin");
    EXPECT_EQ(taken.level, AccessLevel::kEngineer);
    // When the file is opened, the older account is taken over as an engineer with its clear
    // password kept as it was, and `user_admin` still holds the row unchanged.
    EXPECT_TRUE(HoldsClearPassword(taken));
    EXPECT_FALSE(LooksLikeHash(taken.hash));
    EXPECT_TRUE(IsFactoryPassword(taken));
    const Rows taken_over = Operators();
    const Rows older = {{"admin", "qvl704219", "TRUE"}};
    ASSERT_EQ(UserAdmin(), older);

    // A wrong password changes nothing, the clear one included.
    for (const char* wrong : {"qvl70421", "qvl7042199", "QVL704219", ""}) {
        SCOPED_TRACE(wrong);
        const OperatorLookup refused = CheckOperatorPassword(db_, "admin", wrong);
        EXPECT_EQ(refused.status, OperatorStatus::kWrongPassword);
        EXPECT_EQ(Operators(), taken_over);
        EXPECT_EQ(UserAdmin(), older);
    }

    // Only the first correct login turns the clear password into a hash.
    const OperatorLookup first = CheckOperatorPassword(db_, "admin", "qvl704219");
    ASSERT_EQ(first.status, OperatorStatus::kOk) << first.error;
    const Rows hashed = Operators();
    ASSERT_EQ(hashed.size(), 1u);
    EXPECT_EQ(hashed[0][0], "admin");
    EXPECT_EQ(hashed[0][1], "3");
    EXPECT_TRUE(LooksLikeHash(hashed[0][2])) << hashed[0][2];
    EXPECT_TRUE(VerifyPassword(hashed[0][2], "qvl704219"));
    // The account returned by the login already carries the new hash.
    EXPECT_EQ(first.account.hash, hashed[0][2]);
    // The older table keeps its row; its password is a random value that
    // no older console's login matches, an empty one included.
    ExpectForgotten("admin", "qvl704219", "TRUE");

    // From now on the hash answers.
    EXPECT_EQ(Check("admin", "qvl704219"), OperatorStatus::kOk);
    EXPECT_EQ(Check("admin", "qvl70421"), OperatorStatus::kWrongPassword);
    // A hash of the factory password is still recognised as the factory password.
    EXPECT_TRUE(IsFactoryPassword(Find("admin")));
    EXPECT_EQ(Operators(), hashed);
}

TEST_F(DatabaseOperatorsTest, WhatTheOlderAccountBecomes) {
    struct Case {
        const char* what;
        const char* rows;  // of user_admin
        const char* name;
        const char* password;
        bool clear;
        bool factory;
    };
    // The lock column has no effect, since TRUE and FALSE both give an engineer. An empty name
    // becomes "admin". With an empty password or no row at all, the factory password is stored at
    // once as a hash, and only a clear password is kept until the first login.
    const Case cases[] = {
        {"the factory account", "insert into user_admin values ('admin', 'qvl704219', 'TRUE');",
         "admin", "qvl704219", true, true},
        {"an account of its own", "insert into user_admin values ('Op', 'S3cret', 'FALSE');", "Op",
         "S3cret", true, false},
        {"only the first row",
         "insert into user_admin values ('first', 'one', 'TRUE');"
         "insert into user_admin values ('second', 'two', 'TRUE');",
         "first", "one", true, false},
        {"no name", "insert into user_admin values ('', 'S3cret', 'TRUE');", "admin", "S3cret",
         true, false},
        {"no password: the factory one, hashed",
         "insert into user_admin values ('Op', '', 'TRUE');", "Op", "qvl704219", false, true},
        {"no row: the factory account, hashed", "", "admin", "qvl704219", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own directory, database and prompter, so no file is shared between
        // cases.
        TempDir dir;
        const std::filesystem::path path = dir.path() / "qavo900.db";
        MakeOlderFile(path, c.rows);
        ConsoleDatabase db;
        FakePrompter prompter;
        ASSERT_TRUE(db.OpenDatabase(prompter, path.string()));
        const OperatorList list = ListOperators(db);
        ASSERT_EQ(list.status, OperatorStatus::kOk) << list.error;
        ASSERT_EQ(list.accounts.size(), 1u);
        const OperatorAccount& account = list.accounts[0];
        EXPECT_EQ(account.name, c.name);
        EXPECT_EQ(account.level, AccessLevel::kEngineer);
        EXPECT_EQ(HoldsClearPassword(account), c.clear);
        EXPECT_EQ(LooksLikeHash(account.hash), !c.clear);
        EXPECT_EQ(IsFactoryPassword(account), c.factory);
        // In every case the named account accepts its password, and after that the stored value is
        // a hash.
        EXPECT_EQ(CheckOperatorPassword(db, c.name, c.password).status, OperatorStatus::kOk);
        EXPECT_TRUE(LooksLikeHash(FindOperator(db, c.name).account.hash));
    }
}

TEST_F(DatabaseOperatorsTest, ANewPasswordForTheOlderAccountClearsTheOldOne) {
    MakeOlderFile(file(), "insert into user_admin values ('Op', 'S3cret', 'FALSE');");
    Open();
    // Setting a new password for a taken-over account also overwrites the clear password left in
    // `user_admin`.
    ASSERT_TRUE(ChangeOperatorPassword(db_, "Op", "n3w pass").ok());
    ExpectForgotten("Op", "S3cret", "FALSE");
    EXPECT_EQ(Check("Op", "S3cret"), OperatorStatus::kWrongPassword);
    EXPECT_EQ(Check("Op", "n3w pass"), OperatorStatus::kOk);
    EXPECT_FALSE(HoldsClearPassword(Find("Op")));
}

TEST_F(DatabaseOperatorsTest, AnUnreadableOlderTableGivesNoAccountAtAll) {
    // Not the factory password either: nobody can log in until the file is
    // repaired, rather than anybody.
    struct Case {
        const char* what;
        const char* sql;
        OperatorStatus status;
    };
    // The file is new, so it is opened first and then damaged. A missing `user_admin` gives
    // kOpenFailed; a table without its code column gives kError.
    const Case cases[] = {
        {"no user_admin", "drop table user_admin;", OperatorStatus::kOpenFailed},
        {"no code column",
         "drop table user_admin; create table user_admin (\"user\" TEXT, \"lock\" TEXT);"
         "insert into user_admin values ('admin', 'TRUE');",
         OperatorStatus::kError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::filesystem::path path = dir.path() / "qavo900.db";
        ConsoleDatabase db;
        FakePrompter prompter;
        ASSERT_TRUE(db.OpenDatabase(prompter, path.string()));
        // OpenDatabase has created `user_admin`, so the drop succeeds.
        ASSERT_TRUE(db.Execute(c.sql));
        EXPECT_EQ(ListOperators(db).status, c.status);
        EXPECT_EQ(CheckOperatorPassword(db, "admin", "qvl704219").status, c.status);
        EXPECT_EQ(AddOperator(db, "eng", AccessLevel::kEngineer, "pw").status, c.status);
        // None of the three calls wrote an account.
        EXPECT_TRUE(QuerySql(path, kSelectOperators).empty());
    }
}

TEST_F(DatabaseOperatorsTest, WithoutADatabaseNothingIsFoundOrStored) {
    // A database that was never opened refuses each call with kOpenFailed.
    ConsoleDatabase closed;
    EXPECT_EQ(ListOperators(closed).status, OperatorStatus::kOpenFailed);
    EXPECT_EQ(FindOperator(closed, "admin").status, OperatorStatus::kOpenFailed);
    EXPECT_EQ(CheckOperatorPassword(closed, "admin", "qvl704219").status,
              OperatorStatus::kOpenFailed);
    EXPECT_EQ(AddOperator(closed, "eng", AccessLevel::kEngineer, "pw").status,
              OperatorStatus::kOpenFailed);
    EXPECT_EQ(RecordOperatorFailures(closed, "admin", 1, 0).status, OperatorStatus::kOpenFailed);
}

TEST_F(DatabaseOperatorsTest, FailuresAreKeptAcrossAReopen) {
    Open();
    // The retry time is whatever number the caller passes; the store only keeps it.
    ASSERT_TRUE(RecordOperatorFailures(db_, "admin", 4, 1'700'000'060).ok());
    db_.Close();
    Open();
    EXPECT_EQ(Find("admin").failures, 4);
    EXPECT_EQ(Find("admin").retry_at, 1'700'000'060);
    // Checking a password neither counts nor clears them: the guard does.
    EXPECT_EQ(Check("admin", "wrong"), OperatorStatus::kWrongPassword);
    EXPECT_EQ(Check("admin", "qvl704219"), OperatorStatus::kOk);
    EXPECT_EQ(Find("admin").failures, 4);
    ASSERT_TRUE(ResetOperatorFailures(db_, "admin").ok());
    // A reset sets both the failure count and the retry time back to 0.
    EXPECT_EQ(Operators()[0][3], "0");
    EXPECT_EQ(Operators()[0][4], "0");
}

TEST_F(DatabaseOperatorsTest, AHashOfOtherCostsIsRenewedAtTheNextLogin) {
    // Made by libsodium with 2 passes over 32 MiB, for "old-password".
    const std::string cheaper =
        "$argon2id$v=19$m=32768,t=2,p=1$v8ReiggxtfxIhjDYFNpP1g$"
        "k6z5e/YJurp5M20CkXGCNgO/AESFymTSXU8KFvIE2Bc";
    Open();
    // The row is inserted directly, giving name, level 2, the hash, and 0 failures and retry time
    // in column order.
    ASSERT_TRUE(db_.Execute("insert into operators values ('old', 2, '" + cheaper + "', 0, 0)"));
    // A wrong password leaves the older hash in place.
    EXPECT_EQ(Check("old", "old-passwore"), OperatorStatus::kWrongPassword);
    EXPECT_EQ(Find("old").hash, cheaper);
    EXPECT_EQ(Check("old", "old-password"), OperatorStatus::kOk);
    const std::string renewed = Find("old").hash;
    // The correct login replaces the hash with one that `HashNeedsRehash` accepts as current and
    // that still verifies the same password.
    EXPECT_NE(renewed, cheaper);
    EXPECT_FALSE(HashNeedsRehash(renewed));
    EXPECT_TRUE(VerifyPassword(renewed, "old-password"));
}

TEST_F(DatabaseOperatorsTest, ADamagedLevelGivesNoMoreThanLevelOne) {
    Open();
    for (const char* level : {"0", "5", "99", "-3"}) {
        SCOPED_TRACE(level);
        // `insert or replace` keeps reusing the name "odd"; its hash "x" is not one that any
        // password verifies.
        ASSERT_TRUE(db_.Execute(std::string("insert or replace into operators values ('odd', ") +
                                level + ", 'x', 0, 0)"));
        // A stored level outside 1 to 4 is read as the lowest level.
        EXPECT_EQ(Find("odd").level, AccessLevel::kNobody);
    }
    // A level that is not a number at all makes both the lookup and the listing fail with kError.
    ASSERT_TRUE(db_.Execute("update operators set level = 'high' where name = 'odd'"));
    EXPECT_EQ(FindOperator(db_, "odd").status, OperatorStatus::kError);
    EXPECT_EQ(ListOperators(db_).status, OperatorStatus::kError);
}

}  // namespace
}  // namespace qavo::testing
