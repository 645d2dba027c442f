#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "persistence/console_database.h"
#include "persistence/journal_table.h"

namespace qavo {

// How long a journal write waits for another program's lock. Short: the
// user-interface thread writes the journal, and a row that cannot be
// written now is kept and written later.
inline constexpr std::chrono::milliseconds kJournalBusyWait{100};

// The operator journal's rows on their way into the table. A row the
// database does not take now (the file is locked by another program, the
// disk is full, there is no database) is kept, in memory and in order, with
// the time it was made, and written before any later row: at the next
// Write or Flush. Rows are never dropped and never written twice.
class JournalWriter {
  public:
    explicit JournalWriter(ConsoleDatabase& db,
                           std::chrono::milliseconds busy_wait = kJournalBusyWait)
        : db_(db), busy_wait_(busy_wait) {}

    struct Outcome {
        // Of the last try: kOk when nothing is kept any more.
        DbStatus status = DbStatus::kOk;
        std::size_t written = 0;  // rows written by this call
        std::size_t kept = 0;     // rows still waiting
        std::string error;        // the database's reason when not kOk
    };

    // Keeps `entry` after the rows already kept and writes them all.
    Outcome Write(JournalEntry entry);
    // Writes the rows kept; with none kept it does not touch the database.
    Outcome Flush();

    std::size_t kept() const { return kept_.size(); }
    // How long a write waits for a lock (the last flush before the console
    // closes may wait longer).
    void set_busy_wait(std::chrono::milliseconds wait) { busy_wait_ = wait; }

  private:
    ConsoleDatabase& db_;
    std::chrono::milliseconds busy_wait_;
    std::vector<JournalEntry> kept_;
};

// The box said the first time a row cannot be written: the journal's
// failure text, the file and the database's reason, and what becomes of
// the row.
std::string JournalFailureText(const ConsoleDatabase& db, const std::string& reason);

// The status-bar pane while rows wait: "Journal: 3 rows kept, to be written".
std::string JournalKeptText(std::size_t kept);

}  // namespace qavo
