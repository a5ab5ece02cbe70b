#pragma once
// Everything a search run works with, handed to it by the program.

#include "app/AnswerRecorder.h"
#include "app/Clock.h"
#include "app/Hosts.h"
#include "app/Reporter.h"
#include "app/RowSink.h"
#include "app/RunEvents.h"
#include "app/WorkerThreads.h"
#include "query/QuerySettings.h"
#include "query/SearchControl.h"
#include "session/CookieStore.h"
#include "signin/Session.h"

namespace kwq {

struct SearchContext {
  SearchControl& control;
  Session& session;
  SearchOrderSource order;  // the window's choices, asked for when a run starts
  RowSink& rows;            // where the run puts its rows
  Reporter& reports;
  CookieStore& cookies;
  const Clock& clock;
  Sleeper& sleeper;
  WorkerThreads& workers;
  Hosts hosts;
  RunObserver* runs = nullptr;        // told of every search run's steps; may be none
  AnswerRecorder* answers = nullptr;  // keeps every related-word answer; may be none
};

}  // namespace kwq
