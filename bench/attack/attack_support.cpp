/*
 * Supports the attack runs: timing statistics, the process's resident memory, a free loopback
 * port, and loops that run the Qt event queue for a set time or until a condition holds. Fake
 * prompters and file pickers answer without a user. A socket factory wraps each socket so that
 * sends off 127.x.x.x are refused and counted, while every datagram sent or received reaches the
 * observers set on it. A probe thread posts timed tasks to the GUI thread to measure event-loop
 * delay, a simulator can run as a child process fed commands on stdin, and ConsoleUnderAttack
 * builds a shown console over a temporary database that points it at the given host port.
 */
#include "attack_support.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "persistence/settings_store.h"
#include "platform/forwarding_socket.h"

extern char** environ;

namespace qavo::attack {

double Millis(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Takes the vector by value so it can sort a copy. For an even count it returns the upper middle
// value, so {1,2,3,4} gives 3. An empty set gives -1, as in Max.
double Median(std::vector<double> values) {
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double Max(const std::vector<double>& values) {
    return values.empty() ? -1 : *std::max_element(values.begin(), values.end());
}

// Connecting a UDP socket sends nothing but needs a route to the address, so a failed connect
// means there is no route out. A socket that cannot be created also returns false.
bool InPrivateNetworkNamespace() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(16888);
    addr.sin_addr.s_addr = htonl(0xC0A86308);  // the host's factory address
    const bool routed = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return !routed;
}

// For a line "VmRSS:   51234 kB", atol skips the spaces after the six-character label and stops at
// the unit, giving 51234. The result is -1 when the line is absent or the file is unreadable.
long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return -1;
}

// Binding to port 0 makes the kernel pick a free port. The socket closes on return, so the port is
// only known free at the time of the call. Callers must test for the 0 returned on failure.
uint16_t FreeLoopbackPort() {
    auto socket = PosixUdpSocket::Create();
    if (!socket || !socket->Bind(Endpoint{kLoopback, 0})) return 0;
    return socket->LocalEndpoint().port;
}

// Each processEvents call is bounded by 5 ms, so the clock is checked often. The GUI only updates
// while this runs on the GUI thread.
void Pump(int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The condition is tested before the clock, so a condition already true returns true even with a
// limit of 0.
bool PumpUntil(const std::function<bool()>& done, int limit_ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(limit_ms);
    while (!done()) {
        if (Clock::now() > end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// ---- fakes ----

BoxAnswer RecordingPrompter::Ask(const BoxRequest& request) {
    {
        std::lock_guard lock(mutex_);
        asked_.push_back({request, Clock::now()});
    }
    // Every prompt gets an answer at once: Yes for yes/no boxes, Retry for retry/cancel, Abort for
    // abort/retry/ignore, and OK for any other button set.
    switch (request.buttons) {
        case BoxButtons::kYesNo:
        case BoxButtons::kYesNoCancel:
            return BoxAnswer::kYes;
        case BoxButtons::kRetryCancel:
            return BoxAnswer::kRetry;
        case BoxButtons::kAbortRetryIgnore:
            return BoxAnswer::kAbort;
        default:
            return BoxAnswer::kOk;
    }
}

std::vector<RecordingPrompter::Asked> RecordingPrompter::asked() const {
    std::lock_guard lock(mutex_);
    return asked_;
}

size_t RecordingPrompter::count() const {
    std::lock_guard lock(mutex_);
    return asked_.size();
}

std::vector<RecordingPrompter::Asked> RecordingPrompter::since(size_t from) const {
    std::lock_guard lock(mutex_);
    // A from value at or past the end gives an empty list instead of an invalid range.
    if (from >= asked_.size()) return {};
    return std::vector<Asked>(asked_.begin() + static_cast<std::ptrdiff_t>(from), asked_.end());
}

std::optional<std::string> ScriptedFiles::Pick(const FileRequest&) {
    // Scripted paths are handed out in order, each once. Once the script runs out, every pick
    // returns no value.
    if (script_.empty()) return std::nullopt;
    std::string path = std::move(script_.front());
    script_.pop_front();
    return path;
}

// ---- the socket tap ----

class TapSocket final : public ForwardingSocket {
  public:
    TapSocket(std::unique_ptr<UdpSocket> inner, TapSocketFactory& tap)
        : ForwardingSocket(std::move(inner)), tap_(tap) {}

  private:
    bool BeforeSend(const Endpoint& to, std::span<const uint8_t> data) override {
        // Only destinations whose top address byte is 127 are let through, so the console can
        // never send off this machine. A refused send is counted and never reaches the send
        // observer.
        if ((to.address >> 24) != 127) {
            std::lock_guard lock(tap_.mutex_);
            ++tap_.refused_;
            return false;
        }
        tap_.Sent(to, data);
        return true;
    }
    void AfterReceive(const Endpoint& from, std::span<const uint8_t> data) override {
        tap_.Received(from, data);
    }

    TapSocketFactory& tap_;
};

std::unique_ptr<UdpSocket> TapSocketFactory::Create() {
    auto inner = PosixUdpSocket::Create();
    if (!inner) return nullptr;
    return std::make_unique<TapSocket>(std::move(inner), *this);
}

void TapSocketFactory::OnSend(SendObserver observer) {
    std::lock_guard lock(mutex_);
    on_send_ = std::move(observer);
}

void TapSocketFactory::OnReceive(ReceiveObserver observer) {
    std::lock_guard lock(mutex_);
    on_receive_ = std::move(observer);
}

uint64_t TapSocketFactory::refused() const {
    std::lock_guard lock(mutex_);
    return refused_;
}

// The observers run under the lock: once OnSend or OnReceive has replaced
// one, it is not running and never runs again.
void TapSocketFactory::Sent(const Endpoint& to, std::span<const uint8_t> d) {
    std::lock_guard lock(mutex_);
    if (on_send_) on_send_(to, d);
}

void TapSocketFactory::Received(const Endpoint& from, std::span<const uint8_t> d) {
    std::lock_guard lock(mutex_);
    if (on_receive_) on_receive_(from, d);
}

// ---- the GUI probe ----

GuiProbe::GuiProbe(std::chrono::milliseconds period) : period_(period) {
    // The thread starts at once and posts one sample each period until the destructor sets
    // stopping.
    thread_ = std::thread([this] { Run(); });
}

GuiProbe::~GuiProbe() {
    {
        // Run checks stopping under this mutex before each post, so no sample is posted after the
        // join. Tasks already queued may still run later.
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    thread_.join();
}

void GuiProbe::Run() {
    auto next = Clock::now();
    for (;;) {
        size_t index;
        const auto posted = Clock::now();
        {
            std::lock_guard lock(state_->mutex);
            if (state_->stopping) return;
            // The index counts from the first sample ever posted, so it stays valid after Forget
            // drops old samples. For example, with forgotten 10 and 3 samples held, the index is
            // 13 and the sample lands in samples[3].
            index = state_->forgotten + state_->samples.size();
            // A round trip of -1 marks a task the GUI thread has not yet run.
            state_->samples.push_back({posted, -1});
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [state = state_, index, posted] {
                const double ms = Millis(Clock::now() - posted);
                std::lock_guard lock(state->mutex);
                // A sample forgotten before its task ran has no slot left, so it is skipped.
                if (index >= state->forgotten) {
                    state->samples[index - state->forgotten].round_trip_ms = ms;
                }
            },
            Qt::QueuedConnection);
        // Advancing next by the period, not from the current time, keeps posts on a fixed
        // schedule. When the loop falls behind, sleep_until returns at once.
        next += period_;
        std::this_thread::sleep_until(next);
    }
}

std::vector<double> GuiProbe::RoundTrips(Clock::time_point from, Clock::time_point to) const {
    const auto now = Clock::now();
    std::vector<double> out;
    std::lock_guard lock(state_->mutex);
    for (const Sample& s : state_->samples) {
        if (s.posted < from || s.posted >= to) continue;
        // A sample not yet run counts with its age so far, so a stalled GUI thread shows up as a
        // long round trip instead of being left out.
        out.push_back(s.round_trip_ms >= 0 ? s.round_trip_ms : Millis(now - s.posted));
    }
    return out;
}

double GuiProbe::MaxSince(Clock::time_point from) const {
    return Max(RoundTrips(from, Clock::time_point::max()));
}

void GuiProbe::Forget(Clock::time_point before) {
    std::lock_guard lock(state_->mutex);
    // Samples are in posting order, so popping from the front removes exactly those older than
    // before. Raising forgotten with each pop keeps the indexes of queued tasks mapped.
    while (!state_->samples.empty() && state_->samples.front().posted < before) {
        state_->samples.pop_front();
        ++state_->forgotten;
    }
}

// ---- the simulator as a process ----

SimProcess::SimProcess(std::string program, std::vector<std::string> args, std::string log_path)
    : program_(std::move(program)), args_(std::move(args)), log_path_(std::move(log_path)) {}

SimProcess::~SimProcess() {
    // The exchange makes sure only one of the destructor and Kill signals and reaps the child.
    const pid_t pid = pid_.exchange(-1);
    if (pid > 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    if (stdin_ >= 0) ::close(stdin_);
}

// Gives the child a pipe as stdin and the log file as stdout and stderr, then polls the log until
// the simulator prints "listening on".
bool SimProcess::Start(std::string* error) {
    int in[2];
    // O_CLOEXEC keeps both pipe ends out of the child, except the read end that dup2 places on fd
    // 0.
    if (::pipe2(in, O_CLOEXEC) != 0) {
        *error = "pipe failed";
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    // O_TRUNC clears the log of any earlier run, so the search below sees only this start.
    // O_APPEND keeps stdout and stderr writes from overwriting each other.
    posix_spawn_file_actions_addopen(&actions, 1, log_path_.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0600);
    // This file action runs after the open, so stderr goes to the same log.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> argv;
    argv.push_back(program_.data());
    for (std::string& arg : args_)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, program_.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    if (rc != 0) {
        ::close(in[1]);
        *error = "cannot start " + program_;
        return false;
    }
    pid_ = pid;
    stdin_ = in[1];
    const auto end = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < end) {
        std::ifstream log(log_path_);
        std::stringstream text;
        text << log.rdbuf();
        if (text.str().find("listening on") != std::string::npos) return true;
        // A child that exits before listening is reaped here, and its log becomes the error text.
        if (::waitpid(pid, nullptr, WNOHANG) == pid) {
            pid_ = -1;
            *error = "the simulator ended: " + text.str();
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    *error = "the simulator did not start listening within 5 s";
    return false;
}

bool SimProcess::Command(const std::string& line) {
    if (stdin_ < 0) return false;
    const std::string text = line + "\n";
    // A partial write counts as failure.
    return ::write(stdin_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

Clock::time_point SimProcess::Kill() {
    // The time is read before the signal, so callers can measure from the moment the host went
    // away.
    const auto at = Clock::now();
    const pid_t pid = pid_.exchange(-1);
    if (pid > 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    return at;
}

// ---- the console ----

ConsoleUnderAttack::ConsoleUnderAttack(uint16_t host_port, Timings timings, uint16_t group_port) {
    // Any failed step returns with no frame built.
    if (!dir_.isValid()) return;
    if (!database_.OpenDatabase(prompter_, dir_.filePath("qavo900.db").toStdString())) return;
    NetworkSettings network;
    // Port 0 lets the system choose the console's own UDP port.
    network.pc_udp_port = "0";
    network.qavo_host_ip = kLoopback;
    network.qavo_host_udp_port = std::to_string(host_port);
    if (!SaveNetworkSettings(database_, prompter_, network)) return;
    CMainFrame::Deps deps{sockets_,
                          database_,
                          timings,
                          [](int code) {
                              // A console that asks to exit ends the whole process at once with
                              // status 3, without destructors or atexit handlers.
                              std::fprintf(stderr, "the console asked to exit (%d)\n", code);
                              std::_Exit(3);
                          },
                          HostLink::Options{.group_port = group_port},
                          &prompter_,
                          &files_,
                          &operator_,
                          dir_.filePath("profile.ini")};
    frame_ = std::make_unique<CMainFrame>(deps);
    frame_->resize(1280, 800);
    frame_->show();
}

ConsoleUnderAttack::~ConsoleUnderAttack() {
    if (!frame_) return;
    frame_->session().lock = false;
    frame_->close();
    frame_.reset();
}

ParamImage ConsoleUnderAttack::Image() {
    // Copies the image under the model's lock, so the copy is not taken mid-update.
    auto lock = frame_->model().Lock();
    return frame_->model().image;
}

void Verdict(const char* name, bool held, const std::string& figures) {
    std::printf("attack %s: %s  %s\n", name, held ? "held" : "FAILED", figures.c_str());
    // Flushing puts the verdict in order with the progress lines even when stdout is a pipe.
    std::fflush(stdout);
}

}  // namespace qavo::attack
