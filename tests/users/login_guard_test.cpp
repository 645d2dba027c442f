// The guessing delay at the login: waits that grow with the wrong
// passwords, kept in the account's row across restarts, and the same
// answers for a name that is no account. The clock is the test's.
#include "users/login_guard_logic.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "persistence/db_test_util.h"
#include "persistence/password_hash.h"

namespace qavo::testing {
namespace {

// The starting clock value; times are whole seconds, so a wait of w seconds set at t ends at t +
// w.
constexpr long long kNow = 1'700'000'000;

// The waits after 1, 2, ... 8 wrong passwords in a row.
const std::vector<long long> kWaits = {0, 0, 30, 60, 120, 240, 480, 900};

// Trace: the first two failures set no wait and retry_at stays 0. The third failure at now sets
// retry_at to now + 30, so Decide refuses at now with 30 and at now + 29 with 1, and allows at now
// + 30.
TEST(LoginGuard, EachWrongPasswordFromTheThirdDoublesTheWaitUpToFifteenMinutes) {
    OperatorAccount account{"op", AccessLevel::kOperator, "", 0, 0};
    long long now = kNow;
    for (std::size_t i = 0; i < kWaits.size(); ++i) {
        const int failures = static_cast<int>(i) + 1;
        const long long wait = kWaits[i];
        SCOPED_TRACE("failures " + std::to_string(failures));
        ASSERT_TRUE(Decide(account, now).allowed);
        NoteFailure(account, now);
        EXPECT_EQ(account.failures, failures);
        EXPECT_EQ(WaitAfterFailures(failures), wait);
        // A retry_at of 0 means no wait is stored.
        EXPECT_EQ(account.retry_at, wait == 0 ? 0 : now + wait);
        if (wait == 0) {
            EXPECT_TRUE(Decide(account, now).allowed);
            continue;
        }
        const LoginGuardDecision at_once = Decide(account, now);
        EXPECT_FALSE(at_once.allowed);
        EXPECT_EQ(at_once.wait_seconds, wait);
        const LoginGuardDecision a_second_early = Decide(account, now + wait - 1);
        EXPECT_FALSE(a_second_early.allowed);
        EXPECT_EQ(a_second_early.wait_seconds, 1);
        EXPECT_TRUE(Decide(account, now + wait).allowed);
        // The extra 7 seconds put the next try past the end of the wait just checked.
        now += wait + 7;
    }
    // Beyond, the wait stays at its longest.
    for (int failures : {9, 20, 1000, INT_MAX}) {
        SCOPED_TRACE(failures);
        EXPECT_EQ(WaitAfterFailures(failures), 15 * 60);
    }
    // A success clears both the count and the stored end of the wait.
    NoteSuccess(account);
    EXPECT_EQ(account.failures, 0);
    EXPECT_EQ(account.retry_at, 0);
    EXPECT_TRUE(Decide(account, now).allowed);
}

TEST(LoginGuard, AClockSetBackNeverMakesTheWaitLonger) {
    OperatorAccount account{"op", AccessLevel::kOperator, "", 4, kNow + 60};
    // The clock is a day behind retry_at, but the reported wait is the 60 seconds that belong to
    // the fourth failure, not the 86460 seconds until retry_at.
    const LoginGuardDecision decision = Decide(account, kNow - 24 * 3600);
    EXPECT_FALSE(decision.allowed);
    EXPECT_EQ(decision.wait_seconds, 60);
    // Counting stops long after the wait is at its longest.
    account.failures = INT_MAX;
    // A further failure at INT_MAX must leave the count above 3 and still set the longest wait of
    // 900 seconds.
    NoteFailure(account, kNow);
    EXPECT_GT(account.failures, 3);
    EXPECT_EQ(account.retry_at, kNow + 15 * 60);
}

TEST(LoginGuard, TheWaitIsSaidInMinutesAndSeconds) {
    // A wait under 60 seconds is shown in seconds, whole minutes are shown without seconds, and a
    // wait of 0 is still shown as "1 s".
    const std::pair<long long, const char*> cases[] = {
        {1, "1 s"},        {30, "30 s"},       {59, "59 s"},    {60, "1 min"},
        {61, "1 min 1 s"}, {90, "1 min 30 s"}, {900, "15 min"}, {0, "1 s"},
    };
    for (const auto& [seconds, when] : cases) {
        EXPECT_EQ(
            WaitText(seconds),
            std::string("Too many wrong passwords for this account: try again in ") + when + ".");
    }
}

// Names with no account are checked against this fixed hash, so it must look like a stored hash,
// need no rehash at current costs, and match none of these passwords.
TEST(LoginGuard, TheHashOfUnknownNamesHasTodaysCosts) {
    EXPECT_TRUE(LooksLikeHash(kUnknownNameHash));
    EXPECT_FALSE(HashNeedsRehash(kUnknownNameHash));
    for (const char* password : {"", "qvl704219", "admin"})
        EXPECT_FALSE(VerifyPassword(kUnknownNameHash, password));
}

class DatabaseLoginGuardTest : public DatabaseFixture {
  protected:
    void SetUp() override {
        Open();
        // Every test starts with the operator "op" whose password is "op-pass".
        ASSERT_TRUE(AddOperator(db_, "op", AccessLevel::kOperator, "op-pass").ok());
    }
    // The console restarted: a new connection and a new login.
    void Restart() {
        db_.Close();
        Open();
        login_.emplace(db_);
    }
    Rows Guard(const std::string& name) const {
        return QuerySql(file(),
                        "select failures, retry_at from operators where name = '" + name + "'");
    }

