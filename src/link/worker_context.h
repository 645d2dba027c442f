#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "link/command_job.h"
#include "link/host_link.h"
#include "model/progress_state.h"
#include "model/system_model.h"
#include "platform/prompter.h"
#include "platform/timings.h"
#include "platform/ui_bus.h"

namespace qavo {

using ChunkWrittenFunction =
    std::function<void(uint8_t block_id, size_t acknowledged, size_t chunks)>;

// What the command worker's jobs work with.
struct WorkerContext {
    HostLink& link;
    CommandJob& jobs;
    SystemModel& model;
    ProgressState& progress;
    UiBus& bus;
    Prompter& prompter;
    Timings timings;
    // Called just before LOG_COMMAND 0 goes out: a new host log transfer begins.
    std::function<void()> before_log_request = [] {};
    // Called before BLOCK_READ of block `id` goes out, and with -1 once the
    // read is over: BLOCK_DATA is taken for that block only.
    std::function<void(int id)> expect_block = [](int) {};
    // Called after every chunk of a block write that the host acknowledged:
    // the block, how many of its chunks the host has acknowledged so far,
    // and how many it has. Empty: nobody listens.
    ChunkWrittenFunction chunk_written{};
};

}  // namespace qavo
