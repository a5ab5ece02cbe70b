#include "app/KeywordTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <numeric>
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

// The row's index when its keyword is new, -1 for a duplicate.
int AppendIfNew(KeywordTable& list, const KeywordRow& cells) {
  return list.AppendRowsIfNewKeyword({cells}, 1).front();
}

// The loop the bulk appends stand for: one row at a time, looked up, then numbered and
// appended.
std::vector<int> AppendOneByOne(KeywordTable& list, const std::vector<KeywordRow>& rows,
                                int firstNumber) {
  std::vector<int> added;
  for (KeywordRow row : rows) {
    if (list.FindKeyword(TrimSpaces(row[kColKeyword])) >= 0) {
      added.push_back(-1);
      continue;
    }
    row[kColNumber] = std::to_string(firstNumber++);
    added.push_back(list.AppendFullRow(row));
  }
  return added;
}

std::vector<KeywordRow> Unpacked(const std::vector<PackedCells>& rows) {
  std::vector<KeywordRow> cells;
  for (const PackedCells& row : rows) cells.push_back(row.Unpack());
  return cells;
}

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

// Copies share their texts; a change to either one, in place or not, leaves the other as it
// was.
TEST(PackedCells, CopiesShareTextsUntilEitherChanges) {
  const PackedCells row(KeywordRow{"12", "keyword", "300"});
  for (const bool changeTheCopy : {false, true}) {
    for (const std::string_view text : {"34", "a longer text"}) {  // in place, and repacked
      SCOPED_TRACE(std::string(text) + (changeTheCopy ? " on the copy" : " on the original"));
      PackedCells original(row);
      PackedCells copy(original);
      EXPECT_TRUE(copy.SharesTextsWith(original));
      (changeTheCopy ? copy : original).Set(kColNumber, text);
      const PackedCells& changed = changeTheCopy ? copy : original;
      const PackedCells& kept = changeTheCopy ? original : copy;
      EXPECT_FALSE(copy.SharesTextsWith(original));
      EXPECT_EQ(changed[kColNumber], text);
      EXPECT_EQ(kept.Unpack(), row.Unpack());
      EXPECT_EQ(changed[kColPopularity], "300");
    }
  }
  // Assigned and moved copies hold the same texts; a moved-from row is empty.
  PackedCells assigned;
  assigned = row;
  PackedCells moved(std::move(assigned));
  EXPECT_TRUE(moved.SharesTextsWith(row));
  EXPECT_EQ(assigned.ByteCount(), 0u);  // NOLINT(bugprone-use-after-move)
  moved = PackedCells();
  EXPECT_EQ(row[kColKeyword], "keyword");
}

// ReadCells is the list at that moment: renumbering (in place), rewriting, sorting and
// deleting afterwards change the list, not the copy.
TEST(KeywordTable, ReadCellsStaysTheListAsItWas) {
  KeywordTable list;
  for (int i = 0; i < 5; ++i) {
    list.AppendFullRow(Row(std::to_string(9 - i).c_str(), ("k" + std::to_string(i)).c_str()));
  }
  const std::vector<KeywordRow> before = Unpacked(list.ReadCells());
  const std::vector<PackedCells> cells = list.ReadCells();
  list.RenumberRows();
  list.WriteColumn(kColKeyword, {"changed"});
  list.PermuteRows({4, 3, 2, 1, 0});
  list.DeleteRows({1});
  EXPECT_EQ(Unpacked(cells), before);
  EXPECT_EQ(Keywords(list), (std::vector<Text>{"k4", "k2", "k1", "changed"}));
  EXPECT_EQ(list.ReadColumn(kColNumber), (std::vector<Text>{"5", "3", "2", "1"}));
  EXPECT_EQ(list.FindKeyword("changed"), 3);
  EXPECT_EQ(list.FindKeyword("k0"), -1);
  // Laid out in columns, the copy gives what the list gave then.
  const std::vector<PackedColumn> columns = PackColumns(cells);
  ASSERT_EQ(columns.size(), static_cast<std::size_t>(kColumnCount));
  for (int column = 0; column < kColumnCount; ++column) {
    ASSERT_EQ(columns[column].size(), before.size());
    for (std::size_t row = 0; row < before.size(); ++row) {
      EXPECT_EQ(columns[column][row], before[row][column]) << row << " " << column;
    }
  }
}

