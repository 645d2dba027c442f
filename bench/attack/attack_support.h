#pragma once

// What the reliability attacks share: the fakes the console runs with, a
// socket tap that sees every datagram the console sends and receives, a
// probe of the GUI thread's responsiveness, the simulator as a separate
// process, and the main window against a simulator on the loopback.
#include <sys/types.h>

#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "app/credentials_prompt.h"
#include "model/param_image.h"
#include "persistence/console_database.h"
#include "platform/file_picker.h"
#include "platform/prompter.h"
#include "platform/timings.h"
#include "platform/udp_socket.h"
#include "shell/main_frame.h"

namespace qavo::attack {

using Clock = std::chrono::steady_clock;
constexpr uint32_t kLoopback = 0x7F000001;

double Millis(Clock::duration d);
// The middle value (the upper one of an even count); -1 for none.
double Median(std::vector<double> values);
double Max(const std::vector<double>& values);

// True when no route leads off this machine (inside scripts/netns-run).
// Finds out with a route look-up only: connecting a UDP socket sends nothing.
bool InPrivateNetworkNamespace();

// The resident memory of this process (VmRSS of /proc/self/status) in KiB.
long ResidentKiB();

// A port of 127.0.0.1 that nothing is bound to now.
uint16_t FreeLoopbackPort();

// Runs the GUI thread's event loop for `ms`, or until `done` (checked
// between events) is true; the latter's result.
void Pump(int ms);
bool PumpUntil(const std::function<bool()>& done, int limit_ms);

// Answers every box with its first button (OK, Yes, Abort, Retry) and keeps
// what was asked and when. Any thread.
class RecordingPrompter final : public Prompter {
  public:
    struct Asked {
        BoxRequest box;
        Clock::time_point at;
    };
    BoxAnswer Ask(const BoxRequest& request) override;
    std::vector<Asked> asked() const;
    size_t count() const;
    // The boxes asked from position `from` on.
    std::vector<Asked> since(size_t from) const;

  private:
    mutable std::mutex mutex_;
    std::vector<Asked> asked_;
};

// Answers the file choosers with the paths given, in order (none left: Cancel).
class ScriptedFiles final : public FilePicker {
  public:
    void Script(std::string path) { script_.push_back(std::move(path)); }
    std::optional<std::string> Pick(const FileRequest& request) override;

  private:
    std::deque<std::string> script_;
};

// The operator: logs in as the built-in account, knows its password.
class Operator final : public CredentialsPrompt {
  public:
    std::optional<Credentials> AskLogin(const std::string&) override {
        return Credentials{"admin", "qvl704219"};
    }
    std::optional<std::string> AskPassword() override { return std::string("qvl704219"); }
};

// Real sockets, with every datagram the console sends or receives shown to
// the observers first (on the sending or receiving thread). A send to any
// address outside 127.0.0.0/8 is refused and counted, never made.
class TapSocketFactory final : public SocketFactory {
  public:
    using SendObserver = std::function<void(const Endpoint& to, std::span<const uint8_t>)>;
    using ReceiveObserver = std::function<void(const Endpoint& from, std::span<const uint8_t>)>;

    std::unique_ptr<UdpSocket> Create() override;
    // The observer runs on the sending or receiving thread, one at a time;
    // it must not call back into the factory. Once replaced (by nullptr
    // before what it uses goes away) it is not running and never runs again.
    void OnSend(SendObserver observer);
    void OnReceive(ReceiveObserver observer);
    uint64_t refused() const;

  private:
    friend class TapSocket;
    void Sent(const Endpoint& to, std::span<const uint8_t> d);
    void Received(const Endpoint& from, std::span<const uint8_t> d);

    mutable std::mutex mutex_;
    SendObserver on_send_;
    ReceiveObserver on_receive_;
    uint64_t refused_ = 0;
};

// Posts a small task to the GUI thread from a thread of its own every
// `period` and keeps the time each took until it ran.
class GuiProbe {
  public:
    struct Sample {
        Clock::time_point posted;
        double round_trip_ms = -1;  // -1: not run yet
    };
    explicit GuiProbe(std::chrono::milliseconds period = std::chrono::milliseconds(10));
    ~GuiProbe();
    GuiProbe(const GuiProbe&) = delete;
    GuiProbe& operator=(const GuiProbe&) = delete;

    // The round trips of the probes posted in [from, to); a probe that has
    // not run yet counts with its age at `now`.
    std::vector<double> RoundTrips(Clock::time_point from, Clock::time_point to) const;
    // The longest round trip of every probe posted since `from`.
    double MaxSince(Clock::time_point from) const;
    // Drops the probes posted before `before`, so that a long attack that
    // judges as it goes keeps its own memory flat; a dropped probe that
    // runs later is not counted.
    void Forget(Clock::time_point before);

  private:
    // Shared with the probes still queued, which may run after the probe
    // is gone.
    struct State {
        std::mutex mutex;
        std::deque<Sample> samples;
        size_t forgotten = 0;  // probes dropped from the front
        bool stopping = false;
    };
    void Run();
    std::chrono::milliseconds period_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
    std::thread thread_;
};

// qavo-host-sim as a child process on 127.0.0.1:`port`: its commands go to
// its standard input, its output to `log_path`.
class SimProcess {
  public:
    SimProcess(std::string program, std::vector<std::string> args, std::string log_path);
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    // Starts it and waits (at most 5 s) until it says it listens.
    bool Start(std::string* error);
    // One command line to its standard input.
    bool Command(const std::string& line);
    // SIGKILL, then waits for it to end. Async-signal-safe calls only; any
    // thread. Returns the moment the kill was sent.
    Clock::time_point Kill();
    pid_t pid() const { return pid_.load(); }

  private:
    std::string program_;
    std::vector<std::string> args_;
    std::string log_path_;
    std::atomic<pid_t> pid_{-1};
    int stdin_ = -1;
};

// The console's main window, offscreen, against a host at
// 127.0.0.1:`host_port`, with its own database, boxes and files faked and
// every datagram tapped.
class ConsoleUnderAttack {
  public:
    ConsoleUnderAttack(uint16_t host_port, Timings timings, uint16_t group_port = 0);
    ~ConsoleUnderAttack();

    bool ok() const { return frame_ != nullptr; }
    CMainFrame& frame() { return *frame_; }
    RecordingPrompter& prompter() { return prompter_; }
    ScriptedFiles& files() { return files_; }
    TapSocketFactory& sockets() { return sockets_; }
    QString path(const QString& name) const { return dir_.filePath(name); }
    // A consistent copy of the console's parameter image.
    ParamImage Image();

  private:
    QTemporaryDir dir_;
    RecordingPrompter prompter_;
    ScriptedFiles files_;
    Operator operator_;
    TapSocketFactory sockets_;
    ConsoleDatabase database_;
    std::unique_ptr<CMainFrame> frame_;
};

// Takes both observers away from `sockets` when it goes out of scope:
// declared after what the observers use, it goes first.
class TapObservers {
  public:
    explicit TapObservers(TapSocketFactory& sockets) : sockets_(sockets) {}
    ~TapObservers() {
        sockets_.OnSend(nullptr);
        sockets_.OnReceive(nullptr);
    }
    TapObservers(const TapObservers&) = delete;
    TapObservers& operator=(const TapObservers&) = delete;

  private:
    TapSocketFactory& sockets_;
};

// Prints the verdict line of one attack.
void Verdict(const char* name, bool held, const std::string& figures);

}  // namespace qavo::attack
