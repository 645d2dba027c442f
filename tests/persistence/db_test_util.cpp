/*
 * Test helpers that reach database files through SQLite directly, apart from the layer under test.
 * TempDir makes a unique folder with mkdtemp and deletes it with everything inside when destroyed.
 * OpenRaw opens or creates a file read-write, or records a non-fatal gtest failure and returns
 * null. ExecSql and QuerySql each use a fresh connection that is closed before they return.
 * OtherConnection keeps its own transaction open until Release or destruction.
 */
#include "db_test_util.h"

#include <sqlite3.h>
#include <stdlib.h>

namespace qavo::testing {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qavo-db-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in pattern's buffer in place; if it fails, path_ stays empty.
    if (mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "cannot create a temporary directory";
        return;
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // An empty path_ means construction failed, so nothing is removed; errors are ignored so the
    // destructor never throws.
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

namespace {

sqlite3* OpenRaw(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << file << ": " << sqlite3_errmsg(db);
        // SQLite can return a handle even when opening fails, so it is closed before null is
        // returned.
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

}  // namespace

OtherConnection::OtherConnection(const std::filesystem::path& file, const std::string& begin)
    : db_(OpenRaw(file)) {
    if (db_ == nullptr) return;
    char* error = nullptr;
    if (sqlite3_exec(db_, begin.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        ADD_FAILURE() << begin << ": " << (error != nullptr ? error : "?");
    }
    sqlite3_free(error);
}

OtherConnection::~OtherConnection() {
    Release();
}

void OtherConnection::Release() {
    if (db_ == nullptr) return;
    // Rolling back releases the lock the begin statement took before the connection closes; the
    // result is ignored.
    sqlite3_exec(db_, "rollback", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
    db_ = nullptr;
}

void ExecSql(const std::filesystem::path& file, const std::string& sql) {
    sqlite3* db = OpenRaw(file);
    if (db == nullptr) return;
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        ADD_FAILURE() << sql << ": " << (error != nullptr ? error : "?");
    }
    sqlite3_free(error);
    sqlite3_close(db);
}

Rows QuerySql(const std::filesystem::path& file, const std::string& sql) {
    Rows rows;
    sqlite3* db = OpenRaw(file);
    if (db == nullptr) return rows;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
    } else {
        int rc;
        // Each SQLITE_ROW adds one row; any other code than SQLITE_DONE ending the loop is
        // reported below.
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            std::vector<std::string>& row = rows.emplace_back();
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                const unsigned char* text = sqlite3_column_text(stmt, i);
                row.emplace_back(text != nullptr ? reinterpret_cast<const char*>(text) : "<null>");
            }
        }
        if (rc != SQLITE_DONE) ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
    }
    // Also reached when prepare failed; sqlite3_finalize accepts a null statement.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

void DatabaseFixture::Open() {
    ASSERT_TRUE(db_.OpenDatabase(prompter_, file().string()));
    // Any message box shown while opening fails the test.
    ASSERT_TRUE(prompter_.asked().empty());
}

std::vector<std::string> DatabaseFixture::Messages() const {
    std::vector<std::string> texts;
    for (const BoxRequest& box : prompter_.asked())
        texts.push_back(box.text);
    return texts;
}

}  // namespace qavo::testing
