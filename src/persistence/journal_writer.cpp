/*
 * Keeps journal rows in memory and writes all of them in one append, so a row that failed earlier
 * goes in ahead of the newest one. Write adds a row and then flushes. Flush sets the database's
 * busy timeout to this writer's wait for the append only, and clears the kept rows only when the
 * whole append succeeds.
 */
#include "persistence/journal_writer.h"

#include "persistence/operator_journal.h"

namespace qavo {

JournalWriter::Outcome JournalWriter::Write(JournalEntry entry) {
    kept_.push_back(std::move(entry));
    return Flush();
}

JournalWriter::Outcome JournalWriter::Flush() {
    Outcome outcome;
    if (kept_.empty()) return outcome;
    const std::chrono::milliseconds usual = db_.busy_timeout();
    db_.SetBusyTimeout(busy_wait_);
    // All kept rows go in one call. On failure none are cleared, so three kept rows stay three and
    // are offered again, in the same order, at the next Write or Flush.
    const JournalAppend append = AppendJournalRows(db_, kept_);
    db_.SetBusyTimeout(usual);
    outcome.status = append.status;
    if (append.status == DbStatus::kOk) {
        outcome.written = kept_.size();
        kept_.clear();
    } else {
        outcome.error = append.error;
    }
    outcome.kept = kept_.size();
    return outcome;
}

std::string JournalFailureText(const ConsoleDatabase& db, const std::string& reason) {
    std::string text =
        std::string(kJournalFailedText) + "\n\nThe database " + db.path() + ": " + reason + ".\n";
    if (db.IsOpen()) {
        text +=
            "The row is kept and written, with its own time and in its order, as soon as the "
            "database takes it.";
    } else {
        text +=
            "The console runs without its database: the rows are kept in memory only, until the "
            "console ends.";
    }
    return text;
}

std::string JournalKeptText(std::size_t kept) {
    return "Journal: " + std::to_string(kept) + (kept == 1 ? " row" : " rows") +
           " kept, to be written";
}

}  // namespace qavo
