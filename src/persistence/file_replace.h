#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace qavo {

// The outcome of a file operation: on failure, what went wrong, with the
// path and the system's reason.
struct FileResult {
    bool ok = false;
    std::string error;

    static FileResult Success() { return {true, {}}; }
    static FileResult Failure(std::string error) { return {false, std::move(error)}; }
};

// "path: reason" for the current errno.
std::string SystemError(const std::string& path, const char* what);

// A new file that takes the place of `target` only once it is complete.
// The bytes go to a fresh temporary file beside the file they replace;
// Commit flushes them to the disk and renames the temporary file over it.
// Until then an existing file stays as it was, and a file that is never
// committed (a failure, an early return) is removed again.
//
// What is replaced is always a regular file: a target that exists as
// anything else (a device, a pipe, a folder) is refused. A symbolic link is
// followed to the file it leads to, which is replaced; the link stays. The
// new file keeps the mode of the one it replaces, and its owner and group
// where the system allows. Temporary files that earlier saves of the same
// file left behind (a save that was killed) are removed; those of a save
// that still runs are left alone.
class ReplacingFile {
  public:
    explicit ReplacingFile(std::string target);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Creates the temporary file. Must succeed before anything else.
    FileResult Open();
    // Where the bytes go until the commit; another writer may fill this
    // file itself, by its name (it is the same file that Commit flushes and
    // renames, as long as it is written in place).
    const std::string& temp_path() const { return temp_; }
    const std::string& target() const { return target_; }

    // Appends `bytes` to the temporary file.
    FileResult Write(std::span<const uint8_t> bytes);
    // Flushes the temporary file and renames it over the file replaced.
    FileResult Commit();

  private:
    void Discard();

    std::string target_;  // as given, for the messages
    std::string path_;    // the file replaced: the target, or where its links lead
    std::string temp_;
    int fd_ = -1;  // holds a lock on the temporary file while it exists
    bool committed_ = false;
};

// Writes `bytes` as the whole new content of `path`, through a ReplacingFile.
FileResult ReplaceFileContent(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace qavo
