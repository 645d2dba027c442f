#pragma once

// What restore checks before it sends anything, and what it says when the
// host stops answering in the middle of it.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/param_image.h"

namespace qavo::cli {

// A count of a configuration that lies outside its range.
struct CountOutOfRange {
    std::string_view name;  // "host_count", "paging_count" or "group_count"
    uint32_t value;
    uint32_t low;
    uint32_t high;
    friend bool operator==(const CountOutOfRange&, const CountOutOfRange&) = default;
};

// The counts of `image` that the console would not keep: those its read
// after login resets, and a system without even its main host.
std::vector<CountOutOfRange> CountsOutOfRange(const ParamImage& image);

// "host_count 0 (1 to 20), group_count 200 (0 to 120)"
std::string FormatCounts(std::span<const CountOutOfRange> counts);

// How far the host took one block of a write: the chunks it acknowledged
// of the block's `chunks`.
struct BlockWritten {
    uint8_t block = 0;
    size_t acknowledged = 0;
    size_t chunks = 0;
    bool whole() const { return acknowledged == chunks; }
    friend bool operator==(const BlockWritten&, const BlockWritten&) = default;
};

// True when the host acknowledged any chunk of `blocks`.
bool AnyChunkTaken(std::span<const BlockWritten> blocks);

// What the host holds after it stopped answering part of the way through a
// restore. `blocks` are every block of the restore in the order written,
// the blocks never sent with nothing acknowledged:
// "the host stopped answering in block 1 after 17 of 43 chunks; the host
// now holds block 0 of this file, a half-written block 1 and its own blocks
// 2, 4 and 5: restore again"
std::string StoppedRestoreText(std::span<const BlockWritten> blocks);

}  // namespace qavo::cli
