// What restore checks before it sends anything.
#include "cli_restore.h"

#include <gtest/gtest.h>

#include "cli_link.h"

namespace qavo::cli {
namespace {

// A default image with only the three counts that restore checks.
ParamImage WithCounts(uint32_t hosts, uint32_t consoles, uint32_t groups) {
    ParamImage image;
    image.Set(fields::host_count, hosts);
    image.Set(fields::paging_count, consoles);
    image.Set(fields::group_count, groups);
    return image;
}

// Bounds are inclusive: 1 to 20 hosts, 0 to 32 consoles and 0 to 120 groups, so 20, 32 and 120
// pass. Every count out of range is reported with its value as held, even 0xFFFFFFFF, in the order
// host, paging, group.
TEST(CountsOutOfRangeTest, NamesEveryCountTheConsoleWouldNotKeep) {
    const CountOutOfRange no_host{"host_count", 0, 1, 20};
    const struct {
        uint32_t hosts, consoles, groups;
        std::vector<CountOutOfRange> out;
    } cases[] = {
        {1, 0, 0, {}},
        {20, 32, 120, {}},
        {4, 4, 8, {}},
        {0, 4, 8, {no_host}},
        {21, 4, 8, {{"host_count", 21, 1, 20}}},
        {255, 4, 8, {{"host_count", 255, 1, 20}}},
        {4, 33, 8, {{"paging_count", 33, 0, 32}}},
        {4, 0xFFFFFFFF, 8, {{"paging_count", 0xFFFFFFFF, 0, 32}}},
        {4, 4, 121, {{"group_count", 121, 0, 120}}},
        {0, 40, 200, {no_host, {"paging_count", 40, 0, 32}, {"group_count", 200, 0, 120}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.hosts << " " << c.consoles << " " << c.groups);
        EXPECT_EQ(CountsOutOfRange(WithCounts(c.hosts, c.consoles, c.groups)), c.out);
    }
}

TEST(CountsOutOfRangeTest, AreSaidWithTheirRanges) {
    const std::vector<CountOutOfRange> counts = CountsOutOfRange(WithCounts(0, 40, 200));
    // Entries are joined by ", " as name, value and range; no entries give an empty text.
    EXPECT_EQ(FormatCounts(counts),
              "host_count 0 (1 to 20), paging_count 40 (0 to 32), group_count 200 (0 to 120)");
    EXPECT_EQ(FormatCounts({}), "");
}

// BlocksWrittenBy gives the blocks each write request sends: the equipment request covers blocks 0
// and 1, and a read request covers none. The last number of each entry matches the chunk counts
// the texts below use, such as 43 for block 1.
TEST(StoppedRestoreTest, EachWriteRequestNamesItsBlocksAndTheirChunks) {
    const struct {
        WindowMessage request;
        std::vector<BlockWritten> blocks;
    } cases[] = {
        {WM_WRITE_EQUIPMENT, {{0, 0, 1}, {1, 0, 43}}},
        {WM_WRITE_FIRE_ALARM, {{2, 0, 4}}},
        {WM_WRITE_GROUPS, {{4, 0, 4}}},
        {WM_WRITE_AUDIO_PRIORITY, {{5, 0, 1}}},
        {WM_READ_ALL_BLOCKS, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        EXPECT_EQ(BlocksWrittenBy(c.request), c.blocks);
    }
}

// Every block of a restore in the order written, none taken yet.
std::vector<BlockWritten> Restore() {
    return {{0, 0, 1}, {1, 0, 43}, {2, 0, 4}, {4, 0, 4}, {5, 0, 1}};
}

// The first block not fully acknowledged is where the host stopped. Fully acknowledged blocks are
// held "of this file", a later block with some chunks acknowledged is "half-written", and every
// other block is the host's own. Block 1 with 0 of 43 chunks counts as the host's own, not as
// half-written.
TEST(StoppedRestoreTest, SaysWhereTheHostStoppedAndWhatItHoldsNow) {
    const struct {
        std::vector<size_t> acknowledged;  // per block of Restore()
        bool taken;
        std::string text;
    } cases[] = {
        {{0, 0, 0, 0, 0}, false, ""},
        {{1, 17, 0, 0, 0},
         true,
         "the host stopped answering in block 1 after 17 of 43 chunks; the host now holds block 0 "
         "of this file, a half-written block 1 and its own blocks 2, 4 and 5: restore again"},
        {{1, 0, 0, 0, 0},
         true,
         "the host stopped answering in block 1 after 0 of 43 chunks; the host now holds block 0 "
         "of this file and its own blocks 1, 2, 4 and 5: restore again"},
        {{1, 43, 2, 0, 0},
         true,
         "the host stopped answering in block 2 after 2 of 4 chunks; the host now holds blocks 0 "
         "and 1 of this file, a half-written block 2 and its own blocks 4 and 5: restore again"},
        {{1, 43, 4, 4, 0},
         true,
         "the host stopped answering in block 5 after 0 of 1 chunks; the host now holds blocks 0, "
         "1, 2 and 4 of this file and its own block 5: restore again"},
        // Block 0 not taken, block 1 taken in part after it: both named.
        {{0, 5, 0, 0, 0},
         true,
         "the host stopped answering in block 0 after 0 of 1 chunks; the host now holds a "
         "half-written block 1 and its own blocks 0, 2, 4 and 5: restore again"},
    };
    for (const auto& c : cases) {
        std::vector<BlockWritten> blocks = Restore();
        for (size_t i = 0; i < blocks.size(); ++i)
            blocks[i].acknowledged = c.acknowledged[i];
        SCOPED_TRACE(::testing::PrintToString(c.acknowledged));
        EXPECT_EQ(AnyChunkTaken(blocks), c.taken);
        // The text is checked only when AnyChunkTaken is true, as in every case with a nonzero
        // count.
        if (c.taken) {
            EXPECT_EQ(StoppedRestoreText(blocks), c.text);
        }
    }
}

}  // namespace
}  // namespace qavo::cli
