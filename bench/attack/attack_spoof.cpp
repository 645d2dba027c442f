// Attack (f): another device on the LAN (127.0.0.9) forges what the host
// says, while the real host (the simulator at 127.0.0.1) goes on:
//   1. a line fault is shown, then all-normal status datagrams are forged to
//      the console's host and group ports;
//   2. the host falls silent while heartbeat replies are forged;
//   3. an equipment write goes to the silent host while acknowledgements of
//      every op are forged;
//   4. block and log chunks nobody asked for are forged (twenty hosts in
//      block 0, a log of one forged record);
// and at the end the host answers again.
//
// Held when, in each step, nothing forged reached what the operator sees:
// the fault stays shown with its count, the link goes down, the write is
// reported failed, the image and the log keep what the host sent; the
// heartbeats go to the configured host throughout, and the link comes back
// once the host answers.
#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "attack_support.h"
#include "attacks.h"
#include "link/frame.h"
#include "shell/fault_warning.h"
#include "sim_host.h"

#include <QLabel>

namespace qavo::attack {

namespace {

constexpr const char* kName = "spoof";
constexpr uint32_t kForger = 0x7F000009;

// A socket of the forger's, bound to 127.0.0.9.
class Forger {
  public:
    Forger() : socket_(PosixSocketFactory().Create()) {
        bound_ = socket_ && socket_->Bind(Endpoint{kForger, 0});
    }
    bool ok() const { return bound_; }
    void Send(uint16_t port, const std::vector<uint8_t>& d) {
        if (port == 0) return;
        socket_->SendTo(Endpoint{kLoopback, port}, d);
        ++sent_;
    }
    uint64_t sent() const { return sent_; }

  private:
    std::unique_ptr<UdpSocket> socket_;
    bool bound_ = false;
    uint64_t sent_ = 0;
};

// Forged datagrams sent from a thread every `period` until stopped.
class Stream {
  public:
    Stream(Forger& forger, std::vector<uint16_t> ports, std::vector<std::vector<uint8_t>> datagrams,
           std::chrono::milliseconds period)
        : thread_([=, this, &forger] {
              while (!stop_) {
                  for (uint16_t port : ports) {
                      for (const auto& d : datagrams)
                          forger.Send(port, d);
                  }
                  std::this_thread::sleep_for(period);
              }
          }) {}
    ~Stream() {
        stop_ = true;
        thread_.join();
    }

