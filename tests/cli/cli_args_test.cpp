/*
 * Checks the command-line front end: ParseArgs turns an argument list into a request to run, help,
 * version or an error text, and RunCli must answer a bad list with kExitBadInput and one line on
 * standard error. PrintTo lets gtest print a CliRequest on one line when two requests differ, and
 * Usage is checked for each word a user needs.
 */
#include "cli_args.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "cli_run.h"

namespace qavo::cli {

// Defined in qavo::cli so gtest finds it by argument-dependent lookup; each unset optional prints
// as "-".
void PrintTo(const CliRequest& r, std::ostream* os) {
    *os << CommandName(r.command) << " file='" << r.file << "' json=" << r.json
        << " csv=" << r.csv_file.value_or("-") << " xlsx=" << r.xlsx_file.value_or("-") << " host="
        << (r.host ? std::to_string(r.host->address) + ":" + std::to_string(r.host->port) : "-")
        << " port=" << (r.local_port ? std::to_string(*r.local_port) : "-")
        << " timeout=" << (r.timeout ? std::to_string(r.timeout->count()) : "-");
}

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using namespace std::chrono_literals;

struct GoodCase {
    std::vector<std::string> args;
    // The whole request is compared, so any field the case leaves unset must stay at its default
    // after parsing.
    CliRequest expected;
};

// A request with just a command and a file, everything else default.
CliRequest Request(Command command, std::string file = {}) {
    CliRequest r;
    r.command = command;
    r.file = std::move(file);
    return r;
}

std::vector<GoodCase> GoodCases() {
    std::vector<GoodCase> cases;
    cases.push_back({{"status"}, Request(Command::kStatus)});
    CliRequest json = Request(Command::kStatus);
    json.json = true;
    cases.push_back({{"--json", "status"}, json});
    CliRequest log = Request(Command::kLog);
    log.csv_file = "events.csv";
    log.xlsx_file = "events.xlsx";
    cases.push_back({{"log", "--csv", "events.csv", "--xlsx=events.xlsx"}, log});
    CliRequest backup = Request(Command::kBackup, "site.cfg");
    backup.host = HostAddress{0x7F000001, 16888};
    // A local port of 0 is a real value here, distinct from no port given.
    backup.local_port = 0;
    backup.timeout = 2500ms;
    // Options may come after the command and take their value as the next argument or after "=".
    cases.push_back(
        {{"backup", "site.cfg", "--host", "127.0.0.1:16888", "--port", "0", "--timeout", "2500"},
         backup});
    CliRequest restore = Request(Command::kRestore, "-odd.cfg");
    restore.host = HostAddress{0x0A010203, 9};
    restore.local_port = 65535;
    // Options may also come before the command, and "--" ends them, so "-odd.cfg" is read as the
    // file.
    cases.push_back({{"--host=10.1.2.3:9", "--port=65535", "restore", "--", "-odd.cfg"}, restore});
    cases.push_back({{"diff", "site.cfg"}, Request(Command::kDiff, "site.cfg")});
    cases.push_back({{"set-clock"}, Request(Command::kSetClock)});
    return cases;
}

TEST(CliArgs, CommandsAndOptionsAreRead) {
    for (const GoodCase& c : GoodCases()) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const ParsedArgs parsed = ParseArgs(c.args);
        // On failure the parser's error text is shown.
        ASSERT_EQ(parsed.action, ParsedArgs::Action::kRun) << parsed.error;
        EXPECT_EQ(parsed.request, c.expected);
    }
}

// Help and version are answered wherever they appear, even with no command or with a command still
// missing its file.
TEST(CliArgs, HelpAndVersionWinOverAMissingCommandOrFile) {
    const struct {
        std::vector<std::string> args;
        ParsedArgs::Action action;
    } cases[] = {
        {{"--help"}, ParsedArgs::Action::kHelp},
        {{"status", "-h"}, ParsedArgs::Action::kHelp},
        {{"restore", "--help"}, ParsedArgs::Action::kHelp},
        {{"-V"}, ParsedArgs::Action::kVersion},
        {{"--version", "log"}, ParsedArgs::Action::kVersion},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        EXPECT_EQ(ParseArgs(c.args).action, c.action);
    }
}

struct BadCase {
    std::vector<std::string> args;
    const char* says;
};

