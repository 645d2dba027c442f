// What restore checks before it sends anything.
#include "cli_restore.h"

#include <gtest/gtest.h>

namespace qavo::cli {
namespace {

ParamImage WithCounts(uint32_t hosts, uint32_t consoles, uint32_t groups) {
    ParamImage image;
    image.Set(fields::host_count, hosts);
    image.Set(fields::paging_count, consoles);
    image.Set(fields::group_count, groups);
    return image;
}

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
    EXPECT_EQ(FormatCounts(counts),
              "host_count 0 (1 to 20), paging_count 40 (0 to 32), group_count 200 (0 to 120)");
    EXPECT_EQ(FormatCounts({}), "");
}

}  // namespace
}  // namespace qavo::cli
