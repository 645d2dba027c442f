/*
 * Maps the bytes of block 5 to one row per audio source for the host shown. The constructor copies
 * the block, the host count and the paging console count and types under the model's lock.
 * FillRows() then builds the texts for host 0. DoubleClick() opens a list of ranks over a PRIORITY
 * cell, Choose() moves that list, and Commit() writes its entry into the row. ReadBack() then
 * stores the rank minus 1 of each written row into the copy. WriteBack() copies all 175 bytes to
 * the image, and CancelQuestion() compares them with it.
 */
#include "editors/audio_pri_logic.h"

#include <algorithm>

#include "editors/editor_logic.h"
#include "model/system_model.h"
#include "platform/text_format.h"

namespace qavo {
namespace {

// The main host's rows past its paging consoles, counting row 0 as the microphone. They use bytes
// 0..paging_count, then 33 to 41.
constexpr unsigned kMainHostExtraRows = 10;  // the microphone, QAVO, alert, BGM, six lines
constexpr unsigned kExpansionRows = 7;       // network audio, six lines
constexpr unsigned kQavoSlot = 33;
constexpr unsigned kLineSlot = 36;
// Host h from 1 up starts at byte 42 + 7 × (h − 1). For example, host 2, row 3 is byte 52.
constexpr unsigned kExpansionSlot = 42;
constexpr uint8_t kFireConsole = 1;
constexpr uint8_t kTouchConsole = 2;

}  // namespace

int AudioPriLogic::ColumnWidth(int column, int list_width) {
    if (column < 0 || column >= kColumns) return 0;
    // Divides first, then multiplies. A width of 660 gives 36 per part, so the columns are 36, 216
    // and 72, which is 9 of the 18 parts.
    return list_width / 18 * kWidthParts[static_cast<size_t>(column)];
}

unsigned AudioPriLogic::RowCount(unsigned host, unsigned paging_count) {
    return host == 0 ? paging_count + kMainHostExtraRows : kExpansionRows;
}

unsigned AudioPriLogic::Slot(unsigned host, unsigned row, unsigned paging_count) {
    if (host != 0) return kExpansionSlot + kExpansionRows * (host - 1) + row;
    // With 4 consoles, rows 0..4 keep bytes 0..4, row 5 maps to 33 (QAVO audio) and the last row,
    // 13, maps to 41.
    return row <= paging_count ? row : row - paging_count + 32;
}

std::string AudioPriLogic::SourceName(unsigned host, unsigned row, unsigned paging_count,
                                      const std::array<uint8_t, kMaxPagingConsoles>& types) {
    if (host != 0) return row == 0 ? "Network audio" : Format("Line %.2u audio", row);
    if (row == 0) return "Emergency MIC(PTT)";
    if (row <= paging_count) {
        // Console n sits in row n, so its type is at index n − 1.
        switch (types[row - 1]) {
            case kFireConsole:
                return Format("Fire Paging %.2u", row);
            case kTouchConsole:
                return Format("Touch Paging %.2u", row);
            default:
                return Format("Business Paging %.2u", row);
        }
    }
    const unsigned slot = Slot(0, row, paging_count);
    switch (slot) {
        case kQavoSlot:
            return "QAVO audio";
        case kQavoSlot + 1:
            return "Alert audio";
        case kQavoSlot + 2:
            return "Built-in BGM audio";
        default:
            return Format("Line %.2u audio", slot - kLineSlot + 1);
    }
}

unsigned AudioPriLogic::ReadRank(std::string_view text) {
    return ReadListNumber(text, 2);
}

AudioPriLogic::AudioPriLogic(SystemModel& model) {
    {
        auto lock = model.Lock();
        const std::span<const uint8_t> block = model.image.Block(kAudioPriorityBlock);
        std::copy_n(block.begin(), kAudioPrioritySize, copy_.begin());
        host_count_ = model.image.Get(fields::host_count);
        // Only the low byte of paging_count counts.
        paging_count_ = model.image.Get(fields::paging_count) & 0xFF;
        for (unsigned k = 0; k < kMaxPagingConsoles; ++k)
            paging_types_[k] = static_cast<uint8_t>(model.image.Get(fields::paging_type, k));
    }
    // As far as the block's arrays reach.
    host_count_ = std::clamp(host_count_, 1u, kMaxHosts);
    paging_count_ = std::min(paging_count_, kMaxPagingConsoles);
    FillRows();
}

void AudioPriLogic::FillRows() {
    const unsigned count = RowCount(host_, paging_count_);
    rows_.clear();
    for (unsigned row = 0; row < count; ++row) {
        rows_.push_back({Format("%.2u", row + 1),
                         SourceName(host_, row, paging_count_, paging_types_),
                         Format("%.2u", copy_[Slot(host_, row, paging_count_)] + 1u)});
    }
    // A freshly filled host has no written rows; their earlier choices are already in copy_.
    written_.assign(count, false);
}

AudioPriView AudioPriLogic::View() const {
    AudioPriView v;
    for (unsigned h = 1; h <= host_count_; ++h)
        v.hosts.push_back(Format("%.2u", h));
    v.host = static_cast<int>(host_);
    v.rows = rows_;
    v.box = box_;
    return v;
}

void AudioPriLogic::ChooseHost(std::string_view text) {
    const unsigned number = ReadRank(text);
    if (number < 1 || number > host_count_) return;
    // Commit runs before host_ changes, so ReadBack() writes the open list's rank into the slots
    // of the host that showed it.
    Commit();
    host_ = number - 1;
    FillRows();
}

bool AudioPriLogic::IsPriorityCell(int row, int column) const {
    return row >= 0 && static_cast<size_t>(row) < rows_.size() && column == kPriorityColumn;
}

AudioPriLogic::DoubleClickResult AudioPriLogic::DoubleClick(int row, int column) {
    if (box_ && box_->row == row && column == kPriorityColumn) {
        // Refreshes the copy from written rows without closing the list.
        ReadBack();
        return DoubleClickResult::kFocused;
    }
    if (!IsPriorityCell(row, column)) {
        // A double click begins with a click: it commits an open list.
        Click(row, column);
        return DoubleClickResult::kIgnored;
    }
    Commit();
    AudioPriBox box;
    box.row = row;
    // Every host's list offers ranks 1 to paging_count + 10.
    const unsigned last = paging_count_ + kMainHostExtraRows;
    for (unsigned n = 1; n <= last; ++n)
        box.entries.push_back(Format("%.2u", n));
    const unsigned rank = copy_[Slot(host_, static_cast<unsigned>(row), paging_count_)] + 1u;
    // With 4 consoles there are 14 entries, and a stored byte of 20 gives rank 21. min(21, 14) − 1
    // = 13 selects "14". A byte of 255 gives 256 in unsigned arithmetic and also selects the last
    // entry.
    box.selected = static_cast<int>(std::min(rank, last)) - 1;
    box_ = std::move(box);
    return DoubleClickResult::kOpened;
}

void AudioPriLogic::Click(int row, int column) {
    if (box_ && box_->row == row && column == kPriorityColumn) return;
    // Does nothing when no list is open.
    Commit();
}

void AudioPriLogic::Choose(int index) {
    if (!box_) return;
    // −1 is kept and means no entry, so Commit() then writes nothing; any other out-of-range index
    // is ignored.
    if (index < -1 || index >= static_cast<int>(box_->entries.size())) return;
    box_->selected = index;
}

void AudioPriLogic::Commit() {
    if (!box_) return;
    const auto row = static_cast<size_t>(box_->row);
    // An entry of −1 or a row beyond the current rows closes the list without touching the row.
    if (box_->selected >= 0 && row < rows_.size()) {
        rows_[row].rank = box_->entries[static_cast<size_t>(box_->selected)];
        written_[row] = true;
    }
    box_.reset();
    ReadBack();
}

void AudioPriLogic::ReadBack() {
    for (size_t r = 0; r < rows_.size(); ++r) {
        // A rank the operator never wrote keeps its stored byte, whatever
        // its number of digits.
        if (!written_[r]) continue;
        const unsigned slot = Slot(host_, static_cast<unsigned>(r), paging_count_);
        // "01" is stored as byte 0.
        copy_[slot] = static_cast<uint8_t>(ReadRank(rows_[r].rank) - 1u);
    }
}

void AudioPriLogic::DropBox() {
    box_.reset();
}

void AudioPriLogic::WriteBack(SystemModel& model) const {
    auto lock = model.Lock();
    // Writes the whole copy, including the bytes of other hosts edited earlier in this session.
    std::copy(copy_.begin(), copy_.end(), model.image.Block(kAudioPriorityBlock).begin());
}

std::optional<BoxRequest> AudioPriLogic::CancelQuestion(const SystemModel& model) {
    bool same;
    {
        auto lock = model.Lock();
        const std::span<const uint8_t> block = model.image.Block(kAudioPriorityBlock);
        // A list still open does not count toward the comparison, because its choice is not in
        // copy_ yet.
        same = std::equal(copy_.begin(), copy_.end(), block.begin());
    }
    if (same) {
        box_.reset();
        return std::nullopt;
    }
    return GiveUpQuestion(kAudioPriorityCancelCaption, BoxIcon::kWarning);
}

bool AudioPriLogic::CancelAnswered(BoxAnswer answer) {
    // Any other answer keeps both the list and the copy.
    if (answer != BoxAnswer::kOk) return false;
    box_.reset();
    return true;
}

}  // namespace qavo
