#pragma once

#include <chrono>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "persistence/db_schema.h"
#include "persistence/record_set.h"
#include "persistence/statement.h"
#include "platform/prompter.h"

struct sqlite3;

namespace qavo {

// The message of a failed table operation (the network settings, the log
// table, the log export): the system's one text for a database error.
inline constexpr const char* kDatabaseErrorText = "Save network card information";

// The first line of the box shown when the database cannot be opened at
// start; the file and the database's reason follow it.
inline constexpr const char* kInitDatabaseErrorText = "Init database link error.";

// How long a statement waits for another program (a backup, a viewer, a
// second console) to let go of the file before it fails.
inline constexpr std::chrono::milliseconds kBusyTimeout{5000};

struct DatabaseOpenOptions {
    std::chrono::milliseconds busy_timeout = kBusyTimeout;
    // A file that cannot be opened (locked, unreadable, not a database) is
    // tried again, `retry_pause` apart, until this long after the first
    // try; only then does the console give up on it.
    std::chrono::milliseconds retry_for{3000};
    std::chrono::milliseconds retry_pause{250};
    // The SQLite VFS to open the file with; empty: the platform's own.
    std::string vfs;
};

// The one connection of the process to the console's database file. The
// application opens it once at start and keeps it for the whole run; when
// opening fails the console runs on without a database, and every table
// operation then fails at OpenTable. User-interface thread only.
//
// The file is kept in write-ahead-log mode where the file system allows it,
// so that another program reading the file never makes a write fail; where
// it does not (a read-only medium, a file system without shared memory) the
// file keeps the mode it has.
class ConsoleDatabase {
  public:
    ConsoleDatabase() = default;
    ~ConsoleDatabase();
    ConsoleDatabase(const ConsoleDatabase&) = delete;
    ConsoleDatabase& operator=(const ConsoleDatabase&) = delete;

    // Opens `path` (by default in the working directory) and creates the
    // file and any of its tables (the four of db_schema.h, the history, the
    // journal and the operator accounts) that is missing. A failure is tried again as `options`
    // say; then the box "Init database link error." names the file and the
    // database's reason, and the connection stays closed.
    bool OpenDatabase(Prompter& prompter, const std::string& path = kDatabaseFileName,
                      const DatabaseOpenOptions& options = {});
    bool IsOpen() const { return db_ != nullptr; }
    void Close();

    // The file given to the last OpenDatabase.
    const std::string& path() const { return path_; }
    // The journal mode the file is in ("wal", or "delete", "memory", ... where
    // the write-ahead log cannot be used); empty without a connection.
    const std::string& journal_mode() const { return journal_mode_; }

    // How long a statement waits for a lock held by another connection.
    void SetBusyTimeout(std::chrono::milliseconds timeout);
    std::chrono::milliseconds busy_timeout() const { return busy_timeout_; }

    // Opens a record set on `sql` with `params` bound, in order, to its `?`
    // placeholders, and positions it on the first row. The set is not open
    // when there is no connection, the SQL does not compile (no such table),
    // the number of values differs from the placeholders, or the first step
    // fails. Nothing is shown.
    RecordSet OpenTable(std::string_view sql, std::span<const std::string_view> params);
    RecordSet OpenTable(std::string_view sql, std::initializer_list<std::string_view> params = {}) {
        return OpenTable(sql, std::span<const std::string_view>(params.begin(), params.size()));
    }

    // Building blocks of the table operations. Prepare gives an invalid
    // statement without a connection; Execute runs fixed SQL (one or more
    // statements, no values in it) and is false on any error.
    Statement Prepare(std::string_view sql);
    bool Execute(std::string_view sql);
    // Rows changed by the last insert, update or delete.
    int ChangedRows() const;
    // The database's reason for the last failure, as the boxes name it
    // ("database is locked"); without a connection, why it could not be
    // opened. Read it right after the failure: a later call replaces it.
    std::string LastError() const;

    // What the last opening did to keep the file to its owner: a file (or
    // its write-ahead log) that other users of the PC could read is made
    // its owner's alone, and said here once; empty when nothing was open
    // to others. A new file is made its owner's alone from the start.
    const std::string& tightened() const { return tightened_; }

  private:
    // Makes a new file its owner's alone, or takes the group's and the
    // others' permissions from an existing one and its log (tightened_).
    void KeepFileToOwner(const std::string& path);
    // One try of OpenDatabase; false with `error` set.
    bool TryOpen(const std::string& path, const DatabaseOpenOptions& options, std::string& error);

    sqlite3* db_ = nullptr;
    std::string path_;
    std::string open_error_;
    std::string journal_mode_;
    std::string tightened_;
    std::chrono::milliseconds busy_timeout_ = kBusyTimeout;
};

// The box shown when the database cannot be opened at start.
std::string InitDatabaseErrorText(const std::string& path, const std::string& reason);

}  // namespace qavo
