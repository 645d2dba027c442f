/*
 * Checks the counts of a configuration image against the ranges the console keeps, and words the
 * state of the host after a restore that stopped part way. CountsOutOfRange finds the bad counts
 * by resetting a copy with the console's own rule and comparing the two; StoppedRestoreText sorts
 * the written blocks into whole, half-written and untouched, and BlockList and Joined turn them
 * into one sentence.
 */
#include "cli_restore.h"

#include "app/startup_sync.h"

namespace qavo::cli {

namespace {

// "block 5", "blocks 0 and 1", "blocks 2, 4 and 5"
std::string BlockList(const std::vector<unsigned>& ids) {
    // The singular or plural comes from the count alone, and the last two ids are joined by "and",
    // e.g. {2, 4, 5} gives "blocks 2, 4 and 5".
    std::string text = ids.size() == 1 ? "block " : "blocks ";
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i > 0) text += i + 1 == ids.size() ? " and " : ", ";
        text += std::to_string(ids[i]);
    }
    return text;
}

// "a, b and c"
std::string Joined(const std::vector<std::string>& parts) {
    std::string text;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) text += i + 1 == parts.size() ? " and " : ", ";
        text += parts[i];
    }
    return text;
}

}  // namespace

std::vector<CountOutOfRange> CountsOutOfRange(const ParamImage& image) {
    // The upper bounds are the console's own check after login.
    ParamImage kept = image;
    // Any count the reset changes is out of range; the bounds reported are the constants, not
    // values read from the reset copy.
    ResetCountsOutOfRange(kept);
    std::vector<CountOutOfRange> out;
    // A host_count of 0 is reported even when the reset keeps it; a count that is both zero and
    // reset still gives only one entry.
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

bool AnyChunkTaken(std::span<const BlockWritten> blocks) {
    for (const BlockWritten& b : blocks) {
        if (b.acknowledged > 0) return true;
    }
    return false;
}

std::string StoppedRestoreText(std::span<const BlockWritten> blocks) {
    const BlockWritten* stopped = nullptr;
    std::vector<unsigned> whole, half, own;
    for (const BlockWritten& b : blocks) {
        // The first block in written order that is not whole is where the host stopped; it may
        // have nothing acknowledged, giving e.g. "after 0 of 43 chunks", and then it is also
        // listed as the host's own.
        if (!stopped && !b.whole()) stopped = &b;
        if (b.whole()) {
            whole.push_back(b.block);
        } else if (b.acknowledged > 0) {
            half.push_back(b.block);
        } else {
            own.push_back(b.block);
        }
    }
    std::string text = "the host stopped answering";
    if (stopped) {
        text += " in block " + std::to_string(stopped->block) + " after " +
                std::to_string(stopped->acknowledged) + " of " + std::to_string(stopped->chunks) +
                " chunks";
    }
    std::vector<std::string> holds;
    if (!whole.empty()) holds.push_back(BlockList(whole) + " of this file");
    if (!half.empty())
        holds.push_back((half.size() == 1 ? "a half-written " : "half-written ") + BlockList(half));
    if (!own.empty()) holds.push_back("its own " + BlockList(own));
    return text + "; the host now holds " + Joined(holds) + ": restore again";
}

}  // namespace qavo::cli
