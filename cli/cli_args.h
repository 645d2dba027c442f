#pragma once

// The command line of qavo-cli: what it asks for, read without touching
// the network, the database or any file.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qavo::cli {

// The exit status of qavo-cli.
inline constexpr int kExitDone = 0;
inline constexpr int kExitNoAnswer = 1;     // the host did not answer, or the link failed
inline constexpr int kExitBadInput = 2;     // bad arguments, or a file that cannot be used
inline constexpr int kExitPartWritten = 3;  // the host took part of a restore, then stopped

enum class Command { kStatus, kLog, kBackup, kRestore, kDiff, kSetClock };

// The host's IPv4 address (first octet most significant) and UDP port.
struct HostAddress {
    uint32_t address = 0;
    uint16_t port = 0;
    friend bool operator==(const HostAddress&, const HostAddress&) = default;
};

struct CliRequest {
    Command command = Command::kStatus;
    std::string file;                      // backup, restore and diff
    bool json = false;                     // status
    std::optional<std::string> csv_file;   // log
    std::optional<std::string> xlsx_file;  // log
    std::optional<HostAddress> host;
    std::optional<uint16_t> local_port;
    std::optional<std::chrono::milliseconds> timeout;
    friend bool operator==(const CliRequest&, const CliRequest&) = default;
};

struct ParsedArgs {
    enum class Action { kRun, kHelp, kVersion, kError };
    Action action = Action::kError;
    CliRequest request;  // kRun
    std::string error;   // kError: one line, without the program name
};

// Reads the arguments after the program name. Options may come before or
// after the command; "--NAME=VALUE" is taken as well as "--NAME VALUE", and
// "--" ends the options. --help and --version win over a missing or
// incomplete command, not over an argument that is wrong.
ParsedArgs ParseArgs(const std::vector<std::string>& args);

// "a.b.c.d:PORT", four decimal octets and a port from 1 to 65535.
std::optional<HostAddress> ParseHostAddress(std::string_view text);

// The name of a command as typed.
std::string_view CommandName(Command command);

// The text of --help.
std::string Usage();

}  // namespace qavo::cli
