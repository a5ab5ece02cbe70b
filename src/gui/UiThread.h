#pragma once
// Carries calls from worker threads to the UI thread and waits until they have run.
//
// A call from the UI thread runs directly. From a worker it is posted to the UI thread's
// event loop and the worker waits. The wait also ends when the program is closing (the
// UI thread then joins the workers and no longer runs events), and the call returns the
// fallback its caller named: that is why this does not use Qt::BlockingQueuedConnection.

#include <QObject>
#include <atomic>
#include <functional>
#include <optional>
#include <type_traits>

#include "app/WakeSignal.h"

namespace kwq::gui {

class UiThread {
 public:
  // `context` lives on the UI thread and outlives every worker that calls through this.
  UiThread(QObject* context, const WakeSignal& wake);

  bool IsCurrent() const;
  bool Closing() const { return wake_.Closing(); }

  // Runs `work` on the UI thread and waits until it has run. Once the program is closing,
  // work from a worker is dropped.
  template <class F>
  void Call(F&& work) {
    static_assert(std::is_void_v<std::invoke_result_t<F&>>,
                  "a call with a result names the value it gives when the program closes");
    if (IsCurrent()) {
      work();
      return;
    }
    RunAndWait([&] { work(); });
  }

  // The same for work with a result: `fallback` when the program closes first. Each caller
  // picks a value that means "nothing" for its result (-1 for a row, an empty text), never
  // one that could be taken for a real answer.
  template <class F>
  auto Call(F&& work, std::invoke_result_t<F&> fallback) -> std::invoke_result_t<F&> {
    if (IsCurrent()) return work();
    std::optional<std::invoke_result_t<F&>> result;
    RunAndWait([&] { result.emplace(work()); });
    if (result) return std::move(*result);
    return fallback;
  }

  // Runs `work` on the UI thread without waiting for it; in the caller's order with every
  // other call carried there. Dropped when the program is closing. On the UI thread `work`
  // runs directly.
  void Post(std::function<void()> work);

  // For workers: runs `start` on the UI thread and waits until it has called the `done`
  // it is given, or the program closes. `start` owns its data: it may run after the
  // caller gave up. On the UI thread `start` runs directly and nothing waits.
  void StartAndWait(std::function<void(std::function<void()> done)> start);
  // Workers inside Call or StartAndWait from another thread right now: posted, not yet back.
  int WaitingCallers() const { return waiting_.load(); }

 private:
  void RunAndWait(const std::function<void()>& work);

  QObject* context_;
  const WakeSignal& wake_;
  std::atomic<int> waiting_{0};
};

}  // namespace kwq::gui
