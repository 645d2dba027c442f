#pragma once

#include <array>
#include <cstdint>
#include <mutex>

#include "model/live_status.h"
#include "model/param_image.h"

namespace qavo {

// What the console last confirmed with the host: the counts and working
// zones of the blocks read from it, or written to it and taken. Status is
// read with these, never with the editors' working image, so an editor's
// "OK", an import or a failed write never change how the host's status is
// read or which of its faults count.
struct ConfirmedEquipment {
    unsigned hosts = 1;     // 1 to kMaxHosts
    unsigned consoles = 1;  // 0 to kMaxPagingConsoles
    std::array<uint8_t, kMaxHosts> zone_work_enable{};

    // The counts and working zones of `image`, bounded by the arrays.
    static ConfirmedEquipment Of(const ParamImage& image);
    friend bool operator==(const ConfirmedEquipment&, const ConfirmedEquipment&) = default;
};

// The parameter image and the live status under one lock. A receive thread
// applies one datagram's whole effect while it holds the lock; a view reads
// under the lock (or copies what it shows), so it never sees half of one
// message. Nobody may notify a window while holding the lock.
class SystemModel {
  public:
    [[nodiscard]] std::unique_lock<std::mutex> Lock() const { return std::unique_lock(mutex_); }

    // Guarded by Lock().
    ParamImage image;
    LiveStatus live;
    ConfirmedEquipment confirmed = ConfirmedEquipment::Of(image);

  private:
    mutable std::mutex mutex_;
};

}  // namespace qavo
