#include "history/HistoryStore.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <system_error>

#include "store/StoreFile.h"

namespace kwq {

namespace fs = std::filesystem;

namespace {

constexpr int kFormat = 1;  // PRAGMA user_version of the tables below

// Records are keyed by what makes them one (keyword, period, device, date) and kept in that
// order without a row number: a keyword's records lie together, and a record costs only its
// own bytes. The metric columns have no type, so that a whole number stays one: SQLite then
// writes it in as few bytes as it needs (0 to 4 for most figures), a fraction as 8.
constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS keywords(id INTEGER PRIMARY KEY, keyword BLOB NOT NULL UNIQUE);
CREATE TABLE IF NOT EXISTS records(kw INTEGER NOT NULL, period INTEGER NOT NULL,
  device INTEGER NOT NULL, day INTEGER NOT NULL, seed INTEGER NOT NULL,
  m0, m1, m2, m3, m4, m5, m6, m7,
  PRIMARY KEY(kw, period, device, day)) WITHOUT ROWID;
PRAGMA user_version = 1;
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

// Opens the file and makes sure it is a history of ours in WAL mode; nullptr when it is not
// (not a database, damaged, another format) or cannot be opened. The records are not read
// through here: a history grows to hundreds of megabytes, and the program opens it at start.
sqlite3* OpenChecked(const fs::path& file) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.string().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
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
  if (!usable || (userVersion != 0 && userVersion != kFormat) ||
      sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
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

HistoryStore::~HistoryStore() {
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
  if (!make) return 0;
  Statement insert(db_, "INSERT INTO keywords(keyword) VALUES (?)");
  if (!insert.Ok() || !insert.Bind(1, keyword).Run()) return 0;
  const std::int64_t id = sqlite3_last_insert_rowid(db_);
  ids_.emplace(keyword, id);
  return id;
}

std::string HistoryStore::Record(const AnsweredRequest& request,
                                 const std::vector<AnsweredWord>& words) {
  std::lock_guard lock(mutex_);
  if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
    return Failure("begin");
  }
  std::string failure;
  {
    Statement insert(
        db_, "INSERT OR REPLACE INTO records VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const std::int64_t seed = KeywordId(request.seed, true);
    const int day = DayNumber(request.endDate);
    if (!insert.Ok() || seed == 0) failure = Failure("prepare");
    for (std::size_t i = 0; failure.empty() && i < words.size(); ++i) {
      const AnsweredWord& word = words[i];
      if (word.keyword.empty()) continue;
      const std::int64_t id = KeywordId(word.keyword, true);
      if (id == 0) {
        failure = Failure("keyword");
        break;
      }
      insert.Bind(1, id).Bind(2, std::int64_t{request.period});
      insert.Bind(3, std::int64_t{request.device}).Bind(4, std::int64_t{day}).Bind(5, seed);
      for (int m = 0; m < kMetricCount; ++m) {
        BindMetric(insert, 6 + m, word.metrics[static_cast<std::size_t>(m)],
                   kScale[static_cast<std::size_t>(m)]);
      }
      if (!insert.Run()) failure = Failure("insert");
    }
  }
  if (failure.empty() && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
    failure = Failure("commit");
  }
  if (!failure.empty()) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    idsLoaded_ = false;  // numbers given inside the transaction are gone with it
  }
  return failure;
}

std::vector<PopularitySeries> HistoryStore::Popularity(const std::vector<Text>& keywords,
                                                       int period, int device, int latest) {
  std::lock_guard lock(mutex_);
  std::vector<PopularitySeries> series(keywords.size());
  Statement select(db_, latest > 0 ? "SELECT day, m0 FROM records WHERE kw = ? AND period = ? "
                                     "AND device = ? ORDER BY day DESC LIMIT ?"
                                   : "SELECT day, m0 FROM records WHERE kw = ? AND period = ? "
                                     "AND device = ? ORDER BY day");
  if (!select.Ok()) return series;
  for (std::size_t i = 0; i < keywords.size(); ++i) {
    const std::int64_t id = KeywordId(keywords[i], false);
    if (id == 0) continue;
    select.Bind(1, id).Bind(2, std::int64_t{period}).Bind(3, std::int64_t{device});
    if (latest > 0) select.Bind(4, std::int64_t{latest});
    PopularitySeries& one = series[i];
    while (select.NextRow()) {
      one.days.push_back(static_cast<int>(select.Int(0)));
      one.popularity.push_back(ReadMetric(select, 1, kScale[kMetricPopularity]));
    }
    select.Reset();
    if (latest > 0) {
      std::reverse(one.days.begin(), one.days.end());
      std::reverse(one.popularity.begin(), one.popularity.end());
    }
  }
  return series;
}

std::vector<HistoryPoint> HistoryStore::Points(const Text& keyword, int period, int device) {
  std::lock_guard lock(mutex_);
  std::vector<HistoryPoint> points;
  const std::int64_t id = KeywordId(keyword, false);
  if (id == 0) return points;
  Statement select(db_,
                   "SELECT day, m0, m1, m2, m3, m4, m5, m6, m7 FROM records "
                   "WHERE kw = ? AND period = ? AND device = ? ORDER BY day");
  if (!select.Ok()) return points;
  select.Bind(1, id).Bind(2, std::int64_t{period}).Bind(3, std::int64_t{device});
  while (select.NextRow()) {
    HistoryPoint& point = points.emplace_back();
    point.day = static_cast<int>(select.Int(0));
    for (int m = 0; m < kMetricCount; ++m) {
      point.metrics[static_cast<std::size_t>(m)] =
          ReadMetric(select, 1 + m, kScale[static_cast<std::size_t>(m)]);
    }
  }
  return points;
}

std::int64_t HistoryStore::RecordCount() {
  std::lock_guard lock(mutex_);
  Statement count(db_, "SELECT count(*) FROM records");
  return count.Ok() && count.NextRow() ? count.Int(0) : 0;
}

bool HistoryStore::Clear() {
  std::lock_guard lock(mutex_);
  const bool cleared =
      sqlite3_exec(db_, "BEGIN IMMEDIATE; DELETE FROM records; DELETE FROM keywords; COMMIT",
                   nullptr, nullptr, nullptr) == SQLITE_OK;
  if (!cleared) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  ids_.clear();
  idsLoaded_ = false;
  return cleared && sqlite3_exec(db_, "VACUUM", nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool HistoryStore::Compact() {
  std::lock_guard lock(mutex_);
  return sqlite3_exec(db_, "VACUUM; PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr) ==
         SQLITE_OK;
}

}  // namespace kwq
