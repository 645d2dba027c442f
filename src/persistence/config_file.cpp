#include "persistence/config_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace qavo {

namespace {

// The file lays the blocks end to end and the sizes match the image's.
constexpr bool LayoutIsConsistent() {
    uint32_t offset = 0;
    for (const ConfigFileRow& row : kConfigFileLayout) {
        if (row.offset != offset || row.length != kBlockSize[row.block]) return false;
        offset += row.length;
    }
    return offset == kConfigFileSize;
}
static_assert(LayoutIsConsistent());

}  // namespace

std::vector<uint8_t> EncodeConfigFile(const ParamImage& image) {
    std::vector<uint8_t> bytes(kConfigFileSize);
    for (const ConfigFileRow& row : kConfigFileLayout) {
        const auto block = image.Block(row.block);
        std::copy_n(block.begin(), row.length, bytes.begin() + row.offset);
    }
    return bytes;
}

std::string NotAConfigFileText(const std::string& path, uint64_t size) {
    return path + " is not a configuration file: it holds " + std::to_string(size) +
           " bytes, a configuration holds " + std::to_string(kConfigFileSize) + ".";
}

bool ApplyConfigFile(std::span<const uint8_t> bytes, ParamImage& image) {
    if (bytes.size() != kConfigFileSize) return false;
    for (const ConfigFileRow& row : kConfigFileLayout)
        std::memcpy(image.Block(row.block).data(), bytes.data() + row.offset, row.length);
    return true;
}

FileResult SaveConfigFile(const ParamImage& image, const std::string& path) {
    const std::vector<uint8_t> bytes = EncodeConfigFile(image);
    return ReplaceFileContent(path, bytes);
}

ConfigFileBytes ReadConfigFile(const std::string& path) {
    ConfigFileBytes out;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        out.result = FileResult::Failure(SystemError(path, "cannot open"));
        return out;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        out.result = FileResult::Failure(SystemError(path, "cannot read"));
        ::close(fd);
        return out;
    }
    // A device or a pipe chosen by mistake would never end or never answer.
    if (!S_ISREG(info.st_mode)) {
        out.result = FileResult::Failure(path + ": cannot read: not a regular file");
        ::close(fd);
        return out;
    }
    // Judged by its size before a byte is read: a file of gigabytes costs
    // no more than a short one.
    if (static_cast<uint64_t>(info.st_size) != kConfigFileSize) {
        out.result =
            FileResult::Failure(NotAConfigFileText(path, static_cast<uint64_t>(info.st_size)));
        out.not_a_configuration = true;
        ::close(fd);
        return out;
    }
    // One byte more than a configuration is asked for, so that a file that
    // grew after its size was taken shows.
    std::vector<uint8_t> bytes(kConfigFileSize + 1);
    size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            out.result = FileResult::Failure(SystemError(path, "cannot read"));
            ::close(fd);
            return out;
        }
        if (n == 0) break;
        filled += static_cast<size_t>(n);
    }
    ::close(fd);
    if (filled != kConfigFileSize) {
        out.result = FileResult::Failure(NotAConfigFileText(path, filled));
        out.not_a_configuration = true;
        return out;
    }
    bytes.resize(filled);
    out.bytes = std::move(bytes);
    out.result = FileResult::Success();
    return out;
}

FileResult ImportConfigFile(const std::string& path, ParamImage& image) {
    ConfigFileBytes file = ReadConfigFile(path);
    if (file.result.ok) ApplyConfigFile(file.bytes, image);
    return std::move(file.result);
}

}  // namespace qavo
