// The keyword history at 100,000 keywords × 30 dates (3,000,000 records, generated): recording
// a 10,000-word answer, the trend rows of a 100,000-row list, the root change of that list,
// and the bytes a record costs on disk. Prints its figures.
//
//   history_bench [folder]   (default: a fresh folder under the system's temporary folder)

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "history/HistoryStore.h"
#include "history/KeywordTrend.h"
#include "query/AnswerWords.h"
#include "query/ResponseParser.h"
#include "text/Codepage.h"

#include "HistoryData.h"

namespace {

namespace fs = std::filesystem;
using namespace kwq_bench;

// Processor time of this thread's process, and the wall clock beside it.
struct Stopwatch {
  std::clock_t cpu = std::clock();
  std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
  double CpuMs() const { return 1000.0 * static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC; }
  double WallMs() const {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall)
        .count();
  }
};

// The body the service sends for `count` words (UTF-8 JSON).
std::string AnswerBody(const std::vector<Keyword>& keywords, int count, std::mt19937& random) {
  std::string body = R"({"code":0,"data":[)";
  for (int i = 0; i < count; ++i) {
    if (i > 0) body += ',';
    body += R"({"keyword":")" + kwq::GbkToUtf8(keywords[static_cast<std::size_t>(i)].text) +
            R"(","suv":)" + std::to_string(random() % 50000) + R"(,"shv":)" +
            std::to_string(random() % 90000) + R"(,"clickRate":0.)" +
            std::to_string(random() % 9000 + 1000) + R"(,"tmClickRatio":0.)" +
            std::to_string(random() % 9000 + 1000) + R"(,"onlineGoodsCnt":)" +
            std::to_string(random() % 2000000) + R"(,"p4pAmt":)" + std::to_string(random() % 500) +
            R"(,"payConvRate":0.0)" + std::to_string(random() % 900 + 100) + "}";
  }
  return body + R"(],"message":"ok"})";
}

}  // namespace

