/*
 * Tests the command worker's job queue, block writes and start-up sync against a WorkerHarness.
 * The harness's fake network either acknowledges datagrams automatically or stays silent. Jobs are
 * queued on h.jobs, then waited for with QueueAndWait or through their JobHandle's done event.
 * h.Sent() records each datagram, so tests can check opcodes, chunk headers and retries. Progress
 * is tracked through a session begun with BeginProgress, and a write advances it once per
 * acknowledged chunk.
 */
#include "link/command_worker.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "app/startup_sync.h"
#include "link/block_transfer.h"
#include "link/worker_harness.h"

namespace qavo {
namespace {

using namespace std::chrono_literals;
using testing::WorkerHarness;

// Builds an operator job from an opcode and a parameter, leaving every other field at its default.
Job Single(int op, int param = 0) {
    Job job;
    job.job_op = op;
    job.job_param = param;
    return job;
}

// A heartbeat leaves job_op at its default, which shows as 0 in the queue test below.
Job Heartbeat() {
    Job job;
    job.job_kind = JobKind::kHeartbeat;
    return job;
}

// Take returns empty once the queue is drained. The surviving heartbeat sits at the place the
// second one was queued.
TEST(CommandJob, HeartbeatsReplaceEachOtherOperatorJobsNeverDo) {
    CommandJob jobs;
    jobs.Queue(Heartbeat());
    jobs.Queue(Single(ACK_RESET));
    jobs.Queue(Heartbeat());
    jobs.Queue(Single(AUDIO_CONTROL));
    jobs.Queue(Single(ACK_RESET));
    std::vector<int> ops;
    std::vector<bool> heartbeat;
    while (auto queued = jobs.Take()) {
        ops.push_back(queued->job.job_op);
        heartbeat.push_back(queued->job.IsHeartbeat());
    }
    // The first heartbeat gave way to the second; nothing else was dropped
    // and the order is the order written.
    EXPECT_EQ(ops, (std::vector<int>{ACK_RESET, 0, AUDIO_CONTROL, ACK_RESET}));
    EXPECT_EQ(heartbeat, (std::vector<bool>{false, true, false, false}));
}

// Nobody answers, so every send is retried once and then fails.
TEST(CommandJob, ALateEndCompletesOnlyItsOwnJob) {
    WorkerHarness h;  // nobody answers
    // The read after login, given up after 2 ms; it runs on.
    Job read;
    read.job_kind = JobKind::kReadAllBlocks;
    read.progress_session = BeginProgress(h.progress, h.bus, ProgressState::kReadingParameters, 56);
    // Giving up the wait does not cancel the read; it keeps running on the worker.
    EXPECT_FALSE(h.jobs.QueueAndWait(read, 2ms, BlockingWait).in_time);
    // A write of block 5 under its own progress, waited for while the
    // read's late end comes.
    Job write = Single(BLOCK_WRITE, kAudioPriorityBlock);
    write.progress_session = BeginProgress(h.progress, h.bus, ProgressState::kWritingToHost, 1);
    const JobOutcome outcome = h.jobs.QueueAndWait(write, 5000ms, BlockingWait);
    // The write's own end: it failed, and its progress is still its own.
    EXPECT_TRUE(outcome.in_time);
    // The write's own result is -1 because nobody acknowledged it. The read's late end neither
    // completed this job nor closed or replaced its progress.
    EXPECT_EQ(outcome.job_result, -1);
    EXPECT_FALSE(outcome.ok());
    EXPECT_TRUE(h.progress.open);
    EXPECT_EQ(h.progress.session, write.progress_session);
    EXPECT_EQ(h.progress.progress_mode, ProgressState::kWritingToHost);
    // Both ran: the read tried block 0 twice, the write its chunk twice.
    auto sent = h.Sent();
    // The first two datagrams are the read's two tries of block 0, and the last two are the
    // write's single chunk sent twice.
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0].data[0], BLOCK_READ);
    EXPECT_EQ(sent[3].data[0], BLOCK_WRITE);
}

