#include "app/KeywordTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <set>
#include <thread>

namespace kwq {
namespace {

KeywordRow Row(const char* number, const char* keyword) {
  KeywordRow cells;
  cells[kColNumber] = number;
  cells[kColKeyword] = Gbk(keyword);
  return cells;
}

std::vector<Text> Keywords(KeywordTable& list) { return list.ReadColumn(kColKeyword); }

// A row packed from pieces of every size its copy treats apart (empty, up to 3, 4 to 7, 8 to 16,
// 17 to 32, 33 to 64, longer) holds the same cells as one packed from its eleven texts.
TEST(PackedCells, RowFromPiecesEqualsRowFromCells) {
  for (const std::size_t size : {0, 1, 2, 3, 4, 7, 8, 15, 16, 17, 31, 32, 33, 63, 64, 65, 200}) {
    std::string bytes(size + 2, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + i % 26);
    // Cell texts of 1, `size`, and one byte, with the rest of the row empty.
    std::array<std::uint32_t, kColumnCount> ends{};
    ends[kColNumber] = 1;
    ends[kColKeyword] = 1 + static_cast<std::uint32_t>(size);
    for (int column = kColPopularity; column < kColumnCount; ++column) ends[column] = ends[1] + 1;
    const std::string_view all(bytes);
    const PackedCells pieces(ends, {all.substr(0, 1), all.substr(1, size), all.substr(size + 1)});
    std::array<std::string_view, kColumnCount> texts{};
    texts[kColNumber] = all.substr(0, 1);
    texts[kColKeyword] = all.substr(1, size);
    texts[kColPopularity] = all.substr(size + 1, 1);
    EXPECT_EQ(pieces.Unpack(), PackedCells(texts).Unpack()) << "size " << size;
  }
}

TEST(KeywordTable, RowsThatDoNotExistReadEmptyAndWriteNothing) {
  KeywordTable list;
  EXPECT_EQ(list.AppendRow("1"), 0);
  for (int i = 2; i <= 5; ++i) list.AppendRow(std::to_string(i));
  EXPECT_EQ(list.AppendRow("6"), 5);
  EXPECT_EQ(list.ColumnCount(), 11);

  for (int row : {-1, 6, 7}) {
    SCOPED_TRACE(row);
    EXPECT_EQ(list.GetCellText(row, 0), "");
    EXPECT_EQ(list.GetCheckState(row), -1);
    EXPECT_EQ(list.GetItemValue(row), 0);
    list.SetCellText(row, 1, "x");
    list.SetCheckState(row, 1);
    list.DeleteRow(row);
  }
  EXPECT_EQ(list.GetCellText(0, 11), "");
  EXPECT_EQ(list.GetCellText(0, -1), "");
  EXPECT_EQ(list.RowCount(), 6);
  EXPECT_EQ(list.GetCheckState(0), 0);  // a new row starts unchecked
}

TEST(KeywordTable, DeletingMovesLaterRowsUpAndKeepsTitles) {
  KeywordTable list;
  for (int i = 0; i < 5; ++i) list.AppendRow(std::to_string(i));
  list.SetColumnTitle(2, Gbk("搜索人气↓"));
  list.DeleteRow(2);
  EXPECT_EQ(list.RowCount(), 4);
  EXPECT_EQ(list.GetCellText(2, 0), "3");
  list.DeleteAllRows();
  EXPECT_EQ(list.RowCount(), 0);
  EXPECT_EQ(list.GetColumnTitle(2), Gbk("搜索人气↓"));
  EXPECT_EQ(list.GetColumnTitle(0), Gbk("编号"));
}

TEST(KeywordTable, KeywordIndexFollowsEveryChange) {
  KeywordTable list;
  EXPECT_EQ(list.AppendRowIfNewKeyword(Row("1", " 女装")), 0);
  EXPECT_EQ(list.AppendRowIfNewKeyword(Row("2", "女装\xe3\x80\x80")), -1);  // full-width space
  EXPECT_EQ(list.AppendRowIfNewKeyword(Row("2", "女装 ")), -1);
  EXPECT_EQ(list.AppendRowIfNewKeyword(Row("2", "Abc")), 1);
  EXPECT_EQ(list.AppendRowIfNewKeyword(Row("3", "abc")), 2);  // case counts
  EXPECT_EQ(list.FindKeyword(Gbk("女装")), 0);
  EXPECT_EQ(list.FindKeyword("abc"), 2);

  list.SetCellText(0, kColKeyword, Gbk("连衣裙"));
  EXPECT_EQ(list.FindKeyword(Gbk("女装")), -1);
  EXPECT_EQ(list.FindKeyword(Gbk("连衣裙")), 0);

  list.AppendFullRow(Row("4", "abc"));  // duplicates may be appended on purpose
  list.DeleteRow(2);
  EXPECT_EQ(list.FindKeyword("abc"), 2);  // the second copy is still there
  list.DeleteRows({2});
  EXPECT_EQ(list.FindKeyword("abc"), -1);
  list.DeleteAllRows();
  EXPECT_EQ(list.FindKeyword(Gbk("连衣裙")), -1);
  EXPECT_EQ(list.AppendRowIfNewKeyword(Row("1", "连衣裙")), 0);
}

// The bulk append against the row-by-row loop it stands for: duplicates within the batch
// and against earlier rows, and numbers spent only on rows really added.
TEST(KeywordTable, BulkAppendMatchesAppendingRowByRow) {
  const std::vector<KeywordRow> batch = {Row("", "连衣裙"), Row("", " 长裙"),  Row("", "长裙 "),
                                         Row("", "女装"),   Row("", "连衣裙"), Row("", "半身裙")};
  KeywordTable bulk;
  KeywordTable oneByOne;
  KeywordTable packed;  // packed rows with number texts of every length to be rewritten
  KeywordTable packedOneByOne;
  for (KeywordTable* list : {&bulk, &oneByOne, &packed, &packedOneByOne}) {
    list->AppendFullRow(Row("1", "女装"));
  }
  const std::vector<int> added = bulk.AppendRowsIfNewKeyword(batch, 2);
  EXPECT_EQ(added, (std::vector<int>{1, 2, -1, -1, -1, 3}));
  EXPECT_EQ(oneByOne.ResultList::AppendRowsIfNewKeyword(batch, 2), added);
  std::vector<PackedCells> packedBatch;
  for (std::size_t i = 0; i < batch.size(); ++i) {
    KeywordRow row = batch[i];
    row[kColNumber] = Text(i, '9');
    row[kColCost] = "7";
    packedBatch.emplace_back(row);
  }
  EXPECT_EQ(packedOneByOne.ResultList::AppendPackedRowsIfNewKeyword(packedBatch, 2), added);
  EXPECT_EQ(packed.AppendPackedRowsIfNewKeyword(std::move(packedBatch), 2), added);
  EXPECT_EQ(bulk.ReadColumn(kColNumber), (std::vector<Text>{"1", "2", "3", "4"}));
  for (int column : {kColNumber, kColKeyword}) {
    EXPECT_EQ(bulk.ReadColumn(column), oneByOne.ReadColumn(column));
    EXPECT_EQ(packed.ReadColumn(column), oneByOne.ReadColumn(column));
    EXPECT_EQ(packedOneByOne.ReadColumn(column), oneByOne.ReadColumn(column));
  }
  EXPECT_EQ(packed.ReadColumn(kColCost), (std::vector<Text>{"", "7", "7", "7"}));
  EXPECT_EQ(packedOneByOne.ReadColumn(kColCost), packed.ReadColumn(kColCost));
  for (KeywordTable* list : {&bulk, &packed}) {  // the index has the batch
    EXPECT_EQ(list->AppendRowIfNewKeyword(Row("5", "半身裙")), -1);
  }
}

// Batches longer than the bulk append's read-ahead, into an index that grows from empty
// through several doublings while rows are deleted in between: the same rows as one by one.
TEST(KeywordTable, BulkAppendMatchesRowByRowWhileTheIndexGrows) {
  KeywordTable bulk;
  KeywordTable oneByOne;
  int next = 0;
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    std::vector<PackedCells> batch;
    for (int i = 0; i < 300; ++i, ++next) {
      // Repeats within the batch and of rows added or deleted earlier; spaces around some.
      const int k = next % 5 == 4 ? next / 3 : next;
      const Text keyword = (k % 6 == 0 ? " w" : "w") + std::to_string(k) + (k % 4 == 0 ? " " : "");
      batch.emplace_back(Row("", keyword.c_str()));
    }
    const int firstNumber = bulk.RowCount() + 1;
    EXPECT_EQ(bulk.AppendPackedRowsIfNewKeyword(batch, firstNumber),
              oneByOne.ResultList::AppendPackedRowsIfNewKeyword(batch, firstNumber));
    std::vector<int> doomed;
    for (int row = round % 3; row < bulk.RowCount(); row += 3 + round % 4) doomed.push_back(row);
    bulk.DeleteRows(doomed);
    oneByOne.DeleteRows(doomed);
  }
  EXPECT_EQ(bulk.ReadRows(), oneByOne.ReadRows());
  const std::vector<Text> keywords = Keywords(bulk);
  for (int row : {0, 7, static_cast<int>(keywords.size()) - 1}) {
    EXPECT_EQ(bulk.FindKeyword(TrimSpaces(keywords[row])), row);
  }
  EXPECT_EQ(bulk.FindKeyword("w5"), oneByOne.FindKeyword("w5"));
}

TEST(KeywordTable, BulkDeleteKeepsOrderAndSelection) {
  KeywordTable list;
  for (const char* k : {"a", "b", "c", "d", "e"}) list.AppendFullRow(Row("", k));
  list.SetCurrentSelection(3);
  list.DeleteRows({4, 1, 1, 2, 99, -1});
  EXPECT_EQ(Keywords(list), (std::vector<Text>{"a", "d"}));
  EXPECT_EQ(list.GetCurrentSelection(), 1);
  list.DeleteRows({1});
  EXPECT_EQ(list.GetCurrentSelection(), -1);
  // A selection above every deleted row stays where it is.
  list.AppendFullRow(Row("", "f"));
  list.AppendFullRow(Row("", "g"));
  list.SetCurrentSelection(0);
  list.DeleteRows({2});
  EXPECT_EQ(list.GetCurrentSelection(), 0);
  EXPECT_EQ(Keywords(list), (std::vector<Text>{"a", "f"}));
}

TEST(KeywordTable, TakenRowsGoBackAtTheirIndexesWithTheSelection) {
  KeywordTable list;
  for (int i = 0; i < 6; ++i) list.AppendFullRow(Row(std::to_string(i + 1).c_str(), "k"));
  list.SetCellText(3, kColKeyword, "three");
  list.SetCheckState(3, 1);
  list.SetItemValue(4, 7);
  list.SetCellPicture(1, 5, 9);
  list.SetCurrentSelection(5);
  const std::vector<ListRow> before = list.ReadRows();

  std::vector<PlacedRow> taken = list.TakeRows({4, 1, 3, 4, 99});
  ASSERT_EQ(taken.size(), 3u);
  EXPECT_EQ(taken[0].index, 1);
  EXPECT_EQ(taken[1].row, before[3]);
  EXPECT_EQ(list.GetCurrentSelection(), 2);
  EXPECT_EQ(list.FindKeyword("three"), -1);
  list.AppendRow("new");

  list.InsertRows(std::move(taken));
  std::vector<ListRow> after = list.ReadRows();
  ASSERT_EQ(after.size(), 7u);
  EXPECT_EQ(after.back().cells[kColNumber], "new");
  after.pop_back();
  EXPECT_EQ(after, before);
  EXPECT_EQ(list.GetCurrentSelection(), 5);
  EXPECT_EQ(list.FindKeyword("three"), 3);

  // Past the end a row goes after the last; one out of ascending order is ignored.
  list.InsertRows({{50, {Row("x", "x")}}, {2, {Row("y", "y")}}});
  EXPECT_EQ(list.RowCount(), 8);
  EXPECT_EQ(list.GetCellText(7, kColNumber), "x");
}

// Bulk removals take keywords out of the index in batches: on lists of many sizes and removal
// patterns, with repeated keywords and keywords that differ only in spaces, the index must hold
// exactly the keywords of the rows left.
TEST(KeywordTable, KeywordIndexIsRightAfterBulkRemovalsOfEveryShape) {
  struct Case {
    int rows;
    std::function<bool(int)> taken;
  };
  const std::vector<Case> cases = {
      {40, [](int) { return false; }},         {40, [](int i) { return i % 2 == 0; }},
      {33, [](int i) { return i != 17; }},     {100, [](int i) { return i < 50; }},
      {100, [](int i) { return i < 51; }},     {257, [](int i) { return i % 3 != 0; }},
      {257, [](int i) { return i % 7 == 1; }}, {5, [](int) { return true; }},
  };
  for (std::size_t n = 0; n < cases.size(); ++n) {
    const Case& c = cases[n];
    SCOPED_TRACE(n);
    KeywordTable list;
    std::vector<int> doomed;
    std::set<Text> keywords;
    for (int i = 0; i < c.rows; ++i) {
      // Every tenth keyword repeats an earlier one, every seventh has spaces around it.
      const Text keyword = "k" + std::to_string(i % 10 == 9 ? i / 2 : i);
      list.AppendFullRow(
          Row(std::to_string(i + 1).c_str(), (i % 7 == 0 ? " " + keyword + " " : keyword).c_str()));
      keywords.insert(keyword);
      if (c.taken(i)) doomed.push_back(i);
    }
    const std::vector<ListRow> before = list.ReadRows();
    std::vector<PlacedRow> taken = list.TakeRows(doomed);
    ASSERT_EQ(taken.size(), doomed.size());

    const std::vector<Text> left = Keywords(list);
    for (const Text& keyword : keywords) {
      const auto first = std::find_if(left.begin(), left.end(),
                                      [&](const Text& k) { return TrimSpaces(k) == keyword; });
      if (first != left.end()) {
        EXPECT_EQ(list.FindKeyword(keyword), first - left.begin()) << keyword;
      } else {
        // Gone from the index: a row with it is new again.
        EXPECT_GE(list.AppendRowIfNewKeyword(Row("new", keyword.c_str())), 0) << keyword;
      }
    }
    const int appended = list.RowCount() - static_cast<int>(left.size());

    list.InsertRows(std::move(taken));
    std::vector<ListRow> after = list.ReadRows();
    ASSERT_EQ(after.size(), before.size() + appended);
    after.resize(before.size());
    EXPECT_EQ(after, before);
    for (const Text& keyword : keywords) {
      EXPECT_EQ(list.AppendRowIfNewKeyword(Row("again", keyword.c_str())), -1) << keyword;
    }
  }
}

TEST(KeywordTable, PermuteMovesWholeRowsAndRejectsBadOrders) {
  KeywordTable list;
  for (const char* k : {"a", "b", "c", "d"}) list.AppendFullRow(Row(k, k));
  list.SetCheckState(0, 1);
  list.SetItemValue(1, 7);
  list.SetCellPicture(2, 5, 3);

  list.PermuteRows({2, 0, 1});  // the fourth row stays put
  EXPECT_EQ(Keywords(list), (std::vector<Text>{"c", "a", "b", "d"}));
  EXPECT_EQ(list.GetCellText(0, kColNumber), "c");
  EXPECT_EQ(list.GetCheckState(1), 1);
  EXPECT_EQ(list.GetItemValue(2), 7);
  EXPECT_EQ(list.GetCellPicture(0, 5), 3);

  for (const std::vector<int>& bad : {std::vector<int>{0, 0}, {0, 4}, {0, 1, 2, 3, 4}, {-1}}) {
    list.PermuteRows(bad);
    EXPECT_EQ(Keywords(list), (std::vector<Text>{"c", "a", "b", "d"}));
  }
}

TEST(KeywordTable, RenumberAndCheckStates) {
  KeywordTable list;
  for (const char* k : {"a", "b", "c"}) list.AppendFullRow(Row("9", k));
  list.RenumberRows();
  EXPECT_EQ(list.ReadColumn(kColNumber), (std::vector<Text>{"1", "2", "3"}));
  list.SetCheckStates({1, 0});
  EXPECT_EQ(list.GetCheckState(0), 1);
  EXPECT_EQ(list.GetCheckState(2), 0);
  const auto rows = list.ReadRows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].checkState, 1);
  EXPECT_EQ(rows[1].cells[kColKeyword], "b");
}

