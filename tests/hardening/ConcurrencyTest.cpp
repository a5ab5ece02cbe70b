// One result table worked on from three threads at once, many times over: a search run
// appending the words of a service on 127.0.0.1, filter runs deleting and renumbering,
// and the list commands of the window (sort, check, invert, delete checked, clear, pause
// and resume) from a third thread. Built under ThreadSanitizer by the sanitizer script.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "AnswerFixtures.h"
#include "FakeRelatedWordService.h"
#include "SearchHarness.h"
#include "app/KeywordTable.h"
#include "listtools/ColumnSort.h"
#include "listtools/KeywordFilter.h"
#include "listtools/SelectionCommands.h"
#include "query/QueryWorker.h"
#include "text/Codepage.h"

namespace kwq {
namespace {

using test::Answer;
using test::Record;

constexpr int kSeedCount = 4;
constexpr int kWordsPerSeed = 250;
constexpr int kSeedStride = 150;  // neighbouring seeds share 100 words
constexpr int kIterations = 40;

// Word n is "k<n>" with popularity n: every row shows by its own cells whether they still
// belong together.
std::string WordName(int n) { return "k" + std::to_string(n); }

std::string SeedAnswer(int seed) {
  std::vector<Record> records;
  for (int n = seed * kSeedStride; n < seed * kSeedStride + kWordsPerSeed; ++n) {
    Record record{WordName(n)};
    record.suv = std::to_string(n);
    records.push_back(record);
  }
  return Answer(records);
}

// The filter deletes the words holding this digit.
const Text kDeletionWord = "3";

class ConcurrencyTest : public ::testing::Test {
 protected:
  ConcurrencyTest() {
    Text seeds;
    for (int seed = 0; seed < kSeedCount; ++seed) {
      const std::string name = "s" + std::to_string(seed);
      service.SetAnswer(name, SeedAnswer(seed));
      seeds += name + "\r\n";
    }
    window.SetSeeds(seeds);
    window.SetPanelBox(&FilterPanel::deletionWords, kDeletionWord);
  }

  // Whatever the interleaving: no keyword twice, and each row's cells are one word's.
  static void ExpectSound(const std::vector<ListRow>& rows) {
    std::set<Text> keywords;
    for (const ListRow& row : rows) {
      const Text& keyword = row.cells[kColKeyword];
      ASSERT_TRUE(keywords.insert(keyword).second) << "listed twice: " << keyword;
      ASSERT_EQ(keyword.substr(0, 1), "k");
      ASSERT_EQ(row.cells[kColPopularity], keyword.substr(1)) << "cells of another row";
      ASSERT_EQ(row.cells[kColClickRate], "10%") << keyword;
      ASSERT_EQ(row.cells[kColConversion], "5%") << keyword;
    }
  }

  // One of the window's commands, picked at random.
  void ListCommand(std::mt19937& random) {
    switch (random() % 10) {
      case 0:
      case 1:
        SortByColumn(list, kColPopularity + static_cast<int>(random() % 9));
        break;
      case 2:
        CheckAllRows(list);
        break;
      case 3:
        InvertChecks(list);
        break;
      case 4:
        list.SetCheckState(static_cast<int>(random() % 400), 1);
        break;
      case 5:
        DeleteCheckedRows(list);
        break;
      case 6:
        if (random() % 8 == 0) ClearList(list);
        break;
      case 7:
        // Now and then, as a seller would: a pause every few commands would hold the search
        // nearly all the time, and it would crawl through the gaps between them.
        if (random() % 8 == 0) {
          PauseQuery(search);
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
          ResumeQuery(search);
        }
        break;
      default:
        ExpectSound(list.ReadRows());
        break;
    }
  }

  test::FakeRelatedWordService service;
  test::SearchHarness h{service.Host()};
  test::FakeWindow& window = h.window;
  SearchControl& search = h.search;
  RunLock filterLock;
  KeywordTable& list = h.list;
  WorkerThreads& workers = h.workers;
  SearchContext& ctx = h.ctx;
};

TEST_F(ConcurrencyTest, SearchFilterAndListCommandsShareOneTable) {
  const Text finished = Gbk("关键词已经处理完毕");
  const Text filterDone = Gbk("筛选完成");
  std::mt19937 random(7);
  int filterRuns = 0;
  int searches = 0;
  long commands = 0;

  for (int iteration = 0; iteration < kIterations; ++iteration) {
    SCOPED_TRACE("iteration " + std::to_string(iteration));
    std::atomic<bool> searching{true};
    std::atomic<int> runs{0};
    std::thread filter([&] {
      while (searching.load()) {
        FilterWorker({filterLock, window.PanelSource(), list, window});
        ++runs;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });

    StartSearch(ctx);
    ++searches;
    while (workers.Running() > 0) {
      ListCommand(random);
      ++commands;
      if (HasFatalFailure()) break;
    }
    workers.JoinAll();
    searching = false;
    filter.join();
    filterRuns += runs.load();
    ASSERT_FALSE(HasFatalFailure());

    // At rest, the table agrees with its keyword index.
    const std::vector<ListRow> rows = list.ReadRows();
    ExpectSound(rows);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      ASSERT_EQ(list.FindKeyword(rows[i].cells[kColKeyword]), static_cast<int>(i));
    }
    ASSERT_EQ(list.FindKeyword(WordName(-1)), -1);
    const std::vector<Text> statuses = window.Statuses();
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.back(), finished);
  }

  // Every search ended once, every filter run showed its message and nothing else was said.
  const std::vector<Text> statuses = window.Statuses();
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), finished), searches);
  const std::vector<Text> messages = window.Messages();
  EXPECT_EQ(static_cast<int>(messages.size()), filterRuns);
  EXPECT_EQ(std::count(messages.begin(), messages.end(), filterDone), filterRuns);
  EXPECT_GT(filterRuns, 0);
  std::printf("%d searches, %d filter runs, %ld list commands alongside\n", searches, filterRuns,
              commands);

  // A last filter run at rest leaves the words without the digit, numbered from 1.
  FilterWorker({filterLock, window.PanelSource(), list, window});
  const std::vector<ListRow> rows = list.ReadRows();
  ExpectSound(rows);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].cells[kColNumber], std::to_string(i + 1));
    EXPECT_FALSE(ContainsText(rows[i].cells[kColKeyword], kDeletionWord));
  }
}

}  // namespace
}  // namespace kwq
