#pragma once
// The sign-in command of the main window and the browser set-up it needs.

#include "query/SearchContext.h"
#include "session/CookieJar.h"

class QWebEngineProfile;
class QWidget;

namespace kwq::gui {

class Program;

// Settings the browser needs before QApplication exists (shared OpenGL contexts).
void PrepareBrowserSupport();

// The login browser's profile, off the record: cookies and cache live in memory only, so
// every run of the program starts signed out. Made at the first call (starting the browser
// is slow, so not at program start), owned by `mainWindow` and mirrored into `jar`; later
// calls return the same profile, and a later login window finds the portal still signed in.
// Login windows, and with them their pages, must be gone before `mainWindow` is.
QWebEngineProfile* LoginProfile(QWidget* mainWindow, CookieJar& jar);

// Shows the login window modally and returns once it is closed; usable any number of
// times. The browser keeps its cookies in LoginProfile(mainWindow, jar); the sign-in and
// the searches read them from `jar`.
void OpenLoginWindow(QWidget* mainWindow, SearchContext& context, CookieJar& jar);

// Binds the main window's sign-in button (按钮2) to OpenLoginWindow.
void ConnectSignIn(Program& program);

}  // namespace kwq::gui