TEST(KeywordTable, SelectionRules) {
  KeywordTable list;
  EXPECT_EQ(list.GetCurrentSelection(), -1);
  list.AppendRow("1");
  list.AppendRow("2");
  list.SetCurrentSelection(1);
  EXPECT_EQ(list.GetCurrentSelection(), 1);
  list.SetCurrentSelection(5);  // no such row: unchanged
  EXPECT_EQ(list.GetCurrentSelection(), 1);
  list.SetCurrentSelection(-7);
  EXPECT_EQ(list.GetCurrentSelection(), -1);
}

// Appends, duplicate tests, deletions and reorders from several threads at once: every
// operation stays whole and the index never disagrees with the cells.
TEST(KeywordTable, OperationsAreAtomicUnderConcurrentCallers) {
  KeywordTable list;
  constexpr int kWords = 2000;
  auto appender = [&](int offset) {
    for (int i = 0; i < kWords; ++i) {
      list.AppendRowIfNewKeyword(Row("", std::to_string((i + offset) % kWords).c_str()));
    }
  };
  std::thread a(appender, 0), b(appender, kWords / 2);
  std::thread shuffler([&] {
    for (int i = 0; i < 200; ++i) {
      const int n = list.RowCount();
      std::vector<int> order;
      for (int r = n - 1; r >= 0; --r) order.push_back(r);
      list.PermuteRows(order);
      list.ReadRows();
    }
  });
  a.join();
  b.join();
  shuffler.join();
  EXPECT_EQ(list.RowCount(), kWords);  // each word exactly once
  for (int i = 0; i < kWords; i += 97) {
    const int row = list.FindKeyword(std::to_string(i));
    ASSERT_GE(row, 0);
    EXPECT_EQ(list.GetCellText(row, kColKeyword), std::to_string(i));
  }
}

}  // namespace
}  // namespace kwq
