// A whole search against a related-word service on 127.0.0.1 that answers every seed
// keyword with a different fault. The run must go through every seed, list the words of
// the answers that hold words, raise no message and end with its closing status.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "AnswerFixtures.h"
#include "LocalServer.h"
#include "SearchHarness.h"
#include "app/KeywordTable.h"
#include "query/Codecs.h"
#include "query/QueryWorker.h"
#include "query/ResponseParser.h"
#include "text/Codepage.h"

namespace kwq {
namespace {

using test::ClosedPort;
using test::LocalConnection;
using test::LocalServer;
using test::Record;
using test::RecordJson;

enum class Fault {
  kNone,          // a sound answer
  kRefused,       // nothing listens
  kResetMidBody,  // two whole records, then a TCP reset in the third
  kSilence,       // connected, never answers
  kServerError,   // HTTP 500 with an error text
  kEmptyBody,
  kHugeBody,     // 50 MB: padding, then one record at the very end
  kInvalidUtf8,  // two records around bytes that are no UTF-8
  kRandomBytes,
  kManyWords,  // 10,000 records
};

constexpr std::size_t kHugeBodySize = 50u << 20;
constexpr int kManyWordCount = 10000;

std::string Head(std::string_view status, std::size_t contentLength) {
  return "HTTP/1.1 " + std::string(status) +
         "\r\nContent-Type: application/json;charset=UTF-8\r\nContent-Length: " +
         std::to_string(contentLength) + "\r\nConnection: close\r\n\r\n";
}

Record Word(std::string keyword, int popularity) {
  Record record{std::move(keyword)};
  record.suv = std::to_string(popularity);
  return record;
}

std::string ManyWordName(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "w%05d", i);
  return name;
}

std::string RandomBytes() {
  std::mt19937 random(20240306);
  std::string bytes(64 << 10, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random() & 0xFF);
  return bytes;
}

// The service: answers by the keyword of the request.
class FaultService {
 public:
  explicit FaultService(std::map<std::string, Fault> faults)
      : faults_(std::move(faults)), server_([this](LocalConnection& c) { Answer(c); }) {}

  std::string Host() const { return "127.0.0.1:" + std::to_string(server_.port()) + "/mc"; }
  // The keywords asked for, in order.
  std::vector<std::string> RequestedKeywords() const {
    std::vector<std::string> keywords;
    for (const std::string& request : server_.requests()) keywords.push_back(KeywordOf(request));
    return keywords;
  }

  // The answers that hold words, as records.
  static std::vector<Record> Sound() {
    return {Word("连衣裙", 11), Word("a2", 12), Word("a3", 13)};
  }
  static std::vector<Record> CutOff() { return {Word("r1", 21), Word("r2", 22), Word("r3", 23)}; }
  static Record HugeTail() { return Word("huge-tail", 31); }
  static std::vector<Record> AroundInvalid() { return {Word("inv1", 41), Word("inv2", 42)}; }
  static std::vector<Record> Many() {
    std::vector<Record> records;
    for (int i = 0; i < kManyWordCount; ++i) records.push_back(Word(ManyWordName(i), 1000 + i));
    records[5000] = Word("a2", 12);  // listed already
    return records;
  }
  static std::vector<Record> Last() { return {Word("o1", 51), Word("a3", 13)}; }

 private:
  static std::string KeywordOf(std::string_view request) {
    const std::size_t from = request.find("&keyword=");
    const std::size_t to = request.find("&sycmToken=");
    if (from == std::string_view::npos || to == std::string_view::npos) return {};
    return UrlDecode(request.substr(from + 9, to - from - 9));
  }

