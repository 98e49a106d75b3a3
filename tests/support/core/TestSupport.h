#pragma once
// Test helpers shared by every test: temporary folders and recorders for the seams of the program
// (message service, file chooser, clock, launcher).

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <deque>
#include <functional>
#include <map>
#include <ostream>
#include <vector>

#include "core/base/Common.h"
#include "core/base/FileChooser.h"
#include "core/base/MessageService.h"
#include "platform/Launcher.h"

// A fresh folder per test, removed afterwards.
class TempFolder {
 public:
  TempFolder();
  QString Path() const;                       // with a trailing "/"
  QString File(const QString& name) const;    // Path() + name
 private:
  QTemporaryDir dir_;
};

// AppPath (the data folder) for the lifetime of the object.
class AppPathScope {
 public:
  explicit AppPathScope(const QString& folder) : saved_(AppPath) { AppPath = folder; }
  ~AppPathScope() { AppPath = saved_; }
  AppPathScope(const AppPathScope&) = delete;
  AppPathScope& operator=(const AppPathScope&) = delete;

 private:
  QString saved_;
};

// A settings file of the test's own (IniFileName), put back afterwards.
class IniFileScope {
 public:
  IniFileScope();
  ~IniFileScope();
  IniFileScope(const IniFileScope&) = delete;
  IniFileScope& operator=(const IniFileScope&) = delete;

 private:
  TempFolder folder_;
  QString saved_;
};

// Records every message box and answers questions from a script (then with the default answer).
class MessageRecorder {
 public:
  explicit MessageRecorder(MsgAnswer defaultAnswer = MsgAnswer::Yes);
  ~MessageRecorder();
  MessageRecorder(const MessageRecorder&) = delete;
  MessageRecorder& operator=(const MessageRecorder&) = delete;

  void QueueAnswer(MsgAnswer answer) { answers_.push_back(answer); }
  const std::vector<MessageRequest>& Messages() const { return messages_; }
  QStringList Texts() const;
  // Texts of the messages of one kind.
  QStringList Texts(MsgKind kind) const;
  void Clear() { messages_.clear(); }

 private:
  std::vector<MessageRequest> messages_;
  std::deque<MsgAnswer> answers_;
  MsgAnswer defaultAnswer_;
  MessageHandler previous_;
};

// Records every file request and answers it from a script of paths, as if the user had picked
// them; with the script used up it answers as a cancel.
class FileChooserRecorder {
 public:
  FileChooserRecorder();
  ~FileChooserRecorder();
  FileChooserRecorder(const FileChooserRecorder&) = delete;
  FileChooserRecorder& operator=(const FileChooserRecorder&) = delete;

  // The next answer: a path (empty: cancel) and the filter chosen with it.
  void QueueAnswer(const QString& path, const QString& filter = QString()) { answers_.push_back({path, filter}); }
  const std::vector<FileRequest>& Requests() const { return requests_; }

 private:
  std::vector<FileRequest> requests_;
  std::deque<FileAnswer> answers_;
  FileChooserHandler previous_;
};

// Fixes "now" for the lifetime of the object.
class FixedClock {
 public:
  explicit FixedClock(const QDateTime& now);
  ~FixedClock();
  void Set(const QDateTime& now) { now_ = now; }

 private:
  QDateTime now_;
};

// Records programs and pages instead of starting them.
class FakeLauncher : public Launcher {
 public:
  FakeLauncher();
  ~FakeLauncher() override;
  bool StartProgram(const QString& program, const QStringList& arguments) override;
  bool OpenUrl(const QUrl& url) override;

  bool succeed = true;
  QString failureText = QStringLiteral("execv: Permission denied");  // LastError() of a failed start
  QStringList programs;                 // program names started
  std::vector<QStringList> arguments;   // their arguments
  std::vector<QUrl> urls;
};

// A whole file's bytes; empty when it cannot be read.
QByteArray ReadFileBytes(const QString& path);
// Writes a whole file, making its folder first; false when it cannot.
bool WriteFileBytes(const QString& path, const QByteArray& bytes);
// Every file under a folder (hidden ones too) with its bytes, by name relative to the folder.
std::map<QString, QByteArray> FolderContents(const QString& folder);
// The permission bits of a file or folder as `ls -l` shows them in octal (0600, 0700); -1 when
// there is nothing at the path.
int ModeOf(const QString& path);

// The text of the VarloError the action raises ("" when it raises nothing); any other exception
// fails the calling test.
QString RefusalText(const std::function<void()>& action);

// The folder of the built executables and the template database beside them.
QString BinDir();
QString SourceDir();

// Lets GoogleTest print texts readably in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
void PrintTo(const QStringList& texts, std::ostream* os);
