// An answer of the related-word service turned into rows of a table that already holds
// 20,000, beside a plain JSON parse of the same body.

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "app/MemoryResultList.h"
#include "query/ResponseParser.h"
#include "text/Codepage.h"

namespace {

constexpr int kPrefilledRows = 20000;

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

void PrefillTable(kwq::MemoryResultList& list) {
  for (int i = 0; i < kPrefilledRows; ++i) {
    kwq::KeywordRow row;
    row[kwq::kColNumber] = std::to_string(i + 1);
    row[kwq::kColKeyword] = "listed word " + std::to_string(i);
    row[kwq::kColPopularity] = "100";
    list.AppendFullRow(row);
  }
}

// The search's work for one answer, from the body to the appended rows.
void BM_AnswerToRows(benchmark::State& state) {
  const std::string& body = Body(static_cast<int>(state.range(0)));
  kwq::MemoryResultList list;
  PrefillTable(list);
  kwq::ParsedAnswer::Regexes regexes;
  std::vector<int> appended;
  for (auto _ : state) {
    const kwq::ParsedAnswer answer = kwq::ParsedAnswer::FromBody(body, regexes);
    int rowNumber = 0;
    for (int k = 1; k <= answer.WordCount(); ++k) {
      if (list.AppendRowIfNewKeyword(
              kwq::RelatedWordRow(answer, k, std::to_string(rowNumber + 1))) >= 0) {
        ++rowNumber;
      }
    }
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
BENCHMARK(BM_AnswerToRows)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// The parts of that work: the body to GBK text alone, and the answer read (count, marker,
// the eight patterns run once each) without making rows.
void BM_DecodeBody(benchmark::State& state) {
  const std::string& body = Body(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(kwq::Utf8ToGbk(body));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_DecodeBody)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_ReadAnswer(benchmark::State& state) {
  const std::string& body = Body(static_cast<int>(state.range(0)));
  kwq::ParsedAnswer::Regexes regexes;
  for (auto _ : state) {
    const kwq::ParsedAnswer answer = kwq::ParsedAnswer::FromBody(body, regexes);
    benchmark::DoNotOptimize(answer.MatchValue(kwq::kColKeyword, 1));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_ReadAnswer)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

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

}  // namespace

BENCHMARK_MAIN();
