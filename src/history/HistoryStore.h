#pragma once
// The keyword history: every related-word answer a search received, one record per keyword,
// period, device and end date, kept across clearing the list, restarts and crashes. One
// SQLite file in WAL mode beside the list store, held by one copy of the program at a time.
// Holds only the public metrics of the answers: never a cookie, the token or a session value.

#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/AnswerRecorder.h"
#include "store/StoreFile.h"

namespace kwq {

// Days since 1970-01-01, the history's dates.
int DayNumber(const CalendarDate& date);
CalendarDate DateOfDay(int day);

// One record of a keyword: its date and metrics (kMissingMetric where the answer had none).
struct HistoryPoint {
  int day = 0;
  std::array<double, kMetricCount> metrics{};
};

// A keyword's 搜索人气 by date, oldest first.
struct PopularitySeries {
  std::vector<int> days;
  std::vector<double> popularity;  // kMissingMetric where the record has none
};

class HistoryStore {
 public:
  static constexpr const char* kFileName = "history.sqlite3";
  static constexpr const char* kLockName = "history.lock";

  enum class Outcome {
    kOpened,         // opened or made
    kSetAside,       // the file was damaged: moved aside, a fresh one made
    kHeldByAnother,  // another copy of the program holds it: none opened
    kUnavailable,    // the folder or file cannot be used: none opened
  };
  struct Opening {
    std::unique_ptr<HistoryStore> store;  // null unless kOpened or kSetAside
    Outcome outcome = Outcome::kUnavailable;
    std::string note;  // for the seller (UTF-8): what happened, when not kOpened
  };

  // Opens the store in `folder` (made when missing) and holds it until destroyed.
  static Opening Open(const std::filesystem::path& folder);

  ~HistoryStore();
  HistoryStore(const HistoryStore&) = delete;
  HistoryStore& operator=(const HistoryStore&) = delete;

  // Keeps the words of one answer in one transaction; a record already kept for the same
  // keyword, period, device and date is replaced. Empty on success, else the reason the
  // file gave (UTF-8); then nothing of this answer is kept.
  std::string Record(const AnsweredRequest& request, const std::vector<AnsweredWord>& words);

  // Each keyword's 搜索人气 by date for a period and device, in the order asked; a keyword
  // never recorded has an empty series. With `latestDates` > 0, only the records of the latest
  // that many dates on which any of the keywords was recorded (what the root change needs,
  // read far faster).
  std::vector<PopularitySeries> Popularity(const std::vector<Text>& keywords, int period,
                                           int device, int latestDates = 0);
  // Every record of one keyword for a period and device, oldest first.
  std::vector<HistoryPoint> Points(const Text& keyword, int period, int device);

  std::int64_t RecordCount();
  // Empties the store and gives its space back. False when that failed.
  bool Clear();
  // Gives free pages back to the file system.
  bool Compact();

 private:
  HistoryStore(sqlite3* db, int lockFd);
  // Under the lock, before any use: a file of the first format is rewritten into this one
  // (seconds for millions of records, once, on whichever thread uses the store first: never
  // at opening, which the program does at start), and the statements are prepared. False when
  // the file could not be rewritten (`notReady_` says why); then it is tried again at the next
  // use.
  bool Ready();
  // The keyword's number; 0 when it has none and `make` is false, or when it cannot be made.
  std::int64_t KeywordId(const Text& keyword, bool make);
  void LoadKeywordIds();
  std::string Failure(const char* what);
  // The dates recorded for a period and device, oldest first.
  std::vector<int> Days(int period, int device);
  // Adds an answer's popularity to its date's packed entries; `order` holds (number, index
  // into `words`) in rising order of the numbers.
  bool AddToDay(const AnsweredRequest& request, int day,
                const std::vector<std::pair<std::int64_t, std::size_t>>& order,
                const std::vector<AnsweredWord>& words);

  std::mutex mutex_;  // one use of the connection at a time: runs write, windows read
  sqlite3* db_;
  int lockFd_;
  // Prepared once, used for every answer: preparing costs more than a few inserts.
  std::unique_ptr<Statement> insertRecord_;
  std::unique_ptr<Statement> insertKeyword_;
  bool format1_ = false;  // not yet rewritten into the current format
  std::string notReady_;
  bool idsLoaded_ = false;
  std::unordered_map<Text, std::int64_t> ids_;  // every keyword's number, read once
};

}  // namespace kwq
