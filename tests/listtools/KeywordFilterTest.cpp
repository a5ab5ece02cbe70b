/*
 * Checks the keyword filter on the rows it keeps, the words it splits the word box into, and its
 * behaviour while the table is in use elsewhere. Tests fill a KeywordTable through AddRow, put
 * limits into a FakeWindow and hand both, with a RunLock, to FilterWorker on the test's own thread
 * or to StartFilter, which uses WorkerThreads. Results are read back from the table's columns and
 * the window's recorded messages. A function set with SetCarrier wraps table calls, so a test can
 * change rows between two steps of a run without a second thread. RowByRowFilter is a plain second
 * filter that the real one must match.
 */
#include "listtools/KeywordFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <system_error>
#include <thread>

#include "FakeWindow.h"
#include "ListRows.h"
#include "WaitFor.h"
#include "text/Numbers.h"

namespace kwq {
namespace {

using test::AddRow;
using test::FakeWindow;
using test::G;
using test::KeywordsUtf8;

// The defaults pass the limits of the cases that leave them out, so a case spells out just the
// cells it is about. Braces fill the fields in this order: {"e", "5", "1", "-0.5%"} is keyword,
// popularity, price, conversion.
struct Row {
  std::string keyword;
  std::string popularity = "100";
  std::string price = "1.5";
  std::string conversion = "3%";
};

struct FilterCase {
  std::string name;
  // A pointer to member picks the box, so one test body can fill different boxes of FilterPanel.
  std::vector<std::pair<Text FilterPanel::*, std::string>> boxes;  // box -> UTF-8 text
  std::vector<Row> rows;
  std::vector<std::string> kept;  // keywords left, in order
  // GoogleTest finds this by argument-dependent lookup and prints the name in a failure instead of
  // the raw bytes of the case.
  friend void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }
};

class FilterCaseTest : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FilterCaseTest, KeepsExactlyTheRowsWithinTheLimits) {
  const FilterCase& c = GetParam();
  KeywordTable list;
  for (const Row& row : c.rows) {
    KeywordRow cells;
    // The number has no bearing on the result, since the comparison reads back the keyword column
    // alone.
    cells[kColNumber] = "0";
    cells[kColKeyword] = row.keyword;
    cells[kColPopularity] = row.popularity;
    cells[kColClickPrice] = row.price;
    cells[kColConversion] = row.conversion;
    // AddRow turns the cells from UTF-8 into GBK, which the length case rests on: a Chinese
    // character takes two bytes there, three in UTF-8.
    AddRow(list, cells);
  }
  FakeWindow window;
  for (const auto& [box, text] : c.boxes) window.SetPanelBox(box, G(text));
  RunLock lock;
  // Called directly, the run is over when this returns, so the results can be read without a join.
  // Nobody else holds the lock, so there is nothing to wait for.
  FilterWorker({lock, window.PanelSource(), list, window});
  EXPECT_EQ(KeywordsUtf8(list), c.kept);
  // One message is expected, no more, also when the run removed nothing, as with a word box
  // holding a single line break.
  EXPECT_EQ(window.Messages(), std::vector<Text>{G("筛选完成")});
}

constexpr auto kMinConversion = &FilterPanel::minConversionRate;
constexpr auto kMinPopularity = &FilterPanel::minSearchPopularity;
constexpr auto kMinClickPrice = &FilterPanel::minClickPrice;
constexpr auto kMaxClickPrice = &FilterPanel::maxClickPrice;
constexpr auto kMinLength = &FilterPanel::minKeywordLength;
constexpr auto kMaxLength = &FilterPanel::maxKeywordLength;
constexpr auto kDeletionWords = &FilterPanel::deletionWords;

