/*
 * Compares a configuration file's parameter image with the host's, block by block, and returns
 * each differing element as a FieldDifference. DiffImages takes the block ids from
 * kConfigFileLayout in ascending order. For each block, DiffField compares every element of every
 * field in that block and marks the field's bytes as described. Differing bytes that no field
 * marks are then reported as runs. Each block's results are ordered by offset before being
 * appended, and FormatDifferences turns the list into lines of text.
 */
#include "cli_diff.h"

#include <algorithm>
#include <cstring>

#include "persistence/config_file.h"
#include "platform/text_format.h"

namespace qavo::cli {

namespace {

// Example: bytes 0x0A and 0xFF give "0A FF".
std::string Hex(std::span<const uint8_t> bytes) {
    std::string text;
    for (uint8_t b : bytes) {
        if (!text.empty()) text += ' ';
        text += Format("%02X", b);
    }
    return text;
}

// A name as quoted text; bytes outside printable ASCII as \xNN.
std::string QuotedName(const std::string& name) {
    // Quote and backslash are escaped, so a"b becomes "a\"b". The byte test uses the unsigned
    // value so that bytes above 0x7F are caught.
    std::string text = "\"";
    for (char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            text += '\\';
            text += c;
        } else if (byte < 0x20 || byte > 0x7E) {
            text += Format("\\x%02X", byte);
        } else {
            text += c;
        }
    }
    return text + '"';
}

// Indices are printed up to the last dimension with more than one element. Dims {4,1,1} give
// "name[2]", while dims {1,3,1} give "name[0][2]".
std::string ElementName(const Field& field, uint32_t i, uint32_t j, uint32_t k) {
    std::string name(field.name);
    const uint32_t index[3] = {i, j, k};
    int shown = 0;
    for (int d = 0; d < 3; ++d) {
        if (field.dims[d] > 1) shown = d + 1;
    }
    for (int d = 0; d < shown; ++d)
        name += Format("[%u]", index[d]);
    return name;
}

// The differing elements of `field`; marks its bytes as described.
void DiffField(const Field& field, const ParamImage& file, const ParamImage& host,
               std::vector<bool>& described, std::vector<FieldDifference>& out) {
    const auto a = file.Block(field.block);
    const auto b = host.Block(field.block);
    // A field reaching past the file's block is skipped unmarked, so its differing bytes show up
    // as runs instead.
    if (field.end() > a.size()) return;
    // Bytes are marked before the comparison so that equal elements are also kept out of the run
    // scan.
    std::fill(described.begin() + field.offset, described.begin() + field.end(), true);
    for (uint32_t i = 0; i < field.dims[0]; ++i) {
        for (uint32_t j = 0; j < field.dims[1]; ++j) {
            for (uint32_t k = 0; k < field.dims[2]; ++k) {
                const uint32_t at = field.At(i, j, k);
                if (std::memcmp(a.data() + at, b.data() + at, field.width) == 0) continue;
                FieldDifference d{field.block, at, ElementName(field, i, j, k), "", ""};
                if (field.width == kNameSize) {
                    // Row-major element number: with dims {4,2,3}, element (1,1,2) is (1*2+1)*3+2
                    // = 11.
                    const uint32_t element = (i * field.dims[1] + j) * field.dims[2] + k;
                    d.file_value = QuotedName(file.GetName(field, element));
                    d.host_value = QuotedName(host.GetName(field, element));
                    // Names that read the same but differ in bytes after their end are shown as
                    // hex of the whole element.
                    if (d.file_value == d.host_value) {
                        d.file_value = Hex(a.subspan(at, field.width));
                        d.host_value = Hex(b.subspan(at, field.width));
                    }
                } else {
                    d.file_value = std::to_string(file.Get(field, i, j, k));
                    d.host_value = std::to_string(host.Get(field, i, j, k));
                }
                out.push_back(std::move(d));
            }
        }
    }
}

}  // namespace

std::vector<FieldDifference> DiffImages(const ParamImage& file, const ParamImage& host,
                                        std::span<const Field> table) {
    // Sorting the ids gives output in block order, whatever the layout's row order.
    std::vector<uint8_t> blocks;
    for (const ConfigFileRow& row : kConfigFileLayout)
        blocks.push_back(row.block);
    std::sort(blocks.begin(), blocks.end());

    std::vector<FieldDifference> out;
    for (uint8_t id : blocks) {
        const auto a = file.Block(id);
        const auto b = host.Block(id);
        std::vector<bool> described(a.size(), false);
        std::vector<FieldDifference> found;
        for (const Field& field : table) {
            if (field.block == id) DiffField(field, file, host, described, found);
        }
        // Bytes no field describes: each run of differing bytes at once.
        for (uint32_t at = 0; at < a.size();) {
            if (described[at] || a[at] == b[at]) {
                ++at;
                continue;
            }
            uint32_t end = at;
            while (end < a.size() && !described[end] && a[end] != b[end])
                ++end;
            found.push_back({id, at, Format("bytes %u-%u", at, end - 1),
                             Hex(a.subspan(at, end - at)), Hex(b.subspan(at, end - at))});
            at = end;
        }
        // The sort is stable, so entries at equal offsets keep their order: fields in table order,
        // then runs.
        std::stable_sort(
            found.begin(), found.end(),
            [](const FieldDifference& x, const FieldDifference& y) { return x.offset < y.offset; });
        out.insert(out.end(), found.begin(), found.end());
    }
    return out;
}

std::string FormatDifferences(const std::vector<FieldDifference>& differences) {
    if (differences.empty()) return "no difference\n";
    std::string text;
    for (const FieldDifference& d : differences) {
        text += Format("block %u: %s: file %s, host %s\n", d.block, d.where.c_str(),
                       d.file_value.c_str(), d.host_value.c_str());
    }
    // The count covers elements and runs, not whole fields.
    return text + Format("%zu field(s) differ\n", differences.size());
}

}  // namespace qavo::cli
