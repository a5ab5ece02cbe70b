#pragma once
// What the program's SQLite stores share: a prepared statement that is always finalised,
// the lock file that lets one copy of the program hold a store, and setting a damaged file
// aside.

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <functional>

#include "text/Text.h"

namespace kwq {

// A prepared statement, finalised on every path.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool Ok() const { return stmt_ != nullptr; }
  Statement& Bind(int index, std::int64_t value) {
    sqlite3_bind_int64(stmt_, index, value);
    return *this;
  }
  Statement& BindReal(int index, double value) {
    sqlite3_bind_double(stmt_, index, value);
    return *this;
  }
  Statement& BindNull(int index) {
    sqlite3_bind_null(stmt_, index);
    return *this;
  }
  Statement& Bind(int index, const Text& bytes) {
    // Texts are GBK bytes: kept as they are, never converted.
    sqlite3_bind_blob(stmt_, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    return *this;
  }
  // One step of a statement that returns no rows, then ready for the next bindings.
  bool Run() {
    const int result = sqlite3_step(stmt_);
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    return result == SQLITE_DONE;
  }
  bool NextRow() { return sqlite3_step(stmt_) == SQLITE_ROW; }
  // Ready to run again with new bindings.
  void Reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  std::int64_t Int(int column) { return sqlite3_column_int64(stmt_, column); }
  double Real(int column) { return sqlite3_column_double(stmt_, column); }
  bool IsNull(int column) { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
  Text Bytes(int column) {
    const void* data = sqlite3_column_blob(stmt_, column);
    const int size = sqlite3_column_bytes(stmt_, column);
    return data ? Text(static_cast<const char*>(data), static_cast<std::size_t>(size)) : Text();
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// The first column of the statement's first row as bytes; empty when there is none.
Text SingleText(sqlite3* db, const char* sql);

// Holds `path` exclusively for as long as the returned descriptor stays open: -1 when it
// cannot be made, -2 when another process holds it.
int LockFile(const std::filesystem::path& path);
void CloseLock(int fd);

// Moves a damaged store and its journal files out of the way, as "<stem>.damaged-<seconds>
// .sqlite3" beside it; the name it now has.
std::filesystem::path SetAside(const std::filesystem::path& file, const char* stem);

// A store's file opened under its lock in `folder`: the lock `lockName` taken, the file
// `fileName` opened by `open` (which returns null for a file it cannot use), and a damaged
// file set aside as `stem`.damaged-… with a fresh one opened in its place.
struct LockedFile {
  enum class State { kOpened, kSetAside, kHeldByAnother, kNoFolder, kUnavailable };
  State state = State::kNoFolder;
  sqlite3* db = nullptr;  // kOpened and kSetAside; the caller closes it
  int lockFd = -1;        // likewise; the caller closes it with CloseLock
  std::filesystem::path file;
  std::filesystem::path aside;  // kSetAside: where the damaged file went
};
LockedFile OpenLockedFile(const std::filesystem::path& folder, const char* lockName,
                          const char* fileName, const char* stem,
                          const std::function<sqlite3*(const std::filesystem::path&)>& open);

}  // namespace kwq