// Several cases pin down where a limit lies. With no box filled a price of 100000 stays and
// 100000.5 goes, so a missing maximum still caps the price. The tolerance lies between two near
// misses: 3.50000005 is 0.00000005 over 3.5 and stays, 3.5000002 is 0.0000002 over and goes.
// Lengths are GBK bytes: 一二三四 is 8 and fits under 8.9, 一二三四五 is 10 and does not, 一 is 2 and falls
// short of 4. Word matching minds case, so the line T恤 leaves t恤 in the list.
INSTANTIATE_TEST_SUITE_P(
    Limits, FilterCaseTest,
    ::testing::Values(
        FilterCase{"EmptyPanelRemovesOnlyNegativesAndHighPrices",
                   {},
                   {{"a"},
                    {"b", "-1"},
                    {"c", "5", "100000"},
                    {"d", "5", "100000.5"},
                    {"e", "5", "1", "-0.5%"}},
                   {"a", "c"}},
        FilterCase{"MinimumConversionTwoPercent",
                   {{kMinConversion, "2"}},
                   {{"a", "1", "1", "2%"}, {"b", "1", "1", "1.99%"}, {"c", "1", "1", "2.5"}},
                   {"a", "c"}},
        FilterCase{"MinimumPopularity",
                   {{kMinPopularity, "100"}},
                   {{"a", "99.9"}, {"b", "100"}, {"c", "99.99999995"}, {"d", "abc"}},
                   {"b", "c"}},
        FilterCase{"PriceEqualToMaximumIsKept",
                   {{kMinClickPrice, "0.5"}, {kMaxClickPrice, "3.5"}},
                   {{"a", "1", "3.5"},
                    {"b", "1", "3.50000005"},
                    {"c", "1", "3.5000002"},
                    {"d", "1", "0.5"},
                    {"e", "1", "0.4999"}},
                   {"a", "b", "d"}},
        FilterCase{"LettersInThePriceBoxMeanZero",
                   {{kMaxClickPrice, "abc"}},
                   {{"a", "1", "0"}, {"b", "1", "0.5"}, {"c", "1", ""}},
                   {"a", "c"}},
        FilterCase{
            "FullWidthDigitsInABox", {{kMinPopularity, "１２"}}, {{"a", "11"}, {"b", "12"}}, {"b"}},
        FilterCase{"LengthFourToEightInBytes",
                   {{kMinLength, "4"}, {kMaxLength, "8.9"}},
                   {{"一"}, {"一二"}, {"一二三四"}, {"一二三四五"}, {"ab c"}, {"abc"}},
                   {"一二", "一二三四", "ab c"}},
        FilterCase{"WordListRemovesContainingRows",
                   {{kDeletionWords, "连衣裙"}},
                   {{"连衣裙"}, {"夏季连衣裙女"}, {"半身裙"}, {"连衣"}},
                   {"半身裙", "连衣"}},
        FilterCase{"WordListWithSeveralLines",
                   {{kDeletionWords, "裙\r\nT恤\r\n"}},
                   {{"半身裙"}, {"T恤男"}, {"t恤"}, {"外套"}},
                   {"t恤", "外套"}},
        // Blank lines are no words: they used to remove every row.
        FilterCase{"BlankLinesAreIgnored",
                   {{kDeletionWords, "裙\r\n\r\n恤"}},
                   {{"半身裙"}, {"T恤"}, {"外套"}},
                   {"外套"}},
        FilterCase{"ListThatIsOneLineBreakRemovesNothing",
                   {{kDeletionWords, "\r\n"}},
                   {{"半身裙"}, {"外套"}},
                   {"半身裙", "外套"}},
        // A lone LF stays inside its word.
        FilterCase{"LoneLineFeedIsPartOfTheWord",
                   {{kDeletionWords, "裙\n恤"}},
                   {{"半身裙"}, {"T恤"}},
                   {"半身裙", "T恤"}}),
    [](const auto& info) { return info.param.name; });

