#include "platform/WorkbookHelper.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>

#include "platform/WorkbookChannel.h"

extern char** environ;

namespace {

constexpr int PollMs = 40;
constexpr int AnswerPipeBytes = 1 << 20;
// How long a helper that has answered may take to end before it is ended.
constexpr int EndGraceMs = 5000;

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

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// A started helper: its process, the socket its request goes to (its standard input) and the pipe
// its answer comes from (its standard output). The helper says "R" once it is loaded.
struct HelperProcess {
  pid_t pid = -1;
  int exitFd = -1;  // readable once the process ended (-1 where the kernel has none)
  int request = -1;
  int answer = -1;
  bool saidReady = false;
  QString program;

  bool Started() const { return pid > 0; }
};

// Waits for the process to end and reaps it.
void Reap(pid_t pid) {
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

void CloseHelper(HelperProcess& helper) {
  CloseFd(helper.exitFd);
  CloseFd(helper.request);
  CloseFd(helper.answer);
  helper.saidReady = false;
}

// Ends the helper at once and reaps it.
void EndHelper(HelperProcess& helper) {
  if (helper.Started()) {
    ::kill(helper.pid, SIGKILL);
    Reap(std::exchange(helper.pid, -1));
  }
  CloseHelper(helper);
}

// Lets a helper that has given its whole answer end on its own, and reaps it then, without the
// caller waiting: one that has not ended within a while is ended.
void LetHelperEnd(HelperProcess& helper) {
  if (helper.Started()) {
    const pid_t pid = helper.pid;
    const int exitFd = std::exchange(helper.exitFd, -1);
    try {
      std::thread([pid, exitFd] {
        if (exitFd >= 0) {
          pollfd wait{exitFd, POLLIN, 0};
          while (::poll(&wait, 1, EndGraceMs) < 0 && errno == EINTR) {
          }
          ::close(exitFd);
        }
        // Already ended this is a no-op; else it is ended now.
        if (::waitpid(pid, nullptr, WNOHANG) == 0) ::kill(pid, SIGKILL);
        Reap(pid);
      }).detach();
      helper.pid = -1;
    } catch (const std::system_error&) {
      if (exitFd >= 0) ::close(exitFd);
      EndHelper(helper);
    }
  }
  CloseHelper(helper);
}

bool StillRunning(HelperProcess& helper) {
  if (!helper.Started()) return false;
  int status = 0;
  if (::waitpid(helper.pid, &status, WNOHANG) == 0) return true;
  helper.pid = -1;
  CloseHelper(helper);
  return false;
}

// The program's environment, with the helper's memory backed by huge pages also in the arenas of
// its reading threads (see TakeHeapInLargePages in the helper): its first touches of fresh memory
// are what its reading waits for most.
std::vector<QByteArray> HelperEnvironment() {
  static const QByteArray Tunable = QByteArrayLiteral("glibc.malloc.hugetlb=1");
  std::vector<QByteArray> environment;
  bool tuned = false;
  for (char** entry = environ; entry && *entry; ++entry) {
    QByteArray variable(*entry);
    if (variable.startsWith("GLIBC_TUNABLES=")) {
      variable += (variable.size() > 15 ? ":" : "") + Tunable;
      tuned = true;
    }
    environment.push_back(std::move(variable));
  }
  if (!tuned) environment.push_back("GLIBC_TUNABLES=" + Tunable);
  return environment;
}

// Starts the helper waiting for its request. posix_spawn, not fork: the program has threads and a
// large heap, and the child only sets up its standard streams before it runs the helper.
bool StartHelper(const QString& program, HelperProcess* helper, QString* error) {
  int requestPair[2];
  int answerPipe[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, requestPair) != 0) {
    *error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
  }
  if (::pipe2(answerPipe, O_CLOEXEC) != 0) {
    *error = QString::fromLocal8Bit(std::strerror(errno));
    ::close(requestPair[0]);
    ::close(requestPair[1]);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, requestPair[1], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, answerPipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  QByteArray path = QFile::encodeName(program);
  char waitArgument[] = "--wait";
  char* arguments[] = {path.data(), waitArgument, nullptr};
  std::vector<QByteArray> environment = HelperEnvironment();
  std::vector<char*> variables;
  for (QByteArray& variable : environment) variables.push_back(variable.data());
  variables.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, path.constData(), &actions, &attributes, arguments, variables.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(requestPair[1]);
  ::close(answerPipe[1]);
  if (spawned != 0) {
    *error = QString::fromLocal8Bit(std::strerror(spawned));
    ::close(requestPair[0]);
    ::close(answerPipe[0]);
    return false;
  }
  helper->pid = pid;
  helper->request = requestPair[0];
  helper->answer = answerPipe[0];
  ::fcntl(helper->answer, F_SETFL, ::fcntl(helper->answer, F_GETFL) | O_NONBLOCK);
  // Room for a common answer at once, so that the helper does not wait for each 64 KB to be read
  // (the system's cap holds; a smaller pipe only costs time).
  ::fcntl(helper->answer, F_SETPIPE_SZ, AnswerPipeBytes);
  helper->exitFd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  helper->saidReady = false;
  helper->program = program;
  return true;
}

// The helper's limits, set before it is told what to read. False when they could not be set on a
// helper that still runs.
bool LimitHelper(pid_t pid, const WorkbookLimits& limits) {
  const rlim_t memory = limits.maxMemoryBytes > 0 ? static_cast<rlim_t>(limits.maxMemoryBytes) : RLIM_INFINITY;
  // A backstop: the wall-clock limit below ends the helper first.
  const rlim_t seconds = static_cast<rlim_t>(std::max(limits.maxSeconds, 0)) + 5;
  const rlimit noCore{0, 0};
  const rlimit addressSpace{memory, memory};
  const rlimit cpu{seconds, seconds};
  for (const auto& [resource, limit] : {std::pair{RLIMIT_CORE, &noCore}, std::pair{RLIMIT_AS, &addressSpace}, std::pair{RLIMIT_CPU, &cpu}}) {
    // A helper that already ended is read as it ended.
    if (::prlimit(pid, resource, limit, nullptr) != 0 && errno != ESRCH) return false;
  }
  return true;
}

// The request: the helper's arguments, each ended by a zero byte; the end of the stream ends it.
void SendRequest(HelperProcess& helper, const QStringList& arguments) {
  QByteArray request;
  for (const QString& argument : arguments) request += QFile::encodeName(argument) + '\0';
  for (qsizetype sent = 0; sent < request.size();) {
    const ssize_t n = ::send(helper.request, request.constData() + sent, static_cast<size_t>(request.size() - sent), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    // A helper that is gone is read as it ended.
    if (n <= 0) break;
    sent += n;
  }
  ::shutdown(helper.request, SHUT_WR);
}

// Reads what the helper wrote so far, or until the answer is larger than `limit`; false once its
// output ended.
bool ReadAnswer(HelperProcess& helper, QByteArray& answer, qint64 limit) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(helper.answer, buffer, sizeof buffer);
    if (n > 0) {
      answer.append(buffer, n);
      // A helper writing as fast as this reads would keep this loop going.
      if (answer.size() > limit) return true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    return false;
  }
}

std::mutex& PreparedMutex() {
  static std::mutex mutex;
  return mutex;
}

HelperProcess& Prepared() {
  static HelperProcess helper;
  return helper;
}

// The prepared helper when it still waits for the same program's request, else none.
HelperProcess TakePrepared(const QString& program) {
  const std::lock_guard lock(PreparedMutex());
  HelperProcess& prepared = Prepared();
  if (!StillRunning(prepared)) return {};
  if (prepared.program != program) {
    EndHelper(prepared);
    return {};
  }
  return std::exchange(prepared, HelperProcess());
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

void PrepareWorkbookReader() {
  const QString program = WorkbookHelperProgram();
  const std::lock_guard lock(PreparedMutex());
  HelperProcess& prepared = Prepared();
  if (StillRunning(prepared) && prepared.program == program) return;
  EndHelper(prepared);
  if (!QFileInfo(program).isExecutable()) return;
  QString error;
  StartHelper(program, &prepared, &error);
}

bool WaitForPreparedWorkbookReader(int timeoutMs) {
  const std::lock_guard lock(PreparedMutex());
  HelperProcess& prepared = Prepared();
  const QDeadlineTimer deadline(timeoutMs);
  while (StillRunning(prepared) && !prepared.saidReady) {
    char ready = 0;
    const ssize_t n = ::read(prepared.answer, &ready, 1);
    if (n == 1) {
      if (ready != 'R') break;
      prepared.saidReady = true;
      break;
    }
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) break;
    if (deadline.hasExpired()) break;
    pollfd wait{prepared.answer, POLLIN, 0};
    ::poll(&wait, 1, static_cast<int>(std::clamp<qint64>(deadline.remainingTime(), 1, PollMs)));
  }
  return prepared.saidReady;
}

void DropPreparedWorkbookReader() {
  const std::lock_guard lock(PreparedMutex());
  EndHelper(Prepared());
}

WorkbookReadResult ReadWorkbookApart(const QString& fileName, const WorkbookLimits& limits,
                                     const std::function<bool()>& keepWaiting) {
  const QString program = WorkbookHelperProgram();
  if (!QFileInfo(program).isExecutable())
    return Failure(QStringLiteral("缺少读取Excel文件的程序%1").arg(QFileInfo(program).fileName()));

  HelperProcess helper = TakePrepared(program);
  if (!helper.Started()) {
    QString error;
    if (!StartHelper(program, &helper, &error)) return Failure(QStringLiteral("读取Excel文件的程序无法启动（%1）").arg(error));
  }
  if (!LimitHelper(helper.pid, limits)) {
    const QString error = QString::fromLocal8Bit(std::strerror(errno));
    EndHelper(helper);
    return Failure(QStringLiteral("读取Excel文件的程序无法启动（%1）").arg(error));
  }
  SendRequest(helper, WorkbookHelperArguments(fileName, limits));

  const QDeadlineTimer deadline(qint64(std::max(limits.maxSeconds, 0)) * 1000);
  QByteArray answer;
  for (;;) {
    const bool answerOpen = ReadAnswer(helper, answer, limits.maxMemoryBytes);
    // The answer cannot rightly be larger than what the helper may hold.
    if (answer.size() > limits.maxMemoryBytes) {
      EndHelper(helper);
      return Failure(QStringLiteral("工作簿过大"));
    }
    if (!answerOpen) {
      // The helper's "R" comes first unless it was heard while the helper waited.
      const bool ready = helper.saidReady || answer.startsWith('R');
      if (!helper.saidReady && ready) answer.remove(0, 1);
      WorkbookReadResult result;
      // A whole answer (its end mark included) is taken at once: the helper wrote it after its
      // reading and does nothing after it but end, which it is left to do. Anything else is no
      // answer: a helper that crashed, was stopped at a limit, or wrote something else.
      if (ready && DecodeWorkbookResult(answer, limits, &result)) {
        LetHelperEnd(helper);
        return result;
      }
      EndHelper(helper);
      return Failure(DamagedText);
    }
    if (deadline.hasExpired()) {
      EndHelper(helper);
      return Failure(QStringLiteral("读取工作簿超过%1秒,已停止（工作簿过大或已损坏）").arg(limits.maxSeconds));
    }
    if (keepWaiting && !keepWaiting()) {
      EndHelper(helper);
      WorkbookReadResult stopped;
      stopped.cancelled = true;
      return stopped;
    }
    // In short steps also without a caller to paint: a helper that floods its output is stopped at
    // the output limit, not after it filled memory until the deadline.
    pollfd wait{helper.answer, POLLIN, 0};
    ::poll(&wait, 1, static_cast<int>(std::clamp<qint64>(deadline.remainingTime(), 1, PollMs)));
  }
}
