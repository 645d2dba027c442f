#pragma once

#include <string>
#include <vector>

#include "editors/zone_sel_logic.h"

namespace qavo {

// What the grouping editor sets before every opening of the selector.
struct GrpSelInput {
    std::string caption;  // the group's name
    unsigned host_count = 1;
    ZoneMasks selected_zones{};
    ZoneMasks available_zones{};
};

// One row of either list: one zone of one host.
struct GrpSelRow {
    std::string host;  // "HOST ID"
    std::string zone;  // "ZONES LIST"
    friend bool operator==(const GrpSelRow&, const GrpSelRow&) = default;
};

// The zones of one group as two lists: those that may be chosen and are
// not in the group ("Pending Selection"), and those in it ("Current
// Selection List"). Every move changes the masks and fills both lists again.
class GrpSelLogic {
  public:
    static constexpr const char* kHostHeader = "HOST ID";
    static constexpr const char* kZoneHeader = "ZONES LIST";
    static constexpr int kHostWidth = 60;
    static constexpr int kZoneWidth = 180;

    explicit GrpSelLogic(GrpSelInput input = {});

    const std::string& caption() const { return caption_; }
    const std::vector<GrpSelRow>& pending() const { return pending_; }
    const std::vector<GrpSelRow>& current() const { return current_; }
    const ZoneMasks& selected_zones() const { return selected_; }

    // ">" and "<": the rows selected in the left (right) list move to the
    // other; without a selection the list's first row moves.
    void MoveRight(const std::vector<int>& selected_rows);
    void MoveLeft(const std::vector<int>& selected_rows);
    // "->>": every zone of every host; "<<-": none.
    void SelectAll();
    void ClearAll();
    // A double click on a row of the left (right) list.
    void DoubleClickPending(int row);
    void DoubleClickCurrent(int row);

  private:
    void Fill();
    void Move(const std::vector<GrpSelRow>& from, const std::vector<int>& rows, bool to_right);

    std::string caption_;
    unsigned host_count_;
    ZoneMasks selected_;
    ZoneMasks available_;
    std::vector<GrpSelRow> pending_;
    std::vector<GrpSelRow> current_;
};

}  // namespace qavo
