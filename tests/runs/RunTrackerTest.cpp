#include "runs/RunTracker.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "AnswerFixtures.h"
#include "CountingCookieStore.h"
#include "FakeClock.h"
#include "FakeDesktop.h"
#include "FakeRelatedWordService.h"
#include "FakeSleeper.h"
#include "FakeWindow.h"
#include "app/KeywordTable.h"
#include "query/QueryWorker.h"
#include "text/Codepage.h"

namespace kwq {

void PrintTo(const RunProgress& p, std::ostream* out) {
  *out << (p.active ? "active" : "idle") << " seed " << p.seed << "/" << p.seedCount << " done "
       << p.seedsDone << " word " << p.word << "/" << p.wordCount
       << (p.pausing ? " pausing " + std::to_string(p.pauseSecondsLeft) + "s" : "") << " left "
       << (p.timeLeft ? std::to_string(p.timeLeft->count()) + "s" : "?") << " rows " << p.rowsAdded;
}

namespace {

using test::AnswerFor;
using test::CountingCookieStore;
using test::FakeClock;
using test::FakeDesktop;
using test::FakeRelatedWordService;
using test::FakeSleeper;
using test::FakeWindow;

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using std::chrono::seconds;
using Texts = std::vector<Text>;

// Whole searches against the fake service, with a clock that moves only as the requests
// (by the time each one takes) and the pauses (by their length) let it.
class RunTrackerTest : public ::testing::Test {
 protected:
  RunTrackerTest()
      : clock(FakeClock::At(2024, 3, 6)),
        tracker(clock),
        ctx{search,
            session,
            window.OrderSource(),
            list,
            window,
            cookies,
            clock,
            sleeper,
            workers,
            Hosts{"http://", service.Host(), "127.0.0.1:1"},
            &tracker} {
    window.SetDelay(0);   // 3 s
    window.SetPeriod(1);  // 7 days
    window.SetDevice(0);
    session.SignIn("tok");
    service.SetAnswer("s1", AnswerFor({"w1", "w2", "w3"}));
    service.SetAnswer("s2", AnswerFor({"w2", "w4"}));
    service.SetAnswer("s3", AnswerFor({"w4", "w5", "w1"}));
    service.SetAnswer("s4", AnswerFor({"w6"}));
    sleeper.onSleepFor = [this](milliseconds pause) { clock.Advance(pause); };
  }
  ~RunTrackerTest() override { workers.JoinAll(); }

  void Search(const std::string& seeds) {
    window.SetSeeds(Gbk(seeds));
    StartSearch(ctx);
    workers.JoinAll();
  }
  void ResumeUnfinished() {
    StartUnfinishedSearch(ctx, tracker.TakeUnfinished());
    workers.JoinAll();
  }

