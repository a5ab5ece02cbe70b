#pragma once
// Steps of the login tests that drive the real browser.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <memory>
#include <optional>

#include "gui/login/LoginWindow.h"

namespace kwq::gui {

inline constexpr int kBrowserWaitMs = 20000;  // generous: the machines are shared

// Waits until `script` evaluates to true in the login page; asks again after each answer.
inline bool WaitForScript(LoginWindow& window, const QString& script) {
  auto answer = std::make_shared<std::optional<bool>>();
  bool asked = false;
  return QTest::qWaitFor(
      [&] {
        if (answer->value_or(false)) return true;
        if (!asked || answer->has_value()) {
          asked = true;
          answer->reset();
          window.browser()->page()->runJavaScript(
              script, [answer](const QVariant& result) { *answer = result.toBool(); });
        }
        return false;
      },
      kBrowserWaitMs);
}

// Submits the portal's sign-in form inside the browser.
inline void SignInInBrowser(LoginWindow& window) {
  window.browser()->page()->runJavaScript(QStringLiteral("document.getElementById('f').submit()"));
}

// Presses the confirm button and waits for the result; nullopt on time-out.
inline std::optional<bool> Confirm(LoginWindow& window) {
  QSignalSpy finished(&window, &LoginWindow::confirmationFinished);
  QTest::mouseClick(window.confirmButton(), Qt::LeftButton);
  // The request runs off the UI thread: the button stays disabled until it is done.
  EXPECT_FALSE(window.confirmButton()->isEnabled());
  if (!finished.wait(kBrowserWaitMs)) return std::nullopt;
  return finished.at(0).at(0).toBool();
}

}  // namespace kwq::gui
