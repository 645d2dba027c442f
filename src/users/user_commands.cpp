/*
 * Forwards the user commands to UserAccess and runs the account editor modally. The editor gets
 * the account as read now and a callback that writes a confirmed account back. The change is
 * journalled only when the write succeeds, naming the user but no password.
 */
#include "users/user_commands.h"

#include "persistence/account_store.h"
#include "users/user_manger_dlg.h"

namespace qavo {

UserCommands::UserCommands(ConsoleDatabase& db, Prompter& prompter, UserSession& session,
                           CredentialsPrompt& prompt, QWidget* parent)
    : db_(db), prompter_(prompter), parent_(parent), access_(db, prompter, session, prompt) {}

void UserCommands::EditAccount() {
    CUserMangerDlg dialog(
        ReadAccount(db_, prompter_),
        [this](const Account& account) {
            if (WriteAccount(db_, prompter_, account)) {
                journal_({std::string(kJournalAccount), "user " + account.user, std::nullopt});
            }
        },
        parent_);
    // exec blocks until the dialog closes, so the callback that captures this runs only during
    // this call.
    dialog.exec();
}

}  // namespace qavo
