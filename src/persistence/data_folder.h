#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace qavo {

// Where the console keeps its database file.
struct DatabaseLocation {
    std::filesystem::path path;
    // Why the data folder could not be used (the working folder is used
    // instead); empty when all went well.
    std::string error;
    // The data folder was open to other users of the PC and is now its
    // owner's alone (KeepToOwner); empty otherwise.
    std::string tightened;
};

// Keeps `path` (a folder or a file) to its owner: any permission of the
// group or of others is taken away, the owner's stay. What was done, for the
// operator ("... could be read by other users of this PC; it is now its
// owner's alone."), or why it could not be done; empty when the path was
// already its owner's alone or does not exist.
std::string KeepToOwner(const std::filesystem::path& path);

// Reads an environment variable; none when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;
EnvironmentLookup ProcessEnvironment();

// The console's data folder: $XDG_DATA_HOME/qavo-console, or
// $HOME/.local/share/qavo-console when XDG_DATA_HOME is not set or not an
// absolute path; none when neither can be read.
std::optional<std::filesystem::path> ConsoleDataFolder(const EnvironmentLookup& env);

// The database the console opens. A working folder that holds a
// qavo900.db keeps using it, as the console always has (started from a
// terminal in a site's folder). Otherwise (started from the menu) the data
// folder's qavo900.db, the folder created when missing, so that the same
// file is found again at every start. When the data folder can be neither
// found nor created, the working folder's, with the reason.
DatabaseLocation ChooseDatabaseLocation(const std::filesystem::path& working,
                                        const EnvironmentLookup& env);

}  // namespace qavo
