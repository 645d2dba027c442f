#pragma once

// qavo-cli as a function: the program's main hands it the arguments and
// its standard streams; tests hand it their own.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "persistence/data_folder.h"
#include "platform/timings.h"
#include "platform/udp_socket.h"

namespace qavo::cli {

// What the program takes from the process it runs in.
struct CliContext {
    std::filesystem::path working;     // where a console database is looked for first
    EnvironmentLookup env;             // XDG_DATA_HOME and HOME
    Timings timings;                   // the console's waits and pauses
    std::function<int64_t()> now;      // the PC's clock, seconds since 1970
    SocketFactory* sockets = nullptr;  // nullptr: the system's sockets
};

// The working folder, the environment, the real timings, clock and sockets.
CliContext ProcessContext();

// The database the console would open, never created: qavo900.db in
// `working` when there is one, else in the console's data folder when there
// is one there.
std::optional<std::filesystem::path> FindConsoleDatabase(const std::filesystem::path& working,
                                                         const EnvironmentLookup& env);

// Runs the command line `args` (without the program name): results go to
// `out`, messages to `err`. Returns the exit status (cli_args.h).
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           const CliContext& context);

}  // namespace qavo::cli
