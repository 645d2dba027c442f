#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "persistence/console_database.h"
#include "persistence/operator_store.h"

namespace qavo {

// The guessing delay at the login. The first wrong passwords of an account
// cost nothing; from the third on, the next try must wait: 30 s after the
// third, twice as long after each further one (60 s, 120 s, ...), at most
// 15 minutes. A right password clears it. The state lives in the account's
// row (failures, retry_at), so it holds across log-outs and restarts. A try
// while the wait runs is refused unchecked and not counted.
//
// Times are seconds since 1970 (the PC's clock), given by the caller.

// After this many wrong passwords in a row, every further try waits.
inline constexpr int kFailuresBeforeWaiting = 3;
inline constexpr long long kFirstWaitSeconds = 30;
inline constexpr long long kLongestWaitSeconds = 15 * 60;

// How long the next try waits after `failures` wrong passwords in a row:
// 0 for up to two, then 30 s, 60 s, 120 s, ... at most 15 minutes.
long long WaitAfterFailures(int failures);

struct LoginGuardDecision {
    bool allowed = true;
    // When not allowed: the seconds until the next try, at least 1.
    long long wait_seconds = 0;
};

// Whether `account` may try a password at `now`. A clock set back since the
// last failure never makes the wait longer than the rule's.
LoginGuardDecision Decide(const OperatorAccount& account, long long now);

// A wrong password for `account` at `now`: counts it and sets when the next
// try is allowed.
void NoteFailure(OperatorAccount& account, long long now);

// A right password: no failures, no wait.
void NoteSuccess(OperatorAccount& account);

// The message for a refused try: "Too many wrong passwords for this
// account: try again in 1 min 30 s."
std::string WaitText(long long seconds);

enum class LoginOutcome {
    kLoggedIn,
    // A wrong password or a name that is no account: the same answer for
    // both, so that a guesser cannot tell which names exist.
    kRefused,
    // Too many wrong passwords: nothing was checked; wait `wait_seconds`.
    kWait,
    // The account could not be read, or its failures not stored: `error`
    // says why. Nobody is logged in.
    kDatabaseError,
};

struct LoginAttempt {
    LoginOutcome outcome = LoginOutcome::kRefused;
    long long wait_seconds = 0;  // with kWait
    OperatorAccount account;     // with kLoggedIn: the account, failures cleared
    // With kDatabaseError: why. With kLoggedIn: why the row's failures could
    // not be cleared (the login stands; they are cleared at the next one).
    std::string error;
};

// The login by name and password with the guard in front: a try that must
// wait is refused unchecked; a wrong password is counted in the account's
// row; a right one clears the row's failures.
//
// A name that is no account is answered as a wrong password would be: the
// password is checked against a hash that no password matches (so that the
// answer takes as long), and the same delay rule runs on the name, kept in
// memory only. At most kRememberedUnknownNames names are kept; when full,
// the one whose wait ends first goes. Across a restart these names start
// afresh: an unknown name cannot log in anyway, the memory only keeps its
// answers like those of an account.
class OperatorLogin {
  public:
    static constexpr std::size_t kRememberedUnknownNames = 64;

    explicit OperatorLogin(ConsoleDatabase& db) : db_(db) {}

    LoginAttempt Attempt(std::string_view name, std::string_view password, long long now);

  private:
    LoginAttempt AttemptUnknown(std::string_view name, std::string_view password, long long now);

    ConsoleDatabase& db_;
    std::map<std::string, OperatorAccount, std::less<>> unknown_names_;
};

// The hash the passwords given with an unknown name are checked against.
// Nobody knows its password (32 random bytes, thrown away); it has today's
// costs (kPasswordOpsLimit, kPasswordMemLimit), so that the check takes as
// long as an account's.
inline constexpr std::string_view kUnknownNameHash =
    "$argon2id$v=19$m=65536,t=3,p=1$AxETRcGSaTWZzAZOtC2GKw$"
    "BGkCkw6BJsD2UIoLxvuemUHAJWdq6oFE4oY6/bod280";

}  // namespace qavo
