// The kwquery program: the main window and its message loop.

#include <QApplication>

#include "gui/Program.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  kwq::gui::Program program;

  // ---- Sign-in: the login window is hooked up to the main window's 按钮2 here. ----
  // program.Window() emits signInRequested() at each click on 按钮2.
  // ---- end of the sign-in hook ----

  program.Window().show();
  app.exec();
  program.Shutdown();
  return 0;
}
