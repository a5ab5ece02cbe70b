/*
 * Exercises HistoryStore, a SQLite file holding keyword figures by keyword, period, device and
 * day, and HistoryRecorder, which hands answers to a store and reports trouble through a callback.
 * Word and Request build the answers, Record writes them, and Points, Popularity and RecordCount
 * read back what was kept. Each store test works in a TempFolder of its own, which has to outlive
 * every store opened in it. A store must also be destroyed before its folder is opened again,
 * since a second opening meanwhile gets no store. Tests of damaged, older or unknown files write
 * the file themselves before opening it.
 */
#include "history/HistoryStore.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "history/HistoryRecorder.h"
#include "history/KeywordTrend.h"
#include "text/Codepage.h"

namespace kwq {
namespace {

namespace fs = std::filesystem;

// Makes a fresh folder for one test and deletes it with its contents at the end of the scope.
// Tests declare it before the store, so the store is destroyed first and the folder goes only
// afterwards.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "kwq-history-XXXXXX").string();
    // mkdtemp writes the final name over the X's in place, so it needs a writable buffer, and
    // afterwards pattern holds the path of the folder that was made.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    path_ = pattern;
  }
  ~TempFolder() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

constexpr double kNone = kMissingMetric;

// Builds one answered keyword from UTF-8 text, converting it with Gbk. Only popularity, the first
// metric, and conversion, the seventh, vary between tests; the other six are fixed so that a
// record has every figure filled.
AnsweredWord Word(const std::string& keyword, double popularity, double conversion = 2.5) {
  AnsweredWord word;
  word.keyword = Gbk(keyword);
  word.metrics = {popularity, 20, 5.12, 30, 98765, 1.23, conversion, 57};
  return word;
}

// Takes the date as a day number, because that is how the store gives it back: Request(100) is
// read again as a point whose day is 100.
AnsweredRequest Request(int day, int period = 0, int device = 0) {
  return {Gbk("种子"), period, device, DateOfDay(day)};
}

// Opens a store that is expected to open without trouble. The check is an EXPECT because gtest's
// ASSERT macros only work in functions returning void; after a failure the caller may therefore
// hold a null store.
std::unique_ptr<HistoryStore> OpenStore(const fs::path& folder) {
  HistoryStore::Opening opening = HistoryStore::Open(folder);
  EXPECT_EQ(opening.outcome, HistoryStore::Outcome::kOpened) << opening.note;
  return std::move(opening.store);
}

TEST(HistoryDates, DayNumbersRoundTrip) {
  EXPECT_EQ(DayNumber({1970, 1, 1}), 0);
  // 1 January 2024 is day 19723; 31 days of January, 29 of February and 4 more lead to 5 March,
  // 19723 + 31 + 29 + 4 = 19787.
  EXPECT_EQ(DayNumber({2024, 3, 5}), 19787);
  EXPECT_EQ(DateOfDay(19787), (CalendarDate{2024, 3, 5}));
  // The leap day must survive both directions and not slip to 1 March.
  EXPECT_EQ(DateOfDay(DayNumber({2024, 2, 29})), (CalendarDate{2024, 2, 29}));
}

// A sequence of answers and what the store then holds for one keyword, period and device.
struct RecordCase {
  const char* name;
  // Recorded in this order, so a later answer can replace figures of an earlier one.
  std::vector<std::pair<AnsweredRequest, std::vector<AnsweredWord>>> answers;
  std::string keyword;
  int period = 0;
  int device = 0;
  std::vector<std::pair<int, double>> expected;  // (day, popularity)
  // Counts the whole store, not just the keyword, period and device asked for: five answers that
  // differ in one of these give 5 although only two of them are expected as points.
  std::int64_t records = 0;
};

class HistoryRecordTest : public ::testing::TestWithParam<RecordCase> {};

// Records the answers of a case, then reads the same keyword back in three ways that have to
// agree: its points, its full popularity series and the series cut to the latest two dates. The
// expected days ascend whatever order the answers came in.
TEST_P(HistoryRecordTest, KeepsOneRecordPerKeywordPeriodDeviceAndDate) {
  const RecordCase& c = GetParam();
  TempFolder folder;
  auto store = OpenStore(folder.path());
  for (const auto& [request, words] : c.answers) EXPECT_EQ(store->Record(request, words), "");
  std::vector<std::pair<int, double>> got;
  for (const HistoryPoint& p : store->Points(Gbk(c.keyword), c.period, c.device)) {
    got.emplace_back(p.day, p.metrics[kMetricPopularity]);
  }
  EXPECT_EQ(got, c.expected);
  EXPECT_EQ(store->RecordCount(), c.records);
  // The popularity series says the same.
  const auto series = store->Popularity({Gbk(c.keyword)}, c.period, c.device);
  // One series comes back for each keyword asked, even one without records, as the skipped empty
  // keyword shows. The later lines index series[0] and depend on this.
  ASSERT_EQ(series.size(), 1u);
  ASSERT_EQ(series[0].days.size(), c.expected.size());
  for (std::size_t i = 0; i < c.expected.size(); ++i) {
    EXPECT_EQ(series[0].days[i], c.expected[i].first);
    EXPECT_EQ(series[0].popularity[i], c.expected[i].second);
  }
  // Only the latest two, still oldest first.
  const auto latest = store->Popularity({Gbk(c.keyword)}, c.period, c.device, 2);
  // With three expected dates 100, 101, 102 the skip is 3 - 2 = 1, leaving 101 and 102. With two
  // or fewer nothing is skipped, which also keeps the unsigned subtraction from wrapping.
  const std::size_t skip = c.expected.size() > 2 ? c.expected.size() - 2 : 0;
  ASSERT_EQ(latest[0].days.size(), c.expected.size() - skip);
  for (std::size_t i = 0; i < latest[0].days.size(); ++i) {
    EXPECT_EQ(latest[0].days[i], c.expected[skip + i].first);
  }
}

// Long enough to show that a keyword is neither cut nor refused for its length.
const std::string kLong(3000, 'k');

// SameDayReplaces records 120 and then 150 for one key and expects a single record of 150. An
// empty keyword is no error: Record still returns an empty text, but nothing is stored.
INSTANTIATE_TEST_SUITE_P(
    Cases, HistoryRecordTest,
    ::testing::Values(
        RecordCase{
            "Record", {{Request(100), {Word("连衣裙", 120)}}}, "连衣裙", 0, 0, {{100, 120}}, 1},
        RecordCase{"SameDayReplaces",
                   {{Request(100), {Word("连衣裙", 120)}}, {Request(100), {Word("连衣裙", 150)}}},
                   "连衣裙",
                   0,
                   0,
                   {{100, 150}},
                   1},
        RecordCase{"DatesPeriodsDevicesKeptApart",
                   {{Request(101), {Word("a", 2)}},
                    {Request(100), {Word("a", 1)}},
                    {Request(100, 1), {Word("a", 7)}},
                    {Request(100, 0, 2), {Word("a", 9)}},
                    {Request(100), {Word("b", 5)}}},
                   "a",
                   0,
                   0,
                   {{100, 1}, {101, 2}},
                   5},
        RecordCase{"ThreeDates",
                   {{Request(102), {Word("a", 3)}},
                    {Request(100), {Word("a", 1)}},
                    {Request(101), {Word("a", 2)}}},
                   "a",
                   0,
                   0,
                   {{100, 1}, {101, 2}, {102, 3}},
                   3},
        RecordCase{"OtherDeviceAlone",
                   {{Request(100), {Word("a", 1)}}, {Request(100, 0, 2), {Word("a", 9)}}},
                   "a",
                   0,
                   2,
                   {{100, 9}},
                   2},
        RecordCase{"SpacesFullWidthAndLong",
                   {{Request(100), {Word("a b", 1), Word("ｗ１　全角", 2), Word(kLong, 3)}}},
                   kLong,
                   0,
                   0,
                   {{100, 3}},
                   3},
        RecordCase{"EmptyKeywordSkipped", {{Request(100), {Word("", 1)}}}, "", 0, 0, {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HistoryStore, MetricsRoundTripWithMissingOnesEmpty) {
  TempFolder folder;
  auto store = OpenStore(folder.path());
  AnsweredWord word = Word("x", 12345);
  // Mixes missing, fractional and large figures. 1234.5678 has four decimals, so a store that
  // rounded to hundredths would fail here.
  word.metrics = {12345, kNone, 5.12, 0.1, 98765, 1.23, kNone, 1234.5678};
  ASSERT_EQ(store->Record(Request(5), {word}), "");
  const auto points = store->Points(Gbk("x"), 0, 0);
  ASSERT_EQ(points.size(), 1u);
  for (int m = 0; m < kMetricCount; ++m) {
    const double want = word.metrics[static_cast<std::size_t>(m)];
    const double got = points[0].metrics[static_cast<std::size_t>(m)];
    // A missing figure is recognised through IsMissing and not by comparing values, and it must
    // come back as missing rather than as zero.
    if (IsMissing(want)) {
      EXPECT_TRUE(IsMissing(got)) << m;
    } else {
      EXPECT_DOUBLE_EQ(got, want) << m;
    }
  }
}

TEST(HistoryStore, FourByteCharactersRoundTrip) {
  TempFolder folder;
  auto store = OpenStore(folder.path());
  // GBK has no 4-byte characters of its own: the list holds them as the converter's bytes.
  const Text keyword = Gbk("衣\xF0\x9F\x98\x80服");
  // Word converts its argument from UTF-8, so the keyword, already converted, is put in afterwards
  // to avoid converting it twice.
  AnsweredWord word = Word("", 3);
  word.keyword = keyword;
  ASSERT_EQ(store->Record(Request(5), {word}), "");
  EXPECT_EQ(store->Points(keyword, 0, 0).size(), 1u);
}

TEST(HistoryStore, KeptAcrossReopeningAndClearedOnRequest) {
  TempFolder folder;
  {
    // The inner scope destroys this store before the folder is opened again; otherwise the second
    // opening would be turned away as held by another.
    auto store = OpenStore(folder.path());
    ASSERT_EQ(store->Record(Request(5), {Word("a", 1), Word("b", 2)}), "");
  }
  auto store = OpenStore(folder.path());
  EXPECT_EQ(store->RecordCount(), 2);
  EXPECT_TRUE(store->Clear());
  EXPECT_EQ(store->RecordCount(), 0);
  EXPECT_TRUE(store->Points(Gbk("a"), 0, 0).empty());
  // Clearing empties the store but leaves it usable: a cleared keyword can be recorded again at
  // once.
  ASSERT_EQ(store->Record(Request(6), {Word("a", 4)}), "");
  EXPECT_EQ(store->Points(Gbk("a"), 0, 0).size(), 1u);
}

TEST(HistoryStore, SecondCopyGetsNoneAndSaysNothing) {
  TempFolder folder;
  auto first = OpenStore(folder.path());
  // The first store is still alive here, which is what makes this opening fail.
  const HistoryStore::Opening second = HistoryStore::Open(folder.path());
  EXPECT_EQ(second.outcome, HistoryStore::Outcome::kHeldByAnother);
  EXPECT_EQ(second.store, nullptr);
  EXPECT_EQ(second.note, "");
  // Its recorder records nothing and tells nothing.
  int told = 0;
  // A null store with an empty note means there is nothing to report. A null store with a note is
  // the other case, where the user is told that history cannot be saved.
  HistoryRecorder recorder(nullptr, second.note, [&](const std::string&) { ++told; });
  recorder.RecordAnswer(Request(5), {Word("a", 1)});
  EXPECT_EQ(told, 0);
  EXPECT_EQ(first->RecordCount(), 0);
}

TEST(HistoryStore, DamagedFileIsSetAsideOnce) {
  TempFolder folder;
  {
    std::ofstream damaged(folder.path() / HistoryStore::kFileName, std::ios::binary);
    // Filled with a single letter, so the file does not begin with the header SQLite expects of a
    // database.
    damaged << std::string(8192, 'x');
  }
  HistoryStore::Opening opening = HistoryStore::Open(folder.path());
  EXPECT_EQ(opening.outcome, HistoryStore::Outcome::kSetAside);
  ASSERT_NE(opening.store, nullptr);
  EXPECT_NE(opening.note.find("历史记录已损坏，已移到 "), std::string::npos) << opening.note;
  int aside = 0;
  // Counts the files whose name begins with the prefix of a file set aside; rfind with position 0
  // only matches at the start.
  for (const auto& entry : fs::directory_iterator(folder.path())) {
    if (entry.path().filename().string().rfind("history.damaged-", 0) == 0) ++aside;
  }
  EXPECT_EQ(aside, 1);
  EXPECT_EQ(opening.store->Record(Request(5), {Word("a", 1)}), "");
  // Lets go of the file so that the next opening is judged by its content and not refused as
  // already held.
  opening.store.reset();
  // Opened again: the fresh file is fine, nothing more is set aside.
  const HistoryStore::Opening again = HistoryStore::Open(folder.path());
  EXPECT_EQ(again.outcome, HistoryStore::Outcome::kOpened);
  EXPECT_EQ(again.note, "");
}

TEST(HistoryStore, UnusableFolderRecordsNothingAndSaysSoOnce) {
  TempFolder folder;
  // A file where the folder should be: no permission bit stops root, this does.
  const fs::path blocked = folder.path() / "blocked";
  // The temporary stream is closed at the end of this statement, so the file exists before Open
  // tries to use it as a folder.
  std::ofstream(blocked) << "x";
  const HistoryStore::Opening opening = HistoryStore::Open(blocked / "kwquery");
  EXPECT_EQ(opening.outcome, HistoryStore::Outcome::kUnavailable);
  EXPECT_EQ(opening.store, nullptr);
  std::vector<std::string> told;
  // The recorder is given the note of the failed opening, and over two answers it must pass the
  // message on exactly once.
  HistoryRecorder recorder(nullptr, opening.note, [&](const std::string& m) { told.push_back(m); });
  recorder.RecordAnswer(Request(5), {Word("a", 1)});
  recorder.RecordAnswer(Request(6), {Word("a", 1)});
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].rfind("历史记录无法保存：", 0), 0u) << told[0];
}

TEST(HistoryStore, FailedWriteIsToldOnceWithItsReason) {
  TempFolder folder;
  { OpenStore(folder.path())->Record(Request(5), {Word("a", 1)}); }
  auto store = OpenStore(folder.path());
  // Writes fail while something else holds the file's write lock; reads go on.
  std::vector<std::string> told;
  {
    sqlite3* reader = nullptr;
    // A plain SQLite connection beside the store can still open the file, so the test can take the
    // lock without going through HistoryStore.
    ASSERT_EQ(sqlite3_open_v2((folder.path() / HistoryStore::kFileName).c_str(), &reader,
                              SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, without waiting for a first write, so both
    // answers below meet a locked file.
    ASSERT_EQ(sqlite3_exec(reader, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    HistoryRecorder recorder(store.get(), "", [&](const std::string& m) { told.push_back(m); });
    recorder.RecordAnswer(Request(6), {Word("b", 1)});
    recorder.RecordAnswer(Request(7), {Word("c", 1)});
    sqlite3_exec(reader, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(reader);
  }
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], "历史记录无法保存：database is locked");
  // Only the record for day 5, written before the lock, is there; the two failed answers left
  // nothing behind.
  EXPECT_EQ(store->RecordCount(), 1);
  // Once the file can be written again, records are kept again.
  EXPECT_EQ(store->Record(Request(8), {Word("b", 1)}), "");
  EXPECT_EQ(store->Points(Gbk("b"), 0, 0).size(), 1u);
}

// The popularity read for whole lists (packed by date) agrees with the records themselves,
// through answers that replace, repeat and interleave keywords, and with figures that are
// missing, fractional or large.
TEST(HistoryStore, ListPopularityAgreesWithEachKeywordsRecords) {
  TempFolder folder;
  auto store = OpenStore(folder.path());
  // After these answers day 100 holds a = 8, b missing, c = 3 and e = 0, and day 102 holds b =
  // 12.5 and d = 4.0e12. Recording day 100 again merges into that day: c and b, absent from the
  // second answer, stay.
  const std::vector<std::pair<AnsweredRequest, std::vector<AnsweredWord>>> answers = {
      {Request(100), {Word("c", 3), Word("a", 1), Word("b", kNone)}},
      {Request(102), {Word("b", 12.5), Word("d", 4.0e12)}},
      // The same date again: a replaced, e added, the others kept; a given twice keeps its last.
      {Request(100), {Word("e", 0), Word("a", 7), Word("a", 8)}},
      {Request(101, 1), {Word("a", 99)}},  // another period: kept apart
      {Request(104), {Word("f", 1)}},      // a keyword not in the list below
  };
  for (const auto& [request, words] : answers) ASSERT_EQ(store->Record(request, words), "");
  // Listed out of order, one twice, one never recorded.
  const std::vector<std::string> list = {"d", "a", "zz", "b", "c", "e", "a"};
  std::vector<Text> keywords;
  for (const std::string& k : list) keywords.push_back(Gbk(k));
  struct Expected {
    std::vector<int> days;
    std::vector<double> popularity;
  };
  // In the order of the list above: the repeated a gets its series twice and the unknown zz an
  // empty one. A missing figure still has its day, so b has two days, and the 0 of e is a figure,
  // not a gap.
  const std::vector<Expected> expected = {
      {{102}, {4.0e12}}, {{100}, {8}}, {{}, {}},    {{100, 102}, {kNone, 12.5}},
      {{100}, {3}},      {{100}, {0}}, {{100}, {8}}};
  const auto series = store->Popularity(keywords, 0, 0);
  ASSERT_EQ(series.size(), list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    SCOPED_TRACE(list[i]);
    EXPECT_EQ(series[i].days, expected[i].days);
    ASSERT_EQ(series[i].popularity.size(), expected[i].popularity.size());
    const auto points = store->Points(keywords[i], 0, 0);
    ASSERT_EQ(points.size(), series[i].days.size());
    for (std::size_t p = 0; p < points.size(); ++p) {
      EXPECT_EQ(points[p].day, series[i].days[p]);
      const double want = expected[i].popularity[p];
      // Puts the packed series and the single record to the same check, so the two ways of reading
      // cannot drift apart.
      for (const double got : {series[i].popularity[p], points[p].metrics[kMetricPopularity]}) {
        if (IsMissing(want)) {
          EXPECT_TRUE(IsMissing(got));
        } else {
          EXPECT_EQ(got, want);
        }
      }
    }
  }
  // The latest two dates on which any listed keyword was recorded: 104 holds none of them.
  const auto latest = store->Popularity({Gbk("a"), Gbk("b")}, 0, 0, 2);
  // The cut to two dates is made over the list and not for each keyword: the dates are 100 and
  // 102, and a, which has no record on 102, is left with one.
  EXPECT_EQ(latest[0].days, std::vector<int>{100});
  EXPECT_EQ(latest[1].days, (std::vector<int>{100, 102}));
  EXPECT_EQ(store->Popularity({Gbk("a")}, 1, 0)[0].popularity, std::vector<double>{99});
}

// A history written by the first format (records keyed by keyword first, no packed dates) is
// brought to the current one when opened, every record kept.
TEST(HistoryStore, FileOfTheFirstFormatIsBroughtUpToDate) {
  TempFolder folder;
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((folder.path() / HistoryStore::kFileName).c_str(), &db), SQLITE_OK);
    // Some figures are stored here as hundredths: a conversion of 275 is read back as 2.75, while
    // the popularity in m0 is read as it stands. NULL stands for a missing figure.
    const char* format1 = R"(
PRAGMA journal_mode=WAL;
CREATE TABLE keywords(id INTEGER PRIMARY KEY, keyword BLOB NOT NULL UNIQUE);
CREATE TABLE records(kw INTEGER NOT NULL, period INTEGER NOT NULL,
  device INTEGER NOT NULL, day INTEGER NOT NULL, seed INTEGER NOT NULL,
  m0, m1, m2, m3, m4, m5, m6, m7,
  PRIMARY KEY(kw, period, device, day)) WITHOUT ROWID;
PRAGMA user_version = 1;
INSERT INTO keywords VALUES (1, CAST('seed' AS BLOB)), (2, CAST('a' AS BLOB)),
  (3, CAST('b' AS BLOB));
INSERT INTO records VALUES (2, 0, 0, 100, 1, 120, 5, 512, 3000, 98765, 123, 250, 5700),
  (2, 0, 0, 107, 1, 150, 5, 512, 3000, 98765, 123, 275, 5700),
  (3, 0, 0, 107, 1, NULL, 5, 512, 3000, 98765, 123, NULL, NULL),
  (3, 2, 1, 107, 1, 40, 5, 512, 3000, 98765, 123, 250, 5700);
)";
    ASSERT_EQ(sqlite3_exec(db, format1, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  // Reads the format number through a connection of its own, so it sees what is in the file and
  // not what the store believes.
  const auto format = [&] {
    sqlite3* db = nullptr;
    // Stays -1 if the file cannot be read, which matches neither of the expected formats.
    std::int64_t version = -1;
    if (sqlite3_open((folder.path() / HistoryStore::kFileName).c_str(), &db) == SQLITE_OK) {
      // The statement ends with the inner block, before sqlite3_close, which refuses to close a
      // connection that still has an unfinalized statement.
      Statement read(db, "PRAGMA user_version");
      if (read.NextRow()) version = read.Int(0);
    }
    sqlite3_close(db);
    return version;
  };
  auto store = OpenStore(folder.path());
  ASSERT_NE(store, nullptr);
  // Opening (at the program's start) leaves it; the first use rewrites it.
  EXPECT_EQ(format(), 1);
  EXPECT_EQ(store->RecordCount(), 4);
  EXPECT_EQ(format(), 2);
  // Plain ASCII has the same bytes in GBK, so these keywords need no conversion.
  const auto points = store->Points("a", 0, 0);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[1].day, 107);
  EXPECT_EQ(points[1].metrics[kMetricPopularity], 150);
  EXPECT_DOUBLE_EQ(points[1].metrics[kMetricConversion], 2.75);
  const auto series = store->Popularity({"b", "a"}, 0, 0);
  EXPECT_EQ(series[0].days, std::vector<int>{107});
  EXPECT_TRUE(IsMissing(series[0].popularity[0]));
  EXPECT_EQ(series[1].popularity, (std::vector<double>{120, 150}));
  EXPECT_EQ(store->Popularity({"b"}, 2, 1)[0].popularity, std::vector<double>{40});
  // Recording goes on in the new format, the old records beside the new.
  ASSERT_EQ(store->Record(Request(114), {Word("a", 180)}), "");
  // The new record of day 114 follows the two converted ones, which brings the total from 4 to the
  // 5 checked below.
  EXPECT_EQ(store->Popularity({"a"}, 0, 0)[0].popularity, (std::vector<double>{120, 150, 180}));
  store.reset();
  // Opened again: nothing more to do, nothing lost.
  EXPECT_EQ(OpenStore(folder.path())->RecordCount(), 5);
}

TEST(HistoryStore, FileOfAnUnknownFormatIsSetAside) {
  TempFolder folder;
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((folder.path() / HistoryStore::kFileName).c_str(), &db), SQLITE_OK);
    // A readable database with a format number the store does not know is treated like a damaged
    // one: it is set aside and a fresh store opened in its place.
    ASSERT_EQ(
        sqlite3_exec(db, "CREATE TABLE t(x); PRAGMA user_version = 99;", nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);
  }
  const HistoryStore::Opening opening = HistoryStore::Open(folder.path());
  EXPECT_EQ(opening.outcome, HistoryStore::Outcome::kSetAside);
  ASSERT_NE(opening.store, nullptr);
  EXPECT_EQ(opening.store->Record(Request(5), {Word("a", 1)}), "");
}

}  // namespace
}  // namespace kwq
