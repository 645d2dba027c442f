/*
 * Gives each test a fresh simulated host on a free loopback port, with three hosts, two consoles,
 * six groups and a 60-entry log, plus a temporary folder holding work and home folders. Tests run
 * the command line in this process through Run or RunWithoutHost, which call RunCli with a
 * CliContext built from the fixture's fields. Context reads environment, timings, now and sockets
 * at each call, so a test changes them before the run they should affect.
 */
#pragma once

// qavo-cli against the simulated host on the loopback, inside the private
// network namespace: every run names the simulator's address (127.0.0.1)
// or a database that holds it, and looks for databases only in a
// temporary folder of its own.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli_run.h"
#include "link/network_settings.h"
#include "persistence/console_database.h"
#include "persistence/settings_store.h"
#include "sim_host.h"
#include "support/fake_prompter.h"

namespace qavo::cli {

struct CliResult {
    int status = -1;
    std::string out;
    std::string err;
};

// A temporary folder, removed with everything in it.
class TempFolder {
  public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qavo-cli-XXXXXX").string();
        // mkdtemp fills in the X's in place; if it fails, path_ stays empty, and SetUp checks for
        // that before using the folder.
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~TempFolder() {
        // The error_code form keeps a failed removal from throwing out of the destructor.
        std::error_code error;
        if (!path_.empty()) std::filesystem::remove_all(path_, error);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// Writes a console database whose network row points at the simulator.
inline void MakeConsoleDatabase(const std::filesystem::path& file, uint16_t host_port) {
    std::filesystem::create_directories(file.parent_path());
    testing::FakePrompter prompter;
    ConsoleDatabase database;
    // ASSERT_TRUE in this void helper ends only the helper, and the calling test goes on.
    ASSERT_TRUE(database.OpenDatabase(prompter, file.string()));
    NetworkSettings settings;
    settings.pc_udp_port = "0";
    settings.qavo_host_ip = 0x7F000001;
    settings.qavo_host_udp_port = std::to_string(host_port);
    ASSERT_TRUE(SaveNetworkSettings(database, prompter, settings));
}

class CliAgainstSimulator : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(folder.path().empty());
        working = folder.path() / "work";
        home = folder.path() / "home";
        std::filesystem::create_directories(working);
        sim::SimOptions options;
        // Port 0 lets the simulator take a free port, which is read back through host->port().
        options.port = 0;
        options.host_count = 3;
        options.paging_count = 2;
        options.group_count = 6;
        options.log_size = 60;
        options.diagnostics = [](const std::string&) {};
        host = std::make_unique<sim::SimHost>(options);
        std::string error;
        ASSERT_TRUE(host->Start(&error)) << error;
    }
    void TearDown() override {
        if (host) host->Stop();
    }

    std::string HostArgument() const { return "127.0.0.1:" + std::to_string(host->port()); }
    std::string File(const std::string& name) const { return (folder.path() / name).string(); }

    CliContext Context() const {
        CliContext context;
        context.working = working;
        // The lambda holds a copy of environment as it stands when Context is called.
        context.env = [env = environment](const char* name) -> std::optional<std::string> {
            auto it = env.find(name);
            if (it == env.end()) return std::nullopt;
            return it->second;
        };
        context.timings = timings;
        context.now = [this] { return now; };
        context.sockets = sockets;
        return context;
    }

    // qavo-cli in this process, told to use the simulator and any free port.
    CliResult Run(std::vector<std::string> args) const {
        args.insert(args.end(), {"--host", HostArgument(), "--port", "0"});
        return RunWithoutHost(args);
    }
    CliResult RunWithoutHost(const std::vector<std::string>& args) const {
        std::ostringstream out, err;
        CliResult result;
        result.status = RunCli(args, out, err, Context());
        result.out = out.str();
        result.err = err.str();
        return result;
    }

    TempFolder folder;
    std::filesystem::path working;
    std::filesystem::path home;
    // folder is declared above, so it already exists when this initializer reads its path.
    std::map<std::string, std::string> environment{{"HOME", (folder.path() / "home").string()}};
    Timings timings;
    int64_t now = 0;
    SocketFactory* sockets = nullptr;  // nullptr: the system's
    std::unique_ptr<sim::SimHost> host;
};

}  // namespace qavo::cli
