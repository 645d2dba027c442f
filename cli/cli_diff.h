#pragma once

// The field-by-field comparison of a configuration file with the host's
// blocks.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "model/param_image.h"

namespace qavo::cli {

// One element of a field (or, where no field describes the bytes, one run
// of bytes) whose value differs.
struct FieldDifference {
    uint8_t block = 0;
    uint32_t offset = 0;  // of the element or run in its block
    // The element, "contact_zones[3][1][7]" (indices count from 0, one per
    // dimension of more than one element), or the run, "bytes 100-103".
    std::string where;
    std::string file_value;
    std::string host_value;
    friend bool operator==(const FieldDifference&, const FieldDifference&) = default;
};

// Every difference between the blocks that a configuration file holds (all
// but the reserved block 3), in block and offset order. Numbers are given
// in decimal, names as quoted text, runs of bytes (and names that differ
// only after their end) in hexadecimal.
std::vector<FieldDifference> DiffImages(const ParamImage& file, const ParamImage& host,
                                        std::span<const Field> table = fields::kAll);

// One line per difference, "block 2: alarm_delay: file 30, host 10", then
// "N field(s) differ", or "no difference" alone.
std::string FormatDifferences(const std::vector<FieldDifference>& differences);

}  // namespace qavo::cli
