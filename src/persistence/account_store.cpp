/*
 * Reads and writes the operator account held in the first row of user_admin, turning each database
 * failure into a message shown through the prompter. The login read alone names why nobody can log
 * in and fills an empty table with the default account. A failed write returns false.
 */
#include "persistence/account_store.h"

#include "persistence/table_access.h"

namespace qavo {
namespace {

constexpr const char* kLocked = "TRUE";

void Show(Prompter& prompter, const char* text) {
    prompter.Ask(BoxRequest{text});
}

}  // namespace

std::string NoLoginText(const ConsoleDatabase& db, const std::string& reason) {
    // A closed connection and an unreadable table get different wording, and both name the
    // database path.
    if (!db.IsOpen()) {
        return "No one can log in: the console's database " + db.path() + " could not be opened (" +
               reason + ").";
    }
    return "No one can log in: the account could not be read from the console's database " +
           db.path() + " (" + reason + ").";
}

std::optional<Account> LoadAccountForLogin(ConsoleDatabase& db, Prompter& prompter) {
    if (!db.IsOpen()) {
        prompter.Ask(BoxRequest{NoLoginText(db, db.LastError())});
        return std::nullopt;
    }
    FirstRow row = ReadFirstRow(db, Table::kUserAdmin, {"user", "code"});
    if (row.status == DbStatus::kOpenFailed) {
        prompter.Ask(BoxRequest{NoLoginText(db, row.error)});
        return std::nullopt;
    }
    if (row.status == DbStatus::kError) {
        Show(prompter, kUserLoadError);
        return std::nullopt;
    }
    // An empty table gets the default row so the login has an account to compare against; if the
    // append fails, no account is returned.
    if (row.has_row) return Account{row.values[0], row.values[1]};
    if (AppendRow(db, Table::kUserAdmin, {kDefaultAccountUser, kDefaultAccountCode, kLocked}) !=
        DbStatus::kOk) {
        Show(prompter, kUserLoadError);
        return std::nullopt;
    }
    return Account{kDefaultAccountUser, kDefaultAccountCode};
}

std::optional<Account> ReadAccount(ConsoleDatabase& db, Prompter& prompter) {
    if (!db.IsOpen()) return std::nullopt;
    FirstRow row = ReadFirstRow(db, Table::kUserAdmin, {"user", "code"});
    if (row.status == DbStatus::kOpenFailed) return std::nullopt;
    if (row.status == DbStatus::kError) {
        Show(prompter, kUserLoadError);
        return std::nullopt;
    }
    // Unlike the login, an empty table is left as it is here, and an account with empty texts
    // stands for it.
    if (!row.has_row) return Account{};
    return Account{row.values[0], row.values[1]};
}

bool WriteAccount(ConsoleDatabase& db, Prompter& prompter, const Account& account) {
    DbStatus status =
        UpdateFirstRow(db, Table::kUserAdmin, {{"user", account.user}, {"code", account.code}});
    if (status == DbStatus::kError) Show(prompter, kUserWriteError);
    return status == DbStatus::kOk;
}

}  // namespace qavo
