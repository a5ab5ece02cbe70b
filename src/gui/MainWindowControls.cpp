/*
 * Reads the main window's widgets into plain values for the engine and carries the engine's
 * reports back to the window. Widgets are looked up by layout name and cast to the expected Qt
 * class, so a missing or differently typed control gives a neutral value or no action. Readers go
 * through UiThread::Call and need its answer, status texts are posted without waiting, and message
 * boxes hold up the calling worker until they are closed. The status line's timer and elapsed
 * clock are touched only inside UI thread calls.
 */
#include "gui/MainWindowControls.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "gui/Dialogs.h"
#include "gui/GuiText.h"
#include "gui/MainWindow.h"
#include "gui/UiThread.h"
#include "signin/Session.h"

namespace kwq::gui {

MainWindowControls::MainWindowControls(MainWindow& window, UiThread& ui, Dialogs& dialogs)
    : window_(window), ui_(ui), dialogs_(dialogs) {
  statusRepaint_.setSingleShot(true);
  QObject::connect(&statusRepaint_, &QTimer::timeout, [this] {
    if (QWidget* label = window_.Control(control::kStatusLine)) {
      label->setUpdatesEnabled(true);  // repaints it
      sinceStatusPaint_.start();
    }
  });
}

// Gives -1 both for a missing combo box and for one with nothing selected.
int MainWindowControls::ComboIndex(std::string_view control) const {
  const auto* combo = qobject_cast<QComboBox*>(window_.Control(control));
  return combo ? combo->currentIndex() : -1;
}

bool MainWindowControls::Ticked(std::string_view control) const {
  const auto* box = qobject_cast<QAbstractButton*>(window_.Control(control));
  return box != nullptr && box->isChecked();
}

Text MainWindowControls::EditText(std::string_view control) const {
  QWidget* widget = window_.Control(control);
  if (const auto* line = qobject_cast<QLineEdit*>(widget)) return ToText(line->text());
  if (const auto* lines = qobject_cast<QPlainTextEdit*>(widget)) {
    QString all = lines->toPlainText();
    // QPlainTextEdit separates lines with a bare LF, so "a\nb" becomes "a\r\nb"; a text without
    // line breaks is unchanged.
    all.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return ToText(all);
  }
  return {};
}

SearchOrder MainWindowControls::ReadSearchOrder() {
  // One call covers all five reads, so no UI event can change a control between them and the order
  // is a consistent snapshot.
  return ui_.Call(
      [&] {
        SearchOrder order;
        order.delayIndex = ComboIndex(control::kDelay);
        order.deviceIndex = ComboIndex(control::kDevice);
        order.periodIndex = ComboIndex(control::kPeriod);
        order.seedOnly = Ticked(control::kSeedOnly);
        order.seedText = EditText(control::kSeedKeywords);
        return order;
      },
      SearchOrder());
}

FilterPanel MainWindowControls::ReadFilterPanel() {
  return ui_.Call(
      [&] {
        FilterPanel panel;
        panel.minConversionRate = EditText(control::kMinConversion);
        panel.minSearchPopularity = EditText(control::kMinPopularity);
        panel.minClickPrice = EditText(control::kMinClickPrice);
        panel.maxClickPrice = EditText(control::kMaxClickPrice);
        panel.minKeywordLength = EditText(control::kMinLength);
        panel.maxKeywordLength = EditText(control::kMaxLength);
        panel.deletionWords = EditText(control::kDeletionWords);
        return panel;
      },
      FilterPanel());
}

void MainWindowControls::ShowSession(const Session& session) {
  const QString caption = ToQString(session.Caption());
  ui_.Call([&] {
    if (auto* button = qobject_cast<QAbstractButton*>(window_.Control(control::kSignIn))) {
      button->setText(caption);
    }
  });
}

Text MainWindowControls::GetCaption(std::string_view control) {
  const QString caption = ui_.Call(
      [&]() -> QString {
        QWidget* widget = window_.Control(control);
        if (const auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
        if (const auto* label = qobject_cast<QLabel*>(widget)) return label->text();
        return {};
      },
      QString());
  return ToText(caption);
}

void MainWindowControls::SetStatusText(const Text& text) {
  // The text is converted and captured by value, because the caller's reference may be gone by the
  // time the posted call runs.
  ui_.Post([this, text = ToQString(text)] { ShowStatus(text); });
}

void MainWindowControls::ShowStatus(const QString& text) {
  auto* label = qobject_cast<QLabel*>(window_.Control(control::kStatusLine));
  if (label == nullptr) return;
  // Within a repaint interval the text changes unpainted until the interval ends.
  if (sinceStatusPaint_.isValid() && sinceStatusPaint_.elapsed() < kStatusRepaintMs) {
    // With a paint at 0 ms, a text at 10 ms turns updates off and starts a 30 ms timer; one at 25
    // ms only replaces the text, and the timer paints it at 40 ms.
    if (!statusRepaint_.isActive()) {
      label->setUpdatesEnabled(false);
      statusRepaint_.start(kStatusRepaintMs - static_cast<int>(sinceStatusPaint_.elapsed()));
    }
  } else if (!statusRepaint_.isActive()) {
    sinceStatusPaint_.start();
  }
  label->setText(text);
}

void MainWindowControls::ShowMessage(const Text& message) {
  const QString text = ToQString(message);
  // The UI thread must not wait for a box that it has to serve itself, so it shows the message
  // directly.
  if (ui_.IsCurrent()) {
    dialogs_.ShowMessage(&window_, text);
    return;
  }
  // The box opens on the UI thread without blocking the window; this worker waits for it.
  ui_.StartAndWait([this, text](std::function<void()> done) {
    dialogs_.OpenMessage(&window_, text, std::move(done));
  });
}

}  // namespace kwq::gui
