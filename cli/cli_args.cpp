/*
 * Turns the words after the program name into a CliRequest or a one-line error, touching nothing
 * outside its arguments. ParseArgs reads the arguments in one pass, sorting them into flags,
 * options with values and operands. Afterwards it looks up the first operand in kCommands, which
 * also says whether a FILE operand must follow, and checks which options belong to which command.
 * ParseDecimal supplies the bounded number check shared by ports, the timeout and address octets,
 * and Error builds every kError result.
 */
#include "cli_args.h"

#include <array>
#include <charconv>

namespace qavo::cli {

namespace {

// The 3600000 also appears in the --timeout error text and in Usage, so change all three together.
constexpr uint32_t kMaxTimeoutMs = 3600000;  // an hour

// takes_file means operands[1] is the command's FILE, and only then may two operands be given.
struct CommandInfo {
    Command command;
    std::string_view name;
    bool takes_file;
};
// FindCommand and CommandName both scan this table and take the first match. A command left out
// here is unknown to ParseArgs and prints as "?".
constexpr std::array<CommandInfo, 6> kCommands = {{
    {Command::kStatus, "status", false},
    {Command::kLog, "log", false},
    {Command::kBackup, "backup", true},
    {Command::kRestore, "restore", true},
    {Command::kDiff, "diff", true},
    {Command::kSetClock, "set-clock", false},
}};

// The match is exact and case-sensitive, and nullptr means the name is not a command.
const CommandInfo* FindCommand(std::string_view name) {
    for (const CommandInfo& info : kCommands) {
        if (info.name == name) return &info;
    }
    return nullptr;
}

// Decimal digits only, at most `max`.
std::optional<uint32_t> ParseDecimal(std::string_view text, uint32_t max) {
    // Ten digits at most keeps the value within uint64_t (9999999999 fits), so from_chars cannot
    // overflow. Leading zeros count toward the ten, so "0000065535" still passes with max 65535.
    if (text.empty() || text.size() > 10) return std::nullopt;
    // from_chars would stop at the first non-digit and read "12ab" as 12. This loop rejects the
    // whole text instead, including signs and spaces.
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    uint64_t value = 0;
    // The checks above guarantee a full successful parse, so the result of from_chars is not
    // inspected.
    std::from_chars(text.data(), text.data() + text.size(), value);
    if (value > max) return std::nullopt;
    return static_cast<uint32_t>(value);
}

// The request is left default, and callers read only the action and error of a kError result.
ParsedArgs Error(std::string text) {
    ParsedArgs parsed;
    parsed.action = ParsedArgs::Action::kError;
    parsed.error = std::move(text);
    return parsed;
}

}  // namespace

std::string_view CommandName(Command command) {
    for (const CommandInfo& info : kCommands) {
        if (info.command == command) return info.name;
    }
    return "?";
}

std::optional<HostAddress> ParseHostAddress(std::string_view text) {
    const size_t colon = text.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    std::string_view address = text.substr(0, colon);
    const auto port = ParseDecimal(text.substr(colon + 1), 65535);
    if (!port || *port == 0) return std::nullopt;
    uint32_t value = 0;
    for (int octet = 0; octet < 4; ++octet) {
        const size_t dot = address.find('.');
        // The first three octets must be followed by a dot and the fourth must not. So "1.2.3"
        // fails at octet 2, for want of a dot, and "1.2.3.4.5" fails at octet 3, which still has
        // one.
        if ((octet < 3) != (dot != std::string_view::npos)) return std::nullopt;
        const std::string_view digits = address.substr(0, dot);
        // Without this check "0255" would pass as 255; an empty octet, as in "1..2.3.4", fails in
        // ParseDecimal.
        if (digits.size() > 3) return std::nullopt;
        const auto number = ParseDecimal(digits, 255);
        if (!number) return std::nullopt;
        // Each shift moves earlier octets up a byte, so the first octet ends up most significant.
        value = (value << 8) | *number;
        address = dot == std::string_view::npos ? std::string_view{} : address.substr(dot + 1);
    }
    return HostAddress{value, static_cast<uint16_t>(*port)};
}

ParsedArgs ParseArgs(const std::vector<std::string>& args) {
    CliRequest request;
    bool help = false;
    bool version = false;
    bool options_ended = false;
    std::vector<std::string> operands;

    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" and the empty string count as operands, as does everything after "--".
        if (options_ended || arg.size() < 2 || arg[0] != '-') {
            operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            options_ended = true;
            continue;
        }
        if (arg == "-h" || arg == "--help") {
            help = true;
            continue;
        }
        if (arg == "-V" || arg == "--version") {
            version = true;
            continue;
        }
        if (arg == "--json") {
            if (request.json) return Error("--json is given twice");
            request.json = true;
            continue;
        }
        // The options with a value.
        std::string name = arg;
        std::optional<std::string> value;
        // Only long options are split at '='. A short "-x=1" stays whole and is reported as an
        // unknown option, and "--json=x" reaches the check just below.
        if (const size_t equals = arg.find('='); arg.starts_with("--") && equals != arg.npos) {
            name = arg.substr(0, equals);
            value = arg.substr(equals + 1);
        }
        if (name == "--json") return Error("--json takes no value");
        if (name != "--host" && name != "--port" && name != "--timeout" && name != "--csv" &&
            name != "--xlsx") {
            return Error("unknown option " + name);
        }
        // The next argument is taken as the value even if it starts with '-'. So "--host --json"
        // tries to read "--json" as an address, and ++i keeps that argument from being read again.
        if (!value) {
            if (i + 1 >= args.size()) return Error(name + " needs a value");
            value = args[++i];
        }
        if (name == "--host") {
            if (request.host) return Error("--host is given twice");
            request.host = ParseHostAddress(*value);
            if (!request.host) {
                return Error("--host takes ADDRESS:PORT (such as 192.168.99.8:16888), not '" +
                             *value + "'");
            }
        } else if (name == "--port") {
            if (request.local_port) return Error("--port is given twice");
            const auto port = ParseDecimal(*value, 65535);
            // Unlike the host's port, 0 is accepted here and asks for any free local port.
            if (!port) return Error("--port takes a number from 0 to 65535, not '" + *value + "'");
            request.local_port = static_cast<uint16_t>(*port);
        } else if (name == "--timeout") {
            if (request.timeout) return Error("--timeout is given twice");
            const auto ms = ParseDecimal(*value, kMaxTimeoutMs);
            if (!ms || *ms == 0) {
                return Error("--timeout takes milliseconds from 1 to 3600000, not '" + *value +
                             "'");
            }
            request.timeout = std::chrono::milliseconds(*ms);
        } else {
            // --csv and --xlsx share one branch through a reference to whichever field the name
            // selects.
            std::optional<std::string>& file =
                name == "--csv" ? request.csv_file : request.xlsx_file;
            if (file) return Error(name + " is given twice");
            // This catches "--csv=" and "--csv ''", which would otherwise name no file.
            if (value->empty()) return Error(name + " needs a file name");
            file = *value;
        }
    }

