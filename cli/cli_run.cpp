/*
 * Carries out one qavo-cli command from start to end. RunCli parses the arguments and, for a
 * command, builds a Run; its Execute reads and checks any configuration file, works out the
 * network settings, opens a HostSession and hands over to one handler for each command. Each
 * handler reads what it needs from the host, copies the model data out under the model lock, then
 * prints or saves it; a host that gives no answer goes through NoAnswer, which stops the session
 * before the line is written. The exit codes separate done, bad input, no answer and a restore
 * left part written.
 */
#include "cli_run.h"

#include <ctime>
#include <system_error>

#include "cli_args.h"
#include "cli_diff.h"
#include "cli_link.h"
#include "cli_output.h"
#include "cli_restore.h"
#include "console/log_events_logic.h"
#include "editors/send_edited_blocks_logic.h"
#include "link/address_parse.h"
#include "persistence/config_file.h"
#include "persistence/console_database.h"
#include "persistence/log_export.h"
#include "persistence/settings_store.h"
#include "platform/text_format.h"

namespace qavo::cli {

namespace {

// The editors that send the blocks of a configuration file, in the order
// restore sends them.
constexpr WindowMessage kRestoreRequests[] = {WM_WRITE_EQUIPMENT, WM_WRITE_FIRE_ALARM,
                                              WM_WRITE_GROUPS, WM_WRITE_AUDIO_PRIORITY};

// Uses the process's local time zone through the POSIX localtime_r and gives the layout YYYY-MM-DD
// HH:MM:SS.
std::string LocalTimeText(int64_t seconds) {
    const auto t = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&t, &local);
    return Format("%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

// A configuration file read whole, laid over the defaults.
struct ConfigFileImage {
    bool ok = false;
    ParamImage image;
    // The raw bytes are kept so that Restore can apply the same file again onto the session's
    // image.
    std::vector<uint8_t> bytes;
};

// The console's rule: exactly one configuration, or nothing at all.
ConfigFileImage ReadWholeConfigFile(const std::string& path, ErrorSink& sink) {
    ConfigFileImage file;
    ConfigFileBytes read = ReadConfigFile(path);
    if (!read.result.ok) {
        sink.Line(read.result.error);
        return file;
    }
    // ok follows ApplyConfigFile alone; a read error has already been written to the sink at this
    // point.
    file.ok = ApplyConfigFile(read.bytes, file.image);
    file.bytes = std::move(read.bytes);
    return file;
}

// What one run works with.
class Run {
  public:
    Run(const CliRequest& request, std::ostream& out, ErrorSink& sink, const CliContext& context)
        : request_(request), out_(out), sink_(sink), context_(context) {}

    int Execute() {
        ConfigFileImage file;
        // Both commands need the file. It is read and checked before any socket is opened, so a
        // bad file never causes traffic.
        if (request_.command == Command::kRestore || request_.command == Command::kDiff) {
            // The file first: a file that cannot be used sends nothing.
            file = ReadWholeConfigFile(request_.file, sink_);
            if (!file.ok) return kExitBadInput;
        }
        if (request_.command == Command::kRestore) {
            // Nothing goes to the host that the console would not keep.
            const std::vector<CountOutOfRange> counts = CountsOutOfRange(file.image);
            if (!counts.empty()) {
                sink_.Line(request_.file + ": out of range: " + FormatCounts(counts) +
                           "; nothing was sent");
                return kExitBadInput;
            }
        }
        std::optional<NetworkSettings> settings = Settings();
        if (!settings) return kExitBadInput;
        host_ = FormatIPv4(settings->qavo_host_ip) + ":" +
                std::to_string(ParsePort(settings->qavo_host_udp_port));

        PosixSocketFactory system_sockets;
        // Uses the injected factory when the context has one, otherwise real POSIX sockets that
        // live only for this run.
        SocketFactory& sockets = context_.sockets ? *context_.sockets : system_sockets;
        HostSession session(sink_, sockets, context_.timings, request_.timeout);
        if (!session.Open(*settings)) {
            sink_.Line("cannot open UDP port " + settings->pc_udp_port +
                       " of this computer (another program may hold it; --port 0 takes any "
                       "free port)");
            return kExitNoAnswer;
        }
        switch (request_.command) {
            case Command::kStatus:
                return Status(session);
            case Command::kLog:
                return Log(session);
            case Command::kBackup:
                return Backup(session);
            case Command::kRestore:
                return Restore(session, file);
            case Command::kDiff:
                return Diff(session, file);
            case Command::kSetClock:
                return SetClock(session);
        }
        // Reached only if the command holds a value that no case above handles.
        return kExitBadInput;
    }

  private:
    int NoAnswer(HostSession& session, const char* step) {
        // Stopped first: a box of the exchange given up on comes before this
        // line or never.
        session.Stop();
        sink_.Line("the host at " + host_ + " did not answer (" + step + ")");
        return kExitNoAnswer;
    }

    int FileError(const std::string& error) {
        sink_.Line(error);
        return kExitBadInput;
    }

    // The network settings: the console's, with --host and --port laid over.
    std::optional<NetworkSettings> Settings() {
        NetworkSettings settings;
        // With both --host and --port, nothing is taken from the database.
        if (!request_.host || !request_.local_port) {
            CliPrompter prompter(sink_);
            const auto path = FindConsoleDatabase(context_.working, context_.env);
            if (path) {
                ConsoleDatabase database;
                if (database.OpenDatabase(prompter, path->string())) {
                    LoadNetworkSettings(database, prompter, settings);
                } else if (!request_.host) {
                    sink_.Line(path->string() + ": the network settings cannot be read");
                    return std::nullopt;
                }
            } else if (!request_.host) {
                const auto folder = ConsoleDataFolder(context_.env);
                sink_.Line("no --host given and no console database (" +
                           std::string(kDatabaseFileName) + ") in " + context_.working.string() +
                           (folder ? " or " + folder->string() : std::string()));
                return std::nullopt;
            }
        }
        if (request_.host) {
            settings.qavo_host_ip = request_.host->address;
            settings.qavo_host_udp_port = std::to_string(request_.host->port);
        }
        // --port 0 is passed through as "0", which the open message describes as taking any free
        // port.
        if (request_.local_port) settings.pc_udp_port = std::to_string(*request_.local_port);
        return settings;
    }

    // The read after login, as the console's (counts out of range reset),
    // and the status that follows it.
    bool ReadParameters(HostSession& session, int& status) {
        // ReadAfterLogin resets the out-of-range counts as the console does; the status it asks
        // for is then waited for on its own.
        if (!session.ReadAfterLogin()) {
            status = NoAnswer(session, "reading the parameter blocks");
            return false;
        }
        if (!session.WaitForStatus()) {
            status = NoAnswer(session, "reading the status");
            return false;
        }
        return true;
    }

    int Status(HostSession& session) {
        int status = kExitDone;
        if (!ReadParameters(session, status)) return status;
        StatusReport report;
        {
            // The report is built under the model lock; formatting and printing happen after it is
            // let go.
            auto lock = session.model().Lock();
            report = TakeStatusReport(session.model().image, session.model().live);
        }
        out_ << (request_.json ? FormatStatusJson(report) : FormatStatusTable(report));
        return kExitDone;
    }

    int Log(HostSession& session) {
        int status = kExitDone;
        // The status first: the power records read the fitted equipment from it.
        if (!ReadParameters(session, status)) return status;
        if (!session.ReadLog()) return NoAnswer(session, "reading the event log");
        std::vector<uint8_t> host_log;
        HostConfig host_config;
        {
            auto lock = session.model().Lock();
            // Copies are taken under the lock and decoded outside it.
            host_log = session.model().live.host_log;
            host_config = session.model().live.host_config;
        }
        const std::vector<LogRow> rows = DecodeHostLog(host_log, host_config);
        // Without --csv or --xlsx the log goes to standard output; with either, only the count
        // line is printed for each file.
        if (!request_.csv_file && !request_.xlsx_file) {
            out_ << FormatLogTable(rows);
            return kExitDone;
        }
        if (request_.csv_file) {
            const std::string csv = FormatLogCsv(rows);
            const FileResult saved = ReplaceFileContent(
                *request_.csv_file,
                std::span(reinterpret_cast<const uint8_t*>(csv.data()), csv.size()));
            // A CSV that cannot be saved ends the run before any XLSX is tried.
            if (!saved.ok) return FileError(saved.error);
            out_ << rows.size() << " record(s) written to " << *request_.csv_file << '\n';
        }
        if (request_.xlsx_file) {
            const FileResult saved = ExportLogWorkbook(*request_.xlsx_file, rows);
            if (!saved.ok) return FileError(saved.error);
            out_ << rows.size() << " record(s) written to " << *request_.xlsx_file << '\n';
        }
        return kExitDone;
    }

    // The blocks as the host holds them, for a copy or a comparison.
    bool ReadBlocksAsHeld(HostSession& session, int& status) {
        if (session.ReadBlocks()) return true;
        status = NoAnswer(session, "reading the parameter blocks");
        return false;
    }

    int Backup(HostSession& session) {
        int status = kExitDone;
        if (!ReadBlocksAsHeld(session, status)) return status;
        std::vector<uint8_t> bytes;
        std::vector<CountOutOfRange> counts;
        {
            // The encoded file and the count check come from the same locked image, so they agree.
            auto lock = session.model().Lock();
            bytes = EncodeConfigFile(session.model().image);
            counts = CountsOutOfRange(session.model().image);
        }
        const FileResult saved = ReplaceFileContent(request_.file, bytes);
        if (!saved.ok) return FileError(saved.error);
        // The file is saved with out-of-range counts as the host holds them; the warning comes
        // after the save.
        if (!counts.empty()) {
            sink_.Line("the host holds counts out of range: " + FormatCounts(counts) +
                       "; they are saved as the host holds them, and restore refuses them");
        }
        out_ << "configuration saved to " << request_.file << '\n';
        return kExitDone;
    }

    int Restore(HostSession& session, const ConfigFileImage& file) {
        {
            auto lock = session.model().Lock();
            // The file is laid over the session's image so that each editor write sends the file's
            // blocks.
            ApplyConfigFile(file.bytes, session.model().image);
        }
        // Every block of the restore, in the order written: how far the
        // host took each.
        std::vector<BlockWritten> blocks;
        bool failed = false;
        for (WindowMessage request : kRestoreRequests) {
            // After the first failed write nothing more is sent; the remaining blocks are added
            // with none acknowledged, so the final text calls them the host's own.
            if (failed) {
                out_ << BlocksOf(request) << ": not sent\n";
                const std::vector<BlockWritten> unsent = BlocksWrittenBy(request);
                blocks.insert(blocks.end(), unsent.begin(), unsent.end());
                continue;
            }
            const HostSession::WriteOutcome written = session.Write(request);
            failed = !written.ok;
            out_ << BlocksOf(request) << ": " << (written.ok ? "written" : "failed") << '\n';
            blocks.insert(blocks.end(), written.blocks.begin(), written.blocks.end());
        }
        if (!failed) return kExitDone;
        // Nothing acknowledged means the host kept its whole configuration, so this counts as no
        // answer rather than a partial write.
        if (!AnyChunkTaken(blocks)) return NoAnswer(session, "writing the configuration");
        session.Stop();
        sink_.Line(StoppedRestoreText(blocks));
        return kExitPartWritten;
    }

    int Diff(HostSession& session, const ConfigFileImage& file) {
        int status = kExitDone;
        if (!ReadBlocksAsHeld(session, status)) return status;
        ParamImage host;
        {
            auto lock = session.model().Lock();
            // The host's image is copied under the lock and compared with the file's outside it.
            host = session.model().image;
        }
        out_ << FormatDifferences(DiffImages(file.image, host));
        return kExitDone;
    }

    int SetClock(HostSession& session) {
        // The time is taken from the context, so tests can fix it; the same value is sent and
        // printed.
        const int64_t now = context_.now();
        if (!session.SetClock(now)) return NoAnswer(session, "setting the clock");
        out_ << "host clock set to " << LocalTimeText(now) << '\n';
        return kExitDone;
    }

    const CliRequest& request_;
    std::ostream& out_;
    ErrorSink& sink_;
    const CliContext& context_;
    std::string host_;
};

}  // namespace

CliContext ProcessContext() {
    CliContext context;
    std::error_code error;
    context.working = std::filesystem::current_path(error);
    // When the working folder cannot be found, "." is used instead.
    if (error) context.working = ".";
    context.env = ProcessEnvironment();
    context.now = [] { return static_cast<int64_t>(std::time(nullptr)); };
    return context;
}

std::optional<std::filesystem::path> FindConsoleDatabase(const std::filesystem::path& working,
                                                         const EnvironmentLookup& env) {
    std::error_code error;
    const std::filesystem::path here = working / kDatabaseFileName;
    // The working folder is searched first, then the console data folder; a filesystem error
    // counts as not found.
    if (std::filesystem::is_regular_file(here, error)) return here;
    if (const auto folder = ConsoleDataFolder(env)) {
        const std::filesystem::path there = *folder / kDatabaseFileName;
        if (std::filesystem::is_regular_file(there, error)) return there;
    }
    return std::nullopt;
}

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           const CliContext& context) {
    ErrorSink sink(err);
    const ParsedArgs parsed = ParseArgs(args);
    switch (parsed.action) {
        case ParsedArgs::Action::kHelp:
            out << Usage();
            return kExitDone;
        case ParsedArgs::Action::kVersion:
            out << "qavo-cli " << QAVO_VERSION << '\n';
            return kExitDone;
        case ParsedArgs::Action::kError:
            sink.Line(parsed.error + " (qavo-cli --help lists the commands)");
            return kExitBadInput;
        case ParsedArgs::Action::kRun:
            break;
    }
    Run run(parsed.request, out, sink, context);
    const int status = run.Execute();
    // Flushing before the check makes a late write error to standard output visible in the
    // stream's state.
    out.flush();
    if (!out) {
        sink.Line("the results cannot be written to standard output");
        // A lost result turns success into bad input, while an earlier failure keeps its own code.
        return status == kExitDone ? kExitBadInput : status;
    }
    return status;
}

}  // namespace qavo::cli
