#include "gui/UiThread.h"

#include <QThread>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace kwq::gui {

namespace {

// One posted call. `abandoned` tells the UI side that the caller stopped waiting, so
// whatever it referenced on the caller's stack is gone.
struct PendingCall {
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  bool abandoned = false;
};

// Closing is a flag the waiter polls: WakeSignal's own condition is not ours to wait on.
constexpr std::chrono::milliseconds kClosingPoll{20};

void WaitUntilDone(PendingCall& call, const WakeSignal& wake) {
  std::unique_lock lock(call.mutex);
  while (!call.done) {
    if (wake.Closing()) {
      call.abandoned = true;
      return;
    }
    call.finished.wait_for(lock, kClosingPoll);
  }
}

}  // namespace

UiThread::UiThread(QObject* context, const WakeSignal& wake) : context_(context), wake_(wake) {}

bool UiThread::IsCurrent() const {
  return context_ == nullptr || QThread::currentThread() == context_->thread();
}

void UiThread::RunAndWait(const std::function<void()>& work) {
  if (wake_.Closing() || context_ == nullptr) return;
  auto call = std::make_shared<PendingCall>();
  waiting_.fetch_add(1);  // before the post: whoever sees the call run sees its caller waiting
  // The lock is held while `work` runs, so the caller cannot give up halfway through.
  QMetaObject::invokeMethod(
      context_,
      [call, &work] {
        std::lock_guard lock(call->mutex);
        if (call->abandoned) return;
        work();
        call->done = true;
        call->finished.notify_all();
      },
      Qt::QueuedConnection);
  WaitUntilDone(*call, wake_);
  waiting_.fetch_sub(1);
}

void UiThread::Post(std::function<void()> work) {
  if (IsCurrent()) {
    work();
    return;
  }
  if (wake_.Closing() || context_ == nullptr) return;
  QMetaObject::invokeMethod(
      context_,
      [this, work = std::move(work)] {
        if (!wake_.Closing()) work();
      },
      Qt::QueuedConnection);
}

void UiThread::StartAndWait(std::function<void(std::function<void()> done)> start) {
  if (IsCurrent()) {
    start([] {});
    return;
  }
  if (wake_.Closing() || context_ == nullptr) return;
  auto call = std::make_shared<PendingCall>();
  waiting_.fetch_add(1);
  QMetaObject::invokeMethod(
      context_,
      [call, start = std::move(start)] {
        {
          std::lock_guard lock(call->mutex);
          if (call->abandoned) return;
        }
        start([call] {
          std::lock_guard lock(call->mutex);
          call->done = true;
          call->finished.notify_all();
        });
      },
      Qt::QueuedConnection);
  WaitUntilDone(*call, wake_);
  waiting_.fetch_sub(1);
}

}  // namespace kwq::gui
