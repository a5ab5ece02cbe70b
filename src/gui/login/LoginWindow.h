#pragma once
// The small window in which the seller signs in to the analytics portal. Its browser shows
// the portal; its confirm button takes the browser's sign-in over (ConfirmLogin).

#include <QDialog>
#include <atomic>
#include <thread>

#include "app/Hosts.h"
#include "app/Reporter.h"
#include "app/WorkerThreads.h"
#include "signin/SignIn.h"

class QPushButton;
class QWebEngineProfile;
class QWebEngineView;

namespace kwq::gui {

class LoginWindow : public QDialog {
  Q_OBJECT
 public:
  // `profile` must outlive the window; the browser reads and writes its cookies there,
  // and `cookies` is the store those cookies are read back from.
  LoginWindow(QWebEngineProfile* profile, Session& session, Reporter& reports, CookieStore& cookies,
              Hosts hosts, QWidget* parent = nullptr);
  ~LoginWindow() override;

  QWebEngineView* browser() const { return browser_; }
  QPushButton* confirmButton() const { return confirmButton_; }
  // How the confirmation's thread starts (tests put in one that fails).
  void SetThreadLauncher(ThreadLauncher launch) { launch_ = std::move(launch); }

 public slots:
  // Checks the sign-in on a worker thread; the button stays disabled until the result has
  // been applied, so a second press cannot start a second confirmation meanwhile.
  void ConfirmLogin();

 protected:
  // Esc belongs to the page (closing a suggestion list, say); the window closes by its frame.
  void keyPressEvent(QKeyEvent* event) override;

 signals:
  // Emitted on the UI thread once a confirmation's result has been applied.
  void confirmationFinished(bool accepted);

 private:
  void FinishConfirmation(const SignInResult& result);

  Session& session_;
  Reporter& reports_;
  CookieStore& cookies_;
  Hosts hosts_;
  QWebEngineView* browser_ = nullptr;
  QPushButton* confirmButton_ = nullptr;
  std::atomic<bool> cancel_{false};
  ThreadLauncher launch_ = LaunchThread;
  std::thread worker_;
};

}  // namespace kwq::gui
