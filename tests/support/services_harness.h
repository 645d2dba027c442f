#pragma once

// What a window of the console works with, made of fakes: a view or dialog
// under test gets `services`; the test looks at the jobs queued, the boxes
// asked and the messages sent to the main window.

#include <memory>
#include <utility>
#include <vector>

#include "app/console_services.h"
#include "app/user_session.h"
#include "link/command_job.h"
#include "persistence/console_database.h"
#include "support/fake_file_picker.h"
#include "support/fake_prompter.h"
#include "support/fake_ui_bus.h"
#include "support/journal_print.h"

namespace qavo::testing {

struct ServicesHarness {
    // The journal's notes are kept in `journal_notes`.
    ServicesHarness() {
        services.journal = [this](JournalNote note) { journal_notes.push_back(std::move(note)); };
    }
    ServicesHarness(const ServicesHarness&) = delete;
    ServicesHarness& operator=(const ServicesHarness&) = delete;

    // Every job queued so far, in order; the queue is then empty.
    std::vector<Job> TakeJobs() {
        std::vector<Job> taken;
        while (auto queued = jobs.Take())
            taken.push_back(queued->job);
        return taken;
    }

    // The main window's part in an editor's "Application": every write
    // request is recorded in `write_requests` and ends at once with
    // `write_result` (1 done, -1 failed).
    void AnswerWrites() {
        services.request_write = [this](WindowMessage message, ProgressSession) {
            write_requests.push_back(message);
            auto ticket = std::make_shared<JobTicket>();
            ticket->job_result = write_result;
            ticket->job_done_event.Signal();
            return ticket;
        };
    }
    std::vector<WindowMessage> write_requests;
    int write_result = 1;

    SystemModel model;
    CommandJob jobs;
    ProgressState progress;
    FakePrompter prompter;
    FakeFilePicker files;
    FakeUiBus bus;
    ConsoleDatabase database;
    UserSession session;
    AutoTiming auto_timing;
    std::vector<std::pair<WindowMessage, intptr_t>> sent_to_main;
    std::vector<JournalNote> journal_notes;
    ConsoleServices services{
        model,
        jobs,
        progress,
        prompter,
        files,
        bus,
        database,
        session,
        auto_timing,
        Timings{},
        [this](WindowMessage m, intptr_t w) { sent_to_main.emplace_back(m, w); },
        {}};
};

}  // namespace qavo::testing
