#include "store/ListStore.h"

#include <sqlite3.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <system_error>

#include "store/StoreFile.h"

namespace kwq {

namespace fs = std::filesystem;

namespace {

constexpr int kFormat = 1;  // PRAGMA user_version of the tables below
// The most rows (and seeds) read back: the most a list holds.
constexpr std::size_t kMaxStoredRows = 1'000'000;

constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS rows(position INTEGER PRIMARY KEY, checked INTEGER NOT NULL,
  c0 BLOB, c1 BLOB, c2 BLOB, c3 BLOB, c4 BLOB, c5 BLOB, c6 BLOB, c7 BLOB, c8 BLOB, c9 BLOB,
  c10 BLOB);
CREATE TABLE IF NOT EXISTS titles(col INTEGER PRIMARY KEY, title BLOB NOT NULL);
CREATE TABLE IF NOT EXISTS seeds(position INTEGER PRIMARY KEY, seed BLOB NOT NULL);
CREATE TABLE IF NOT EXISTS facts(name TEXT PRIMARY KEY, value INTEGER NOT NULL);
PRAGMA user_version = 1;
)";

// The schema's entries (type, name, table, statement), in order: what our tables look like
// once made, to be compared with what a file holds.
using SchemaEntries = std::vector<std::array<Text, 4>>;
SchemaEntries ReadSchema(sqlite3* db) {
  SchemaEntries entries;
  Statement schema(db, "SELECT type, name, tbl_name, sql FROM sqlite_schema ORDER BY name");
  while (schema.Ok() && schema.NextRow()) {
    entries.push_back({schema.Bytes(0), schema.Bytes(1), schema.Bytes(2), schema.Bytes(3)});
  }
  return entries;
}

const SchemaEntries& OwnSchema() {
  static const SchemaEntries own = [] {
    sqlite3* db = nullptr;
    SchemaEntries entries;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) == SQLITE_OK) {
      entries = ReadSchema(db);
    }
    sqlite3_close(db);
    return entries;
  }();
  return own;
}

// How long the checks of an opened file may take: a file made to hurt (a huge damaged
// index, say) could otherwise hold the program at its start.
constexpr std::chrono::seconds kCheckTime(10);

// Opens the file and makes sure it is a store of ours in WAL mode; nullptr when it is not
// (not a database, damaged, another format, tables that are not ours or something in their
// place) or cannot be opened.
sqlite3* OpenChecked(const fs::path& file) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.string().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                      nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return nullptr;
  }
  // The file's own schema is not trusted: its views and triggers may call no functions, and
  // nothing may write to the database's inner structure.
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  const auto deadline = std::chrono::steady_clock::now() + kCheckTime;
  sqlite3_progress_handler(
      db, 1000,
      [](void* until) {
        return std::chrono::steady_clock::now() >
                       *static_cast<std::chrono::steady_clock::time_point*>(until)
                   ? 1
                   : 0;
      },
      const_cast<std::chrono::steady_clock::time_point*>(&deadline));
  const bool usable =
      SingleText(db, "PRAGMA journal_mode=WAL") == "wal" &&
      sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) == SQLITE_OK &&
      SingleText(db, "PRAGMA quick_check") == "ok";
  std::int64_t userVersion = -1;
  {
    // Finalised before any close below: a connection with a live statement is not freed.
    Statement version(db, "PRAGMA user_version");
    if (usable && version.NextRow()) userVersion = version.Int(0);
  }
  const bool ours = usable && (userVersion == 0 || userVersion == kFormat) &&
                    sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) == SQLITE_OK &&
                    !OwnSchema().empty() && ReadSchema(db) == OwnSchema();
  sqlite3_progress_handler(db, 0, nullptr, nullptr);
  if (!ours) {
    sqlite3_close(db);
    return nullptr;
  }
  return db;
}

}  // namespace

ListStore::Opening ListStore::Open(const fs::path& folder) {
  Opening opening;
  const LockedFile opened = OpenLockedFile(folder, kLockName, kFileName, "list", OpenChecked);
  switch (opened.state) {
    case LockedFile::State::kHeldByAnother:
      opening.outcome = Outcome::kHeldByAnother;
      opening.note = "另一个程序窗口正在使用列表存储，本窗口的列表不做崩溃保护：" + folder.string();
      return opening;
    case LockedFile::State::kNoFolder:
      opening.note = "无法使用列表存储文件夹，列表不做崩溃保护：" + folder.string();
      return opening;
    case LockedFile::State::kUnavailable:
      opening.outcome = Outcome::kUnavailable;
      opening.note = "无法打开列表存储，列表不做崩溃保护：" + opened.file.string();
      return opening;
    case LockedFile::State::kSetAside:
      opening.outcome = Outcome::kSetAside;
      opening.note = "列表存储已损坏，已移到 " + opened.aside.string();
      break;
    case LockedFile::State::kOpened:
      opening.outcome = Outcome::kOpened;
      break;
  }
  opening.store.reset(new ListStore(opened.db, opened.lockFd));
  return opening;
}

