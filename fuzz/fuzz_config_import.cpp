// Imports arbitrary configuration files.
//
// Input: the whole file, any length (the import reads at most the first
// 51320 bytes). It is written to a temporary file (mkstemp in $TMPDIR or
// /tmp, removed again) and imported into a ParamImage holding the defaults.
//
// Checks, for an accepted import: every block keeps its size; each block of
// the layout holds the file's bytes where the file reaches and its earlier
// bytes past that; the reserved block, which the file does not hold, is
// untouched; the messages name exactly the blocks the file does not cover
// whole, in file order. Then the directory the file lay in is imported: not
// a regular file, so the import is refused, and a refused import leaves the
// image byte for byte as it was.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "model/param_image.h"
#include "persistence/config_file.h"

namespace {

using qavo::fuzz::Require;

std::string TempDirectory() {
    const char* dir = std::getenv("TMPDIR");
    return dir != nullptr && *dir != '\0' ? dir : "/tmp";
}

// The file with `bytes`, removed when this goes out of scope.
class TempFile {
  public:
    explicit TempFile(const uint8_t* data, size_t size)
        : path_(TempDirectory() + "/qavo_fuzz_cfg_XXXXXX") {
        const int fd = ::mkstemp(path_.data());
        Require(fd >= 0, "mkstemp");
        size_t written = 0;
        while (written < size) {
            const ssize_t n = ::write(fd, data + written, size - written);
            Require(n > 0, "write of the temporary file");
            written += static_cast<size_t>(n);
        }
        Require(::close(fd) == 0, "close of the temporary file");
    }
    ~TempFile() { ::unlink(path_.c_str()); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qavo;
    const std::span<const uint8_t> file_bytes(data, size);
    ParamImage image;
    const ParamImage before = image;
    {
        const TempFile file(data, size);
        const ConfigImport imported = ImportConfigFile(file.path(), image);
        Require(imported.result.ok, "a regular, readable file is refused");

        std::vector<std::string_view> expected_messages;
        for (const ConfigFileRow& row : kConfigFileLayout) {
            const auto block = image.Block(row.block);
            const auto old = before.Block(row.block);
            Require(block.size() == kBlockSize[row.block], "a block changed its size");
            const auto arrived = file_bytes.subspan(std::min<size_t>(row.offset, size));
            const size_t reached = std::min<size_t>(arrived.size(), row.length);
            Require(std::equal(block.begin(), block.begin() + reached, arrived.begin()),
                    "a block does not hold the file's bytes");
            Require(std::equal(block.begin() + reached, block.end(), old.begin() + reached),
                    "bytes the file does not reach changed");
            if (reached < row.length) expected_messages.push_back(row.short_message);
        }
        Require(imported.short_messages == expected_messages,
                "the messages are not those of the blocks the file does not cover");
        Require(std::ranges::equal(image.Block(kReservedBlock), before.Block(kReservedBlock)),
                "the reserved block changed");
    }

    const ParamImage accepted = image;
    const ConfigImport refused = ImportConfigFile(TempDirectory(), image);
    Require(!refused.result.ok, "a directory is imported");
    Require(refused.short_messages.empty(), "a refused import names blocks");
    Require(image == accepted, "a refused import changed the image");
    return 0;
}
