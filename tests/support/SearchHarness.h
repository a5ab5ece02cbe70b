#pragma once
// Everything a search run works with, as a signed-in seller left the window: delay 3 s,
// the first period, all devices, a token. The table is in memory; the pause after each seed
// is recorded and returns at once.

#include <string>

#include "CountingCookieStore.h"
#include "FakeClock.h"
#include "FakeDesktop.h"
#include "FakeSleeper.h"
#include "FakeWindow.h"
#include "app/KeywordTable.h"
#include "query/SearchContext.h"
#include "text/Codepage.h"

namespace kwq::test {

struct SearchHarness {
  explicit SearchHarness(const std::string& marketTrendHost, int timeoutSeconds = 5)
      : ctx{search,
            session,
            window.OrderSource(),
            list,
            window,
            cookies,
            clock,
            sleeper,
            workers,
            Hosts{"http://", marketTrendHost, "127.0.0.1:1", timeoutSeconds}} {
    window.SetDelay(0);   // 3 s
    window.SetPeriod(0);  // the last day
    window.SetDevice(0);  // all devices
    session.SignIn("tok");
  }
  ~SearchHarness() { workers.JoinAll(); }
  SearchHarness(const SearchHarness&) = delete;
  SearchHarness& operator=(const SearchHarness&) = delete;

  // The seed box, one keyword a line (UTF-8).
  void SetSeeds(const std::string& utf8) { window.SetSeeds(Gbk(utf8)); }

  FakeWindow window;
  FakeClock clock = FakeClock::At(2024, 3, 6);
  FakeSleeper sleeper;
  CountingCookieStore cookies;
  FakeDesktop desktop;
  WakeSignal wake;
  SearchControl search{wake};
  Session session;
  KeywordTable list;
  WorkerThreads workers;
  SearchContext ctx;
};

}  // namespace kwq::test
