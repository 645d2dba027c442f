// Attack (d): a child process (this program with --db-child) opens a
// qavo900.db and rewrites its 5000-row log table with ReplaceLog, one
// generation then the other, in a loop; it is killed (SIGKILL) at a random
// moment, 20 times. After each kill the database is opened as the console
// opens it: "pragma integrity_check" must say "ok", and the table must hold
// exactly the rows of one generation, never a mixture or a part.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "attack_support.h"
#include "attacks.h"
#include "persistence/console_database.h"
#include "persistence/log_table.h"

// Crash-tests rewriting the log table. RunDatabaseRewriteCrash seeds a temporary database with
// generation A, then spawns this program again in child mode. In that mode, DatabaseRewriteChild
// alternates ReplaceLog between generations B and A and writes one byte to stdout after each
// completed rewrite. Each round, the parent sleeps a random 5–400 ms, kills and reaps the child,
// drains the pipe to count finished rewrites, and notes any leftover journal or WAL content. It
// then reopens the database, requiring integrity_check to give "ok" and the table to equal one
// whole generation. Counters from the 20 rounds decide the verdict.
extern char** environ;

namespace qavo::attack {

namespace {

constexpr const char* kName = "db_rewrite_crash";
constexpr int kRows = 5000;
constexpr int kKills = 20;
constexpr int kMinDelayMs = 5;
constexpr int kMaxDelayMs = 400;

// Both generations use the same numbers "1" to "5000" in their first field, so only whole-row
// equality tells them apart. Any character other than 'A' produces B's timestamp and "new" text.
std::vector<LogRow> Generation(char which) {
    std::vector<LogRow> rows;
    rows.reserve(kRows);
    for (int i = 1; i <= kRows; ++i) {
        const std::string n = std::to_string(i);
        rows.push_back(LogRow{n, which == 'A' ? "2024-01-01,00:00:00" : "2025-12-31,23:59:59",
                              std::string("generation ") + which,
                              std::string(which == 'A' ? "old" : "new") + " row " + n});
    }
    return rows;
}

// Starts `program --db-child path` with its standard output into a pipe.
pid_t SpawnChild(const std::string& program, const std::string& path, int* output) {
    int out[2];
    // With O_CLOEXEC, neither pipe end leaks into the child except the write end that dup2 places
    // on fd 1, since dup2 clears close-on-exec on the new descriptor.
    if (::pipe2(out, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::string self = program;
    std::string mode = "--db-child";
    std::string where = path;
    // argv needs non-const char*, hence the mutable string copies above.
    char* argv[] = {self.data(), mode.data(), where.data(), nullptr};
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // The parent has closed its write end, so once the child dies the pipe holds only bytes
    // already written.
    if (rc != 0) {
        ::close(out[0]);
        return -1;
    }
    *output = out[0];
    return pid;
}

// Bytes waiting in `fd` (the child's completed rewrites); closes it.
int DrainAndClose(int fd) {
    ::fcntl(fd, F_SETFL, O_NONBLOCK);
    int total = 0;
    char buffer[256];
    // In non-blocking mode an empty pipe makes read return -1 instead of waiting, so n <= 0 covers
    // end of file, nothing left, and errors alike. One byte equals one completed rewrite.
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        total += static_cast<int>(n);
    }
    ::close(fd);
    return total;
}

long FileSize(const std::string& path) {
    struct stat info {};
    // A missing file gives -1, so the caller's "> 0" test skips both absent and empty journals.
    return ::stat(path.c_str(), &info) == 0 ? static_cast<long>(info.st_size) : -1;
}

}  // namespace

int DatabaseRewriteChild(const char* path) {
    RecordingPrompter prompter;
    ConsoleDatabase db;
    if (!db.OpenDatabase(prompter, path)) return 1;
    // B comes first because the database starts holding A, so the very first rewrite changes the
    // content.
    const std::vector<LogRow> generations[2] = {Generation('B'), Generation('A')};
    // The loop never ends by itself: it returns 1 on a failed rewrite or write, or dies to the
    // signal.
    for (size_t i = 0;; ++i) {
        if (ReplaceLog(db, generations[i % 2]) != DbStatus::kOk) return 1;
        if (::write(1, "x", 1) != 1) return 1;
    }
}

bool RunDatabaseRewriteCrash(const AttackConfig& config) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("qavo900.db").toStdString();
    const std::vector<LogRow> old_rows = Generation('A');
    const std::vector<LogRow> new_rows = Generation('B');
    {
        RecordingPrompter prompter;
        ConsoleDatabase db;
        if (!dir.isValid() || !db.OpenDatabase(prompter, path) ||
            ReplaceLog(db, old_rows) != DbStatus::kOk) {
            Verdict(kName, false, "the database could not be made");
            return false;
        }
    }