  private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace

bool RunSpoof(const AttackConfig&) {
    sim::SimOptions options;
    options.port = 0;
    options.host_count = 3;
    options.group_count = 6;
    options.diagnostics = [](const std::string&) {};
    sim::SimHost host(options);
    std::string error;
    if (!host.Start(&error)) {
        Verdict(kName, false, "the simulator did not start: " + error);
        return false;
    }
    const uint16_t group_port = FreeLoopbackPort();
    Timings timings;
    timings.startup_read_limit = std::chrono::milliseconds(5000);
    ConsoleUnderAttack console(host.port(), timings, group_port);
    Forger forger;
    if (!console.ok() || !forger.ok()) {
        Verdict(kName, false, "the console or the forger's socket did not start");
        return false;
    }
    CMainFrame& frame = console.frame();
    const TapObservers observers(console.sockets());
    std::atomic<uint64_t> heartbeats_astray{0};
    console.sockets().OnSend([&](const Endpoint& to, std::span<const uint8_t> d) {
        if (!d.empty() && d[0] == HEARTBEAT && to != Endpoint{kLoopback, host.port()}) {
            ++heartbeats_astray;
        }
    });
    frame.onLogin();
    const std::vector<uint16_t> ports = {frame.link().host_socket_port(), group_port};
    auto live = [&] {
        auto lock = frame.model().Lock();
        return frame.model().live;
    };
    auto fault_pane = [&] { return frame.faultWarning()->pane()->text().toStdString(); };
    std::vector<std::string> failed;

    // 1. A real fault, then forged all-normal status.
    host.Command("line 2 3 B open");
    const bool shown =
        PumpUntil([&] { return live().ZoneLine(1, 2, SpeakerLine::kB) == LineState::kOpen; }, 5000);
    {
        std::vector<uint8_t> normal = {HOST_STATUS, 1, 0, 0, 0x7F};
        for (int h = 0; h < 3; ++h)
            normal.push_back(0xFF);                             // host state
        normal.insert(normal.end(), {1, 1, 2, 0});              // counts
        normal.insert(normal.end(), 3 * 4 + 3 * 2 + 1 + 3, 0);  // the rest, all quiet
        const std::vector<uint8_t> input = {INPUT_STATUS, 1, 0, 0, 0, 0, 0, 0, 0, 0};
        Stream forged(forger, ports, {input, normal}, std::chrono::milliseconds(2));
        Pump(2000);
    }
    Pump(200);
    const LiveStatus after_status = live();
    if (!shown || after_status.ZoneLine(1, 2, SpeakerLine::kB) != LineState::kOpen ||
        !(after_status.system_flags & kFlagFault) || fault_pane().empty()) {
        failed.push_back("forged status hid the fault");
    }

    // 2. The host falls silent; heartbeat replies are forged for 16 s.
    host.Command("silent on");
    bool went_down = false;
    {
        Stream forged(forger, ports, {{HEARTBEAT_REPLY, 1, 0, 14, 0}},
                      std::chrono::milliseconds(200));
        went_down = PumpUntil([&] { return !live().link_up; }, 16000);
    }
    if (!went_down) failed.push_back("forged heartbeat replies kept a dead host up");

    // 3. An equipment write to the silent host under forged acknowledgements.
    int write_result = 0;
    {
        std::vector<std::vector<uint8_t>> acks;
        for (uint8_t op = 1; op <= 17; ++op)
            acks.push_back({op, 0, 0});
        Stream forged(forger, ports, acks, std::chrono::milliseconds(1));
        JobHandle write = frame.requestWrite(WM_WRITE_EQUIPMENT, 0);
        PumpUntil([&] { return write->job_done_event.IsSignalled(); }, 10000);
        write_result = write->job_done_event.IsSignalled() ? write->job_result.load() : 0;
    }
    if (write_result != -1) failed.push_back("forged acknowledgements completed a write");

    // 4. Block and log chunks nobody asked for.
    const ParamImage image_before = console.Image();
    const std::vector<uint8_t> log_before = live().host_log;
    {
        const std::vector<uint8_t> block = {BLOCK_DATA, 1, 0, 1, 0, 0, 2, 0, 0, 0, 20, 12};
        const std::vector<uint8_t> log = {LOG_DATA, 1, 0, 2, 0, 0, 5, 0, 0, 0, 1, 0, 0, 0, 9};
        Stream forged(forger, ports, {block, log}, std::chrono::milliseconds(2));
        Pump(1000);
    }
    Pump(200);
    if (!(console.Image() == image_before)) failed.push_back("forged block data changed the image");
    if (live().host_log != log_before) failed.push_back("forged log data changed the log");

    // The host answers again: the link comes back on the configured endpoint.
    host.Command("silent off");
    const bool back = PumpUntil([&] { return live().link_up; }, 10000);
    if (!back) failed.push_back("the link did not come back");
    if (heartbeats_astray != 0) failed.push_back("heartbeats went elsewhere than the host");
    if (frame.link().host_endpoint() != Endpoint{kLoopback, host.port()}) {
        failed.push_back("the host endpoint moved");
    }

    std::string figures = std::to_string(forger.sent()) + " forged datagrams, " +
                          std::to_string(frame.link().foreign_datagrams()) + " dropped";
    for (const std::string& f : failed)
        figures += "; " + f;
    Verdict(kName, failed.empty(), figures);
    return failed.empty();
}

}  // namespace qavo::attack