// A CR followed directly by an LF is the one separator, so "a\rb\n" comes back as a single word
// with both characters in it. Empty pieces are dropped wherever they stand: "\r\n\r\na\r\n\r\n"
// yields just "a".
TEST(SplitDeletionWordsTest, SplitsAtCrLfOnCharacterBoundaries) {
  EXPECT_EQ(SplitDeletionWords("a\r\nb"), (std::vector<Text>{"a", "b"}));
  EXPECT_EQ(SplitDeletionWords("a\r\nb\r\n"), (std::vector<Text>{"a", "b"}));
  EXPECT_EQ(SplitDeletionWords("\r\n\r\na\r\n\r\n"), (std::vector<Text>{"a"}));
  EXPECT_EQ(SplitDeletionWords("a\rb\n"), (std::vector<Text>{"a\rb\n"}));
  EXPECT_TRUE(SplitDeletionWords("").empty());
}

// A minimum of 0 lets the four rows through, so this shows that the number column is rewritten
// from 1 even when nothing is deleted.
TEST(FilterWorkerTest, RenumbersFromOne) {
  KeywordTable list;
  for (const char* number : {"7", "3", "9", "12"})
    AddRow(list, {number, "kw", "1", "", "", "", "", "1"});
  FakeWindow window;
  window.SetPanelBox(&FilterPanel::minSearchPopularity, "0");
  RunLock lock;
  FilterWorker({lock, window.PanelSource(), list, window});
  EXPECT_EQ(list.ReadColumn(kColNumber), (std::vector<Text>{"1", "2", "3", "4"}));
}

// Words between CR LF pairs, empty ones included; the tail only when it is not empty.
std::vector<Text> LiteralWords(const Text& text) {
  // Unlike SplitDeletionWords this keeps empty words: "a\r\n\r\nb" gives "a", "" and "b".
  std::vector<Text> words;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = FindText(text, "\r\n", start);
    if (end == kNotFound) {
      // After a final line break start equals the text's size: for "a\r\n" it is 1 + 2 = 3, so no
      // empty last word is added.
      if (start < text.size()) words.push_back(text.substr(start));
      return words;
    }
    words.push_back(text.substr(start, end - start));
    start = end + 2;
  }
}

// The filter as the table has always been filtered: one row at a time through single-cell
// reads and deletions, the word box read again for each row that passed the thresholds.
void RowByRowFilter(KeywordTable& list, FakeWindow& window) {
  const FilterThresholds t = ReadFilterThresholds(window.Panel());
  // Taken once before the loop, because deletions shrink the table while i goes on counting the
  // original rows.
  const int n = list.RowCount();
  int removed = 0;
  for (int i = 1; i <= n; ++i) {
    // A deletion moves the later rows up by one, so the present index is the original one less the
    // rows removed so far. If the first two rows went, i = 3 reads r = 3 - 1 - 2 = 0.
    const int r = i - 1 - removed;
    const double conversion = TextToNumber(list.GetCellText(r, kColConversion));
    const double popularity = TextToNumber(list.GetCellText(r, kColPopularity));
    const double price = TextToNumber(list.GetCellText(r, kColClickPrice));
    const auto length = static_cast<double>(list.GetCellText(r, kColKeyword).size());
    // The decimal limits give way by kTolerance in the row's favour, so a value equal to its limit
    // is not lost to rounding. Lengths are whole byte counts and are compared exactly.
    bool drop = conversion - t.minConversionRate < -kTolerance ||
                popularity - t.minSearchPopularity < -kTolerance ||
                price - t.minClickPrice < -kTolerance || price - t.maxClickPrice > kTolerance ||
                length < t.minKeywordLength || length > t.maxKeywordLength;
    const Text words = window.Panel().deletionWords;
    // A row that already fails a limit skips the search, and the first word found settles the
    // matter.
    if (!drop && !words.empty()) {
      for (const Text& word : LiteralWords(words)) {
        if (ContainsText(list.GetCellText(r, kColKeyword), word)) {
          drop = true;
          break;
        }
      }
    }
    if (drop) {
      list.DeleteRows({r});
      ++removed;
    }
  }
  std::vector<Text> numbers;
  for (int j = 0; j < list.RowCount(); ++j) numbers.push_back(std::to_string(j + 1));
  list.WriteColumn(kColNumber, numbers);
}

