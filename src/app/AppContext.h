#pragma once
// Everything a command of the program works with, handed to the engine's routines.

#include "app/AppState.h"
#include "app/Clock.h"
#include "app/Desktop.h"
#include "app/ResultList.h"
#include "app/RunEvents.h"
#include "app/WindowControls.h"
#include "app/Workers.h"
#include "session/CookieStore.h"

namespace kwq {

// Where the program's requests go. The product's values are fixed; tests point them at
// servers on 127.0.0.1 (scheme "http://").
struct Hosts {
  Text scheme = "https://";
  Text marketTrendHost = "sycm.taobao.com/mc";
  Text analyticsPortalHost = "sycm.taobao.com";
  // How long a search request may wait for the service; below 1: HttpFetch's 30 s. Tests
  // shorten it to see a silent service give up in a second.
  int requestTimeoutSeconds = 0;
};

struct AppContext {
  AppState& state;
  ResultList& list;
  WindowControls& window;
  CookieStore& cookies;
  DesktopServices& desktop;
  const Clock& clock;
  Sleeper& sleeper;
  WorkerThreads& workers;
  Hosts hosts;
  RunObserver* runs = nullptr;  // told of every search run's steps; may be none
};

}  // namespace kwq
