/*
 * Chooses where the console's database file lives and keeps the data folder to its owner.
 * ChooseDatabaseLocation prefers a file already in the working folder. Otherwise it asks
 * ConsoleDataFolder, which reads variables through the given lookup so the environment can be
 * replaced, and creates that folder when missing. On any failure it falls back to the working
 * folder and gives the reason. KeepToOwner reports any permission change as text for the operator.
 */
#include "persistence/data_folder.h"

#include <cstdlib>
#include <system_error>

#include "persistence/db_schema.h"

namespace qavo {

EnvironmentLookup ProcessEnvironment() {
    // getenv runs at each call of the lambda, so later changes to the environment are seen.
    return [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        if (value == nullptr) return std::nullopt;
        return std::string(value);
    };
}

std::optional<std::filesystem::path> ConsoleDataFolder(const EnvironmentLookup& env) {
    // A relative XDG_DATA_HOME is invalid and is ignored, as the base
    // directory rules say.
    if (auto data = env("XDG_DATA_HOME"); data && std::filesystem::path(*data).is_absolute()) {
        return std::filesystem::path(*data) / "qavo-console";
    }
    // An empty HOME counts as unset; an empty XDG_DATA_HOME is not absolute, so it falls through
    // too.
    if (auto home = env("HOME"); home && !home->empty()) {
        return std::filesystem::path(*home) / ".local" / "share" / "qavo-console";
    }
    return std::nullopt;
}

DatabaseLocation ChooseDatabaseLocation(const std::filesystem::path& working,
                                        const EnvironmentLookup& env) {
    const std::filesystem::path here = working / kDatabaseFileName;
    std::error_code error;
    // A failed existence check counts as no file, and the data folder is tried.
    if (std::filesystem::exists(here, error)) return {here, "", ""};

    const std::optional<std::filesystem::path> folder = ConsoleDataFolder(env);
    if (!folder) return {here, "neither XDG_DATA_HOME nor HOME is set", ""};
    // Taken before creation, so only a folder made by this call gets its mode replaced outright.
    const bool existed = std::filesystem::exists(*folder, error);
    std::filesystem::create_directories(*folder, error);
    if (error || !std::filesystem::is_directory(*folder)) {
        return {
            here,
            folder->string() + ": " + (error ? error.message() : std::string("not a directory")),
            ""};
    }
    // The folder holds the operator journal and the accounts: nobody else
    // on the PC reads it. A folder made now is so from the start; one that
    // was open to others is closed and said.
    if (!existed) {
        std::filesystem::permissions(*folder, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace, error);
        return {*folder / kDatabaseFileName, "", ""};
    }
    return {*folder / kDatabaseFileName, "", KeepToOwner(*folder)};
}

std::string KeepToOwner(const std::filesystem::path& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    // A missing path or a failed status returns empty, the same as an already private one.
    if (error || !fs::exists(status)) return "";
    constexpr fs::perms kOthers = fs::perms::group_all | fs::perms::others_all;
    // Mode 0755 masked by 0077 gives 0055, so group and others lose those bits, leaving 0700; a
    // 0700 path returns here untouched.
    if ((status.permissions() & kOthers) == fs::perms::none) return "";
    fs::permissions(path, kOthers, fs::perm_options::remove, error);
    if (error) {
        return path.string() +
               " can be read by other users of this PC and could not be made "
               "its owner's alone: " +
               error.message();
    }
    return path.string() + " could be read by other users of this PC; it is now its owner's alone.";
}

}  // namespace qavo
