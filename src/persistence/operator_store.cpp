/*
 * Keeps the console's operator accounts in the `operators` table and answers every account
 * question the GUI asks through ConsoleDatabase statements. Every function that takes the database
 * first runs PrepareOperators, which seeds an empty table from `user_admin`'s first row or from
 * the factory account. Functions that check a row before changing it, such as a name being free or
 * a configurer remaining, do both inside one Transaction so the check and the write see the same
 * rows. Lookup, ParseAccount and Run are the shared plumbing, and KeepAConfigurer guards level
 * changes and removals. Failures carry the database's reason, read before any rollback can replace
 * it.
 */
#include "persistence/operator_store.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

#include "persistence/account_store.h"
#include "persistence/password_hash.h"
#include "persistence/table_access.h"

namespace qavo {
namespace {

// A count above zero means the table is already prepared, and PrepareOperators returns at once.
constexpr std::string_view kCountAll = "select count(*) from operators";
// The account being changed is left out, so zero means it is the last one at level 3 or above.
constexpr std::string_view kCountOtherConfigurers =
    "select count(*) from operators where \"level\" >= 3 and \"name\" <> ?";
constexpr std::string_view kSelectAll =
    "select \"name\", \"level\", \"hash\", \"failures\", \"retry_at\" from operators "
    "order by \"name\"";
constexpr std::string_view kSelectOne =
    "select \"name\", \"level\", \"hash\", \"failures\", \"retry_at\" from operators "
    "where \"name\" = ?";
// Run binds every parameter as text, so the level is cast back to an integer here; failures and
// retry_at start at 0.
constexpr std::string_view kInsert =
    "insert into operators (\"name\", \"level\", \"hash\", \"failures\", \"retry_at\") "
    "values (?, cast(? as integer), ?, 0, 0)";
// Replaces the stored value only when it is still the one that was checked.
constexpr std::string_view kReplaceHash =
    "update operators set \"hash\" = ? where \"name\" = ? and \"hash\" = ?";
// Unlike kReplaceHash, which only upgrades a checked hash, this also clears the login guard's
// counters.
constexpr std::string_view kSetPassword =
    "update operators set \"hash\" = ?, \"failures\" = 0, \"retry_at\" = 0 where \"name\" = ?";
constexpr std::string_view kSetLevel =
    "update operators set \"level\" = cast(? as integer) where \"name\" = ?";
constexpr std::string_view kDelete = "delete from operators where \"name\" = ?";
// Both numbers arrive as text and are cast, as in kInsert.
constexpr std::string_view kSetFailures =
    "update operators set \"failures\" = cast(? as integer), \"retry_at\" = cast(? as integer) "
    "where \"name\" = ?";
// The clear password of `user_admin` is replaced by a random value nobody
// knows: an older console reading that table (which compares in clear) then
// lets nobody in, where an empty value would let anyone in with an empty
// password.
constexpr std::string_view kForgetClearPassword =
    "update user_admin set \"code\" = ? where \"user\" = ?";

// 32 random hexadecimal digits after a mark no operator types.
std::string UnknowablePassword() {
    unsigned char bytes[16];
    randombytes_buf(bytes, sizeof bytes);
    // Two hex digits per byte plus the terminating NUL that sodium_bin2hex writes: 2 × 16 + 1 = 33
    // chars.
    char hex[2 * sizeof bytes + 1];
    sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
    return std::string("!unset:") + hex;
}

// kError, and any value the switch does not name, falls through to OperatorStatus::kError.
OperatorStatus FromDb(DbStatus status) {
    switch (status) {
        case DbStatus::kOk:
            return OperatorStatus::kOk;
        case DbStatus::kOpenFailed:
            return OperatorStatus::kOpenFailed;
        case DbStatus::kError:
            break;
    }
    return OperatorStatus::kError;
}

// A failure with the database's reason, read at once: a rollback that
// follows replaces it.
OperatorResult Fail(ConsoleDatabase& db, OperatorStatus status) {
    return {status, db.LastError()};
}

// Used where nothing came from the database, so there is no reason text to carry.
OperatorResult Refuse(OperatorStatus status) {
    return {status, {}};
}

// Runs one statement that changes rows.
bool Run(ConsoleDatabase& db, std::string_view sql,
         std::initializer_list<std::string_view> params) {
    // False when preparing, binding or stepping fails; a statement that yields a row instead of
    // kDone also counts as a failure.
    Statement statement = db.Prepare(sql);
    return statement.valid() &&
           statement.BindTexts(std::span(params.begin(), params.size()),
                               Statement::Binding::kCopy) &&
           statement.Step() == Statement::StepResult::kDone;
}

// Overwrites a text that held a password before letting it go.
void Forget(std::string& text) {
    // clear() alone would leave the old bytes in the string's buffer.
    if (!text.empty()) sodium_memzero(text.data(), text.size());
    text.clear();
}

// Round-trips through the number so that an AccessLevel cast from an out-of-range int is refused.
bool ValidLevel(AccessLevel level) {
    return AccessLevelFromNumber(static_cast<int>(level)).has_value();
}

std::string LevelNumber(AccessLevel level) {
    return std::to_string(static_cast<int>(level));
}

// One row of kSelectAll or kSelectOne. A level that is none of the four
// reads as kNobody: a damaged row never gives more rights than level 1.
bool ParseAccount(const RecordSet& records, OperatorAccount& account) {
    // Any of the three numeric columns failing to parse rejects the whole row rather than
    // half-filling the account.
    std::int64_t level = 0;
    std::int64_t failures = 0;
    std::int64_t retry_at = 0;
    if (!ParseInt64(records.TextAt(1), level) || !ParseInt64(records.TextAt(3), failures) ||
        !ParseInt64(records.TextAt(4), retry_at)) {
        return false;
    }
    account.name = records.TextAt(0);
    account.level = AccessLevelFromNumber(level).value_or(AccessLevel::kNobody);
    account.hash = records.TextAt(2);
    // Out-of-range counts are pinned: −3 becomes 0 and 5000000000 becomes 2147483647.
    account.failures = static_cast<int>(std::clamp<std::int64_t>(failures, 0, INT_MAX));
    account.retry_at = retry_at;
    return true;
}

// The row of `name`, without preparing the table first.
OperatorLookup Lookup(ConsoleDatabase& db, std::string_view name) {
    // The status starts as the header's kOpenFailed, which is what an unopenable table returns
    // below.
    OperatorLookup result;
    RecordSet records = db.OpenTable(kSelectOne, {name});
    if (!records.IsOpen()) {
        result.error = db.LastError();
        return result;
    }
    if (records.AtEnd()) {
        result.status = OperatorStatus::kNotFound;
        return result;
    }
    // Only the first row is read; names are matched exactly by `= ?`.
    if (!ParseAccount(records, result.account)) {
        result.status = OperatorStatus::kError;
        result.error = "the account's row is damaged";
        // Wipes whatever ParseAccount had already copied, so a damaged row yields an empty
        // account.
        result.account = {};
        return result;
    }
    result.status = OperatorStatus::kOk;
    return result;
}

OperatorLookup LookupPrepared(ConsoleDatabase& db, std::string_view name) {
    if (OperatorResult prepared = PrepareOperators(db); !prepared.ok()) {
        return {prepared.status, std::move(prepared.error), {}};
    }
    return Lookup(db, name);
}

// Refuses a change that would leave no account of level 3 or above: the
// account `name`, now at `from`, would no longer configure.
OperatorResult KeepAConfigurer(ConsoleDatabase& db, std::string_view name, AccessLevel from) {
    // An account that does not configure now cannot be the last configurer, so no count is needed.
    if (!Configures(from)) return {OperatorStatus::kOk, {}};
    // With engineers A and B, removing A counts 1 other and passes; with A alone the count is 0
    // and the change is refused.
    const RowCount others = ReadCount(db, kCountOtherConfigurers, std::array{name});
    if (others.status != DbStatus::kOk) return Fail(db, FromDb(others.status));
    if (others.count == 0) return Refuse(OperatorStatus::kLastConfigurer);
    return {OperatorStatus::kOk, {}};
}

// The clear password of `account` (after the mark).
std::string_view ClearPart(const OperatorAccount& account) {
    // The caller must have checked HoldsClearPassword first: for a stored "clear:abc" this yields
    // "abc".
    return std::string_view(account.hash).substr(kClearPasswordMark.size());
}

// Constant-time comparison of a stored clear password: the time depends
// on the lengths only. An empty password never matches.
bool SameClearPassword(std::string_view stored, std::string_view entered) {
    // Returning on a length mismatch before comparing keeps the timing free of the contents.
    if (stored.empty() || stored.size() != entered.size()) return false;
    return sodium_memcmp(stored.data(), entered.data(), stored.size()) == 0;
}

// Replaces the clear password of `account` by `hash` and makes `user_admin`
// forget it, in one transaction. False (and nothing changed) on any error,
// or when the stored value is no longer the one checked.
bool ReplaceClearPassword(ConsoleDatabase& db, OperatorAccount& account, const std::string& hash) {
    // Every early return below skips Commit, so neither update is committed.
    Transaction transaction(db);
    if (!transaction.active()) return false;
    // The update matches only while the stored value equals the one just checked, so zero changed
    // rows means another writer got there first.
    if (!Run(db, kReplaceHash, {hash, account.name, account.hash}) || db.ChangedRows() != 1) {
        return false;
    }
    if (!Run(db, kForgetClearPassword, {UnknowablePassword(), account.name}) ||
        !transaction.Commit())
        return false;
    // The caller's copy changes only after the commit, so it always matches what is stored.
    Forget(account.hash);
    account.hash = hash;
    return true;
}

}  // namespace

bool HoldsClearPassword(const OperatorAccount& account) {
    return account.hash.starts_with(kClearPasswordMark);
}

// A clear password is compared in constant time; a hashed one costs a full Argon2id verification.
bool IsFactoryPassword(const OperatorAccount& account) {
    if (HoldsClearPassword(account))
        return SameClearPassword(ClearPart(account), kDefaultAccountCode);
    return VerifyPassword(account.hash, kDefaultAccountCode);
}

OperatorResult PrepareOperators(ConsoleDatabase& db) {
    const RowCount count = ReadCount(db, kCountAll, {});
    if (count.status != DbStatus::kOk) return Fail(db, FromDb(count.status));
    if (count.count > 0) return {OperatorStatus::kOk, {}};

    // Only reached for an empty `operators`; a read error here is returned instead of falling back
    // to the factory password.
    FirstRow older = ReadFirstRow(db, Table::kUserAdmin, {"user", "code"});
    if (older.status != DbStatus::kOk) return {FromDb(older.status), older.error};
    std::string name = kDefaultAccountUser;
    std::string stored;
    if (older.has_row) {
        // An empty "user" keeps kDefaultAccountUser; an empty "code" leaves `stored` empty, so the
        // factory password is hashed below.
        if (!older.values[0].empty()) name = older.values[0];
        if (!older.values[1].empty()) stored = std::string(kClearPasswordMark) + older.values[1];
        // The clear code now lives only in `stored`, which is wiped before returning.
        Forget(older.values[1]);
    }
    if (stored.empty()) {
        std::optional<std::string> hash = HashPassword(kDefaultAccountCode);
        if (!hash) return Refuse(OperatorStatus::kHashFailed);
        stored = std::move(*hash);
    }

    OperatorResult result{OperatorStatus::kOk, {}};
    {
        // The block ends the transaction before `stored` is wiped and the result returned.
        Transaction transaction(db);
        // Another console on the file may have filled the table meanwhile.
        const RowCount again =
            transaction.active() ? ReadCount(db, kCountAll, {}) : RowCount{DbStatus::kError, 0};
        if (again.status != DbStatus::kOk) {
            result = Fail(db, OperatorStatus::kError);
        } else if (again.count == 0 &&
                   (!Run(db, kInsert, {name, LevelNumber(AccessLevel::kEngineer), stored}) ||
                    !transaction.Commit())) {
            result = Fail(db, OperatorStatus::kError);
        }
    }
    Forget(stored);
    return result;
}

OperatorList ListOperators(ConsoleDatabase& db) {
    OperatorList result;
    if (OperatorResult prepared = PrepareOperators(db); !prepared.ok()) {
        result.status = prepared.status;
        result.error = std::move(prepared.error);
        return result;
    }
    // Preparation succeeded, so a table that cannot be opened here leaves the default kOpenFailed
    // status with the reason.
    RecordSet records = db.OpenTable(kSelectAll);
    if (!records.IsOpen()) {
        result.error = db.LastError();
        return result;
    }
    for (; !records.AtEnd(); records.MoveNext()) {
        // The slot is added before parsing; a damaged row clears the whole list so accounts stay
        // empty unless kOk.
        OperatorAccount& account = result.accounts.emplace_back();
        if (!ParseAccount(records, account)) {
            result.status = OperatorStatus::kError;
            result.error = "the row of an account is damaged";
            result.accounts.clear();
            return result;
        }
    }
    // Stepping can stop on an error as well as at the end; only failed() tells the two apart.
    if (records.failed()) {
        result.status = OperatorStatus::kError;
        result.error = db.LastError();
        result.accounts.clear();
        return result;
    }
    result.status = OperatorStatus::kOk;
    return result;
}

OperatorLookup FindOperator(ConsoleDatabase& db, std::string_view name) {
    return LookupPrepared(db, name);
}

OperatorResult AddOperator(ConsoleDatabase& db, std::string_view name, AccessLevel level,
                           std::string_view password) {
    // Checks run in this order before the database is touched: an empty name and an empty password
    // report kEmptyName.
    if (name.empty()) return Refuse(OperatorStatus::kEmptyName);
    if (password.empty()) return Refuse(OperatorStatus::kEmptyPassword);
    if (!ValidLevel(level)) return Refuse(OperatorStatus::kInvalidLevel);
    if (OperatorResult prepared = PrepareOperators(db); !prepared.ok()) return prepared;
    // The slow hash runs before the transaction opens, so it is not spent holding it.
    const std::optional<std::string> hash = HashPassword(password);
    if (!hash) return Refuse(OperatorStatus::kHashFailed);

    Transaction transaction(db);
    if (!transaction.active()) return Fail(db, OperatorStatus::kError);
    // Looked up inside the transaction so that the name check and the insert see the same rows.
    const OperatorLookup existing = Lookup(db, name);
    if (existing.status == OperatorStatus::kOk) return Refuse(OperatorStatus::kNameTaken);
    // A database error from the lookup is passed on as is; kNotFound is the only way forward.
    if (existing.status != OperatorStatus::kNotFound) return {existing.status, existing.error};
    if (!Run(db, kInsert, {name, LevelNumber(level), *hash}) || !transaction.Commit()) {
        return Fail(db, OperatorStatus::kError);
    }
    return {OperatorStatus::kOk, {}};
}

OperatorResult ChangeOperatorPassword(ConsoleDatabase& db, std::string_view name,
                                      std::string_view password) {
    if (password.empty()) return Refuse(OperatorStatus::kEmptyPassword);
    if (OperatorResult prepared = PrepareOperators(db); !prepared.ok()) return prepared;
    const std::optional<std::string> hash = HashPassword(password);
    if (!hash) return Refuse(OperatorStatus::kHashFailed);

    Transaction transaction(db);
    if (!transaction.active()) return Fail(db, OperatorStatus::kError);
    OperatorLookup existing = Lookup(db, name);
    if (existing.status != OperatorStatus::kOk) return {existing.status, existing.error};
    // Read before Forget wipes the hash it inspects.
    const bool was_clear = HoldsClearPassword(existing.account);
    Forget(existing.account.hash);
    if (!Run(db, kSetPassword, {*hash, name}) ||
        (was_clear && !Run(db, kForgetClearPassword, {UnknowablePassword(), name})) ||
        !transaction.Commit()) {
        return Fail(db, OperatorStatus::kError);
    }
    return {OperatorStatus::kOk, {}};
}

OperatorResult ChangeOperatorLevel(ConsoleDatabase& db, std::string_view name, AccessLevel level) {
    if (!ValidLevel(level)) return Refuse(OperatorStatus::kInvalidLevel);
    if (OperatorResult prepared = PrepareOperators(db); !prepared.ok()) return prepared;

    Transaction transaction(db);
    if (!transaction.active()) return Fail(db, OperatorStatus::kError);
    const OperatorLookup existing = Lookup(db, name);
    if (existing.status != OperatorStatus::kOk) return {existing.status, existing.error};
    // Raising a level, or keeping it at a configuring one, needs no count; only a drop below
    // configuring does.
    if (!Configures(level)) {
        if (OperatorResult kept = KeepAConfigurer(db, name, existing.account.level); !kept.ok()) {
            return kept;
        }
    }
    if (!Run(db, kSetLevel, {LevelNumber(level), name}) || !transaction.Commit()) {
        return Fail(db, OperatorStatus::kError);
    }
    return {OperatorStatus::kOk, {}};
}

OperatorResult RemoveOperator(ConsoleDatabase& db, std::string_view name) {
    if (OperatorResult prepared = PrepareOperators(db); !prepared.ok()) return prepared;

    Transaction transaction(db);
    if (!transaction.active()) return Fail(db, OperatorStatus::kError);
    const OperatorLookup existing = Lookup(db, name);
    if (existing.status != OperatorStatus::kOk) return {existing.status, existing.error};
    // A removal always checks, since it takes the account away whatever its new level would be.
    if (OperatorResult kept = KeepAConfigurer(db, name, existing.account.level); !kept.ok()) {
        return kept;
    }
    if (!Run(db, kDelete, {name}) || !transaction.Commit()) {
        return Fail(db, OperatorStatus::kError);
    }
    return {OperatorStatus::kOk, {}};
}

OperatorResult RecordOperatorFailures(ConsoleDatabase& db, std::string_view name, int failures,
                                      long long retry_at) {
    if (OperatorResult prepared = PrepareOperators(db); !prepared.ok()) return prepared;
    // A negative count is stored as 0, retry_at as given; a single update needs no transaction.
    if (!Run(db, kSetFailures,
             {std::to_string(std::max(failures, 0)), std::to_string(retry_at), name})) {
        return Fail(db, OperatorStatus::kError);
    }
    // The update ran without error, so no changed row means no account of that name.
    if (db.ChangedRows() == 0) return Refuse(OperatorStatus::kNotFound);
    return {OperatorStatus::kOk, {}};
}

OperatorResult ResetOperatorFailures(ConsoleDatabase& db, std::string_view name) {
    return RecordOperatorFailures(db, name, 0, 0);
}

OperatorLookup CheckOperatorPassword(ConsoleDatabase& db, std::string_view name,
                                     std::string_view password) {
    // A lookup failure, kNotFound included, is returned unchanged.
    OperatorLookup found = LookupPrepared(db, name);
    if (found.status != OperatorStatus::kOk) return found;
    OperatorAccount& account = found.account;

    if (HoldsClearPassword(account)) {
        if (!SameClearPassword(ClearPart(account), password)) {
            found.status = OperatorStatus::kWrongPassword;
            return found;
        }
        // Right: from now on only its hash is kept. Should hashing or
        // storing fail, the clear password stays for the next login.
        if (const std::optional<std::string> hash = HashPassword(password)) {
            // The result is ignored: on failure the clear password stays and the login still
            // succeeds, matching the comment above.
            ReplaceClearPassword(db, account, *hash);
        }
        return found;
    }

    // An empty password is refused before spending a verification on it.
    if (password.empty() || !VerifyPassword(account.hash, password)) {
        found.status = OperatorStatus::kWrongPassword;
        return found;
    }
    if (HashNeedsRehash(account.hash)) {
        const std::optional<std::string> hash = HashPassword(password);
        // The same compare-and-set as for clear passwords: the upgrade is dropped if the stored
        // hash changed meanwhile, and the login still succeeds.
        if (hash && Run(db, kReplaceHash, {*hash, account.name, account.hash}) &&
            db.ChangedRows() == 1) {
            account.hash = *hash;
        }
    }
    return found;
}

}  // namespace qavo