// Queue returns a ticket without waiting. A result of 1 is success, and the groups block needs
// four chunks.
TEST(CommandJob, AnAbandonedJobStillRunsToItsEnd) {
    WorkerHarness h(Timings{});
    h.AutoAck();
    JobHandle ticket = h.jobs.Queue(Single(BLOCK_WRITE, kGroupsBlock));
    // Nobody waits; the ticket still tells the end, and every chunk went out.
    ASSERT_TRUE(ticket->job_done_event.WaitFor(5000ms));
    EXPECT_EQ(ticket->job_result, 1);
    EXPECT_EQ(h.Sent().size(), 4u);
}

// All three jobs are sent in the order queued; a heartbeat queued behind operator jobs is not
// dropped.
TEST(CommandWorker, OperatorJobsWrittenTogetherAllRunInOrder) {
    WorkerHarness h(WorkerHarness::Answered());
    h.AutoAck();
    h.jobs.Queue(Single(ACK_RESET));
    Job audio;
    audio.job_kind = JobKind::kAudioControl;
    audio.job_op = AUDIO_CONTROL;
    audio.job_param = 1;
    audio.audio_request = {0x22, 0xFF};
    h.jobs.Queue(audio);
    h.jobs.Queue(Heartbeat());
    ASSERT_TRUE(h.WaitSent(3));
    h.core.Stop();
    auto sent = h.Sent();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].data[0], ACK_RESET);
    EXPECT_EQ(sent[1].data, (std::vector<uint8_t>{12, 0, 0, 1, 0x22, 0xFF}));
    EXPECT_EQ(sent[2].data, (std::vector<uint8_t>{14, 0, 0, 14, 0}));
}

