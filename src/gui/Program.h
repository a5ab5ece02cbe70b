#pragma once
// The running program: its state, the result list, the main window and the workers, wired
// together. main() makes one; GUI tests make one per case with their own hosts and dialogs.

#include <QObject>
#include <QString>
#include <QTimer>
#include <filesystem>
#include <memory>

#include "app/RunLock.h"
#include "app/WakeSignal.h"
#include "gui/BackgroundSort.h"
#include "gui/DesktopServices.h"
#include "gui/Dialogs.h"
#include "gui/MainWindow.h"
#include "gui/MainWindowControls.h"
#include "gui/ResultListModel.h"
#include "gui/UiThread.h"
#include "gui/analysis/AnalysisTools.h"
#include "history/HistoryRecorder.h"
#include "history/HistoryStore.h"
#include "listtools/SelectionCommands.h"
#include "query/SearchContext.h"
#include "runs/RunTracker.h"
#include "session/CookieJar.h"
#include "signin/Session.h"
#include "store/ListKeeper.h"
#include "store/ListStore.h"

class QSystemTrayIcon;
#include "text/Codepage.h"
#include "undo/UndoHistory.h"

namespace kwq::gui {

class OpportunityWindow;
class TrendWindow;

// Pauses of a run that end early when the program closes.
class WakeSleeper : public Sleeper {
 public:
  explicit WakeSleeper(WakeSignal& wake) : wake_(wake) {}
  bool SleepFor(std::chrono::milliseconds duration) override { return wake_.SleepFor(duration); }

 private:
  WakeSignal& wake_;
};

// Checked once before the window opens: every text the program shows and writes passes
// through ICU's GBK converter. When it cannot be opened, says so in a message box and on
// stderr and returns false; main() then ends with a non-zero status.
bool CheckCodePageSupport(Dialogs& dialogs, const char* converter = kGbkConverterName);

struct ProgramOptions {
  Hosts hosts{};                 // the product's hosts unless a test points them elsewhere
  Dialogs* dialogs = nullptr;    // nullptr: the real message boxes and save dialog
  const Clock* clock = nullptr;  // nullptr: the system clock
  Sleeper* sleeper = nullptr;    // nullptr: sleeps that closing the window cuts short
  // Where the list is kept safe from crashes; empty: nowhere.
  std::filesystem::path listStoreFolder{};
  // Where the keyword history is kept (the same folder as the list, for the program);
  // empty: no history.
  std::filesystem::path historyFolder{};
  // The seller's own banned words; empty: none read, and edits last for this run only.
  std::filesystem::path bannedWordsFile{};
};

class Program {
 public:
  explicit Program(ProgramOptions options = {});
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  MainWindow& Window() { return window_; }
  // The keyword table, and the model the window shows it through.
  KeywordTable& Table() { return table_; }
  ResultListModel& List() { return model_; }
  // Column-title clicks: a large list's order is worked out off the UI thread.
  BackgroundSort& Sorter() { return sorter_; }
  // The program's wake-up: closing the program wakes every wait through it.
  WakeSignal& Wake() { return wake_; }
  SearchControl& Search() { return search_; }
  Session& UserSession() { return session_; }
  RangeCheck& Range() { return rangeCheck_; }
  MainWindowControls& Controls() { return controls_; }
  CookieJar& Cookies() { return cookies_; }
  SearchContext& Context() { return context_; }
  WorkerThreads& Workers() { return workers_; }
  UndoHistory& Undo() { return undo_; }
  AnalysisTools& Analysis() { return *analysis_; }
  RunTracker& Runs() { return tracker_; }
  UiThread& Ui() { return ui_; }
  // The keyword history; null when none is kept (none asked for, held by another copy).
  const std::shared_ptr<HistoryStore>& History() const { return history_; }
  // 关键词趋势; null until first opened.
  TrendWindow* Trend() const { return trend_; }
  // False when the list is not kept on disk (none asked for, held by another copy, broken).
  bool KeepsList() const { return keeper_ != nullptr; }
  // The last notice given at a run's end while the window was not active; "" before one.
  const QString& LastRunNotice() const { return lastRunNotice_; }

  // Once the window shows: says if a damaged store was set aside, offers back a list that
  // was neither exported nor cleared, and from then on keeps the list on disk. The stored
  // list is read off the UI thread and its rows go in a few thousand per turn of the event
  // loop, so the window answers throughout; Restoring() holds until the list is kept.
  void OfferStoredList();
  bool Restoring() const { return restoring_; }
  // Shows the run's progress and whether there are seeds to resume (also on a timer).
  void RefreshRunProgress();

  // Ends the program's work: wakes every wait, cancels transfers, waits for the workers
  // to finish, then releases the token and the request texts. Safe to call more than once.
  void Shutdown();

 private:
  void BindEvents();
  void ShowOpportunityMap();
  void OpenListStore(const std::filesystem::path& folder);
  void OfferLoadedList(StoredList stored);
  struct RestoredRows;
  void RestoreRows(const std::shared_ptr<RestoredRows>& restored);
  // Keeps the list on disk from now on; `savedRevision` is the list's revision that counts
  // as saved.
  void StartKeeping(std::uint64_t savedRevision);
  void OpenHistory(const std::filesystem::path& folder);
  void ShowTrend();
  // The history with the period and device now chosen in the window.
  RootHistory ChosenHistory();
  void OnRunEnded(RunEnd how, int rowsAdded);
  void ResumeUnfinished();
  void CheckBannedRows();

  WakeSignal wake_;
  SearchControl search_{wake_};
  RunLock filterLock_;  // one filter run at a time
  RangeCheck rangeCheck_;
  Session session_;
  CookieJar cookies_;
  QtDialogs realDialogs_;
  Dialogs& dialogs_;
  QObject uiContext_;  // the UI thread's end of calls carried from workers
  UiThread ui_;
  KeywordTable table_;
  ResultListModel model_;
  BackgroundSort sorter_{table_};
  MainWindow window_;
  MainWindowControls controls_;
  QtDesktopServices desktop_;
  WakeSleeper wakeSleeper_;
  WorkerThreads workers_;
  RunTracker tracker_;
  SearchContext context_;
  UndoHistory undo_;
  AnalysisTools* analysis_;                   // owned by the window
  OpportunityWindow* opportunity_ = nullptr;  // made on first use, a child of the window
  std::unique_ptr<ListStore> store_;
  std::unique_ptr<ListKeeper> keeper_;
  // Shared with the trend window's runs on the thread pool, which may outlive a close.
  std::shared_ptr<HistoryStore> history_;
  std::unique_ptr<HistoryRecorder> recorder_;
  QString historySetAsideNote_;
  TrendWindow* trend_ = nullptr;  // made on first use, a child of the window
  QString storeSetAsideNote_;
  QTimer progressTimer_;
  QSystemTrayIcon* tray_ = nullptr;
  QString lastRunNotice_;
  bool shutDown_ = false;
  bool offered_ = false;    // OfferStoredList has run
  bool restoring_ = false;  // the stored list is being read or put back
};

}  // namespace kwq::gui