    // The seed comes from random_device, so kill moments differ from run to run.
    std::mt19937 rng(std::random_device{}());
    std::uniform_int_distribution<int> delay(kMinDelayMs, kMaxDelayMs);
    int kills = 0, integrity_ok = 0, old_seen = 0, new_seen = 0, torn = 0, unreadable = 0;
    int mid_write = 0, rewrites = 0, spawn_failed = 0;
    for (int round = 0; round < kKills; ++round) {
        int output = -1;
        const pid_t pid = SpawnChild(config.self_program, path, &output);
        if (pid < 0) {
            ++spawn_failed;
            continue;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(delay(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ++kills;
        // This is false when the child exited before the signal, for example by returning 1 after
        // a failed rewrite.
        const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        rewrites += DrainAndClose(output);
        // A journal left with content: the kill came in the middle of a write.
        if (FileSize(path + "-journal") > 0 || FileSize(path + "-wal") > 0) ++mid_write;

        RecordingPrompter prompter;
        ConsoleDatabase db;
        if (!db.OpenDatabase(prompter, path)) {
            ++unreadable;
            std::printf("  %s: kill %d: the database does not open\n", kName, round + 1);
            continue;
        }
        std::string integrity;
        {
            // An intact database gives a single "ok" row; multiple rows are joined with "; ". The
            // enclosing scope closes the record set before LoadLog runs.
            RecordSet check = db.OpenTable("pragma integrity_check");
            int lines = 0;
            while (check.IsOpen() && !check.AtEnd()) {
                integrity += (lines++ ? "; " : "") + std::string(check.TextAt(0));
                if (!check.MoveNext()) break;
            }
        }
        if (integrity == "ok") ++integrity_ok;
        const LogRows log = LoadLog(db);
        // The only message starting with 'a' is this one, which the test on found[0] relies on.
        const char* found = "a mixture or a part";
        if (log.status == DbStatus::kOk && log.rows == old_rows) {
            ++old_seen;
            found = "the old rows";
        } else if (log.status == DbStatus::kOk && log.rows == new_rows) {
            ++new_seen;
            found = "the new rows";
        } else {
            ++torn;
        }
        if (integrity != "ok" || found[0] == 'a' || !killed) {
            std::printf("  %s: kill %d: %s, integrity \"%s\", %zu rows: %s\n", kName, round + 1,
                        killed ? "killed" : "NOT killed by the signal", integrity.c_str(),
                        log.rows.size(), found);
        }
    }
    char figures[400];
    std::snprintf(figures, sizeof figures,
                  "%d kills (%d inside a write, %d rewrites completed in all); integrity ok %d/%d; "
                  "table held the old rows %d, the new rows %d, a mixture or a part %d; "
                  "unreadable %d",
                  kills, mid_write, rewrites, integrity_ok, kills, old_seen, new_seen, torn,
                  unreadable);
    // A failed spawn skips its round, so kills == kKills also means every spawn succeeded. A child
    // that was not killed by the signal is printed but does not fail the verdict.
    const bool held = kills == kKills && spawn_failed == 0 && integrity_ok == kills && torn == 0 &&
                      unreadable == 0;
    Verdict(kName, held, figures);
    return held;
}

}  // namespace qavo::attack
