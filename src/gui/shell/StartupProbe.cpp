/*
 * When the probe variable is set, installs an application-wide event filter. The filter waits for
 * the first paint of the sign-in dialog, then prints the process's CPU time to standard error and
 * rejects the dialog.
 */
#include "gui/shell/StartupProbe.h"

#include <time.h>

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QTimer>
#include <cstdio>

namespace {

class StartupProbe : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint || done_ || watched->objectName() != QLatin1String("Fm_Login")) return false;
    auto* dialog = qobject_cast<QDialog*>(watched);
    if (!dialog) return false;
    // done_ makes the probe fire once, on the first matching paint.
    done_ = true;
    // After the paint has reached the screen.
    QTimer::singleShot(0, dialog, [dialog] {
      timespec cpu{};
      clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
      std::fprintf(stderr, "sign-in shown cpu_ms=%.1f\n", cpu.tv_sec * 1e3 + cpu.tv_nsec / 1e6);
      std::fflush(stderr);
      dialog->reject();
    });
    // The paint event itself is always passed on.
    return false;
  }

 private:
  bool done_ = false;
};

}  // namespace

void InstallStartupProbe() {
  if (qEnvironmentVariableIsEmpty("VARLO_STARTUP_PROBE")) return;
  qApp->installEventFilter(new StartupProbe(qApp));
}
