/*
 * Runs searches from StartSearch or QueryWorker down to the listed rows and compares what they
 * leave behind: requests at the fake service, rows in the table, waits asked of the sleeper, and
 * statuses and messages in the window. The fixture wires these fakes into one context; a test puts
 * seeds in the window, starts the run and joins its thread before reading results. The
 * parameterized tests at the end give a stop or pause from a callback at a chosen checkpoint, then
 * resume, stop or close from the test thread.
 */
#include "query/QueryWorker.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "AnswerFixtures.h"
#include "CaseName.h"
#include "FakeRelatedWordService.h"
#include "SearchHarness.h"
#include "WaitFor.h"
#include "text/Codepage.h"

namespace kwq {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using test::Answer;
using test::AnswerFor;
using test::Record;
using test::WaitFor;
using Texts = std::vector<Text>;
using Strings = std::vector<std::string>;

// The window receives GBK text, so the UTF-8 literals are converted once here and compared byte
// for byte.
const Text kPaused = Gbk("已经暂停获取");
const Text kStopped = Gbk("已经停止操作");
const Text kFinished = Gbk("关键词已经处理完毕");

// The status for word k of the n words answered for a seed; Progress("s1", 3, 2) is the second of
// three.
Text Progress(const std::string& seedUtf8, int n, int k) {
  return Gbk(seedUtf8 + "共有" + std::to_string(n) + "个关键词，正在处理第" + std::to_string(k) +
             "个关键词");
}

// True when a thread other than the caller can take the lock right now.
bool LockIsFree(RunLock& lock) {
  // The try is made on another thread because a caller may be inside a window callback, on the
  // thread that runs the search; a try by the lock's own holder would not tell whether others are
  // shut out.
  return std::async(std::launch::async,
                    [&] {
                      if (!lock.try_lock()) return false;
                      // A successful try has taken the lock, so the same thread gives it back
                      // before answering; otherwise the probe itself would block the next run.
                      lock.unlock();
                      return true;
                    })
      .get();
}

// A whole search against the fake service on 127.0.0.1, with the in-memory table.
class QueryWorkerTest : public ::testing::Test {
 protected:
  QueryWorkerTest() {
    h.window.SetPeriod(1);  // 7 days
    h.session.SignIn("tok-9");
    // The three answers overlap on purpose: eight words in all, but five different ones, w1 to w5.
    service.SetAnswer("s1", AnswerFor({"w1", "w2", "w3"}));
    service.SetAnswer("s2", AnswerFor({"w2", "w4"}));
    service.SetAnswer("s3", AnswerFor({"w4", "w5", "w1"}));
  }

  void SetSeeds(const std::string& utf8) { h.SetSeeds(utf8); }
  // The search runs on its own thread, and joining it here lets the test read table, statuses and
  // requests without racing against it.
  void Search(const std::string& seedsUtf8) {
    SetSeeds(seedsUtf8);
    StartSearch(ctx);
    workers.JoinAll();
  }

  // The whole request target for the fixture's period and token. The keyword must already be
  // percent-encoded, since it goes in unchanged.
  std::string Target(const std::string& encodedKeyword) const {
    return "/mc/searchword/relatedWord.json?dateRange=2024-2-28%7C2024-3-5&dateType=recent7"
           "&device=0&keyword=" +
           encodedKeyword + "&sycmToken=tok-9&_=1709719200123";
  }
  Texts Column(int column) { return list.ReadColumn(column); }
  // One 3000 ms wait is expected for each seed that was asked for and not cut short by the no-buy
  // answer, so tests give just the count.
  std::vector<milliseconds> Pauses(int count) { return std::vector<milliseconds>(count, 3000ms); }