  void Answer(LocalConnection& c) {
    const std::string keyword = KeywordOf(c.ReadRequest());
    const auto it = faults_.find(keyword);
    const Fault fault = it == faults_.end() ? Fault::kNone : it->second;
    switch (fault) {
      case Fault::kNone:
      case Fault::kRefused:  // never reached
        SendWhole(c, keyword == "omega" ? test::Answer(Last()) : test::Answer(Sound()));
        return;
      case Fault::kResetMidBody: {
        const std::string body = test::Answer(CutOff());
        const std::size_t cut = body.find(R"({"keyword":"r3")");
        c.Send(Head("200 OK", body.size()) + body.substr(0, cut));
        c.WaitUntilAcknowledged();
        c.Reset();
        return;
      }
      case Fault::kSilence:
        c.WaitForClose();
        return;
      case Fault::kServerError: {
        const std::string body = R"({"code":500,"message":"Internal Server Error"})";
        c.Send(Head("500 Internal Server Error", body.size()) + body);
        return;
      }
      case Fault::kEmptyBody:
        SendWhole(c, "");
        return;
      case Fault::kHugeBody:
        SendHuge(c);
        return;
      case Fault::kInvalidUtf8: {
        const std::vector<Record> words = AroundInvalid();
        SendWhole(c, R"({"code":0,"data":[)" + RecordJson(words[0]) +
                         ",{\"junk\":\"\xFF\xFE\xC3\x28\xE4\xB8\",\"more\":\"\xF8\x88\x80\x80\x80"
                         "\xED\xA0\x80\xC0\xAF\"}," +
                         RecordJson(words[1]) + "]}");
        return;
      }
      case Fault::kRandomBytes:
        SendWhole(c, RandomBytes());
        return;
      case Fault::kManyWords:
        SendWhole(c, test::Answer(Many()));
        return;
    }
  }

  static void SendWhole(LocalConnection& c, const std::string& body) {
    c.Send(Head("200 OK", body.size()) + body);
  }

  // Written piece by piece, so that only the client holds the whole body.
  static void SendHuge(LocalConnection& c) {
    const std::string open = R"({"code":0,"padding":")";
    const std::string close = R"(","data":[)" + RecordJson(HugeTail()) + "]}";
    if (!c.Send(Head("200 OK", kHugeBodySize) + open)) return;
    const std::string piece(1 << 20, 'x');
    for (std::size_t left = kHugeBodySize - open.size() - close.size(); left > 0;) {
      const std::size_t n = std::min(left, piece.size());
      if (!c.Send(std::string_view(piece).substr(0, n))) return;
      left -= n;
    }
    c.Send(close);
  }

  std::map<std::string, Fault> faults_;
  LocalServer server_;
};

struct Seed {
  std::string keyword;
  Fault fault;
};

long PeakRssKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// What the sanitizers add to a process's memory is not the program's.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr long kPeakRssLimitKilobytes = 3L << 20;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr long kPeakRssLimitKilobytes = 3L << 20;
#else
constexpr long kPeakRssLimitKilobytes = 1L << 20;
#endif
#else
constexpr long kPeakRssLimitKilobytes = 1L << 20;
#endif

class FaultMatrixTest : public ::testing::Test {
 protected:
  // Runs one search over the seeds on this thread; a refused seed is sent to a port where
  // nothing listens (the run reads its host anew for every request).
  void Search(const std::vector<Seed>& seeds) {
    std::map<std::string, Fault> faults;
    for (const Seed& seed : seeds) faults[seed.keyword] = seed.fault;
    service_.emplace(faults);
    const std::string serviceHost = service_->Host();
    const std::string refusedHost = "127.0.0.1:" + std::to_string(ClosedPort()) + "/mc";

    harness_.emplace(serviceHost, 1);
    test::SearchHarness& h = *harness_;
    SearchContext& ctx = h.ctx;
    const auto hostFor = [&](std::size_t i) {
      return i < seeds.size() && seeds[i].fault == Fault::kRefused ? refusedHost : serviceHost;
    };
    ctx.hosts.marketTrendHost = hostFor(0);
    // The pause after seed i is where the run stands between two requests.
    h.sleeper.onSleep = [&] { ctx.hosts.marketTrendHost = hostFor(h.sleeper.Requested().size()); };
    Text seedBox;
    for (const Seed& seed : seeds) seedBox += seed.keyword + "\r\n";
    h.window.SetSeeds(seedBox);

    QueryWorker(ctx);

    statuses_ = h.window.Statuses();
    messages_ = h.window.Messages();
    pauses_ = h.sleeper.Requested().size();
  }

