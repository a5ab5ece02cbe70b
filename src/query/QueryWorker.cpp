#include "query/QueryWorker.h"

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "http/HttpFetch.h"
#include "query/Codecs.h"
#include "query/QuerySettings.h"
#include "query/ResponseParser.h"
#include "session/CookieStore.h"
#include "text/Text.h"

namespace kwq {
namespace {

// How long a paused run sleeps between looks at its flags when no command wakes it.
constexpr std::chrono::milliseconds kPausePoll{100};
// Rows go to the list in batches (one call for many rows): at most this many, and none
// waits longer than this before the list has it.
constexpr std::size_t kRowBatchSize = 2000;
constexpr std::chrono::milliseconds kRowBatchAge{15};

struct StatusTexts {
  Text paused = Gbk("已经暂停获取");
  Text stopped = Gbk("已经停止操作");
  Text finished = Gbk("关键词已经处理完毕");
  Text noSubscription = Gbk("您没有订购市场行情基础版  无法获取数据");
  Text signInFirst = Gbk("请您先登录淘宝账号");
  Text notSignedIn = Gbk("点击登录淘宝账号");
  Text progressHas = Gbk("共有");
  Text progressHandling = Gbk("个关键词，正在处理第");
  Text progressWords = Gbk("个关键词");
};

const StatusTexts& Texts() {
  static const StatusTexts texts;
  return texts;
}

class SearchRun {
 public:
  explicit SearchRun(AppContext& ctx) : ctx_(ctx) {}
  void Execute();

 private:
  bool Closing() const { return ctx_.state.wake.Closing(); }
  void SetStatus(const Text& text);
  // A checkpoint: waits out a pause, and tells whether the run is to stop.
  bool StopSeen();
  Text RequestAnswer(const Text& encodedKeyword);
  void HandleWords(const ParsedAnswer& answer, const Text& seed);
  // Both steps return false to end the word loop.
  bool RelatedWordStep(const ParsedAnswer& answer, int k);
  bool SeedOnlyStep(const ParsedAnswer& answer, const Text& seed, int k);
  Text NextRowNumber() { return std::to_string(++rowNumber_); }
  // Appends the rows waiting for their batch.
  void FlushRows();

