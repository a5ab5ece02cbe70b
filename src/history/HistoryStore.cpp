#include "history/HistoryStore.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>
#include <system_error>

#include "store/StoreFile.h"

namespace kwq {

namespace fs = std::filesystem;

namespace {

constexpr int kFormat = 2;  // PRAGMA user_version of the tables below

// Records are keyed by what makes them one and kept in that order without a row number, so
// that a record costs only its own bytes. The key starts with the period, device and date: an
// answer's records then go into one place at the end of the file (its date is the newest),
// which keeps recording cheap however large the history grows, and one date's records lie
// together, so the trend of a whole list is read date by date in file order. A keyword's
// records are found by one look-up per date. The metric columns have no type, so that a whole
// number stays one: SQLite then writes it in as few bytes as it needs (0 to 4 for most
// figures), a fraction as 8.
constexpr const char* kRecordsTable = R"(
CREATE TABLE records(period INTEGER NOT NULL, device INTEGER NOT NULL, day INTEGER NOT NULL,
  kw INTEGER NOT NULL, seed INTEGER NOT NULL, m0, m1, m2, m3, m4, m5, m6, m7,
  PRIMARY KEY(period, device, day, kw)) WITHOUT ROWID;
)";
constexpr const char* kKeywordsTable =
    "CREATE TABLE keywords(id INTEGER PRIMARY KEY, keyword BLOB NOT NULL UNIQUE);";
// Each date's 搜索人气 once more, packed into one value (see PackedDay): what the trend of a
// whole list and the root change read. Walking 3,000,000 records through SQLite costs most of
// a second; unpacking 30 dates of 100,000 keywords, a few tens of milliseconds. A few bytes a
// record, kept in the same transaction as the records.
constexpr const char* kDailyTable =
    "CREATE TABLE daily(period INTEGER NOT NULL, device INTEGER NOT NULL, day INTEGER NOT NULL,"
    " popularity BLOB NOT NULL, UNIQUE(period, device, day));";

// Format 1 kept the records keyed by keyword first: every answer then touched pages all over
// the file. Its records are copied into the new order in one transaction, once.
constexpr const char* kFromFormat1 = R"(
ALTER TABLE records RENAME TO records_format1;
%RECORDS%
INSERT INTO records SELECT period, device, day, kw, seed, m0, m1, m2, m3, m4, m5, m6, m7
  FROM records_format1 ORDER BY period, device, day, kw;
DROP TABLE records_format1;
%DAILY%
PRAGMA user_version = 2;
)";

// Each metric is kept times this factor, which makes the list's figures whole numbers
// (percentages and prices have two decimals).
constexpr std::array<double, kMetricCount> kScale = {1, 1, 100, 100, 1, 100, 100, 100};

void BindMetric(Statement& statement, int index, double value, double scale) {
  if (IsMissing(value)) {
    statement.BindNull(index);
    return;
  }
  const double scaled = value * scale;
  const double whole = std::round(scaled);
  if (std::fabs(scaled - whole) <= 1e-9 * std::fmax(1.0, std::fabs(scaled)) &&
      std::fabs(whole) < 9.0e15) {
    statement.Bind(index, static_cast<std::int64_t>(whole));
  } else {
    statement.BindReal(index, scaled);
  }
}

double ReadMetric(Statement& statement, int column, double scale) {
  return statement.IsNull(column) ? kMissingMetric : statement.Real(column) / scale;
}

// One date's 搜索人气 of every keyword recorded on it, packed: the keywords' numbers in rising
// order, each as the difference from the one before (a varint, mostly one byte), then its
// popularity as a varint code: 0 missing, 1 a number that is not whole (its 8 bytes follow),
// n + 2 the whole number n.
struct DayEntry {
  std::int64_t id;
  double popularity;
};

