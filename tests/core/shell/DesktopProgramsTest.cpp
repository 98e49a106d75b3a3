/*
 * Tests StartCalculator and StartNotepad: which program each chooses from the ini value or a PATH
 * search, the error shown when none can start, and the empty text file given to the desktop
 * opener. FakePath points PATH at a private bin folder of stub scripts. FakeLauncher records the
 * programs and argument lists it is asked to start, and it can be told to fail. MessageRecorder
 * catches the messages shown. Each case sets the app paths to a fresh home folder before writing
 * its ini value.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/base/Common.h"
#include "core/base/IniKeys.h"
#include "core/shell/DesktopPrograms.h"
#include "support/core/TestSupport.h"

namespace {

// PATH holds only a folder of this test's own, with the programs a case installs.
class FakePath {
 public:
  // PATH is replaced with just this object's bin folder, so only stubs from Install can be found.
  // The destructor puts back the saved value before folder_ is removed.
  FakePath() : old_(qgetenv("PATH")) { qputenv("PATH", QFile::encodeName(folder_.Path() + "bin")); }
  ~FakePath() { qputenv("PATH", old_); }
  // Install writes a shell-script stub. With executable false the file keeps its default
  // permissions, so it exists but is not set runnable. The returned full path is what a launcher
  // given a PATH match is expected to receive.
  QString Install(const QString& name, bool executable = true) {
    const QString path = folder_.Path() + "bin/" + name;
    EXPECT_TRUE(WriteFileBytes(path, "#!/bin/sh\n"));
    if (executable) QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
  }

 private:
  TempFolder folder_;
  QByteArray old_;
};

}  // namespace

TEST(DesktopPrograms, TheNamedOrTheFirstInstalledProgramStarts) {
  struct Case {
    const char* name;
    bool notepad;
    QStringList installed;  // a name ending in "!" is a file that cannot be run
    QString named;          // the ini's value
    QString started;        // "" when nothing may start; installed names are found on PATH
    bool emptyTextFile;     // the program gets a new empty text file
    const char* key;        // named in the error when nothing starts
  };
  // Where several programs are installed, the expected one shows the search order:
  // gnome-calculator over kcalc, kcalc over xcalc, and mousepad over xed. An ini value such as
  // "my-calc --big" is started as written, argument included, even though it is not installed.
  const Case cases[] = {
      {"calculator: the first of the list", false, {"xcalc", "kcalc"}, "", "kcalc", false, ""},
      {"calculator: the list's order decides", false, {"kcalc", "gnome-calculator"}, "", "gnome-calculator", false, ""},
      {"calculator: the ini names one", false, {"xcalc"}, "my-calc --big", "my-calc --big", false, ""},
      {"calculator: none installed", false, {"gedit", "xdg-open"}, "", "", false, "CalcProgram"},
      {"calculator: a file that cannot run", false, {"kcalc!"}, "", "", false, "CalcProgram"},
      {"notepad: the first of the list", true, {"xed", "mousepad"}, "", "mousepad", false, ""},
      {"notepad: the ini names one", true, {"gedit"}, "kwrite", "kwrite", false, ""},
      {"notepad: the desktop's editor on a new file", true, {"xdg-open"}, "", "xdg-open", true, ""},
      {"notepad: none installed", true, {"kcalc"}, "", "", false, "NotepadProgram"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder home;
    InitAppPaths(home.Path());
    IniWrite(c.notepad ? IniKeys::NotepadProgram : IniKeys::CalcProgram, c.named);
    FakePath path;
    // The expected value starts as the plain name, which fits ini values. It is replaced by the
    // stub's full path when the started program is one found on PATH.
    QString expected = c.started;
    for (QString program : c.installed) {
      const bool runnable = !program.endsWith('!');
      if (!runnable) program.chop(1);
      const QString file = path.Install(program, runnable);
      if (program == c.started) expected = file;
    }
    FakeLauncher launcher;
    MessageRecorder messages;
    // The Case field notepad picks which of the two starters runs.
    const bool started = c.notepad ? StartNotepad() : StartCalculator();

    EXPECT_EQ(started, !c.started.isEmpty());
    if (c.started.isEmpty()) {
      EXPECT_TRUE(launcher.programs.isEmpty());
      ASSERT_EQ(messages.Texts(MsgKind::Error).size(), 1);
      const QString text = messages.Texts(MsgKind::Error)[0];
      EXPECT_TRUE(text.startsWith(c.notepad ? "运行记事本失败！" : "运行计算器失败！")) << text.toStdString();
      // The error names both the ini key and the ini file, so it says where to set a program.
      EXPECT_TRUE(text.contains(c.key)) << text.toStdString();
      EXPECT_TRUE(text.contains(IniFileName)) << text.toStdString();
      continue;
    }
    EXPECT_TRUE(messages.Texts().isEmpty());
    ASSERT_EQ(launcher.programs, QStringList{expected});
    // Only the xdg-open case is given a file argument; every other start receives an empty
    // argument list.
    if (!c.emptyTextFile) {
      EXPECT_TRUE(launcher.arguments[0].isEmpty());
      continue;
    }
    ASSERT_EQ(launcher.arguments[0].size(), 1);
    const QFileInfo file(launcher.arguments[0][0]);
    EXPECT_EQ(file.absoluteFilePath(), home.Path() + "Temp/记事本.txt");
    EXPECT_EQ(file.size(), 0);
    // The next one is new as well: what was written in the first stays.
    ASSERT_TRUE(WriteFileBytes(file.absoluteFilePath(), "notes"));
    EXPECT_TRUE(StartNotepad());
    ASSERT_EQ(launcher.arguments.size(), 2u);
    EXPECT_EQ(launcher.arguments[1], QStringList{home.Path() + "Temp/记事本1.txt"});
    EXPECT_EQ(ReadFileBytes(file.absoluteFilePath()), "notes");
  }
}

// galculator is found on PATH, but the launcher reports failure. Both starters then return false,
// and each error names the program it tried and its ini key.
TEST(DesktopPrograms, AProgramThatFailsToStartSaysSo) {
  TempFolder home;
  InitAppPaths(home.Path());
  FakePath path;
  path.Install("galculator");
  FakeLauncher launcher;
  launcher.succeed = false;
  MessageRecorder messages;
  EXPECT_FALSE(StartCalculator());
  IniWrite(IniKeys::NotepadProgram, "gedit");
  EXPECT_FALSE(StartNotepad());
  const QStringList errors = messages.Texts(MsgKind::Error);
  ASSERT_EQ(errors.size(), 2);
  EXPECT_TRUE(errors[0].startsWith("运行计算器失败！") && errors[0].contains("galculator") && errors[0].contains("CalcProgram"));
  EXPECT_TRUE(errors[1].startsWith("运行记事本失败！") && errors[1].contains("gedit") && errors[1].contains("NotepadProgram"));
}