    // Held in an optional so Restart can rebuild it in place; db_ belongs to the fixture base, so
    // it exists before this member is built.
    std::optional<OperatorLogin> login_{std::in_place, db_};
};

TEST_F(DatabaseLoginGuardTest, TheWaitsComeFromTheAccountsRowAcrossRestarts) {
    long long now = kNow;
    for (std::size_t i = 0; i < kWaits.size(); ++i) {
        const long long wait = kWaits[i];
        SCOPED_TRACE("failures " + std::to_string(i + 1));
        const LoginAttempt wrong = login_->Attempt("op", "op-pas", now);
        ASSERT_EQ(wrong.outcome, LoginOutcome::kRefused) << wrong.error;
        // After i + 1 failures the row holds that count, plus retry_at as 0 for the first two and
        // now + wait after that.
        const Rows row = {{std::to_string(i + 1), std::to_string(wait == 0 ? 0 : now + wait)}};
        EXPECT_EQ(Guard("op"), row);

        Restart();
        if (wait > 0) {
            // Even the right password is refused unchecked, and not counted.
            const LoginAttempt early = login_->Attempt("op", "op-pass", now + wait - 1);
            EXPECT_EQ(early.outcome, LoginOutcome::kWait);
            EXPECT_EQ(early.wait_seconds, 1);
            EXPECT_EQ(Guard("op"), row);
        }
        // The next try comes exactly when the wait ends, and Decide allows it then.
        now += wait;
    }

    // After eight failures and their last wait of 900 seconds, the right password logs in and the
    // row goes back to 0 and 0.
    const LoginAttempt right = login_->Attempt("op", "op-pass", now);
    ASSERT_EQ(right.outcome, LoginOutcome::kLoggedIn) << right.error;
    EXPECT_EQ(right.account.name, "op");
    EXPECT_EQ(right.account.level, AccessLevel::kOperator);
    EXPECT_EQ(right.account.failures, 0);
    EXPECT_EQ(Guard("op"), (Rows{{"0", "0"}}));
    // Cleared: the next wrong password is the first again.
    EXPECT_EQ(login_->Attempt("op", "x", now).outcome, LoginOutcome::kRefused);
    EXPECT_EQ(Guard("op"), (Rows{{"1", "0"}}));
}

TEST_F(DatabaseLoginGuardTest, ANameThatIsNoAccountGetsTheAnswersOfAWrongPassword) {
    // The same tries, at the same times, for an account and for a name
    // that is none: the answers cannot tell them apart.
    const std::vector<long long> times = {kNow,      kNow + 1,  kNow + 2,  kNow + 10,
                                          kNow + 32, kNow + 50, kNow + 92, kNow + 93};
    std::vector<std::pair<LoginOutcome, long long>> answers[2];
    const char* names[2] = {"op", "ghost"};
    for (int n = 0; n < 2; ++n) {
        for (long long now : times) {
            const LoginAttempt attempt = login_->Attempt(names[n], "guess", now);
            answers[n].emplace_back(attempt.outcome, attempt.wait_seconds);
        }
    }
    using O = LoginOutcome;
    const std::vector<std::pair<LoginOutcome, long long>> expected = {
        {O::kRefused, 0}, {O::kRefused, 0}, {O::kRefused, 0}, {O::kWait, 22},
        {O::kRefused, 0}, {O::kWait, 42},   {O::kRefused, 0}, {O::kWait, 119},
    };
    EXPECT_EQ(answers[0], expected);
    EXPECT_EQ(answers[1], expected);
    // Nothing is stored for the unknown name.
    EXPECT_TRUE(Guard("ghost").empty());
    // The count stays at the two rows the table held after SetUp.
    EXPECT_EQ(QuerySql(file(), "select count(*) from operators"), (Rows{{"2"}}));
}

TEST_F(DatabaseLoginGuardTest, TheOlderAccountLogsInWithItsClearPasswordOnce) {
    // The file is changed while db_ is closed, then Restart reopens it with a fresh login_.
    db_.Close();
    ExecSql(file(),
            "delete from operators; delete from user_admin;"
            "insert into user_admin values ('admin', 'qvl704219', 'TRUE');");
    Restart();
    EXPECT_EQ(login_->Attempt("admin", "qvl7042", kNow).outcome, LoginOutcome::kRefused);
    // The wrong password for the older account already creates its guard row in operators, with
    // one failure and no wait.
    EXPECT_EQ(Guard("admin"), (Rows{{"1", "0"}}));
    const LoginAttempt right = login_->Attempt("admin", "qvl704219", kNow + 1);
    ASSERT_EQ(right.outcome, LoginOutcome::kLoggedIn) << right.error;
    // The account logs in at the engineer level, and its password is now held as a hash.
    EXPECT_EQ(right.account.level, AccessLevel::kEngineer);
    EXPECT_TRUE(LooksLikeHash(right.account.hash));
    EXPECT_EQ(Guard("admin"), (Rows{{"0", "0"}}));
    // The clear password is gone from the older table: a random value no
    // login matches stands in its place.
    const Rows older = QuerySql(file(), "select * from user_admin");
    ASSERT_EQ(older.size(), 1u);
    EXPECT_EQ(older[0][0], "admin");
    // rfind with position 0 tests that the stored value starts with "!unset:".
    EXPECT_EQ(older[0][1].rfind("!unset:", 0), 0u) << older[0][1];
}

TEST_F(DatabaseLoginGuardTest, WithoutItsDatabaseNobodyLogsIn) {
    db_.Close();
    // login_ still refers to db_, which is now closed, so the attempt ends in kDatabaseError with
    // a message.
    const LoginAttempt attempt = login_->Attempt("op", "op-pass", kNow);
    EXPECT_EQ(attempt.outcome, LoginOutcome::kDatabaseError);
    EXPECT_FALSE(attempt.error.empty());
}

}  // namespace
}  // namespace qavo::testing
