#include "cli_link.h"

#include <algorithm>

#include "app/startup_sync.h"
#include "link/message_dispatcher.h"
#include "link/requests.h"
#include "platform/forwarding_socket.h"

namespace qavo::cli {

namespace {

using std::chrono::milliseconds;

// How long the tool waits for the answers that follow an acknowledged
// request, where the console has no limit of its own (its windows show the
// status and the log whenever they come).
constexpr milliseconds kStatusLimit{5000};
constexpr milliseconds kLogLimit{10000};

// The console's waits, with `timeout` as the acknowledgement wait of every
// request when given.
Timings PerAnswer(Timings timings, std::optional<milliseconds> timeout) {
    if (timeout) timings.ack_wait = *timeout;
    return timings;
}

// Waits for a job to its end. The link bounds every job the tool queues:
// each request waits for its acknowledgement and is sent at most twice.
void WaitToEnd(const Completion& done) {
    while (!done.WaitFor(std::chrono::seconds(1))) {
    }
}

// A socket that shows what it receives.
class WatchedSocket final : public ForwardingSocket {
  public:
    WatchedSocket(std::unique_ptr<UdpSocket> inner, ReplyWatch& watch)
        : ForwardingSocket(std::move(inner)), watch_(watch) {}

  private:
    void AfterReceive(const Endpoint&, std::span<const uint8_t> data) override { watch_.Saw(data); }

    ReplyWatch& watch_;
};

}  // namespace

std::vector<BlockWritten> BlocksWrittenBy(WindowMessage request) {
    auto unwritten = [](uint8_t block) {
        return BlockWritten{block, 0, (kBlockSize[block] + kChunkSize - 1) / kChunkSize};
    };
    const std::optional<uint8_t> first = WriteRequestBlock(request);
    if (!first) return {};
    // Block 0 is always followed by block 1.
    if (*first == kEquipmentBlock) return {unwritten(*first), unwritten(kPagingBlock)};
    return {unwritten(*first)};
}

void ErrorSink::Line(const std::string& text) {
    std::lock_guard lock(mutex_);
    err_ << "qavo-cli: " << text << '\n' << std::flush;
}

BoxAnswer CliPrompter::Ask(const BoxRequest& request) {
    std::string text = request.text;
    std::replace(text.begin(), text.end(), '\n', ' ');
    if (request.caption != kAppTitle) text = request.caption + ": " + text;
    sink_.Line(text);
    return BoxAnswer::kOk;
}

size_t CliBus::Index(UiTarget target, WindowMessage message) {
    return static_cast<size_t>(target) * kAllWindowMessages.size() +
           (message - kFirstWindowMessage);
}

void CliBus::Post(UiTarget target, WindowMessage message, intptr_t) {
    {
        std::lock_guard lock(mutex_);
        ++counts_[Index(target, message)];
    }
    changed_.notify_all();
}

void CliBus::Send(UiTarget target, WindowMessage message, intptr_t wparam) {
    // Nothing waits on the receiver: counted, it is handled.
    Post(target, message, wparam);
}

uint64_t CliBus::Count(UiTarget target, WindowMessage message) const {
    std::lock_guard lock(mutex_);
    return counts_[Index(target, message)];
}

bool CliBus::WaitBeyond(UiTarget target, WindowMessage message, uint64_t mark,
                        milliseconds limit) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return counts_[Index(target, message)] > mark; });
}

void ReplyWatch::Saw(std::span<const uint8_t> d) {
    if (d.size() < 2) return;
    std::lock_guard lock(mutex_);
    // Acknowledgements as the dispatcher takes them.
    if (IsAcknowledgement(d)) {
        ++seen_.acknowledgements;
        return;
    }
    // The last chunk of a block: number 0.
    if (d[0] == BLOCK_DATA && d.size() >= kChunkHeader && d[3] == 1 && d[5] == 0 &&
        d[4] < kBlockCount) {
        ++seen_.blocks[d[4]];
    }
}

ReplyWatch::Mark ReplyWatch::Now() const {
    std::lock_guard lock(mutex_);
    return seen_;
}

bool ReplyWatch::AcknowledgedSince(const Mark& mark) const {
    std::lock_guard lock(mutex_);
    return seen_.acknowledgements > mark.acknowledgements;
}

bool ReplyWatch::AllBlocksSince(const Mark& mark) const {
    std::lock_guard lock(mutex_);
    for (unsigned id = 0; id < kBlockCount; ++id) {
        if (seen_.blocks[id] <= mark.blocks[id]) return false;
    }
    return true;
}