int main(int argc, char** argv) {
  fs::path folder;
  if (argc > 1) {
    folder = argv[1];
  } else {
    std::string pattern = (fs::temp_directory_path() / "kwq-history-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return 1;
    folder = pattern;
  }
  Stopwatch opening_time;
  kwq::HistoryStore::Opening opening = kwq::HistoryStore::Open(folder);
  std::printf("opening the history: %.0f ms wall, %.0f ms CPU\n", opening_time.WallMs(),
              opening_time.CpuMs());
  if (!opening.store) {
    std::fprintf(stderr, "cannot open the history in %s: %s\n", folder.c_str(),
                 opening.note.c_str());
    return 1;
  }
  kwq::HistoryStore& store = *opening.store;
  {
    // A file of an earlier format is rewritten at its first use, here.
    Stopwatch firstUse;
    const std::int64_t records = store.RecordCount();
    std::printf("first use (%lld records): %.0f ms wall, %.0f ms CPU\n",
                static_cast<long long>(records), firstUse.WallMs(), firstUse.CpuMs());
  }
  const std::vector<Keyword> keywords = MakeKeywords();
  std::mt19937 random(11);

  // 3,000,000 records (kept from an earlier run in the folder given, which then holds more).
  Stopwatch filling;
  // The size a record costs at 1,000,000 records (10 dates), when the folder starts empty.
  if (store.RecordCount() == 0) {
    if (!FillHistory(store, keywords, 0, 10) || !store.Compact()) return 1;
    std::error_code error;
    const auto bytes = fs::file_size(folder / kwq::HistoryStore::kFileName, error);
    std::printf("after VACUUM: %llu bytes for %lld records = %.1f bytes per record\n",
                static_cast<unsigned long long>(bytes), static_cast<long long>(store.RecordCount()),
                static_cast<double>(bytes) / static_cast<double>(store.RecordCount()));
    if (!FillHistory(store, keywords, 10, kDates)) return 1;
  }
  if (!FillHistory(store, keywords)) return 1;
  std::printf("filling %d records: %.0f ms wall, %.0f ms CPU\n", kKeywords * kDates,
              filling.WallMs(), filling.CpuMs());

  Stopwatch compacting;
  store.Compact();
  std::error_code error;
  const auto bytes = fs::file_size(folder / kwq::HistoryStore::kFileName, error);
  const std::int64_t records = store.RecordCount();
  std::printf("after VACUUM (%.0f ms): %llu bytes for %lld records = %.1f bytes per record\n",
              compacting.WallMs(), static_cast<unsigned long long>(bytes),
              static_cast<long long>(records),
              static_cast<double>(bytes) / static_cast<double>(records));

  // One answer of 10,000 words as a search receives it, recorded on a new date (in a kept
  // folder: replacing that date's records): the words' numbers read from the parsed answer,
  // then the transaction.
  const std::string body = AnswerBody(keywords, kAnswerWords, random);
  const kwq::ParsedAnswer answer = kwq::ParsedAnswer::FromBody(body);
  for (int round = 0; round < 3; ++round) {
    const kwq::AnsweredRequest request{kwq::Utf8ToGbk("种子"), 1, 0,
                                       kwq::DateOfDay(kFirstDay + 7 * (kDates + round))};
    Stopwatch recording;
    const std::vector<kwq::AnsweredWord> words = kwq::AnsweredWords(answer);
    const double readMs = recording.CpuMs();
    const std::string failure = store.Record(request, words);
    std::printf(
        "recording a %d-word answer: %.1f ms CPU (%.1f of it reading the numbers), %.1f "
        "ms wall%s\n",
        answer.WordCount(), recording.CpuMs(), readMs, recording.WallMs(),
        failure.empty() ? "" : " FAILED");
  }

  // Harder cases, the answer's words given: 10,000 words spread over the whole list into a date
  // that holds all 100,000 already (the last answer of a day), and 10,000 words never seen.
  const auto recordWords = [&](const char* what, int day, auto&& keywordOf) {
    std::vector<kwq::AnsweredWord> words;
    for (int i = 0; i < kAnswerWords; ++i) words.push_back(MakeWord(keywordOf(i), random));
    const kwq::AnsweredRequest request{kwq::Utf8ToGbk("种子"), 1, 0, kwq::DateOfDay(day)};
    Stopwatch recording;
    const std::string failure = store.Record(request, words);
    std::printf("recording %s: %.1f ms CPU, %.1f ms wall%s\n", what, recording.CpuMs(),
                recording.WallMs(), failure.empty() ? "" : " FAILED");
  };
  for (int round = 0; round < 2; ++round) {
    recordWords("10,000 words spread over a full date", kFirstDay + 7 * (kDates - 1),
                [&](int i) { return keywords[static_cast<std::size_t>(i * 10 + round)].text; });
  }
  const std::string fresh = std::to_string(random());
  for (int round = 0; round < 2; ++round) {
    recordWords("10,000 words never recorded before", kFirstDay + 7 * (kDates + round), [&](int i) {
      return kwq::Utf8ToGbk("新词" + fresh + "-" + std::to_string(round) + "-" + std::to_string(i));
    });
  }

  std::vector<kwq::Text> texts;
  std::vector<std::vector<kwq::Text>> roots;
  for (const Keyword& k : keywords) {
    texts.push_back(k.text);
    roots.push_back(k.roots);
  }
  for (int round = 0; round < 2; ++round) {
    Stopwatch trend;
    const std::vector<kwq::TrendRow> rows =
        kwq::BuildTrendRows(texts, store.Popularity(texts, 1, 0));
    std::printf("trend rows for %zu keywords: %.0f ms wall, %.0f ms CPU\n", rows.size(),
                trend.WallMs(), trend.CpuMs());
  }
  for (int round = 0; round < 2; ++round) {
    Stopwatch change;
    const auto series = store.Popularity(texts, 1, 0, 2);
    const double readMs = change.WallMs();
    const auto changes = kwq::RootChanges(roots, series);
    std::printf("root change for %zu rows: %.0f ms wall (%.0f reading the history), %zu roots\n",
                texts.size(), change.WallMs(), readMs, changes.size());
  }
  opening.store.reset();
  if (argc <= 1) fs::remove_all(folder);
  return 0;
}
