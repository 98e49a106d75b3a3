// The start of the program as the README starts it (build/bin/Varlo, here on a data folder that an
// earlier start set up), timed from starting the process until its sign-in dialog has painted:
// with VARLO_STARTUP_PROBE set the program reports that moment on standard error, with the CPU
// time it used so far, and cancels the dialog (gui/shell/StartupProbe.h). Run it under
// `xvfb-run -a` (without a display it uses the offscreen platform).
//
// Counters: the median wall time (wall_ms, the iteration's time) and the median CPU time of the
// program until then (cpu_ms). With VARLO_STARTUP_BEFORE naming the executable of another build
// (beside its own files), that one is started alternately with this build's and its medians are
// before_wall_ms and before_cpu_ms.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <vector>

#include "BenchPair.h"
#include "BenchSupport.h"

namespace {

struct StartResult {
  double wallMs = 0;
  double cpuMs = 0;
};

StartResult StartToSignIn(const QString& executable, const QString& home) {
  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("VARLO_HOME"), home);
  environment.insert(QStringLiteral("VARLO_STARTUP_PROBE"), QStringLiteral("1"));
  if (environment.value(QStringLiteral("DISPLAY")).isEmpty() && !environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  program.setProcessEnvironment(environment);
  program.setStandardOutputFile(QProcess::nullDevice());
  program.setReadChannel(QProcess::StandardError);
  QElapsedTimer timer;
  timer.start();
  program.start(executable, {});
  StartResult result;
  QByteArray pending;
  while (result.wallMs == 0) {
    if (!program.waitForReadyRead(30000)) qFatal("the program ended or hung before its sign-in dialog was shown");
    pending += program.readAllStandardError();
    for (qsizetype end; (end = pending.indexOf('\n')) >= 0; pending.remove(0, end + 1)) {
      const QByteArray line = pending.left(end);
      if (!line.startsWith("sign-in shown cpu_ms=")) continue;
      result.wallMs = timer.nsecsElapsed() / 1e6;
      result.cpuMs = line.mid(line.indexOf('=') + 1).toDouble();
    }
  }
  if (!program.waitForFinished(30000) || program.exitCode() != 0) qFatal("the cancelled sign-in did not end the program");
  return result;
}

void BM_StartToSignIn(benchmark::State& state) {
  const QString program = QStringLiteral(VARLO_BIN_DIR "/Varlo");
  const QString before = qEnvironmentVariable("VARLO_STARTUP_BEFORE");
  QTemporaryDir home;
  // The first start makes the data folder and the default account set; the user's starts after it
  // find them.
  StartToSignIn(program, home.path());
  std::vector<double> wall, cpu, beforeWall, beforeCpu;
  bool programFirst = true;
  for (auto _ : state) {
    StartResult result;
    const auto startBefore = [&] {
      if (before.isEmpty()) return;
      const StartResult other = StartToSignIn(before, home.path());
      beforeWall.push_back(other.wallMs);
      beforeCpu.push_back(other.cpuMs);
    };
    if (!programFirst) startBefore();
    result = StartToSignIn(program, home.path());
    if (programFirst) startBefore();
    programFirst = !programFirst;
    wall.push_back(result.wallMs);
    cpu.push_back(result.cpuMs);
    state.SetIterationTime(result.wallMs / 1e3);
  }
  state.counters["wall_ms"] = MedianOf(wall);
  state.counters["cpu_ms"] = MedianOf(cpu);
  if (!before.isEmpty()) {
    state.counters["before_wall_ms"] = MedianOf(beforeWall);
    state.counters["before_cpu_ms"] = MedianOf(beforeCpu);
  }
}
BENCHMARK(BM_StartToSignIn)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  return RunBenchmarks(argc, argv);
}
