// A search that keeps its list in the store, as the program does, for CrashRecoveryTest.
//   list_crash_child PORT run SEEDS   searches SEEDS (separated by ","); the test kills it
//   list_crash_child PORT resume      offers the stored rows back ("offer N" on stdout),
//                                     restores them, resumes the seeds left, prints the list
// The store lives in the XDG data folder the test sets.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "CountingCookieStore.h"
#include "FakeClock.h"
#include "FakeDesktop.h"
#include "FakeSleeper.h"
#include "FakeWindow.h"
#include "app/KeywordTable.h"
#include "query/QueryWorker.h"
#include "runs/RunTracker.h"
#include "store/DataFolder.h"
#include "store/ListKeeper.h"
#include "text/Codepage.h"

namespace kwq {
namespace {

using test::CountingCookieStore;
using test::FakeClock;
using test::FakeDesktop;
using test::FakeSleeper;
using test::FakeWindow;

// "a,b" -> the seed box's "a\r\nb".
Text Seeds(const std::string& list) {
  Text lines;
  for (char c : list) lines += c == ',' ? Text("\r\n") : Text(1, c);
  return lines;
}

int Main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string port = argv[1];
  const std::string mode = argv[2];

  auto opening = ListStore::Open(ProgramDataFolder());
  if (!opening.store) {
    std::fprintf(stderr, "%s\n", opening.note.c_str());
    return 3;
  }
  ListStore& store = *opening.store;

  FakeWindow window;
  window.SetDelay(0);
  window.SetPeriod(0);
  window.SetDevice(0);
  FakeClock clock = FakeClock::At(2024, 3, 6);
  FakeSleeper sleeper;
  CountingCookieStore cookies;
  FakeDesktop desktop;
  WakeSignal wake;
  SearchControl search{wake};
  Session session;
  session.SignIn("tok");
  KeywordTable list;
  WorkerThreads workers;
  RunTracker tracker(clock);
  SearchContext ctx{search,
                    session,
                    window.OrderSource(),
                    list,
                    window,
                    cookies,
                    clock,
                    sleeper,
                    workers,
                    Hosts{"http://", "127.0.0.1:" + port + "/mc", "127.0.0.1:1"},
                    &tracker};

  if (mode == "resume") {
    StoredList stored = store.Load();
    const bool offer = !stored.saved && !stored.rows.empty();
    std::printf("offer %zu\n", offer ? stored.rows.size() : std::size_t{0});
    if (!offer) return 4;
    for (int column = 0; column < kColumnCount; ++column) {
      list.SetColumnTitle(column, stored.titles[column]);
    }
    for (const ListRow& row : stored.rows) {
      list.SetCheckState(list.AppendFullRow(row.cells), row.checkState);
    }
    tracker.RestoreUnfinished(std::move(stored.unfinished));
  } else {
    store.Erase();
  }

  ListKeeper keeper(store, list, [&] { return tracker.Unfinished(); });
  tracker.onSeedDone = [&] { keeper.WriteNow(); };
  keeper.Start();

  if (mode == "run") {
    if (argc < 4) return 2;
    window.SetSeeds(Seeds(argv[3]));
    StartSearch(ctx);
  } else {
    StartUnfinishedSearch(ctx, tracker.TakeUnfinished());
  }
  workers.JoinAll();
  for (const ListRow& row : list.ReadRows()) {
    std::printf("row %s %s %d\n", row.cells[kColNumber].c_str(),
                GbkToUtf8(row.cells[kColKeyword]).c_str(), row.checkState);
  }
  std::fflush(stdout);
  return 0;
}

}  // namespace
}  // namespace kwq

int main(int argc, char** argv) { return kwq::Main(argc, argv); }