  // Column 1 and 2 of every row, checked against the records in order.
  void ExpectRows(const std::vector<Record>& records) {
    const std::vector<ListRow> rows = harness_->list.ReadRows();
    ASSERT_EQ(rows.size(), records.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const KeywordRow& cells = rows[i].cells;
      ASSERT_EQ(cells[kColNumber], std::to_string(i + 1)) << "row " << i;
      ASSERT_EQ(cells[kColKeyword], Gbk(records[i].keyword)) << "row " << i;
      ASSERT_EQ(cells[kColPopularity], records[i].suv) << "row " << i;
      // The index lookup scans up to its row: a sample keeps this linear.
      if (i < 16 || i % 512 == 0 || i + 1 == rows.size()) {
        ASSERT_EQ(harness_->list.FindKeyword(Gbk(records[i].keyword)), static_cast<int>(i));
      }
    }
  }

  std::optional<FaultService> service_;
  std::optional<test::SearchHarness> harness_;
  std::vector<Text> statuses_;
  std::vector<Text> messages_;
  std::size_t pauses_ = 0;
};

TEST_F(FaultMatrixTest, EverySeedIsAskedAndOnlyWordsThatArrivedAreListed) {
  const std::vector<Seed> seeds = {
      {"alpha", Fault::kNone},           {"refused", Fault::kRefused},
      {"reset", Fault::kResetMidBody},   {"silence", Fault::kSilence},
      {"error500", Fault::kServerError}, {"empty", Fault::kEmptyBody},
      {"huge", Fault::kHugeBody},        {"invalid-utf8", Fault::kInvalidUtf8},
      {"random", Fault::kRandomBytes},   {"many", Fault::kManyWords},
      {"omega", Fault::kNone},
  };
  // The random answer holds no word by chance.
  ASSERT_FALSE(ContainsText(Utf8ToGbk(RandomBytes()), "keyword", true));
  ASSERT_FALSE(ContainsText(Utf8ToGbk(RandomBytes()), kNoBuyMarker));

  Search(seeds);
  std::printf("peak RSS of the whole matrix: %ld MB\n", PeakRssKilobytes() >> 10);

  std::vector<std::string> asked;
  for (const Seed& seed : seeds) {
    if (seed.fault != Fault::kRefused) asked.push_back(seed.keyword);
  }
  EXPECT_EQ(service_->RequestedKeywords(), asked);
  EXPECT_EQ(pauses_, seeds.size());

  // The words in the order they first arrived: the body cut by the reset counts as far as
  // it came (its two whole records), the padded and the invalid answers with their words.
  std::vector<Record> listed = FaultService::Sound();
  for (const Record& r : FaultService::CutOff()) {
    if (r.keyword != "r3") listed.push_back(r);
  }
  listed.push_back(FaultService::HugeTail());
  for (const Record& r : FaultService::AroundInvalid()) listed.push_back(r);
  for (const Record& r : FaultService::Many()) {
    if (r.keyword != "a2") listed.push_back(r);
  }
  listed.push_back(FaultService::Last()[0]);
  ExpectRows(listed);

  EXPECT_TRUE(messages_.empty());
  ASSERT_FALSE(statuses_.empty());
  EXPECT_EQ(statuses_.back(), Gbk("关键词已经处理完毕"));
  EXPECT_EQ(std::count(statuses_.begin(), statuses_.end(), Gbk("关键词已经处理完毕")), 1);
}

TEST_F(FaultMatrixTest, FiftyMegabyteAnswerStaysInBoundedMemory) {
  const long before = PeakRssKilobytes();
  Search({{"huge", Fault::kHugeBody}});
  const long peak = PeakRssKilobytes();
  std::printf("50 MB answer: peak RSS %ld MB (%ld MB before the search)\n", peak >> 10,
              before >> 10);
  ExpectRows({FaultService::HugeTail()});
  EXPECT_LT(peak, kPeakRssLimitKilobytes);
}

}  // namespace
}  // namespace kwq
