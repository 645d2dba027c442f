#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/prompter.h"

namespace qavo {

// What every editor's "Cancel" asks before a changed copy is given up.
inline constexpr const char* kGiveUpQuestion =
    "Are you sure you give up the current configuration?";

// The question "Cancel" asks, with OK and Cancel, under `caption`.
inline BoxRequest GiveUpQuestion(std::string caption, BoxIcon icon = BoxIcon::kQuestion) {
    BoxRequest question;
    question.text = kGiveUpQuestion;
    question.caption = std::move(caption);
    question.buttons = BoxButtons::kOkCancel;
    question.icon = icon;
    return question;
}

// A drop-down list of an editor: its entries, the entry shown (-1: none)
// and whether the operator may open it.
struct ListState {
    std::vector<std::string> entries;
    int selected = -1;
    bool enabled = true;
    friend bool operator==(const ListState&, const ListState&) = default;
};

// The entries "from" to "to", as decimal numbers.
inline std::vector<std::string> NumberEntries(unsigned from, unsigned to) {
    std::vector<std::string> entries;
    for (unsigned n = from; n <= to; ++n)
        entries.push_back(std::to_string(n));
    return entries;
}

// The position of `value` in a list of the numbers first to last; -1 when
// the list does not hold it.
inline int NumberPosition(uint32_t value, unsigned first, unsigned last) {
    return value >= first && value <= last ? static_cast<int>(value - first) : -1;
}

}  // namespace qavo
