// The updater: started by the online update with three arguments, the download folder, the
// program folder and the program file. Puts the verified downloads in place once the program has
// ended, then starts the program again. It has no window; problems go to the download folder's
// update.log.

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

#include "platform/update/UpdateInstall.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList arguments = QCoreApplication::arguments().mid(1);
  if (arguments.size() != 3) {
    std::fputs("usage: Update <download folder> <program folder> <program>\n", stderr);
    return 2;
  }
  UpdateInstallJob job;
  job.sourceFolder = arguments.at(0);
  job.targetFolder = arguments.at(1);
  job.program = arguments.at(2);
  RunUpdateInstall(job);
  return 0;
}