TEST(FilterWorkerTest, SameRowsAsTheRowByRowLoop) {
  // The fixed seed gives the same 3000 rows on each run, as the standard prescribes the sequence
  // of mt19937, so a mismatch can be reproduced.
  std::mt19937 random(7);
  const char* const kSyllables[] = {"连", "衣", "裙", "a", "b", " ", "女", "夏"};
  KeywordTable fast;
  KeywordTable slow;
  for (int i = 0; i < 3000; ++i) {
    KeywordRow cells;
    cells[kColNumber] = std::to_string(i);
    // One to six syllables of one or two GBK bytes make keywords of 1 to 12 bytes, a range that
    // spans both length limits, 3 and 9.
    for (int k = 0, n = 1 + random() % 6; k < n; ++k)
      cells[kColKeyword] += kSyllables[random() % 8];
    cells[kColPopularity] = std::to_string(random() % 200);
    // Prices run from 0 to 4.99 and conversions from 0 to 9.99 in steps of a hundredth, so values
    // exactly on the limits 0.3, 4 and 1.5 can occur.
    cells[kColClickPrice] = std::to_string(random() % 500 / 100.0);
    cells[kColConversion] = std::to_string(random() % 1000 / 100.0) + "%";
    AddRow(fast, cells);
    AddRow(slow, cells);
  }
  FakeWindow window;
  window.SetPanelBox(&FilterPanel::minConversionRate, "1.5");
  window.SetPanelBox(&FilterPanel::minSearchPopularity, "20");
  window.SetPanelBox(&FilterPanel::minClickPrice, "0.3");
  window.SetPanelBox(&FilterPanel::maxClickPrice, "4");
  window.SetPanelBox(&FilterPanel::minKeywordLength, "3");
  window.SetPanelBox(&FilterPanel::maxKeywordLength, "9");
  // The list ends in a line break but has no blank line, so LiteralWords and SplitDeletionWords
  // give the same two words. A blank line here would hand the two filters different word lists.
  window.SetPanelBox(&FilterPanel::deletionWords, G("连衣\r\nb女\r\n"));
  RunLock lock;
  FilterWorker({lock, window.PanelSource(), fast, window});
  RowByRowFilter(slow, window);
  // Guards against an agreement that proves nothing: two tables both emptied, or both left whole,
  // would also compare equal.
  ASSERT_GT(fast.RowCount(), 0);
  ASSERT_LT(fast.RowCount(), 3000);
  const std::vector<ListRow> a = fast.ReadRows();
  const std::vector<ListRow> b = slow.ReadRows();
  // Stops the test on different sizes, since the loop indexes b by the size of a. Whole rows are
  // compared, so the new numbers must agree too.
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].cells, b[i].cells) << "row " << i;
}

TEST(StartFilterTest, EmptyListAsksForASearchFirst) {
  KeywordTable list;
  FakeWindow window;
  RunLock lock;
  WorkerThreads workers;
  StartFilter({lock, window.PanelSource(), list, window}, workers);
  // No worker may be running right after the call, and the prompt is the one message, with no
  // report of a finished run.
  EXPECT_EQ(workers.Running(), 0);
  workers.JoinAll();
  EXPECT_EQ(window.Messages(), std::vector<Text>{G("没有数据 请先搜索数据")});
}