ListStore::~ListStore() {
  sqlite3_close(db_);
  CloseLock(lockFd_);
}

bool ListStore::Exec(const char* sql) {
  return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

StoredList ListStore::Load() {
  StoredList list;
  for (int column = 0; column < kColumnCount; ++column) {
    list.titles[column] = Gbk(kColumnTitlesUtf8[column]);
  }
  Statement rows(db_,
                 "SELECT checked, c0, c1, c2, c3, c4, c5, c6, c7, c8, c9, c10 FROM rows "
                 "ORDER BY position");
  // No more rows than a list holds: a file grown past that is not read whole.
  while (rows.Ok() && list.rows.size() < kMaxStoredRows && rows.NextRow()) {
    ListRow& row = list.rows.emplace_back();
    row.checkState = rows.Int(0) ? 1 : 0;
    for (int column = 0; column < kColumnCount; ++column)
      row.cells[column] = rows.Bytes(column + 1);
  }
  Statement titles(db_, "SELECT col, title FROM titles");
  while (titles.Ok() && titles.NextRow()) {
    const auto column = titles.Int(0);
    if (column >= 0 && column < kColumnCount) list.titles[column] = titles.Bytes(1);
  }
  Statement seeds(db_, "SELECT seed FROM seeds ORDER BY position");
  while (seeds.Ok() && list.unfinished.seeds.size() < kMaxStoredRows && seeds.NextRow())
    list.unfinished.seeds.push_back(seeds.Bytes(0));
  Statement facts(db_, "SELECT name, value FROM facts");
  while (facts.Ok() && facts.NextRow()) {
    const Text name = facts.Bytes(0);
    const auto value = facts.Int(1);
    RunChoices& choices = list.unfinished.choices;
    if (name == "saved") list.saved = value != 0;
    if (name == "delayMs") choices.delayMs = static_cast<std::int32_t>(value);
    if (name == "seedOnly") choices.seedOnly = value != 0;
    if (name == "deviceIndex") choices.deviceIndex = static_cast<int>(value);
    if (name == "periodIndex") choices.periodIndex = static_cast<int>(value);
  }
  return list;
}

bool ListStore::Write(const ListChanges& changes, const UnfinishedRun& unfinished, bool saved) {
  if (!Exec("BEGIN IMMEDIATE")) return false;
  bool ok = true;
  {
    Statement cut(db_, "DELETE FROM rows WHERE position >= ?");
    ok = cut.Ok() && cut.Bind(1, changes.firstChangedRow).Run();
    Statement insert(db_, "INSERT INTO rows VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    ok = ok && insert.Ok();
    std::int64_t position = changes.firstChangedRow;
    for (auto row = changes.rows.begin(); ok && row != changes.rows.end(); ++row) {
      insert.Bind(1, position++).Bind(2, row->checkState);
      for (int column = 0; column < kColumnCount; ++column)
        insert.Bind(column + 3, row->cells[column]);
      ok = insert.Run();
    }
    if (ok && changes.titles) {
      Statement title(db_, "INSERT OR REPLACE INTO titles VALUES (?, ?)");
      for (int column = 0; ok && column < kColumnCount; ++column) {
        ok = title.Ok() && title.Bind(1, column).Bind(2, (*changes.titles)[column]).Run();
      }
    }
    ok = ok && Exec("DELETE FROM seeds");
    Statement seed(db_, "INSERT INTO seeds VALUES (?, ?)");
    for (std::size_t i = 0; ok && i < unfinished.seeds.size(); ++i) {
      ok = seed.Ok() &&
           seed.Bind(1, static_cast<std::int64_t>(i)).Bind(2, unfinished.seeds[i]).Run();
    }
    Statement fact(db_, "INSERT OR REPLACE INTO facts VALUES (?, ?)");
    const RunChoices& choices = unfinished.choices;
    const std::pair<const char*, std::int64_t> facts[] = {{"saved", saved ? 1 : 0},
                                                          {"delayMs", choices.delayMs},
                                                          {"seedOnly", choices.seedOnly ? 1 : 0},
                                                          {"deviceIndex", choices.deviceIndex},
                                                          {"periodIndex", choices.periodIndex}};
    for (const auto& [name, value] : facts) {
      ok = ok && fact.Ok() && fact.Bind(1, Text(name)).Bind(2, value).Run();
    }
  }
  if (ok && Exec("COMMIT")) return true;
  Exec("ROLLBACK");
  return false;
}

bool ListStore::Erase() {
  return Exec(
      "BEGIN IMMEDIATE; DELETE FROM rows; DELETE FROM titles; DELETE FROM seeds; "
      "DELETE FROM facts; COMMIT");
}

}  // namespace kwq
