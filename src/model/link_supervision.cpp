/*
 * Runs the once-a-second supervision: Tick counts toward the periodic read of the whole status
 * and, on every third tick, queues a heartbeat while counting unanswered ones. OnHeartbeatReply
 * clears that count, and both change LiveStatus under the model lock.
 */
#include "model/link_supervision.h"

namespace qavo {

LinkSupervision::TickResult LinkSupervision::Tick(bool logged_in, long long now) {
    TickResult result;
    if (!logged_in) {
        ticks_since_status_read_ = 0;  // the login reads the whole status
        return result;
    }
    if (++ticks_since_status_read_ >= kStatusReadTicks) {
        ticks_since_status_read_ = 0;
        result.read_status = true;
    }
    auto lock = model_.Lock();
    LiveStatus& live = model_.live;
    // With the count at 0 after a reply, steps one to three raise it to 3 and the fourth declares
    // the link down.
    if (++live.heartbeat_divider < 3) return result;
    live.heartbeat_divider = 0;
    if (live.missed_heartbeats >= 3) {
        live.missed_heartbeats = 0;
        if (live.link_up) {
            live.link_up = false;
            live.link_lost_at = now;
            result.show_link_state = true;
        }
    } else {
        ++live.missed_heartbeats;
    }
    result.send_heartbeat = true;
    return result;
}

bool LinkSupervision::OnHeartbeatReply() {
    auto lock = model_.Lock();
    LiveStatus& live = model_.live;
    live.missed_heartbeats = 0;
    if (live.link_up) return false;
    live.link_up = true;
    return true;
}

}  // namespace qavo
