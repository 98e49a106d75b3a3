#include "gui/controls/Progress.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

TFm_Progress* Fm_Progress = nullptr;

namespace {

constexpr int PumpIntervalMs = 40;

// Drops what the user does while pending events are processed inside long work; input aimed at
// the one window that may take it (the progress window with its 取消) goes through.
class UserInputDropper : public QObject {
 public:
  explicit UserInputDropper(QWidget* allowed = nullptr) : allowed_(allowed) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (allowed_) {
      // Input reaches the window system's window first, then the widget under it.
      const bool own = watched->isWidgetType()
                           ? (watched == allowed_ || allowed_->isAncestorOf(static_cast<QWidget*>(watched)))
                           : watched == static_cast<QObject*>(allowed_->windowHandle());
      if (own) return event->type() == QEvent::Close && event->spontaneous();
    }
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::Wheel:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::Shortcut:
      case QEvent::ContextMenu:
      case QEvent::InputMethod:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd:
      case QEvent::TouchCancel:
      case QEvent::TabletPress:
      case QEvent::TabletMove:
      case QEvent::TabletRelease:
      case QEvent::NonClientAreaMouseButtonPress:
      case QEvent::NonClientAreaMouseButtonRelease:
      case QEvent::NonClientAreaMouseButtonDblClick:
      case QEvent::DragEnter:
      case QEvent::DragMove:
      case QEvent::Drop:
        return true;
      case QEvent::Close:
        // The window manager's close button; the program's own closing is not spontaneous.
        return event->spontaneous();
      default:
        return false;
    }
  }

 private:
  QWidget* allowed_;
};

}  // namespace

void ProcessPaintEvents() {
  if (!QCoreApplication::instance()) return;
  UserInputDropper dropper;
  QCoreApplication::instance()->installEventFilter(&dropper);
  // User input is processed (and dropped) rather than excluded: excluded input would only wait
  // and reach the windows once the work is over.
  QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers | QEventLoop::X11ExcludeTimers);
  QCoreApplication::instance()->removeEventFilter(&dropper);
}

void TPaintPump::Pump() {
  if (last_.isValid() && last_.elapsed() < PumpIntervalMs) return;
  Flush();
}

void TPaintPump::Flush() {
  ProcessPaintEvents();
  last_.start();
}

TFm_Progress::TFm_Progress(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("Fm_Progress"));
  setFixedSize(377, 58);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addStretch(1);
  lblTip_ = new QLabel(this);
  lblTip_->setObjectName(QStringLiteral("lblTip"));
  lblTip_->setContentsMargins(8, 0, 8, 0);
  layout->addWidget(lblTip_);
  bar_ = new QProgressBar(this);
  bar_->setObjectName(QStringLiteral("ProgressBar1"));
  bar_->setFixedHeight(21);
  bar_->setRange(0, 0);
  bar_->setTextVisible(false);
  layout->addWidget(bar_);
  SetMaxValue(0);
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

void TFm_Progress::ShowCancel(std::function<void()> onCancel) {
  if (!btnCancel_) {
    btnCancel_ = new QPushButton(QStringLiteral("取消"), this);
    btnCancel_->setObjectName(QStringLiteral("Btn_Cancel"));
    auto* row = new QHBoxLayout;
    row->setContentsMargins(8, 0, 8, 4);
    row->addStretch();
    row->addWidget(btnCancel_);
    static_cast<QVBoxLayout*>(layout())->addLayout(row);
    connect(btnCancel_, &QPushButton::clicked, this, [this] {
      btnCancel_->setEnabled(false);
      if (onCancel_) onCancel_();
    });
  }
  onCancel_ = std::move(onCancel);
  btnCancel_->setEnabled(true);
  btnCancel_->show();
  setFixedSize(377, 58 + btnCancel_->sizeHint().height() + 8);
}

void TFm_Progress::SetBusy() { bar_->setRange(0, 0); }

TFm_Progress::~TFm_Progress() {
  if (Fm_Progress == this) Fm_Progress = nullptr;
}

void TFm_Progress::SetTitle(const QString& title) { setWindowTitle(title); }

void TFm_Progress::SetTip(const QString& tip) {
  tip_ = tip;
  lblTip_->setText(tip);
  if (isVisible()) lblTip_->repaint();
}

void TFm_Progress::SetMaxValue(int maxValue) {
  maxValue_ = maxValue;
  // A bar of range 0..0 would spin as busy; an empty maximum shows an empty bar instead.
  bar_->setRange(0, qMax(1, maxValue));
  bar_->setValue(qBound(0, progress_, bar_->maximum()));
}

void TFm_Progress::SetProgress(int progress) {
  progress_ = progress;
  bar_->setValue(qBound(0, progress, bar_->maximum()));
  pump_.Pump();
}

void ShowProgress(int maxValue, const QString& title, const QString& tip) {
  // One window at a time: a second call takes the open one over instead of leaving it behind.
  if (!Fm_Progress) Fm_Progress = new TFm_Progress();
  Fm_Progress->SetTitle(title);
  Fm_Progress->SetTip(tip);
  Fm_Progress->SetMaxValue(maxValue);
  Fm_Progress->SetProgress(0);
  Fm_Progress->show();
  Fm_Progress->raise();
  ProcessPaintEvents();
}

void HideProgress() {
  if (!Fm_Progress) return;
  TFm_Progress* window = Fm_Progress;
  Fm_Progress = nullptr;
  window->hide();
  delete window;
  // What the user did during the work's last stretch is dropped here, not delivered afterwards.
  ProcessPaintEvents();
}

namespace {

constexpr int BackgroundPollMs = 30;

// Waits for work on another thread: the progress window with 取消, which alone takes input, while
// the rest of the program paints but takes none.
void WaitWithProgress(const QString& title, BackgroundProgress& progress) {
  if (progress.Finished()) return;
  TProgressScope scope(0, title, progress.Tip());
  TFm_Progress* window = Fm_Progress;
  window->SetBusy();
  window->ShowCancel([&progress, window] {
    progress.Cancel();
    window->SetTip(QStringLiteral("正在取消..."));
  });
  UserInputDropper dropper(window);
  QCoreApplication::instance()->installEventFilter(&dropper);
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (progress.Finished()) {
      loop.quit();
      return;
    }
    const QString tip = progress.Tip();
    if (tip != window->Tip() && window->Tip() != QStringLiteral("正在取消...")) window->SetTip(tip);
  });
  poll.start(BackgroundPollMs);
  loop.exec();
  QCoreApplication::instance()->removeEventFilter(&dropper);
}

}  // namespace

void InstallBackgroundWaiter() { SetBackgroundWaiter(&WaitWithProgress); }
