/*
 * Builds the console core from the dependencies, reads the network settings, the account's lock
 * and the clock schedule, and only then starts the core. It wires the services so that write
 * requests and journal notes come back into this session. Window messages, Reflash and the
 * one-second tick turn into jobs on the core's queue, while Save and Import call the configuration
 * and log helpers directly. Operator commands also become journal rows through Record, which
 * stamps each row with now_() and the user, writes it, and passes the outcome to ShowJournal. The
 * login flag in user_ gates most commands and the tick's link supervision.
 */
#include "app/console_session.h"

#include "editors/sp_impedance_logic.h"
#include "link/requests.h"
#include "model/fault_watch.h"
#include "persistence/console_database.h"
#include "persistence/file_commands.h"
#include "persistence/operator_journal.h"
#include "persistence/settings_store.h"

namespace qavo {

// The core is built from fields of deps_, so deps_ must be initialised first; the class declares
// deps_ and core_ ahead of supervision_, which takes the core's model.
ConsoleSession::ConsoleSession(ConsoleSessionDeps deps)
    : deps_(std::move(deps)),
      core_(std::make_unique<ConsoleCore>(ConsoleCoreDeps{deps_.sockets, deps_.prompter, deps_.bus,
                                                          deps_.timings, deps_.exit_process,
                                                          deps_.link_options})),
      supervision_(core_->model()),
      journal_(deps_.database) {
    // Everything that may ask a box is read before the core starts: a box
    // runs the GUI thread's events, and a notification delivered then would
    // reach a window whose session is not made yet.
    NetworkSettings network;
    LoadNetworkSettings(deps_.database, deps_.prompter, network);
    LoadOperatorAndTiming(deps_.database, deps_.prompter, user_.lock, auto_timing_);
    core_->Start(network);
    // The services start with a message handler that does nothing and a blocking wait; only
    // request_write and journal are replaced here, and the window may replace the rest later.
    services_ = std::make_unique<ConsoleServices>(
        ConsoleServices{core_->model(), core_->jobs(), core_->progress(), deps_.prompter,
                        deps_.files, deps_.bus, deps_.database, user_, auto_timing_, deps_.timings,
                        [](WindowMessage, intptr_t) {}, BlockingWait});
    // Both lambdas capture this, so the services must not be called once the session is gone.
    services_->request_write = [this](WindowMessage m, ProgressSession s) {
        return RequestWrite(m, s);
    };
    services_->journal = [this](JournalNote note) { Record(std::move(note)); };
}

ConsoleSession::~ConsoleSession() {
    // The core's threads are stopped in the destructor body, while every member is still alive.
    Stop();
}

void ConsoleSession::Stop() {
    core_->Stop();
}

void ConsoleSession::LoggedIn() {
    user_.logged_in = true;
}

void ConsoleSession::ReadAfterLogin(StartupSyncHooks hooks) {
    // An empty wait falls back to whatever wait the services hold at this moment, which is
    // BlockingWait unless the window has replaced it.
    if (!hooks.wait) hooks.wait = services_->wait;
    StartupSync(jobs(), model(), core_->progress(), deps_.bus, deps_.prompter, deps_.timings,
                hooks);
}

void ConsoleSession::LoggedOut() {
    user_.logged_in = false;
    auto_clock_.Reset();
}

MessageOutcome ConsoleSession::Handle(WindowMessage message, intptr_t wparam) {
    MessageOutcome outcome;
    // One job is declared for the whole switch; only the cases that queue something fill it in.
    Job job;
    switch (message) {
        case WM_SAVE_NETWORK: {
            const NetworkSettings settings = link().settings();
            const bool saved = SaveNetworkSettings(deps_.database, deps_.prompter, settings);
            // The settings are noted even when storing them failed, with " (not stored)" appended
            // to the detail.
            Record({std::string(kJournalNetwork),
                    NetworkSettingsDetail(settings) + (saved ? "" : " (not stored)"),
                    std::nullopt});
            break;
        }
        case WM_SWITCH_VIEW:
            outcome.switch_view = static_cast<NavItem>(wparam);
            break;
        case WM_WRITE_EQUIPMENT:
        case WM_WRITE_FIRE_ALARM:
        case WM_WRITE_GROUPS:
        case WM_WRITE_AUDIO_PRIORITY:
            // Progress session 0 and the returned handle is dropped: the write from a message has
            // no progress to step.
            RequestWrite(message, 0);
            break;
        case WM_SET_RELAYS: {
            // The operator's choice as the request carries it.
            const int host = RelayRequestHost(wparam);
            // Hosts are numbered from 1 to kMaxHosts; a host outside that range, such as 0, is
            // dropped with no job and no journal row.
            if (host < 1 || host > static_cast<int>(kMaxHosts)) break;
            job.job_op = SET_RELAYS;
            job.job_param = host;
            job.relay_outputs = RelayRequestOutputs(wparam);
            QueueAndRecord(job);
            break;
        }
        case WM_ACK_RESET:
            job.job_op = ACK_RESET;
            // The faults the operator acknowledges, read before they are quietened.
            QueueAndRecord(job, hooks_.active_faults());
            // Set whether or not a journal row came of it, so the window quietens the warning.
            outcome.acknowledged = true;
            break;
        case WM_READ_ALL_BLOCKS:
            job.job_kind = JobKind::kReadAllBlocks;
            job.job_op = BLOCK_READ;
            // The same kind, op and parameter as the read StartupSync queues after a login.
            job.job_param = 2;
            Queue(job);
            break;
        case WM_RECREATE_SOCKETS:
            // Acts on the link directly, not through the job queue.
            link().RecreateSockets();
            break;
        case WM_LINK_STATE:
            outcome.show_link_state = true;
            break;
        default:
            break;
    }
    return outcome;
}

JobHandle ConsoleSession::RequestWrite(WindowMessage message, ProgressSession session) {
    const std::optional<uint8_t> block = WriteRequestBlock(message);
    // A message with no block gives an empty handle and queues nothing.
    if (!block) return {};
    Job job;
    job.job_op = BLOCK_WRITE;
    job.job_param = *block;  // block 0 is followed by block 1 (the worker's)
    job.progress_session = session;
    return jobs().Queue(std::move(job));
}

bool ConsoleSession::Reflash(int view_id) {
    // Returns false, queueing nothing, when logged out or for a view that has no reflash.
    if (!user_.logged_in) return false;
    Job job;
    if (view_id == kControlView || view_id == kStateView) {
        job.job_op = READ_STATUS;
        job.job_param = 255;
    } else if (view_id == kLogView) {
        job.job_op = LOG_COMMAND;
        job.job_param = 0;
    } else {
        return false;
    }
    Queue(job);
    return true;
}

void ConsoleSession::Save(int view_id, LogListing listing) {
    // Logged out, or a view other than configuration or log: nothing happens.
    if (!user_.logged_in) return;
    if (view_id == kConfigView) {
        SaveConfiguration(model(), deps_.files, deps_.prompter, services_->journal);
    } else if (view_id == kLogView) {
        // The workbook is written on a thread of its own; the calling thread
        // waits as the services say (the GUI thread under the progress
        // dialog, its event loop running).
        ExportLog({deps_.database, core_->progress(), deps_.bus, deps_.files, deps_.prompter,
                   services_->wait, std::move(listing), services_->journal});
    }
}

void ConsoleSession::Import(int view_id) {
    if (!user_.logged_in || view_id != kConfigView) return;
    ImportConfiguration(model(), deps_.files, deps_.prompter, services_->journal);
}

void ConsoleSession::ReadSensitivity() {
    // With the link down nothing is queued, and the dialog opens on the values the console already
    // holds. Otherwise the call waits up to impedance_wait through the services' wait, and its
    // result is not used.
    if (!LinkUp()) return;
    jobs().QueueAndWait(SpImpedanceLogic::ReadJob(), deps_.timings.impedance_wait, services_->wait);
}

TickOutcome ConsoleSession::Tick() {
    TickOutcome outcome;
    // The time is read once, so the clock text, the clock schedule and the supervision all see the
    // same second.
    const long long now = now_();
    outcome.clock_text = FormatClock(now);
    const AutoClockStep clock_step = auto_clock_.Tick(auto_timing_, now);
    if (clock_step.send) {
        Job clock;
        clock.job_op = SET_CLOCK;
        clock.clock_to_set = *clock_step.send;
        Queue(clock);
    }
    // A sending step and a missed step are checked independently of each other.
    if (clock_step.missed) {
        // Not sent so late: the operator hears of it and may set the clock
        // in the system timing dialog.
        const std::string missed = MissedClockText(*clock_step.missed);
        Record({std::string(kJournalClockSet), missed, std::nullopt});
        outcome.message = "Scheduled clock setting " + missed;
    }
    // The link's supervision, heartbeats and periodic status reads only run while someone is
    // logged in.
    if (user_.logged_in) {
        const LinkSupervision::TickResult step = supervision_.Tick(true, now);
        outcome.show_link_state = step.show_link_state;
        if (step.send_heartbeat) {
            Job heartbeat;
            heartbeat.job_kind = JobKind::kHeartbeat;
            Queue(heartbeat);
        }
        // The host pushes its status only when it changes; a push that is
        // lost would keep a fault off the screen. The whole status is read
        // again on a schedule, well within the bound a fault must show in.
        if (step.read_status) {
            Job status;
            status.job_op = READ_STATUS;
            status.job_param = 255;
            Queue(status);
        }
    }
    return outcome;
}

void ConsoleSession::StatusChanged() {
    bool mismatch;
    std::string detail;
    {
        // The model is read under its lock and the text is built there, only when a mismatch first
        // appears; the journal row is written after the lock is released.
        auto lock = model().Lock();
        const LiveStatus& live = model().live;
        mismatch = live.layout_mismatch;
        if (mismatch && !layout_mismatch_noted_) {
            detail = LayoutMismatchText(live, model().confirmed);
        }
    }
    // layout_mismatch_noted_ follows the last state seen, so only a change from false to true
    // writes a row. If the mismatch clears, the flag drops silently, and a later reappearance is
    // noted again.
    if (mismatch == layout_mismatch_noted_) return;
    layout_mismatch_noted_ = mismatch;
    if (mismatch) Record({std::string(kJournalConfigDiffers), detail, std::nullopt});
}

bool ConsoleSession::StateFault() {
    // Both parts are read under the model's lock.
    auto lock = model().Lock();
    return StateItemImage(model().live.system_flags) == 10 || model().live.layout_mismatch;
}

bool ConsoleSession::LinkUp() {
    auto lock = model().Lock();
    return model().live.link_up;
}

bool ConsoleSession::AllowSoundSwitch(bool on) {
    // Logged out: a warning box, the switch is refused and no journal row is written.
    if (!user_.logged_in) {
        deps_.prompter.Ask({kSoundSwitchRefused, kAppTitle, BoxButtons::kOk, BoxIcon::kWarning});
        return false;
    }
    Record({std::string(kJournalFaultSound), on ? "on" : "off", std::nullopt});
    return true;
}

void ConsoleSession::NoteSilence(const std::string& faults) {
    Record({std::string(kJournalSilence), faults, std::nullopt});
}

void ConsoleSession::QueueAndRecord(Job job, std::string_view context) {
    // The note is built before the job is moved into the queue. When JobJournalNote gives nothing,
    // the job is only queued.
    std::optional<JournalNote> note = JobJournalNote(job, context);
    Queue(std::move(job));
    if (note) Record(std::move(*note));
}

void ConsoleSession::Record(JournalNote note) {
    // The user is the note's own user if it names one, otherwise the entered user while someone is
    // logged in, otherwise empty.
    JournalEntry entry{JournalCalendar(now_()),
                       note.user ? *note.user : (user_.logged_in ? user_.entered_user : ""),
                       std::move(note.action), std::move(note.detail)};
    ShowJournal(journal_.Write(std::move(entry)), true);
}

void ConsoleSession::FlushJournal() {
    // With nothing kept there is nothing to write, and the hook is not called.
    if (journal_.kept() == 0) return;
    ShowJournal(journal_.Flush(), false);
}

void ConsoleSession::FlushJournalAtClose() {
    // The database's busy timeout is used as the wait for this last flush; its outcome is not
    // shown.
    journal_.set_busy_wait(deps_.database.busy_timeout());
    journal_.Flush();
}

void ConsoleSession::ShowJournal(const JournalWriter::Outcome& outcome, bool new_row) {
    JournalShown shown;
    shown.kept = outcome.kept;
    if (outcome.kept > 0) shown.reason = deps_.database.path() + ": " + outcome.error;
    if (outcome.status == DbStatus::kOk) {
        // The new row itself is not counted as caught up. For example, 3 rows written with a new
        // row gives 2, and "the 2 kept rows are written".
        const std::size_t caught_up = outcome.written - (new_row ? 1 : 0);
        if (caught_up == 1) {
            shown.message = "Journal: the kept row is written.";
        } else if (caught_up > 1) {
            shown.message = "Journal: the " + std::to_string(caught_up) + " kept rows are written.";
        }
        hooks_.journal_shown(shown);
        return;
    }
    // A new row that cannot be written is said once in a box, then in the
    // status bar; rows that stay kept are said by the pane alone.
    const bool ask = new_row && !journal_failure_said_;
    if (new_row && journal_failure_said_) shown.message = kJournalFailedText;
    hooks_.journal_shown(shown);
    if (ask) {
        journal_failure_said_ = true;
        // The box comes after the hook, so the pane is already updated while the modal box runs
        // events.
        deps_.prompter.Ask({JournalFailureText(deps_.database, outcome.error), kAppTitle,
                            BoxButtons::kOk, BoxIcon::kWarning});
    }
}

}  // namespace qavo
