#include "gui/login/LoginWindow.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <system_error>

namespace kwq::gui {

namespace {
// Names from the window layout, kept as object names and accessible descriptions so that
// tests and accessibility tools find each control.
void Name(QWidget* widget, const QString& name) {
  widget->setObjectName(name);
  widget->setAccessibleDescription(name);
}

QUrl StartAddress(const Hosts& hosts) {
  return QUrl(QString::fromStdString(hosts.scheme + hosts.analyticsPortalHost));
}
}  // namespace

LoginWindow::LoginWindow(QWebEngineProfile* profile, Session& session, Reporter& reports,
                         CookieStore& cookies, Hosts hosts, QWidget* parent)
    : QDialog(parent),
      session_(session),
      reports_(reports),
      cookies_(cookies),
      hosts_(std::move(hosts)) {
  setObjectName(QStringLiteral("LoginWindow"));
  setWindowTitle(QString());
  setFixedSize(888, 433);
  move(50, 50);

  // The browser is larger than the window and starts above and left of it: the window shows
  // the page from 352 pixels in and 96 down, and the button sits below the visible part.
  browser_ = new QWebEngineView(this);
  Name(browser_, QStringLiteral("超文本浏览框1"));
  browser_->setPage(new QWebEnginePage(profile, browser_));
  browser_->setGeometry(-352, -96, 1224, 440);
  browser_->setUrl(StartAddress(hosts_));

  confirmButton_ = new QPushButton(QStringLiteral("确认登录以后点我"), this);
  Name(confirmButton_, QStringLiteral("按钮1"));
  confirmButton_->setGeometry(281, 353, 312, 40);
  confirmButton_->setAutoDefault(false);
  connect(confirmButton_, &QPushButton::clicked, this, &LoginWindow::ConfirmLogin);
}

LoginWindow::~LoginWindow() {
  // Closing during a confirmation aborts its request; its result is then dropped (the
  // event carrying it dies with this object).
  cancel_ = true;
  if (worker_.joinable()) worker_.join();
  // The page goes before the profile, which outlives this window.
  delete browser_;
}

void LoginWindow::ConfirmLogin() {
  if (worker_.joinable()) return;
  confirmButton_->setEnabled(false);
  try {
    worker_ = launch_([this] {
      SignInResult result = FetchSignIn(cookies_, hosts_, &cancel_);
      QMetaObject::invokeMethod(
          this, [this, result = std::move(result)] { FinishConfirmation(result); },
          Qt::QueuedConnection);
    });
  } catch (const std::system_error&) {
    // No thread to check the sign-in on: say so and let the seller try again.
    confirmButton_->setEnabled(true);
    reports_.ShowMessage(Gbk(kThreadStartFailedMessage));
  }
}

void LoginWindow::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Cancel)) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void LoginWindow::FinishConfirmation(const SignInResult& result) {
  // The worker has posted its result as its last act, so this join returns at once.
  worker_.join();
  const bool accepted = ApplySignIn(result, session_, reports_);
  confirmButton_->setEnabled(true);
  emit confirmationFinished(accepted);
  if (accepted) accept();
}

}  // namespace kwq::gui
