#pragma once

// The console's core, run without windows: what qavo-cli asks the host and
// how it learns that the answer came.

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "app/console_core.h"
#include "cli_restore.h"
#include "platform/prompter.h"
#include "platform/udp_socket.h"
#include "platform/ui_bus.h"

namespace qavo::cli {

// Lines for standard error, from any thread, each whole.
class ErrorSink {
  public:
    explicit ErrorSink(std::ostream& err) : err_(err) {}
    // Writes "qavo-cli: TEXT" and a line break.
    void Line(const std::string& text);

  private:
    std::mutex mutex_;
    std::ostream& err_;
};

// Says every box on standard error, on one line, and answers OK.
class CliPrompter final : public Prompter {
  public:
    explicit CliPrompter(ErrorSink& sink) : sink_(sink) {}
    BoxAnswer Ask(const BoxRequest& request) override;

  private:
    ErrorSink& sink_;
};

// Counts every notification of the link, by window and message, and lets
// the CLI wait for one that comes after a given count.
class CliBus final : public UiBus {
  public:
    void Post(UiTarget target, WindowMessage message, intptr_t wparam = 0) override;
    void Send(UiTarget target, WindowMessage message, intptr_t wparam = 0) override;

    uint64_t Count(UiTarget target, WindowMessage message) const;
    // Waits at most `limit` until the count of `message` to `target` is above
    // `mark`; true when it is.
    bool WaitBeyond(UiTarget target, WindowMessage message, uint64_t mark,
                    std::chrono::milliseconds limit) const;

  private:
    static size_t Index(UiTarget target, WindowMessage message);

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::array<uint64_t, kUiTargetCount * kAllWindowMessages.size()> counts_{};
};

// What arrived from the host on the CLI's sockets, as far as the CLI must
// know whether the host answered: acknowledgements, and the last chunk of
// each parameter block.
class ReplyWatch {
  public:
    struct Mark {
        uint64_t acknowledgements = 0;
        std::array<uint64_t, kBlockCount> blocks{};
    };
    // Called by the receive threads with every datagram.
    void Saw(std::span<const uint8_t> datagram);
    Mark Now() const;
    bool AcknowledgedSince(const Mark& mark) const;
    // Every block 0 to 5 came whole since `mark`.
    bool AllBlocksSince(const Mark& mark) const;

  private:
    mutable std::mutex mutex_;
    Mark seen_;
};

// Sockets of `inner` that show every datagram they receive to `watch`.
class WatchedSocketFactory final : public SocketFactory {
  public:
    WatchedSocketFactory(SocketFactory& inner, ReplyWatch& watch) : inner_(inner), watch_(watch) {}
    std::unique_ptr<UdpSocket> Create() override;

  private:
    SocketFactory& inner_;
    ReplyWatch& watch_;
};

// The blocks a write request writes, in the order written, none of them
// acknowledged yet; none for a message that is no write request.
std::vector<BlockWritten> BlocksWrittenBy(WindowMessage request);

// The console's core talking to one host for one command. Every request
// waits for its acknowledgement at most the console's acknowledgement wait
// or, when given, `timeout`, and is sent at most twice, as the console's
// are; a job is always waited for to its end, so that no write is left
// half done by the tool. The status and the log, which follow an
// acknowledged request, are waited for at most the console's own limit
// for them or `timeout`.
class HostSession {
  public:
    HostSession(ErrorSink& sink, SocketFactory& sockets, Timings timings,
                std::optional<std::chrono::milliseconds> timeout);
    ~HostSession();
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;

    // Opens the sockets and starts the core; false when a socket could not
    // be made or bound (the reason is said).
    bool Open(const NetworkSettings& settings);

    // The console's read after login: every parameter block, the counts
    // read out of range reset, then the request for the whole status. True
    // when every block came.
    bool ReadAfterLogin();
    // Every parameter block into the image, exactly as the host holds it:
    // no count is reset, nothing else is asked. True when every block came.
    bool ReadBlocks();
    // Waits for the status that the read after login asked for.
    bool WaitForStatus();
    // The Reflash of the log view: the host's whole event log.
    bool ReadLog();

    // An editor's "Application" of `request` (WM_WRITE_EQUIPMENT, ...),
    // with the image as it stands, waited for to its end. A message that is
    // no write request sends nothing and is not ok.
    struct WriteOutcome {
        bool ok = false;  // every chunk of every block acknowledged
        std::vector<BlockWritten> blocks;
    };
    WriteOutcome Write(WindowMessage request);
    // SET_CLOCK to `seconds` since 1970 (sent in local time); true when
    // the host acknowledged it.
    bool SetClock(int64_t seconds);

    // Ends every exchange: from now on the link sends nothing, nothing is
    // said and the model no longer changes.
    void Stop() { core_.Stop(); }

    SystemModel& model() { return core_.model(); }

  private:
    std::chrono::milliseconds Limit(std::chrono::milliseconds console_limit) const;
    // Called by the worker for every chunk of a write the host acknowledged.
    void ChunkWritten(uint8_t block, size_t acknowledged);

    CliPrompter prompter_;
    CliBus bus_;
    ReplyWatch watch_;
    WatchedSocketFactory sockets_;
    std::optional<std::chrono::milliseconds> timeout_;
    std::atomic<bool> socket_failed_{false};
    uint64_t status_mark_ = 0;
    // The chunks of each block acknowledged since the last write began.
    std::mutex written_mutex_;
    std::array<size_t, kBlockCount> acknowledged_{};
    // Last: stopped and destroyed before everything it uses.
    ConsoleCore core_;
};

}  // namespace qavo::cli
