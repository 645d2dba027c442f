/*
 * Checks UserAccess, which joins the stored account, the login and password dialogs and the
 * session. Login allows three tries per call: it compares the name first and then the password,
 * exactly, against the first user_admin row, and shows the chances left after each failure. Logout
 * and CheckPrivilege ask for the password only when the session's flags call for it.
 * ScriptedPrompt supplies the dialog answers and fails a test on any question it was not given,
 * while FakePrompter records the message boxes. An unreadable account or a closed database refuses
 * without asking.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "persistence/account_store.h"
#include "persistence/db_test_util.h"
#include "scripted_prompt.h"
#include "users/user_access_logic.h"

namespace qavo::testing {
namespace {

// The box texts are compared exactly, including the count of chances left.
BoxRequest NameError(int chances) {
    return {"User name error, you have a " + std::to_string(chances) + " chance!", kAppTitle};
}
BoxRequest PasswordError(int chances) {
    return {"User password  error, you have a " + std::to_string(chances) + " chance!", kAppTitle};
}
// Unlike the other boxes, this one has no caption and comes with an OK button and a warning icon.
const BoxRequest kNoPermission{"You do not have permission inadequate.", "", BoxButtons::kOk,
                               BoxIcon::kWarning};
const BoxRequest kLoadError{"Error loading user information!", kAppTitle};

class UserAccessTest : public DatabaseFixture {
  protected:
    void SetUp() override { Open(); }
    // Replaces the whole table with a single row, so it is the first row the readers see.
    void StoreAccount(const std::string& user, const std::string& code) {
        ExecSql(file(), "delete from user_admin; insert into user_admin values ('" + user + "', '" +
                            code + "', 'TRUE');");
    }

    UserSession session_;
    ScriptedPrompt prompt_;
    // Built from the fixture's database and prompter and from the two members above, which are
    // declared before it and so already exist when it is built.
    UserAccess access_{db_, prompter_, session_, prompt_};
};

TEST_F(UserAccessTest, LoginAttempts) {
    const Credentials right{"Operator", "pw-1"};
    const Credentials wrong_name{"Nobody", "pw-1"};
    const Credentials wrong_password{"Operator", "pw-2"};
    // A nullopt answer cancels the dialog: Login ends without a box.
    const std::optional<Credentials> cancel;
    struct Case {
        const char* what;
        std::vector<std::optional<Credentials>> answers;
        std::vector<BoxRequest> boxes;
        bool logged_in;
    };
    // Trace of "right at the third attempt": a wrong password shows PasswordError(2), a wrong name
    // shows NameError(1), and the right pair logs in; a third failure shows no box, which is why
    // three wrong tries give only two boxes.
    const Case cases[] = {
        {"right at once", {right}, {}, true},
        {"cancelled", {cancel}, {}, false},
        {"three wrong names",
         {wrong_name, wrong_name, wrong_name},
         {NameError(2), NameError(1)},
         false},
        {"three wrong passwords",
         {wrong_password, wrong_password, wrong_password},
         {PasswordError(2), PasswordError(1)},
         false},
        {"wrong name, then wrong password",
         {wrong_name, wrong_password, cancel},
         {NameError(2), PasswordError(1)},
         false},
        {"right at the third attempt",
         {wrong_password, wrong_name, right},
         {PasswordError(2), NameError(1)},
         true},
        {"cancelled after a failure", {wrong_name, cancel}, {NameError(2)}, false},
        {"name checked before password", {Credentials{"x", "y"}, cancel}, {NameError(2)}, false},
        {"name differs in case", {Credentials{"operator", "pw-1"}, cancel}, {NameError(2)}, false},
        {"password differs in case",
         {Credentials{"Operator", "PW-1"}, cancel},
         {PasswordError(2)},
         false},
        {"trailing blank in the name",
         {Credentials{"Operator ", "pw-1"}, cancel},
         {NameError(2)},
         false},
    };
    StoreAccount("Operator", "pw-1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakePrompter prompter;
        UserSession session;
        ScriptedPrompt prompt;
        prompt.logins.assign(c.answers.begin(), c.answers.end());
        EXPECT_EQ(UserAccess(db_, prompter, session, prompt).Login(), c.logged_in);
        EXPECT_EQ(session.logged_in, c.logged_in);
        EXPECT_EQ(prompter.asked(), c.boxes);
        // Any answers left over mean Login stopped asking early.
        EXPECT_TRUE(prompt.logins.empty()) << "dialog shown fewer times than expected";
        // Each time the dialog opens, it is filled with the stored name "Operator", whatever was
        // typed before.
        EXPECT_EQ(prompt.shown_users, std::vector<std::string>(c.answers.size(), "Operator"));
        // The session keeps what was confirmed last.
        const auto last_confirmed = std::find_if(c.answers.rbegin(), c.answers.rend(),
                                                 [](const auto& a) { return a.has_value(); });
        const Credentials kept =
            last_confirmed != c.answers.rend() ? **last_confirmed : Credentials{};
        EXPECT_EQ(session.entered_user, kept.user);
        EXPECT_EQ(session.entered_password, kept.password);
    }
}

TEST_F(UserAccessTest, EveryLoginStartsWithThreeAttempts) {
    StoreAccount("admin", "code");
    for (int login = 0; login < 2; ++login) {
        prompt_.logins = {Credentials{"a", ""}, Credentials{"b", ""}, Credentials{"c", ""}};
        EXPECT_FALSE(access_.Login());
    }
    // Each call starts again at two chances left, so the chances are not carried from one Login to
    // the next.
    EXPECT_EQ(prompter_.asked(),
              (std::vector<BoxRequest>{NameError(2), NameError(1), NameError(2), NameError(1)}));
}

// On an empty table, Login stores the default row and shows its name, then accepts the default
// pair without any box.
TEST_F(UserAccessTest, FirstLoginOnAnEmptyTableUsesTheDefaultAccount) {
    prompt_.logins = {Credentials{"admin", "qvl704219"}};
    EXPECT_TRUE(access_.Login());
    EXPECT_TRUE(session_.logged_in);
    EXPECT_EQ(prompt_.shown_users, std::vector<std::string>{"admin"});
    EXPECT_EQ(QuerySql(file(), "select * from user_admin"), (Rows{{"admin", "qvl704219", "TRUE"}}));
    EXPECT_TRUE(prompter_.asked().empty());
}

TEST_F(UserAccessTest, LoginEndsBeforeTheDialogWhenTheAccountCannotBeRead) {
    struct Case {
        const char* what;
        const char* setup;
        // The box, where "%s" stands for the database file.
        std::string box;
    };
    // A missing table gets the login's own sentence with the file path; a table without a code
    // column gets the plain load error box. In both cases the dialog never opens.
    const Case cases[] = {
        {"table cannot be opened", "drop table user_admin",
         "No one can log in: the account could not be read from the console's database %s (no "
         "such table: user_admin)."},
        {"database error", "drop table user_admin; create table user_admin (user text, lock text);",
         kLoadError.text},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        FakePrompter prompter;
        ConsoleDatabase db;
        const std::string path = (dir.path() / "qavo900.db").string();
        ASSERT_TRUE(db.OpenDatabase(prompter, path));
        ASSERT_TRUE(db.Execute(c.setup));
        UserSession session;
        ScriptedPrompt prompt;
        EXPECT_FALSE(UserAccess(db, prompter, session, prompt).Login());
        EXPECT_FALSE(session.logged_in);
        EXPECT_TRUE(prompt.shown_users.empty());
        std::string box = c.box;
        // Puts the temporary database path in place of "%s".
        if (const size_t at = box.find("%s"); at != std::string::npos) box.replace(at, 2, path);
        EXPECT_EQ(prompter.asked(), std::vector<BoxRequest>{{box}});
    }
}

TEST_F(UserAccessTest, WithoutADatabaseNobodyLogsInNotEvenWithEmptyCredentials) {
    // The directory does not exist, so opening fails after one try and the database stays closed.
    const std::string path = (dir_.path() / "locked" / "qavo900.db").string();
    ConsoleDatabase closed;
    FakePrompter opening;
    ASSERT_FALSE(closed.OpenDatabase(opening, path, OneTry()));
    UserSession session;
    ScriptedPrompt prompt;
    UserAccess access(closed, prompter_, session, prompt);

    // The dialog is not even shown: no name and password could be right.
    EXPECT_FALSE(access.Login());
    EXPECT_FALSE(session.logged_in);
    EXPECT_TRUE(prompt.shown_users.empty());
    EXPECT_EQ(prompter_.asked(),
              std::vector<BoxRequest>{{"No one can log in: the console's database " + path +
                                       " could not be opened (unable to open database file (No "
                                       "such file or directory))."}});

    // Nor does an empty password pass a check.
    session.logged_in = true;
    session.lock = true;
    EXPECT_FALSE(access.Logout());
    EXPECT_TRUE(session.logged_in);
    EXPECT_FALSE(access.CheckPrivilege(true));
    EXPECT_EQ(prompt.password_asks, 0);
}

// Log-out and the password check, against the stored password "pw".
TEST_F(UserAccessTest, PasswordQuestions) {
    // kCheckOnClose stands for CheckPrivilege(false) and kCheckAlways for CheckPrivilege(true).
    enum class Call { kLogout, kCheckOnClose, kCheckAlways };
    const std::optional<std::string> not_asked;  // also: cancelled
    struct Case {
        const char* what;
        Call call;
        bool logged_in;
        bool lock;
        std::optional<std::string> answer;  // nothing: the dialog is cancelled
        bool asked;
        bool result;
        bool message;
    };
    // The rules: Logout asks only when the session is locked, and otherwise logs out at once.
    // CheckPrivilege(false) asks only when the session is logged in and locked, and otherwise
    // passes. CheckPrivilege(true) always asks. A wrong answer, including "PW", "" and "pw ",
    // shows kNoPermission; a cancel just returns false.
    const Case cases[] = {
        {"logout, locked, right password", Call::kLogout, true, true, "pw", true, true, false},
        {"logout, locked, wrong password", Call::kLogout, true, true, "PW", true, false, true},
        {"logout, locked, cancelled", Call::kLogout, true, true, not_asked, true, false, false},
        {"logout, not locked", Call::kLogout, true, false, not_asked, false, true, false},
        {"close, logged in, locked, right", Call::kCheckOnClose, true, true, "pw", true, true,
         false},
        {"close, logged in, locked, wrong", Call::kCheckOnClose, true, true, "", true, false, true},
        {"close, logged in, locked, cancelled", Call::kCheckOnClose, true, true, not_asked, true,
         false, false},
        {"close, logged in, not locked", Call::kCheckOnClose, true, false, not_asked, false, true,
         false},
        {"close, logged out, locked", Call::kCheckOnClose, false, true, not_asked, false, true,
         false},
        {"close, logged out, not locked", Call::kCheckOnClose, false, false, not_asked, false, true,
         false},
        {"always, logged out, not locked, right", Call::kCheckAlways, false, false, "pw", true,
         true, false},
        {"always, logged in, not locked, wrong", Call::kCheckAlways, true, false, "pw ", true,
         false, true},
        {"always, logged in, locked, cancelled", Call::kCheckAlways, true, true, not_asked, true,
         false, false},
    };
    StoreAccount("admin", "pw");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakePrompter prompter;
        UserSession session;
        session.logged_in = c.logged_in;
        session.lock = c.lock;
        ScriptedPrompt prompt;
        if (c.asked) prompt.passwords.push_back(c.answer);
        UserAccess access(db_, prompter, session, prompt);
        const bool result = c.call == Call::kLogout         ? access.Logout()
                            : c.call == Call::kCheckOnClose ? access.CheckPrivilege(false)
                                                            : access.CheckPrivilege(true);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(prompt.password_asks, c.asked ? 1 : 0);
        EXPECT_EQ(prompter.asked(),
                  c.message ? std::vector<BoxRequest>{kNoPermission} : std::vector<BoxRequest>{});
        // Only a successful Logout clears logged_in; no call changes the lock flag.
        const bool logged_out = c.call == Call::kLogout && c.result;
        EXPECT_EQ(session.logged_in, c.logged_in && !logged_out);
        EXPECT_EQ(session.lock, c.lock);
        // The session keeps the typed answer, or "" when the dialog was cancelled or not shown.
        EXPECT_EQ(session.check_password, c.answer.value_or(""));
    }
}

TEST_F(UserAccessTest, AnUnreadablePasswordRefusesWithoutAsking) {
    struct Case {
        const char* what;
        const char* setup;
        std::vector<BoxRequest> boxes;
    };
    // A missing table refuses without a box; a table without a code column shows the load error
    // box.
    const Case cases[] = {
        {"table cannot be opened", "drop table user_admin", {}},
        {"database error",
         "drop table user_admin; create table user_admin (user text, lock text);"
         "insert into user_admin values ('admin', 'TRUE');",
         {kLoadError}},
    };
    for (const Case& c : cases) {
        // Log-out reads the password even when it will not ask for it.
        for (bool lock : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (lock ? ", locked" : ", not locked"));
            TempDir dir;
            FakePrompter prompter;
            ConsoleDatabase db;
            ASSERT_TRUE(db.OpenDatabase(prompter, (dir.path() / "qavo900.db").string()));
            ASSERT_TRUE(db.Execute(c.setup));
            UserSession session;
            session.logged_in = true;
            session.lock = lock;
            ScriptedPrompt prompt;
            UserAccess access(db, prompter, session, prompt);
            EXPECT_FALSE(access.Logout());
            EXPECT_TRUE(session.logged_in);
            EXPECT_FALSE(access.CheckPrivilege(true));
            EXPECT_EQ(prompt.password_asks, 0);
            // Logout and CheckPrivilege each show the case's boxes once, so they are expected
            // twice.
            std::vector<BoxRequest> twice = c.boxes;
            twice.insert(twice.end(), c.boxes.begin(), c.boxes.end());
            EXPECT_EQ(prompter.asked(), twice);
        }
    }
}

TEST_F(UserAccessTest, AnEditedAccountTakesEffectAtTheNextQuestion) {
    StoreAccount("admin", "qvl704219");
    // access_ was built before this write, yet its next questions use the name "op" and the empty
    // password.
    ASSERT_TRUE(WriteAccount(db_, prompter_, Account{"op", ""}));

    prompt_.logins = {Credentials{"admin", "qvl704219"}, Credentials{"op", ""}};
    EXPECT_TRUE(access_.Login());
    EXPECT_EQ(prompt_.shown_users, (std::vector<std::string>{"op", "op"}));
    // The old name now fails with NameError(2), and "op" with an empty password logs in on the
    // second try.
    EXPECT_EQ(prompter_.asked(), std::vector<BoxRequest>{NameError(2)});

    prompt_.passwords = {""};
    EXPECT_TRUE(access_.CheckPrivilege(true));
    prompt_.passwords = {"qvl704219"};
    // The old password no longer passes Logout, while the empty one does and logs the session out.
    EXPECT_FALSE(access_.Logout());
    prompt_.passwords = {""};
    EXPECT_TRUE(access_.Logout());
    EXPECT_FALSE(session_.logged_in);
}

}  // namespace
}  // namespace qavo::testing
