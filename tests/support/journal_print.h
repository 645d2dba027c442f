#pragma once

// How tests read the journal back and how a failure shows its notes and rows.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "persistence/console_database.h"
#include "persistence/journal_table.h"
#include "persistence/operator_journal.h"

namespace qavo {

inline void PrintTo(const JournalNote& note, std::ostream* os) {
    *os << "{" << note.action << " | " << note.detail << " | "
        << (note.user ? *note.user : std::string("(operator logged in)")) << "}";
}

inline void PrintTo(const JournalEntry& entry, std::ostream* os) {
    *os << "{" << entry.calendar << " | " << entry.user << " | " << entry.action << " | "
        << entry.detail << "}";
}

namespace testing {

// Every row of the journal, oldest first (up to 1000).
inline std::vector<JournalEntry> JournalEntries(ConsoleDatabase& db) {
    const JournalPage page = LoadJournalPage(db, {}, std::nullopt, 1000);
    EXPECT_EQ(page.status, DbStatus::kOk);
    std::vector<JournalEntry> entries;
    for (const JournalRow& row : page.rows)
        entries.push_back(row.entry);
    return entries;
}

}  // namespace testing

}  // namespace qavo
