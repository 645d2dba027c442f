/*
 * Implements the login delay. Small helpers compute the doubling wait, decide whether a try may go
 * ahead, and update an account's failure count and retry time. OperatorLogin::Attempt chains them
 * with the database calls: it looks the name up, refuses unchecked while the guard says wait, and
 * only then verifies the password, storing each failure back in the row. Unknown names take the
 * same path against an in-memory map of OperatorAccount records, with a dummy hash check so their
 * refusal costs the same time.
 */
#include "users/login_guard_logic.h"

#include <algorithm>
#include <utility>

#include "persistence/password_hash.h"

namespace qavo {
namespace {

// Failures are counted no further: the wait is at its longest long before.
constexpr int kMostFailuresCounted = 1000;

// Builders for the outcomes that carry no account; every other field keeps LoginAttempt's
// defaults.
LoginAttempt DatabaseError(std::string error) {
    LoginAttempt attempt;
    attempt.outcome = LoginOutcome::kDatabaseError;
    attempt.error = std::move(error);
    return attempt;
}

LoginAttempt Wait(long long seconds) {
    LoginAttempt attempt;
    attempt.outcome = LoginOutcome::kWait;
    attempt.wait_seconds = seconds;
    return attempt;
}

LoginAttempt Refused() {
    LoginAttempt attempt;
    attempt.outcome = LoginOutcome::kRefused;
    return attempt;
}

// Takes as long as checking `password` against an account's hash; the
// answer is always no.
void CheckAgainstNoAccount(std::string_view password) {
    (void)VerifyPassword(kUnknownNameHash, password);
}

}  // namespace

long long WaitAfterFailures(int failures) {
    if (failures < kFailuresBeforeWaiting) return 0;
    long long wait = kFirstWaitSeconds;
    // The wait test stops the loop early, so large counts never overflow. For example, 10 failures
    // go 30, 60, 120, 240, 480, 960, then stop, and min gives 900. With 3 failures the loop does
    // not run and the wait is 30.
    for (int doubled = kFailuresBeforeWaiting; doubled < failures && wait < kLongestWaitSeconds;
         ++doubled) {
        wait *= 2;
    }
    return std::min(wait, kLongestWaitSeconds);
}

LoginGuardDecision Decide(const OperatorAccount& account, long long now) {
    // Below three failures, or once retry_at has passed, the try goes ahead. Otherwise the answer
    // is the time left, capped by the rule: with 4 failures (rule 60) and retry_at 500 s ahead
    // after the clock went back, the answer is 60. Since retry_at is then later than now, the
    // answer is at least 1.
    if (account.failures < kFailuresBeforeWaiting || account.retry_at <= now) return {true, 0};
    const long long rule = WaitAfterFailures(account.failures);
    return {false, account.retry_at - now > rule ? rule : account.retry_at - now};
}

void NoteFailure(OperatorAccount& account, long long now) {
    // Clamping to 0..1000 before adding one restarts a negative stored count at 1 and keeps the
    // count from overflowing.
    account.failures = std::min(std::max(account.failures, 0), kMostFailuresCounted) + 1;
    account.retry_at =
        account.failures >= kFailuresBeforeWaiting ? now + WaitAfterFailures(account.failures) : 0;
}

void NoteSuccess(OperatorAccount& account) {
    account.failures = 0;
    account.retry_at = 0;
}

std::string WaitText(long long seconds) {
    // At least 1 s, so the text never ends without a time. For example, 90 gives "1 min 30 s" and
    // 120 gives "2 min".
    seconds = std::max(seconds, 1LL);
    const long long minutes = seconds / 60;
    const long long rest = seconds % 60;
    std::string when;
    if (minutes > 0) when = std::to_string(minutes) + " min";
    if (rest > 0) {
        if (!when.empty()) when += ' ';
        when += std::to_string(rest) + " s";
    }
    return "Too many wrong passwords for this account: try again in " + when + ".";
}

LoginAttempt OperatorLogin::Attempt(std::string_view name, std::string_view password,
                                    long long now) {
    // This first read serves only the guard; the password is checked by the second call below.
    const OperatorLookup found = FindOperator(db_, name);
    if (found.status == OperatorStatus::kNotFound) return AttemptUnknown(name, password, now);
    if (found.status != OperatorStatus::kOk) return DatabaseError(found.error);
    // A try during the wait is answered before any hash is computed, and it is not counted.
    if (const LoginGuardDecision decision = Decide(found.account, now); !decision.allowed) {
        return Wait(decision.wait_seconds);
    }

    OperatorLookup checked = CheckOperatorPassword(db_, name, password);
    switch (checked.status) {
        case OperatorStatus::kOk: {
            LoginAttempt attempt;
            attempt.outcome = LoginOutcome::kLoggedIn;
            // The reset is written only when the row has something to clear. If it fails, the
            // error is reported but the login stands.
            if (checked.account.failures != 0 || checked.account.retry_at != 0) {
                attempt.error = ResetOperatorFailures(db_, checked.account.name).error;
            }
            // The returned copy is cleared too, so it matches what the row should now hold.
            NoteSuccess(checked.account);
            attempt.account = std::move(checked.account);
            return attempt;
        }
        case OperatorStatus::kWrongPassword: {
            // A clear password taken over from an older console is compared
            // at once: take as long as a hash would.
            if (HoldsClearPassword(checked.account)) CheckAgainstNoAccount(password);
            OperatorAccount& account = checked.account;
            NoteFailure(account, now);
            const OperatorResult stored =
                RecordOperatorFailures(db_, account.name, account.failures, account.retry_at);
            // A failure count that cannot be stored turns the answer into a database error instead
            // of a refusal.
            if (!stored.ok()) return DatabaseError(stored.error);
            return Refused();
        }
        case OperatorStatus::kNotFound:  // removed since it was found
            return AttemptUnknown(name, password, now);
        default:
            return DatabaseError(checked.error);
    }
}

LoginAttempt OperatorLogin::AttemptUnknown(std::string_view name, std::string_view password,
                                           long long now) {
    auto it = unknown_names_.find(name);
    if (it == unknown_names_.end()) {
        // When the map is full, the entry with the smallest retry_at goes. That is the one whose
        // wait ends first, or one never delayed, whose retry_at is 0.
        if (unknown_names_.size() >= kRememberedUnknownNames) {
            unknown_names_.erase(std::min_element(unknown_names_.begin(), unknown_names_.end(),
                                                  [](const auto& a, const auto& b) {
                                                      return a.second.retry_at < b.second.retry_at;
                                                  }));
        }
        OperatorAccount nobody;
        nobody.name = name;
        // std::less<> lets find take a string_view directly, but the map key itself must be a real
        // string.
        it = unknown_names_.emplace(std::string(name), std::move(nobody)).first;
    }
    OperatorAccount& memory = it->second;
    if (const LoginGuardDecision decision = Decide(memory, now); !decision.allowed) {
        return Wait(decision.wait_seconds);
    }
    // The dummy check comes before counting, so this refusal takes as long as a wrong password for
    // a real account.
    CheckAgainstNoAccount(password);
    NoteFailure(memory, now);
    return Refused();
}

}  // namespace qavo
