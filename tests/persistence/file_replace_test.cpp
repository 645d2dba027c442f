// Replacing a file by a complete new one, as every save and export of the
// console and of qavo-cli does: only a regular file is ever replaced, a
// symbolic link is followed and kept, the old file's mode and owner are
// kept, and temporary files that killed saves left behind are removed.
#include "persistence/file_replace.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "db_test_util.h"
#include "file_test_util.h"
#include "persistence/config_file.h"
#include "persistence/log_export.h"
#include "support/xlsx_reader.h"

namespace qavo {
namespace {

namespace fs = std::filesystem;
using testing::Entries;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

ParamImage Patterned(uint8_t seed) {
    ParamImage image;
    for (unsigned id = 0; id < kBlockCount; ++id) {
        auto block = image.Block(id);
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<uint8_t>(seed + id * 37 + i * 7);
    }
    return image;
}

// One of the writers that go through ReplacingFile, and how to tell that a
// file holds what it wrote.
struct Writer {
    const char* name;
    std::function<FileResult(const std::string&)> save;
    std::function<bool(const fs::path&)> wrote;
};

const std::vector<LogRow> kRows = {{"1", "2024-03-05,08:15:00", "Host online", "written"}};
const std::vector<uint8_t> kCsv = {'a', ',', 'b', '\r', '\n'};

std::vector<Writer> Writers() {
    return {
        {"configuration file",
         [](const std::string& path) { return SaveConfigFile(Patterned(3), path); },
         [](const fs::path& file) { return ReadBytes(file) == EncodeConfigFile(Patterned(3)); }},
        {"workbook", [](const std::string& path) { return ExportLogWorkbook(path, kRows); },
         [](const fs::path& file) {
             const auto sheet = testing::ReadXlsxSheet(file.string());
             return sheet && sheet->cells.count("D2") && sheet->cells.at("D2") == "written";
         }},
        // qavo-cli's CSV and backup files.
        {"bytes", [](const std::string& path) { return ReplaceFileContent(path, kCsv); },
         [](const fs::path& file) { return ReadBytes(file) == kCsv; }},
    };
}

class FileReplaceTest : public ::testing::Test {
  protected:
    fs::path Path(const std::string& name) const { return dir.path() / name; }
    static fs::file_type TypeOf(const fs::path& path) { return fs::symlink_status(path).type(); }
    static mode_t ModeOf(const fs::path& path) {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
        return info.st_mode & 07777;
    }
    TempDir dir;
};

// A socket file at `path`, as a program that listens there leaves it.
bool MakeSocketFile(const fs::path& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

TEST_F(FileReplaceTest, WhatIsNotARegularFileIsNeverReplaced) {
    // Made here, never under /dev: a writer that went wrong must not be
    // able to replace anything of the system's.
    ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);
    fs::create_directory(Path("folder"));
    ASSERT_TRUE(MakeSocketFile(Path("socket")));
    fs::create_symlink("pipe", Path("to-pipe"));
    fs::create_symlink(Path("folder"), Path("to-folder"));
    struct Case {
        std::string target;
        std::string says;
    };
    std::vector<Case> cases = {
        {"pipe", "it is a pipe (FIFO), not a regular file"},
        {"folder", "it is a folder, not a regular file"},
        {"socket", "it is a socket, not a regular file"},
        {"to-pipe", "it leads to " + Path("pipe").string() + ", a pipe (FIFO)"},
        {"to-folder", "it leads to " + Path("folder").string() + ", a folder"},
    };
    // A device node twin of /dev/null where the system lets us make one.
    if (::mknod(Path("device").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0) {
        cases.push_back({"device", "it is a character device, not a regular file"});
    }
    const std::vector<std::string> before = Entries(dir.path());

    for (const Writer& writer : Writers()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(writer.name) + " over " + c.target);
            const FileResult saved = writer.save(Path(c.target).string());
            EXPECT_FALSE(saved.ok);
            EXPECT_EQ(saved.error.rfind(Path(c.target).string() + ": not replaced: " + c.says, 0),
                      0u)
                << saved.error;
        }
    }
    EXPECT_EQ(TypeOf(Path("pipe")), fs::file_type::fifo);
    EXPECT_EQ(TypeOf(Path("folder")), fs::file_type::directory);
    EXPECT_TRUE(fs::is_empty(Path("folder")));
    EXPECT_EQ(TypeOf(Path("socket")), fs::file_type::socket);
    EXPECT_EQ(TypeOf(Path("to-pipe")), fs::file_type::symlink);
    EXPECT_EQ(TypeOf(Path("to-folder")), fs::file_type::symlink);
    EXPECT_EQ(Entries(dir.path()), before);  // nothing new, nothing left behind
}

TEST_F(FileReplaceTest, ALinkIsFollowedToItsFileAndKept) {
    fs::create_directory(Path("real"));
    struct Case {
        const char* what;
        std::string link;  // what the link holds
        fs::path file;     // the file it leads to in the end
        bool file_exists;
    };
    const Case cases[] = {
        {"relative", "real/site.cfg", Path("real/site.cfg"), true},
        {"absolute", Path("real/site.cfg").string(), Path("real/site.cfg"), true},
        {"through another link", "second", Path("real/site.cfg"), true},
        {"to a file not made yet", "real/new.cfg", Path("real/new.cfg"), false},
    };
    fs::create_symlink("real/site.cfg", Path("second"));
    for (const Writer& writer : Writers()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(writer.name) + ", " + c.what);
            fs::remove(Path("real/new.cfg"));
            WriteBytes(Path("real/site.cfg"), {1, 2, 3});
            fs::remove(Path("link.cfg"));
            fs::create_symlink(c.link, Path("link.cfg"));

            const FileResult saved = writer.save(Path("link.cfg").string());
            ASSERT_TRUE(saved.ok) << saved.error;
            EXPECT_EQ(TypeOf(Path("link.cfg")), fs::file_type::symlink);
            EXPECT_EQ(fs::read_symlink(Path("link.cfg")).string(), c.link);
            EXPECT_EQ(TypeOf(c.file), fs::file_type::regular);
            EXPECT_TRUE(writer.wrote(c.file));
            if (!c.file_exists) {
                EXPECT_EQ(ReadBytes(Path("real/site.cfg")), (std::vector<uint8_t>{1, 2, 3}));
            }
            EXPECT_EQ(Entries(Path("real")).size(), c.file_exists ? 1u : 2u);
            EXPECT_EQ(Entries(dir.path()),
                      (std::vector<std::string>{"link.cfg", "real", "second"}));
        }
    }
}

