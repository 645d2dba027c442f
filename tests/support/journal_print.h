#pragma once

// How a test failure shows the journal's notes and rows.
#include <ostream>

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

}  // namespace qavo
