// A second program for tests that need one: it does one piece of the program's work in a process
// of its own, as told by its arguments, and reports on standard output.
//
//   lock <data folder> [uid]
//                        takes the folder's single-instance lock; prints "LOCKED", or "REFUSED"
//                        and the message; holds the lock until standard input closes. With a uid
//                        (a test run by root) it first becomes that user, as another user's
//                        program would be.
//   restore <data folder> <set file> <backup file> <step>
//                        connects to the set and restores the backup over it, answering Yes;
//                        kills itself (SIGKILL) when the restore reaches the step (a TRestoreStep
//                        number; -1: never) and prints the outcome otherwise.
//   import <data folder> <set file> <workbook> <row>
//                        connects to the set and imports the workbook's goods; when the import
//                        has written that many rows, prints "COMMITTED n" with the goods another
//                        program sees stored and kills itself (SIGKILL); prints "IMPORTED n"
//                        when it ends first.

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <csignal>
#include <grp.h>
#include <unistd.h>
#include <cstdlib>
#include <cstdio>
#include <iostream>
#include <string>

#include "core/base/Common.h"
#include "core/base/MessageService.h"
#include "core/base/Storage.h"
#include "core/maintenance/BackupRestore.h"
#include "core/masterdata/ExcelImports.h"
#include "core/shell/DataHome.h"
#include "core/shell/DataModule.h"

namespace {

void Say(const QString& text) {
  std::fputs(text.toUtf8().constData(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

int HoldLock(const QString& folder) {
  QString message;
  const auto instance = LockDataFolder(folder, &message);
  if (!instance) {
    Say(QStringLiteral("REFUSED"));
    Say(message);
    return 1;
  }
  Say(QStringLiteral("LOCKED"));
  std::string line;
  while (std::getline(std::cin, line)) {
  }
  return 0;
}

int Restore(const QString& folder, const QString& set, const QString& backup, int killAt) {
  InitAppPaths(folder);
  DBPath = set;
  AccountCoverName = QStringLiteral("默认账套");
  SetMessageHandler([](const MessageRequest& request) {
    Say(QStringLiteral("MESSAGE ") + request.text.section(QLatin1Char('\n'), 0, 0));
    return request.kind == MsgKind::Confirmation ? MsgAnswer::Yes : MsgAnswer::Ok;
  });
  TDM_Main module;
  if (!module.Connect()) return 3;
  SetRestoreStepHook([killAt](TRestoreStep step) {
    if (static_cast<int>(step) == killAt) std::raise(SIGKILL);
  });
  const TRestoreResult result = RestoreDatabaseFrom(backup);
  Say(result.outcome == TRestoreOutcome::Restored ? QStringLiteral("RESTORED") : QStringLiteral("NOT RESTORED"));
  return 0;
}

int Import(const QString& folder, const QString& set, const QString& workbook, int killAt) {
  InitAppPaths(folder);
  DBPath = set;
  TDM_Main module;
  if (!module.Connect()) return 3;
  TGoodsImporter importer(0);
  TImportScheme scheme(importer);
  if (!scheme.ReadHeader(workbook)) return 4;
  const TImportResult result = scheme.Import([&](int done, int) {
    if (done != killAt) return;
    QString error;
    if (!OpenDatabaseFile(QStringLiteral("other"), set, true, &error)) std::abort();
    qint64 stored = -1;
    {
      QSqlQuery count(QSqlDatabase::database(QStringLiteral("other")));
      if (count.exec(QStringLiteral("SELECT COUNT(*) FROM GoodsInfo")) && count.next()) stored = count.value(0).toLongLong();
    }
    Say(QStringLiteral("COMMITTED %1").arg(stored));
    std::raise(SIGKILL);
  });
  Say(QStringLiteral("IMPORTED %1").arg(result.imported));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments().mid(1);
  if (args.size() == 2 && args[0] == QStringLiteral("lock")) return HoldLock(args[1]);
  if (args.size() == 3 && args[0] == QStringLiteral("lock")) {
    const auto uid = static_cast<uid_t>(args[2].toUInt());
    if (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0) {
      Say(QStringLiteral("CANNOT BECOME USER"));
      return 2;
    }
    return HoldLock(args[1]);
  }
  if (args.size() == 5 && args[0] == QStringLiteral("restore")) return Restore(args[1], args[2], args[3], args[4].toInt());
  if (args.size() == 5 && args[0] == QStringLiteral("import")) return Import(args[1], args[2], args[3], args[4].toInt());
  std::fputs("usage: varlo_test_helper lock <folder> | restore <folder> <set> <backup> <step> | "
             "import <folder> <set> <workbook> <row>\n",
             stderr);
  return 2;
}
