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

int MainWindowControls::GetComboIndex(std::string_view control) {
  return ui_.Call(
      [&] {
        const auto* combo = qobject_cast<QComboBox*>(window_.Control(control));
        return combo ? combo->currentIndex() : -1;
      },
      -1);
}

bool MainWindowControls::IsTicked(std::string_view control) {
  return ui_.Call(
      [&] {
        const auto* box = qobject_cast<QAbstractButton*>(window_.Control(control));
        return box != nullptr && box->isChecked();
      },
      false);
}

Text MainWindowControls::GetEditText(std::string_view control) {
  const QString text = ui_.Call(
      [&]() -> QString {
        QWidget* widget = window_.Control(control);
        if (const auto* line = qobject_cast<QLineEdit*>(widget)) return line->text();
        if (const auto* lines = qobject_cast<QPlainTextEdit*>(widget)) {
          QString all = lines->toPlainText();
          all.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
          return all;
        }
        return {};
      },
      QString());
  return ToText(text);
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

void MainWindowControls::SetCaption(std::string_view control, const Text& caption) {
  const QString text = ToQString(caption);
  ui_.Call([&] {
    QWidget* widget = window_.Control(control);
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      button->setText(text);
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
      label->setText(text);
    }
  });
}

void MainWindowControls::SetStatusText(const Text& text) {
  ui_.Post([this, text = ToQString(text)] { ShowStatus(text); });
}

void MainWindowControls::ShowStatus(const QString& text) {
  auto* label = qobject_cast<QLabel*>(window_.Control(control::kStatusLine));
  if (label == nullptr) return;
  // Within a repaint interval the text changes unpainted until the interval ends.
  if (sinceStatusPaint_.isValid() && sinceStatusPaint_.elapsed() < kStatusRepaintMs) {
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
