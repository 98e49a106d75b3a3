// The workbook reader: started by the program for every workbook it imports, with the limits and
// the file as arguments; writes the cells to its standard output (platform/WorkbookChannel.h). A
// damaged file may crash the libraries that read it; here that ends only this process.

#include <unistd.h>

#include <QFile>
#include <QStringList>

#include "platform/WorkbookChannel.h"

int main(int argc, char** argv) {
  // Nothing the program had open is needed here.
  if (close_range(3, ~0U, 0) != 0) {
    for (int fd = 3; fd < 1024; ++fd) close(fd);
  }
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << QFile::decodeName(argv[i]);
  return RunWorkbookHelper(arguments);
}