TEST(CliArgs, BadArgumentsExitWithTwoAndOneLine) {
    // Read off the rows: a host needs four parts of 0 to 255, no name, and a port from 1 to 65535;
    // --port accepts 0 to 65535; --timeout takes a plain number above 0 and not above 3600000; an
    // empty file counts as none, and an option given twice is refused.
    const BadCase cases[] = {
        {{}, "no command given"},
        {{"reboot"}, "unknown command 'reboot'"},
        {{"status", "--bogus"}, "unknown option --bogus"},
        {{"-x", "status"}, "unknown option -x"},
        {{"status", "extra"}, "unexpected argument 'extra' after status"},
        {{"backup"}, "backup needs a FILE"},
        {{"restore", ""}, "restore needs a FILE"},
        {{"diff", "a.cfg", "b.cfg"}, "unexpected argument 'b.cfg' after diff"},
        {{"log", "--json"}, "--json is an option of status, not of log"},
        {{"status", "--csv", "x.csv"}, "--csv is an option of log, not of status"},
        {{"backup", "f", "--xlsx", "x.xlsx"}, "--xlsx is an option of log"},
        {{"log", "--csv="}, "--csv needs a file name"},
        {{"status", "--host"}, "--host needs a value"},
        {{"status", "--host", "192.168.99.8"}, "--host takes ADDRESS:PORT"},
        {{"status", "--host", "1.2.3:5"}, "--host takes ADDRESS:PORT"},
        {{"status", "--host", "1.2.3.256:5"}, "--host takes ADDRESS:PORT"},
        {{"status", "--host", "1.2.3.4.5:5"}, "--host takes ADDRESS:PORT"},
        {{"status", "--host", "1.2.3.4:0"}, "--host takes ADDRESS:PORT"},
        {{"status", "--host", "1.2.3.4:65536"}, "--host takes ADDRESS:PORT"},
        {{"status", "--host", "qavo.example:16888"}, "--host takes ADDRESS:PORT"},
        {{"status", "--host", "1.2.3.4:1", "--host", "1.2.3.4:2"}, "--host is given twice"},
        {{"status", "--port", "-1"}, "--port takes a number from 0 to 65535"},
        {{"status", "--port", "65536"}, "--port takes a number from 0 to 65535"},
        {{"status", "--timeout", "0"}, "--timeout takes milliseconds"},
        {{"status", "--timeout", "1s"}, "--timeout takes milliseconds"},
        {{"status", "--timeout", "3600001"}, "--timeout takes milliseconds"},
        {{"--json=yes", "status"}, "--json takes no value"},
        {{"status", "--json", "--json"}, "--json is given twice"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const ParsedArgs parsed = ParseArgs(c.args);
        ASSERT_EQ(parsed.action, ParsedArgs::Action::kError);
        // The error must contain the expected words; it may say more.
        EXPECT_THAT(parsed.error, HasSubstr(c.says));
        // The program says it on one line of standard error, before it
        // looks for a database or opens a socket.
        std::ostringstream out, err;
        // A default context suffices because the bad-input path must return before the context is
        // used.
        CliContext context;  // nothing in it is used
        EXPECT_EQ(RunCli(c.args, out, err, context), kExitBadInput);
        EXPECT_EQ(out.str(), "");
        const std::string said = err.str();
        // The line starts with the program's name and then the same text ParseArgs gave, and the
        // output holds exactly one newline.
        EXPECT_THAT(said, StartsWith("qavo-cli: " + parsed.error));
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1);
    }
}

TEST(CliArgs, UsageNamesEveryCommandOptionAndExitStatus) {
    // Usage must name each command with its file argument, each option with its value name, the
    // database file's name and exit statuses 0, 1 and 2, each written with two spaces on either
    // side.
    const std::string usage = Usage();
    for (const char* word :
         {"status", "--json", "log", "--csv FILE", "--xlsx FILE", "backup FILE", "restore FILE",
          "diff FILE", "set-clock", "--host ADDRESS:PORT", "--port N", "--timeout MS", "--help",
          "--version", "qavo900.db", "Exit status", "  0  ", "  1  ", "  2  "}) {
        EXPECT_THAT(usage, HasSubstr(word));
    }
}

}  // namespace
}  // namespace qavo::cli
