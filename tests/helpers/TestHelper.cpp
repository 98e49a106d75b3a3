// A second program for tests that need one: it does one piece of the program's work in a process
// of its own, as told by its arguments, and reports on standard output.
//
//   lock <data folder>   takes the folder's single-instance lock; prints "LOCKED", or "REFUSED"
//                        and the message; holds the lock until standard input closes.

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <iostream>
#include <string>

#include "core/shell/DataHome.h"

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

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments().mid(1);
  if (args.size() == 2 && args[0] == QStringLiteral("lock")) return HoldLock(args[1]);
  std::fputs("usage: varlo_test_helper lock <folder>\n", stderr);
  return 2;
}
