#pragma once
// Runs a piece of work on a thread of its own while the test's UI thread keeps handling
// events, as the program's workers do.

#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace kwq::gui {

// Returns true when the work finished within `limit`.
inline bool RunOnWorker(const std::function<void()>& work,
                        std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  std::atomic<bool> done{false};
  QEventLoop loop;
  std::thread worker([&] {
    work();
    done = true;
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  // An event loop that waits for events, as the program's does: a polling wait would
  // let each of the worker's calls sit until the next poll.
  QTimer::singleShot(limit, &loop, &QEventLoop::quit);
  loop.exec();
  const bool finished = done.load();
  if (!finished) {
    // Let it end anyway so that nothing refers to this frame afterwards.
    while (!done) QTest::qWait(10);
  }
  worker.join();
  return finished;
}

}  // namespace kwq::gui