  test::FakeRelatedWordService service;
  // Members are built in the order declared: the harness needs the service's address, and the
  // references below need the harness. Moving either line would use an object that does not exist
  // yet.
  test::SearchHarness h{service.Host()};
  test::FakeWindow& window = h.window;
  test::FakeSleeper& sleeper = h.sleeper;
  test::CountingCookieStore& cookies = h.cookies;
  SearchControl& search = h.search;
  KeywordTable& list = h.list;
  WorkerThreads& workers = h.workers;
  SearchContext& ctx = h.ctx;
};

TEST_F(QueryWorkerTest, OverlappingSeedsListEachWordOnceInOrderOfFirstMeeting) {
  service.SetAnswer(
      "女装",
      Answer(std::vector<Record>{
          {"w1", "12345.6", "2345.4", "0.0512", "0.3", "98765", "123", "0.0215"}, {"w2"}, {"w3"}}));
  // Flags left from earlier commands do not reach a new search.
  StopQuery(search);
  PauseQuery(search);
  // The seed is padded with plain spaces in front and a full-width one behind. The first request
  // below carries the two characters alone, so both kinds are trimmed before asking.
  Search("  女装　\r\ns2\r\ns3");

  // s2 adds only w4 and s3 only w5. Numbers count listed rows, so skipped words leave no gaps.
  EXPECT_EQ(Column(kColNumber), (Texts{"1", "2", "3", "4", "5"}));
  EXPECT_EQ(Column(kColKeyword), (Texts{"w1", "w2", "w3", "w4", "w5"}));
  // The last two cells are computed from the cells before them: 12346 / 98765 * 1000 rounds to
  // 125, and 1.23 / 2.15 * 100 rounds to 57.
  EXPECT_EQ(list.ReadRows()[0].cells, (KeywordRow{"1", "w1", "12346", "2345", "5.12%", "30%",
                                                  "98765", "1.23", "2.15%", "125", "57"}));
  // "%" on every row, the first one of the empty list included.
  EXPECT_EQ(Column(kColConversion), (Texts{"2.15%", "5%", "5%", "5%", "5%"}));

  const auto requests = service.Requests();
  ASSERT_EQ(requests.size(), 3u);
  // Every UTF-8 byte of the keyword is written as %XX, letters and digits included, so "s2"
  // becomes %73%32.
  const char* encoded[] = {"%E5%A5%B3%E8%A3%85", "%73%32", "%73%33"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(requests[i].target, Target(encoded[i]));
    EXPECT_EQ(requests[i].cookie, "sid=" + std::to_string(i + 1));  // read anew per seed
  }
  for (const Text& address : cookies.Addresses()) EXPECT_EQ(address, service.Host());

  // A wait follows each seed, the last one included.
  EXPECT_EQ(sleeper.Requested(), Pauses(3));
  // Progress is written for words that are already listed too: "s2" 2/1 stands for w2, which adds
  // no row.
  EXPECT_EQ(window.Statuses(),
            (Texts{Progress("女装", 3, 1), Progress("女装", 3, 2), Progress("女装", 3, 3),
                   Progress("s2", 2, 1), Progress("s2", 2, 2), Progress("s3", 3, 1),
                   Progress("s3", 3, 2), Progress("s3", 3, 3), kFinished}));
  EXPECT_TRUE(window.Messages().empty());
}

TEST_F(QueryWorkerTest, SecondRunNumbersFromOneAndSkipsKnownWords) {
  Search("s1");
  // Once trimmed, " w2 " and "w1" equal rows of the first run and are skipped. The three others
  // are new, so they are numbered 1 to 3 below the old rows, which stay.
  service.SetAnswer("s4", AnswerFor({" w2 ", "W2", "w6", "w1", "\xE3\x80\x80w7 "}));
  Search("s4");

  EXPECT_EQ(Column(kColNumber), (Texts{"1", "2", "3", "1", "2", "3"}));
  // Trimmed, byte-exact comparison; the text itself is kept as the service wrote it.
  EXPECT_EQ(Column(kColKeyword), (Texts{"w1", "w2", "w3", "W2", "w6", Gbk("　w7 ")}));
}

TEST_F(QueryWorkerTest, NoBuyOnSecondSeedKeepsEarlierRowsAndEndsTheRun) {
  // This answer holds both a word and the marker. The marker wins: w9 is not listed, and s3 is
  // never asked for.
  service.SetAnswer("s2", AnswerFor({"w9"}) + R"({"msg":"No Buy"})");
  bool lockFreeAtMessage = false;
  // Probes the lock while the message is being shown. The run has to let go of it first, or a
  // queued search would be held up for as long as the message stays open.
  window.onMessage = [&](const Text&) { lockFreeAtMessage = LockIsFree(search.lock); };
  Search("s1\r\ns2\r\ns3");

  EXPECT_EQ(Column(kColKeyword), (Texts{"w1", "w2", "w3"}));
  EXPECT_EQ(service.EncodedKeywords(), (Strings{"%73%31", "%73%32"}));
  EXPECT_EQ(window.Messages(), Texts{Gbk("您没有订购市场行情基础版  无法获取数据")});
  EXPECT_TRUE(lockFreeAtMessage);
  EXPECT_TRUE(LockIsFree(search.lock));
  EXPECT_EQ(window.Statuses().back(), kFinished);
  // The wait belongs to s1; the seed that met the marker ends the run without one.
  EXPECT_EQ(sleeper.Requested(), Pauses(1));
}

TEST_F(QueryWorkerTest, UnusableAnswerAddsNothingAndTheRunGoesOn) {
  Search("s1\r\nunknown\r\ns2");  // the service answers "unknown" with an empty body
  EXPECT_EQ(Column(kColKeyword), (Texts{"w1", "w2", "w3", "w4"}));
  EXPECT_EQ(service.Requests().size(), 3u);
  // The seed with the empty answer is waited for like the others.
  EXPECT_EQ(sleeper.Requested(), Pauses(3));
}

TEST_F(QueryWorkerTest, RefusedConnectionsAddNothingAndTheRunGoesOn) {
  // A port that is bound but not listening refuses connections.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  // The zeroed address leaves the port at 0, which makes the system choose a free one; getsockname
  // then reads back which it was.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), length), 0);
  ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
  // The socket stays open until the search is over, so no other program can take the port and
  // start answering on it.
  ctx.hosts.marketTrendHost = "127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/mc";

  Search("s1\r\ns2");
  ::close(fd);

  EXPECT_EQ(list.RowCount(), 0);
  EXPECT_EQ(sleeper.Requested(), Pauses(2));
  // Without an answer there are no words, hence no progress lines, yet the run still reports that
  // it finished.
  EXPECT_EQ(window.Statuses(), Texts{kFinished});
  EXPECT_TRUE(window.Messages().empty());
}

TEST_F(QueryWorkerTest, SeedOnlyModeListsTheSeedKeywordsThemselves) {
  window.SetSeedOnly();
  // The match ignores surrounding spaces, but the row shows " s1 " as the service wrote it.
  service.SetAnswer("s1", AnswerFor({"x", " s1 ", "y"}));
  service.SetAnswer("s3", R"({"code":0,"data":[]})");  // n = 0
  Search("s1\r\ns2\r\ns3\r\ns1");

  EXPECT_EQ(Column(kColNumber), (Texts{"1", "2", "3"}));
  // s3 had no words at all and gets no row, unlike s2, whose words merely lacked the seed. The
  // repeated s1 is listed twice: this mode does not skip known words.
  EXPECT_EQ(Column(kColKeyword), (Texts{" s1 ", "s2", " s1 "}));
  const auto rows = list.ReadRows();
  // The conversion cell is "5" here, without the "%" that rows of the normal mode carry.
  EXPECT_EQ(rows[0].cells,
            (KeywordRow{"1", " s1 ", "1", "2", "10%", "20%", "100", "1.5", "5", "10", "30"}));
  // A seed missing from its own answer gets a row with popularity 0 and the remaining cells empty.
  EXPECT_EQ(rows[1].cells, (KeywordRow{"2", "s2", "0", "", "", "", "", "", "", "", ""}));
  // The word loop ends at the match; a seed keyword not found is listed after the last word.
  EXPECT_EQ(window.Statuses(),
            (Texts{Progress("s1", 3, 1), Progress("s1", 3, 2), Progress("s2", 2, 1),
                   Progress("s2", 2, 2), Progress("s1", 3, 1), Progress("s1", 3, 2), kFinished}));
  // Four seeds, four waits: s3 is waited for even though it listed nothing.
  EXPECT_EQ(sleeper.Requested(), Pauses(4));
}

TEST_F(QueryWorkerTest, EmptySeedBoxFinishesAtOnce) {
  // Empty text splits into no seeds, so the run goes straight to its final status.
  Search("");
  EXPECT_EQ(window.Statuses(), Texts{kFinished});
  EXPECT_TRUE(service.Requests().empty());
  EXPECT_TRUE(sleeper.Requested().empty());
}

TEST_F(QueryWorkerTest, StartSearchBeforeSignInOnlyAsks) {
  Session signedOut;
  // Everything but the session is shared with the fixture, so whatever a refused start did would
  // show up in the usual places.
  SearchContext outCtx{search,  signedOut, ctx.order, list,    window,
                       cookies, h.clock,   sleeper,   workers, ctx.hosts};
  // Raised beforehand to show that a refused start leaves the flags alone. A start that goes
  // through clears them, and the check for 1 below would then fail.
  StopQuery(search);
  SetSeeds("s1");
  StartSearch(outCtx);
  workers.JoinAll();
  EXPECT_EQ(window.Messages(), Texts{Gbk("请您先登录淘宝账号")});
  EXPECT_EQ(search.stopRequested.load(), 1);
  EXPECT_TRUE(service.Requests().empty());
  EXPECT_TRUE(window.Statuses().empty());
}

TEST_F(QueryWorkerTest, NoThreadToRunOnIsReportedAndNothingAsked) {
  // Throws what std::thread throws when the system cannot provide a thread. StartSearch has to
  // catch it and show a message, as an escaping exception would fail the test.
  workers.SetLauncher([](std::function<void()>) -> std::thread {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  });
  Search("s1");
  EXPECT_EQ(window.Messages(), Texts{Gbk(kThreadStartFailedMessage)});
  EXPECT_TRUE(service.Requests().empty());
  EXPECT_EQ(list.RowCount(), 0);
}

TEST_F(QueryWorkerTest, StopDuringTheWaitTakesEffectAtTheNextSeed) {
  // The callback runs inside the wait after s1, so the flag is up before the checkpoint of s2 is
  // reached, and s2 is never asked for.
  sleeper.onSleep = [this] { StopQuery(search); };
  Search("s1\r\ns2");
  EXPECT_EQ(service.EncodedKeywords(), Strings{"%73%31"});
  EXPECT_EQ(sleeper.Requested(), Pauses(1));  // the wait itself ran in full
  EXPECT_EQ(window.Statuses().back(), kFinished);
  // A stopped run writes the stop text first and the finished text after it.
  EXPECT_EQ(window.Statuses()[window.Statuses().size() - 2], kStopped);

  // After the last seed keyword there is no further checkpoint: the run simply ends.
  Search("s3");
  // The callback is still set, so this run is stopped during its wait as well, but no stop text
  // appears. That s3 was processed at all shows that the new start cleared the earlier stop.
  const Texts statuses = window.Statuses();
  EXPECT_EQ(statuses[statuses.size() - 2], Progress("s3", 3, 3));
  EXPECT_EQ(statuses.back(), kFinished);
}

TEST_F(QueryWorkerTest, RunsQueueOnTheLockAndReadSettingsWhenTheyGetIt) {
  // Taken before either start, so that neither run can get ahead of the change of seeds below.
  search.lock.lock();
  SetSeeds("s1");
  StartSearch(ctx);
  StartSearch(ctx);
  // Both runs are blocked on the lock; a run that read its settings before taking it would
  // ask for s1.
  EXPECT_TRUE(WaitFor([&] { return search.lock.Waiting() == 2; }));
  // Both runs are waiting by now, so the new seed reaches them only if they read the window after
  // getting the lock.
  SetSeeds("s2");
  EXPECT_TRUE(service.Requests().empty());
  EXPECT_EQ(workers.Running(), 2);
  search.lock.unlock();
  workers.JoinAll();

  // Two requests for s2 and none for s1: each run read its settings late, and neither was dropped
  // while the other one worked.
  EXPECT_EQ(service.EncodedKeywords(), (Strings{"%73%32", "%73%32"}));
  // The first run lists both words; the second finds them listed.
  EXPECT_EQ(Column(kColKeyword), (Texts{"w2", "w4"}));
  EXPECT_EQ(window.Statuses().back(), kFinished);
}

// A command given at the first look at one checkpoint, with seeds s1 and s2. Related words:
// s1 -> w1 w2 w3, s2 -> w2 w4. Seed-only: s1 -> x s1 y (the seed is the second word),
// s2 -> w2 w4 (the seed is missing, so it is listed after the last word).
enum class Command { kStop, kPauseThenResume, kPauseThenStop, kPauseThenClose };

// One command given at one checkpoint, with everything the run should leave behind. The statuses
// are the complete list in order, so a repeated or missing text fails the case.
struct CheckpointCase {
  const char* name;
  Checkpoint checkpoint;
  bool seedOnly;
  Command command;
  Strings statuses;  // "paused", "stopped", "finished", or "<seed> <n>/<k>" for progress
  Strings keywords;  // the listed rows
  Strings requests;  // the seeds asked for, encoded
  int pauses;        // the waits after a seed
};

// GoogleTest finds this overload through the type's namespace and prints the case name instead of
// the struct's raw bytes.
void PrintTo(const CheckpointCase& c, std::ostream* os) { *os << c.name; }

// Expands the short codes of the case table. In "s1 3/2" the space is at 2 and the slash at 4,
// which gives seed "s1", n = 3 and k = 2. The fixed words are tested first because they have
// neither mark, and a seed name must not contain a space or slash.
Text StatusText(const std::string& code) {
  if (code == "paused") return kPaused;
  if (code == "stopped") return kStopped;
  if (code == "finished") return kFinished;
  const std::size_t space = code.find(' ');
  const std::size_t slash = code.find('/');
  return Progress(code.substr(0, space), std::stoi(code.substr(space + 1, slash - space - 1)),
                  std::stoi(code.substr(slash + 1)));
}

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class CheckpointTest : public QueryWorkerTest,
                       public ::testing::WithParamInterface<CheckpointCase> {};

TEST_P(CheckpointTest, TheCommandTakesEffectWhereItIsGiven) {
  const CheckpointCase& c = GetParam();
  if (c.seedOnly) {
    window.SetSeedOnly();
    // The seed has to be among the words for the matched-row checkpoint to be reached. As the
    // second of three it also shows that y is never looked at.
    service.SetAnswer("s1", AnswerFor({"x", "s1", "y"}));
  }
  SetSeeds("s1\r\ns2");

  // Guards given and looksSinceGiven, which the run's thread changes and the test thread reads.
  std::mutex mutex;
  std::condition_variable looked;
  bool given = false;
  int looksSinceGiven = 0;
  // Called on the run's thread at each look at the commands. The first look at the chosen
  // checkpoint gives the command, and that same look already acts on it: a stop before the seed
  // request leads to no request.
  auto onLook = [&](Checkpoint where) {
    std::lock_guard lock(mutex);
    if (where != c.checkpoint) return;
    if (!given) {
      given = true;
      c.command == Command::kStop ? StopQuery(search) : PauseQuery(search);
    } else {
      // Counts later looks at the same checkpoint, which is how the test notices that a paused run
      // has woken and checked again.
      ++looksSinceGiven;
    }
    looked.notify_all();
  };
  // The worker is called directly instead of through StartSearch, so that the callback can be
  // passed in and the test can join the thread itself.
  std::thread run([&] { QueryWorker(ctx, nullptr, onLook); });
  if (c.command != Command::kStop) {
    // Going on before the run has really paused could let the final command overtake the pause,
    // and the expected "paused" would be lost.
    EXPECT_TRUE(window.WaitForStatus(kPaused));
    // Woken while paused, the run looks at the commands again; "paused" is written once.
    search.wake.Notify();
    std::unique_lock lock(mutex);
    // The time limit turns a run that never wakes into a failure instead of a hang. The lock ends
    // with this block, which matters because onLook takes the same mutex: holding it until the
    // join would block both threads.
    EXPECT_TRUE(looked.wait_for(lock, 10s, [&] { return looksSinceGiven >= 2; }));
  }
  switch (c.command) {
    // The stop was already given inside onLook.
    case Command::kStop:
      break;
    case Command::kPauseThenResume:
      ResumeQuery(search);
      break;
    case Command::kPauseThenStop:
      // The pause is not lifted by this, so a run that reaches another checkpoint writes "paused"
      // again before it stops there.
      StopQuery(search);
      break;
    case Command::kPauseThenClose:
      // Closing the wake ends the paused run without a stop or finished text, so "paused" remains
      // its last status.
      search.wake.Close();
      break;
  }
  run.join();

  Texts statuses;
  for (const std::string& code : c.statuses) statuses.push_back(StatusText(code));
  EXPECT_EQ(window.Statuses(), statuses);
  // The expected words are plain ASCII, which reads the same in GBK, so they need no conversion.
  Texts keywords(c.keywords.begin(), c.keywords.end());
  EXPECT_EQ(Column(kColKeyword), keywords);
  EXPECT_EQ(service.EncodedKeywords(), c.requests);
  EXPECT_EQ(sleeper.Requested(), Pauses(c.pauses));
  // However the run ended, closed wake included, it must have released the lock, or later searches
  // would wait forever.
  EXPECT_TRUE(LockIsFree(search.lock));
}

const Strings kBothSeeds = {"%73%31", "%73%32"};
const Strings kFirstSeed = {"%73%31"};

// The cases cover five checkpoints, the two for seed rows in seed-only mode. A resumed run must
// end with the same rows, requests and two waits as an undisturbed one. A stopped run keeps the
// rows written before the command: "StopBeforeWordRow" shows progress 3/1 but lists nothing,
// because the stop comes between the progress text and the row of w1, whereas
// "StopBeforeMissingSeedRow" keeps s1 and lacks only s2.
INSTANTIATE_TEST_SUITE_P(
    Commands, CheckpointTest,
    ::testing::Values(
        CheckpointCase{"StopBeforeSeedRequest",
                       Checkpoint::kBeforeSeedRequest,
                       false,
                       Command::kStop,
                       {"stopped", "finished"},
                       {},
                       {},
                       0},
        CheckpointCase{"PauseBeforeSeedRequestThenResume",
                       Checkpoint::kBeforeSeedRequest,
                       false,
                       Command::kPauseThenResume,
                       {"paused", "s1 3/1", "s1 3/2", "s1 3/3", "s2 2/1", "s2 2/2", "finished"},
                       {"w1", "w2", "w3", "w4"},
                       kBothSeeds,
                       2},
        CheckpointCase{"PauseBeforeSeedRequestThenStop",
                       Checkpoint::kBeforeSeedRequest,
                       false,
                       Command::kPauseThenStop,
                       {"paused", "stopped", "finished"},
                       {},
                       {},
                       0},
        CheckpointCase{"PauseBeforeSeedRequestThenClose",
                       Checkpoint::kBeforeSeedRequest,
                       false,
                       Command::kPauseThenClose,
                       {"paused"},
                       {},
                       {},
                       0},
        // Seen before a word, a stop ends the seed after its wait; the next seed's
        // checkpoint, still paused, then ends the run.
        CheckpointCase{"StopBeforeWordProgress",
                       Checkpoint::kBeforeWordProgress,
                       false,
                       Command::kStop,
                       {"stopped", "stopped", "finished"},
                       {},
                       kFirstSeed,
                       1},
        CheckpointCase{"PauseBeforeWordProgressThenStop",
                       Checkpoint::kBeforeWordProgress,
                       false,
                       Command::kPauseThenStop,
                       {"paused", "stopped", "paused", "stopped", "finished"},
                       {},
                       kFirstSeed,
                       1},
        CheckpointCase{"PauseBeforeWordProgressThenResume",
                       Checkpoint::kBeforeWordProgress,
                       false,
                       Command::kPauseThenResume,
                       {"paused", "s1 3/1", "s1 3/2", "s1 3/3", "s2 2/1", "s2 2/2", "finished"},
                       {"w1", "w2", "w3", "w4"},
                       kBothSeeds,
                       2},
        CheckpointCase{"StopBeforeWordRow",
                       Checkpoint::kBeforeWordRow,
                       false,
                       Command::kStop,
                       {"s1 3/1", "stopped", "stopped", "finished"},
                       {},
                       kFirstSeed,
                       1},
        CheckpointCase{"PauseBeforeWordRowThenResume",
                       Checkpoint::kBeforeWordRow,
                       false,
                       Command::kPauseThenResume,
                       {"s1 3/1", "paused", "s1 3/2", "s1 3/3", "s2 2/1", "s2 2/2", "finished"},
                       {"w1", "w2", "w3", "w4"},
                       kBothSeeds,
                       2},
        CheckpointCase{"PauseBeforeWordRowThenStop",
                       Checkpoint::kBeforeWordRow,
                       false,
                       Command::kPauseThenStop,
                       {"s1 3/1", "paused", "stopped", "paused", "stopped", "finished"},
                       {},
                       kFirstSeed,
                       1},
        CheckpointCase{"StopBeforeMatchedSeedRow",
                       Checkpoint::kBeforeMatchedSeedRow,
                       true,
                       Command::kStop,
                       {"s1 3/1", "s1 3/2", "stopped", "stopped", "finished"},
                       {},
                       kFirstSeed,
                       1},
        CheckpointCase{"PauseBeforeMatchedSeedRowThenResume",
                       Checkpoint::kBeforeMatchedSeedRow,
                       true,
                       Command::kPauseThenResume,
                       {"s1 3/1", "s1 3/2", "paused", "s2 2/1", "s2 2/2", "finished"},
                       {"s1", "s2"},
                       kBothSeeds,
                       2},
        CheckpointCase{"PauseBeforeMatchedSeedRowThenStop",
                       Checkpoint::kBeforeMatchedSeedRow,
                       true,
                       Command::kPauseThenStop,
                       {"s1 3/1", "s1 3/2", "paused", "stopped", "paused", "stopped", "finished"},
                       {},
                       kFirstSeed,
                       1},
        // After the last seed there is no further checkpoint: the run ends after its wait.
        CheckpointCase{"StopBeforeMissingSeedRow",
                       Checkpoint::kBeforeMissingSeedRow,
                       true,
                       Command::kStop,
                       {"s1 3/1", "s1 3/2", "s2 2/1", "s2 2/2", "stopped", "finished"},
                       {"s1"},
                       kBothSeeds,
                       2},
        CheckpointCase{"PauseBeforeMissingSeedRowThenResume",
                       Checkpoint::kBeforeMissingSeedRow,
                       true,
                       Command::kPauseThenResume,
                       {"s1 3/1", "s1 3/2", "s2 2/1", "s2 2/2", "paused", "finished"},
                       {"s1", "s2"},
                       kBothSeeds,
                       2},
        CheckpointCase{"PauseBeforeMissingSeedRowThenStop",
                       Checkpoint::kBeforeMissingSeedRow,
                       true,
                       Command::kPauseThenStop,
                       {"s1 3/1", "s1 3/2", "s2 2/1", "s2 2/2", "paused", "stopped", "finished"},
                       {"s1"},
                       kBothSeeds,
                       2}),
    test::CaseName());

}  // namespace
}  // namespace kwq