TEST_F(FileReplaceTest, TheReplacedFileKeepsItsModeAndOwner) {
    // Root can give the old file another owner; anyone else keeps its own,
    // which must stay as well.
    const bool other_owner = ::geteuid() == 0;
    for (const Writer& writer : Writers()) {
        for (mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0604}, mode_t{0660}}) {
            SCOPED_TRACE(std::string(writer.name) + ", mode " + std::to_string(mode));
            const fs::path file = Path("kept");
            WriteBytes(file, {9, 9});
            ASSERT_EQ(::chmod(file.c_str(), mode), 0);
            if (other_owner) {
                ASSERT_EQ(::chown(file.c_str(), 12345, 23456), 0);
            }
            struct stat old {};
            ASSERT_EQ(::stat(file.c_str(), &old), 0);

            const FileResult saved = writer.save(file.string());
            ASSERT_TRUE(saved.ok) << saved.error;
            EXPECT_TRUE(writer.wrote(file));
            struct stat now {};
            ASSERT_EQ(::stat(file.c_str(), &now), 0);
            EXPECT_NE(now.st_ino, old.st_ino);  // a new file took its place
            EXPECT_EQ(now.st_mode & 07777, mode);
            EXPECT_EQ(now.st_uid, old.st_uid);
            EXPECT_EQ(now.st_gid, old.st_gid);
        }
    }
}

TEST_F(FileReplaceTest, ANewFileTakesTheModeOfAnyNewFile) {
    for (mode_t mask : {mode_t{022}, mode_t{077}}) {
        SCOPED_TRACE(mask);
        const mode_t saved_mask = ::umask(mask);
        const FileResult saved = ReplaceFileContent(Path("new").string(), kCsv);
        ::umask(saved_mask);
        ASSERT_TRUE(saved.ok) << saved.error;
        EXPECT_EQ(ModeOf(Path("new")), 0666 & ~mask);
        fs::remove(Path("new"));
    }
}

TEST_F(FileReplaceTest, TemporaryFilesThatKilledSavesLeftAreRemoved) {
    fs::create_directory(Path("real"));
    fs::create_symlink("real/site.cfg", Path("link.cfg"));
    // A save that still runs holds a lock on its temporary file.
    WriteBytes(Path("real/.site.cfg.0000beef.tmp"), {7});
    const int running = ::open(Path("real/.site.cfg.0000beef.tmp").c_str(), O_RDONLY);
    ASSERT_GE(running, 0);
    ASSERT_EQ(::flock(running, LOCK_EX | LOCK_NB), 0);
    const std::vector<std::string> kept = {
        ".site.cfg.0000beef.tmp",   // the running save's
        ".other.cfg.1a2b3c4d.tmp",  // another file's
        ".site.cfg.tmp",            // not a name a save gives
        ".site.cfg.1A2B3C4D.tmp",   // nor this
        "site.cfg.1a2b3c4d.tmp",    // nor this
    };
    const std::vector<std::string> left = {".site.cfg.1a2b3c4d.tmp", ".site.cfg.ffffffff.tmp"};
    for (const std::string& name : kept)
        if (!fs::exists(Path("real") / name)) WriteBytes(Path("real") / name, {7});
    for (const std::string& name : left)
        WriteBytes(Path("real") / name, {7});

    for (const Writer& writer : Writers()) {
        SCOPED_TRACE(writer.name);
        for (const std::string& name : left) {
            if (!fs::exists(Path("real") / name)) WriteBytes(Path("real") / name, {7});
        }
        const FileResult saved = writer.save(Path("link.cfg").string());
        ASSERT_TRUE(saved.ok) << saved.error;
        EXPECT_TRUE(writer.wrote(Path("real/site.cfg")));
        std::vector<std::string> expected = kept;
        expected.push_back("site.cfg");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Entries(Path("real")), expected);
    }
    ::close(running);
}

}  // namespace
}  // namespace qavo
