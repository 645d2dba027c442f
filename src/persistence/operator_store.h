#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "persistence/access_level.h"
#include "persistence/console_database.h"

namespace qavo {

// The named operator accounts, in the table `operators` (kCreateOperators).
// Passwords are stored only as Argon2id hashes (password_hash.h), with one
// exception: the account taken over from an older console's `user_admin`
// keeps its clear password, marked, until its first successful login
// replaces it by a hash. Nothing here shows a box or throws; each function
// returns how it went. GUI thread only, as the database is.
//
// Every function first makes sure the table holds an account
// (PrepareOperators), so that an older file or a new one can be logged into
// whatever is asked first.

// An account as stored.
struct OperatorAccount {
    std::string name;
    AccessLevel level = AccessLevel::kNobody;
    // The Argon2id hash of the password; for an account taken over from
    // `user_admin` and not yet logged into, kClearPasswordMark followed by
    // the clear password.
    std::string hash;
    // Wrong passwords since the last login, and when the next try is
    // allowed (seconds since 1970; 0: at once). The login guard
    // (users/login_guard_logic.h) decides them.
    int failures = 0;
    long long retry_at = 0;
    friend bool operator==(const OperatorAccount&, const OperatorAccount&) = default;
};

// What a stored clear password starts with: never the start of a hash
// (LooksLikeHash is false for it), whatever the password is.
inline constexpr std::string_view kClearPasswordMark = "clear:";

enum class OperatorStatus {
    kOk,
    // No database, or a table cannot be opened: `error` says why.
    kOpenFailed,
    // The database reported an error (a refused write, a damaged row):
    // `error` says why. Nothing was changed.
    kError,
    // Refusals; nothing was changed.
    kNotFound,        // no account of that name
    kEmptyName,       // an account needs a name
    kNameTaken,       // another account has that name (names are compared exactly)
    kEmptyPassword,   // an account needs a password
    kInvalidLevel,    // not one of the four levels
    kLastConfigurer,  // it would leave no account of level 3 or above
    kHashFailed,      // the password could not be hashed (libsodium failed or lacked memory)
    // CheckOperatorPassword only: the account exists; the password is not its.
    kWrongPassword,
};

struct OperatorResult {
    OperatorStatus status = OperatorStatus::kOpenFailed;
    std::string error;  // the database's reason, with kOpenFailed and kError
    bool ok() const { return status == OperatorStatus::kOk; }
};

struct OperatorList {
    OperatorStatus status = OperatorStatus::kOpenFailed;
    std::string error;
    std::vector<OperatorAccount> accounts;  // ordered by name; empty unless kOk
};

struct OperatorLookup {
    OperatorStatus status = OperatorStatus::kOpenFailed;
    std::string error;
    // With kOk, and with kWrongPassword from CheckOperatorPassword: the
    // account as it is now stored.
    OperatorAccount account;
};

// When `operators` is empty it gets one engineer account (level 3):
// - the account of `user_admin`'s first row, which an older console wrote:
//   named by its "user" ("admin" when that is empty), its "code" kept as
//   the clear password (marked) until the first login;
// - the factory account (kDefaultAccountUser with kDefaultAccountCode,
//   hashed) when `user_admin` has no row or that row has no password.
// A `user_admin` that cannot be read (missing, damaged) gives no account:
// its error is returned and nobody can log in, rather than anybody with
// the factory password. Another console on the same file taking over at
// the same time is harmless: the table is filled once.
OperatorResult PrepareOperators(ConsoleDatabase& db);

// Every account, ordered by name.
OperatorList ListOperators(ConsoleDatabase& db);

// The account named `name` (exactly); kNotFound without one.
OperatorLookup FindOperator(ConsoleDatabase& db, std::string_view name);

// A new account with `password` stored hashed and no failures.
OperatorResult AddOperator(ConsoleDatabase& db, std::string_view name, AccessLevel level,
                           std::string_view password);

// Stores a new hash of `password` and clears the account's failures (a new
// password owes nothing to the guesses at the old one). For an account
// taken over from `user_admin` the clear password goes from there too.
OperatorResult ChangeOperatorPassword(ConsoleDatabase& db, std::string_view name,
                                      std::string_view password);

// Refuses to take the last account of level 3 or above below level 3.
OperatorResult ChangeOperatorLevel(ConsoleDatabase& db, std::string_view name, AccessLevel level);

// Refuses to remove the last account of level 3 or above: someone must be
// able to configure.
OperatorResult RemoveOperator(ConsoleDatabase& db, std::string_view name);

// Stores the login guard's state of the account: its failures and when the
// next try is allowed.
OperatorResult RecordOperatorFailures(ConsoleDatabase& db, std::string_view name, int failures,
                                      long long retry_at);
// The same back to no failures and no wait, after a login.
OperatorResult ResetOperatorFailures(ConsoleDatabase& db, std::string_view name);

// Whether `password` is the password of the account `name`: kOk,
// kWrongPassword, kNotFound, or a database error. It neither counts nor
// clears failures (the login guard does, through the two functions above).
// On success:
// - a clear password (taken over from `user_admin`, compared in constant
//   time) is replaced by its hash, and `user_admin` forgets it: its "code"
//   becomes empty for that user, the row stays. Should that fail, the
//   check still succeeds and the next one tries again;
// - a hash made with other costs than today's is replaced by a new one.
OperatorLookup CheckOperatorPassword(ConsoleDatabase& db, std::string_view name,
                                     std::string_view password);

// True when `account`'s password is still the factory password
// (kDefaultAccountCode), hashed or clear: the status bar says "Default
// password in use".
bool IsFactoryPassword(const OperatorAccount& account);

// True when `account` still holds a clear password taken over from
// `user_admin`.
bool HoldsClearPassword(const OperatorAccount& account);

}  // namespace qavo
