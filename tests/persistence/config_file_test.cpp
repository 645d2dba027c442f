// The configuration file: five blocks end to end, saved so that an existing
// file is only ever replaced by a complete one, and imported whole or not at
// all.
#include "persistence/config_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "db_test_util.h"
#include "file_test_util.h"

namespace qavo {
namespace {

using testing::Entries;
using testing::FileSizeLimit;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// Every block filled with a pattern of its own, so that a byte in the wrong
// block or at the wrong offset shows.
ParamImage Patterned(uint8_t seed) {
    // Each byte is seed + id*37 + i*7 + (i>>8), modulo 256. For example, seed 1, block 1, byte 2
    // gives 1+37+14+0 = 52. The i>>8 term shifts each 256-byte run, so the i*7 cycle does not
    // repeat identically.
    ParamImage image;
    for (unsigned id = 0; id < kBlockCount; ++id) {
        auto block = image.Block(id);
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<uint8_t>(seed + id * 37 + i * 7 + (i >> 8));
    }
    return image;
}

// Builds the expected file contents by appending the given blocks in the order listed.
std::vector<uint8_t> Concat(const ParamImage& image, std::initializer_list<unsigned> ids) {
    std::vector<uint8_t> out;
    for (unsigned id : ids) {
        auto block = image.Block(id);
        out.insert(out.end(), block.begin(), block.end());
    }
    return out;
}

// Each test gets a fresh temporary directory, and Path names a file inside it.
class ConfigFileTest : public ::testing::Test {
  protected:
    std::filesystem::path Path(const std::string& name) const { return dir.path() / name; }
    TempDir dir;
};

TEST_F(ConfigFileTest, SavedFileIsTheFiveBlocksInFileOrder) {
    const ParamImage image = Patterned(1);
    const auto file = Path("site.cfg");
    const FileResult saved = SaveConfigFile(image, file.string());
    ASSERT_TRUE(saved.ok) << saved.error;
    const auto bytes = ReadBytes(file);
    // The five blocks together take 51320 bytes, the one size a configuration file may have.
    EXPECT_EQ(bytes.size(), 51320u);
    // fire_alarm, equipment, groups, audio_priority, paging; no reserved block.
    EXPECT_EQ(bytes, Concat(image, {2, 0, 4, 5, 1}));
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"site.cfg"});
}

TEST_F(ConfigFileTest, ImportOfASavedFileGivesTheSameImage) {
    const ParamImage original = Patterned(3);
    const auto file = Path("site.cfg");
    ASSERT_TRUE(SaveConfigFile(original, file.string()).ok);

    // Importing into a copy of the source must give exactly the source back.
    ParamImage same = original;
    FileResult back = ImportConfigFile(file.string(), same);
    ASSERT_TRUE(back.ok) << back.error;
    EXPECT_EQ(same, original);

    // Into another image: every block but the reserved one comes from the file.
    ParamImage other = Patterned(90);
    const ParamImage before = other;
    back = ImportConfigFile(file.string(), other);
    ASSERT_TRUE(back.ok);
    for (unsigned id : {0u, 1u, 2u, 4u, 5u}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(std::ranges::equal(other.Block(id), original.Block(id)));
    }
    // The reserved block is not in the file, so import leaves the target's own reserved bytes
    // untouched.
    EXPECT_TRUE(std::ranges::equal(other.Block(kReservedBlock), before.Block(kReservedBlock)));
}

// Random bytes of `size`, the same for the same seed.
std::vector<uint8_t> Noise(size_t size, unsigned seed) {
    // An xorshift32 stream (shifts 13, 17, 5) that keeps the low byte of each state. The same seed
    // always gives the same bytes.
    std::vector<uint8_t> bytes(size);
    uint32_t x = 2463534242u + seed;
    for (uint8_t& b : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<uint8_t>(x);
    }
    return bytes;
}

