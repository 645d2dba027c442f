#pragma once

#include <cstdint>
#include <string>
#include <string_view>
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

// A list's text read as a number, as the editors read their cells back:
// hexadecimal after "0x", decimal otherwise, at most `limit` digits, up to
// the first character that is not one.
inline unsigned ReadListNumber(std::string_view text, size_t limit) {
    unsigned base = 10;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        text.remove_prefix(2);
        base = 16;
    }
    unsigned value = 0;
    for (size_t i = 0; i < text.size() && i < limit; ++i) {
        const char c = text[i];
        unsigned digit = base;
        if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
        if (c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
        if (c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
        if (digit >= base) break;
        value = value * base + digit;
    }
    return value;
}

}  // namespace qavo
