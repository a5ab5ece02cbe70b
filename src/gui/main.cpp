// The kwquery program: the main window and its message loop.

#include <QApplication>

#include "banned/CustomWords.h"
#include "gui/Dialogs.h"
#include "gui/Program.h"
#include "gui/login/OpenLoginWindow.h"
#include "store/DataFolder.h"

int main(int argc, char* argv[]) {
  // ---- Sign-in, before the application exists: the browser's own settings go here. ----
  kwq::gui::PrepareBrowserSupport();
  // ---- end ----

  QApplication app(argc, argv);
  // The desktop finds the menu entry, icon and task-bar name by these. Copies may run side by
  // side: no single-copy check; only the list store is held by the first copy.
  QApplication::setApplicationName(QStringLiteral("kwquery"));
  QApplication::setApplicationDisplayName(QStringLiteral("市场行情关键词查询"));
  QGuiApplication::setDesktopFileName(QStringLiteral("org.kwquery.kwquery"));
  kwq::gui::QtDialogs dialogs;
  if (!kwq::gui::CheckCodePageSupport(dialogs)) return 2;
  // The list is kept safe from crashes in the user's data folder.
  kwq::gui::Program program(kwq::gui::ProgramOptions{.listStoreFolder = kwq::ProgramDataFolder(),
                                                     .historyFolder = kwq::ProgramDataFolder(),
                                                     .bannedWordsFile = kwq::CustomWordsPath()});

  // ---- Sign-in: the login window is hooked up to the main window's 按钮2 here. ----
  // program.Window() emits signInRequested() at each click on 按钮2; the sign-in goes to
  // program.UserSession() (按钮2's caption shows it), and the browser's cookies go into
  // program.Cookies().
  kwq::gui::ConnectSignIn(program);
  // ---- end of the sign-in hook ----

  program.Window().show();
  program.OfferStoredList();
  QApplication::exec();
  // The window is closed: runs end, workers are joined, then everything is torn down.
  program.Shutdown();
  return 0;
}
