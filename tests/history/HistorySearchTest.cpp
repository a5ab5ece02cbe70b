// Searches against the fake related-word service, with the history kept in a folder of the
// test's own: every answer is recorded under the run's period, device and end date.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "AnswerFixtures.h"
#include "FakeRelatedWordService.h"
#include "SearchHarness.h"
#include "history/HistoryRecorder.h"
#include "history/HistoryStore.h"
#include "history/KeywordTrend.h"
#include "query/AnswerWords.h"
#include "query/QueryWorker.h"

namespace kwq {
namespace {

namespace fs = std::filesystem;
using test::AnswerFor;
using test::Record;

class HistorySearchTest : public ::testing::Test {
 protected:
  HistorySearchTest() {
    std::string pattern = (fs::temp_directory_path() / "kwq-hsearch-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    folder = pattern;
    store = HistoryStore::Open(folder).store;
    UseRecorder(store.get(), "");
  }
  ~HistorySearchTest() override {
    h.workers.JoinAll();
    store.reset();
    fs::remove_all(folder);
  }

  void Search(const std::string& seedsUtf8) {
    h.SetSeeds(seedsUtf8);
    StartSearch(h.ctx);
    h.workers.JoinAll();
  }
  void UseRecorder(HistoryStore* into, std::string unavailable) {
    recorder = std::make_unique<HistoryRecorder>(
        into, std::move(unavailable), [this](const std::string& m) { told.push_back(m); });
    h.ctx.answers = recorder.get();
  }
  TrendRow Trend(const std::string& keyword, int period = 0, int device = 0) {
    const std::vector<Text> keywords{Gbk(keyword)};
    return BuildTrendRows(keywords, store->Popularity(keywords, period, device))[0];
  }

  fs::path folder;
  std::unique_ptr<HistoryStore> store;
  std::vector<std::string> told;
  std::unique_ptr<HistoryRecorder> recorder;
  test::FakeRelatedWordService service;
  test::SearchHarness h{service.Host()};
};

TEST_F(HistorySearchTest, TwoRunsOnTwoDatesGiveTwoRecordsAndTheChange) {
  service.SetAnswer("s1", test::Answer(std::vector<Record>{{"w1", "100"}, {" w2 ", "80"}}));
  Search("s1");
  // A week later the same words come back with other figures; w2 is already in the list and
  // is recorded all the same.
  h.clock.Advance(std::chrono::hours(24 * 7));
  service.SetAnswer("s1", test::Answer(std::vector<Record>{{"w1", "175"}, {" w2 ", "70"}}));
  Search("s1");

  EXPECT_EQ(h.list.RowCount(), 2);
  const TrendRow w1 = Trend("w1");
  EXPECT_EQ(w1.recordCount, 2);
  EXPECT_EQ(FormatChange(w1.change.value_or(-1)), "+75.0%");
  EXPECT_EQ(*w1.firstDay, DayNumber({2024, 3, 5}));  // the end date requested: the day before
  const TrendRow w2 = Trend("w2");  // trimmed, as the list's duplicate test sees it
  EXPECT_EQ(w2.recordCount, 2);
  EXPECT_EQ(FormatChange(w2.change.value_or(-1)), "-12.5%");
  EXPECT_TRUE(told.empty());
}

TEST_F(HistorySearchTest, PeriodAndDeviceOfTheRunAreKept) {
  h.window.SetPeriod(2);  // 最近30天
  h.window.SetDevice(1);  // PC端
  service.SetAnswer("s1", AnswerFor({"w1"}));
  Search("s1");
  EXPECT_EQ(Trend("w1", 2, 1).recordCount, 1);
  EXPECT_EQ(Trend("w1", 0, 0).recordCount, 0);
}

TEST_F(HistorySearchTest, UnsavableHistoryIsToldOnceAndTheSearchGoesOn) {
  UseRecorder(nullptr, "历史记录无法保存：无法使用文件夹 /x");
  service.SetAnswer("s1", AnswerFor({"w1"}));
  service.SetAnswer("s2", AnswerFor({"w2"}));
  Search("s1\r\ns2");
  EXPECT_EQ(h.list.RowCount(), 2);
  EXPECT_EQ(told, std::vector<std::string>{"历史记录无法保存：无法使用文件夹 /x"});
}

// The answer's numbers as the list's cells show them; what is not a number is missing.
// A run records while a window reads: the store's one connection is shared under its own lock
// (SQLite's is off), so every read sees whole answers, never half of one.
TEST(HistoryStoreThreads, ReadsWhileAnswersAreRecordedSeeWholeAnswers) {
  std::string pattern = (fs::temp_directory_path() / "kwq-hthreads-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path folder = pattern;
  {
    auto store = HistoryStore::Open(folder).store;
    ASSERT_NE(store, nullptr);
    constexpr int kAnswers = 40;
    constexpr int kWords = 50;
    std::vector<Text> keywords;
    for (int i = 0; i < kWords; ++i) keywords.push_back("w" + std::to_string(i));
    std::atomic<bool> finished{false};
    std::thread recording([&] {
      for (int answer = 0; answer < kAnswers; ++answer) {
        std::vector<AnsweredWord> words;
        for (const Text& keyword : keywords) {
          AnsweredWord& word = words.emplace_back();
          word.keyword = keyword;
          word.metrics.fill(answer);
        }
        EXPECT_EQ(store->Record({"seed", 0, 0, DateOfDay(100 + answer)}, words), "");
      }
      finished = true;
    });
    std::size_t lastSeen = 0;
    for (bool last = false; !last;) {
      last = finished;
      const std::vector<PopularitySeries> series = store->Popularity(keywords, 0, 0);
      // Every keyword of an answer is there, or none of them.
      for (const PopularitySeries& one : series) ASSERT_EQ(one.days.size(), series[0].days.size());
      const std::size_t seen = series[0].days.size();
      ASSERT_GE(seen, lastSeen);
      for (std::size_t d = 0; d < seen; ++d) EXPECT_EQ(series[0].popularity[d], d);
      EXPECT_GE(store->Points("w7", 0, 0).size(), seen);
      lastSeen = seen;
    }
    recording.join();
    EXPECT_EQ(lastSeen, std::size_t{kAnswers});
    EXPECT_EQ(store->RecordCount(), kAnswers * kWords);
  }
  fs::remove_all(folder);
}

TEST(AnsweredWords, MetricsAsTheCellsShowThem) {
  const ParsedAnswer answer = ParsedAnswer::FromBody(test::Answer(
      std::vector<Record>{{"w1", "12345.6", "2345.4", "0.0512", "0.3", "98765", "123", "0.0215"},
                          {"w2", "\"-\"", "\"\"", "Infinity", "NaN", "null", "-", "0"}}));
  const std::vector<AnsweredWord> words = AnsweredWords(answer);
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words[0].keyword, "w1");
  const std::array<double, kMetricCount> first = {12346, 2345, 5.12, 30, 98765, 1.23, 2.15, 57};
  for (int m = 0; m < kMetricCount; ++m) {
    EXPECT_DOUBLE_EQ(words[0].metrics[static_cast<std::size_t>(m)],
                     first[static_cast<std::size_t>(m)])
        << m;
  }
  for (int m = 0; m < kMetricCount; ++m) {
    const double value = words[1].metrics[static_cast<std::size_t>(m)];
    // Only the conversion rate is a number (0); the cost divides by it.
    if (m == kMetricConversion) {
      EXPECT_EQ(value, 0) << m;
    } else {
      EXPECT_TRUE(IsMissing(value)) << m << " " << value;
    }
  }
}

}  // namespace
}  // namespace kwq
