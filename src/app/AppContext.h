#pragma once
// Everything a command of the program works with, handed to the engine's routines.

#include "app/AnswerRecorder.h"
#include "app/AppState.h"
#include "app/Clock.h"
#include "app/DesktopServices.h"
#include "app/Hosts.h"
#include "app/ResultList.h"
#include "app/RunEvents.h"
#include "app/WindowControls.h"
#include "app/WorkerThreads.h"
#include "session/CookieStore.h"

namespace kwq {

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
  RunObserver* runs = nullptr;        // told of every search run's steps; may be none
  AnswerRecorder* answers = nullptr;  // keeps every related-word answer; may be none
};

}  // namespace kwq
