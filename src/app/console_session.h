#pragma once

#include <cstddef>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/console_core.h"
#include "app/console_services.h"
#include "app/shell_logic.h"
#include "app/startup_sync.h"
#include "app/user_session.h"
#include "maintenance/sys_timing_logic.h"
#include "model/auto_timing.h"
#include "model/link_supervision.h"
#include "persistence/journal_writer.h"
#include "persistence/log_listing.h"

namespace qavo {

class ConsoleDatabase;

// Said when the fault warning's sound is switched with nobody logged in.
inline constexpr const char* kSoundSwitchRefused =
    "Log in to switch the fault warning sound on or off.";

// What a console session is made with. The prompter, the file picker and
// the bus belong to the windows (or to the test that runs the session) and
// must outlive it.
struct ConsoleSessionDeps {
    SocketFactory& sockets;
    ConsoleDatabase& database;
    Prompter& prompter;
    FilePicker& files;
    UiBus& bus;
    Timings timings;
    HostLink::ExitFunction exit_process;
    HostLink::Options link_options{};
};

// The journal rows as the window shows them: how many wait to be written
// (none: the pane hides), why, and a line for the status bar (or none).
struct JournalShown {
    std::size_t kept = 0;
    std::string reason;
    std::string message;
};

// What a second of the clock leaves for the window.
struct TickOutcome {
    std::string clock_text;  // the clock pane
    std::string message;     // a missed clock setting, for the status bar
    bool show_link_state = false;
};

// What the window does after a message the session has handled.
struct MessageOutcome {
    std::optional<NavItem> switch_view;  // show the view of this item
    bool acknowledged = false;           // ACK / RESET went out: the warning quietens
    bool show_link_state = false;        // the link came up or went down
};

// The console behind its windows, for one run: the console core (link,
// worker, model), the operator's login state, the link's supervision, the
// automatic clock setting and the operator journal. It decides what an
// operator's command or a window message asks of the host and queues it,
// notes it in the journal, and runs the decisions of the one-second tick.
// The main window shows what it says and hosts the dialogs. Everything but
// the core's own threads runs on one thread (the GUI thread).
class ConsoleSession {
  public:
    struct Hooks {
        // The faults present as the fault warning holds them, noted with an
        // ACK / RESET (FaultJournalText).
        std::function<std::string()> active_faults = [] { return std::string(); };
        // The journal rows kept changed, or a row was written after some
        // were kept (JournalShown::message).
        std::function<void(const JournalShown&)> journal_shown = [](const JournalShown&) {};
    };

    // Reads the network settings (the model holds its defaults from the
    // start), the account's lock and the clock schedule, then starts the
    // core. A socket that cannot be opened ends the process
    // through exit_process.
    explicit ConsoleSession(ConsoleSessionDeps deps);
    // Stops the core (Stop).
    ~ConsoleSession();
    ConsoleSession(const ConsoleSession&) = delete;
    ConsoleSession& operator=(const ConsoleSession&) = delete;

    void SetHooks(Hooks hooks) { hooks_ = std::move(hooks); }
    // The PC's clock in seconds since 1970 (tests give their own).
    void SetClock(std::function<long long()> now) { now_ = std::move(now); }
    const std::function<long long()>& clock() const { return now_; }

    ConsoleCore& core() { return *core_; }
    SystemModel& model() { return core_->model(); }
    CommandJob& jobs() { return core_->jobs(); }
    HostLink& link() { return core_->link(); }
    UserSession& user() { return user_; }
    bool logged_in() const { return user_.logged_in; }
    AutoTiming& auto_timing() { return auto_timing_; }
    // What the windows are given. Until the window fills in what only it
    // knows (how the GUI thread waits, the code page, its own message
    // handler), a wait blocks the calling thread and messages go nowhere.
    ConsoleServices& services() { return *services_; }

    // An operator logged in: the host is watched from now on.
    void LoggedIn();
    // The read of the whole configuration and the status after a login
    // (StartupSync); `hooks.wait` empty: the services' wait.
    void ReadAfterLogin(StartupSyncHooks hooks);
    // The operator logged out: nothing is watched, the clock schedule starts
    // again at the next login.
    void LoggedOut();

    // A message to the main window (GUI thread): the jobs it asks for are
    // queued and noted; what is left for the window is returned.
    MessageOutcome Handle(WindowMessage message, intptr_t wparam);
    // WM_WRITE_EQUIPMENT, WM_WRITE_FIRE_ALARM, WM_WRITE_GROUPS or
    // WM_WRITE_AUDIO_PRIORITY: queues the block write, stepping `session`;
    // its ticket (none for another message).
    JobHandle RequestWrite(WindowMessage message, ProgressSession session);
    // Reflash with the view `view_id` shown: the status with the control
    // view and the state list, the host's log with the log view. Whether a
    // request was queued.
    bool Reflash(int view_id);
    // Save with the view `view_id` shown: the configuration file with the
    // configuration view, the export of `listing` with the log view.
    void Save(int view_id, LogListing listing);
    // Import: the configuration file, with the configuration view.
    void Import(int view_id);
    // The sensitivity dialog is about to open: the level is read first when
    // the host answers; whatever the console holds is shown otherwise.
    void ReadSensitivity();

    // One second of the PC's clock.
    TickOutcome Tick();
    // The host's status changed: a status laid out for another
    // configuration is noted in the journal when it appears.
    void StatusChanged();
    // Whether the navigation pane's STATE item shows a fault: the host's
    // fault bit, or a status the console cannot read as the host means it.
    bool StateFault();
    bool LinkUp();

    // The fault warning's sound is to be switched on or off: only by an
    // operator, and the journal says who. Whether it may.
    bool AllowSoundSwitch(bool on);
    // The PC was silenced with these faults present.
    void NoteSilence(const std::string& faults);

    // Writes a row of the operator journal: the note with the PC's time and,
    // unless the note names one, the operator logged in. A row that cannot
    // be written is said once in a box, then in the status bar; the command
    // it records has gone on regardless. The row is kept, and written with
    // its own time and in its order before the next row, or by
    // FlushJournal().
    void Record(JournalNote note);
    // Writes the journal rows kept.
    void FlushJournal();
    std::size_t journal_kept() const { return journal_.kept(); }
    // At the end of the run: the rows kept get one last chance, with the
    // database's usual wait.
    void FlushJournalAtClose();
    // Ends the core's threads; safe more than once.
    void Stop();

  private:
    void Queue(Job job) { core_->jobs().Queue(std::move(job)); }
    // Queues an operator's command and notes it in the journal.
    void QueueAndRecord(Job job, std::string_view context = {});
    void ShowJournal(const JournalWriter::Outcome& outcome, bool new_row);

    ConsoleSessionDeps deps_;
    Hooks hooks_;
    std::function<long long()> now_ = [] { return static_cast<long long>(std::time(nullptr)); };
    std::unique_ptr<ConsoleCore> core_;
    UserSession user_;
    AutoTiming auto_timing_;
    AutoClock auto_clock_;
    LinkSupervision supervision_;
    JournalWriter journal_;
    std::unique_ptr<ConsoleServices> services_;
    bool journal_failure_said_ = false;
    bool layout_mismatch_noted_ = false;
};

}  // namespace qavo
