#pragma once
// Waits for a condition while the UI thread handles events as the program's loop does:
// a worker's call is served as soon as it is posted, not at the next poll.

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <functional>

namespace kwq::gui {

inline bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 10000) {
  if (condition()) return true;
  QEventLoop loop;
  QTimer poll;
  poll.setInterval(1);
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (condition()) loop.quit();
  });
  QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
  poll.start();
  loop.exec();
  return condition();
}

}  // namespace kwq::gui