  FakeRelatedWordService service;
  FakeWindow window;
  FakeClock clock;
  FakeSleeper sleeper;
  CountingCookieStore cookies;
  FakeDesktop desktop;
  WakeSignal wake;
  SearchControl search{wake};
  Session session;
  KeywordTable list;
  WorkerThreads workers;
  RunTracker tracker;
  SearchContext ctx;
};

RunProgress At(int seed, int done, int word, int words, std::optional<seconds> left, int rows,
               int pauseLeft = -1) {
  RunProgress p;
  p.active = true;
  p.seed = seed;
  p.seedCount = 3;
  p.seedsDone = done;
  p.word = word;
  p.wordCount = words;
  p.pausing = pauseLeft >= 0;
  p.pauseSecondsLeft = std::max(pauseLeft, 0);
  p.timeLeft = left;
  p.rowsAdded = rows;
  return p;
}

TEST_F(RunTrackerTest, ProgressAndTimeLeftThroughAWholeRun) {
  // The three requests take 1 s, 3 s and 2 s: the mean is 1 s, then 2 s, then 2 s.
  const milliseconds requestTimes[] = {1000ms, 3000ms, 2000ms};
  std::vector<RunProgress> seen;
  service.OnRequest([&](int n) {
    seen.push_back(tracker.Progress());  // while the request is out
    clock.Advance(requestTimes[n]);
  });
  window.onStatus = [&](const Text&) { seen.push_back(tracker.Progress()); };
  sleeper.onSleepFor = [&](milliseconds pause) {
    seen.push_back(tracker.Progress());
    clock.Advance(1500ms);
    seen.push_back(tracker.Progress());
    clock.Advance(pause - 1500ms);
  };
  std::optional<RunEnd> ended;
  int endRows = -1;
  tracker.onRunEnded = [&](RunEnd how, int rows) { ended = how, endRows = rows; };

  Search("s1\r\ns2\r\ns3");

  // 3 s pause; the time left is the pause plus the mean request time for every seed to
  // come, plus what is left of the current seed (its pause, or the rest of it).
  const std::vector<RunProgress> expected = {
      At(1, 0, 0, 0, std::nullopt, 0),  // s1 asked, nothing timed yet
      At(1, 0, 1, 3, 11s, 0),           // 3 + (3 + 1) × 2
      At(1, 0, 2, 3, 11s, 1),          At(1, 0, 3, 3, 11s, 2),
      At(1, 1, 3, 3, 11s, 3, 3),  // pause begins
      At(1, 1, 3, 3, 10s, 3, 2),  // 1.5 s into it: 1.5 + 8, rounded up
      At(2, 1, 0, 0, 8s, 3),      // s2 asked: (3 + 1) × 2
      At(2, 1, 1, 2, 8s, 3),      // mean now 2 s: 3 + 5
      At(2, 1, 2, 2, 8s, 3),      // w2 is a duplicate
      At(2, 2, 2, 2, 8s, 4, 3),        At(2, 2, 2, 2, 7s, 4, 2),
      At(3, 2, 0, 0, 5s, 4),  // s3 asked: (3 + 2) × 1
      At(3, 2, 1, 3, 3s, 4),  // only its pause is left
      At(3, 2, 2, 3, 3s, 4),           At(3, 2, 3, 3, 3s, 5),
      At(3, 3, 3, 3, 3s, 5, 3),        At(3, 3, 3, 3, 2s, 5, 2),
  };
  ASSERT_EQ(seen.size(), expected.size() + 1);  // and the final status
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // Rows reach the list in batches: within a seed the count may lag by the rows not yet
    // handed over, never run ahead; by each pause every row of the seed is counted.
    RunProgress got = seen[i];
    if (!expected[i].pausing && got.rowsAdded <= expected[i].rowsAdded) {
      got.rowsAdded = expected[i].rowsAdded;
    }
    EXPECT_EQ(got, expected[i]) << "step " << i;
  }
  EXPECT_EQ(ended, RunEnd::kFinished);
  EXPECT_EQ(endRows, 5);
  EXPECT_FALSE(tracker.Progress().active) << "the run's end hides the progress";
  EXPECT_TRUE(tracker.Unfinished().Empty());
}

struct ResumeCase {
  const char* name;
  int stopAtRequest;   // the request during which 停止 is clicked; -1 none
  bool noBuyOnSecond;  // s2 is answered "No Buy"
  RunEnd end;
  Texts unfinished;  // seeds the run leaves
  std::vector<std::string> resumedRequests;
  Texts keywordsAfterResume;
  Texts numbersAfterResume;
};

class RunResumeTest : public RunTrackerTest, public ::testing::WithParamInterface<ResumeCase> {};

TEST_P(RunResumeTest, TheResumedRunAsksExactlyTheSeedsLeft) {
  const ResumeCase& c = GetParam();
  if (c.noBuyOnSecond) service.SetAnswer("s2", AnswerFor({"w9"}) + R"({"msg":"No Buy"})");
  service.OnRequest([&](int n) {
    if (n == c.stopAtRequest) StopQuery(search);
  });
  std::optional<RunEnd> ended;
  tracker.onRunEnded = [&](RunEnd how, int) { ended = how; };
  Search("s1\r\ns2\r\ns3\r\ns4");

  EXPECT_EQ(ended, c.end);
  const UnfinishedRun left = tracker.Unfinished();
  EXPECT_EQ(left.seeds, c.unfinished);
  EXPECT_EQ(left.choices, (RunChoices{3000, false, 0, 1}));

  // The window's choices have changed since; the rest runs with the run's own.
  window.SetDelay(2);   // 8 s
  window.SetDevice(2);  // 无线端
  window.SetSeeds(Gbk("other"));
  service.SetAnswer("s2", AnswerFor({"w2", "w4"}));
  service.OnRequest(nullptr);
  const std::size_t before = service.Requests().size();
  const std::size_t pausesBefore = sleeper.Requested().size();
  ResumeUnfinished();

  const auto requests = service.Requests();
  std::vector<std::string> resumed;
  for (std::size_t i = before; i < requests.size(); ++i) {
    EXPECT_NE(requests[i].target.find("&dateType=recent7&device=0&"), std::string::npos);
    resumed.push_back(service.EncodedKeywords()[i]);
  }
  EXPECT_EQ(resumed, c.resumedRequests);
  for (std::size_t i = pausesBefore; i < sleeper.Requested().size(); ++i) {
    EXPECT_EQ(sleeper.Requested()[i], 3000ms);
  }
  EXPECT_EQ(list.ReadColumn(kColKeyword), c.keywordsAfterResume);
  EXPECT_EQ(list.ReadColumn(kColNumber), c.numbersAfterResume);
  EXPECT_TRUE(tracker.Unfinished().Empty());
  if (!c.resumedRequests.empty()) {
    EXPECT_EQ(ended, RunEnd::kFinished);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ends, RunResumeTest,
    ::testing::Values(
        // A stop while s2's request is out is seen at its first word: s2 counts as asked.
        ResumeCase{"StopDuringSecondSeed",
                   1,
                   false,
                   RunEnd::kStopped,
                   {"s3", "s4"},
                   {"%73%33", "%73%34"},
                   {"w1", "w2", "w3", "w4", "w5", "w6"},
                   {"1", "2", "3", "1", "2", "3"}},
        // The answer that says "No Buy" gave no words: its seed is asked again.
        ResumeCase{"NoBuyOnSecondSeed",
                   -1,
                   true,
                   RunEnd::kNoSubscription,
                   {"s2", "s3", "s4"},
                   {"%73%32", "%73%33", "%73%34"},
                   {"w1", "w2", "w3", "w4", "w5", "w6"},
                   {"1", "2", "3", "1", "2", "3"}},
        // Stopped during the last seed: nothing is left to resume.
        ResumeCase{"StopDuringLastSeed",
                   3,
                   false,
                   RunEnd::kStopped,
                   {},
                   {},
                   {"w1", "w2", "w3", "w4", "w5"},
                   {"1", "2", "3", "4", "5"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunTrackerTest, NothingToResumeStartsNothing) {
  StartUnfinishedSearch(ctx, UnfinishedRun{});
  workers.JoinAll();
  EXPECT_TRUE(service.Requests().empty());
  EXPECT_TRUE(window.Statuses().empty());
}

}  // namespace
}  // namespace kwq
