#pragma once
// Long work on the main thread: the progress window, and the event pumping such work does. The
// pump lets painting through and nothing the user does: input that arrives meanwhile is dropped,
// not kept for later, so no second command can start while the work runs.

#include <QElapsedTimer>
#include <QString>
#include <QWidget>
#include <functional>

#include "core/base/BackgroundWork.h"

class QLabel;
class QProgressBar;
class QPushButton;

// Lets pending painting and window-system housekeeping run. Mouse, keyboard, wheel and touch input
// and the window manager's close are dropped; timers and socket notifiers wait.
void ProcessPaintEvents();

// Calls ProcessPaintEvents at most every few dozen milliseconds, so a loop may call Pump() once per
// record.
class TPaintPump {
 public:
  void Pump();
  // Pumps now (after a change that must be seen at once).
  void Flush();

 private:
  QElapsedTimer last_;
};

// The progress strip: a caption, a tip and a bar; always on top, no close button. One instance
// at a time, `Fm_Progress`, from ShowProgress to HideProgress.
class TFm_Progress : public QWidget {
  Q_OBJECT
 public:
  explicit TFm_Progress(QWidget* parent = nullptr);
  ~TFm_Progress() override;

  QString Title() const { return windowTitle(); }
  void SetTitle(const QString& title);
  QString Tip() const { return tip_; }
  // Shows the text above the bar at once.
  void SetTip(const QString& tip);
  int MaxValue() const { return maxValue_; }
  void SetMaxValue(int maxValue);
  int Progress() const { return progress_; }
  // Moves the bar and lets painting through (see ProcessPaintEvents).
  void SetProgress(int progress);
  // The bar shows work whose length is not known.
  void SetBusy();
  // Adds the button "取消" ("Btn_Cancel"); pressing it disables it and calls onCancel.
  void ShowCancel(std::function<void()> onCancel);

 private:
  QLabel* lblTip_;
  QProgressBar* bar_;
  QPushButton* btnCancel_ = nullptr;
  std::function<void()> onCancel_;
  QString tip_;
  int maxValue_ = 0;
  int progress_ = 0;
  TPaintPump pump_;
};

// The open progress window, or nullptr.
extern TFm_Progress* Fm_Progress;

// Shows the progress window (the open one again, when there is one) with the bar at 0 of
// `maxValue`, painted at once.
void ShowProgress(int maxValue, const QString& title, const QString& tip);
// Closes and frees the progress window; nothing when none is open.
void HideProgress();

// Installs the waiter of work in the background (core/base/BackgroundWork.h): the progress window
// with "取消", the only window that takes input until the work has ended.
void InstallBackgroundWaiter();

// Calls HideProgress when it goes, so a failure inside the work cannot leave the window behind.
class TProgressScope {
 public:
  TProgressScope(int maxValue, const QString& title, const QString& tip) { ShowProgress(maxValue, title, tip); }
  ~TProgressScope() { HideProgress(); }
  TProgressScope(const TProgressScope&) = delete;
  TProgressScope& operator=(const TProgressScope&) = delete;
};
