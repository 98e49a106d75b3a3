// The workbook reader: started by the program for every workbook it imports (with "--wait", often
// before the user has chosen the file), told the limits and the file, writes the cells to its
// standard output (platform/WorkbookChannel.h). A damaged file may crash the libraries that read
// it; here that ends only this process.

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include <QByteArray>
#include <QFile>
#include <QStringList>

#include "platform/WorkbookChannel.h"
#include "platform/WorkbookReader.h"

namespace {

// A file name and the limits; anything longer is no request of the program's.
constexpr qsizetype MaxRequestBytes = 1 << 20;

// The reader makes many small blocks and unpacks parts of megabytes. Its heap is taken in one
// large step and backed by huge pages, so that fresh memory is not faulted in 4 KB at a time (on
// some machines each first touch of a page costs tens of microseconds); the process lives for one
// read only, and a memory limit below the step only makes malloc fall back to smaller mappings.
void TakeHeapInLargePages() {
  constexpr std::uintptr_t Step = 64u << 20;
  constexpr std::uintptr_t HugePage = 2u << 20;
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TOP_PAD, static_cast<int>(Step));
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(4 * Step));
  const auto before = reinterpret_cast<std::uintptr_t>(sbrk(0));
  // Larger than what the heap has left, so that it grows by the step now.
  void* grow = malloc(16u << 20);
  const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
  const std::uintptr_t from = (before + HugePage - 1) & ~(HugePage - 1);
  const std::uintptr_t to = end & ~(HugePage - 1);
  if (grow && to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
  free(grow);
}

}  // namespace

int main(int argc, char** argv) {
  // Nothing the program had open is needed here.
  if (close_range(3, ~0U, 0) != 0) {
    for (int fd = 3; fd < 1024; ++fd) close(fd);
  }
  TakeHeapInLargePages();
  QStringList arguments;
  if (argc == 2 && std::strcmp(argv[1], "--wait") == 0) {
    // Started ahead of the read: says it is loaded, then takes its arguments from its standard
    // input, each ended by a zero byte, until the program closes it. It reads nothing of its own
    // meanwhile: a read to warm it would cost more of the machine than it saves the user.
    KeepWorkbookReadingThreads();
    if (write(STDOUT_FILENO, "R", 1) != 1) return 3;
    QByteArray request;
    char buffer[4096];
    for (;;) {
      const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      request.append(buffer, n);
      if (request.size() > MaxRequestBytes) return 2;
    }
    if (request.isEmpty() || !request.endsWith('\0')) return 2;
    request.chop(1);
    for (const QByteArray& argument : request.split('\0')) arguments << QFile::decodeName(argument);
  } else {
    for (int i = 1; i < argc; ++i) arguments << QFile::decodeName(argv[i]);
  }
  return RunWorkbookHelper(arguments);
}
