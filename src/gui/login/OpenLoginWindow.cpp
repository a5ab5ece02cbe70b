#include "gui/login/OpenLoginWindow.h"

#include <QCoreApplication>
#include <QWebEngineProfile>
#include <QWidget>
#include <cstdio>

#include "gui/Program.h"
#include "gui/login/BrowserCookieStore.h"
#include "gui/login/LoginWindow.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace kwq::gui {

namespace {

// The browser refuses to start its sandbox as root (containers); rather than
// failing to sign in, the program then runs it without the sandbox and says so. Every other
// user keeps the sandbox. Read when the browser starts, so setting it here is in time.
void AllowBrowserForRoot() {
#ifndef _WIN32
  static bool checked = false;
  if (checked) return;
  checked = true;
  if (geteuid() != 0 || qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) return;
  qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  std::fputs("kwquery: running as root, the login browser starts without its sandbox\n", stderr);
#endif
}

}  // namespace

QWebEngineProfile* LoginProfile(QWidget* mainWindow, CookieJar& jar) {
  const QString name = QStringLiteral("loginProfile");
  auto* profile = mainWindow->findChild<QWebEngineProfile*>(name, Qt::FindDirectChildrenOnly);
  if (profile != nullptr) return profile;
  AllowBrowserForRoot();
  profile = new QWebEngineProfile(mainWindow);
  profile->setObjectName(name);
  new BrowserCookieStore(profile->cookieStore(), jar, profile);
  return profile;
}

void PrepareBrowserSupport() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); }

void OpenLoginWindow(QWidget* mainWindow, SearchContext& context, CookieJar& jar) {
  LoginWindow window(LoginProfile(mainWindow, jar), context.session, context.reports, jar,
                     context.hosts, mainWindow);
  window.exec();
}

void ConnectSignIn(Program& program) {
  MainWindow& window = program.Window();
  QObject::connect(&window, &MainWindow::signInRequested, &window, [&program] {
    OpenLoginWindow(&program.Window(), program.Context(), program.Cookies());
  });
}

}  // namespace kwq::gui
