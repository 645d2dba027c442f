#pragma once

#include <chrono>
#include <cstdint>
#include <span>

#include "link/device_list.h"
#include "model/link_supervision.h"
#include "model/progress_state.h"
#include "model/system_model.h"
#include "platform/auto_reset_event.h"
#include "platform/ui_bus.h"

namespace qavo {

// Whether a datagram from the host only acknowledges the request in
// progress: byte 1 equal to 0, whatever the code, or one of the codes that
// carry nothing else for the console (3, 4, 6, 7, 8, 15 and 16), whatever
// byte 1 holds. A datagram shorter than two bytes is no acknowledgement.
bool IsAcknowledgement(std::span<const uint8_t> datagram);

// Applies every datagram that reaches the console to the model and tells
// the windows. Runs on the receive threads.
//
// Status is read with the counts confirmed with the host (never the
// editors' working image) and is never dropped whole: the system flags
// always count, and so does every section the datagram holds in full.
// A status laid out for other counts than those confirmed is read with the
// layout that fits and noted in the live status as a fault of the
// console's own (the host holds another configuration).
//
// Other malformed input is never applied in part. A datagram shorter than
// its code's layout is dropped whole: it changes nothing, notifies nobody
// and completes no request, so an unanswered request goes out again. A
// block or log chunk that reaches past the end of its block or of the log
// area is cut at that end. A status selector that names no host (above 20)
// or no console (above 32) leaves that entry alone while the rest of the
// message is applied.
//
// Block and log chunks are taken only while the console reads them: a
// BLOCK_DATA for the block being read, a LOG_DATA between LOG_COMMAND 0 and
// the last chunk (or the end of the read's window). Anything else would let
// one stray datagram rewrite the configuration or the log.
//
// The offset of a log chunk has 16 bits while the log area holds 70004
// bytes, so a host sending a full log wraps the offset past 65535: an offset
// below 70004 - 65536 names the start of the log until the transfer has
// reached the second half of the 16-bit range, and the part past the wrap
// after that. Chunks are placed right in any order, around the wrap too.
class MessageDispatcher {
  public:
    MessageDispatcher(SystemModel& model, ProgressState& progress, DeviceList& devices, UiBus& bus,
                      AutoResetEvent& ack_event);

    // An acknowledgement (IsAcknowledgement) completes the request and does
    // nothing else. Otherwise codes 0 to 17 go to their handler and the
    // others are dropped.
    // `may_complete`: whether the datagram may complete the request in
    // progress (the link's rule: from where the request went, naming no
    // other request); the rest of its effect is applied either way.
    void Dispatch(std::span<const uint8_t> datagram, bool may_complete = true);

    // A new host log transfer begins (LOG_COMMAND 0 is about to be sent):
    // LOG_DATA is taken until the last chunk, or until `until`.
    void BeginLogTransfer(
        std::chrono::steady_clock::time_point until = std::chrono::steady_clock::time_point::max());
    // The read of block `id` begins (BLOCK_READ is about to be sent), or no
    // block is read (-1): BLOCK_DATA is taken for that block only.
    void ExpectBlock(int id);

  private:
    // Where a log chunk at 16-bit offset `raw` goes in the log area.
    size_t PlaceLogChunk(uint16_t raw) const;
    void Complete(bool may_complete) {
        if (may_complete) ack_event_.Signal();
    }

    // The handlers. Those of the messages that answer a request return
    // whether this one completes it; the request in progress is completed
    // after the message's effect is in the model.
    void InputStatus(std::span<const uint8_t> d);
    void HostStatus(std::span<const uint8_t> d);
    // Copies the sections of `mask` laid out for `hosts` and `consoles`;
    // the caller has checked that the datagram holds them. Under the lock.
    static void ApplySections(LiveStatus& live, std::span<const uint8_t> d, uint8_t selector,
                              uint8_t mask, unsigned hosts, unsigned consoles);
    // Whether a status laid out by the host count (or the console count)
    // `matches` the count held; true when the console's own fault came or went.
    static bool NoteHostLayout(LiveStatus& live, bool matches, unsigned reported, unsigned held);
    static bool NoteConsoleLayout(LiveStatus& live, bool matches, unsigned reported, unsigned held);
    bool RelayStatus(std::span<const uint8_t> d);
    bool DeviceInfo(std::span<const uint8_t> d);
    bool BlockData(std::span<const uint8_t> d);
    void LogData(std::span<const uint8_t> d);
    void HeartbeatReply();
    bool ImpedanceLevel(std::span<const uint8_t> d);

    SystemModel& model_;
    ProgressState& progress_;
    DeviceList& devices_;
    UiBus& bus_;
    AutoResetEvent& ack_event_;
    LinkSupervision supervision_;
    // Guarded by the model lock.
    bool log_read_open_ = false;
    std::chrono::steady_clock::time_point log_read_until_{};
    size_t log_highest_offset_ = 0;
    int block_expected_ = -1;
};

}  // namespace qavo
