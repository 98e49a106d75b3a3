/*
 * Starts the desktop calculator or text editor for the system menu. StartTool first tries the
 * program named by the tool's ini key, then the first installed candidate from a fixed list, and
 * for the editor only, a new empty text file opened through xdg-open. Every path that starts
 * nothing ends in Fail. Fail shows the tool's own error text, the reason, and a hint naming the
 * settings file, section and key that select another program. Tool carries references to the key
 * and the candidate list, together with the two message texts.
 */
#include "core/shell/DesktopPrograms.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/base/Common.h"
#include "core/base/IniKeys.h"
#include "core/base/MessageService.h"
#include "core/base/Storage.h"
#include "platform/Launcher.h"

namespace {

// The two references must outlive the StartTool call. The candidate lists are function-local
// statics, so those references stay valid.
struct Tool {
  const IniKey& key;
  const QStringList& candidates;
  QString failure;  // the designed error text
  QString kind;     // what is missing, for the hint
};

QString KeyHint(const Tool& tool) {
  return QStringLiteral("可以在设置文件 %1 的 [%2] 节中用 %3=程序名 指定要运行的程序。")
      .arg(QDir::toNativeSeparators(IniFileName), QString::fromUtf8(tool.key.section), QString::fromUtf8(tool.key.key));
}

// Builds a three-line message (designed text, reason, ini hint), shows it, and returns false so
// callers can return its result directly.
bool Fail(const Tool& tool, const QString& why) {
  ShowError(tool.failure + QLatin1Char('\n') + why + QLatin1Char('\n') + KeyHint(tool));
  return false;
}

// A new empty text file for the desktop's editor: Temp/记事本.txt, 记事本1.txt, ...
QString NewEmptyTextFile() {
  const QString folder = AppPath + QStringLiteral("Temp/");
  if (!MakePrivateFolder(folder)) return QString();
  QString name = folder + QStringLiteral("记事本.txt");
  // Counts up until a name is free. If 记事本.txt and 记事本1.txt exist, n reaches 2 and the file is
  // 记事本2.txt.
  for (int n = 1; QFileInfo::exists(name); ++n) name = folder + QStringLiteral("记事本%1.txt").arg(n);
  QFile file(name);
  // NewOnly makes the open fail if the name was taken after the exists check, so an existing file
  // is never truncated. The caller then gets an empty name.
  if (!file.open(QIODevice::NewOnly | QIODevice::WriteOnly)) return QString();
  file.close();
  MakeFilePrivate(name);
  return name;
}

bool Start(const Tool& tool, const QString& program) {
  // The launcher's reason is added after a fullwidth colon only when it reports one.
  if (AppLauncher().StartProgram(program, {})) return true;
  const QString reason = AppLauncher().LastError();
  return Fail(tool, QStringLiteral("无法运行 %1").arg(program) + (reason.isEmpty() ? QString() : QStringLiteral("：") + reason) +
                        QStringLiteral("。"));
}

bool StartTool(const Tool& tool, bool openEmptyFileAsLastResort) {
  const QString named = IniRead(tool.key).trimmed();
  // A program named in the ini is tried on its own. If it fails to start, the candidate list is
  // not tried.
  if (!named.isEmpty()) return Start(tool, named);
  const QString found = FirstInstalledProgram(tool.candidates);
  if (!found.isEmpty()) return Start(tool, found);
  // This last resort fails silently if xdg-open is missing, the file cannot be made, or the start
  // fails. The user then sees the "not found" message below.
  if (openEmptyFileAsLastResort) {
    const QString opener = FirstInstalledProgram({QStringLiteral("xdg-open")});
    if (!opener.isEmpty()) {
      const QString file = NewEmptyTextFile();
      if (!file.isEmpty() && AppLauncher().StartProgram(opener, {file})) return true;
    }
  }
  // The hint lists every candidate, joined with 、, so the user knows which programs were looked
  // for.
  return Fail(tool, QStringLiteral("没有找到%1（%2）。").arg(tool.kind, tool.candidates.join(QStringLiteral("、"))));
}

}  // namespace

const QStringList& CalculatorCandidates() {
  static const QStringList list{QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"), QStringLiteral("galculator"),
                                QStringLiteral("mate-calc"), QStringLiteral("xcalc")};
  return list;
}

const QStringList& TextEditorCandidates() {
  static const QStringList list{QStringLiteral("gedit"), QStringLiteral("gnome-text-editor"), QStringLiteral("kate"),
                                QStringLiteral("mousepad"), QStringLiteral("xed")};
  return list;
}

bool StartCalculator() {
  return StartTool({IniKeys::CalcProgram, CalculatorCandidates(), QStringLiteral("运行计算器失败！"),
                    QStringLiteral("计算器程序")},
                   false);
}

bool StartNotepad() {
  return StartTool({IniKeys::NotepadProgram, TextEditorCandidates(), QStringLiteral("运行记事本失败！"),
                    QStringLiteral("文本编辑程序")},
                   true);
}
