#include "platform/WorkbookHelper.h"

#include <sys/resource.h>

#include <algorithm>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>

#include "platform/WorkbookChannel.h"

namespace {

constexpr int PollMs = 40;

const QString DamagedText = QStringLiteral("工作簿已损坏");

QString& HelperOverride() {
  static QString program;
  return program;
}

WorkbookReadResult Failure(const QString& reason) {
  WorkbookReadResult result;
  result.error = reason;
  return result;
}

void EndHelper(QProcess& process) {
  process.kill();
  process.waitForFinished(-1);
}

}  // namespace

QString WorkbookHelperProgram() {
  if (!HelperOverride().isEmpty()) return HelperOverride();
  return QCoreApplication::applicationDirPath() + QStringLiteral("/WorkbookReader");
}

QString SetWorkbookHelperProgram(const QString& program) {
  const QString previous = WorkbookHelperProgram();
  HelperOverride() = program;
  return previous;
}

WorkbookReadResult ReadWorkbookApart(const QString& fileName, const WorkbookLimits& limits,
                                     const std::function<bool()>& keepWaiting) {
  const QString program = WorkbookHelperProgram();
  if (!QFileInfo(program).isExecutable())
    return Failure(QStringLiteral("缺少读取Excel文件的程序%1").arg(QFileInfo(program).fileName()));

  QProcess process;
  process.setProgram(program);
  process.setArguments(WorkbookHelperArguments(fileName, limits));
  process.setStandardInputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  // Set in the child between fork and exec: only calls that are safe there.
  const rlim_t memory = limits.maxMemoryBytes > 0 ? static_cast<rlim_t>(limits.maxMemoryBytes) : RLIM_INFINITY;
  const rlim_t seconds = static_cast<rlim_t>(std::max(limits.maxSeconds, 0)) + 5;
  process.setChildProcessModifier([memory, seconds] {
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    const rlimit addressSpace{memory, memory};
    setrlimit(RLIMIT_AS, &addressSpace);
    // A backstop: the wall-clock limit below ends the helper first.
    const rlimit cpu{seconds, seconds};
    setrlimit(RLIMIT_CPU, &cpu);
  });
  process.start(QIODevice::ReadOnly);
  if (!process.waitForStarted(-1))
    return Failure(QStringLiteral("读取Excel文件的程序无法启动（%1）").arg(process.errorString()));

  const QDeadlineTimer deadline(qint64(std::max(limits.maxSeconds, 0)) * 1000);
  QByteArray answer;
  for (;;) {
    // In short steps also without a caller to paint: a helper that floods its output is stopped at
    // the output limit, not after it filled memory until the deadline.
    const bool finished = process.waitForFinished(int(std::clamp<qint64>(deadline.remainingTime(), 1, PollMs)));
    answer += process.readAllStandardOutput();
    // The answer cannot rightly be larger than what the helper may hold.
    if (answer.size() > limits.maxMemoryBytes) {
      EndHelper(process);
      return Failure(QStringLiteral("工作簿过大"));
    }
    if (finished || process.state() == QProcess::NotRunning) break;
    if (deadline.hasExpired()) {
      EndHelper(process);
      return Failure(QStringLiteral("读取工作簿超过%1秒,已停止（工作簿过大或已损坏）").arg(limits.maxSeconds));
    }
    if (keepWaiting && !keepWaiting()) {
      EndHelper(process);
      WorkbookReadResult stopped;
      stopped.cancelled = true;
      return stopped;
    }
  }
  answer += process.readAllStandardOutput();
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) return Failure(DamagedText);
  WorkbookReadResult result;
  if (!DecodeWorkbookResult(answer, limits, &result)) return Failure(DamagedText);
  return result;
}
