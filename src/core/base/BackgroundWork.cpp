/*
 * Runs a function on a new thread while the caller passes a progress view to the installed waiter,
 * if any, and then joins. One Work object serves both sides: the waiter polls Finished and Tip and
 * may call Cancel, while the function reads the atomic cancel flag and sets the tip under the
 * mutex.
 */
#include "core/base/BackgroundWork.h"

#include <QMutex>
#include <QMutexLocker>
#include <exception>
#include <thread>

namespace {

BackgroundWaiter& CurrentWaiter() {
  static BackgroundWaiter waiter;
  return waiter;
}

class Work final : public BackgroundProgress, public BackgroundTask {
 public:
  explicit Work(const QString& tip) : tip_(tip) {}

  bool Finished() const override { return finished_.load(); }
  QString Tip() const override {
    QMutexLocker lock(&mutex_);
    return tip_;
  }
  void Cancel() override { cancel_.store(true); }

  bool Cancelled() const override { return cancel_.load(); }
  const std::atomic<bool>& CancelFlag() const override { return cancel_; }
  void SetTip(const QString& tip) override {
    QMutexLocker lock(&mutex_);
    tip_ = tip;
  }

  void Run(const std::function<void(BackgroundTask&)>& work) {
    try {
      work(*this);
    } catch (...) {
      // The exception is caught here so it never leaves the thread, where it would end the
      // program; the caller rethrows it after the join.
      error_ = std::current_exception();
    }
    finished_.store(true);
  }
  std::exception_ptr Error() const { return error_; }

 private:
  mutable QMutex mutex_;
  QString tip_;
  std::atomic<bool> cancel_{false};
  std::atomic<bool> finished_{false};
  std::exception_ptr error_;
};

}  // namespace

BackgroundWaiter SetBackgroundWaiter(BackgroundWaiter waiter) {
  BackgroundWaiter previous = CurrentWaiter();
  CurrentWaiter() = std::move(waiter);
  return previous;
}

void RunInBackground(const QString& title, const QString& tip, const std::function<void(BackgroundTask& task)>& work) {
  Work state(tip);
  // The thread captures state and work by reference, and the join below keeps both alive until it
  // ends.
  std::thread worker([&state, &work] { state.Run(work); });
  if (CurrentWaiter()) CurrentWaiter()(title, state);
  // The waiter returns once the work finished; a plain wait (or a waiter that gave up) joins here.
  worker.join();
  if (state.Error()) std::rethrow_exception(state.Error());
}
