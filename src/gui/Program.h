#pragma once
// The running program: its state, the result list, the main window and the workers, wired
// together. main() makes one; GUI tests make one per case with their own hosts and dialogs.

#include <QObject>

#include "app/AppContext.h"
#include "gui/DesktopServices.h"
#include "gui/Dialogs.h"
#include "gui/MainWindow.h"
#include "gui/ResultListModel.h"
#include "gui/UiThread.h"
#include "gui/MainWindowControls.h"
#include "gui/analysis/AnalysisTools.h"
#include "session/CookieJar.h"
#include "text/Codepage.h"

namespace kwq::gui {

class OpportunityWindow;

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
};

class Program {
 public:
  explicit Program(ProgramOptions options = {});
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  MainWindow& Window() { return window_; }
  ResultListModel& List() { return model_; }
  AppState& State() { return state_; }
  CookieJar& Cookies() { return cookies_; }
  AppContext& Context() { return context_; }
  WorkerThreads& Workers() { return workers_; }
  AnalysisTools& Analysis() { return *analysis_; }

  // Ends the program's work: wakes every wait, cancels transfers, waits for the workers
  // to finish, then releases the state's texts. Safe to call more than once.
  void Shutdown();

 private:
  void BindEvents();
  void ShowOpportunityMap();

  AppState state_;
  CookieJar cookies_;
  QtDialogs realDialogs_;
  Dialogs& dialogs_;
  QObject uiContext_;  // the UI thread's end of calls carried from workers
  UiThread ui_;
  ResultListModel model_;
  MainWindow window_;
  MainWindowControls controls_;
  QtDesktopServices desktop_;
  WakeSleeper wakeSleeper_;
  WorkerThreads workers_;
  AppContext context_;
  AnalysisTools* analysis_;  // owned by the window
  OpportunityWindow* opportunity_ = nullptr;  // made on first use, a child of the window
  bool shutDown_ = false;
};

}  // namespace kwq::gui
