/*
 * Turns a group's masks into two row lists and changes the masks through those rows. Each moved
 * row's host and zone are parsed back from its own texts, the bit is set or cleared in selected_,
 * and Fill() rebuilds both lists from the masks.
 */
#include "editors/grp_sel_logic.h"

#include <algorithm>

#include "platform/text_format.h"

namespace qavo {
namespace {

// The first (last) two characters of a text as a number; 0 when they are
// not digits.
unsigned TwoDigits(const std::string& text, bool from_end) {
    if (text.size() < 2) return 0;
    // From the end, "zone 05" gives 5; from the start, "03" gives 3.
    const size_t at = from_end ? text.size() - 2 : 0;
    unsigned value = 0;
    for (size_t i = at; i < at + 2; ++i) {
        if (text[i] < '0' || text[i] > '9') return 0;
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
    }
    return value;
}

}  // namespace

// host_count is capped at kMaxHosts, so Fill never reads past the masks.
GrpSelLogic::GrpSelLogic(GrpSelInput input)
    : caption_(std::move(input.caption)),
      host_count_(std::min<unsigned>(input.host_count, ZoneSelLogic::kMaxHosts)),
      selected_(input.selected_zones),
      available_(input.available_zones) {
    Fill();
}

void GrpSelLogic::Fill() {
    pending_.clear();
    current_.clear();
    for (unsigned h = 0; h < host_count_; ++h) {
        for (unsigned z = 0; z < ZoneSelLogic::kZones; ++z) {
            // Only available zones get a row; the selected bit picks the list. Host index 0 with
            // available 0b101 and selected 0b001 gives current "01"/"zone 01" and pending
            // "01"/"zone 03".
            if (!((available_[h] >> z) & 1)) continue;
            GrpSelRow row{Format("%.2u", h + 1), Format("zone %.2u", z + 1)};
            ((selected_[h] >> z) & 1 ? current_ : pending_).push_back(std::move(row));
        }
    }
}

void GrpSelLogic::Move(const std::vector<GrpSelRow>& from, const std::vector<int>& rows,
                       bool to_right) {
    std::vector<int> moving = rows;
    // An empty list makes this first row out of range, so nothing moves.
    if (moving.empty()) moving.push_back(0);
    for (int row : moving) {
        if (row < 0 || static_cast<size_t>(row) >= from.size()) continue;
        const unsigned host = TwoDigits(from[static_cast<size_t>(row)].host, false);
        const unsigned zone = TwoDigits(from[static_cast<size_t>(row)].zone, true);
        if (host < 1 || host > ZoneSelLogic::kMaxHosts || zone < 1 || zone > ZoneSelLogic::kZones)
            continue;
        // Zone 5 sets or clears bit 0x10 in host (host - 1)'s mask.
        const auto bit = static_cast<uint8_t>(1u << (zone - 1));
        uint8_t& mask = selected_[host - 1];
        mask = to_right ? static_cast<uint8_t>(mask | bit) : static_cast<uint8_t>(mask & ~bit);
    }
    Fill();
}

void GrpSelLogic::MoveRight(const std::vector<int>& selected_rows) {
    const std::vector<GrpSelRow> from = pending_;
    Move(from, selected_rows, true);
}

void GrpSelLogic::MoveLeft(const std::vector<int>& selected_rows) {
    const std::vector<GrpSelRow> from = current_;
    Move(from, selected_rows, false);
}

void GrpSelLogic::SelectAll() {
    // Bits are set for unavailable zones too; Fill still lists only available ones.
    selected_.fill(0xFF);
    Fill();
}

void GrpSelLogic::ClearAll() {
    selected_.fill(0);
    Fill();
}

void GrpSelLogic::DoubleClickPending(int row) {
    if (row >= 0) MoveRight({row});
}

void GrpSelLogic::DoubleClickCurrent(int row) {
    if (row >= 0) MoveLeft({row});
}

}  // namespace qavo