TEST_F(ConfigFileTest, AFileThatIsNotExactlyOneConfigurationChangesNothing) {
    const std::vector<uint8_t> whole = EncodeConfigFile(Patterned(5));
    std::vector<uint8_t> doubled = whole;
    doubled.insert(doubled.end(), whole.begin(), whole.end());
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // Every case is rejected on its length alone: too short, one byte off either way, or longer.
    // Each must set not_a_configuration and return no bytes.
    const Case cases[] = {
        {"empty", {}},
        {"one byte", {0x5A}},
        {"100 random bytes", Noise(100, 1)},
        {"3800 bytes of a configuration", {whole.begin(), whole.begin() + 3800}},
        {"one byte short", {whole.begin(), whole.end() - 1}},
        {"one byte more",
         [&] {
             // 51321 bytes: a whole configuration plus one zero.
             auto b = whole;
             b.push_back(0);
             return b;
         }()},
        {"twice as long", doubled},
        {"random, one configuration and more", Noise(kConfigFileSize + 5000, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case reuses one name, and WriteBytes replaces its contents.
        const auto file = Path("other.cfg");
        WriteBytes(file, c.bytes);
        ParamImage image = Patterned(200);
        const ParamImage before = image;
        const ConfigFileBytes read = ReadConfigFile(file.string());
        EXPECT_FALSE(read.result.ok);
        EXPECT_TRUE(read.not_a_configuration);
        EXPECT_TRUE(read.bytes.empty());
        const FileResult got = ImportConfigFile(file.string(), image);
        EXPECT_FALSE(got.ok);
        // The message quotes the file's actual size. An empty file, for example, reads "it holds 0
        // bytes".
        EXPECT_EQ(got.error, file.string() + " is not a configuration file: it holds " +
                                 std::to_string(c.bytes.size()) +
                                 " bytes, a configuration holds 51320.");
        EXPECT_EQ(image, before);
    }
}

TEST_F(ConfigFileTest, AHugeFileIsRefusedByItsSizeWithoutBeingRead) {
    // A gigabyte of zeros that takes no room on the disk: reading it would
    // take long; its size alone refuses it.
    const auto file = Path("huge.cfg");
    WriteBytes(file, {});
    // The file is extended to 2^30 bytes without writing them. The expected error quotes that
    // size, 1073741824.
    std::filesystem::resize_file(file, uint64_t{1} << 30);
    ParamImage image = Patterned(9);
    const ParamImage before = image;
    const FileResult got = ImportConfigFile(file.string(), image);
    EXPECT_EQ(got.error, file.string() +
                             " is not a configuration file: it holds 1073741824 bytes, a "
                             "configuration holds 51320.");
    EXPECT_EQ(image, before);
}

TEST_F(ConfigFileTest, OnlyExactlyOneConfigurationIsApplied) {
    const ParamImage source = Patterned(13);
    const std::vector<uint8_t> whole = EncodeConfigFile(source);
    // ApplyConfigFile works on bytes already in memory. resize either truncates or pads with 0xEE,
    // giving 0, 3800, 51319 and 51321 bytes, and each must fail without touching the image.
    for (size_t size : {size_t{0}, size_t{3800}, whole.size() - 1, whole.size() + 1}) {
        SCOPED_TRACE(size);
        std::vector<uint8_t> bytes = whole;
        bytes.resize(size, 0xEE);
        ParamImage image = Patterned(150);
        const ParamImage before = image;
        EXPECT_FALSE(ApplyConfigFile(bytes, image));
        EXPECT_EQ(image, before);
    }
    ParamImage image = Patterned(150);
    EXPECT_TRUE(ApplyConfigFile(whole, image));
    // Encoding the applied image reproduces the input exactly, so apply and encode round-trip the
    // saved blocks.
    EXPECT_EQ(EncodeConfigFile(image), whole);
}

TEST_F(ConfigFileTest, NameIsUsedExactlyAsGiven) {
    // The save adds no extension: the file is named exactly "backup".
    ASSERT_TRUE(SaveConfigFile(Patterned(1), Path("backup").string()).ok);
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"backup"});
    EXPECT_EQ(ReadBytes(Path("backup")).size(), 51320u);
}

TEST_F(ConfigFileTest, SavingOverAnExistingFileReplacesIt) {
    // The old 70000-byte file is longer than a configuration. Equal bytes afterwards show that no
    // tail of it survives.
    WriteBytes(Path("site.cfg"), std::vector<uint8_t>(70000, 0x11));
    const ParamImage image = Patterned(17);
    ASSERT_TRUE(SaveConfigFile(image, Path("site.cfg").string()).ok);
    EXPECT_EQ(ReadBytes(Path("site.cfg")), EncodeConfigFile(image));
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"site.cfg"});
}

TEST_F(ConfigFileTest, FailedSaveKeepsTheOldFileAndLeavesNothingBehind) {
    const std::vector<uint8_t> old(1234, 0x42);
    WriteBytes(Path("site.cfg"), old);
    WriteBytes(Path("plain"), {1, 2, 3});
    std::filesystem::create_directory(Path("folder.cfg"));

    struct Case {
        const char* what;
        std::filesystem::path target;
        rlim_t size_limit;  // 0: none
    };
    const Case cases[] = {
        // The disk refuses the bytes half-way (file size limit).
        {"write fails", Path("site.cfg"), 1000},
        // A directory is never replaced.
        {"a directory", Path("folder.cfg"), 0},
        // No file can be made under a regular file.
        {"create fails", Path("plain") / "site.cfg", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileResult saved;
        {
            // The optional is destroyed at the end of this block, before the checks below read
            // files back.
            std::optional<FileSizeLimit> limit;
            if (c.size_limit) {
                limit.emplace(c.size_limit);
                ASSERT_TRUE(limit->active());
            }
            saved = SaveConfigFile(Patterned(21), c.target.string());
        }
        EXPECT_FALSE(saved.ok);
        // Whatever the failure, the error message must name the target path.
        EXPECT_NE(saved.error.find(c.target.string()), std::string::npos) << saved.error;
        EXPECT_EQ(ReadBytes(Path("site.cfg")), old);
        EXPECT_TRUE(std::filesystem::is_directory(Path("folder.cfg")));
        EXPECT_TRUE(std::filesystem::is_empty(Path("folder.cfg")));
        // Only the three entries made during setup remain, so a failed save leaves no partial or
        // temporary file.
        EXPECT_EQ(Entries(dir.path()),
                  (std::vector<std::string>{"folder.cfg", "plain", "site.cfg"}));
    }
}

TEST_F(ConfigFileTest, FileThatCannotBeReadIsAnErrorAndChangesNothing) {
    std::filesystem::create_directory(Path("folder.cfg"));
    // mkfifo makes a named pipe, which is neither a regular file nor missing.
    ASSERT_EQ(mkfifo(Path("pipe.cfg").c_str(), 0600), 0);
    for (const auto& file : {Path("missing.cfg"), Path("folder.cfg"), Path("pipe.cfg")}) {
        SCOPED_TRACE(file);
        ParamImage image = Patterned(23);
        const ParamImage before = image;
        const ConfigFileBytes read = ReadConfigFile(file.string());
        // Being unreadable is a read error, not a size mismatch, so not_a_configuration stays
        // false.
        EXPECT_FALSE(read.not_a_configuration);
        const FileResult got = ImportConfigFile(file.string(), image);
        EXPECT_FALSE(got.ok);
        EXPECT_NE(got.error.find(file.string()), std::string::npos) << got.error;
        EXPECT_EQ(image, before);
    }
}

}  // namespace
}  // namespace qavo
