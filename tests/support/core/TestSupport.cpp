/*
 * Test doubles for the program's seams. Each is installed by its constructor and removed by its
 * destructor, so it covers exactly one scope. The message and file-chooser recorders swap in a
 * handler and put the previous one back, FixedClock overrides Clock, and FakeLauncher registers
 * itself as the launcher. Both recorders keep every request in order and answer from a first-in,
 * first-out queue, falling back to a default once it is empty. The free functions read, write and
 * list files, report permission bits and catch VarloError text.
 */
#include "support/core/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

#include "core/base/Clock.h"
#include "core/base/CommandGuard.h"
#include "core/base/Common.h"

TempFolder::TempFolder() { dir_.setAutoRemove(true); }
QString TempFolder::Path() const { return dir_.path() + QLatin1Char('/'); }
QString TempFolder::File(const QString& name) const { return Path() + name; }

IniFileScope::IniFileScope() : saved_(IniFileName) { IniFileName = folder_.File(QStringLiteral("Varlo.ini")); }
IniFileScope::~IniFileScope() { IniFileName = saved_; }

MessageRecorder::MessageRecorder(MsgAnswer defaultAnswer) : defaultAnswer_(defaultAnswer) {
  previous_ = SetMessageHandler([this](const MessageRequest& request) {
    messages_.push_back(request);
    // Only confirmations consume the queue, and every other kind is answered Ok. With one queued
    // No and the default Yes, the first confirmation gets No and each later one gets Yes.
    if (request.kind != MsgKind::Confirmation) return MsgAnswer::Ok;
    if (answers_.empty()) return defaultAnswer_;
    const MsgAnswer answer = answers_.front();
    answers_.pop_front();
    return answer;
  });
}

MessageRecorder::~MessageRecorder() { SetMessageHandler(previous_); }

QStringList MessageRecorder::Texts() const {
  QStringList texts;
  for (const auto& m : messages_) texts << m.text;
  return texts;
}

QStringList MessageRecorder::Texts(MsgKind kind) const {
  QStringList texts;
  for (const auto& m : messages_)
    if (m.kind == kind) texts << m.text;
  return texts;
}

FileChooserRecorder::FileChooserRecorder() {
  previous_ = SetFileChooser([this](const FileRequest& request) {
    requests_.push_back(request);
    if (answers_.empty()) return FileAnswer();
    const FileAnswer answer = answers_.front();
    answers_.pop_front();
    return answer;
  });
}

FileChooserRecorder::~FileChooserRecorder() { SetFileChooser(previous_); }

FixedClock::FixedClock(const QDateTime& now) : now_(now) {
  Clock::SetOverride([this] { return now_; });
}
// An empty function clears the override, so Clock returns to real time; the installed lambda
// captured this, so it must not outlive the object.
FixedClock::~FixedClock() { Clock::SetOverride({}); }

FakeLauncher::FakeLauncher() { SetLauncher(this); }
FakeLauncher::~FakeLauncher() { SetLauncher(nullptr); }

bool FakeLauncher::StartProgram(const QString& program, const QStringList& args) {
  programs << program;
  arguments.push_back(args);
  // A success clears lastError_, so a success that follows a failure does not report the old
  // failure text.
  lastError_ = succeed ? QString() : failureText;
  return succeed;
}

bool FakeLauncher::OpenUrl(const QUrl& url) {
  urls.push_back(url);
  return succeed;
}

QString BinDir() { return QStringLiteral(VARLO_BIN_DIR) + QLatin1Char('/'); }
QString SourceDir() { return QStringLiteral(VARLO_SOURCE_DIR) + QLatin1Char('/'); }

void PrintTo(const QStringList& texts, std::ostream* os) {
  *os << '{';
  for (int i = 0; i < texts.size(); ++i) {
    if (i) *os << ", ";
    PrintTo(texts.at(i), os);
  }
  *os << '}';
}

QByteArray ReadFileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::map<QString, QByteArray> FolderContents(const QString& folder) {
  std::map<QString, QByteArray> files;
  // Subdirectories are walked and hidden and system files kept, so keys can contain slashes, for
  // example sub/a.txt.
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    files[QDir(folder).relativeFilePath(path)] = ReadFileBytes(path);
  }
  return files;
}

int ModeOf(const QString& path) {
  struct stat info {};
  // lstat does not follow a symbolic link, so a link reports its own mode. Masking with 07777
  // drops the file-type bits but keeps the setuid, setgid and sticky bits: a regular file with
  // st_mode 0100600 gives 0600.
  if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return -1;
  return static_cast<int>(info.st_mode & 07777);
}

bool WriteFileBytes(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QString RefusalText(const std::function<void()>& action) {
  try {
    action();
  } catch (const VarloError& e) {
    return e.Message();
  }
  return QString();
}
