#include "cli_restore.h"

#include "link/startup_sync.h"

namespace qavo::cli {

std::vector<CountOutOfRange> CountsOutOfRange(const ParamImage& image) {
    // The upper bounds are the console's own check after login.
    ParamImage kept = image;
    ResetCountsOutOfRange(kept);
    std::vector<CountOutOfRange> out;
    if (image.host_count() == 0 || kept.host_count() != image.host_count())
        out.push_back({fields::host_count.name, image.host_count(), 1, kMaxHosts});
    if (kept.paging_count() != image.paging_count())
        out.push_back({fields::paging_count.name, image.paging_count(), 0, kMaxPagingConsoles});
    if (kept.group_count() != image.group_count())
        out.push_back({fields::group_count.name, image.group_count(), 0, kMaxGroups});
    return out;
}

std::string FormatCounts(std::span<const CountOutOfRange> counts) {
    std::string text;
    for (const CountOutOfRange& c : counts) {
        if (!text.empty()) text += ", ";
        text += std::string(c.name) + " " + std::to_string(c.value) + " (" + std::to_string(c.low) +
                " to " + std::to_string(c.high) + ")";
    }
    return text;
}

}  // namespace qavo::cli