TEST(StartFilterTest, NoThreadToRunOnIsReportedAndTheListKept) {
  KeywordTable list;
  // Popularity 5 is under the minimum of 10, so a run would delete this row; finding it at the end
  // shows that no filtering took place.
  AddRow(list, {"1", "kw", "5"});
  FakeWindow window;
  window.SetPanelBox(&FilterPanel::minSearchPopularity, "10");
  RunLock lock;
  // WorkerThreads accepts the function that launches its threads. This one throws what std::thread
  // throws when the system has no thread to give, and StartFilter must turn that into a message.
  WorkerThreads workers([](std::function<void()>) -> std::thread {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  });
  StartFilter({lock, window.PanelSource(), list, window}, workers);
  workers.JoinAll();
  EXPECT_EQ(window.Messages(), std::vector<Text>{Gbk(kThreadStartFailedMessage)});
  EXPECT_EQ(list.RowCount(), 1);
}

TEST(StartFilterTest, RunsWaitForTheFilterLockAndFollowEachOther) {
  KeywordTable list;
  for (const char* popularity : {"5", "50", "500"}) AddRow(list, {"9", "kw", popularity});
  FakeWindow window;
  window.SetPanelBox(&FilterPanel::minSearchPopularity, "10");
  RunLock lock;
  WorkerThreads workers;
  {
    // The inner block ends before JoinAll because the lock has to be free by then; otherwise the
    // join would wait for runs that cannot go on.
    std::lock_guard hold(lock);  // an earlier run still holds the lock
    StartFilter({lock, window.PanelSource(), list, window}, workers);
    StartFilter({lock, window.PanelSource(), list, window}, workers);
    // Both runs wait for the lock before they read or touch anything.
    ASSERT_TRUE(test::WaitFor([&] { return lock.Waiting() == 2; }));
    EXPECT_EQ(list.RowCount(), 3);
    EXPECT_TRUE(window.Messages().empty());
  }
  workers.JoinAll();
  // Whichever run goes first removes popularity 5; the other finds 50 and 500, removes nothing and
  // still reports, hence two messages.
  EXPECT_EQ(list.ReadColumn(kColPopularity), (std::vector<Text>{"50", "500"}));
  EXPECT_EQ(list.ReadColumn(kColNumber), (std::vector<Text>{"1", "2"}));
  EXPECT_EQ(window.Messages(), (std::vector<Text>{G("筛选完成"), G("筛选完成")}));
}

TEST(StartFilterTest, RowsAppendedDuringARunAreRenumberedNotTested) {
  // A row appended (as a running search would) right after the run's deletion, before the
  // run's next call on the table.
  KeywordTable list;
  struct : TableListener {
    bool removed = false;
    void RowsRemoved(const std::vector<int>& /*rows*/) override { removed = true; }
  } deletion;
  list.SetListener(&deletion);
  bool appended = false;
  list.SetCarrier([&](const std::function<void()>& work) {
    work();
    if (deletion.removed && !appended) {
      // Set before the append, so a nested pass through this carrier cannot append a second time.
      appended = true;
      // Popularity 0 is under the minimum of 10, yet the row stays: it came after the deletion,
      // and merely has its number 77 replaced by 2.
      list.AppendFullRow(KeywordRow{"77", "late", "0"});
    }
    return true;
  });
  AddRow(list, {"5", "low", "1"});
  AddRow(list, {"8", "high", "50"});
  FakeWindow window;
  window.SetPanelBox(&FilterPanel::minSearchPopularity, "10");
  RunLock lock;
  FilterWorker({lock, window.PanelSource(), list, window});
  EXPECT_TRUE(appended);
  EXPECT_EQ(list.ReadColumn(kColKeyword), (std::vector<Text>{"high", "late"}));
  EXPECT_EQ(list.ReadColumn(kColNumber), (std::vector<Text>{"1", "2"}));
}

