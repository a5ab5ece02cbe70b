#include "query/QueryWorker.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "AnswerFixtures.h"
#include "FakeRelatedWordService.h"
#include "QueryFakes.h"
#include "app/MemoryResultList.h"
#include "text/Codepage.h"

namespace kwq {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using Texts = std::vector<Text>;

const Text kPaused = Gbk("已经暂停获取");
const Text kStopped = Gbk("已经停止操作");
const Text kFinished = Gbk("关键词已经处理完毕");

Text Progress(const std::string& seedUtf8, int n, int k) {
  return Gbk(seedUtf8 + "共有" + std::to_string(n) + "个关键词，正在处理第" + std::to_string(k) +
             "个关键词");
}

// True when a thread other than the caller can take the lock right now.
bool LockIsFree(std::recursive_mutex& lock) {
  return std::async(std::launch::async,
                    [&] {
                      if (!lock.try_lock()) return false;
                      lock.unlock();
                      return true;
                    })
      .get();
}

// A whole search against the fake service on 127.0.0.1, with the in-memory table.
class QueryWorkerTest : public ::testing::Test {
 protected:
  QueryWorkerTest()
      : clock(FakeClock::At(2024, 3, 6)),
        ctx{state,   list,    window,
            cookies, desktop, clock,
            sleeper, workers, Hosts{"http://", service.Host(), "127.0.0.1:1"}} {
    window.captions[std::string(control::kSignIn)] = Gbk("登录成功");
    window.comboIndexes[std::string(control::kDelay)] = 0;   // 3 s
    window.comboIndexes[std::string(control::kPeriod)] = 1;  // 7 days
    window.comboIndexes[std::string(control::kDevice)] = 0;  // all devices
    state.token.Set("tok-9");
    service.SetAnswer("%73%31", AnswerFor({"w1", "w2", "w3"}));  // s1
    service.SetAnswer("%73%32", AnswerFor({"w2", "w4"}));        // s2
    service.SetAnswer("%73%33", AnswerFor({"w4", "w5", "w1"}));  // s3
  }
  ~QueryWorkerTest() override { workers.JoinAll(); }

  void SetSeeds(const std::string& utf8) { window.SetEditText(control::kSeedKeywords, Gbk(utf8)); }
  void Search(const std::string& seedsUtf8) {
    SetSeeds(seedsUtf8);
    StartSearch(ctx);
    workers.JoinAll();
  }
  // A run on a thread of its own without StartSearch, which would clear the flags.
  std::thread RunWithFlagsAsSet(const std::string& seedsUtf8) {
    SetSeeds(seedsUtf8);
    return std::thread([this] { QueryWorker(ctx); });
  }

  std::string Target(const std::string& encodedKeyword) const {
    return "/mc/searchword/relatedWord.json?dateRange=2024-2-28%7C2024-3-5&dateType=recent7"
           "&device=0&keyword=" +
           encodedKeyword + "&sycmToken=tok-9&_=1709719200123";
  }
  std::vector<std::string> RequestedKeywords() {
    std::vector<std::string> keywords;
    for (const auto& r : service.Requests()) {
      const std::size_t from = r.target.find("&keyword=") + 9;
      keywords.push_back(r.target.substr(from, r.target.find("&sycmToken=") - from));
    }
    return keywords;
  }
  Texts Column(int column) { return list.ReadColumn(column); }
  std::vector<milliseconds> Pauses(int count) { return std::vector<milliseconds>(count, 3000ms); }

