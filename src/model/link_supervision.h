#pragma once

#include "model/system_model.h"

namespace qavo {

// Decides, from the one-second ticks and the heartbeat replies, whether the
// host answers. The host is declared unreachable on the fourth heartbeat
// step after its last reply (about 12 s) and reachable again at the first
// reply. It also schedules the read of the whole status: the host pushes
// only changes, so one lost push would otherwise keep a fault off the
// screen for good.
class LinkSupervision {
  public:
    struct TickResult {
        bool send_heartbeat = false;   // queue a HEARTBEAT now
        bool show_link_state = false;  // the link went down: show it
        bool read_status = false;      // queue READ_STATUS 255 now
    };

    // Ticks between two reads of the whole status while logged in.
    static constexpr unsigned kStatusReadTicks = 30;

    explicit LinkSupervision(SystemModel& model) : model_(model) {}

    // One tick of the main window's one-second timer at the PC's time `now`
    // (seconds since 1970, kept as the moment a lost link was declared).
    // Nothing happens while nobody is logged in.
    TickResult Tick(bool logged_in, long long now = 0);

    // A heartbeat reply arrived. True when the link came up and must be shown.
    bool OnHeartbeatReply();

  private:
    SystemModel& model_;
    unsigned ticks_since_status_read_ = 0;
};

}  // namespace qavo
