// Where the console finds its database: the working folder's when it holds
// one, else the data folder's, made when missing.
#include "persistence/data_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "db_test_util.h"

namespace qavo::testing {
namespace {

namespace fs = std::filesystem;

EnvironmentLookup Env(std::map<std::string, std::string> values) {
    return [values](const char* name) -> std::optional<std::string> {
        auto it = values.find(name);
        if (it == values.end()) return std::nullopt;
        return it->second;
    };
}

void Touch(const fs::path& file) {
    std::ofstream(file) << "x";
}

TEST(DatabaseDataFolder, TheWorkingFoldersDatabaseWinsElseTheDataFolderIsMade) {
    TempDir dir;
    const fs::path work = dir.path() / "site";
    const fs::path home = dir.path() / "home";
    const fs::path data = dir.path() / "data";
    fs::create_directories(work);
    fs::create_directories(home);

    // Started from the menu: the data folder, made on the way.
    DatabaseLocation chosen = ChooseDatabaseLocation(
        work, Env({{"XDG_DATA_HOME", data.string()}, {"HOME", home.string()}}));
    EXPECT_EQ(chosen.path, data / "qavo-console" / "qavo900.db");
    EXPECT_EQ(chosen.error, "");
    EXPECT_TRUE(fs::is_directory(data / "qavo-console"));

    // No XDG_DATA_HOME, or a relative one: under HOME.
    for (auto env : {Env({{"HOME", home.string()}}),
                     Env({{"XDG_DATA_HOME", "relative/data"}, {"HOME", home.string()}})}) {
        chosen = ChooseDatabaseLocation(work, env);
        EXPECT_EQ(chosen.path, home / ".local" / "share" / "qavo-console" / "qavo900.db");
        EXPECT_EQ(chosen.error, "");
    }
    EXPECT_FALSE(fs::exists("relative"));

    // A site's folder that holds a database keeps it, as before.
    Touch(work / "qavo900.db");
    chosen = ChooseDatabaseLocation(work, Env({{"XDG_DATA_HOME", data.string()}}));
    EXPECT_EQ(chosen.path, work / "qavo900.db");
    EXPECT_EQ(chosen.error, "");
}

// The data folder holds the journal and the accounts: its owner's alone,
// made so when new, closed (and said once) when it was open to others.
TEST(DatabaseDataFolder, TheDataFolderIsItsOwnersAlone) {
    TempDir dir;
    const fs::path data = dir.path() / "data";
    const fs::path folder = data / "qavo-console";
    const auto env = Env({{"XDG_DATA_HOME", data.string()}});
    auto mode = [&] { return fs::status(folder).permissions() & fs::perms::all; };

    DatabaseLocation chosen = ChooseDatabaseLocation(dir.path(), env);
    EXPECT_EQ(chosen.tightened, "");
    EXPECT_EQ(mode(), fs::perms::owner_all);

    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    chosen = ChooseDatabaseLocation(dir.path(), env);
    EXPECT_EQ(chosen.error, "");
    EXPECT_EQ(chosen.tightened, folder.string() +
                                    " could be read by other users of this PC; it is now its "
                                    "owner's alone.");
    EXPECT_EQ(mode(), fs::perms::owner_all);

    // Said once: the next start finds it closed.
    EXPECT_EQ(ChooseDatabaseLocation(dir.path(), env).tightened, "");
}

TEST(DatabaseDataFolder, AFolderThatCannotBeUsedFallsBackToTheWorkingFolderWithTheReason) {
    TempDir dir;
    const fs::path blocker = dir.path() / "file";
    Touch(blocker);
    struct Case {
        const char* name;
        EnvironmentLookup env;
        const char* error_part;
    };
    const Case cases[] = {
        {"nothing set", Env({}), "neither XDG_DATA_HOME nor HOME is set"},
        {"a file in the way", Env({{"XDG_DATA_HOME", blocker.string()}}), "file/qavo-console"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DatabaseLocation chosen = ChooseDatabaseLocation(dir.path(), c.env);
        EXPECT_EQ(chosen.path, dir.path() / "qavo900.db");
        EXPECT_NE(chosen.error.find(c.error_part), std::string::npos) << chosen.error;
    }
}

}  // namespace
}  // namespace qavo::testing
