#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/param_image.h"
#include "persistence/file_replace.h"

namespace qavo {

// One block of the configuration file: where it lies in the file.
struct ConfigFileRow {
    BlockId block;
    uint32_t offset;
    uint32_t length;
};

// The configuration file is the raw bytes of five blocks, one after the
// other, with nothing around them (the reserved block is not kept). A file
// that is not whole is refused as a whole, by its size.
inline constexpr std::array<ConfigFileRow, 5> kConfigFileLayout = {{
    {kFireAlarmBlock, 0, 3732},
    {kEquipmentBlock, 3732, 45},
    {kGroupsBlock, 3777, 3960},
    {kAudioPriorityBlock, 7737, 175},
    {kPagingBlock, 7912, 43408},
}};
inline constexpr uint32_t kConfigFileSize = 51320;

// The file's bytes for `image` (kConfigFileSize of them).
std::vector<uint8_t> EncodeConfigFile(const ParamImage& image);

// A configuration file is taken whole or not at all. The one message for a
// file of `size` bytes that is not exactly one configuration.
std::string NotAConfigFileText(const std::string& path, uint64_t size);

// Lays a whole configuration file over the blocks of `image` (every block
// but the reserved one). Anything but exactly kConfigFileSize bytes is not a
// configuration: false, and `image` stays as it was.
bool ApplyConfigFile(std::span<const uint8_t> bytes, ParamImage& image);

// Writes the configuration file for `image` under `path`, used exactly as
// given. An existing file is replaced only by a complete new one; on any
// failure it stays as it was and no temporary file is left behind.
FileResult SaveConfigFile(const ParamImage& image, const std::string& path);

// The whole file at `path`, when it is exactly one configuration (then
// `bytes` holds kConfigFileSize bytes). Otherwise the error, and no bytes:
// a file that cannot be opened or read, that is not a regular file, or that
// holds any other number of bytes (NotAConfigFileText; such a file is not
// read at all, however long it is).
struct ConfigFileBytes {
    FileResult result;
    bool not_a_configuration = false;  // a readable file of the wrong size
    std::vector<uint8_t> bytes;
};
ConfigFileBytes ReadConfigFile(const std::string& path);

// Reads `path` and applies it to `image`. Any error leaves `image` unchanged.
FileResult ImportConfigFile(const std::string& path, ParamImage& image);

}  // namespace qavo
