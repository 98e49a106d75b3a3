/*
 * Builds workbook files for import tests in three ways: XlsxWriter for ordinary sheets, python3
 * scripts, and libzip for packages assembled entry by entry. WriteSheetDataPackage wraps raw
 * sheetData XML in the smallest workbook, relationship and sheet parts and passes them to
 * WriteZipEntries. WriteHostileWorkbook feeds that function oversized content. WriteTruncatedCopy
 * cuts a file short, and CrashingXlsFiles lists damaged samples from the source tree.
 */
#include "support/core/WorkbookFixtures.h"

#include <zip.h>

#include <QFile>
#include <QProcess>
#include <vector>

#include "platform/XlsxWriter.h"
#include "support/core/TestSupport.h"

bool RunPython(const QString& script, const QStringList& args, QString* error) {
  QProcess python;
  python.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + args);
  // Waits at most 60 seconds; a timeout, a crash or a non-zero exit code all count as failure. The
  // error output is read even on success.
  const bool ok = python.waitForFinished(60000) && python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0;
  if (error) *error = QString::fromUtf8(python.readAllStandardError());
  return ok;
}

bool WriteSheetFile(const QString& fileName, const QList<QVariantList>& rows) {
  XlsxWriter writer;
  if (!writer.Open(fileName)) return false;
  for (int r = 0; r < rows.size(); ++r) {
    for (int c = 0; c < rows[r].size(); ++c) {
      const QVariant& value = rows[r][c];
      if (value.isNull()) continue;
      if (value.typeId() == QMetaType::QString) writer.WriteText(r, c, value.toString());
      else writer.WriteNumber(r, c, value.toDouble());
    }
  }
  return writer.Close();
}

bool WriteZipEntries(const QString& fileName, const QList<QPair<QString, QByteArray>>& entries) {
  QFile::remove(fileName);
  int code = 0;
  // ZIP_TRUNCATE, together with the remove above, starts from an empty archive even when the file
  // already exists.
  zip_t* archive = zip_open(QFile::encodeName(fileName).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!archive) return false;
  // The entries' bytes must live until zip_close.
  std::vector<QByteArray> keep;
  // Reserving up front keeps push_back from reallocating, so pointers already handed to
  // zip_source_buffer stay valid.
  keep.reserve(static_cast<size_t>(entries.size()));
  for (const auto& entry : entries) {
    keep.push_back(entry.second);
    // The final 0 tells libzip not to free the buffer; the bytes stay owned by keep.
    zip_source_t* source = zip_source_buffer(archive, keep.back().constData(), static_cast<zip_uint64_t>(keep.back().size()), 0);
    if (!source || zip_file_add(archive, entry.first.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
      // zip_file_add does not take a source it fails on, so the source is freed here. The archive
      // is then discarded without being written.
      if (source) zip_source_free(source);
      zip_discard(archive);
      return false;
    }
  }
  return zip_close(archive) == 0;
}

bool WriteTruncatedCopy(const QString& source, const QString& target, qint64 bytes) {
  QFile in(source);
  QFile out(target);
  if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  // Success means every byte asked for was written, or the whole file when it is shorter. For a
  // 100-byte source, bytes 40 expects 40 and bytes 500 expects 100.
  return out.write(in.read(bytes)) == std::min(bytes, in.size());
}

bool WriteSheetDataPackage(const QString& fileName, const QByteArray& sheetData) {
  const QByteArray workbook =
      R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>)";
  const QByteArray rels =
      R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/></Relationships>)";
  const QByteArray sheet = R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" +
                           sheetData + "</sheetData></worksheet>";
  return WriteZipEntries(fileName, {{"xl/workbook.xml", workbook}, {"xl/_rels/workbook.xml.rels", rels}, {"xl/worksheets/sheet1.xml", sheet}});
}

bool WriteHostileWorkbook(const QString& fileName, HostileWorkbook kind) {
  const QByteArray header = R"(<row r="1"><c r="A1" t="inlineStr"><is><t>商品名称</t></is></c></row>)";
  switch (kind) {
    case HostileWorkbook::DeepNesting: {
      constexpr int Depth = 1000000;
      // A million opening tags followed by a million closing tags make about 7 MB of XML, so the
      // depth, not the size, is the load.
      return WriteSheetDataPackage(fileName, header + QByteArray("<x>").repeated(Depth) + QByteArray("</x>").repeated(Depth));
    }
    case HostileWorkbook::HugeCell:
      return WriteSheetDataPackage(fileName, header + R"(<row r="2"><c r="A2" t="inlineStr"><is><t>)" +
                                                 QByteArray(64 * 1024 * 1024, 'x') + "</t></is></c></row>");
    case HostileWorkbook::ManyRows:
      // The header row plus 1,048,575 repeats fill every row a sheet allows; these rows carry no r
      // attribute.
      return WriteSheetDataPackage(fileName, header + QByteArray(R"(<row><c t="inlineStr"><is><t>螺丝</t></is></c><c><v>1</v></c><c><v>2</v></c></row>)")
                                                          .repeated(1048575));
  }
  // Reached only for a value outside the enum.
  return false;
}

QStringList CrashingXlsFiles() {
  QStringList files;
  for (const char* name : {"damaged-1.xls", "damaged-2.xls", "damaged-3.xls"})
    files << SourceDir() + QStringLiteral("tests/data/hostile-xls/") + QLatin1String(name);
  return files;
}