// A heartbeat queued after the first chunk went out waits until all four chunks of the block write
// are done.
TEST(CommandWorker, HeartbeatWrittenDuringABlockWriteGoesAfterIt) {
    WorkerHarness h(Timings{});  // real waits: every chunk is acknowledged at once
    h.AutoAck();
    JobHandle write = h.jobs.Queue(Single(BLOCK_WRITE, kGroupsBlock));
    ASSERT_TRUE(h.WaitSent(1));
    h.jobs.Queue(Heartbeat());
    ASSERT_TRUE(write->job_done_event.WaitFor(5000ms));
    ASSERT_TRUE(h.WaitSent(5));
    h.core.Stop();
    auto sent = h.Sent();
    ASSERT_EQ(sent.size(), 5u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(sent[i].data[0], BLOCK_WRITE);
    EXPECT_EQ(sent[4].data[0], HEARTBEAT);
}

// These are the header fields of a block-write datagram: block id at byte 4, chunk number at byte
// 5, little-endian length at 6 and offset at 8. The data start at byte 10.
struct ChunkSeen {
    uint8_t block;
    uint8_t number;
    uint16_t length;
    uint16_t offset;
    size_t datagram;
};

// Reads bytes 4-9 of each datagram, so it is only for datagrams that are block writes.
std::vector<ChunkSeen> Chunks(const std::vector<testing::FakeNetwork::Sent>& sent) {
    std::vector<ChunkSeen> chunks;
    for (const auto& s : sent) {
        const auto& d = s.data;
        chunks.push_back({d[4], d[5], ReadLe16(&d[6]), ReadLe16(&d[8]), d.size()});
    }
    return chunks;
}

// Chunks hold 1024 bytes and are numbered from 1. The last chunk is numbered 0 and carries the
// rest. For example, the paging block's last chunk is at 42 × 1024 = 43008 with 400 bytes, and the
// groups block is 3 × 1024 + 888 = 3960 bytes.
TEST(BlockWrite, ChunkingOfEachBlock) {
    struct Case {
        uint8_t block;
        size_t chunks;
        uint16_t last_length;
        uint16_t last_offset;
    };
    for (Case c : {Case{kEquipmentBlock, 1, 45, 0}, Case{kPagingBlock, 43, 400, 43008},
                   Case{kFireAlarmBlock, 4, 660, 3072}, Case{kGroupsBlock, 4, 888, 3072},
                   Case{kAudioPriorityBlock, 1, 175, 0}}) {
        SCOPED_TRACE(int{c.block});
        WorkerHarness h(Timings{});
        h.AutoAck();
        auto ctx = h.Context();
        // The progress total is only a limit here; the test checks that the count equals the
        // number of chunks.
        const ProgressSession session =
            BeginProgress(h.progress, h.bus, ProgressState::kWritingToHost, 44);
        ASSERT_TRUE(WriteBlock(ctx, c.block, session));
        auto chunks = Chunks(h.Sent());
        ASSERT_EQ(chunks.size(), c.chunks);
        for (size_t i = 0; i + 1 < chunks.size(); ++i) {
            EXPECT_EQ(chunks[i].number, i + 1);
            EXPECT_EQ(chunks[i].length, 1024);
            EXPECT_EQ(chunks[i].offset, 1024 * i);
        }
        EXPECT_EQ(chunks.back().number, 0);
        EXPECT_EQ(chunks.back().length, c.last_length);
        EXPECT_EQ(chunks.back().offset, c.last_offset);
        // Each datagram is the 10-byte header plus the chunk's data.
        EXPECT_EQ(chunks.back().datagram, c.last_length + 10u);
        EXPECT_EQ(h.progress.progress_count, static_cast<int>(c.chunks));
        // The data are the block's bytes.
        auto block = h.model.image.Block(c.block);
        const auto all = h.Sent();
        const auto& last = all.back().data;
        // The last chunk's payload must equal the block's bytes starting at its offset.
        EXPECT_TRUE(std::equal(last.begin() + 10, last.end(), block.begin() + c.last_offset));
    }
}

// An equipment write is block 0 in a single chunk, then all 43 chunks of block 1, for 44 in all.
// It ends the job only once.
TEST(BlockWrite, EquipmentWritesBlockZeroThenOneAndEndsOnce) {
    WorkerHarness h(Timings{});
    h.AutoAck();
    const JobOutcome outcome =
        h.jobs.QueueAndWait(Single(BLOCK_WRITE, kEquipmentBlock), 10000ms, BlockingWait);
    EXPECT_TRUE(outcome.ok());
    h.core.Stop();
    auto chunks = Chunks(h.Sent());
    ASSERT_EQ(chunks.size(), 44u);
    EXPECT_EQ(chunks[0].block, kEquipmentBlock);
    EXPECT_EQ(chunks[0].number, 0);
    for (size_t i = 1; i < 44; ++i)
        EXPECT_EQ(chunks[i].block, kPagingBlock);
}

// The first two chunks are acknowledged; the third gets no answer, is retried once, and ends the
// block with -1.
TEST(BlockWrite, AnUnacknowledgedChunkStopsTheBlockAndFailsTheJob) {
    WorkerHarness h(WorkerHarness::Answered());
    h.AutoAck(2);  // the host stops answering after two chunks
    auto ctx = h.Context();
    std::vector<std::array<size_t, 3>> told;
    // The callback receives the block, the count acknowledged so far and the total chunks. It is
    // only called for acknowledged chunks.
    ctx.chunk_written = [&](uint8_t block, size_t acknowledged, size_t chunks) {
        told.push_back({block, acknowledged, chunks});
    };
    const ProgressSession session =
        BeginProgress(h.progress, h.bus, ProgressState::kWritingToHost, 4);
    EXPECT_EQ(WriteBlocksJob(ctx, kGroupsBlock, session), -1);
    // Two chunks, then the third sent twice; the fourth never.
    EXPECT_EQ(h.Sent().size(), 4u);
    EXPECT_EQ(h.progress.progress_count, 2);
    // Only what the host acknowledged is told of.
    EXPECT_EQ(told,
              (std::vector<std::array<size_t, 3>>{{kGroupsBlock, 1, 4}, {kGroupsBlock, 2, 4}}));
}

TEST(BlockWrite, AFailedBlockZeroIsNeverReportedAsSuccess) {
    WorkerHarness h;
    {
        // auto_ack is changed under the network's mutex because the worker reads it from another
        // thread.
        std::lock_guard lock(h.factory.network->mutex);
        h.factory.network->auto_ack = false;
    }
    auto ctx = h.Context();
    // Block 0 is not answered; block 1 would be, but the job still failed.
    std::thread answer_block_one([&] {
        for (int i = 0; i < 5000 && h.Sent().size() < 2; ++i)
            std::this_thread::sleep_for(1ms);
        h.AutoAck();
    });
    EXPECT_EQ(WriteBlocksJob(ctx, kEquipmentBlock, 0), -1);
    answer_block_one.join();
}

// These ids return 1 without sending anything.
TEST(BlockWrite, ReservedAndUnknownBlocksAreNeverWritten) {
    WorkerHarness h;
    h.AutoAck();
    auto ctx = h.Context();
    for (uint8_t id : {uint8_t{3}, uint8_t{6}, uint8_t{200}})
        EXPECT_EQ(WriteBlocksJob(ctx, id, 0), 1);
    EXPECT_TRUE(h.Sent().empty());
}

// In both cases the jobs signal their end in time. Answered, each job sends one datagram; silent,
// each is tried twice, for 4 in total.
TEST(CommandWorker, NetParamsAndImpedanceSignalTheirEndAnswerOrNot) {
    for (bool answered : {true, false}) {
        WorkerHarness h(answered ? WorkerHarness::Answered() : Timings::Scaled(0.01));
        if (answered) h.AutoAck();
        EXPECT_TRUE(h.jobs.QueueAndWait(Single(NET_PARAMS, 1), 5000ms, BlockingWait).in_time);
        EXPECT_TRUE(h.jobs.QueueAndWait(Single(IMPEDANCE, 0), 5000ms, BlockingWait).in_time);
        h.core.Stop();
        EXPECT_EQ(h.Sent().size(), answered ? 2u : 4u);
    }
}

// RunJob runs each job on this thread. Both LOG_COMMAND jobs send a datagram, but the hook runs
// for only one of them.
TEST(CommandWorker, LogRequestStartsANewLogTransfer) {
    WorkerHarness h(WorkerHarness::Answered());
    h.AutoAck();
    int begun = 0;
    auto ctx = h.Context();
    ctx.before_log_request = [&] { ++begun; };
    CommandWorker worker(ctx);
    worker.RunJob(Single(LOG_COMMAND, 0));
    worker.RunJob(Single(LOG_COMMAND, 1));
    EXPECT_EQ(begun, 1);
    EXPECT_EQ(h.Sent().size(), 2u);
}

// Only when the host acknowledges the equipment write do the confirmed counts take the image's 4
// hosts and 2 consoles. Silent, they stay at the values from a default ParamImage.
TEST(CommandWorker, OnlyAnEquipmentWriteTheHostTookChangesTheCountsStatusIsReadWith) {
    for (const bool answered : {false, true}) {
        SCOPED_TRACE(answered ? "answered" : "silent");
        WorkerHarness h;
        if (answered) h.AutoAck();
        {
            // The model lock is held while setting counts because the worker thread also reads the
            // model.
            auto lock = h.model.Lock();
            h.model.image.Set(fields::host_count, 4);
            h.model.image.Set(fields::paging_count, 2);
        }
        JobHandle write = h.jobs.Queue(Single(BLOCK_WRITE, kEquipmentBlock));
        // The long wait covers the silent case, where every chunk is retried before the job fails.
        ASSERT_TRUE(write->job_done_event.WaitFor(20000ms));
        EXPECT_EQ(write->job_result, answered ? 1 : -1);
        h.core.Stop();
        const ConfirmedEquipment before = ConfirmedEquipment::Of(ParamImage{});
        EXPECT_EQ(h.model.confirmed.hosts, answered ? 4u : before.hosts);
        EXPECT_EQ(h.model.confirmed.consoles, answered ? 2u : before.consoles);
    }
}

// The image stays default, the timeout box is shown once, and the control view is shown once. The
// read's progress, in mode kReadingParameters with total 56, ends closed.
TEST(StartupSync, SilentHostKeepsTheDefaultsAndStillAsksForStatus) {
    WorkerHarness h;  // nobody answers
    int shown = 0;
    StartupSyncHooks hooks;
    hooks.show_control_view = [&] { ++shown; };
    StartupSync(h.jobs, h.model, h.progress, h.bus, h.prompter, h.timings, hooks);
    // READ_STATUS follows the failed read (and is not answered either).
    ASSERT_TRUE(h.WaitSent(4));
    h.core.Stop();
    EXPECT_EQ(h.model.image, ParamImage{});
    ASSERT_EQ(h.prompter.asked().size(), 1u);
    EXPECT_EQ(h.prompter.asked()[0],
              (BoxRequest{"Sync Timeout, loading the default parameters!",
                          "Synchronization system parameters", BoxButtons::kOk}));
    EXPECT_EQ(shown, 1);
    // Only block 0 was tried, twice; then the whole live status is asked for.
    auto sent = h.Sent();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0].data, (std::vector<uint8_t>{9, 0, 0, 2, 0}));
    EXPECT_EQ(sent[1].data, sent[0].data);
    EXPECT_EQ(sent[2].data, (std::vector<uint8_t>{1, 0, 0, 0, 255}));
    EXPECT_EQ(h.progress.progress_mode, ProgressState::kReadingParameters);
    EXPECT_EQ(h.progress.progress_total, 56);
    EXPECT_FALSE(h.progress.open);
}

