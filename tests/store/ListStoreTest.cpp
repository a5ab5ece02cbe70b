/*
 * Checks the store that keeps the keyword list on disk, mostly through a ListKeeper that carries
 * the list's changes into it. A test edits a KeywordTable, has the keeper write, and compares what
 * the store loads with the list, often after opening the file again. Scopes matter throughout: a
 * keeper writes once more when it ends, so it has to end before its store closes, and a folder can
 * be opened again only after the earlier store has let go of it. Further tests cover damaged
 * files, a folder already in use or impossible to make, and the choice of the data folder.
 */
#include "store/ListStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/KeywordTable.h"
#include "store/DataFolder.h"
#include "store/ListKeeper.h"
#include "text/Codepage.h"

namespace kwq {
namespace {

namespace fs = std::filesystem;

// A new folder for each test, removed with its contents at the end. Declare it before any store in
// it, so that the store is destroyed first and its file is closed by the time the folder goes.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "kwq-store-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so it needs the string's own writable buffer, and the
    // final name is read from there afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    path_ = pattern;
  }
  ~TempFolder() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Rows made here differ only in their keyword; even the number cell is "1" in each, so a test that
// mixes up rows shows it in the keyword column.
KeywordRow Row(const std::string& keyword) {
  KeywordRow row;
  row[kColNumber] = "1";
  row[kColKeyword] = Gbk(keyword);
  row[kColConversion] = "2.5%";
  // The explicit length 3 keeps the zero byte and the "b"; without it the string would end after
  // "a".
  row[kColCost] = std::string("a\0b", 3);  // bytes kept as they are
  return row;
}

// Reduces rows to their cells and check state, in order, so that two lists can be compared with a
// single ==.
std::vector<std::pair<KeywordRow, int>> Contents(const std::vector<ListRow>& rows) {
  std::vector<std::pair<KeywordRow, int>> contents;
  for (const ListRow& row : rows) contents.emplace_back(row.cells, row.checkState);
  return contents;
}

struct EditCase {
  const char* name;
  // Steps on the list; the keeper writes after each.
  std::vector<std::function<void(KeywordTable&)>> steps;
};

class ListStoreEditTest : public ::testing::TestWithParam<EditCase> {};

// Whatever the list went through, the store holds what the list holds, written a change at
// a time, and so does the file when opened again.
TEST_P(ListStoreEditTest, StoreFollowsTheList) {
  // The folder stands outside the block below because the file has to survive the first store and
  // be opened again.
  TempFolder folder;
  KeywordTable list;
  {
    auto opening = ListStore::Open(folder.path());
    ASSERT_EQ(opening.outcome, ListStore::Outcome::kOpened) << opening.note;
    // The keeper is declared after the store and so ends before it, which leaves its last write an
    // open store to go to. The null callback means there is no unfinished run to keep.
    ListKeeper keeper(*opening.store, list, nullptr);
    for (std::size_t i = 0; i < GetParam().steps.size(); ++i) {
      GetParam().steps[i](list);
      keeper.WriteNow();
      // Comparing after every step names the edit that went wrong; a later step could otherwise
      // hide a bad write by replacing the same rows.
      ASSERT_EQ(Contents(opening.store->Load().rows), Contents(list.ReadRows())) << "step " << i;
    }
  }
  // Opening again works only because the block above has ended: a store still open would make this
  // one report kHeldByAnother.
  auto reopened = ListStore::Open(folder.path());
  ASSERT_TRUE(reopened.store);
  const StoredList stored = reopened.store->Load();
  EXPECT_EQ(Contents(stored.rows), Contents(list.ReadRows()));
  for (int column = 0; column < kColumnCount; ++column) {
    EXPECT_EQ(stored.titles[column], list.GetColumnTitle(column));
  }
}

void Append(KeywordTable& list, std::initializer_list<const char*> keywords) {
  for (const char* keyword : keywords) list.AppendFullRow(Row(keyword));
}

INSTANTIATE_TEST_SUITE_P(
    Edits, ListStoreEditTest,
    ::testing::Values(
        EditCase{"Appends",
                 {[](auto& l) {
                    Append(l, {"连衣裙", "长裙"});
                  },
                  [](auto& l) { Append(l, {"短裙"}); }, [](auto& l) { Append(l, {}); },
                  [](auto& l) {
                    // One keyword that the list already holds and one that is new to it.
                    l.AppendRowsIfNewKeyword({Row("短裙"), Row("半身裙")}, 4);
                  },
                  [](auto& l) {
                    Append(l, {"a", "b", "c"});
                  }}},
        EditCase{"EditsInTheMiddle",
                 {[](auto& l) {
                    Append(l, {"a", "b", "c", "d"});
                  },
                  [](auto& l) {
                    // Writes the first cell's own value back and changes only the second, so this
                    // step mixes an unchanged row with a changed one.
                    l.WriteColumn(kColPopularity, {l.GetCellText(0, kColPopularity), "99"});
                  },
                  [](auto& l) { l.SetCheckState(2, 1); }, [](auto& l) { l.DeleteRows({0}); },
                  [](auto& l) {
                    // The list was a, b, c, d and has lost a, so rows 1 and 2 are now c and d, and
                    // b alone is left. The next steps make it b, e, f and then b, f.
                    l.DeleteRows({1, 2});
                  },
                  [](auto& l) {
                    Append(l, {"e", "f"});
                  },
                  [](auto& l) {
                    l.DeleteRowsWhere([](const KeywordRow& r) { return r[kColKeyword] == "e"; });
                  }}},
        EditCase{"SortsRenumbersAndChecks",
                 {[](auto& l) {
                    Append(l, {"a", "b", "c"});
                  },
                  [](auto& l) {
                    // A cycle of three: each row moves to another place, so none of the stored
                    // rows can stay as it was.
                    l.PermuteRows({2, 0, 1});
                  },
                  [](auto& l) { l.SetColumnTitle(1, Gbk("关键词↑")); },
                  [](auto& l) { l.RenumberRows(); },
                  [](auto& l) {
                    l.SetCheckStates({1, 0, 1});
                  }}},
        // An undone removal puts rows back in the middle: stored again like any change.
        EditCase{"RemovedAndPutBack",
                 {[](auto& l) {
                    Append(l, {"a", "b", "c", "d"});
                  },
                  [](auto& l) {
                    // Leaves a, d. After e is appended the list is a, d, e, and putting b at 1 and
                    // c at 2 gives a, b, c, d, e, which is why the last step writes five numbers.
                    l.TakeRows({1, 2});
                  },
                  [](auto& l) { Append(l, {"e"}); },
                  [](auto& l) {
                    // The two rows taken before, put back at their places.
                    l.InsertRows({{1, {Row("b")}}, {2, {Row("c")}}});
                  },
                  [](auto& l) {
                    l.WriteColumn(kColNumber, {"5", "4", "3", "2", "1"});
                  }}},
        EditCase{"ClearedAndFilledAgain",
                 {[](auto& l) {
                    Append(l, {"a", "b"});
                  },
                  [](auto& l) { l.DeleteAllRows(); }, [](auto& l) { Append(l, {"c"}); }}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ListStoreTest, SavedOnlyUntilTheListChanges) {
  TempFolder folder;
  KeywordTable list;
  auto opening = ListStore::Open(folder.path());
  ASSERT_TRUE(opening.store);
  ListKeeper keeper(*opening.store, list, nullptr);
  // Writes first and then asks the store, so each check covers the mark as it was stored, not just
  // as the keeper holds it in memory.
  const auto saved = [&] {
    keeper.WriteNow();
    return opening.store->Load().saved;
  };
  EXPECT_TRUE(saved()) << "an empty list at start";
  Append(list, {"a"});
  EXPECT_FALSE(saved());
  keeper.MarkSaved();  // exported
  EXPECT_TRUE(saved());
  list.SetCheckState(0, 1);
  EXPECT_FALSE(saved());
  list.DeleteAllRows();
  keeper.MarkSaved();  // 清空
  EXPECT_TRUE(saved());
  Append(list, {"b"});
  EXPECT_FALSE(saved());
  // An export written off the UI thread marks the list as it stood at the click: rows added
  // while the file was written keep the list unsaved.
  const std::uint64_t atClick = list.Revision();
  Append(list, {"c"});
  // The row "c" has raised the revision past atClick, so marking the older revision must not count
  // for the present list.
  keeper.MarkSaved(atClick);
  EXPECT_FALSE(saved());
  keeper.MarkSaved(list.Revision());
  EXPECT_TRUE(saved());
}

TEST(ListStoreTest, KeepsTheSeedsNotYetAskedWithTheRunsChoices) {
  TempFolder folder;
  KeywordTable list;
  // The blanks around "s2" are deliberate: a seed has to come back exactly as it was typed.
  UnfinishedRun unfinished{{Gbk("连衣裙"), " s2 "}, {87654, true, 2, 1}};
  {
    auto opening = ListStore::Open(folder.path());
    // The callback captures by reference, so the keeper sees later changes to the run.
    ListKeeper keeper(*opening.store, list, [&] { return unfinished; });
    keeper.WriteNow();
    EXPECT_EQ(opening.store->Load().unfinished, unfinished);
    // Changes the run but not the list, and no WriteNow follows. Only the keeper's last write can
    // store that " s2 " alone is left.
    unfinished.seeds.erase(unfinished.seeds.begin());
  }  // the keeper writes a last time when it ends
  EXPECT_EQ(ListStore::Open(folder.path()).store->Load().unfinished, unfinished);
}

TEST(ListStoreTest, EraseEmptiesTheStore) {
  TempFolder folder;
  KeywordTable list;
  auto opening = ListStore::Open(folder.path());
  {
    // The keeper ends before Erase is called; its last write would otherwise put the row and the
    // seed back into the emptied store.
    ListKeeper keeper(*opening.store, list, [] { return UnfinishedRun{{"s"}, {}}; });
    Append(list, {"a"});
  }
  ASSERT_EQ(opening.store->Load().rows.size(), 1u);
  ASSERT_TRUE(opening.store->Erase());
  const StoredList stored = opening.store->Load();
  EXPECT_TRUE(stored.rows.empty());
  EXPECT_TRUE(stored.unfinished.Empty());
  EXPECT_TRUE(stored.saved);
}

// Runs `sql` on the closed store file, as another program would.
void ChangeSchema(const fs::path& file, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  const int result = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  // The message is copied before the close because its memory belongs to the connection. Closing
  // comes before the check, so a failing statement does not leave the file open.
  const std::string message = sqlite3_errmsg(db);
  sqlite3_close(db);
  ASSERT_EQ(result, SQLITE_OK) << message;
}

// A way to spoil a closed store file, given its path.
struct DamageCase {
  const char* name;
  std::function<void(const fs::path& file)> damage;
  // Whether the file set aside keeps its bytes: a sound database is opened to check its
  // tables, which may bring its header up to date.
  bool bytesKept = true;
};

class ListStoreDamageTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(ListStoreDamageTest, ADamagedStoreIsSetAsideAndAFreshOneMade) {
  TempFolder folder;
  const fs::path file = folder.path() / ListStore::kFileName;
  {
    KeywordTable list;
    auto opening = ListStore::Open(folder.path());
    ListKeeper keeper(*opening.store, list, nullptr);
    // No WriteNow is needed here: the keeper writes these rows as the block ends, and then the
    // store closes, so the damage is done to a file nobody holds.
    Append(list, {"a", "b"});
  }
  GetParam().damage(file);
  std::ifstream before(file, std::ios::binary);
  // Read after the damage and before Open, which moves the file away. These are the bytes that the
  // file set aside is compared with.
  const std::string damagedBytes{std::istreambuf_iterator<char>(before), {}};

  auto opening = ListStore::Open(folder.path());
  ASSERT_EQ(opening.outcome, ListStore::Outcome::kSetAside);
  ASSERT_TRUE(opening.store);
  EXPECT_TRUE(opening.store->Load().rows.empty());
  std::vector<fs::path> aside;
  for (const auto& entry : fs::directory_iterator(folder.path())) {
    if (entry.path().filename().string().starts_with("list.damaged-") &&
        entry.path().extension() == ".sqlite3") {
      aside.push_back(entry.path());
    }
  }
  // Exactly one file is set aside, and the note has to give its full path so that the user can
  // find it.
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_NE(opening.note.find(aside[0].string()), std::string::npos) << opening.note;
  std::ifstream kept(aside[0], std::ios::binary);
  if (GetParam().bytesKept) {
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), damagedBytes);
  }

  // The fresh store works.
  KeywordTable list;
  ListKeeper keeper(*opening.store, list, nullptr);
  Append(list, {"c"});
  keeper.WriteNow();
  EXPECT_EQ(opening.store->Load().rows.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Damage, ListStoreDamageTest,
    ::testing::Values(
        DamageCase{"NotADatabase",
                   [](const fs::path& file) {
                     // Truncating first leaves nothing of the old file, not even its header.
                     std::ofstream(file, std::ios::binary | std::ios::trunc)
                         << std::string(8192, 'x');
                   }},
        DamageCase{"PagesOverwritten",
                   [](const fs::path& file) {
                     // The header stays; the pages after it turn to noise.
                     std::fstream bytes(file, std::ios::binary | std::ios::in | std::ios::out);
                     // SQLite's file header takes the first 100 bytes, so the file still presents
                     // itself as a database. The noise covers bytes 100 to 8099 and is the same on
                     // every run.
                     bytes.seekp(100);
                     for (int i = 0; i < 8000; ++i) bytes.put(static_cast<char>(i * 7 + 3));
                   }},
        // Sound databases whose tables are not the store's own.
        DamageCase{"ViewInPlaceOfATable",
                   [](const fs::path& file) {
                     // The view has the table's name but yields rows without end, so a load that
                     // read it before checking the schema would never return.
                     ChangeSchema(file,
                                  "DROP TABLE seeds; CREATE VIEW seeds(position, "
                                  "seed) AS WITH RECURSIVE n(i) AS (SELECT 1 UNION "
                                  "ALL SELECT i + 1 FROM n) SELECT i, i FROM n");
                   },
                   false},
        DamageCase{"TableOfAnotherShape",
                   [](const fs::path& file) {
                     ChangeSchema(file, "DROP TABLE titles; CREATE TABLE titles(a, b, c)");
                   },
                   false},
        DamageCase{"TriggerAdded",
                   [](const fs::path& file) {
                     // The tables keep their shape here; only the schema shows that storing a row
                     // would now also empty "facts".
                     ChangeSchema(file,
                                  "CREATE TRIGGER t AFTER INSERT ON rows BEGIN "
                                  "DELETE FROM facts; END");
                   },
                   false},
        DamageCase{"TableAdded",
                   [](const fs::path& file) { ChangeSchema(file, "CREATE TABLE other(x)"); },
                   false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ListStoreTest, ASecondCopyOfTheProgramRunsWithoutTheStore) {
  TempFolder folder;
  auto first = ListStore::Open(folder.path());
  ASSERT_TRUE(first.store);
  // Both opens happen in one process, so the hold must also work between two stores of the same
  // program.
  auto second = ListStore::Open(folder.path());
  EXPECT_EQ(second.outcome, ListStore::Outcome::kHeldByAnother);
  EXPECT_FALSE(second.store);
  EXPECT_FALSE(second.note.empty());
  // Letting go of the first store is enough to free the folder for the next open.
  first.store.reset();
  EXPECT_EQ(ListStore::Open(folder.path()).outcome, ListStore::Outcome::kOpened);
}

TEST(ListStoreTest, AFolderThatCannotBeMadeLeavesTheProgramWithoutTheStore) {
  TempFolder folder;
  std::ofstream(folder.path() / "file") << "x";
  // The path leads through an ordinary file, so making the folder fails whatever rights the user
  // running the test has.
  const auto opening = ListStore::Open(folder.path() / "file" / "kwquery");
  EXPECT_EQ(opening.outcome, ListStore::Outcome::kUnavailable);
  EXPECT_FALSE(opening.store);
  EXPECT_FALSE(opening.note.empty());
}

TEST(DataFolderTest, FollowsTheXdgRules) {
  // A variable that is unset, empty or relative falls back to HOME; with neither one usable the
  // result is an empty path.
  struct Case {
    const char* xdgDataHome;  // nullptr: unset
    const char* home;
    const char* expected;
  } cases[] = {
      {"/data/me", "/home/me", "/data/me/kwquery"},
      {nullptr, "/home/me", "/home/me/.local/share/kwquery"},
      {"", "/home/me", "/home/me/.local/share/kwquery"},
      {"relative/data", "/home/me", "/home/me/.local/share/kwquery"},
      {nullptr, nullptr, ""},
  };
  // Copied into a string because the setenv calls below may invalidate the pointer that getenv
  // returned.
  const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  for (const Case& c : cases) {
    c.xdgDataHome ? ::setenv("XDG_DATA_HOME", c.xdgDataHome, 1) : ::unsetenv("XDG_DATA_HOME");
    c.home ? ::setenv("HOME", c.home, 1) : ::unsetenv("HOME");
    // An EXPECT and not an ASSERT, so that a failing case still lets the loop finish and HOME be
    // put back.
    EXPECT_EQ(ProgramDataFolder(), fs::path(c.expected))
        << (c.xdgDataHome ? c.xdgDataHome : "(unset)") << " " << (c.home ? c.home : "(unset)");
  }
  ::setenv("HOME", savedHome.c_str(), 1);
  ::unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace kwq