void PutVarint(std::string& out, std::uint64_t value) {
  while (value >= 0x80) {
    out.push_back(static_cast<char>((value & 0x7F) | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<char>(value));
}

std::string Pack(const std::vector<DayEntry>& entries) {
  std::string out;
  out.reserve(entries.size() * 4);
  std::int64_t last = 0;
  for (const DayEntry& entry : entries) {
    PutVarint(out, static_cast<std::uint64_t>(entry.id - last));
    last = entry.id;
    const double value = entry.popularity;
    if (IsMissing(value)) {
      PutVarint(out, 0);
    } else if (value >= 0 && value < 4.0e15 && std::floor(value) == value) {
      PutVarint(out, static_cast<std::uint64_t>(value) + 2);
    } else {
      PutVarint(out, 1);
      char bytes[sizeof(double)];
      std::memcpy(bytes, &value, sizeof(bytes));
      out.append(bytes, sizeof(bytes));
    }
  }
  return out;
}

// Calls `each(id, popularity)` for every entry, in rising order of the numbers; stops at the
// first byte that does not fit (a value written by no version of this program).
template <typename Each>
void Unpack(std::string_view packed, Each&& each) {
  const auto* at = reinterpret_cast<const unsigned char*>(packed.data());
  const auto* const end = at + packed.size();
  const auto varint = [&](std::uint64_t& value) {
    value = 0;
    for (int shift = 0; at < end && shift < 64; shift += 7) {
      const unsigned char byte = *at++;
      value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
      if ((byte & 0x80) == 0) return true;
    }
    return false;
  };
  std::int64_t id = 0;
  std::uint64_t step = 0;
  std::uint64_t code = 0;
  while (at < end && varint(step) && varint(code)) {
    id += static_cast<std::int64_t>(step);
    double value = kMissingMetric;
    if (code == 1) {
      if (end - at < static_cast<std::ptrdiff_t>(sizeof(double))) return;
      std::memcpy(&value, at, sizeof(double));
      at += sizeof(double);
    } else if (code >= 2) {
      value = static_cast<double>(code - 2);
    }
    each(id, value);
  }
}

// Fills the packed dates from the records (a file of an earlier format), inside the caller's
// transaction.
bool PackAllDays(sqlite3* db) {
  Statement walk(db, "SELECT period, device, day, kw, m0 FROM records");
  Statement insert(db, "INSERT INTO daily VALUES (?, ?, ?, ?)");
  if (!walk.Ok() || !insert.Ok()) return false;
  std::vector<DayEntry> entries;
  std::int64_t key[3] = {-1, -1, -1};
  const auto flush = [&] {
    if (entries.empty()) return true;
    const bool stored =
        insert.Bind(1, key[0]).Bind(2, key[1]).Bind(3, key[2]).Bind(4, Pack(entries)).Run();
    entries.clear();
    return stored;
  };
  while (walk.NextRow()) {
    const std::int64_t now[3] = {walk.Int(0), walk.Int(1), walk.Int(2)};
    if (!std::equal(now, now + 3, key)) {
      if (!flush()) return false;
      std::copy(now, now + 3, key);
    }
    entries.push_back({walk.Int(3), ReadMetric(walk, 4, kScale[kMetricPopularity])});
  }
  return flush();
}

// Makes the tables of a new file; false when the file holds something other than a history of
// format 1 or 2. A file of format 1 is left as it is here: it is rewritten at its first use,
// off the window's thread (UpgradeFromFormat1).
bool MakeCurrent(sqlite3* db, std::int64_t userVersion) {
  if (userVersion == kFormat || userVersion == 1) return true;
  if (userVersion != 0) return false;
  const std::string script = std::string("BEGIN IMMEDIATE;") + kKeywordsTable + kRecordsTable +
                             kDailyTable + "PRAGMA user_version = 2; COMMIT;";
  if (sqlite3_exec(db, script.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  }
  return true;
}

// Brings a file of format 1 to this one in one transaction: all of it or nothing. Empty on
// success, else the reason the file gave.
std::string UpgradeFromFormat1(sqlite3* db) {
  std::string script = kFromFormat1;
  script.replace(script.find("%RECORDS%"), 9, kRecordsTable);
  script.replace(script.find("%DAILY%"), 7, kDailyTable);
  if (sqlite3_exec(db, ("BEGIN IMMEDIATE;" + script).c_str(), nullptr, nullptr, nullptr) !=
          SQLITE_OK ||
      !PackAllDays(db) || sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
    std::string reason = sqlite3_errmsg(db);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return reason.empty() ? "upgrade" : reason;
  }
  // A copied history leaves a journal as large as itself behind.
  sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
  return {};
}

// Opens the file and makes sure it is a history of ours in WAL mode; nullptr when it is not
// (not a database, damaged, another format) or cannot be opened. The records are not read
// through here: a history grows to hundreds of megabytes, and the program opens it at start.
//
// synchronous=NORMAL: a commit is not flushed to the disk, only each checkpoint is. A crash of
// the program loses nothing committed; a power cut or a crash of the system may lose the
// answers of the last moments (those since the last checkpoint, at most about 4 MB of
// journal) but never leaves the file damaged.
sqlite3* OpenChecked(const fs::path& file) {
  sqlite3* db = nullptr;
  // No locking inside SQLite: the store uses its connection under its own mutex.
  if (sqlite3_open_v2(file.string().c_str(), &db,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return nullptr;
  }
  const bool usable =
      SingleText(db, "PRAGMA journal_mode=WAL") == "wal" &&
      sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) == SQLITE_OK;
  std::int64_t userVersion = -1;
  {
    // Finalised before any close below: a connection with a live statement is not freed.
    Statement version(db, "PRAGMA user_version");
    if (usable && version.NextRow()) userVersion = version.Int(0);
  }
  if (!usable || !MakeCurrent(db, userVersion)) {
    sqlite3_close(db);
    return nullptr;
  }
  return db;
}

}  // namespace

int DayNumber(const CalendarDate& date) {
  using namespace std::chrono;
  const year_month_day ymd{year{date.year}, month{static_cast<unsigned>(date.month)},
                           day{static_cast<unsigned>(date.day)}};
  return static_cast<int>(sys_days{ymd}.time_since_epoch().count());
}

CalendarDate DateOfDay(int dayNumber) {
  using namespace std::chrono;
  const year_month_day ymd{sys_days{days{dayNumber}}};
  return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
          static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

HistoryStore::Opening HistoryStore::Open(const fs::path& folder) {
  Opening opening;
  const LockedFile opened = OpenLockedFile(folder, kLockName, kFileName, "history", OpenChecked);
  switch (opened.state) {
    case LockedFile::State::kHeldByAnother:
      // The copy that holds it records; this one says nothing.
      opening.outcome = Outcome::kHeldByAnother;
      return opening;
    case LockedFile::State::kNoFolder:
      opening.note = "历史记录无法保存：无法使用文件夹 " + folder.string();
      return opening;
    case LockedFile::State::kUnavailable:
      opening.outcome = Outcome::kUnavailable;
      opening.note = "历史记录无法保存：无法打开 " + opened.file.string();
      return opening;
    case LockedFile::State::kSetAside:
      opening.outcome = Outcome::kSetAside;
      opening.note = "历史记录已损坏，已移到 " + opened.aside.string();
      break;
    case LockedFile::State::kOpened:
      opening.outcome = Outcome::kOpened;
      break;
  }
  opening.store.reset(new HistoryStore(opened.db, opened.lockFd));
  return opening;
}

HistoryStore::HistoryStore(sqlite3* db, int lockFd) : db_(db), lockFd_(lockFd) {
  Statement version(db, "PRAGMA user_version");
  format1_ = version.NextRow() && version.Int(0) == 1;
}

bool HistoryStore::Ready() {
  if (format1_) {
    notReady_ = UpgradeFromFormat1(db_);
    if (!notReady_.empty()) return false;
    format1_ = false;
  }
  if (!insertRecord_) {
    insertRecord_ = std::make_unique<Statement>(
        db_, "INSERT OR REPLACE INTO records VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    insertKeyword_ = std::make_unique<Statement>(db_, "INSERT INTO keywords(keyword) VALUES (?)");
  }
  return true;
}

HistoryStore::~HistoryStore() {
  // Statements first: a connection with a statement left is not closed.
  insertRecord_.reset();
  insertKeyword_.reset();
  sqlite3_close(db_);
  CloseLock(lockFd_);
}

std::string HistoryStore::Failure(const char* what) {
  std::string reason = sqlite3_errmsg(db_);
  if (reason.empty()) reason = what;
  return reason;
}

void HistoryStore::LoadKeywordIds() {
  if (idsLoaded_) return;
  ids_.clear();
  Statement all(db_, "SELECT id, keyword FROM keywords");
  while (all.NextRow()) ids_.emplace(all.Bytes(1), all.Int(0));
  idsLoaded_ = true;
}

std::int64_t HistoryStore::KeywordId(const Text& keyword, bool make) {
  LoadKeywordIds();
  if (const auto found = ids_.find(keyword); found != ids_.end()) return found->second;
  if (!make || !insertKeyword_->Ok() || !insertKeyword_->Bind(1, keyword).Run()) return 0;
  const std::int64_t id = sqlite3_last_insert_rowid(db_);
  ids_.emplace(keyword, id);
  return id;
}

std::vector<int> HistoryStore::Days(int period, int device) {
  std::vector<int> days;
  Statement select(db_, "SELECT day FROM daily WHERE period = ? AND device = ? ORDER BY day");
  select.Bind(1, std::int64_t{period}).Bind(2, std::int64_t{device});
  while (select.NextRow()) days.push_back(static_cast<int>(select.Int(0)));
  return days;
}

bool HistoryStore::AddToDay(const AnsweredRequest& request, int day,
                            const std::vector<std::pair<std::int64_t, std::size_t>>& order,
                            const std::vector<AnsweredWord>& words) {
  const std::int64_t key[3] = {request.period, request.device, day};
  Text packed;
  {
    Statement select(db_,
                     "SELECT popularity FROM daily WHERE period = ? AND device = ? AND day = ?");
    if (!select.Ok()) return false;
    select.Bind(1, key[0]).Bind(2, key[1]).Bind(3, key[2]);
    if (select.NextRow()) packed = select.Bytes(0);
  }
  // The date's entries and the answer's, both in rising order of the numbers: merged, the
  // answer's replacing an entry of the same keyword (the last of a keyword given twice).
  std::vector<DayEntry> merged;
  merged.reserve(packed.size() / 3 + order.size());
  std::size_t next = 0;
  const auto takeAnswerUpTo = [&](std::int64_t id) {
    while (next < order.size() && order[next].first <= id) {
      const std::int64_t at = order[next].first;
      while (next + 1 < order.size() && order[next + 1].first == at) ++next;
      merged.push_back({at, words[order[next].second].metrics[kMetricPopularity]});
      ++next;
    }
  };
  Unpack(packed, [&](std::int64_t id, double popularity) {
    const std::size_t before = merged.size();
    takeAnswerUpTo(id);
    if (merged.size() == before || merged.back().id != id) merged.push_back({id, popularity});
  });
  takeAnswerUpTo(std::numeric_limits<std::int64_t>::max());
  Statement store(db_, "INSERT OR REPLACE INTO daily VALUES (?, ?, ?, ?)");
  return store.Ok() &&
         store.Bind(1, key[0]).Bind(2, key[1]).Bind(3, key[2]).Bind(4, Pack(merged)).Run();
}

std::string HistoryStore::Record(const AnsweredRequest& request,
                                 const std::vector<AnsweredWord>& words) {
  std::lock_guard lock(mutex_);
  if (!Ready()) return notReady_;
  LoadKeywordIds();
  if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
    return Failure("begin");
  }
  std::string failure;
  const std::size_t known = ids_.size();
  std::vector<Text> made;  // keywords numbered in this transaction
  const auto number = [&](const Text& keyword) {
    const std::int64_t id = KeywordId(keyword, true);
    if (ids_.size() > known + made.size()) made.push_back(keyword);
    return id;
  };
  const std::int64_t seed = number(request.seed);
  if (!insertRecord_->Ok() || seed == 0) failure = Failure("prepare");
  // The words in the order of their numbers, so that the records go into the file in key
  // order; a keyword given twice keeps its last figures.
  std::vector<std::pair<std::int64_t, std::size_t>> order;
  order.reserve(words.size());
  for (std::size_t i = 0; failure.empty() && i < words.size(); ++i) {
    if (words[i].keyword.empty()) continue;
    const std::int64_t id = number(words[i].keyword);
    if (id == 0) failure = Failure("keyword");
    order.emplace_back(id, i);
  }
  std::sort(order.begin(), order.end());
  const int day = DayNumber(request.endDate);
  Statement& insert = *insertRecord_;
  for (std::size_t k = 0; failure.empty() && k < order.size(); ++k) {
    const AnsweredWord& word = words[order[k].second];
    insert.Bind(1, std::int64_t{request.period}).Bind(2, std::int64_t{request.device});
    insert.Bind(3, std::int64_t{day}).Bind(4, order[k].first).Bind(5, seed);
    for (int m = 0; m < kMetricCount; ++m) {
      BindMetric(insert, 6 + m, word.metrics[static_cast<std::size_t>(m)],
                 kScale[static_cast<std::size_t>(m)]);
    }
    if (!insert.Run()) failure = Failure("insert");
  }
  if (failure.empty() && !order.empty() && !AddToDay(request, day, order, words)) {
    failure = Failure("insert");
  }
  if (failure.empty() && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
    failure = Failure("commit");
  }
  if (!failure.empty()) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    // The numbers given inside the transaction are gone with it.
    for (const Text& keyword : made) ids_.erase(keyword);
  }
  return failure;
}

std::vector<PopularitySeries> HistoryStore::Popularity(const std::vector<Text>& keywords,
                                                       int period, int device, int latestDates) {
  std::lock_guard lock(mutex_);
  std::vector<PopularitySeries> series(keywords.size());
  if (!Ready()) return series;
  LoadKeywordIds();
  // Where each recorded keyword stands in the list, by its number (numbers are dense).
  std::vector<std::int64_t> ids(keywords.size());
  std::int64_t highest = 0;
  for (std::size_t i = 0; i < keywords.size(); ++i) {
    if (const auto found = ids_.find(keywords[i]); found != ids_.end()) {
      ids[i] = found->second;
      highest = std::max(highest, found->second);
    }
  }
  std::vector<std::int32_t> slot(static_cast<std::size_t>(highest) + 1, -1);
  std::vector<std::pair<std::size_t, std::size_t>> repeated;  // (row, its first row)
  std::size_t listed = 0;                                     // distinct keywords recorded
  for (std::size_t i = 0; i < keywords.size(); ++i) {
    if (ids[i] == 0) continue;
    std::int32_t& at = slot[static_cast<std::size_t>(ids[i])];
    if (at >= 0) {
      repeated.emplace_back(i, static_cast<std::size_t>(at));
    } else {
      at = static_cast<std::int32_t>(i);
      ++listed;
    }
  }
  if (listed == 0) return series;
  const std::size_t room =
      latestDates > 0 ? static_cast<std::size_t>(latestDates) : Days(period, device).size();

  // Date by date, from the packed dates: the latest first when only the latest are wanted.
  Statement select(db_, latestDates > 0 ? "SELECT day, popularity FROM daily WHERE period = ? "
                                          "AND device = ? ORDER BY day DESC"
                                        : "SELECT day, popularity FROM daily WHERE period = ? "
                                          "AND device = ? ORDER BY day");
  if (!select.Ok()) return series;
  select.Bind(1, std::int64_t{period}).Bind(2, std::int64_t{device});
  int datesFound = 0;
  while (select.NextRow()) {
    const int day = static_cast<int>(select.Int(0));
    const Text packed = select.Bytes(1);
    bool any = false;
    Unpack(packed, [&](std::int64_t id, double popularity) {
      if (id <= 0 || id > highest) return;
      const std::int32_t at = slot[static_cast<std::size_t>(id)];
      if (at < 0) return;
      PopularitySeries& one = series[static_cast<std::size_t>(at)];
      if (one.days.empty()) {
        one.days.reserve(room);
        one.popularity.reserve(room);
      }
      one.days.push_back(day);
      one.popularity.push_back(popularity);
      any = true;
    });
    if (any && latestDates > 0 && ++datesFound == latestDates) break;
  }
  for (PopularitySeries& one : series) {
    if (latestDates > 0) {
      std::reverse(one.days.begin(), one.days.end());
      std::reverse(one.popularity.begin(), one.popularity.end());
    }
  }
  for (const auto& [row, first] : repeated) series[row] = series[first];
  return series;
}

std::vector<HistoryPoint> HistoryStore::Points(const Text& keyword, int period, int device) {
  std::lock_guard lock(mutex_);
  std::vector<HistoryPoint> points;
  if (!Ready()) return points;
  const std::int64_t id = KeywordId(keyword, false);
  if (id == 0) return points;
  Statement select(db_,
                   "SELECT m0, m1, m2, m3, m4, m5, m6, m7 FROM records "
                   "WHERE period = ? AND device = ? AND day = ? AND kw = ?");
  if (!select.Ok()) return points;
  for (const int day : Days(period, device)) {
    select.Bind(1, std::int64_t{period}).Bind(2, std::int64_t{device});
    select.Bind(3, std::int64_t{day}).Bind(4, id);
    if (select.NextRow()) {
      HistoryPoint& point = points.emplace_back();
      point.day = day;
      for (int m = 0; m < kMetricCount; ++m) {
        point.metrics[static_cast<std::size_t>(m)] =
            ReadMetric(select, m, kScale[static_cast<std::size_t>(m)]);
      }
    }
    select.Reset();
  }
  return points;
}

std::int64_t HistoryStore::RecordCount() {
  std::lock_guard lock(mutex_);
  if (!Ready()) return 0;
  Statement count(db_, "SELECT count(*) FROM records");
  return count.Ok() && count.NextRow() ? count.Int(0) : 0;
}

bool HistoryStore::Clear() {
  std::lock_guard lock(mutex_);
  if (!Ready()) return false;
  const bool cleared =
      sqlite3_exec(db_,
                   "BEGIN IMMEDIATE; DELETE FROM records; DELETE FROM daily; DELETE FROM keywords; "
                   "COMMIT",
                   nullptr, nullptr, nullptr) == SQLITE_OK;
  if (!cleared) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  ids_.clear();
  idsLoaded_ = false;
  return cleared && sqlite3_exec(db_, "VACUUM", nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool HistoryStore::Compact() {
  std::lock_guard lock(mutex_);
  if (!Ready()) return false;
  return sqlite3_exec(db_, "VACUUM; PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr) ==
         SQLITE_OK;
}

}  // namespace kwq
