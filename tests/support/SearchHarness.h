#pragma once
// Everything a search run works with, as a signed-in seller left the window: delay 3 s,
// the first period, all devices, a token. The table is in memory; the pause after each seed
// is recorded and returns at once.

#include <string>

#include "CountingCookieStore.h"
#include "FakeClock.h"
#include "FakeDesktop.h"
#include "FakeSleeper.h"
#include "FakeWindowControls.h"
#include "app/AppContext.h"
#include "app/MemoryResultList.h"
#include "text/Codepage.h"

namespace kwq::test {

struct SearchHarness {
  explicit SearchHarness(const std::string& marketTrendHost, int timeoutSeconds = 5)
      : ctx{state,   list,    window,
            cookies, desktop, clock,
            sleeper, workers, Hosts{"http://", marketTrendHost, "127.0.0.1:1", timeoutSeconds}} {
    window.SetCaption(control::kSignIn, Gbk("登录成功"));
    window.SetComboIndex(control::kDelay, 0);   // 3 s
    window.SetComboIndex(control::kPeriod, 0);  // the last day
    window.SetComboIndex(control::kDevice, 0);  // all devices
    state.token.Set("tok");
  }
  ~SearchHarness() { workers.JoinAll(); }
  SearchHarness(const SearchHarness&) = delete;
  SearchHarness& operator=(const SearchHarness&) = delete;

  // The seed box, one keyword a line (UTF-8).
  void SetSeeds(const std::string& utf8) { window.SetEditText(control::kSeedKeywords, Gbk(utf8)); }

  FakeWindowControls window;
  FakeClock clock = FakeClock::At(2024, 3, 6);
  FakeSleeper sleeper;
  CountingCookieStore cookies;
  FakeDesktop desktop;
  AppState state;
  MemoryResultList list;
  WorkerThreads workers;
  AppContext ctx;
};

}  // namespace kwq::test
