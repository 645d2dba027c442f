#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "editors/grp_sel_logic.h"
#include "model/param_image.h"
#include "platform/code_page.h"
#include "platform/prompter.h"

namespace qavo {

class SystemModel;

inline constexpr const char* kGroupCfgTitle = "QAVO System Grouping Configuration";
inline constexpr const char* kGroupCancelCaption = "QAVO system grouping configuration";
inline constexpr const char* kGroupNameRefusalText =
    "I'm sorry, your input is incorrect, and each group is the 12 most effective characters.";
inline constexpr unsigned kGroupNameMaxChars = 12;

// What an action of the operator asks the dialog to do next.
struct GroupCfgOutcome {
    enum class Kind {
        kNone,          // repaint only
        kRefused,       // show `box`; the name editor stays, its text selected, with the focus
        kOpenEditor,    // open the name editor over the NAME cell of `row`
        kFocusEditor,   // the editor is open on that cell already: give it the focus
        kOpenSelector,  // open the selector for the group of `row`: SelectorInput(row)
    };
    Kind kind = Kind::kNone;
    int row = -1;
    std::optional<BoxRequest> box;
};

// The decisions of "QAVO System Grouping Configuration": the working copy
// of group_count, host_count, block 4 and zone_work_enable, the list's
// texts (names live there until the write-back), and the in-place name
// editor. The dialog holds the editor's text and hands it in with every
// action that commits it.
class GroupCfgLogic {
  public:
    static constexpr int kIdColumn = 0;
    static constexpr int kNameColumn = 1;
    static constexpr int kZonesColumn = 2;
    static constexpr int kColumns = 3;
    static constexpr std::array<const char*, kColumns> kHeaders{"ID", "NAME", "WORK PARTITION"};
    static constexpr std::array<int, kColumns> kWidthTwentieths{1, 2, 17};
    static constexpr size_t kSummaryLimit = 150;

    static bool Centred(int column) { return column == kIdColumn || column == kNameColumn; }
    static int ColumnWidth(int column, int list_width);

    // Takes the working copy under the model's lock and reduces the masks
    // of the groups and hosts in use to the enabled zones.
    GroupCfgLogic(SystemModel& model, CodePage code_page);

    int rows() const { return static_cast<int>(names_.size()); }
    std::string text(int row, int column) const;
    // The row whose name editor is open.
    std::optional<int> editing_row() const { return edit_row_; }

    // A click on the list: commits an open editor.
    GroupCfgOutcome Click(const std::string& typed);
    // A double click on a cell, or outside the rows (-1).
    GroupCfgOutcome DoubleClick(int row, int column, const std::string& typed);
    // Enter in the name editor: commits, then the editor moves to the next
    // row (after the last to the first).
    GroupCfgOutcome Enter(const std::string& typed);
    // The open editor is removed without committing.
    void DropEditor() { edit_row_.reset(); }

    // The selector's input for the group of `row`, and its masks on "OK".
    GrpSelInput SelectorInput(int row) const;
    void SetGroupZones(int row, const ZoneMasks& zones);

    // "Application" and "OK": an open name editor is committed first; when
    // it is refused nothing is stored (the box is returned, the editor
    // stays). Then the names into the working copy, block 4 into the image
    // and the groups from group_count on zeroed there.
    [[nodiscard]] std::optional<BoxRequest> WriteBack(SystemModel& model, const std::string& typed);
    // "Cancel": the open editor is dropped; the question to ask, or none
    // when the working copy equals the image.
    std::optional<BoxRequest> CancelQuestion(const SystemModel& model);

    // The working copy of block 4.
    const std::vector<uint8_t>& block() const { return block_; }

  private:
    uint8_t Zones(unsigned group, unsigned host) const;
    std::string StoredName(unsigned group) const;
    std::string Summary(unsigned group) const;
    std::span<uint8_t> NameSlot(unsigned group);
    std::span<const uint8_t> NameSlot(unsigned group) const;
    // Commits the open editor with `typed`; the refusal, or none.
    std::optional<BoxRequest> Commit(const std::string& typed);

    CodePage code_page_;
    uint32_t group_count_ = 0;
    uint32_t host_count_ = 0;
    std::vector<uint8_t> block_;
    std::array<uint8_t, kMaxHosts> work_{};
    std::vector<std::string> names_;   // the NAME column
    std::vector<std::string> opened_;  // the NAME column as opened
    std::vector<std::string> summaries_;
    std::optional<int> edit_row_;
};

}  // namespace qavo
