// The workbook reader: started by the program for every workbook it imports (with "--wait", often
// before the user has chosen the file), told the limits and the file, writes the cells to its
// standard output (platform/WorkbookChannel.h). A damaged file may crash the libraries that read
// it; here that ends only this process.

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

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

// A workbook of every kind of cell the reader meets, read once while the helper waits: the first
// read of a process pays for the code it runs for the first time and for the memory its threads
// take, which the user's read then does not. Large enough to be read in pieces on every thread.
void WarmUp() {
  constexpr int Rows = 4000;
  QByteArray strings = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
  QByteArray sheet = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
  for (int i = 0; i < Rows; ++i) {
    const QByteArray n = QByteArray::number(i + 1);
    strings += "<si><t>\xe5\x90\x8d\xe7\xa7\xb0" + n + "</t></si>";
    sheet += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"s\"><v>" + QByteArray::number(i) + "</v></c><c r=\"B" + n +
             "\"><v>12." + n + "</v></c><c r=\"C" + n + "\" s=\"1\"><v>45000</v></c><c r=\"D" + n +
             "\" t=\"inlineStr\"><is><t>x</t></is></c><c r=\"E" + n + "\" t=\"b\"><v>1</v></c><c r=\"F" + n +
             "\" t=\"str\"><f>1</f><v>y</v></c></row>";
  }
  strings += "<si><r><t>a</t></r><r><t>b</t></r></si></sst>";
  sheet += "</sheetData></worksheet>";
  const std::pair<const char*, QByteArray> parts[] = {
      {"_rels/.rels",
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
       "Target=\"xl/workbook.xml\"/></Relationships>"},
      {"xl/workbook.xml",
       "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
       "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><workbookPr/>"
       "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
       "Target=\"worksheets/sheet1.xml\"/>"
       "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
       "Target=\"sharedStrings.xml\"/>"
       "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
       "Target=\"styles.xml\"/></Relationships>"},
      {"xl/sharedStrings.xml", strings},
      {"xl/styles.xml",
       "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><numFmts count=\"1\">"
       "<numFmt numFmtId=\"164\" formatCode=\"yyyy-mm-dd\"/></numFmts><cellXfs count=\"2\"><xf numFmtId=\"0\"/>"
       "<xf numFmtId=\"164\"/></cellXfs></styleSheet>"},
      {"xl/worksheets/sheet1.xml", sheet},
  };
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_t* archive = buffer ? zip_open_from_source(buffer, ZIP_TRUNCATE, &error) : nullptr;
  zip_error_fini(&error);
  if (!archive) {
    if (buffer) zip_source_free(buffer);
    return;
  }
  zip_source_keep(buffer);
  for (const auto& [name, bytes] : parts) {
    // The texts outlive the archive: it is closed before they go.
    zip_source_t* data = zip_source_buffer(archive, bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0);
    if (data && zip_file_add(archive, name, data, ZIP_FL_ENC_UTF_8) < 0) zip_source_free(data);
  }
  if (zip_close(archive) != 0) {
    zip_discard(archive);
    zip_source_free(buffer);
    return;
  }
  QByteArray package;
  if (zip_source_open(buffer) == 0) {
    char chunk[4096];
    for (zip_int64_t n; (n = zip_source_read(buffer, chunk, sizeof chunk)) > 0;) package.append(chunk, static_cast<qsizetype>(n));
    zip_source_close(buffer);
  }
  zip_source_free(buffer);
  // Read from a file that lives in memory only.
  const int file = memfd_create("warm-up.xlsx", MFD_CLOEXEC);
  if (file < 0) return;
  if (write(file, package.constData(), static_cast<size_t>(package.size())) == package.size())
    ReadWorkbook(QStringLiteral("/proc/self/fd/%1").arg(file));
  close(file);
}

}  // namespace

int main(int argc, char** argv) {
  // Nothing the program had open is needed here.
  if (close_range(3, ~0U, 0) != 0) {
    for (int fd = 3; fd < 1024; ++fd) close(fd);
  }
  TakeHeapInLargePages();
  QStringList arguments;
  if ((argc == 2 || argc == 3) && std::strcmp(argv[1], "--wait") == 0) {
    // Started ahead of the read: says it is loaded (with "--warm", after a first read of its own),
    // then takes its arguments from its standard input, each ended by a zero byte, until the
    // program closes it.
    KeepWorkbookReadingThreads();
    if (argc == 3 && std::strcmp(argv[2], "--warm") == 0) WarmUp();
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
