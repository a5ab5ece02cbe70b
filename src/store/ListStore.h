#pragma once
// The crash-safe copy of the result list: rows with their check states, column titles, the
// seeds a run has not asked about yet with its choices, and whether the list was saved
// (exported or cleared) since it last changed. One SQLite file in WAL mode, held by one
// copy of the program at a time. Never holds a cookie, the token or any session value.

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/ListChanges.h"
#include "app/RunEvents.h"

struct sqlite3;

namespace kwq {

struct StoredList {
  std::vector<ListRow> rows;  // cells and check state
  std::array<Text, kColumnCount> titles;
  UnfinishedRun unfinished;
  bool saved = true;
};

class ListStore {
 public:
  static constexpr const char* kFileName = "list.sqlite3";
  static constexpr const char* kLockName = "list.lock";

  enum class Outcome {
    kOpened,         // opened or made
    kSetAside,       // the file was damaged: moved aside, a fresh one made
    kHeldByAnother,  // another copy of the program holds it: none opened
    kUnavailable,    // the folder or file cannot be used: none opened
  };
  struct Opening {
    std::unique_ptr<ListStore> store;  // null unless kOpened or kSetAside
    Outcome outcome = Outcome::kUnavailable;
    std::string note;  // for the seller (UTF-8): what happened and where, when not kOpened
  };

  // Opens the store in `folder` (made when missing) and holds it until destroyed.
  static Opening Open(const std::filesystem::path& folder);

  ~ListStore();
  ListStore(const ListStore&) = delete;
  ListStore& operator=(const ListStore&) = delete;

  StoredList Load();
  // Brings the store up to `changes` (as taken from the list since the previous write),
  // `unfinished` and `saved`, in one transaction. False when the write failed.
  bool Write(const ListChanges& changes, const UnfinishedRun& unfinished, bool saved);
  // Empties the store (the seller declined to restore it).
  bool Erase();

 private:
  ListStore(sqlite3* db, int lockFd) : db_(db), lockFd_(lockFd) {}
  bool Exec(const char* sql);

  sqlite3* db_;
  int lockFd_;
};

}  // namespace kwq
