#pragma once

// What restore checks before it sends anything.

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

}  // namespace qavo::cli
