/*
 * Checks the commands that act on the rows' check boxes: copy, check all, uncheck all, invert,
 * delete, clear and the two-click range check. Each test fills an in-memory table, runs commands
 * and compares check states, numbers, clipboard or messages. A range check lives in a RangeCheck
 * that BeginRangeCheck arms and OnRowCheckToggled advances with each click, until the second end
 * completes it and resets it.
 */
#include "listtools/SelectionCommands.h"

#include <gtest/gtest.h>

#include "FakeDesktop.h"
#include "FakeWindow.h"
#include "ListRows.h"

namespace kwq {
namespace {

using test::AddRow;
using test::FakeDesktop;
using test::FakeWindow;
using test::FillColumn;
using test::G;

class SelectionTest : public ::testing::Test {
 protected:
  void Fill(int rows) { FillColumn(list, kColPopularity, std::vector<std::string>(rows, "1")); }
  void SetChecks(const std::vector<int>& states) { list.SetCheckStates(states); }
  std::vector<int> Checks() {
    std::vector<int> out;
    for (const ListRow& row : list.ReadRows()) out.push_back(row.checkState);
    return out;
  }
  std::vector<std::string> Numbers() {
    std::vector<std::string> out;
    for (const Text& cell : list.ReadColumn(kColNumber)) out.push_back(cell);
    return out;
  }
  // The seller clicks a row's check box: the list toggles it, then raises the event.
  void Click(int row) {
    const int newState = list.GetCheckState(row) == 1 ? 0 : 1;
    list.SetCheckState(row, newState);
    OnRowCheckToggled(state, list, row, newState);
  }

  KeywordTable list;
  RangeCheck state;
  FakeWindow window;
  FakeDesktop desktop;
};

TEST_F(SelectionTest, CopyPutsCheckedKeywordsEachWithCrLf) {
  AddRow(list, {"1", "连衣裙"});
  AddRow(list, {"2", "T恤"});
  AddRow(list, {"3", "半身裙"});
  SetChecks({1, 0, 1});
  CopyCheckedKeywords(list, desktop, window);
  EXPECT_EQ(desktop.clipboard, G("连衣裙\r\n半身裙\r\n"));
  EXPECT_EQ(window.Messages(), std::vector<Text>{G("复制成功")});
}

TEST_F(SelectionTest, CopyWithNothingCheckedEmptiesTheClipboard) {
  Fill(3);
  desktop.clipboard = "old";
  CopyCheckedKeywords(list, desktop, window);
  // An empty text replaces "old": copying with nothing checked still writes to the clipboard and
  // still reports success.
  EXPECT_EQ(desktop.clipboard, Text());
  EXPECT_EQ(window.Messages(), std::vector<Text>{G("复制成功")});
}

TEST_F(SelectionTest, CheckAllInvertAndUncheckAll) {
  Fill(3);
  SetChecks({1, 0, 1});
  InvertChecks(list);
  EXPECT_EQ(Checks(), (std::vector<int>{0, 1, 0}));
  CheckAllRows(list);
  EXPECT_EQ(Checks(), (std::vector<int>{1, 1, 1}));
  UncheckAllRows(list);
  EXPECT_EQ(Checks(), (std::vector<int>{0, 0, 0}));
}

TEST_F(SelectionTest, DeleteCheckedKeepsOrderAndNumbers) {
  Fill(5);
  // Adjacent rows matter because deleting the first moves the second into its place, where a
  // simple forward loop would step over it.
  SetChecks({0, 1, 1, 0, 0});  // adjacent rows 2 and 3
  DeleteCheckedRows(list);
  // The remaining rows keep their old numbers, gaps included; unlike the filter, this command does
  // not renumber.
  EXPECT_EQ(Numbers(), (std::vector<std::string>{"1", "4", "5"}));
  EXPECT_EQ(Checks(), (std::vector<int>{0, 0, 0}));
  DeleteCheckedRows(list);  // nothing checked: nothing goes
  EXPECT_EQ(list.RowCount(), 3);
  CheckAllRows(list);
  DeleteCheckedRows(list);
  EXPECT_EQ(list.RowCount(), 0);
}

TEST_F(SelectionTest, ClearKeepsTitlesAndRangeCheck) {
  Fill(3);
  list.SetColumnTitle(kColHeat, G("搜索热度↓"));
  BeginRangeCheck(state, window);
  Click(1);
  ClearList(list);
  EXPECT_EQ(list.RowCount(), 0);
  EXPECT_EQ(list.GetColumnTitle(kColHeat), G("搜索热度↓"));
  // ClearList receives only the table, so the range check stays armed with its first end at row 1
  // although the rows are gone.
  EXPECT_EQ(state.mode, 1);
  EXPECT_EQ(state.firstRow, 1);
  ClearList(list);  // on an empty list: nothing happens
  EXPECT_EQ(list.RowCount(), 0);
}

TEST_F(SelectionTest, RangeDownwardsChecksEveryRowBetween) {
  Fill(9);
  BeginRangeCheck(state, window);
  EXPECT_EQ(window.Messages(), std::vector<Text>{G("您选择列表框的选项就可以了")});
  Click(2);
  Click(6);
  EXPECT_EQ(Checks(), (std::vector<int>{0, 0, 1, 1, 1, 1, 1, 0, 0}));
  EXPECT_EQ(state.mode, 0);
  EXPECT_EQ(state.firstRow, -1);
  EXPECT_EQ(state.secondRow, -1);
  // The range check is over: further clicks only tick their own rows.
  Click(7);
  Click(8);
  EXPECT_EQ(Checks(), (std::vector<int>{0, 0, 1, 1, 1, 1, 1, 1, 1}));
}

TEST_F(SelectionTest, RangeUpwardsChecksOnlyItsEnds) {
  Fill(9);
  // Row 4 is checked beforehand to show that an upward range leaves the rows between its ends as
  // they were: 4 stays checked, 3 and 5 stay unchecked.
  SetChecks({0, 0, 0, 0, 1, 0, 0, 0, 0});
  BeginRangeCheck(state, window);
  Click(6);
  Click(2);
  EXPECT_EQ(Checks(), (std::vector<int>{0, 0, 1, 0, 1, 0, 1, 0, 0}));
  EXPECT_EQ(state.mode, 0);
}

TEST_F(SelectionTest, UncheckingDuringARangeCheckDoesNotCount) {
  Fill(9);
  SetChecks({0, 0, 0, 1, 0, 0, 0, 0, 0});
  BeginRangeCheck(state, window);
  Click(3);  // unchecks row 3: neither end
  EXPECT_EQ(state.firstRow, -1);
  Click(1);
  Click(1);  // unchecks row 1 again: not the second end
  EXPECT_EQ(state.firstRow, 1);
  EXPECT_EQ(state.secondRow, -1);
  BeginRangeCheck(state, window);  // choosing it again keeps the first end
  // Completes the range from row 1 to row 4, which also checks rows 1 and 3 again after the clicks
  // above had unchecked them.
  Click(4);
  EXPECT_EQ(Checks(), (std::vector<int>{0, 1, 1, 1, 1, 0, 0, 0, 0}));
}

TEST_F(SelectionTest, ClicksOutsideARangeCheckChangeNothingElse) {
  Fill(4);
  Click(0);
  Click(3);
  EXPECT_EQ(Checks(), (std::vector<int>{1, 0, 0, 1}));
  EXPECT_EQ(state.firstRow, -1);
}

}  // namespace
}  // namespace kwq
