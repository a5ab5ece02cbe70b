// An answer of the related-word service turned into rows of a table that already holds
// 20,000, beside a plain JSON parse of the same body: read by the field patterns (before) and
// by the field scanner (now), with each one's ratio to the JSON parse printed at the end.

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "app/KeywordTable.h"
#include "query/ResponseParser.h"
#include "reference/AnswerReference.h"
#include "text/Codepage.h"
#include "text/Numbers.h"

namespace {

constexpr int kPrefilledRows = 20000;
constexpr std::size_t kBatchRows = 2000;

std::string ReadAnswer(const char* name) {
  const std::string path = std::string(KWQ_BENCH_DATA) + "/" + name;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << "cannot read " << path << "\n";
    std::exit(1);
  }
  std::ostringstream body;
  body << in.rdbuf();
  return body.str();
}

const std::string& Body(int words) {
  static const std::string small = ReadAnswer("related-1000.json");
  static const std::string large = ReadAnswer("related-5000.json");
  return words == 1000 ? small : large;
}

void PrefillTable(kwq::KeywordTable& list) {
  for (int i = 0; i < kPrefilledRows; ++i) {
    kwq::KeywordRow row;
    row[kwq::kColNumber] = std::to_string(i + 1);
    row[kwq::kColKeyword] = "listed word " + std::to_string(i);
    row[kwq::kColPopularity] = "100";
    list.AppendFullRow(row);
  }
}

enum Reader { kPatterns, kScanner };

kwq::ParsedAnswer ReadBody(const std::string& body, Reader reader,
                           kwq::reference::FieldRegexes& regexes) {
  return reader == kPatterns ? kwq::reference::ParseBodyByRegexes(body, regexes)
                             : kwq::ParsedAnswer::FromBody(body);
}