std::unique_ptr<UdpSocket> WatchedSocketFactory::Create() {
    std::unique_ptr<UdpSocket> socket = inner_.Create();
    if (!socket) return nullptr;
    return std::make_unique<WatchedSocket>(std::move(socket), watch_);
}

HostSession::HostSession(ErrorSink& sink, SocketFactory& sockets, Timings timings,
                         std::optional<milliseconds> timeout)
    : prompter_(sink),
      sockets_(sockets, watch_),
      timeout_(timeout),
      core_(ConsoleCoreDeps{sockets_, prompter_, bus_, PerAnswer(timings, timeout),
                            // A socket that cannot be made or bound ends the
                            // command, not the process: Open tells.
                            [this](int) { socket_failed_ = true; },
                            // The group socket takes a port of the system's
                            // choice, so a console running beside the CLI
                            // keeps the group's port.
                            HostLink::Options{.group_port = 0},
                            [this](uint8_t block, size_t acknowledged, size_t) {
                                ChunkWritten(block, acknowledged);
                            }}) {}

HostSession::~HostSession() {
    core_.Stop();
}

milliseconds HostSession::Limit(milliseconds console_limit) const {
    return timeout_.value_or(console_limit);
}

bool HostSession::Open(const NetworkSettings& settings) {
    core_.Start(settings);
    return !socket_failed_;
}

bool HostSession::ReadAfterLogin() {
    StartupSyncHooks hooks;
    // The read to its end, never the console's limit for the whole read:
    // each block is waited for as long as an answer.
    hooks.wait = [](const Completion& done, milliseconds) {
        WaitToEnd(done);
        return true;
    };
    // Between the read and the status request: any status counted from here
    // on was read with the blocks in place.
    hooks.show_control_view = [this] {
        status_mark_ = bus_.Count(UiTarget::kActiveView, WM_FLAGS_CHANGED);
    };
    const ReplyWatch::Mark mark = watch_.Now();
    StartupSync(core_.jobs(), core_.model(), core_.progress(), bus_, prompter_, core_.timings(),
                hooks);
    return watch_.AllBlocksSince(mark);
}

bool HostSession::ReadBlocks() {
    const ReplyWatch::Mark mark = watch_.Now();
    Job read;
    read.job_kind = JobKind::kReadAllBlocks;
    read.job_op = BLOCK_READ;
    read.job_param = 2;
    WaitToEnd(core_.jobs().Queue(read)->job_done_event);
    return watch_.AllBlocksSince(mark);
}

bool HostSession::WaitForStatus() {
    // Only a whole HOST_STATUS is followed by WM_FLAGS_CHANGED.
    return bus_.WaitBeyond(UiTarget::kActiveView, WM_FLAGS_CHANGED, status_mark_,
                           Limit(kStatusLimit));
}

bool HostSession::ReadLog() {
    const uint64_t mark = bus_.Count(UiTarget::kActiveView, WM_HOST_LOG_RECEIVED);
    Job job;
    job.job_op = LOG_COMMAND;
    job.job_param = 0;
    core_.jobs().Queue(job);
    return bus_.WaitBeyond(UiTarget::kActiveView, WM_HOST_LOG_RECEIVED, mark, Limit(kLogLimit));
}

void HostSession::ChunkWritten(uint8_t block, size_t acknowledged) {
    std::lock_guard lock(written_mutex_);
    if (block < kBlockCount) acknowledged_[block] = acknowledged;
}

HostSession::WriteOutcome HostSession::Write(WindowMessage request) {
    const std::optional<uint8_t> block = WriteRequestBlock(request);
    if (!block) return {};
    {
        std::lock_guard lock(written_mutex_);
        acknowledged_.fill(0);
    }
    Job job;
    job.job_op = BLOCK_WRITE;
    job.job_param = *block;
    const JobHandle ticket = core_.jobs().Queue(std::move(job));
    WaitToEnd(ticket->job_done_event);
    WriteOutcome outcome;
    outcome.ok = ticket->job_result != -1;
    outcome.blocks = BlocksWrittenBy(request);
    std::lock_guard lock(written_mutex_);
    for (BlockWritten& block : outcome.blocks)
        block.acknowledged = acknowledged_[block.block];
    return outcome;
}

bool HostSession::SetClock(int64_t seconds) {
    const ReplyWatch::Mark mark = watch_.Now();
    Job job;
    job.job_op = SET_CLOCK;
    job.job_param = 0;
    job.clock_to_set = seconds;
    WaitToEnd(core_.jobs().Queue(std::move(job))->job_done_event);
    return watch_.AcknowledgedSince(mark);
}

}  // namespace qavo::cli