// Each count out of range is reset on its own, and any reset shows one box. From the cases: hosts
// over 20 and consoles over 32 become 1, and groups over 120 become 8. 20, 32 and 120 are kept.
TEST(StartupSync, CountsOutOfRangeAreResetWithOneBox) {
    struct Case {
        uint32_t hosts, consoles, groups;
        uint32_t want_hosts, want_consoles, want_groups;
        bool box;
    };
    const Case cases[] = {
        {4, 4, 200, 4, 4, 8, true},
        {21, 33, 121, 1, 1, 8, true},
        {20, 32, 120, 20, 32, 120, false},
    };
    for (const Case& c : cases) {
        WorkerHarness h(Timings{});
        h.AutoAck();  // every read is acknowledged at once, so the image keeps what it holds
        h.model.image.Set(fields::host_count, c.hosts);
        h.model.image.Set(fields::paging_count, c.consoles);
        h.model.image.Set(fields::group_count, c.groups);
        StartupSyncHooks hooks;
        bool shown = false;
        // The main window is reported hidden, so the control view is never shown.
        hooks.main_window_visible = [] { return false; };
        hooks.show_control_view = [&] { shown = true; };
        StartupSync(h.jobs, h.model, h.progress, h.bus, h.prompter, h.timings, hooks);
        h.core.Stop();
        EXPECT_EQ(h.model.image.host_count(), c.want_hosts);
        EXPECT_EQ(h.model.image.paging_count(), c.want_consoles);
        EXPECT_EQ(h.model.image.group_count(), c.want_groups);
        // The status is read with what the host holds (as far as the console can).
        EXPECT_EQ(h.model.confirmed.hosts, c.want_hosts);
        EXPECT_EQ(h.model.confirmed.consoles, c.want_consoles);
        std::vector<BoxRequest> boxes;
        if (c.box) {
            boxes.push_back({"System parameter error, already loaded defaults, resynchronization!",
                             kAppTitle, BoxButtons::kOk});
        }
        EXPECT_EQ(h.prompter.asked(), boxes);
        EXPECT_FALSE(shown);  // the main window is not visible
    }
}

}  // namespace
}  // namespace qavo
