#pragma once
// What the engine reads and writes on the main window, from any thread.

#include <QElapsedTimer>
#include <QTimer>

#include "app/WindowControls.h"

namespace kwq::gui {

class Dialogs;
class MainWindow;
class UiThread;

class MainWindowControls : public WindowControls {
 public:
  MainWindowControls(MainWindow& window, UiThread& ui, Dialogs& dialogs);

  int GetComboIndex(std::string_view control) override;
  bool IsTicked(std::string_view control) override;
  // A box of several lines reads with CR LF between its lines.
  Text GetEditText(std::string_view control) override;
  Text GetCaption(std::string_view control) override;
  void SetCaption(std::string_view control, const Text& caption) override;
  // Does not wait for the UI thread: a search sets a text for every word. The label takes
  // every text in order but repaints at most every kStatusRepaintMs; the last text of a
  // burst is always painted. Any later call sees the text set.
  void SetStatusText(const Text& text) override;
  static constexpr int kStatusRepaintMs = 40;
  void ShowMessage(const Text& message) override;

 private:
  MainWindow& window_;
  UiThread& ui_;
  Dialogs& dialogs_;
  void ShowStatus(const QString& text);  // UI thread
  QElapsedTimer sinceStatusPaint_;
  QTimer statusRepaint_;
};

}  // namespace kwq::gui