    ParsedArgs parsed;
    // Checked only after the whole loop, so an invalid option still wins. --help beats --version
    // when both are given.
    if (help || version) {
        parsed.action = help ? ParsedArgs::Action::kHelp : ParsedArgs::Action::kVersion;
        return parsed;
    }
    if (operands.empty()) return Error("no command given");
    const CommandInfo* info = FindCommand(operands[0]);
    if (info == nullptr) return Error("unknown command '" + operands[0] + "'");
    request.command = info->command;
    const std::string command(info->name);
    if (info->takes_file) {
        if (operands.size() < 2) return Error(command + " needs a FILE");
        // An empty argument reaches the operands, since it is shorter than two characters.
        if (operands[1].empty()) return Error(command + " needs a FILE, not an empty name");
        request.file = operands[1];
    }
    // The message names the first extra operand: operands[2] for FILE commands, operands[1]
    // otherwise.
    if (operands.size() > (info->takes_file ? 2u : 1u)) {
        return Error("unexpected argument '" + operands[info->takes_file ? 2 : 1] + "' after " +
                     command);
    }
    if (request.json && request.command != Command::kStatus) {
        return Error("--json is an option of status, not of " + command);
    }
    if ((request.csv_file || request.xlsx_file) && request.command != Command::kLog) {
        // When both --csv and --xlsx are given, the message names --csv.
        return Error(std::string(request.csv_file ? "--csv" : "--xlsx") +
                     " is an option of log, not of " + command);
    }
    parsed.action = ParsedArgs::Action::kRun;
    parsed.request = std::move(request);
    return parsed;
}

// The exit statuses listed here are the values kExitDone through kExitPartWritten in cli_args.h.
std::string Usage() {
    return R"(Usage: qavo-cli [OPTIONS] COMMAND [ARGS]
Reads and sets the QAVO emergency voice-alarm host from the command line,
for building-management systems and scripts.

Commands:
  status [--json]        the state of every host and paging console
  log [--csv FILE] [--xlsx FILE]
                         the host's event log: ID, CALENDAR, LOG TYPE and
                         DETAILED, tab-separated on standard output, or
                         into a CSV file and/or an Excel workbook
  backup FILE            saves the host's configuration to FILE (.cfg)
  restore FILE           sends the configuration in FILE to the host
  diff FILE              lists every field that differs between FILE and
                         the host, then "N field(s) differ" or "no difference"
  set-clock              sets the host's clock to this computer's time

Options:
  --host ADDRESS:PORT    the host (default: the console's network settings)
  --port N               this computer's UDP port (default: the console's
                         setting, 16888; 0: any free port)
  --timeout MS           the longest wait for each answer of the host: the
                         acknowledgement of each request (each block read,
                         each chunk written), the status, the log (default:
                         the console's own waits); a write is never cut short
  -h, --help             this text
  -V, --version          the program's version

Without --host the network settings come from the console's database:
qavo900.db in the working folder, else in $XDG_DATA_HOME/qavo-console
(by default ~/.local/share/qavo-console). The database is never created.

Exit status:
  0  done (diff: also when fields differ)
  1  the host did not answer (a time-out, the link or the UDP port failed)
  2  bad arguments, or a file that cannot be read or written, or that
     restore refuses (not one configuration, counts out of range)
  3  restore: the host took part of the configuration and stopped
     answering; it holds a mix of the file and its own (restore again)
)";
}

}  // namespace qavo::cli
