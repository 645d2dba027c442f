/*
 * Checks that DiffImages compares two parameter images field by field and that FormatDifferences
 * turns the result into text. Both tests copy one default ParamImage into two, change chosen
 * fields or bytes in one or both, and compare the whole difference list against an expected list
 * in block order. The second test passes its own field table, so bytes that no listed field covers
 * are reported as runs of raw bytes.
 */
#include "cli_diff.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qavo::cli {

// Lets gtest print a FieldDifference when an EXPECT_EQ fails; it sits in qavo::cli, the type's own
// namespace, so that gtest finds it by argument-dependent lookup.
void PrintTo(const FieldDifference& d, std::ostream* os) {
    *os << "block " << int(d.block) << " @" << d.offset << " " << d.where << ": " << d.file_value
        << " / " << d.host_value;
}

namespace {

// Zeroes the whole field width first, then copies the text without its terminating zero, so a
// shorter name is followed by zero bytes; the name must fit in field.width.
void SetName(ParamImage& image, const Field& field, uint32_t i, const char* name) {
    auto block = image.Block(field.block);
    std::memset(block.data() + field.At(i), 0, field.width);
    std::memcpy(block.data() + field.At(i), name, std::strlen(name));
}

TEST(CliDiff, EveryChangedElementIsNamedWithItsIndicesAndBothValues) {
    ParamImage file;
    // A copy of the default image: from here on, only the changes below set the two apart.
    ParamImage host = file;
    file.Set(fields::group_count, 12);
    host.Set(fields::group_count, 8);
    file.Set(fields::qavo_play_time, 600);  // two bytes
    host.Set(fields::qavo_play_time, 30);
    file.Set(fields::contact_zones, 1, 3, 1, 7);
    // Set in the file only; the host keeps its default, which the formatted text shows as 1.
    file.Set(fields::paging_count, 70000);  // four bytes
    SetName(file, fields::group_name, 5, "Atrium");
    SetName(host, fields::group_name, 5, "Hall \"B\"");
    SetName(file, fields::key_name, 59,
            "\xC4"
            "rzte");  // a byte beyond ASCII
    file.Set(fields::expansion_priority, 4, 18, 6);
    // Bytes after a name's end: the same text, so its bytes are shown.
    host.Block(kGroupsBlock)[fields::group_name.At(7) + 11] = 'x';
    // The reserved block is not in the file and is never compared.
    host.Block(kReservedBlock)[0] ^= 0xFF;

    // Host values the test did not set are read back from the host image instead of being written
    // out, so the expectations do not depend on the defaults.
    const std::vector<FieldDifference> expected = {
        {0, 1, "group_count", "12", "8"},
        {1, 32, "paging_count", "70000", std::to_string(host.Get(fields::paging_count))},
        {1, fields::key_name.At(59), "key_name[59]", "\"\\xC4rzte\"",
         "\"" + host.GetName(fields::key_name, 59) + "\""},
        {2, 362, "qavo_play_time", "600", "30"},
        {2, fields::contact_zones.At(3, 1, 7), "contact_zones[3][1][7]", "1", "0"},
        {4, fields::group_name.At(5), "group_name[5]", "\"Atrium\"", "\"Hall \\\"B\\\"\""},
        {4, fields::group_name.At(7), "group_name[7]", "47 72 6F 75 70 20 30 30 38 00 FF FF FF",
         "47 72 6F 75 70 20 30 30 38 00 FF 78 FF"},
        {5, fields::expansion_priority.At(18, 6), "expansion_priority[18][6]", "4",
         std::to_string(host.Get(fields::expansion_priority, 18, 6))},
    };
    EXPECT_EQ(DiffImages(file, host), expected);
    // Each difference becomes one line "block N: where: file X, host Y", and a final line gives
    // the count.
    const std::string text = FormatDifferences(DiffImages(file, host));
    EXPECT_TRUE(
        text.starts_with("block 0: group_count: file 12, host 8\n"
                         "block 1: paging_count: file 70000, host 1\n"))
        << text;
    EXPECT_TRUE(text.ends_with("\nblock 5: expansion_priority[18][6]: file 4, host " +
                               expected.back().host_value + "\n8 field(s) differ\n"))
        << text;
    // Equal images give a single line rather than an empty text.
    EXPECT_EQ(FormatDifferences(DiffImages(file, file)), "no difference\n");
}

TEST(CliDiff, BytesThatNoFieldDescribesAreGivenAsRunsOfTheirBlock) {
    ParamImage file;
    ParamImage host = file;
    // Block 5 described only up to its line priorities: what follows them
    // (the expansion hosts, from byte 42) is bytes.
    file.Set(fields::priority_mic, 3);
    host.Set(fields::priority_mic, 0);
    const uint8_t file_bytes[] = {0xAB, 0xCD, 0x07, 0x01};
    const uint8_t host_bytes[] = {0x00, 0x00, 0x07, 0x00};
    std::memcpy(file.Block(kAudioPriorityBlock).data() + 50, file_bytes, 4);
    std::memcpy(host.Block(kAudioPriorityBlock).data() + 50, host_bytes, 4);
    // Block 0 not described at all: its last byte (2 by default) differs.
    host.Block(kEquipmentBlock)[44] = 0x12;
    const Field table[] = {fields::priority_mic,   fields::priority_paging, fields::priority_qavo,
                           fields::priority_alert, fields::priority_bgm,    fields::priority_line};
    // Bytes 50 to 53 differ at 50, 51 and 53 but not at 52, where both sides hold 0x07, so the
    // bytes split into the runs 50-51 and 53-53.
    const std::vector<FieldDifference> expected = {
        {0, 44, "bytes 44-44", "02", "12"},
        {5, 0, "priority_mic", "3", "0"},
        {5, 50, "bytes 50-51", "AB CD", "00 00"},
        {5, 53, "bytes 53-53", "01", "00"},
    };
    EXPECT_EQ(DiffImages(file, host, table), expected);
}

}  // namespace
}  // namespace qavo::cli