  AppContext& ctx_;
  ParsedAnswer::Regexes regexes_;
  QuerySettings settings_;
  int rowNumber_ = 0;
  std::vector<KeywordRow> pendingRows_;
  std::chrono::steady_clock::time_point pendingSince_;
};

void SearchRun::SetStatus(const Text& text) {
  // Once the window closes nobody reads the status line.
  if (!Closing()) ctx_.window.SetStatusText(text);
}

void SearchRun::FlushRows() {
  if (pendingRows_.empty()) return;
  std::vector<KeywordRow> rows;
  rows.swap(pendingRows_);
  for (int added : ctx_.list.AppendRowsIfNewKeyword(std::move(rows), rowNumber_ + 1)) {
    if (added >= 0) ++rowNumber_;
  }
}

bool SearchRun::StopSeen() {
  AppState& state = ctx_.state;
  // Whatever ends or holds the run finds the list holding every row before it.
  if (state.pauseRequested.load() == 1 || state.stopRequested.load() == 1 || Closing()) {
    FlushRows();
  }
  if (state.pauseRequested.load() == 1) {
    SetStatus(Texts().paused);
    while (state.pauseRequested.load() == 1 && state.stopRequested.load() != 1 && !Closing()) {
      state.wake.WaitForChange(kPausePoll);
    }
  }
  if (Closing()) return true;
  if (state.stopRequested.load() == 1) {
    SetStatus(Texts().stopped);
    return true;
  }
  return false;
}

Text SearchRun::RequestAnswer(const Text& encodedKeyword) {
  HttpRequest request;
  request.url =
      BuildRelatedWordUrl(ctx_.state, ctx_.hosts, encodedKeyword, TimestampMs(ctx_.clock.Now()));
  // Read afresh for every request: the browser may have renewed the session meanwhile.
  request.cookies = ReadUrlCookies(ctx_.cookies, ctx_.hosts.marketTrendHost);
  request.timeoutSeconds = ctx_.hosts.requestTimeoutSeconds;
  request.cancel = &ctx_.state.wake.ClosingFlag();
  return HttpFetch(request).text;
}

void SearchRun::Execute() {
  std::unique_lock lock(ctx_.state.queryLock);
  settings_ = ReadQuerySettings(ctx_.window, ctx_.clock, ctx_.state);

  for (const Text& seedKeyword : settings_.seedKeywords) {
    if (StopSeen()) break;  // checkpoint A
    const Text encoded = UrlEncode(TrimSpaces(seedKeyword), false, true);
    const ParsedAnswer answer = ParsedAnswer::FromBody(RequestAnswer(encoded), regexes_);
    if (answer.NoBuy()) {
      // Released first, so that a waiting run need not wait for the box to be closed.
      lock.unlock();
      if (!Closing()) ctx_.window.ShowMessage(Texts().noSubscription);
      break;
    }
    HandleWords(answer, UrlDecode(encoded, true));
    FlushRows();
    // A stop or pause does not cut the wait short; the next checkpoint sees it.
    if (!ctx_.sleeper.SleepFor(std::chrono::milliseconds(settings_.delayMs))) break;
  }

  SetStatus(Texts().finished);
}

void SearchRun::HandleWords(const ParsedAnswer& answer, const Text& seed) {
  const int n = answer.WordCount();
  const Text progressHead =
      seed + Texts().progressHas + std::to_string(n) + Texts().progressHandling;
  for (int k = 1; k <= n; ++k) {
    if (StopSeen()) return;  // checkpoint B
    SetStatus(progressHead + std::to_string(k) + Texts().progressWords);
    const bool goOn =
        settings_.seedOnly ? SeedOnlyStep(answer, seed, k) : RelatedWordStep(answer, k);
    if (!goOn) return;
  }
}

bool SearchRun::RelatedWordStep(const ParsedAnswer& answer, int k) {
  if (StopSeen()) return false;  // checkpoint C
  // Numbered when appended: a number is spent only when the row is really added.
  if (pendingRows_.empty()) pendingSince_ = std::chrono::steady_clock::now();
  pendingRows_.push_back(RelatedWordRow(answer, k, Text()));
  if (pendingRows_.size() >= kRowBatchSize ||
      std::chrono::steady_clock::now() - pendingSince_ >= kRowBatchAge) {
    FlushRows();
  }
  return true;
}

bool SearchRun::SeedOnlyStep(const ParsedAnswer& answer, const Text& seed, int k) {
  if (StopSeen()) return false;  // checkpoint C
  const Text trimmedSeed = TrimSpaces(seed);
  if (trimmedSeed == TrimSpaces(answer.MatchValue(kColKeyword, k))) {
    if (StopSeen()) return false;  // checkpoint D
    KeywordRow row = answer.ParseRelatedWord(k);
    row[kColNumber] = NextRowNumber();
    row[kColCompetition] = ComputeCompetition(row[kColPopularity], row[kColGoodsCount]);
    ctx_.list.AppendFullRow(row);
    return false;
  }
  if (k == answer.WordCount()) {
    if (StopSeen()) return false;  // checkpoint E
    KeywordRow row;
    row[kColNumber] = NextRowNumber();
    row[kColKeyword] = trimmedSeed;
    row[kColPopularity] = "0";
    ctx_.list.AppendFullRow(row);
  }
  return true;
}

}  // namespace

void StartSearch(AppContext& ctx) {
  if (ctx.window.GetCaption(control::kSignIn) == Texts().notSignedIn) {
    ctx.window.ShowMessage(Texts().signInFirst);
    return;
  }
  ctx.state.stopRequested = 0;
  ctx.state.pauseRequested = 0;
  ctx.state.wake.Notify();  // a paused run sees the cleared flag at once
  if (!ctx.workers.Start([ctx]() mutable { QueryWorker(ctx); })) {
    ctx.window.ShowMessage(Gbk(kThreadStartFailedMessage));
  }
}

void QueryWorker(AppContext& ctx) {
  SearchRun run(ctx);
  run.Execute();
}

void PauseQuery(AppState& state) {
  state.pauseRequested = 1;
  state.wake.Notify();
}

void StopQuery(AppState& state) {
  state.stopRequested = 1;
  state.wake.Notify();
}

void ResumeQuery(AppState& state) {
  state.pauseRequested = 0;
  state.wake.Notify();
}

}  // namespace kwq