// The search's work for one answer, from the body to the appended rows.
template <Reader reader>
void BM_AnswerToRows(benchmark::State& state) {
  const std::string& body = Body(static_cast<int>(state.range(0)));
  kwq::KeywordTable list;
  PrefillTable(list);
  kwq::reference::FieldRegexes regexes;
  std::vector<int> appended;
  std::vector<kwq::PackedCells> pending;
  for (auto _ : state) {
    const kwq::ParsedAnswer answer = ReadBody(body, reader, regexes);
    // As the search does it: packed rows, appended in batches of up to 2,000.
    int rowNumber = 0;
    const auto flush = [&] {
      for (int added : list.AppendPackedRowsIfNewKeyword(std::move(pending), rowNumber + 1)) {
        if (added >= 0) ++rowNumber;
      }
      pending.clear();
    };
    for (int k = 1; k <= answer.WordCount(); ++k) {
      char number[kwq::kMaxNumberChars];
      const auto expected = static_cast<std::int64_t>(rowNumber + pending.size() + 1);
      pending.push_back(
          kwq::RelatedWordCells(answer, k, {number, kwq::WriteIntegerText(expected, number)}));
      if (pending.size() == kBatchRows) flush();
    }
    flush();
    state.PauseTiming();
    if (rowNumber != answer.WordCount()) state.SkipWithError("rows missing");
    appended.clear();
    for (int row = kPrefilledRows; row < list.RowCount(); ++row) appended.push_back(row);
    list.DeleteRows(appended);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
  state.counters["words"] = static_cast<double>(state.range(0));
}
BENCHMARK_TEMPLATE(BM_AnswerToRows, kPatterns)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_AnswerToRows, kScanner)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// The parts of that work: the body to GBK text alone, and the answer read (count, marker,
// every field's values) without making rows.
void BM_DecodeBody(benchmark::State& state) {
  const std::string& body = Body(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(kwq::Utf8ToGbk(body));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_DecodeBody)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

template <Reader reader>
void BM_ReadAnswer(benchmark::State& state) {
  const std::string& body = Body(static_cast<int>(state.range(0)));
  kwq::reference::FieldRegexes regexes;
  for (auto _ : state) {
    const kwq::ParsedAnswer answer = ReadBody(body, reader, regexes);
    benchmark::DoNotOptimize(answer.MatchValue(kwq::kColKeyword, 1));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
}
BENCHMARK_TEMPLATE(BM_ReadAnswer, kPatterns)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ReadAnswer, kScanner)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// The rows' own parts: the cells of every word made from a read answer, and those cells
// appended to the table.
void BM_MakeCells(benchmark::State& state) {
  const kwq::ParsedAnswer answer =
      kwq::ParsedAnswer::FromBody(Body(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    for (int k = 1; k <= answer.WordCount(); ++k) {
      benchmark::DoNotOptimize(kwq::RelatedWordCells(answer, k, std::to_string(k)));
    }
  }
}
BENCHMARK(BM_MakeCells)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_AppendCells(benchmark::State& state) {
  const kwq::ParsedAnswer answer =
      kwq::ParsedAnswer::FromBody(Body(static_cast<int>(state.range(0))));
  std::vector<kwq::PackedCells> cells;
  for (int k = 1; k <= answer.WordCount(); ++k) {
    cells.push_back(kwq::RelatedWordCells(answer, k, std::to_string(k)));
  }
  kwq::KeywordTable list;
  PrefillTable(list);
  std::vector<int> appended;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<kwq::PackedCells> batch = cells;
    state.ResumeTiming();
    benchmark::DoNotOptimize(list.AppendPackedRowsIfNewKeyword(std::move(batch), 1));
    state.PauseTiming();
    appended.clear();
    for (int row = kPrefilledRows; row < list.RowCount(); ++row) appended.push_back(row);
    list.DeleteRows(appended);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AppendCells)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// The yardstick: a DOM parse of the same body.
void BM_SimdjsonParse(benchmark::State& state) {
  const simdjson::padded_string body(Body(static_cast<int>(state.range(0))));
  simdjson::dom::parser parser;
  for (auto _ : state) {
    simdjson::dom::element doc;
    if (parser.parse(body).get(doc)) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(doc);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_SimdjsonParse)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// The same parse, reading the eight fields of every record as a JSON reader would.
void BM_SimdjsonParseAndRead(benchmark::State& state) {
  const simdjson::padded_string body(Body(static_cast<int>(state.range(0))));
  simdjson::dom::parser parser;
  for (auto _ : state) {
    simdjson::dom::element doc;
    if (parser.parse(body).get(doc)) state.SkipWithError("parse failed");
    double sum = 0;
    std::size_t keywordBytes = 0;
    for (simdjson::dom::element record : doc["data"].get_array()) {
      std::string_view keyword;
      if (!record["keyword"].get(keyword)) keywordBytes += keyword.size();
      for (const char* key :
           {"suv", "shv", "clickRate", "tmClickRatio", "onlineGoodsCnt", "p4pAmt", "payConvRate"}) {
        double value = 0;
        if (!record[key].get(value)) sum += value;
      }
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(keywordBytes);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_SimdjsonParseAndRead)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// The console output, with each run's time kept for the closing table (the median when the
// benchmarks run repeatedly).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const std::string name = run.run_name.str();
      if (run.run_type == Run::RT_Iteration) {
        milliseconds_[name].push_back(run.GetAdjustedRealTime());
      } else if (run.aggregate_name == "median") {
        medians_[name] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Answer to rows against the JSON parse of the same body, per reader.
  void PrintRatios() const {
    std::printf("\nanswer -> rows against the simdjson parse (ms per answer, ratio)\n");
    std::printf("%6s %9s %18s %18s\n", "words", "simdjson", "patterns", "scanner");
    for (const char* words : {"1000", "5000"}) {
      const double json = Median("BM_SimdjsonParse/", words);
      const double patterns = Median("BM_AnswerToRows<kPatterns>/", words);
      const double scanner = Median("BM_AnswerToRows<kScanner>/", words);
      if (json <= 0) continue;  // filtered out
      std::printf("%6s %9.3f %9.3f (%5.1fx) %9.3f (%5.1fx)\n", words, json, patterns,
                  patterns / json, scanner, scanner / json);
    }
  }

 private:
  double Median(const std::string& prefix, const char* words) const {
    const std::string name = prefix + words;
    if (const auto found = medians_.find(name); found != medians_.end()) return found->second;
    const auto found = milliseconds_.find(name);
    if (found == milliseconds_.end()) return 0;
    std::vector<double> times = found->second;
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
  }

  std::map<std::string, std::vector<double>> milliseconds_;
  std::map<std::string, double> medians_;
};

// The processor's name where the system tells it: the ratios depend on it, as simdjson
// picks its kernel by the processor's vector units while the scanner uses 16-byte steps.
std::string ProcessorName() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  for (std::string line; std::getline(cpuinfo, line);) {
    if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
  }
  return "unknown";
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::AddCustomContext("processor", ProcessorName());
  benchmark::AddCustomContext("simdjson kernel",
                              simdjson::get_active_implementation()->name() + " (" +
                                  simdjson::get_active_implementation()->description() + ")");
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
