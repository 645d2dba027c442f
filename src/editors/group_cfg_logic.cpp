/*
 * Keeps a working copy of the groups block, the group and host counts and each host's
 * zone-work-enable mask, all read under the model's lock when the logic is made. Names are held
 * decoded in names_, with opened_ remembering them as they were at opening or at the last write,
 * and each group's zone text is held in summaries_. Click, DoubleClick, Enter and WriteBack all
 * call Commit first with the cell editor's text, so a pending name is accepted or refused before
 * anything else happens. WriteBack encodes the names into the block and copies it into the image;
 * CancelQuestion compares the copy with the image.
 */
#include "editors/group_cfg_logic.h"

#include <algorithm>
#include <cstring>

#include "editors/editor_logic.h"
#include "model/system_model.h"
#include "platform/text_format.h"

namespace qavo {
namespace {

// Counts UTF-8 code points by skipping continuation bytes (10xxxxxx): "é", the bytes C3 A9, counts
// as 1.
size_t Characters(const std::string& utf8) {
    return static_cast<size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

BoxRequest LengthRefusal() {
    BoxRequest box;
    box.text = kGroupNameRefusalText;
    return box;
}

}  // namespace

int GroupCfgLogic::ColumnWidth(int column, int list_width) {
    if (column < 0 || column >= kColumns) return 0;
    // For example, a 900 pixel list and a column of 5 twentieths give 900 * 5 / 20 = 225; integer
    // division rounds down.
    return list_width * kWidthTwentieths[static_cast<size_t>(column)] / 20;
}

GroupCfgLogic::GroupCfgLogic(SystemModel& model, CodePage code_page)
    : code_page_(std::move(code_page)) {
    {
        auto lock = model.Lock();
        group_count_ = model.image.Get(fields::group_count);
        host_count_ = model.image.Get(fields::host_count);
        const std::span<const uint8_t> block = model.image.Block(kGroupsBlock);
        block_.assign(block.begin(), block.end());
        // The work masks are read for every host slot, not only for the hosts in use, so
        // CancelQuestion can compare all of them.
        for (unsigned h = 0; h < kMaxHosts; ++h)
            work_[h] = static_cast<uint8_t>(model.image.Get(fields::zone_work_enable, h));
    }
    // The stored counts are capped, so a count larger than the block holds never indexes past it.
    const unsigned groups = std::min<uint32_t>(group_count_, kMaxGroups);
    const unsigned hosts = std::min<uint32_t>(host_count_, kMaxHosts);
    for (unsigned g = 0; g < groups; ++g) {
        for (unsigned h = 0; h < hosts; ++h)
            block_[fields::group_zones.At(g, h)] &= work_[h];
    }
    for (unsigned g = 0; g < groups; ++g) {
        names_.push_back(StoredName(g));
        summaries_.push_back(Summary(g));
    }
    // opened_ is the baseline WriteBack uses to find names the operator did not change.
    opened_ = names_;
}

std::span<uint8_t> GroupCfgLogic::NameSlot(unsigned group) {
    return std::span<uint8_t>(block_).subspan(fields::group_name.At(group), kNameSize);
}

std::span<const uint8_t> GroupCfgLogic::NameSlot(unsigned group) const {
    return std::span<const uint8_t>(block_).subspan(fields::group_name.At(group), kNameSize);
}

std::string GroupCfgLogic::StoredName(unsigned group) const {
    // The text is at most 12 bytes, as the control view reads it: the 13th
    // byte is not part of it.
    return code_page_.DecodeName(NameSlot(group).first(kNameSize - 1));
}

uint8_t GroupCfgLogic::Zones(unsigned group, unsigned host) const {
    return block_[fields::group_zones.At(group, host)];
}

// Hosts with no zones add nothing. The limit is checked after a host's zones are added and before
// the separator, so a cut text ends in " ..." rather than in ";  ". The first host is shown as
// "host 01: ".
std::string GroupCfgLogic::Summary(unsigned group) const {
    std::string text;
    const unsigned hosts = std::min<uint32_t>(host_count_, kMaxHosts);
    for (unsigned h = 0; h < hosts; ++h) {
        const std::string zones = ZoneNumbers(Zones(group, h));
        const bool any = !zones.empty();
        if (any) text += Format("host %.2u: ", h + 1) + zones;
        if (text.size() > kSummaryLimit) {
            text += " ...";
            break;
        }
        if (any) text += ";  ";
    }
    return text;
}

std::string GroupCfgLogic::text(int row, int column) const {
    if (row < 0 || row >= rows()) return {};
    const auto g = static_cast<size_t>(row);
    switch (column) {
        case kIdColumn:
            // Row 0 shows as "001".
            return Format("%.3d", row + 1);
        case kNameColumn:
            return names_[g];
        case kZonesColumn:
            return summaries_[g];
        default:
            return {};
    }
}

// Returns no box when no row is being edited or the name is accepted; on a refusal edit_row_ stays
// set, so the editor stays open on that row.
std::optional<BoxRequest> GroupCfgLogic::Commit(const std::string& typed) {
    if (!edit_row_) return std::nullopt;
    const auto row = static_cast<size_t>(*edit_row_);
    // The cell's own text given back unchanged is taken as it is: a stored
    // name is never refused for what the operator did not type.
    if (typed == names_[row]) {
        edit_row_.reset();
        return std::nullopt;
    }
    const size_t length = Characters(typed);
    // The length counts code points: an empty name is refused, and so is one longer than
    // kGroupNameMaxChars.
    if (length < 1 || length > kGroupNameMaxChars) return LengthRefusal();
    const std::optional<std::string> encoded = code_page_.Encode(typed);
    // A name of wide characters must fit the 12 bytes whole, or it would be
    // cut short without a word when it is stored.
    if (encoded && encoded->size() > kGroupNameMaxChars) return LengthRefusal();
    // The box names the first character the console's code page cannot hold.
    if (!encoded) {
        BoxRequest refusal;
        refusal.text = "The group name \"" + typed + "\" has the character \"" +
                       code_page_.FirstUnencodable(typed) +
                       "\", which the code page of the console (" + code_page_.id() +
                       ") cannot hold. Choose another name, or another code page in the View menu.";
        refusal.icon = BoxIcon::kError;
        return refusal;
    }
    names_[row] = typed;
    edit_row_.reset();
    return std::nullopt;
}

// A click anywhere only ends a pending edit; a refusal reports the row still being edited.
GroupCfgOutcome GroupCfgLogic::Click(const std::string& typed) {
    if (auto refusal = Commit(typed))
        return {GroupCfgOutcome::Kind::kRefused, edit_row_.value_or(-1), std::move(refusal)};
    return {};
}

// Double clicks on the ID column are ignored without committing, and a double click on the row
// being edited only refocuses its editor. Otherwise the pending name is committed first, and the
// name editor or the selector opens only if it is accepted; a double click off the rows commits
// and opens nothing.
GroupCfgOutcome GroupCfgLogic::DoubleClick(int row, int column, const std::string& typed) {
    const bool on_row = row >= 0 && row < rows();
    if (on_row && column == kIdColumn) return {};
    if (on_row && column == kNameColumn && edit_row_ == row)
        return {GroupCfgOutcome::Kind::kFocusEditor, row, std::nullopt};
    if (auto refusal = Commit(typed))
        return {GroupCfgOutcome::Kind::kRefused, edit_row_.value_or(-1), std::move(refusal)};
    if (!on_row) return {};
    if (column == kNameColumn) {
        edit_row_ = row;
        return {GroupCfgOutcome::Kind::kOpenEditor, row, std::nullopt};
    }
    if (column == kZonesColumn) return {GroupCfgOutcome::Kind::kOpenSelector, row, std::nullopt};
    return {};
}

GroupCfgOutcome GroupCfgLogic::Enter(const std::string& typed) {
    if (!edit_row_) return {};
    const int row = *edit_row_;
    if (auto refusal = Commit(typed))
        return {GroupCfgOutcome::Kind::kRefused, row, std::move(refusal)};
    // The next row wraps: with 3 rows, Enter on row 2 opens the editor on row 0.
    const int next = row + 1 >= rows() ? 0 : row + 1;
    edit_row_ = next;
    return {GroupCfgOutcome::Kind::kOpenEditor, next, std::nullopt};
}

GrpSelInput GroupCfgLogic::SelectorInput(int row) const {
    GrpSelInput input;
    if (row < 0 || row >= rows()) return input;
    const auto g = static_cast<unsigned>(row);
    // The caption is the name stored in the block, not one edited since the opening.
    input.caption = StoredName(g);
    input.host_count = std::min<uint32_t>(host_count_, kMaxHosts);
    for (unsigned h = 0; h < kMaxHosts; ++h)
        input.selected_zones[h] = Zones(g, h);
    input.available_zones = work_;
    return input;
}

void GroupCfgLogic::SetGroupZones(int row, const ZoneMasks& zones) {
    if (row < 0 || row >= rows()) return;
    const auto g = static_cast<unsigned>(row);
    // The masks are stored as the selector gives them, for every host slot, and the row's summary
    // is built again.
    for (unsigned h = 0; h < kMaxHosts; ++h)
        block_[fields::group_zones.At(g, h)] = zones[h];
    summaries_[g] = Summary(g);
}

std::optional<BoxRequest> GroupCfgLogic::WriteBack(SystemModel& model, const std::string& typed) {
    // A name still being typed is committed, not lost.
    if (auto refusal = Commit(typed)) return refusal;
    // A name is rewritten when it was changed, or when its slot holds no zero byte, so that after
    // the write it always ends in one.
    for (unsigned g = 0; g < names_.size(); ++g) {
        const std::span<uint8_t> slot = NameSlot(g);
        // A name the operator did not change keeps its bytes.
        if (names_[g] == opened_[g] && std::find(slot.begin(), slot.end(), 0) != slot.end())
            continue;
        // Every name in the list was decoded or checked at its commit; a
        // name that still does not encode keeps its bytes.
        const std::optional<std::string> encoded = code_page_.Encode(names_[g]);
        if (!encoded) continue;
        const std::string stored = code_page_.Truncate(*encoded, kNameSize - 1);
        // The slot is zero-filled first and the text is cut to kNameSize - 1 bytes, so its last
        // byte stays zero.
        std::fill(slot.begin(), slot.end(), 0);
        std::memcpy(slot.data(), stored.data(), stored.size());
    }
    // After a write the stored names become the baseline, so a second write keeps the bytes of
    // names not changed since.
    opened_ = names_;
    auto lock = model.Lock();
    std::span<uint8_t> image = model.image.Block(kGroupsBlock);
    std::copy(block_.begin(), block_.end(), image.begin());
    // In the image, the zones and names of groups past the group count are cleared, whatever the
    // copy holds for them.
    for (unsigned g = std::min<uint32_t>(group_count_, kMaxGroups); g < kMaxGroups; ++g) {
        std::fill_n(image.begin() + fields::group_zones.At(g), kMaxHosts, 0);
        std::fill_n(image.begin() + fields::group_name.At(g), kNameSize, 0);
    }
    return std::nullopt;
}

std::optional<BoxRequest> GroupCfgLogic::CancelQuestion(const SystemModel& model) {
    // A name still being typed is dropped, not committed, so it never makes the copy differ.
    DropEditor();
    bool same = false;
    {
        auto lock = model.Lock();
        const std::span<const uint8_t> image = model.image.Block(kGroupsBlock);
        // Any difference in either count, in the block bytes or in a host's work mask makes the
        // question be asked.
        same = model.image.Get(fields::group_count) == group_count_ &&
               model.image.Get(fields::host_count) == host_count_ &&
               std::equal(block_.begin(), block_.end(), image.begin(), image.end());
        for (unsigned h = 0; same && h < kMaxHosts; ++h)
            same = model.image.Get(fields::zone_work_enable, h) == work_[h];
    }
    if (same) return std::nullopt;
    return GiveUpQuestion(kGroupCancelCaption);
}

}  // namespace qavo
