#include "query/QueryWorker.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "http/HttpFetch.h"
#include "query/AnswerWords.h"
#include "query/Codecs.h"
#include "query/QuerySettings.h"
#include "query/ResponseParser.h"
#include "session/CookieStore.h"
#include "text/Numbers.h"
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
  SearchRun(SearchContext& ctx, std::function<void(Checkpoint)> onLook)
      : ctx_(ctx), onLook_(std::move(onLook)) {}
  void Execute(const UnfinishedRun* unfinished);

 private:
  bool Closing() const { return ctx_.control.wake.Closing(); }
  void SetStatus(const Text& text);
  // A checkpoint: waits out a pause, and tells whether the run is to stop.
  bool StopSeen(Checkpoint where);
  void Look(Checkpoint where) {
    if (onLook_) onLook_(where);
  }
  Utf8Text RequestAnswer(const Text& encodedKeyword);
  void HandleWords(const ParsedAnswer& answer, const Text& seed);
  // Both steps return false to end the word loop.
  bool RelatedWordStep(const ParsedAnswer& answer, int k);
  bool SeedOnlyStep(const ParsedAnswer& answer, const Text& seed, int k);
  Text NextRowNumber() { return std::to_string(++rowNumber_); }
  template <class Event, class... Args>
  void Report(Event event, Args&&... args) {
    if (ctx_.runs) (ctx_.runs->*event)(std::forward<Args>(args)...);
  }
  // Appends the rows waiting for their batch.
  void FlushRows();
  // Hands the answer's words to the keyword history, if the program keeps one.
  void KeepAnswer(const ParsedAnswer& answer, const Text& seed) const;

  SearchContext& ctx_;
  std::function<void(Checkpoint)> onLook_;
  QuerySettings settings_;
  int rowNumber_ = 0;
  bool stopSeen_ = false;
  std::vector<PackedCells> pendingRows_;
  std::chrono::steady_clock::time_point pendingSince_;
};

void SearchRun::SetStatus(const Text& text) {
  // Once the window closes nobody reads the status line.
  if (!Closing()) ctx_.reports.SetStatusText(text);
}

void SearchRun::FlushRows() {
  if (pendingRows_.empty()) return;
  std::vector<PackedCells> rows;
  rows.swap(pendingRows_);
  for (int added : ctx_.rows.AppendPackedRowsIfNewKeyword(std::move(rows), rowNumber_ + 1)) {
    if (added < 0) continue;
    ++rowNumber_;
    Report(&RunObserver::RowAdded);
  }
}

void SearchRun::KeepAnswer(const ParsedAnswer& answer, const Text& seed) const {
  AnsweredRequest request;
  if (ctx_.answers == nullptr || answer.WordCount() == 0 ||
      !AnsweredRequestOf(ctx_.control.last, seed, request)) {
    return;
  }
  ctx_.answers->RecordAnswer(request, AnsweredWords(answer));
}

bool SearchRun::StopSeen(Checkpoint where) {
  SearchControl& state = ctx_.control;
  Look(where);
  // Whatever ends or holds the run finds the list holding every row before it.
  if (state.pauseRequested.load() == 1 || state.stopRequested.load() == 1 || Closing()) {
    FlushRows();
  }
  if (state.pauseRequested.load() == 1) {
    SetStatus(Texts().paused);
    for (;;) {
      // Read before the flags: a resume between their check and the wait still wakes it.
      const unsigned long seen = state.wake.Generation();
      if (state.pauseRequested.load() != 1 || state.stopRequested.load() == 1 || Closing()) break;
      state.wake.WaitForChangeSince(seen, kPausePoll);
      Look(where);
    }
  }
  if (Closing()) return true;
  if (state.stopRequested.load() == 1) {
    SetStatus(Texts().stopped);
    stopSeen_ = true;
    return true;
  }
  return false;
}

Utf8Text SearchRun::RequestAnswer(const Text& encodedKeyword) {
  HttpRequest request;
  request.url = BuildRelatedWordUrl(ctx_.control.last, ctx_.session.Token(), ctx_.hosts,
                                    encodedKeyword, TimestampMs(ctx_.clock.Now()));
  // Read afresh for every request: the browser may have renewed the session meanwhile.
  request.cookies = ReadUrlCookies(ctx_.cookies, ctx_.hosts.marketTrendHost);
  request.timeoutSeconds = ctx_.hosts.requestTimeoutSeconds;
  request.cancel = &ctx_.control.wake.ClosingFlag();
  return HttpFetch(request).text;
}

