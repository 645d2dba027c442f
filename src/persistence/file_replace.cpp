#include "persistence/file_replace.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string_view>

namespace qavo {

namespace {

// Links followed at most, as the system itself does.
constexpr int kMaxLinks = 40;

// The directory part of `path` ("." for a bare name).
std::string DirectoryOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return path.substr(slash == std::string::npos ? 0 : slash + 1);
}

std::string InDirectory(const std::string& dir, std::string_view name) {
    return (dir == "/" ? dir : dir + "/") + std::string(name);
}

// The temporary names of saves of `path` begin with this: the hidden name
// beside it, shortened so that a long but valid name leaves room for the
// rest ("dir/.name." then 8 hex digits and ".tmp").
std::string TempPrefix(const std::string& path) {
    return "." + NameOf(path).substr(0, 200) + ".";
}
constexpr std::string_view kTempSuffix = ".tmp";
constexpr size_t kTempDigits = 8;

bool IsTempNameOf(std::string_view name, const std::string& prefix) {
    if (name.size() != prefix.size() + kTempDigits + kTempSuffix.size()) return false;
    if (name.substr(0, prefix.size()) != prefix) return false;
    if (name.substr(name.size() - kTempSuffix.size()) != kTempSuffix) return false;
    for (char c : name.substr(prefix.size(), kTempDigits)) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

// A hidden name beside `path` that no other save of this process uses at
// the same time; O_EXCL settles a clash with anything else.
std::string TempName(const std::string& path, unsigned attempt) {
    static std::atomic<unsigned> counter{0};
    const auto stamp = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    const unsigned long long mix = (static_cast<unsigned long long>(getpid()) << 40) ^
                                   (static_cast<unsigned long long>(counter.fetch_add(1)) << 20) ^
                                   stamp ^ (attempt * 0x9E3779B9ull);
    char digits[kTempDigits + 1];
    std::snprintf(digits, sizeof digits, "%.8llx", mix & 0xFFFFFFFFull);
    return InDirectory(DirectoryOf(path), TempPrefix(path) + digits + std::string(kTempSuffix));
}

// The file a save of `target` lands in: the target itself, or the file at
// the end of its chain of symbolic links (which need not exist yet).
std::optional<std::string> FollowLinks(const std::string& target) {
    std::string path = target;
    for (int hop = 0; hop <= kMaxLinks; ++hop) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
        std::string link(PATH_MAX, '\0');
        const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
        if (n < 0) return std::nullopt;
        if (static_cast<size_t>(n) >= link.size()) {
            errno = ENAMETOOLONG;
            return std::nullopt;
        }
        link.resize(static_cast<size_t>(n));
        path = link.front() == '/' ? link : InDirectory(DirectoryOf(path), link);
    }
    errno = ELOOP;
    return std::nullopt;
}

const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISFIFO(mode)) return "a pipe (FIFO)";
    if (S_ISSOCK(mode)) return "a socket";
    return "a special file";
}

// Removes the temporary files that earlier saves of `path` left behind.
// A save holds a lock on its temporary file from just after it is made
// until it is renamed or removed, so a file that can be locked belongs to a
// save that ended without cleaning up.
void RemoveLeftovers(const std::string& path) {
    const std::string dir = DirectoryOf(path);
    const std::string prefix = TempPrefix(path);
    DIR* listing = ::opendir(dir.c_str());
    if (listing == nullptr) return;
    while (const dirent* entry = ::readdir(listing)) {
        if (!IsTempNameOf(entry->d_name, prefix)) continue;
        const std::string name = InDirectory(dir, entry->d_name);
        const int fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat held {};
        struct stat named {};
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 &&
            S_ISREG(held.st_mode) && ::lstat(name.c_str(), &named) == 0 &&
            named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
            ::unlink(name.c_str());
        }
        ::close(fd);
    }
    ::closedir(listing);
}

// The mode and owner of the file a save replaces.
struct Kept {
    mode_t mode;
    uid_t owner;
    gid_t group;
};

}  // namespace

