// The simulator's life: sockets, threads, and the copies it hands out.
#include "sim_host.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "sim_trace.h"

namespace qavo::sim {

namespace {

// With no devices in the options, a single device stands at the bind address with version 1.0, so
// the host socket also takes firmware requests.
std::vector<SimDevice> DevicesOf(const SimOptions& options) {
    if (!options.devices.empty()) return options.devices;
    return {SimDevice{options.bind_address, 1, 0}};
}

}  // namespace

// state_ is built from options_ after the move only because options_ is declared before state_;
// the sender gets a diagnostic callback only in verbose mode, otherwise nullptr.
SimHost::SimHost(SimOptions options)
    : options_(std::move(options)),
      state_(options_),
      sender_(options_.seed, options_.verbose
                                 ? std::function<void(const std::string&)>(
                                       [this](const std::string& line) { Diagnose(line); })
                                 : nullptr) {
    for (const SimDevice& device : DevicesOf(options_)) {
        // Every device starts without a socket; Start fills it in and Stop clears it again.
        devices_.push_back(Device{device, nullptr, FirmwareReceiver(device.address), {}, {}});
    }
}

// Stopping here joins the reader threads before the members they use are destroyed.
SimHost::~SimHost() {
    Stop();
}

bool SimHost::Start(std::string* error) {
    // Every failure path goes through Stop, so a failed Start leaves no socket bound and no thread
    // running.
    auto fail = [&](std::string text) {
        if (error) *error = std::move(text);
        Stop();
        return false;
    };
    // A second Start while running succeeds without doing anything.
    if (running_) return true;
    if (auto problem = ValidateSimOptions(options_)) return fail(*problem);
    // Every pair of devices is compared, so two devices given the same address fail before any
    // socket is opened.
    for (size_t i = 0; i < devices_.size(); ++i) {
        for (size_t j = 0; j < i; ++j) {
            if (devices_[i].info.address == devices_[j].info.address) {
                return fail("two devices at " + FormatAddress(devices_[i].info.address));
            }
        }
    }
    // A socket is kept in sockets_ only after it binds, so a failed bind leaves nothing behind for
    // Stop to close.
    auto open = [&](uint32_t address, uint16_t port, bool is_host) -> Socket* {
        auto socket = PosixUdpSocket::Create();
        if (!socket) return nullptr;
        if (!socket->Bind(Endpoint{address, port})) return nullptr;
        sockets_.push_back(std::make_unique<Socket>());
        sockets_.back()->socket = std::move(socket);
        sockets_.back()->is_host = is_host;
        return sockets_.back().get();
    };
    Socket* host = open(options_.bind_address, options_.port, true);
    if (host == nullptr) {
        return fail("cannot listen on " +
                    FormatEndpoint(Endpoint{options_.bind_address, options_.port}) + ": " +
                    std::strerror(errno));
    }
    // The port is read back from the bound socket, so with port 0 the system's choice is used, and
    // devices at other addresses bind that same port.
    port_ = host->socket->LocalEndpoint().port;
    // Devices at other loopback addresses listen on the same port.
    std::vector<UdpSocket*> device_sockets;
    for (const Device& device : devices_) {
        // A device at the bind address shares the host socket instead of binding a second socket
        // to the same endpoint.
        if (device.info.address == options_.bind_address) {
            device_sockets.push_back(host->socket.get());
            continue;
        }
        Socket* own = open(device.info.address, port_, false);
        if (own == nullptr) {
            return fail("cannot listen for device " +
                        FormatEndpoint(Endpoint{device.info.address, port_}) + ": " +
                        std::strerror(errno));
        }
        device_sockets.push_back(own->socket.get());
    }
    {
        // device_sockets is in the order of devices_, so index i pairs each device with its
        // socket; all pointers are published together under the lock that the handlers take.
        std::lock_guard lock(state_mutex_);
        host_socket_ = host->socket.get();
        for (size_t i = 0; i < devices_.size(); ++i)
            devices_[i].socket = device_sockets[i];
    }
    // The sender is started before any reader thread, so it is already running when the first
    // datagram is handled.
    sender_.Start();
    for (auto& socket : sockets_) {
        Socket* s = socket.get();
        // Each socket gets one reader thread; the Socket lives behind a unique_ptr, so the pointer
        // the thread holds stays valid.
        s->reader = std::thread([this, s] { ReceiveLoop(*s); });
    }
    running_ = true;
    return true;
}

// Interrupting every socket first makes each blocked ReceiveFrom return, so the joins cannot hang;
// sockets are destroyed only after their threads have ended. With nothing started, every step does
// nothing.
void SimHost::Stop() {
    for (auto& socket : sockets_)
        socket->socket->Interrupt();
    for (auto& socket : sockets_) {
        if (socket->reader.joinable()) socket->reader.join();
    }
    sender_.Stop();
    {
        std::lock_guard lock(state_mutex_);
        for (Device& device : devices_)
            device.socket = nullptr;
        host_socket_ = nullptr;
    }
    sockets_.clear();
    running_ = false;
}

void SimHost::ReceiveLoop(Socket& socket) {
    Datagram buffer{};
    for (;;) {
        // The loop ends only on an interruption; any other result that is not a datagram is
        // skipped. The buffer is reused, and only r.length bytes are handed on.
        ReceiveResult r = socket.socket->ReceiveFrom(buffer, -1);
        if (r.kind == ReceiveResult::kInterrupted) return;
        if (r.kind != ReceiveResult::kDatagram) continue;
        HandleDatagram(socket.socket.get(), socket.is_host, r.from,
                       std::span<const uint8_t>(buffer.data(), r.length));
    }
}

// Every reply goes out through the sender on the host socket, whichever socket took the request.
void SimHost::Reply(const Endpoint& to, std::vector<uint8_t> data) {
    sender_.Send(host_socket_, to, std::move(data));
}

// Nothing is pushed before any request has arrived or while the host socket is unset.
void SimHost::PushStatus() {
    if (!last_requester_ || host_socket_ == nullptr) return;
    Reply(*last_requester_, state_.InputStatus());
    Reply(*last_requester_, state_.HostStatus(0));
}

// The lock keeps lines from the reader and sender threads from reaching the callback or stderr at
// the same time.
void SimHost::Diagnose(const std::string& line) const {
    std::lock_guard lock(diagnostics_mutex_);
    if (options_.diagnostics) {
        options_.diagnostics(line);
    } else {
        std::fprintf(stderr, "qavo-host-sim: %s\n", line.c_str());
    }
}

// Each accessor returns a copy taken under state_mutex_, so callers never share the live state.
ParamImage SimHost::Blocks() const {
    std::lock_guard lock(state_mutex_);
    return state_.image();
}

LiveStatus SimHost::Live() const {
    std::lock_guard lock(state_mutex_);
    return state_.live();
}

std::vector<LogRecord> SimHost::EventRecords() const {
    std::lock_guard lock(state_mutex_);
    return state_.log().Records();
}

std::vector<uint8_t> SimHost::LogArea() const {
    std::lock_guard lock(state_mutex_);
    return state_.log().Area();
}

std::optional<FirmwareReport> SimHost::LastFirmwareReport() const {
    std::lock_guard lock(state_mutex_);
    return last_firmware_;
}

// Start rejects duplicate addresses, so at most one device matches.
std::optional<FirmwareReport> SimHost::FirmwareReportOf(uint32_t address) const {
    std::lock_guard lock(state_mutex_);
    for (const Device& device : devices_) {
        if (device.info.address == address) return device.last_report;
    }
    return std::nullopt;
}

std::optional<ClockTime> SimHost::ClockSetTo() const {
    std::lock_guard lock(state_mutex_);
    return state_.clock().LastSet();
}

std::optional<Endpoint> SimHost::LastRequester() const {
    std::lock_guard lock(state_mutex_);
    return last_requester_;
}

std::optional<NetParamsRequest> SimHost::LastNetParams() const {
    std::lock_guard lock(state_mutex_);
    return last_net_params_;
}

uint64_t SimHost::RequestsReceived(uint8_t op) const {
    std::lock_guard lock(state_mutex_);
    // op is a uint8_t, so it always indexes inside the 256 counters.
    return requests_received_[op];
}

}  // namespace qavo::sim