void SearchRun::Execute(const UnfinishedRun* unfinished) {
  std::unique_lock lock(ctx_.control.lock);
  settings_ = unfinished ? SettingsForUnfinished(*unfinished, ctx_.clock, ctx_.control.last)
                         : ReadQuerySettings(ctx_.order(), ctx_.clock, ctx_.control.last);
  Report(&RunObserver::RunStarted, settings_.seedKeywords, settings_.Choices());

  bool endReported = false;
  const int seedCount = static_cast<int>(settings_.seedKeywords.size());
  for (int seed = 0; seed < seedCount; ++seed) {
    if (StopSeen(Checkpoint::kBeforeSeedRequest)) break;
    Report(&RunObserver::RequestStarted, seed);
    const Text encoded = UrlEncode(TrimSpaces(settings_.seedKeywords[seed]), false, true);
    const Utf8Text body = RequestAnswer(encoded);
    if (Closing()) break;  // the request was cut off: the seed stays unasked
    const ParsedAnswer answer = ParsedAnswer::FromBody(body);
    if (answer.NoBuy()) {
      // Reported while the lock is held, so that no later run's events come first.
      Report(&RunObserver::RunEnded, RunEnd::kNoSubscription);
      endReported = true;
      // Released first, so that a waiting run need not wait for the box to be closed.
      lock.unlock();
      if (!Closing()) ctx_.reports.ShowMessage(Texts().noSubscription);
      break;
    }
    Report(&RunObserver::SeedAnswered, seed, answer.WordCount());
    KeepAnswer(answer, settings_.seedKeywords[seed]);
    HandleWords(answer, UrlDecode(encoded, true));
    FlushRows();
    Report(&RunObserver::PauseStarted, std::chrono::milliseconds(settings_.delayMs));
    // A stop or pause does not cut the wait short; the next checkpoint sees it.
    if (!ctx_.sleeper.SleepFor(std::chrono::milliseconds(settings_.delayMs))) break;
  }

  SetStatus(Texts().finished);
  if (!endReported) {
    Report(&RunObserver::RunEnded, Closing()   ? RunEnd::kClosing
                                   : stopSeen_ ? RunEnd::kStopped
                                               : RunEnd::kFinished);
  }
}

void SearchRun::HandleWords(const ParsedAnswer& answer, const Text& seed) {
  const int n = answer.WordCount();
  const Text progressHead =
      seed + Texts().progressHas + std::to_string(n) + Texts().progressHandling;
  for (int k = 1; k <= n; ++k) {
    if (StopSeen(Checkpoint::kBeforeWordProgress)) return;
    Report(&RunObserver::WordStarted, k);
    SetStatus(progressHead + std::to_string(k) + Texts().progressWords);
    const bool goOn =
        settings_.seedOnly ? SeedOnlyStep(answer, seed, k) : RelatedWordStep(answer, k);
    if (!goOn) return;
  }
}

bool SearchRun::RelatedWordStep(const ParsedAnswer& answer, int k) {
  if (StopSeen(Checkpoint::kBeforeWordRow)) return false;
  // Numbered when appended: a number is spent only when the row is really added. Made with
  // the number it gets when no row before it is a duplicate, which the list then rewrites in
  // place.
  if (pendingRows_.empty()) pendingSince_ = std::chrono::steady_clock::now();
  char number[kMaxNumberChars];
  const auto expected = static_cast<std::int64_t>(rowNumber_ + pendingRows_.size() + 1);
  pendingRows_.push_back(RelatedWordCells(answer, k, {number, WriteIntegerText(expected, number)}));
  if (pendingRows_.size() >= kRowBatchSize ||
      std::chrono::steady_clock::now() - pendingSince_ >= kRowBatchAge) {
    FlushRows();
  }
  return true;
}

bool SearchRun::SeedOnlyStep(const ParsedAnswer& answer, const Text& seed, int k) {
  if (StopSeen(Checkpoint::kBeforeWordRow)) return false;
  const Text trimmedSeed = TrimSpaces(seed);
  if (trimmedSeed == TrimSpaces(answer.MatchValue(kColKeyword, k))) {
    if (StopSeen(Checkpoint::kBeforeMatchedSeedRow)) return false;
    KeywordRow row = answer.ParseRelatedWord(k);
    row[kColNumber] = NextRowNumber();
    row[kColCompetition] = ComputeCompetition(row[kColPopularity], row[kColGoodsCount]);
    ctx_.rows.AppendFullRow(row);
    Report(&RunObserver::RowAdded);
    return false;
  }
  if (k == answer.WordCount()) {
    if (StopSeen(Checkpoint::kBeforeMissingSeedRow)) return false;
    KeywordRow row;
    row[kColNumber] = NextRowNumber();
    row[kColKeyword] = trimmedSeed;
    row[kColPopularity] = "0";
    ctx_.rows.AppendFullRow(row);
    Report(&RunObserver::RowAdded);
  }
  return true;
}

}  // namespace

namespace {

// 搜索 and 继续未完成的种子 alike: refused before sign-in; otherwise clears the flags and
// starts a run that returns at once.
template <class Work>
bool StartRun(SearchContext& ctx, Work work) {
  if (!ctx.session.SignedIn()) {
    ctx.reports.ShowMessage(Texts().signInFirst);
    return false;
  }
  ctx.control.stopRequested = 0;
  ctx.control.pauseRequested = 0;
  ctx.control.wake.Notify();  // a paused run sees the cleared flag at once
  if (!ctx.workers.Start(std::move(work))) {
    ctx.reports.ShowMessage(Gbk(kThreadStartFailedMessage));
    return false;
  }
  return true;
}

}  // namespace

void StartSearch(SearchContext& ctx) {
  StartRun(ctx, [ctx]() mutable { QueryWorker(ctx); });
}

bool StartUnfinishedSearch(SearchContext& ctx, UnfinishedRun run) {
  if (run.Empty()) return false;
  return StartRun(ctx, [ctx, run = std::move(run)]() mutable { QueryWorker(ctx, &run); });
}

void QueryWorker(SearchContext& ctx, const UnfinishedRun* unfinished,
                 std::function<void(Checkpoint)> onLook) {
  SearchRun run(ctx, std::move(onLook));
  run.Execute(unfinished);
}

void PauseQuery(SearchControl& control) {
  control.pauseRequested = 1;
  control.wake.Notify();
}

void StopQuery(SearchControl& control) {
  control.stopRequested = 1;
  control.wake.Notify();
}

void ResumeQuery(SearchControl& control) {
  control.pauseRequested = 0;
  control.wake.Notify();
}

}  // namespace kwq
