/*
 * Checks that removing rows from a keyword list can be undone exactly, and that the history stays
 * bounded. The parameterized test fills a list, snapshots it before each command, optionally
 * appends rows, then undoes in reverse order and compares the list with the matching snapshot. The
 * list and the history are separate objects that must be passed together, since the history
 * recorded from a list is replayed into that same list. The remaining tests cover the history's
 * limit, removals that remove nothing, the note shown after a removal, and the packing of number
 * columns.
 */
#include <gtest/gtest.h>

#include "FakeWindow.h"
#include "ListRows.h"
#include "listtools/ColumnSort.h"
#include "undo/UndoableCommands.h"

namespace kwq {
namespace {

using test::FakeWindow;
using test::G;

// Everything undo must give back: every row whole, and the titles.
struct ListState {
  std::vector<ListRow> rows;
  std::vector<Text> titles;
  // Vector equality is ordered, so a row restored with the right content at the wrong position
  // still fails the comparison.
  bool operator==(const ListState&) const = default;
};

ListState StateOf(KeywordTable& list) {
  ListState state{list.ReadRows(), {}};
  for (int column = 0; column < kColumnCount; ++column) {
    state.titles.push_back(list.GetColumnTitle(column));
  }
  return state;
}

// Twelve rows numbered out of order (a sort was applied before), popularity i * 10, every
// third row checked.
void Fill(KeywordTable& list) {
  // Rows 0, 3, 6 and 9 end up checked. Numbers run from 12 down to 1, so restoring rows by sorting
  // on the number would give the wrong order.
  for (int i = 0; i < 12; ++i) {
    KeywordRow cells;
    cells[kColNumber] = std::to_string(12 - i);
    cells[kColKeyword] = G("词") + std::to_string(i);
    cells[kColPopularity] = std::to_string(i * 10);
    cells[kColClickPrice] = "1.5";
    const int row = list.AppendFullRow(cells);
    list.SetCheckState(row, i % 3 == 0);
  }
  list.SetColumnTitle(kColPopularity, G("搜索人气↓"));
}

enum class Command { kClear, kDeleteChecked, kFilter };

// Runs one removing command as the window does and records it.
void RunCommand(Command command, KeywordTable& list, UndoHistory& history) {
  RunLock lock;
  FakeWindow window;
  switch (command) {
    case Command::kClear:
      ClearListUndoable(list, history);
      // A title click on the empty list changes the titles; undo brings them back too.
      SortByColumn(list, kColPopularity);
      break;
    case Command::kDeleteChecked:
      DeleteCheckedRowsUndoable(list, history);
      break;
    case Command::kFilter:
      // 45 lies between two row values: rows 0 to 4 (popularity 0 to 40) go and rows 5 to 11 stay.
      window.SetPanelBox(&FilterPanel::minSearchPopularity, "45");  // keeps popularity 50 and up
      FilterWorker({lock, window.PanelSource(), list, window}, KeepFilterRemovals(history));
      break;
  }
}

struct Case {
  const char* name;
  std::vector<Command> commands;
  int appendedAfter;  // rows a search appends after the commands, before the undos
};

class UndoCase : public ::testing::TestWithParam<Case> {};

TEST_P(UndoCase, EachUndoGivesBackTheListBeforeItsCommandWithAppendedRowsAtTheEnd) {
  KeywordTable list;
  UndoHistory history;
  Fill(list);
  std::vector<ListState> before;
  for (Command command : GetParam().commands) {
    before.push_back(StateOf(list));
    RunCommand(command, list, history);
    // Guards the undo count below: a removal of nothing leaves no history entry, so the snapshots
    // and the undo steps would no longer pair up.
    ASSERT_LT(list.RowCount(), static_cast<int>(before.back().rows.size())) << "removed nothing";
  }
  std::vector<ListRow> appended;
  for (int i = 0; i < GetParam().appendedAfter; ++i) {
    KeywordRow cells;
    cells[kColNumber] = std::to_string(100 + i);
    cells[kColKeyword] = "new" + std::to_string(i);
    list.AppendFullRow(cells);
    appended.push_back({cells});
  }

  // The newest snapshot pairs with the first undo. Snapshots predate the appended rows, so these
  // are added to each one before comparing.
  for (auto expected = before.rbegin(); expected != before.rend(); ++expected) {
    ASSERT_TRUE(history.UndoLast(list));
    expected->rows.insert(expected->rows.end(), appended.begin(), appended.end());
    EXPECT_EQ(StateOf(list), *expected) << "undo " << (expected - before.rbegin()) + 1;
  }
  EXPECT_FALSE(history.UndoLast(list));
  // Row 5 again holds the keyword it was filled with, as appended rows come after the original
  // twelve.
  EXPECT_EQ(list.FindKeyword(G("词5")), 5) << "the keyword index has the rows back";
}

// In DeleteFilterThenAppends the deletion leaves rows 1, 2, 4, 5, 7, 8, 10 and 11, then the filter
// drops 1, 2 and 4. The first undo must therefore put three rows back ahead of the survivors and
// the two appended rows. Case names become test names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Removals, UndoCase,
    ::testing::Values(
        Case{"Clear", {Command::kClear}, 0}, Case{"DeleteChecked", {Command::kDeleteChecked}, 0},
        Case{"Filter", {Command::kFilter}, 0},
        Case{"ThreeUndoneInReverse",
             {Command::kFilter, Command::kDeleteChecked, Command::kClear},
             0},
        Case{"DeleteThenAppends", {Command::kDeleteChecked}, 3},
        Case{"FilterThenAppends", {Command::kFilter}, 2},
        Case{"ClearThenAppends", {Command::kClear}, 2},
        Case{"DeleteFilterThenAppends", {Command::kDeleteChecked, Command::kFilter}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UndoHistory, KeepsTheLastTenRemovalsAndForgetsOlderOnes) {
  KeywordTable list;
  UndoHistory history;
  Fill(list);
  // Unchecks everything so that each pass deletes just row 0. With Fill's checks left on, the
  // first pass would take four rows and the list would be empty after nine passes.
  list.SetCheckStates(std::vector<int>(list.RowCount(), 0));
  std::vector<std::vector<Text>> before;
  for (int i = 0; i < 12; ++i) {
    before.push_back(list.ReadColumn(kColKeyword));
    list.SetCheckState(0, 1);
    DeleteCheckedRowsUndoable(list, history);
  }
  EXPECT_EQ(history.Size(), 10u);
  // Twelve removals were made, so these ten undos reverse the twelfth back to the third, ending at
  // the list as it was before the third: before[2].
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(history.UndoLast(list));
  EXPECT_FALSE(history.UndoLast(list));
  // The two oldest removals are gone for good.
  EXPECT_EQ(list.ReadColumn(kColKeyword), before[2]);
}

TEST(UndoHistory, NothingRemovedIsNothingToUndo) {
  KeywordTable list;
  UndoHistory history;
  ClearListUndoable(list, history);
  DeleteCheckedRowsUndoable(list, history);
  EXPECT_EQ(history.Size(), 0u);
}

// The filter threshold is exclusive: 100 rows give an empty note, 101 give a text. Deleting
// checked rows gives none even at 5000.
TEST(UndoNote, ForEveryClearAndForFiltersRemovingMoreThanAHundredRows) {
  const struct {
    RemovalKind kind;
    std::size_t count;
    const char* note;
  } cases[] = {
      {RemovalKind::kClear, 5, "已删除 5 行，按 Ctrl+Z 撤销"},
      {RemovalKind::kFilter, 100, ""},
      {RemovalKind::kFilter, 101, "已删除 101 行，按 Ctrl+Z 撤销"},
      {RemovalKind::kDeleteChecked, 5000, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(UndoNote(c.kind, c.count), G(c.note)) << c.count;
}

TEST(PackedNumbers, GivesBackEveryTextAndStoresRunsOfNumbers) {
  // Mixes short runs with texts that a number cannot reproduce: "007" would come back as "7", and
  // the empty text and "x" have no numeric form.
  const std::vector<Text> mixed = {"1", "2", "3", "5", "x", "6", "007", "8", "", "9", "10"};
  EXPECT_EQ(PackedNumbers(mixed).Unpack(), mixed);

  // A long list less ten rows: eleven runs, however long the list.
  std::vector<Text> survivors;
  for (int n = 1; n <= 100000; ++n) {
    if (n % 10000 != 0) survivors.push_back(std::to_string(n));
  }
  const PackedNumbers packed(survivors);
  // The multiples of 10000 are missing, which leaves 1 to 9999, 10001 to 19999 and so on up to
  // 90001 to 99999. The last gap is 100000 itself, so no run follows it.
  EXPECT_EQ(packed.RunCount(), 10u);
  EXPECT_EQ(packed.Unpack(), survivors);
}

}  // namespace
}  // namespace kwq