std::string SystemError(const std::string& path, const char* what) {
    const int code = errno;
    std::string text = path;
    text += ": ";
    text += what;
    text += ": ";
    text += strerror(code);
    return text;
}

ReplacingFile::ReplacingFile(std::string target) : target_(std::move(target)) {}

ReplacingFile::~ReplacingFile() {
    if (!committed_) Discard();
}

FileResult ReplacingFile::Open() {
    if (target_.empty()) return FileResult::Failure("No file name was given.");
    if (target_.back() == '/') return FileResult::Failure(target_ + ": not a file name");
    const std::optional<std::string> path = FollowLinks(target_);
    if (!path) return FileResult::Failure(SystemError(target_, "cannot follow the link"));
    path_ = *path;

    std::optional<Kept> kept;
    struct stat info {};
    if (::lstat(path_.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) {
            const std::string what = path_ == target_ ? "is " : "leads to " + path_ + ", ";
            return FileResult::Failure(target_ + ": not replaced: it " + what +
                                       KindOf(info.st_mode) + ", not a regular file");
        }
        kept = Kept{static_cast<mode_t>(info.st_mode & 07777), info.st_uid, info.st_gid};
    }
    RemoveLeftovers(path_);

    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        std::string name = TempName(path_, attempt);
        // A new file: the mode before the umask, as for any new file of the
        // operator. A replacement: private until it has the old file's mode.
        const int fd =
            ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kept ? 0600 : 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return FileResult::Failure(SystemError(target_, "cannot create"));
        }
        // Locked, and still under its name: from now on no other save takes
        // it for a leftover. Else another save took it for one just before
        // the lock; a new name is tried.
        struct stat held {};
        struct stat named {};
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &held) != 0 ||
            ::lstat(name.c_str(), &named) != 0 || named.st_dev != held.st_dev ||
            named.st_ino != held.st_ino) {
            ::close(fd);
            continue;
        }
        fd_ = fd;
        temp_ = std::move(name);
        break;
    }
    if (fd_ < 0) return FileResult::Failure(target_ + ": cannot create: no free temporary name");

    if (kept) {
        // The owner first: a change of owner may clear the mode's special bits.
        if (::fchown(fd_, kept->owner, kept->group) != 0) ::fchown(fd_, -1, kept->group);
        if (::fchmod(fd_, kept->mode) != 0) {
            return FileResult::Failure(SystemError(target_, "cannot keep the file's mode"));
        }
    }
    return FileResult::Success();
}

FileResult ReplacingFile::Write(std::span<const uint8_t> bytes) {
    if (fd_ < 0) return FileResult::Failure(target_ + ": cannot write: the file is not open");
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return FileResult::Failure(SystemError(target_, "cannot write"));
        }
        bytes = bytes.subspan(static_cast<size_t>(n));
    }
    return FileResult::Success();
}

FileResult ReplacingFile::Commit() {
    if (fd_ < 0) return FileResult::Failure(target_ + ": cannot write: the file is not open");
    if (::fsync(fd_) != 0) return FileResult::Failure(SystemError(target_, "cannot write"));
    // Renamed while still locked, so no other save ever takes it for a
    // leftover; its bytes are on the disk already.
    if (::rename(temp_.c_str(), path_.c_str()) != 0) {
        return FileResult::Failure(SystemError(target_, "cannot replace"));
    }
    committed_ = true;
    ::close(fd_);
    fd_ = -1;
    // The new name reaches the disk with the directory; the file itself is
    // already complete under it, so a failure here changes nothing.
    const int dir = ::open(DirectoryOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return FileResult::Success();
}

void ReplacingFile::Discard() {
    // Removed before the lock goes with the descriptor.
    if (!temp_.empty()) ::unlink(temp_.c_str());
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

FileResult ReplaceFileContent(const std::string& path, std::span<const uint8_t> bytes) {
    ReplacingFile file(path);
    if (FileResult r = file.Open(); !r.ok) return r;
    if (FileResult r = file.Write(bytes); !r.ok) return r;
    return file.Commit();
}

}  // namespace qavo
