#pragma once
// Work that must not freeze the program (sending a mail, zipping a database) runs on a thread of
// its own while the main thread waits for it. The GUI installs a waiter that shows the progress
// window with a 取消 button and lets through only painting and that button; without one (tests,
// no window) the caller simply waits. The work reads the cancel flag and ends soon once it is set;
// it never shows a message box (it reports to the caller, which shows them afterwards).

#include <QString>
#include <atomic>
#include <functional>
#include <memory>

// What the waiting side sees of a running work: whether it ended, its current tip, and the flag
// that asks it to stop.
class BackgroundProgress {
 public:
  virtual ~BackgroundProgress() = default;
  virtual bool Finished() const = 0;
  virtual QString Tip() const = 0;
  virtual void Cancel() = 0;
};

// Shows the wait (title, the tip as it changes, 取消) until the work finished.
using BackgroundWaiter = std::function<void(const QString& title, BackgroundProgress& progress)>;
// Installs a waiter and returns the one it replaces; an empty one restores plain waiting.
BackgroundWaiter SetBackgroundWaiter(BackgroundWaiter waiter);

// What the work gets: the cancel flag, and a way to change the tip.
class BackgroundTask {
 public:
  virtual ~BackgroundTask() = default;
  virtual bool Cancelled() const = 0;
  virtual const std::atomic<bool>& CancelFlag() const = 0;
  virtual void SetTip(const QString& tip) = 0;
};

// Runs the work on a thread of its own and returns once it has ended. An exception the work raises
// is raised again here, on the caller's thread.
void RunInBackground(const QString& title, const QString& tip, const std::function<void(BackgroundTask& task)>& work);
