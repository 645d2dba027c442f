#include "persistence/data_folder.h"

#include <cstdlib>
#include <system_error>

#include "persistence/db_schema.h"

namespace qavo {

EnvironmentLookup ProcessEnvironment() {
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
    if (auto home = env("HOME"); home && !home->empty()) {
        return std::filesystem::path(*home) / ".local" / "share" / "qavo-console";
    }
    return std::nullopt;
}

DatabaseLocation ChooseDatabaseLocation(const std::filesystem::path& working,
                                        const EnvironmentLookup& env) {
    const std::filesystem::path here = working / kDatabaseFileName;
    std::error_code error;
    if (std::filesystem::exists(here, error)) return {here, ""};

    const std::optional<std::filesystem::path> folder = ConsoleDataFolder(env);
    if (!folder) return {here, "neither XDG_DATA_HOME nor HOME is set"};
    std::filesystem::create_directories(*folder, error);
    if (error || !std::filesystem::is_directory(*folder)) {
        return {here, folder->string() + ": " +
                          (error ? error.message() : std::string("not a directory"))};
    }
    return {*folder / kDatabaseFileName, ""};
}

}  // namespace qavo
