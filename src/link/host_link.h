#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <thread>

#include "link/frame.h"
#include "link/network_settings.h"
#include "platform/auto_reset_event.h"
#include "platform/prompter.h"
#include "platform/timings.h"
#include "platform/udp_socket.h"

namespace qavo {

class MessageDispatcher;

// The two sockets to the host, the acknowledgement rule and the receive
// loops. Only the command worker sends; the receive threads hand the
// datagrams they take to the dispatcher.
//
// Only the host is trusted. The host endpoint is the configured address
// and port (the settings and the network dialog change it; datagrams never
// do). On both sockets a datagram is taken only from the configured host's
// address (its source port may vary), from the device a firmware job talks
// to while it does, and, for device announcements alone, from anyone while
// a discovery is open; every other datagram is dropped and counted, and the
// first is said once. A datagram completes the request in progress only
// when it comes from the address the request went to and does not name
// another request (see MayComplete).
class HostLink {
  public:
    struct Options {
        uint16_t group_port = kGroupPort;
        uint32_t group_address = kGroupAddress;
    };
    using ExitFunction = std::function<void(int)>;

    // `exit_process` ends the process after a socket failure; tests replace
    // it (when it returns, the failing open returns without a socket).
    HostLink(SocketFactory& sockets, Prompter& prompter, Timings timings, ExitFunction exit_process,
             Options options);
    HostLink(SocketFactory& sockets, Prompter& prompter, Timings timings, ExitFunction exit_process)
        : HostLink(sockets, prompter, timings, std::move(exit_process), Options{}) {}
    ~HostLink();
    HostLink(const HostLink&) = delete;
    HostLink& operator=(const HostLink&) = delete;

    // The settings the sockets are opened with; edited in place by the
    // network parameter dialog, used again by RecreateSockets.
    NetworkSettings& settings() { return settings_; }
    const NetworkSettings& settings() const { return settings_; }

    void OpenHostSocket(const NetworkSettings& settings);
    void OpenGroupSocket();
    // Closes the group socket, then the host socket, and opens both again
    // with the current settings. The receive loops carry on with the new ones.
    void RecreateSockets();

    // Sends `datagram` (at least kMaxDatagram bytes, bytes 3 onward filled)
    // to the host endpoint and waits for an acknowledgement, sending at most
    // twice. Returns 0 when acknowledged, -1 when the last wait timed out.
    // `param` goes into byte 2 for SET_RELAYS; `firmware_length` fills
    // FW_BEGIN. Command worker only.
    int SendWithAck(uint8_t op, std::span<uint8_t> datagram, size_t length, uint8_t param = 0,
                    uint64_t firmware_length = 0);
    // One send to the host endpoint, no wait; nothing while the endpoint's
    // address is 0 (no host known). Command worker only.
    void SendPlain(std::span<const uint8_t> datagram);

    // Starts one receive thread per socket; they run until StopReceiving.
    // `dispatcher` must outlive them.
    void StartReceiving(MessageDispatcher& dispatcher);
    // Ends the receive threads and waits for them: once it returns, no
    // datagram reaches the dispatcher any more. Safe to call twice.
    void StopReceiving();

    // From now on SendWithAck sends nothing and returns -1 at once, and a
    // wait for an acknowledgement in progress ends within a few
    // milliseconds: the worker gets out of a long job when the console closes.
    void StopSending();
    bool sending_stopped() const { return sending_stopped_.load(); }

    // Waits at most `limit` for an acknowledgement (it is taken). False when
    // the time ran out or sending was stopped. Command worker only.
    bool WaitForAck(std::chrono::milliseconds limit);

    Endpoint host_endpoint() const;
    // A firmware job points the link at each device in turn; the port stays.
    // Until the endpoint is set again, that device's datagrams are taken
    // beside the host's.
    void SetHostEndpointAddress(uint32_t address);
    // Points the link at `endpoint` again (after a firmware job: back to the
    // host); datagrams are again taken from the configured host only.
    void SetHostEndpoint(const Endpoint& endpoint);

    AutoResetEvent& ack_event() { return ack_event_; }
    // Tries left to the request in progress (0 when none is in progress).
    int tries_left() const { return tries_left_.load(); }
    // Ends the wait of the request in progress only when it is `op` (the
    // firmware dialog's "Exit" ends its own discovery, never a chunk's wait).
    void EndWaitFor(uint8_t op);

    // Datagrams dropped because they did not come from the host (or from a
    // device the console talks to).
    uint64_t foreign_datagrams() const { return foreign_datagrams_.load(); }
    // Whether `datagram`, taken from `from`, completes the request in
    // progress. Receive threads; public for the tests of the rule.
    bool MayComplete(std::span<const uint8_t> datagram, const Endpoint& from) const;
    // Whether a datagram from `from` is taken at all; `datagram` tells a
    // device announcement apart.
    bool Admits(std::span<const uint8_t> datagram, const Endpoint& from) const;

    // The local port of the host socket (the system's choice when bound to 0).
    uint16_t host_socket_port() const;

  private:
    enum class Which { kHost, kGroup };
    std::unique_ptr<UdpSocket> CreateSocket();
    // Says the failure (with the port and the system's reason) and ends
    // the process.
    void FailBind(std::unique_ptr<UdpSocket>& socket, uint16_t port);
    void ReceiveLoop(Which which, MessageDispatcher& dispatcher);
    std::shared_ptr<UdpSocket> Current(Which which) const;
    // Puts `socket` in the slot; returns the old one, interrupted.
    std::shared_ptr<UdpSocket> Replace(Which which, std::shared_ptr<UdpSocket> socket);

    SocketFactory& factory_;
    Prompter& prompter_;
    Timings timings_;
    ExitFunction exit_process_;
    Options options_;
    NetworkSettings settings_;

    mutable std::mutex sockets_mutex_;
    std::shared_ptr<UdpSocket> host_socket_;
    std::shared_ptr<UdpSocket> group_socket_;

    mutable std::mutex endpoint_mutex_;
    Endpoint configured_host_;
    Endpoint host_endpoint_;
    bool endpoint_pinned_ = false;
    // The request in progress (the last one sent with SendWithAck): its op
    // and where it went.
    uint8_t waiting_op_ = 0;
    uint32_t waiting_address_ = 0;
    bool waiting_ = false;
    std::chrono::steady_clock::time_point discovery_until_{};
    std::atomic<uint64_t> foreign_datagrams_{0};
    std::atomic<bool> foreign_said_{false};

    AutoResetEvent ack_event_;
    std::atomic<int> tries_left_{0};

    std::atomic<bool> sending_stopped_{false};
    std::atomic<bool> stopping_{false};
    std::thread host_receiver_;
    std::thread group_receiver_;
};

}  // namespace qavo