// The run judges a copy of the rows on its own thread. Rows changed, moved or appended after
// that copy, before the deletion, are judged as they stand when they are deleted.
TEST(StartFilterTest, RowsChangedAfterTheRunsCopyAreJudgedAsTheyStand) {
  KeywordTable list;
  AddRow(list, {"1", "stays", "50"});
  AddRow(list, {"2", "falls", "50"});  // popularity lowered after the copy: goes
  AddRow(list, {"3", "rises", "1"});   // popularity raised after the copy: stays
  AddRow(list, {"4", "low", "1"});     // goes, by the run's own judgement
  bool changed = false;
  list.SetCarrier([&](const std::function<void()>& work) {
    work();
    if (!changed) {  // right after the run's first call, its copy of the rows
      changed = true;
      // Leaves stays at 50, falls at 5 and rises at 60. The swap that follows puts falls first, so
      // a judgement remembered by row index would hit the wrong row.
      list.WriteColumn(kColPopularity, {"50", "5", "60"});
      list.PermuteRows({1, 0});
      // Unlike a row appended after the deletion, these two are judged: 2 is under the minimum of
      // 10 and goes, 90 stays.
      list.AppendFullRow(KeywordRow{"5", "late low", "2"});
      list.AppendFullRow(KeywordRow{"6", "late high", "90"});
    }
    return true;
  });
  FakeWindow window;
  window.SetPanelBox(&FilterPanel::minSearchPopularity, "10");
  RunLock lock;
  FilterWorker({lock, window.PanelSource(), list, window});
  list.SetCarrier({});
  EXPECT_TRUE(changed);
  EXPECT_EQ(list.ReadColumn(kColKeyword), (std::vector<Text>{"stays", "rises", "late high"}));
  EXPECT_EQ(list.ReadColumn(kColNumber), (std::vector<Text>{"1", "2", "3"}));
}

// The seller reorders the rows (a click on a column title) before every call the run makes
// on the table, so a decision made on one call and applied on another pairs the wrong rows.
// The first row moves to the end each time.
void SortBeforeEveryCall(KeywordTable& list, bool& sorting) {
  list.SetCarrier([&list, &sorting](const std::function<void()>& work) {
    // RowCount and PermuteRows are table calls too and may come back through this carrier; the
    // flag lets them go straight to work instead of sorting again without end. It is held by
    // reference, so it must outlive the carrier.
    if (!sorting) {
      sorting = true;
      std::vector<int> order(list.RowCount());
      for (std::size_t i = 0; i < order.size(); ++i) {
        // Five rows give the order 1, 2, 3, 4, 0. With no rows the body is not reached, so the
        // remainder by zero cannot arise.
        order[i] = static_cast<int>((i + 1) % order.size());
      }
      list.PermuteRows(order);
      sorting = false;
    }
    work();
    return true;
  });
}

TEST(StartFilterTest, ASortBetweenAnyTwoListCallsDeletesNoRowThatPassed) {
  KeywordTable list;
  // number, keyword, popularity, ..., click price, conversion
  AddRow(list, {"1", "a", "5", "", "", "", "", "1", "9%"});
  AddRow(list, {"2", "b", "50", "", "", "", "", "1", "9%"});
  AddRow(list, {"3", "c", "70", "", "", "", "", "9", "9%"});
  AddRow(list, {"4", "d", "500", "", "", "", "", "1", "9%"});
  AddRow(list, {"5", "e", "80", "", "", "", "", "1", "1%"});
  FakeWindow window;
  window.SetPanelBox(&FilterPanel::minSearchPopularity, "10");  // a goes
  window.SetPanelBox(&FilterPanel::maxClickPrice, "5");         // c goes
  window.SetPanelBox(&FilterPanel::minConversionRate, "2");     // e goes
  RunLock lock;
  bool sorting = false;
  SortBeforeEveryCall(list, sorting);
  FilterWorker({lock, window.PanelSource(), list, window});
  // Taken off before the reads below, which would otherwise move the rows themselves.
  list.SetCarrier({});
  std::vector<Text> kept = list.ReadColumn(kColKeyword);
  // The order left behind depends on how many table calls the run makes, so the test compares
  // which rows remain, not where they stand.
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (std::vector<Text>{"b", "d"}));
  EXPECT_EQ(list.ReadColumn(kColNumber), (std::vector<Text>{"1", "2"}));
}

}  // namespace
}  // namespace kwq
