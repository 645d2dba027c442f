#pragma once

// What the fuzz targets share: a bus that only counts what it is told, a
// reader that takes numbers and byte runs off the front of the fuzz input,
// and the check that stops the run with a message when an invariant breaks.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "platform/ui_bus.h"

namespace qavo::fuzz {

// Any thread may notify it.
class CountingBus final : public UiBus {
  public:
    void Post(UiTarget, WindowMessage, intptr_t) override { ++count; }
    void Send(UiTarget, WindowMessage, intptr_t) override { ++count; }
    std::atomic<size_t> count{0};
};

// Numbers are little-endian; once the input is used up every number is 0
// and every run is empty, so a harness never reads past the end.
class ByteReader {
  public:
    explicit ByteReader(std::span<const uint8_t> data) : rest_(data) {}

    bool empty() const { return rest_.empty(); }
    size_t size() const { return rest_.size(); }

    uint8_t U8() { return static_cast<uint8_t>(Number(1)); }
    uint16_t U16() { return static_cast<uint16_t>(Number(2)); }
    uint32_t U32() { return static_cast<uint32_t>(Number(4)); }
    // At most `n` bytes: fewer when the input ends first.
    std::span<const uint8_t> Take(size_t n) {
        const size_t got = n < rest_.size() ? n : rest_.size();
        const auto run = rest_.first(got);
        rest_ = rest_.subspan(got);
        return run;
    }

  private:
    uint64_t Number(size_t bytes) {
        uint64_t value = 0;
        const auto run = Take(bytes);
        for (size_t i = 0; i < run.size(); ++i)
            value |= uint64_t{run[i]} << (8 * i);
        return value;
    }

    std::span<const uint8_t> rest_;
};

// Stops the run (libFuzzer keeps the input) when `condition` is false.
inline void Require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
    std::abort();
}

}  // namespace qavo::fuzz
