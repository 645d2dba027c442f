// Imports arbitrary configuration files.
//
// Input: the whole file, any length. It is written to a temporary file
// (mkstemp in $TMPDIR or /tmp, removed again) and imported into a
// ParamImage holding the defaults.
//
// Checks: a file is imported exactly when it holds 51320 bytes. Then each
// block of the layout holds the file's bytes and the reserved block, which
// the file does not hold, is untouched. Any other file is refused with the
// message that names it and its size, and leaves the image byte for byte as
// it was. Then the directory the file lay in is imported: not a regular
// file, so the import is refused and the image stays as it was.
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
        const FileResult imported = ImportConfigFile(file.path(), image);
        if (size != kConfigFileSize) {
            Require(!imported.ok, "a file that is not one configuration is imported");
            Require(imported.error == NotAConfigFileText(file.path(), size),
                    "a refused file is not named with its size");
            Require(image == before, "a refused file changed the image");
        } else {
            Require(imported.ok, "a regular, readable configuration is refused");
            for (const ConfigFileRow& row : kConfigFileLayout) {
                const auto block = image.Block(row.block);
                Require(block.size() == kBlockSize[row.block], "a block changed its size");
                Require(std::ranges::equal(block, file_bytes.subspan(row.offset, row.length)),
                        "a block does not hold the file's bytes");
            }
        }
        Require(std::ranges::equal(image.Block(kReservedBlock), before.Block(kReservedBlock)),
                "the reserved block changed");
    }

    const ParamImage accepted = image;
    const FileResult refused = ImportConfigFile(TempDirectory(), image);
    Require(!refused.ok, "a directory is imported");
    Require(image == accepted, "a refused import changed the image");
    return 0;
}
