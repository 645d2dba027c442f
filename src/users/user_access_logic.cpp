/*
 * Runs the login, the log-out and the privilege check by comparing what the operator types with
 * the account read through the account store. Login loads the expected account once, then prompts
 * up to kAttempts times, copying each entry into the session and journalling every failure. Logout
 * and CheckPrivilege re-read the account and share PasswordMatches, which asks through the
 * credentials prompt and warns on a mismatch. The journal gets the typed user name, never a
 * password.
 */
#include "users/user_access_logic.h"

#include <cstdio>

#include "persistence/account_store.h"

namespace qavo {
namespace {

constexpr int kAttempts = 3;

std::string ChanceText(const char* format, int chances) {
    char text[64];
    // snprintf cuts a text longer than 63 characters instead of writing past the buffer; each
    // format carries one %d.
    std::snprintf(text, sizeof text, format, chances);
    return text;
}

}  // namespace

bool UserAccess::Login() {
    std::optional<Account> expected = LoadAccountForLogin(db_, prompter_);
    // Without a readable account, the login fails before any prompt is shown.
    if (!expected) return false;
    // chances is what remains after the current attempt: 2 after the first failure, 1 after the
    // second. The third failure returns before any message.
    int chances = kAttempts - 1;
    for (int attempt = 1;; ++attempt, --chances) {
        // The dialog shows the stored name, read again each time it opens.
        std::optional<Account> shown = ReadAccount(db_, prompter_);
        std::optional<Credentials> entered = prompt_.AskLogin(shown ? shown->user : std::string());
        // Cancelling the prompt ends the login at once and is not journalled.
        if (!entered) return false;
        session_.entered_user = entered->user;
        session_.entered_password = entered->password;

        const char* error = nullptr;
        const char* why = nullptr;
        // The name is checked first, so a wrong name with a wrong password is journalled as an
        // unknown user name.
        if (entered->user != expected->user) {
            error = "User name error, you have a %d chance!";
            why = "unknown user name";
        } else if (entered->password != expected->code) {
            error = "User password  error, you have a %d chance!";
            why = "wrong password";
        } else {
            session_.logged_in = true;
            journal_({std::string(kJournalLogin), "", entered->user});
            return true;
        }
        journal_({std::string(kJournalLoginFailed),
                  std::string(why) + ", attempt " + std::to_string(attempt) + " of " +
                      std::to_string(kAttempts),
                  entered->user});
        // The last failure still gets its journal entry, but no chance message.
        if (attempt == kAttempts) return false;
        prompter_.Ask(BoxRequest{ChanceText(error, chances)});
    }
}

bool UserAccess::Logout() {
    std::optional<Account> account = ReadAccount(db_, prompter_);
    if (!account) return false;
    // An unlocked session logs out without being asked for a password.
    if (session_.lock && !PasswordMatches(account->code)) return false;
    journal_({std::string(kJournalLogout), "", session_.entered_user});
    session_.logged_in = false;
    return true;
}

bool UserAccess::CheckPrivilege(bool always) {
    // With `always` false the check passes at once unless the operator is logged in and the
    // account is locked.
    if (!always && !(session_.logged_in && session_.lock)) return true;
    std::optional<Account> account = ReadAccount(db_, prompter_);
    if (!account) return false;
    return PasswordMatches(account->code);
}

bool UserAccess::PasswordMatches(const std::string& code) {
    std::optional<std::string> entered = prompt_.AskPassword();
    if (!entered) return false;
    session_.check_password = *entered;
    if (session_.check_password == code) return true;
    prompter_.Ask(BoxRequest{"You do not have permission inadequate.", "", BoxButtons::kOk,
                             BoxIcon::kWarning});
    return false;
}

}  // namespace qavo