  FakeRelatedWordService service;
  FakeWindow window;
  FakeClock clock;
  FakeSleeper sleeper;
  CountingCookieStore cookies;
  NoDesktop desktop;
  AppState state;
  MemoryResultList list;
  WorkerThreads workers;
  AppContext ctx;
};

TEST_F(QueryWorkerTest, OverlappingSeedsListEachWordOnceInOrderOfFirstMeeting) {
  service.SetAnswer(
      "%E5%A5%B3%E8%A3%85",
      Answer(std::vector<Record>{
          {"w1", "12345.6", "2345.4", "0.0512", "0.3", "98765", "123", "0.0215"}, {"w2"}, {"w3"}}));
  // Flags left from earlier commands do not reach a new search.
  StopQuery(state);
  PauseQuery(state);
  Search("  女装　\r\ns2\r\ns3");

  EXPECT_EQ(Column(kColNumber), (Texts{"1", "2", "3", "4", "5"}));
  EXPECT_EQ(Column(kColKeyword), (Texts{"w1", "w2", "w3", "w4", "w5"}));
  EXPECT_EQ(list.ReadRows()[0].cells, (KeywordRow{"1", "w1", "12346", "2345", "5.12%", "30%",
                                                  "98765", "1.23", "2.15%", "125", "57"}));
  // "%" on every row, the first one of the empty list included.
  EXPECT_EQ(Column(kColConversion), (Texts{"2.15%", "5%", "5%", "5%", "5%"}));

  const auto requests = service.Requests();
  ASSERT_EQ(requests.size(), 3u);
  const char* encoded[] = {"%E5%A5%B3%E8%A3%85", "%73%32", "%73%33"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(requests[i].target, Target(encoded[i]));
    EXPECT_EQ(requests[i].cookie, "sid=" + std::to_string(i + 1));  // read anew per seed
  }
  for (const Text& address : cookies.Addresses()) EXPECT_EQ(address, service.Host());

  EXPECT_EQ(sleeper.Requested(), Pauses(3));
  EXPECT_EQ(window.Statuses(),
            (Texts{Progress("女装", 3, 1), Progress("女装", 3, 2), Progress("女装", 3, 3),
                   Progress("s2", 2, 1), Progress("s2", 2, 2), Progress("s3", 3, 1),
                   Progress("s3", 3, 2), Progress("s3", 3, 3), kFinished}));
  EXPECT_TRUE(window.Messages().empty());
}

TEST_F(QueryWorkerTest, SecondRunNumbersFromOneAndSkipsKnownWords) {
  Search("s1");
  service.SetAnswer("%73%34", AnswerFor({" w2 ", "W2", "w6", "w1", "\xE3\x80\x80w7 "}));
  Search("s4");

  EXPECT_EQ(Column(kColNumber), (Texts{"1", "2", "3", "1", "2", "3"}));
  // Trimmed, byte-exact comparison; the text itself is kept as the service wrote it.
  EXPECT_EQ(Column(kColKeyword), (Texts{"w1", "w2", "w3", "W2", "w6", Gbk("　w7 ")}));
}

TEST_F(QueryWorkerTest, NoBuyOnSecondSeedKeepsEarlierRowsAndEndsTheRun) {
  service.SetAnswer("%73%32", AnswerFor({"w9"}) + R"({"msg":"No Buy"})");
  bool lockFreeAtMessage = false;
  window.onMessage = [&](const Text&) { lockFreeAtMessage = LockIsFree(state.queryLock); };
  Search("s1\r\ns2\r\ns3");

  EXPECT_EQ(Column(kColKeyword), (Texts{"w1", "w2", "w3"}));
  EXPECT_EQ(RequestedKeywords(), (std::vector<std::string>{"%73%31", "%73%32"}));
  EXPECT_EQ(window.Messages(), Texts{Gbk("您没有订购市场行情基础版  无法获取数据")});
  EXPECT_TRUE(lockFreeAtMessage);
  EXPECT_TRUE(LockIsFree(state.queryLock));
  EXPECT_EQ(window.Statuses().back(), kFinished);
  EXPECT_EQ(sleeper.Requested(), Pauses(1));
}

TEST_F(QueryWorkerTest, UnusableAnswerAddsNothingAndTheRunGoesOn) {
  Search("s1\r\nunknown\r\ns2");  // the service answers "unknown" with an empty body
  EXPECT_EQ(Column(kColKeyword), (Texts{"w1", "w2", "w3", "w4"}));
  EXPECT_EQ(service.Requests().size(), 3u);
  EXPECT_EQ(sleeper.Requested(), Pauses(3));
}

TEST_F(QueryWorkerTest, RefusedConnectionsAddNothingAndTheRunGoesOn) {
  // A port that is bound but not listening refuses connections.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), length), 0);
  ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
  ctx.hosts.marketTrendHost = "127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/mc";

  Search("s1\r\ns2");
  ::close(fd);

  EXPECT_EQ(list.RowCount(), 0);
  EXPECT_EQ(sleeper.Requested(), Pauses(2));
  EXPECT_EQ(window.Statuses(), Texts{kFinished});
  EXPECT_TRUE(window.Messages().empty());
}

TEST_F(QueryWorkerTest, SeedOnlyModeListsTheSeedKeywordsThemselves) {
  window.seedOnlyTicked = true;
  service.SetAnswer("%73%31", AnswerFor({"x", " s1 ", "y"}));
  service.SetAnswer("%73%33", R"({"code":0,"data":[]})");  // n = 0
  Search("s1\r\ns2\r\ns3\r\ns1");

  EXPECT_EQ(Column(kColNumber), (Texts{"1", "2", "3"}));
  EXPECT_EQ(Column(kColKeyword), (Texts{" s1 ", "s2", " s1 "}));
  const auto rows = list.ReadRows();
  EXPECT_EQ(rows[0].cells,
            (KeywordRow{"1", " s1 ", "1", "2", "10%", "20%", "100", "1.5", "5", "10", "30"}));
  EXPECT_EQ(rows[1].cells, (KeywordRow{"2", "s2", "0", "", "", "", "", "", "", "", ""}));
  // The word loop ends at the match; a seed keyword not found is listed after the last word.
  EXPECT_EQ(window.Statuses(),
            (Texts{Progress("s1", 3, 1), Progress("s1", 3, 2), Progress("s2", 2, 1),
                   Progress("s2", 2, 2), Progress("s1", 3, 1), Progress("s1", 3, 2), kFinished}));
  EXPECT_EQ(sleeper.Requested(), Pauses(4));
}

TEST_F(QueryWorkerTest, EmptySeedBoxFinishesAtOnce) {
  Search("");
  EXPECT_EQ(window.Statuses(), Texts{kFinished});
  EXPECT_TRUE(service.Requests().empty());
  EXPECT_TRUE(sleeper.Requested().empty());
}

TEST_F(QueryWorkerTest, StartSearchBeforeSignInOnlyAsks) {
  window.captions[std::string(control::kSignIn)] = Gbk("点击登录淘宝账号");
  StopQuery(state);
  Search("s1");
  EXPECT_EQ(window.Messages(), Texts{Gbk("请您先登录淘宝账号")});
  EXPECT_EQ(state.stopRequested.load(), 1);
  EXPECT_TRUE(service.Requests().empty());
  EXPECT_TRUE(window.Statuses().empty());
}

TEST_F(QueryWorkerTest, NoThreadToRunOnIsReportedAndNothingAsked) {
  workers.SetLauncher([](std::function<void()>) -> std::thread {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  });
  Search("s1");
  EXPECT_EQ(window.Messages(), Texts{Gbk(kThreadStartFailedMessage)});
  EXPECT_TRUE(service.Requests().empty());
  EXPECT_EQ(list.RowCount(), 0);
}

TEST_F(QueryWorkerTest, PausedAtCheckpointAWaitsQuietlyThenContinues) {
  PauseQuery(state);
  std::thread run = RunWithFlagsAsSet("s1");
  ASSERT_TRUE(window.WaitForStatus(kPaused));
  std::this_thread::sleep_for(50ms);
  // Written once on entering the pause, not on every look at the flags.
  EXPECT_EQ(window.Statuses(), Texts{kPaused});
  EXPECT_TRUE(service.Requests().empty());
  ResumeQuery(state);
  run.join();

  EXPECT_EQ(Column(kColKeyword), (Texts{"w1", "w2", "w3"}));
  EXPECT_EQ(window.Statuses(), (Texts{kPaused, Progress("s1", 3, 1), Progress("s1", 3, 2),
                                      Progress("s1", 3, 3), kFinished}));
}

TEST_F(QueryWorkerTest, StopWhilePausedAtCheckpointAFinishesAtOnce) {
  PauseQuery(state);
  std::thread run = RunWithFlagsAsSet("s1\r\ns2");
  ASSERT_TRUE(window.WaitForStatus(kPaused));
  StopQuery(state);
  run.join();

  EXPECT_EQ(window.Statuses(), (Texts{kPaused, kStopped, kFinished}));
  EXPECT_TRUE(service.Requests().empty());
  EXPECT_TRUE(sleeper.Requested().empty());
  EXPECT_TRUE(LockIsFree(state.queryLock));
}

TEST_F(QueryWorkerTest, StopWhilePausedAtCheckpointBEndsTheSeedAfterItsWait) {
  service.OnRequest([this](int) { PauseQuery(state); });
  SetSeeds("s1\r\ns2");
  StartSearch(ctx);
  ASSERT_TRUE(window.WaitForStatus(kPaused));
  StopQuery(state);
  workers.JoinAll();

  EXPECT_EQ(list.RowCount(), 0);
  // Seen at B, the stop ends the seed after its wait; checkpoint A of the next seed, still
  // paused, then ends the run.
  EXPECT_EQ(window.Statuses(), (Texts{kPaused, kStopped, kPaused, kStopped, kFinished}));
  EXPECT_EQ(RequestedKeywords(), std::vector<std::string>{"%73%31"});
  EXPECT_EQ(sleeper.Requested(), Pauses(1));
}

TEST_F(QueryWorkerTest, StopAtCheckpointCKeepsTheRowsWrittenSoFar) {
  window.onStatus = [this](const Text& text) {
    if (text == Progress("s1", 3, 2)) StopQuery(state);
  };
  Search("s1\r\ns2");

  EXPECT_EQ(Column(kColKeyword), Texts{"w1"});
  EXPECT_EQ(window.Statuses(),
            (Texts{Progress("s1", 3, 1), Progress("s1", 3, 2), kStopped, kStopped, kFinished}));
  EXPECT_EQ(RequestedKeywords(), std::vector<std::string>{"%73%31"});
  EXPECT_EQ(sleeper.Requested(), Pauses(1));
}

TEST_F(QueryWorkerTest, PauseAtCheckpointCContinuesWhereItStood) {
  window.onStatus = [this](const Text& text) {
    if (text == Progress("s1", 3, 2)) PauseQuery(state);
  };
  SetSeeds("s1");
  StartSearch(ctx);
  ASSERT_TRUE(window.WaitForStatus(kPaused));
  EXPECT_EQ(Column(kColKeyword), Texts{"w1"});
  ResumeQuery(state);
  workers.JoinAll();

  EXPECT_EQ(Column(kColKeyword), (Texts{"w1", "w2", "w3"}));
  EXPECT_EQ(Column(kColNumber), (Texts{"1", "2", "3"}));
  EXPECT_EQ(window.Statuses(), (Texts{Progress("s1", 3, 1), Progress("s1", 3, 2), kPaused,
                                      Progress("s1", 3, 3), kFinished}));
}

TEST_F(QueryWorkerTest, StopDuringTheWaitTakesEffectAtTheNextSeed) {
  sleeper.onSleep = [this] { StopQuery(state); };
  Search("s1\r\ns2");
  EXPECT_EQ(RequestedKeywords(), std::vector<std::string>{"%73%31"});
  EXPECT_EQ(sleeper.Requested(), Pauses(1));  // the wait itself ran in full
  EXPECT_EQ(window.Statuses().back(), kFinished);
  EXPECT_EQ(window.Statuses()[window.Statuses().size() - 2], kStopped);

  // After the last seed keyword there is no further checkpoint: the run simply ends.
  Search("s3");
  const Texts statuses = window.Statuses();
  EXPECT_EQ(statuses[statuses.size() - 2], Progress("s3", 3, 3));
  EXPECT_EQ(statuses.back(), kFinished);
}

TEST_F(QueryWorkerTest, ClosingTheProgramEndsAPausedRunQuietly) {
  PauseQuery(state);
  std::thread run = RunWithFlagsAsSet("s1\r\ns2");
  ASSERT_TRUE(window.WaitForStatus(kPaused));
  state.wake.Close();
  run.join();
  EXPECT_EQ(window.Statuses(), Texts{kPaused});
  EXPECT_TRUE(service.Requests().empty());
  EXPECT_TRUE(LockIsFree(state.queryLock));
}

TEST_F(QueryWorkerTest, RunsQueueOnTheLockAndReadSettingsWhenTheyGetIt) {
  state.queryLock.lock();
  SetSeeds("s1");
  StartSearch(ctx);
  StartSearch(ctx);
  SetSeeds("s2");  // read by both runs, which wait for the lock before reading settings
  std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(service.Requests().empty());
  EXPECT_EQ(workers.Running(), 2);
  state.queryLock.unlock();
  workers.JoinAll();

  EXPECT_EQ(RequestedKeywords(), (std::vector<std::string>{"%73%32", "%73%32"}));
  // The first run lists both words; the second finds them listed.
  EXPECT_EQ(Column(kColKeyword), (Texts{"w2", "w4"}));
  EXPECT_EQ(window.Statuses().back(), kFinished);
}

}  // namespace
}  // namespace kwq
