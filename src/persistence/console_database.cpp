#include "persistence/console_database.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "persistence/data_folder.h"

namespace qavo {
namespace {

// The database's words for the last failure on `db`, with the system's
// reason when the file itself could not be opened.
std::string Reason(sqlite3* db) {
    if (db == nullptr) return "out of memory";
    std::string reason = sqlite3_errmsg(db);
    if ((sqlite3_extended_errcode(db) & 0xff) == SQLITE_CANTOPEN) {
        if (const int error = sqlite3_system_errno(db); error != 0) {
            reason += " (";
            reason += std::strerror(error);
            reason += ')';
        }
    }
    return reason;
}

// Every table or none, in one transaction.
std::string SchemaScript() {
    std::string schema = "begin immediate;";
    for (Table table : {Table::kNetwork, Table::kUserAdmin, Table::kAutoTiming, Table::kLog}) {
        schema += SchemaOf(table).create;
        schema += ';';
    }
    for (std::string_view statement : kCreateHistory) {
        schema += statement;
        schema += ';';
    }
    for (std::string_view statement : kCreateJournal) {
        schema += statement;
        schema += ';';
    }
    schema += kCreateOperators;
    schema += ';';
    schema += "commit;";
    return schema;
}

}  // namespace

std::string InitDatabaseErrorText(const std::string& path, const std::string& reason) {
    return std::string(kInitDatabaseErrorText) + "\n\nThe database " + path +
           " could not be opened: " + reason +
           ".\nThe console runs without it: nobody can log in until the console is started "
           "again and the file can be opened.";
}

ConsoleDatabase::~ConsoleDatabase() {
    Close();
}

bool ConsoleDatabase::OpenDatabase(Prompter& prompter, const std::string& path,
                                   const DatabaseOpenOptions& options) {
    Close();
    path_ = path;
    open_error_.clear();
    // Another program may hold the file for a moment (the busy timeout
    // waits for its lock), or be putting it back (a restore, a copy): try
    // again for a short while before the console runs without it.
    const auto give_up = std::chrono::steady_clock::now() + options.retry_for;
    for (;;) {
        if (TryOpen(path, options, open_error_)) return true;
        if (std::chrono::steady_clock::now() >= give_up) break;
        std::this_thread::sleep_for(options.retry_pause);
    }
    prompter.Ask(BoxRequest{InitDatabaseErrorText(path, open_error_)});
    return false;
}

bool ConsoleDatabase::TryOpen(const std::string& path, const DatabaseOpenOptions& options,
                              std::string& error) {
    // The file holds the operator journal and the accounts: its owner's
    // alone. A new file is made so before SQLite writes to it (its log and
    // shared-memory files take the database file's permissions).
    if (options.vfs.empty() && !path.empty() && path != ":memory:") {
        KeepFileToOwner(path);
    }
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                   options.vfs.empty() ? nullptr : options.vfs.c_str());
    if (rc != SQLITE_OK) {
        error = Reason(db);
        sqlite3_close_v2(db);
        return false;
    }
    db_ = db;
    SetBusyTimeout(options.busy_timeout);
    // A file that is not a database, or that refuses the change, leaves the
    // console without a database. A file made before the history, the
    // journal or the operator accounts existed gets them here, its other
    // tables untouched.
    if (!Execute(SchemaScript())) {
        error = Reason(db_);
        if (!sqlite3_get_autocommit(db_)) Execute("rollback");
        sqlite3_close_v2(db_);
        db_ = nullptr;
        return false;
    }
    // With the write-ahead log, readers never hold up a write and a write
    // never holds up a reader. Where the file system cannot have it, the
    // file keeps its mode: the busy timeout alone then covers readers.
    {
        Statement wal(db_, "pragma journal_mode=wal");
        if (wal.Step() == Statement::StepResult::kRow) journal_mode_ = wal.column_text(0);
    }
    if (journal_mode_.empty()) {
        Statement mode(db_, "pragma journal_mode");
        if (mode.Step() == Statement::StepResult::kRow) journal_mode_ = mode.column_text(0);
    }
    return true;
}

void ConsoleDatabase::KeepFileToOwner(const std::string& path) {
    tightened_.clear();
    std::error_code error;
    if (!std::filesystem::exists(path, error) && !error) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) ::close(fd);
        return;
    }
    for (const char* suffix : {"", "-wal", "-shm"}) {
        const std::string said = KeepToOwner(path + suffix);
        if (said.empty()) continue;
        if (!tightened_.empty()) tightened_ += "\n";
        tightened_ += said;
    }
}

void ConsoleDatabase::Close() {
    if (db_ != nullptr) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
        open_error_ = "the connection was closed";
    }
    journal_mode_.clear();
}

void ConsoleDatabase::SetBusyTimeout(std::chrono::milliseconds timeout) {
    busy_timeout_ = timeout;
    if (db_ != nullptr) sqlite3_busy_timeout(db_, static_cast<int>(timeout.count()));
}

RecordSet ConsoleDatabase::OpenTable(std::string_view sql,
                                     std::span<const std::string_view> params) {
    Statement statement = Prepare(sql);
    if (!statement.valid() || !statement.BindTexts(params, Statement::Binding::kCopy)) return {};
    RecordSet records(std::move(statement));
    if (!records.Start()) return {};
    return records;
}

Statement ConsoleDatabase::Prepare(std::string_view sql) {
    return Statement(db_, sql);
}

bool ConsoleDatabase::Execute(std::string_view sql) {
    if (db_ == nullptr) return false;
    std::string text(sql);
    return sqlite3_exec(db_, text.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

int ConsoleDatabase::ChangedRows() const {
    return db_ != nullptr ? sqlite3_changes(db_) : 0;
}

std::string ConsoleDatabase::LastError() const {
    if (db_ != nullptr) return Reason(db_);
    return open_error_.empty() ? std::string("no database") : open_error_;
}

}  // namespace qavo
