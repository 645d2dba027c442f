// The qavo-cli program itself, run as a child process against the
// simulated host: its exit status, its streams, --help and --version.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>

#include <cstring>

#include "../persistence/file_test_util.h"
#include "cli_args.h"
#include "cli_sim_fixture.h"

// The test's own environment, copied to the child with HOME replaced.
extern char** environ;

namespace qavo::cli {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Runs the program with `args` in `folder`, with HOME set to `home` and
// XDG_DATA_HOME unset; standard input is empty.
CliResult RunProgram(const std::vector<std::string>& args, const std::filesystem::path& folder,
                     const std::filesystem::path& home) {
    // Everything the child needs is made before the fork: after it, the
    // child only redirects and executes.
    std::vector<std::string> words = {QAVO_CLI_PROGRAM};
    // The program path serves both as argv[0] and as the file handed to execve.
    words.insert(words.end(), args.begin(), args.end());
    // argv and envp point into the strings of words and env_words, so these must stay alive until
    // execve; each list ends in the nullptr that execve requires.
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_words = {"HOME=" + home.string()};
    // Every variable is passed on except HOME, which is set above to the test's home, and
    // XDG_DATA_HOME, so the user's own data folders never reach the child.
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::strncmp(*e, "HOME=", 5) != 0 && std::strncmp(*e, "XDG_DATA_HOME=", 14) != 0) {
            env_words.emplace_back(*e);
        }
    }
    std::vector<char*> envp;
    for (std::string& e : env_words)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string out_path = (folder / "stdout.txt").string();
    const std::string err_path = (folder / "stderr.txt").string();
    const std::string dir = folder.string();

    CliResult result;
    const pid_t child = ::fork();
    // The child opens its three streams and enters the folder, then puts them in place as
    // descriptors 0, 1 and 2. On any failure _exit(127) skips the exit handlers and stream buffers
    // inherited from the parent.
    if (child == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0 || ::chdir(dir.c_str()) != 0) ::_exit(127);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    // A failed fork leaves status at -1 and both texts empty.
    if (child < 0) return result;
    int status = 0;
    // Waits again whenever a signal interrupts waitpid.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A program killed by a signal is given as 128 plus the signal number, the way shells report
    // it.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    const auto read = [](const std::string& path) {
        const auto bytes = testing::ReadBytes(path);
        return std::string(bytes.begin(), bytes.end());
    };
    // The files are read only after the child has ended, so they hold everything it wrote.
    result.out = read(out_path);
    result.err = read(err_path);
    return result;
}

// Runs the built program as a child in the fixture's working folder, with the fixture's home,
// against the simulator the fixture started.
class CliProgram : public CliAgainstSimulator {
  protected:
    CliResult Program(const std::vector<std::string>& args) const {
        return RunProgram(args, working, home);
    }
};

TEST_F(CliProgram, HelpAndVersionGoToStandardOutput) {
    const CliResult help = Program({"--help"});
    EXPECT_EQ(help.status, kExitDone);
    EXPECT_EQ(help.out, Usage());
    EXPECT_EQ(help.err, "");

    const CliResult version = Program({"--version"});
    EXPECT_EQ(version.status, kExitDone);
    EXPECT_EQ(version.out, "qavo-cli " QAVO_VERSION "\n");
    EXPECT_EQ(version.err, "");
}

// The port-in-use case asks for the simulator's own port as the local UDP port, which is already
// bound; the backup case uses the --port=0 spelling.
TEST_F(CliProgram, TheExitStatusSaysHowTheCommandEnded) {
    const std::string site = (folder.path() / "site.cfg").string();
    const struct {
        const char* name;
        std::vector<std::string> args;
        bool silent;
        int status;
        std::string out;
        std::string err;
    } cases[] = {
        {"done",
         {"status", "--host", HostArgument(), "--port", "0"},
         false,
         kExitDone,
         "HOST  ",
         ""},
        {"backup done",
         {"backup", site, "--host", HostArgument(), "--port=0"},
         false,
         kExitDone,
         "configuration saved to",
         ""},
        {"silent host",
         {"status", "--host", HostArgument(), "--port", "0"},
         true,
         kExitNoAnswer,
         "",
         "did not answer (reading the parameter blocks)"},
        {"silent host, --timeout",
         {"set-clock", "--timeout", "300", "--host", HostArgument(), "--port", "0"},
         true,
         kExitNoAnswer,
         "",
         "did not answer (setting the clock)"},
        {"port in use",
         {"status", "--host", HostArgument(), "--port", std::to_string(host->port())},
         false,
         kExitNoAnswer,
         "",
         "cannot open UDP port " + std::to_string(host->port()) + " of this computer"},
        {"no command", {}, false, kExitBadInput, "", "qavo-cli: no command given"},
        {"unknown command", {"reboot"}, false, kExitBadInput, "", "unknown command 'reboot'"},
        {"bad option",
         {"status", "--host", "localhost"},
         false,
         kExitBadInput,
         "",
         "--host takes ADDRESS:PORT"},
        {"no database",
         {"status"},
         false,
         kExitBadInput,
         "",
         "no --host given and no console database"},
        {"missing file",
         {"restore", site + ".missing", "--host", HostArgument()},
         false,
         kExitBadInput,
         "",
         "cannot open"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The silent state carries over between runs, so each case sets it; a reply that starts
        // with "error" stops the test.
        ASSERT_EQ(host->Command(c.silent ? "silent on" : "silent off").rfind("error", 0),
                  std::string::npos);
        const CliResult result = Program(c.args);
        EXPECT_EQ(result.status, c.status) << result.err;
        EXPECT_THAT(result.out, HasSubstr(c.out));
        EXPECT_THAT(result.err, HasSubstr(c.err));
        // Any status other than kExitDone means nothing on standard output and a message on
        // standard error that starts with the program name.
        if (c.status != kExitDone) {
            EXPECT_EQ(result.out, "");
            EXPECT_THAT(result.err, StartsWith("qavo-cli: "));
        }
    }
}

}  // namespace
}  // namespace qavo::cli
