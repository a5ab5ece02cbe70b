#pragma once
// The main window's side of the engine: the reports of its commands (status line, message
// boxes), and the plain values its commands start with, read from the widgets. Callable
// from any thread: each widget is touched on the UI thread.

#include <QElapsedTimer>
#include <QTimer>
#include <string_view>

#include "app/Reporter.h"
#include "gui/ControlNames.h"
#include "listtools/KeywordFilter.h"
#include "query/QuerySettings.h"

namespace kwq {
class Session;
}

namespace kwq::gui {

class Dialogs;
class MainWindow;
class UiThread;

class MainWindowControls : public Reporter {
 public:
  MainWindowControls(MainWindow& window, UiThread& ui, Dialogs& dialogs);

  // The four selectors and the seed box, read in one go on the UI thread.
  SearchOrder ReadSearchOrder();
  // The filter panel's boxes, read in one go on the UI thread.
  FilterPanel ReadFilterPanel();
  // Shows the session's state as the sign-in button's caption.
  void ShowSession(const Session& session);

  // Does not wait for the UI thread: a search sets a text for every word. The label takes
  // every text in order but repaints at most every kStatusRepaintMs; the last text of a
  // burst is always painted. Any later call sees the text set.
  void SetStatusText(const Text& text) override;
  static constexpr int kStatusRepaintMs = 40;
  void ShowMessage(const Text& message) override;

  // A button's or label's caption (GBK).
  Text GetCaption(std::string_view control);

 private:
  // UI thread only.
  int ComboIndex(std::string_view control) const;
  bool Ticked(std::string_view control) const;
  // A box of several lines reads with CR LF between its lines.
  Text EditText(std::string_view control) const;
  void ShowStatus(const QString& text);

  MainWindow& window_;
  UiThread& ui_;
  Dialogs& dialogs_;
  QElapsedTimer sinceStatusPaint_;
  QTimer statusRepaint_;
};

}  // namespace kwq::gui