// Rows judged beforehand go by their flags while they are as judged; a change between the
// judgement and the deletion has the changed rows judged again, so the deletion is the one
// DeleteRowsWhere makes on the list as it then stands.
TEST(KeywordTable, JudgedRowsAreJudgedAgainWhenChangedSince) {
  const auto doomed = [](const PackedCells& cells) { return cells[kColKeyword].starts_with("x"); };
  const struct {
    const char* name;
    std::function<void(KeywordTable&)> change;
  } cases[] = {
      {"nothing", [](KeywordTable&) {}},
      {"a keyword rewritten",
       [](KeywordTable& l) {
         l.WriteColumn(kColKeyword, {"a", "x1"});
       }},
      {"a row renumbered in place", [](KeywordTable& l) { l.RenumberRows(); }},
      {"sorted",
       [](KeywordTable& l) {
         l.PermuteRows({5, 4, 3, 2, 1, 0});
       }},
      {"appended", [](KeywordTable& l) { l.AppendFullRow(Row("7", "x7")); }},
      {"deleted",
       [](KeywordTable& l) {
         l.DeleteRows({0, 2});
       }},
      {"put back",
       [](KeywordTable& l) {
         l.InsertRows({{1, {Row("8", "x8")}}});
       }},
      {"every row gone", [](KeywordTable& l) { l.DeleteAllRows(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KeywordTable list;
    KeywordTable twin;
    for (const char* keyword : {"a", "b", "x2", "c", "x4", "d"}) {
      list.AppendFullRow(Row("1", keyword));
      twin.AppendFullRow(Row("1", keyword));
    }
    const std::vector<PackedCells> judged = list.ReadCells();
    std::vector<char> flags;
    for (const PackedCells& cells : judged) flags.push_back(doomed(cells));
    c.change(list);
    c.change(twin);
    const std::vector<PlacedRow> taken = list.DeleteJudgedRows(judged, flags, doomed);
    const std::vector<PlacedRow> expected = twin.DeleteRowsWhere(
        [](const KeywordRow& cells) { return cells[kColKeyword].starts_with('x'); });
    ASSERT_EQ(taken.size(), expected.size());
    for (std::size_t i = 0; i < taken.size(); ++i) {
      EXPECT_EQ(taken[i].index, expected[i].index);
      EXPECT_EQ(taken[i].row, expected[i].row.Unpack());
    }
    EXPECT_EQ(list.ReadRows(), twin.ReadRows());
    EXPECT_EQ(list.FindKeyword("x4"), -1);
  }
  // The flags decide the rows as judged; only the rows changed since are judged again.
  KeywordTable list;
  for (const char* keyword : {"a", "x1", "b"}) list.AppendFullRow(Row("1", keyword));
  const std::vector<PackedCells> judged = list.ReadCells();
  list.AppendFullRow(Row("1", "x3"));
  list.DeleteJudgedRows(judged, {1, 0, 0}, doomed);
  EXPECT_EQ(Keywords(list), (std::vector<Text>{"x1", "b"}));
}

// 清空's way back: every row taken with the keyword index, put back into the empty list, or
// into a list that has had rows appended (and deleted) meanwhile.
TEST(KeywordTable, EveryRowTakenGoesBackWithItsKeywordIndex) {
  const struct {
    const char* name;
    std::function<void(KeywordTable&)> meanwhile;
  } cases[] = {
      {"nothing", [](KeywordTable&) {}},
      {"rows appended", [](KeywordTable& l) { l.AppendFullRow(Row("9", " k1 ")); }},
      {"rows appended and cleared",
       [](KeywordTable& l) {
         l.AppendFullRow(Row("9", "other"));
         l.DeleteAllRows();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KeywordTable list;
    for (int i = 0; i < 40; ++i) {  // k0..k19 twice, every other one with spaces around it
      const std::string keyword = "k" + std::to_string(i % 20);
      list.AppendFullRow(
          Row(std::to_string(i).c_str(), (i % 2 ? " " + keyword + " " : keyword).c_str()));
    }
    list.SetCheckState(3, 1);
    const std::vector<ListRow> before = list.ReadRows();
    KeywordTable::TakenRows taken = list.TakeAllRows();
    ASSERT_EQ(taken.rows.size(), before.size());
    EXPECT_EQ(list.RowCount(), 0);
    EXPECT_EQ(list.FindKeyword("k1"), -1);
    c.meanwhile(list);
    const int appended = list.RowCount();
    list.InsertRows(std::move(taken.rows), std::move(taken.index));
    std::vector<ListRow> after = list.ReadRows();
    ASSERT_EQ(after.size(), before.size() + appended);
    after.resize(before.size());
    EXPECT_EQ(after, before);
    EXPECT_EQ(list.FindKeyword("k1"), 1);
    EXPECT_EQ(AppendIfNew(list, Row("new", "k19")), -1);
    EXPECT_EQ(AppendIfNew(list, Row("new", "other")), static_cast<int>(before.size()) + appended);
    // Each keyword counted twice: one of its rows gone, it is still there.
    list.DeleteRows({0});
    EXPECT_EQ(list.FindKeyword("k0"), 19);
  }
}

TEST(KeywordTable, RowsThatDoNotExistReadEmptyAndWriteNothing) {
  KeywordTable list;
  EXPECT_EQ(list.AppendFullRow(KeywordRow{"1"}), 0);
  for (int i = 2; i <= 5; ++i) list.AppendFullRow(KeywordRow{std::to_string(i)});
  EXPECT_EQ(list.AppendFullRow(KeywordRow{"6"}), 5);
  EXPECT_EQ(list.ReadPackedColumns().size(), 11u);

  for (int row : {-1, 6, 7}) {
    SCOPED_TRACE(row);
    EXPECT_EQ(list.GetCellText(row, 0), "");
    EXPECT_EQ(list.GetCheckState(row), -1);
    list.SetCheckState(row, 1);
    list.DeleteRows({row});
  }
  list.WriteColumn(-1, {"x"});
  list.WriteColumn(11, {"x"});
  EXPECT_EQ(list.ReadColumn(11), std::vector<Text>{});
  EXPECT_EQ(list.GetCellText(0, 11), "");
  EXPECT_EQ(list.GetCellText(0, -1), "");
  EXPECT_EQ(list.RowCount(), 6);
  EXPECT_EQ(list.GetCheckState(0), 0);  // a new row starts unchecked
}

TEST(KeywordTable, DeletingMovesLaterRowsUpAndKeepsTitles) {
  KeywordTable list;
  for (int i = 0; i < 5; ++i) list.AppendFullRow(KeywordRow{std::to_string(i)});
  list.SetColumnTitle(2, Gbk("搜索人气↓"));
  list.DeleteRows({2});
  EXPECT_EQ(list.RowCount(), 4);
  EXPECT_EQ(list.GetCellText(2, 0), "3");
  list.DeleteAllRows();
  EXPECT_EQ(list.RowCount(), 0);
  EXPECT_EQ(list.GetColumnTitle(2), Gbk("搜索人气↓"));
  EXPECT_EQ(list.GetColumnTitle(0), Gbk("编号"));
}

TEST(KeywordTable, KeywordIndexFollowsEveryChange) {
  KeywordTable list;
  EXPECT_EQ(AppendIfNew(list, Row("1", " 女装")), 0);
  EXPECT_EQ(AppendIfNew(list, Row("2", "女装\xe3\x80\x80")), -1);  // full-width space
  EXPECT_EQ(AppendIfNew(list, Row("2", "女装 ")), -1);
  EXPECT_EQ(AppendIfNew(list, Row("2", "Abc")), 1);
  EXPECT_EQ(AppendIfNew(list, Row("3", "abc")), 2);  // case counts
  EXPECT_EQ(list.FindKeyword(Gbk("女装")), 0);
  EXPECT_EQ(list.FindKeyword("abc"), 2);

  list.WriteColumn(kColKeyword, {Gbk("连衣裙")});
  EXPECT_EQ(list.FindKeyword(Gbk("女装")), -1);
  EXPECT_EQ(list.FindKeyword(Gbk("连衣裙")), 0);

  list.AppendFullRow(Row("4", "abc"));  // duplicates may be appended on purpose
  list.DeleteRows({2});
  EXPECT_EQ(list.FindKeyword("abc"), 2);  // the second copy is still there
  list.DeleteRows({2});
  EXPECT_EQ(list.FindKeyword("abc"), -1);
  list.DeleteAllRows();
  EXPECT_EQ(list.FindKeyword(Gbk("连衣裙")), -1);
  EXPECT_EQ(AppendIfNew(list, Row("1", "连衣裙")), 0);
}

// The index keeps a removed row's keyword, unused, so that its undo finds it again, and
// drops those once they far outnumber the rest; either way the index answers as the rows
// stand: a removed keyword is not found and may come back, as a new row or through undo.
TEST(KeywordTable, RemovedKeywordsAreGoneFromTheIndexBeforeAndAfterItIsTidied) {
  for (const int count : {10, 70000}) {  // 70,000: past the point where unused ones go
    SCOPED_TRACE(count);
    KeywordTable list;
    std::vector<KeywordRow> rows;
    for (int i = 0; i < count; ++i) rows.push_back(Row("", ("k" + std::to_string(i)).c_str()));
    list.AppendRowsIfNewKeyword(rows, 1);
    std::vector<int> doomed(count - 1);
    std::iota(doomed.begin(), doomed.end(), 1);  // all but the first
    std::vector<PlacedRow> taken = list.TakeRows(doomed);
    ASSERT_EQ(list.RowCount(), 1);
    EXPECT_EQ(list.FindKeyword("k0"), 0);
    EXPECT_EQ(list.FindKeyword("k1"), -1);
    EXPECT_EQ(list.FindKeyword("k" + std::to_string(count - 1)), -1);

    EXPECT_EQ(AppendIfNew(list, Row("", "k1")), 1) << "a removed keyword may come back";
    EXPECT_EQ(AppendIfNew(list, Row("", "k1")), -1);
    list.DeleteRows({1});
    list.InsertRows(std::move(taken));  // undo
    ASSERT_EQ(list.RowCount(), count);
    for (const int i : {0, 1, count / 2, count - 1}) {
      EXPECT_EQ(list.FindKeyword("k" + std::to_string(i)), i);
      EXPECT_EQ(AppendIfNew(list, Row("", ("k" + std::to_string(i)).c_str())), -1);
    }
  }
}

// A large list's keywords land in every shard of the index. Whether its removed keywords
// were kept unused or tidied away, and whether the index handed to 清空's undo is taken
// back whole or built again (rows were listed meanwhile), it answers for every keyword as
// the rows stand, and so it does once the removal is undone too.
TEST(KeywordTable, EveryKeywordAnswersAfterTheIndexIsTidiedAndTakenBack) {
  constexpr int kCount = 100000;
  const struct {
    const char* name;
    int keepEvery;  // rows i with i % keepEvery == 0 stay, the rest are removed before 清空
  } removals[] = {
      {"nothing removed", 1},
      {"half removed: kept unused", 2},
      {"nine in ten removed: past the point where unused ones go", 10},
  };
  const struct {
    const char* name;
    int others;  // rows of other keywords listed between 清空 and its undo
  } meanwhiles[] = {{"nothing listed meanwhile", 0}, {"other rows listed meanwhile", 1000}};
  const auto rowsOf = [](const char* prefix, int count) {
    std::vector<KeywordRow> rows;
    for (int i = 0; i < count; ++i) {
      rows.push_back(Row("", (prefix + std::to_string(i)).c_str()));
    }
    return rows;
  };
  const std::vector<KeywordRow> rows = rowsOf("k", kCount);
  for (const auto& removal : removals) {
    for (const auto& meanwhile : meanwhiles) {
      SCOPED_TRACE(std::string(removal.name) + ", " + meanwhile.name);
      KeywordTable list;
      list.AppendRowsIfNewKeyword(rows, 1);
      const std::vector<ListRow> before = list.ReadRows();
      std::vector<int> doomed;
      for (int i = 0; i < kCount; ++i) {
        if (i % removal.keepEvery != 0) doomed.push_back(i);
      }
      std::vector<PlacedRow> removed = list.TakeRows(doomed);
      KeywordTable::TakenRows whole = list.TakeAllRows();
      const std::vector<int> others =
          list.AppendRowsIfNewKeyword(rowsOf("x", meanwhile.others), kCount + 1);
      EXPECT_EQ(std::count(others.begin(), others.end(), -1), 0);
      list.InsertRows(std::move(whole.rows), std::move(whole.index));
      const int kept = (kCount + removal.keepEvery - 1) / removal.keepEvery;
      ASSERT_EQ(list.RowCount(), kept + meanwhile.others);
      for (int i = 0; i < kCount; ++i) {
        const int expected = i % removal.keepEvery == 0 ? i / removal.keepEvery : -1;
        // A keyword not in the list is answered by the index alone; a row is looked for
        // only in a sample.
        if (expected == -1 || i % 997 == 0) {
          ASSERT_EQ(list.FindKeyword("k" + std::to_string(i)), expected) << i;
        }
      }
      for (int j = 0; j < meanwhile.others; j += 99) {
        EXPECT_EQ(list.FindKeyword("x" + std::to_string(j)), kept + j);
      }
      list.InsertRows(std::move(removed));  // undo of the removal
      std::vector<ListRow> after = list.ReadRows();
      ASSERT_EQ(after.size(), before.size() + meanwhile.others);
      after.resize(before.size());
      EXPECT_EQ(after, before);
      const std::vector<int> again = list.AppendRowsIfNewKeyword(rows, 1);
      EXPECT_EQ(std::count(again.begin(), again.end(), -1), kCount) << "every keyword is there";
      for (const int i : {0, 1, kCount / 2, kCount - 1}) {
        EXPECT_EQ(list.FindKeyword("k" + std::to_string(i)), i);
      }
      EXPECT_EQ(AppendIfNew(list, Row("", "new")), kCount + meanwhile.others);
    }
  }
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
  EXPECT_EQ(AppendOneByOne(oneByOne, batch, 2), added);
  std::vector<PackedCells> packedBatch;
  for (std::size_t i = 0; i < batch.size(); ++i) {
    KeywordRow row = batch[i];
    row[kColNumber] = Text(i, '9');
    row[kColCost] = "7";
    packedBatch.emplace_back(row);
  }
  EXPECT_EQ(AppendOneByOne(packedOneByOne, Unpacked(packedBatch), 2), added);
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
    EXPECT_EQ(AppendIfNew(*list, Row("5", "半身裙")), -1);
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
              AppendOneByOne(oneByOne, Unpacked(batch), firstNumber));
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

TEST(KeywordTable, BulkDeleteKeepsOrder) {
  KeywordTable list;
  for (const char* k : {"a", "b", "c", "d", "e"}) list.AppendFullRow(Row("", k));
  list.DeleteRows({4, 1, 1, 2, 99, -1});
  EXPECT_EQ(Keywords(list), (std::vector<Text>{"a", "d"}));
  list.DeleteRows({1});
  list.AppendFullRow(Row("", "f"));
  list.AppendFullRow(Row("", "g"));
  list.DeleteRows({2});
  EXPECT_EQ(Keywords(list), (std::vector<Text>{"a", "f"}));
}

TEST(KeywordTable, TakenRowsGoBackAtTheirIndexes) {
  KeywordTable list;
  for (int i = 0; i < 6; ++i) {
    list.AppendFullRow(Row(std::to_string(i + 1).c_str(), i == 3 ? "three" : "k"));
  }
  list.SetCheckState(3, 1);
  const std::vector<ListRow> before = list.ReadRows();

  std::vector<PlacedRow> taken = list.TakeRows({4, 1, 3, 4, 99});
  ASSERT_EQ(taken.size(), 3u);
  EXPECT_EQ(taken[0].index, 1);
  EXPECT_EQ(taken[1].row, before[3]);
  EXPECT_EQ(list.FindKeyword("three"), -1);
  list.AppendFullRow(KeywordRow{"new"});

  list.InsertRows(std::move(taken));
  std::vector<ListRow> after = list.ReadRows();
  ASSERT_EQ(after.size(), 7u);
  EXPECT_EQ(after.back().cells[kColNumber], "new");
  after.pop_back();
  EXPECT_EQ(after, before);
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
        EXPECT_GE(AppendIfNew(list, Row("new", keyword.c_str())), 0) << keyword;
      }
    }
    const int appended = list.RowCount() - static_cast<int>(left.size());

    list.InsertRows(std::move(taken));
    std::vector<ListRow> after = list.ReadRows();
    ASSERT_EQ(after.size(), before.size() + appended);
    after.resize(before.size());
    EXPECT_EQ(after, before);
    for (const Text& keyword : keywords) {
      EXPECT_EQ(AppendIfNew(list, Row("again", keyword.c_str())), -1) << keyword;
    }
  }
}

TEST(KeywordTable, PermuteMovesWholeRowsAndRejectsBadOrders) {
  KeywordTable list;
  for (const char* k : {"a", "b", "c", "d"}) list.AppendFullRow(Row(k, k));
  list.SetCheckState(0, 1);

  list.PermuteRows({2, 0, 1});  // the fourth row stays put
  EXPECT_EQ(Keywords(list), (std::vector<Text>{"c", "a", "b", "d"}));
  EXPECT_EQ(list.GetCellText(0, kColNumber), "c");
  EXPECT_EQ(list.GetCheckState(1), 1);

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

// What a listener hears, in order, each notice with the row count the table had then: the
// "about to" notices come before the change, the others after it, and the listener may read
// the table meanwhile.
TEST(KeywordTable, ListenerHearsEveryChangeAroundIt) {
  KeywordTable list;
  struct Recorder : TableListener {
    explicit Recorder(KeywordTable& table) : table(table) {}
    static std::string Join(const std::vector<int>& rows) {
      std::string text;
      for (int row : rows) text += (text.empty() ? "" : ",") + std::to_string(row);
      return text;
    }
    void Note(const std::string& what) {
      heard.push_back(what + " @" + std::to_string(table.RowCount()));
    }
    void RowsAppended(int first, int last) override {
      Note("appended " + std::to_string(first) + "-" + std::to_string(last));
    }
    void RowsAboutToBeRemoved(const std::vector<int>& rows) override {
      Note("removing " + Join(rows));
    }
    void RowsRemoved(const std::vector<int>& rows) override { Note("removed " + Join(rows)); }
    void AllRowsAboutToBeRemoved() override { Note("clearing"); }
    void AllRowsRemoved() override { Note("cleared"); }
    void RowsAboutToBeInserted(const std::vector<int>& at) override {
      Note("inserting " + Join(at));
    }
    void RowsInserted(const std::vector<int>& at) override { Note("inserted " + Join(at)); }
    void RowsMoved(const std::vector<int>& order) override { Note("moved " + Join(order)); }
    void CellsChanged(int first, int last, int firstColumn, int lastColumn) override {
      Note("cells " + Join({first, last, firstColumn, lastColumn}));
    }
    void ChecksChanged(int first, int last) override { Note("checks " + Join({first, last})); }
    void TitleChanged(int column) override { Note("title " + std::to_string(column)); }
    KeywordTable& table;
    std::vector<std::string> heard;
  } recorder(list);
  list.SetListener(&recorder);

  list.AppendRowsIfNewKeyword({Row("", "a"), Row("", "b"), Row("", "a"), Row("", "c")}, 1);
  list.AppendRowsIfNewKeyword({Row("", "b")}, 4);  // nothing new: no notice
  std::vector<PlacedRow> taken = list.TakeRows({2, 0, 7});
  list.DeleteRows({5});  // no such row: no notice
  list.AppendFullRow(Row("", "d"));
  list.InsertRows(std::move(taken));  // a at 0, c at 2: scattered
  list.PermuteRows({1, 0});
  list.SetCheckState(3, 1);
  list.SetCheckStates({1, 1});
  list.WriteColumn(kColCost, {"5"});
  list.RenumberRows();
  list.SetColumnTitle(2, "t");
  list.DeleteRowsWhere([](const KeywordRow& row) { return row[kColKeyword] == "d"; });
  list.DeleteAllRows();
  EXPECT_EQ(recorder.heard,
            (std::vector<std::string>{
                "appended 0-2 @3", "removing 0,2 @3", "removed 0,2 @1", "appended 1-1 @2",
                "inserting 0,2 @2", "inserted 0,2 @4", "moved 1,0 @4", "checks 3,3 @4",
                "checks 0,1 @4", "cells 0,0,10,10 @4", "cells 0,3,0,0 @4", "title 2 @4",
                "removing 3 @4", "removed 3 @3", "clearing @3", "cleared @0"}));
  EXPECT_EQ(Keywords(list), std::vector<Text>{});
}

// An operation the carrier declines (the program closing) reads empty and writes nothing.
TEST(KeywordTable, OperationsTheCarrierDeclinesReadEmptyAndWriteNothing) {
  KeywordTable list;
  list.AppendFullRow(Row("1", "a"));
  int carried = 0;
  list.SetCarrier([&](const std::function<void()>& work) {
    ++carried;
    work();
    return true;
  });
  EXPECT_EQ(list.RowCount(), 1);
  EXPECT_EQ(carried, 1);
  list.SetCarrier([](const std::function<void()>& /*work*/) { return false; });
  EXPECT_EQ(list.RowCount(), 0);
  EXPECT_EQ(list.AppendFullRow(Row("2", "b")), -1);
  EXPECT_EQ(list.FindKeyword("a"), -1);
  EXPECT_EQ(list.GetCheckState(0), -1);
  EXPECT_TRUE(list.AppendRowsIfNewKeyword({Row("", "c")}, 2).empty());
  EXPECT_TRUE(list.ReadRows().empty());
  list.DeleteAllRows();
  list.SetCarrier({});
  EXPECT_EQ(Keywords(list), std::vector<Text>{"a"});
  // The change reads never go through the carrier.
  list.SetCarrier([](const std::function<void()>& /*work*/) { return false; });
  EXPECT_EQ(list.TakeChanges().rowCount, 1);
}

// Appends, duplicate tests, deletions and reorders from several threads at once: every
// operation stays whole and the index never disagrees with the cells.
TEST(KeywordTable, OperationsAreAtomicUnderConcurrentCallers) {
  KeywordTable list;
  constexpr int kWords = 2000;
  auto appender = [&](int offset) {
    for (int i = 0; i < kWords; ++i) {
      AppendIfNew(list, Row("", std::to_string((i + offset) % kWords).c_str()));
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
