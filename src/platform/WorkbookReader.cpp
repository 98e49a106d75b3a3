#include "platform/WorkbookReader.h"

#include <freexl.h>
#include <zip.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <memory>

namespace {

const QVector<WorkbookCell> NoCells;

// The reason a read stopped; caught once in ReadWorkbook.
struct ReadFailure {
  QString reason;
};

[[noreturn]] void Fail(const QString& reason) { throw ReadFailure{reason}; }

QString DamagedPart(const QString& part) { return QStringLiteral("工作簿已损坏（%1）").arg(part); }

void CheckTextLength(const QString& text, const WorkbookLimits& limits) {
  if (text.size() > limits.maxCellChars) Fail(QStringLiteral("工作簿中有超过%1个字符的单元格").arg(limits.maxCellChars));
}

// Puts the cells into the sheet and keeps the count of cells that hold a value.
class CellCounter {
 public:
  CellCounter(WorkbookSheet& sheet, const WorkbookLimits& limits) : sheet_(sheet), limits_(limits) {}
  void Put(int row, int column, const QString& text) {
    if (text.isEmpty()) return;
    CheckTextLength(text, limits_);
    if (++cells_ > limits_.maxCells) Fail(QStringLiteral("工作簿中有值的单元格超过%1个").arg(limits_.maxCells));
    sheet_.SetCell(row, column, text);
  }

 private:
  WorkbookSheet& sheet_;
  const WorkbookLimits& limits_;
  qint64 cells_ = 0;
};

// ---- Dates ----

QString SerialDateText(double serial, bool date1904, bool* ok) {
  *ok = false;
  if (!std::isfinite(serial) || serial < 0 || serial > 2958465.0) return {};
  const qint64 days = static_cast<qint64>(std::floor(serial));
  QDate date;
  if (date1904) {
    date = QDate(1904, 1, 1).addDays(days);
  } else {
    // The 1900 system counts a 29 February 1900 that never was (serial 60).
    if (days == 60) {
      *ok = true;
      return QStringLiteral("1900-02-29");
    }
    date = days < 60 ? QDate(1899, 12, 31).addDays(days) : QDate(1899, 12, 30).addDays(days);
  }
  if (!date.isValid()) return {};
  *ok = true;
  return date.toString(QStringLiteral("yyyy-MM-dd"));
}

bool IsBuiltInDateFormat(int id) { return (id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 36) || (id >= 50 && id <= 58); }

// A format code shows a date when it has a day or year part outside quotes, escapes and brackets.
bool IsDateFormatCode(const QString& code) {
  bool quoted = false;
  for (int i = 0; i < code.size(); ++i) {
    const QChar ch = code.at(i);
    if (quoted) {
      if (ch == u'"') quoted = false;
      continue;
    }
    if (ch == u'"') {
      quoted = true;
    } else if (ch == u'\\' || ch == u'_' || ch == u'*') {
      ++i;
    } else if (ch == u'[') {
      const int close = code.indexOf(u']', i);
      if (close < 0) return false;
      i = close;
    } else if (ch == u';') {
      break;  // the first section decides
    } else {
      const QChar lower = ch.toLower();
      if (lower == u'y' || lower == u'd' || lower == u'e') return true;
    }
  }
  return false;
}

// ---- .xlsx ----

class ZipPackage {
 public:
  ZipPackage(const QByteArray& data, const WorkbookLimits& limits) : data_(data), limits_(limits) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(data_.constData(), static_cast<zip_uint64_t>(data_.size()), 0, &error);
    if (source) {
      archive_ = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
      if (!archive_) zip_source_free(source);
    }
    if (!archive_) {
      const QString reason = QString::fromLocal8Bit(zip_error_strerror(&error));
      zip_error_fini(&error);
      Fail(QStringLiteral("工作簿已损坏（%1）").arg(reason));
    }
    zip_error_fini(&error);
  }
  ~ZipPackage() {
    if (archive_) zip_discard(archive_);
  }
  ZipPackage(const ZipPackage&) = delete;
  ZipPackage& operator=(const ZipPackage&) = delete;

  bool Has(const QString& name) const { return Locate(name) >= 0; }

  // The unpacked part; fails when it is missing, damaged or larger than the cap.
  QByteArray Read(const QString& name) const {
    const zip_int64_t index = Locate(name);
    if (index < 0) Fail(DamagedPart(QStringLiteral("缺少%1").arg(name)));
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive_, static_cast<zip_uint64_t>(index), 0, &stat) != 0) Fail(DamagedPart(name));
    if ((stat.valid & ZIP_STAT_SIZE) && stat.size > static_cast<zip_uint64_t>(limits_.maxEntryBytes))
      Fail(QStringLiteral("工作簿中的%1过大").arg(name));
    zip_file_t* file = zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0);
    if (!file) Fail(DamagedPart(name));
    QByteArray out;
    char buffer[65536];
    for (;;) {
      const zip_int64_t got = zip_fread(file, buffer, sizeof buffer);
      if (got < 0) {
        zip_fclose(file);
        Fail(DamagedPart(name));
      }
      if (got == 0) break;
      // The stored size may lie: the cap holds for what really unpacks.
      if (out.size() + got > limits_.maxEntryBytes) {
        zip_fclose(file);
        Fail(QStringLiteral("工作簿中的%1过大").arg(name));
      }
      out.append(buffer, static_cast<qsizetype>(got));
    }
    if (zip_fclose(file) != 0) Fail(DamagedPart(name));
    return out;
  }

 private:
  zip_int64_t Locate(const QString& name) const {
    const QByteArray utf8 = name.toUtf8();
    zip_int64_t index = zip_name_locate(archive_, utf8.constData(), ZIP_FL_ENC_GUESS);
    if (index < 0) index = zip_name_locate(archive_, utf8.constData(), ZIP_FL_NOCASE | ZIP_FL_ENC_GUESS);
    return index;
  }

  QByteArray data_;
  WorkbookLimits limits_;
  zip_t* archive_ = nullptr;
};

void CheckXml(const QXmlStreamReader& xml, const QString& part) {
  if (xml.hasError()) Fail(DamagedPart(QStringLiteral("%1: %2").arg(part, xml.errorString())));
}

// Resolves a relationship target against the folder of the part that names it.
QString ResolveTarget(const QString& sourcePart, const QString& target) {
  if (target.startsWith(u'/')) return QDir::cleanPath(target.mid(1));
  const int slash = static_cast<int>(sourcePart.lastIndexOf(u'/'));
  const QString folder = slash >= 0 ? sourcePart.left(slash + 1) : QString();
  const QString path = QDir::cleanPath(folder + target);
  if (path.startsWith(QStringLiteral(".."))) Fail(DamagedPart(target));
  return path;
}

QString RelsOf(const QString& part) {
  const int slash = static_cast<int>(part.lastIndexOf(u'/'));
  return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

struct Relationship {
  QString type;    // the last segment of the type URI ("worksheet", "sharedStrings", ...)
  QString target;  // resolved part name
};

QHash<QString, Relationship> ReadRelationships(const ZipPackage& package, const QString& part) {
  QHash<QString, Relationship> result;
  const QString relsName = RelsOf(part);
  if (!package.Has(relsName)) return result;
  QXmlStreamReader xml(package.Read(relsName));
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement() && xml.name() == QLatin1String("Relationship")) {
      const auto attributes = xml.attributes();
      if (attributes.value(QLatin1String("TargetMode")) == QLatin1String("External")) continue;
      const QString type = attributes.value(QLatin1String("Type")).toString();
      result.insert(attributes.value(QLatin1String("Id")).toString(),
                    {type.mid(type.lastIndexOf(u'/') + 1), ResolveTarget(part, attributes.value(QLatin1String("Target")).toString())});
    }
  }
  CheckXml(xml, relsName);
  return result;
}

// The text of an element holding <t> runs (a shared string, an inline string), phonetic runs left out.
QString ReadRichText(QXmlStreamReader& xml) {
  QString text;
  const QString end = xml.name().toString();
  int phonetic = 0;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      if (xml.name() == QLatin1String("rPh")) ++phonetic;
      else if (xml.name() == QLatin1String("t") && phonetic == 0) text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
    } else if (xml.isEndElement()) {
      if (xml.name() == QLatin1String("rPh")) --phonetic;
      else if (xml.name() == end) break;
    }
  }
  return text;
}

QStringList ReadSharedStrings(const ZipPackage& package, const QString& part, const WorkbookLimits& limits) {
  QStringList strings;
  QXmlStreamReader xml(package.Read(part));
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement() && xml.name() == QLatin1String("si")) {
      strings.append(ReadRichText(xml));
      CheckTextLength(strings.constLast(), limits);
      if (strings.size() > limits.maxCells) Fail(QStringLiteral("工作簿中的文本超过%1条").arg(limits.maxCells));
    }
  }
  CheckXml(xml, part);
  return strings;
}

// Which cell formats (by their index in cellXfs) show dates.
QVector<bool> ReadDateStyles(const ZipPackage& package, const QString& part) {
  QHash<int, QString> customFormats;
  QVector<bool> dateStyles;
  QXmlStreamReader xml(package.Read(part));
  int depthInCellXfs = 0;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      if (xml.name() == QLatin1String("numFmt")) {
        customFormats.insert(xml.attributes().value(QLatin1String("numFmtId")).toInt(),
                             xml.attributes().value(QLatin1String("formatCode")).toString());
      } else if (xml.name() == QLatin1String("cellXfs")) {
        depthInCellXfs = 1;
      } else if (depthInCellXfs > 0 && xml.name() == QLatin1String("xf")) {
        const int id = xml.attributes().value(QLatin1String("numFmtId")).toInt();
        dateStyles.append(customFormats.contains(id) ? IsDateFormatCode(customFormats.value(id)) : IsBuiltInDateFormat(id));
      }
    } else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs")) {
      depthInCellXfs = 0;
    }
  }
  CheckXml(xml, part);
  return dateStyles;
}

// "B12" → row 11, column 1 (from 0). Fails for a malformed reference or one past the limits.
void ParseCellReference(const QString& reference, const WorkbookLimits& limits, int* row, int* column) {
  qint64 col = 0;
  qint64 r = 0;
  int i = 0;
  while (i < reference.size() && reference.at(i).isLetter() && reference.at(i).unicode() < 128) {
    col = col * 26 + (reference.at(i).toUpper().unicode() - 'A' + 1);
    if (col > limits.maxColumns) Fail(QStringLiteral("单元格引用超出工作表范围：%1").arg(reference.left(40)));
    ++i;
  }
  const int letters = i;
  while (i < reference.size() && reference.at(i).isDigit() && reference.at(i).unicode() < 128) {
    r = r * 10 + (reference.at(i).unicode() - '0');
    if (r > limits.maxRows) Fail(QStringLiteral("单元格引用超出工作表范围：%1").arg(reference.left(40)));
    ++i;
  }
  if (letters == 0 || i == letters || i != reference.size() || r == 0)
    Fail(DamagedPart(QStringLiteral("单元格引用“%1”").arg(reference.left(40))));
  *row = static_cast<int>(r - 1);
  *column = static_cast<int>(col - 1);
}

void ReadSheetData(const ZipPackage& package, const QString& part, const QStringList& sharedStrings,
                   const QVector<bool>& dateStyles, bool date1904, const WorkbookLimits& limits, WorkbookSheet& sheet) {
  CellCounter cells(sheet, limits);
  QXmlStreamReader xml(package.Read(part));
  int row = -1;
  int column = -1;
  while (!xml.atEnd()) {
    xml.readNext();
    if (!xml.isStartElement()) continue;
    if (xml.name() == QLatin1String("row")) {
      const QStringView r = xml.attributes().value(QLatin1String("r"));
      if (r.isEmpty()) {
        ++row;
      } else {
        bool ok = false;
        const qint64 number = r.toLongLong(&ok);
        if (!ok || number < 1) Fail(DamagedPart(QStringLiteral("行号“%1”").arg(r.left(40).toString())));
        if (number > limits.maxRows) Fail(QStringLiteral("单元格引用超出工作表范围：第%1行").arg(number));
        row = static_cast<int>(number - 1);
      }
      if (row >= limits.maxRows) Fail(QStringLiteral("单元格引用超出工作表范围：第%1行").arg(row + 1));
      column = -1;
    } else if (xml.name() == QLatin1String("c")) {
      const auto attributes = xml.attributes();
      const QString reference = attributes.value(QLatin1String("r")).toString();
      if (reference.isEmpty()) {
        ++column;
        if (row < 0) row = 0;
        if (column >= limits.maxColumns) Fail(QStringLiteral("单元格引用超出工作表范围：第%1列").arg(column + 1));
      } else {
        ParseCellReference(reference, limits, &row, &column);
      }
      const QString type = attributes.value(QLatin1String("t")).toString();
      const int style = attributes.value(QLatin1String("s")).toInt();
      QString value;
      bool hasValue = false;
      QString inlineText;
      bool hasInline = false;
      while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == QLatin1String("c")) break;
        if (!xml.isStartElement()) continue;
        if (xml.name() == QLatin1String("v")) {
          value = xml.readElementText();
          hasValue = true;
        } else if (xml.name() == QLatin1String("is")) {
          inlineText = ReadRichText(xml);
          hasInline = true;
        } else {
          xml.skipCurrentElement();  // the formula itself, extensions
        }
      }
      QString text;
      if (type == QLatin1String("inlineStr")) {
        text = hasInline ? inlineText : value;
      } else if (!hasValue) {
        continue;
      } else if (type == QLatin1String("s")) {
        bool ok = false;
        const int index = value.trimmed().toInt(&ok);
        if (!ok || index < 0 || index >= sharedStrings.size())
          Fail(DamagedPart(QStringLiteral("共享字符串序号%1超出范围").arg(value.left(20))));
        text = sharedStrings.at(index);
      } else if (type == QLatin1String("b")) {
        text = value.trimmed() == QLatin1String("1") || value.trimmed() == QLatin1String("true") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
      } else if (type == QLatin1String("str") || type == QLatin1String("e")) {
        text = value;
      } else if (type == QLatin1String("d")) {
        text = value.left(10);
      } else {
        bool ok = false;
        const double number = value.trimmed().toDouble(&ok);
        if (!ok) {
          text = value;
        } else if (style >= 0 && style < dateStyles.size() && dateStyles.at(style)) {
          bool dateOk = false;
          text = SerialDateText(number, date1904, &dateOk);
          if (!dateOk) text = WorkbookNumberText(number);
        } else {
          text = WorkbookNumberText(number);
        }
      }
      cells.Put(row, column, text);
    }
  }
  CheckXml(xml, part);
}

WorkbookSheet ReadXlsx(const QByteArray& data, const WorkbookLimits& limits) {
  ZipPackage package(data, limits);
  QString workbookPart = QStringLiteral("xl/workbook.xml");
  for (const Relationship& rel : ReadRelationships(package, QString())) {
    if (rel.type == QLatin1String("officeDocument")) workbookPart = rel.target;
  }
  if (!package.Has(workbookPart)) Fail(QStringLiteral("文件不是Excel工作簿"));

  // The first sheet in workbook order, and the date system.
  QString firstSheetId;
  QString firstSheetName;
  bool date1904 = false;
  {
    QXmlStreamReader xml(package.Read(workbookPart));
    while (!xml.atEnd()) {
      xml.readNext();
      if (!xml.isStartElement()) continue;
      if (xml.name() == QLatin1String("workbookPr")) {
        const QStringView value = xml.attributes().value(QLatin1String("date1904"));
        date1904 = value == QLatin1String("1") || value == QLatin1String("true");
      } else if (xml.name() == QLatin1String("sheet") && firstSheetId.isEmpty()) {
        for (const QXmlStreamAttribute& attribute : xml.attributes()) {
          if (attribute.name() == QLatin1String("id") && !attribute.namespaceUri().isEmpty()) firstSheetId = attribute.value().toString();
        }
        firstSheetName = xml.attributes().value(QLatin1String("name")).toString();
        if (firstSheetId.isEmpty()) Fail(DamagedPart(workbookPart));
      }
    }
    CheckXml(xml, workbookPart);
  }
  if (firstSheetId.isEmpty()) Fail(QStringLiteral("工作簿中没有工作表"));

  const QHash<QString, Relationship> relationships = ReadRelationships(package, workbookPart);
  const auto sheetRel = relationships.constFind(firstSheetId);
  if (sheetRel == relationships.constEnd()) Fail(DamagedPart(QStringLiteral("工作表%1").arg(firstSheetName)));
  if (sheetRel->type != QLatin1String("worksheet")) Fail(QStringLiteral("第一个工作表“%1”不是普通工作表").arg(firstSheetName));

  QStringList sharedStrings;
  QVector<bool> dateStyles;
  for (const Relationship& rel : relationships) {
    if (rel.type == QLatin1String("sharedStrings")) sharedStrings = ReadSharedStrings(package, rel.target, limits);
    else if (rel.type == QLatin1String("styles")) dateStyles = ReadDateStyles(package, rel.target);
  }

  WorkbookSheet sheet;
  sheet.SetName(firstSheetName);
  ReadSheetData(package, sheetRel->target, sharedStrings, dateStyles, date1904, limits, sheet);
  return sheet;
}

// ---- .xls ----

WorkbookSheet ReadXls(const QString& fileName, const WorkbookLimits& limits) {
  const void* handle = nullptr;
  const int result = freexl_open(QFile::encodeName(fileName).constData(), &handle);
  const std::unique_ptr<const void, int (*)(const void*)> closer(handle, [](const void* h) { return h ? freexl_close(h) : 0; });
  if (result != FREEXL_OK) Fail(QStringLiteral("工作簿已损坏（错误%1）").arg(result));
  unsigned int sheets = 0;
  if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK) Fail(DamagedPart(QStringLiteral("工作表目录")));
  if (sheets == 0) Fail(QStringLiteral("工作簿中没有工作表"));
  if (freexl_select_active_worksheet(handle, 0) != FREEXL_OK) Fail(DamagedPart(QStringLiteral("工作表")));
  WorkbookSheet sheet;
  const char* name = nullptr;
  if (freexl_get_worksheet_name(handle, 0, &name) == FREEXL_OK && name) sheet.SetName(QString::fromUtf8(name));
  unsigned int rows = 0;
  unsigned short columns = 0;
  if (freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK) Fail(DamagedPart(QStringLiteral("工作表")));
  if (rows > static_cast<unsigned int>(limits.maxRows) || columns > limits.maxColumns)
    Fail(QStringLiteral("单元格引用超出工作表范围"));
  CellCounter cells(sheet, limits);
  for (unsigned int r = 0; r < rows; ++r) {
    for (unsigned short c = 0; c < columns; ++c) {
      FreeXL_CellValue cell;
      if (freexl_get_cell_value(handle, r, c, &cell) != FREEXL_OK) Fail(DamagedPart(QStringLiteral("单元格")));
      QString text;
      switch (cell.type) {
        case FREEXL_CELL_INT: text = QString::number(cell.value.int_value); break;
        case FREEXL_CELL_DOUBLE: text = WorkbookNumberText(cell.value.double_value); break;
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        case FREEXL_CELL_TIME: text = cell.value.text_value ? QString::fromUtf8(cell.value.text_value) : QString(); break;
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME: text = cell.value.text_value ? QString::fromUtf8(cell.value.text_value).left(10) : QString(); break;
        default: break;
      }
      cells.Put(static_cast<int>(r), c, text);
    }
  }
  return sheet;
}

}  // namespace

// ---- WorkbookSheet ----

QString WorkbookSheet::Cell(int row, int column) const {
  if (row < 0 || row >= rows_.size()) return {};
  const QVector<WorkbookCell>& cells = rows_.at(row);
  const auto it = std::lower_bound(cells.begin(), cells.end(), column, [](const WorkbookCell& cell, int c) { return cell.column < c; });
  return it != cells.end() && it->column == column ? it->text : QString();
}

const QVector<WorkbookCell>& WorkbookSheet::Row(int row) const {
  return row >= 0 && row < rows_.size() ? rows_.at(row) : NoCells;
}

void WorkbookSheet::SetCell(int row, int column, const QString& text) {
  if (text.isEmpty() || row < 0 || column < 0) return;
  if (row >= rows_.size()) rows_.resize(row + 1);
  QVector<WorkbookCell>& cells = rows_[row];
  if (cells.isEmpty() || cells.constLast().column < column) {
    cells.append({column, text});
  } else {
    auto it = std::lower_bound(cells.begin(), cells.end(), column, [](const WorkbookCell& cell, int c) { return cell.column < c; });
    if (it != cells.end() && it->column == column) it->text = text;
    else cells.insert(it, {column, text});
  }
  columnCount_ = std::max(columnCount_, column + 1);
}

// ---- Free functions ----

QString WorkbookColumnName(int column) {
  QString name;
  for (int c = column + 1; c > 0; c = (c - 1) / 26) name.prepend(QChar(u'A' + (c - 1) % 26));
  return name;
}

QString WorkbookNumberText(double value) {
  if (!std::isfinite(value)) return QString::number(value);
  if (value == 0) return QStringLiteral("0");
  if (std::fabs(value) < 1e21) return QString::number(value, 'f', QLocale::FloatingPointShortest);
  return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

WorkbookReadResult ReadWorkbook(const QString& fileName, const WorkbookLimits& limits) {
  WorkbookReadResult result;
  try {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) Fail(QStringLiteral("文件无法打开（%1）").arg(file.errorString()));
    if (file.size() > limits.maxFileBytes) Fail(QStringLiteral("文件过大"));
    const QByteArray head = file.peek(8);
    static const QByteArray ZipSignature("PK\x03\x04", 4);
    static const QByteArray OleSignature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    if (head.startsWith(ZipSignature)) {
      const QByteArray data = file.readAll();
      if (data.size() != file.size()) Fail(QStringLiteral("文件无法读取（%1）").arg(file.errorString()));
      file.close();
      result.sheet = ReadXlsx(data, limits);
    } else if (head == OleSignature) {
      file.close();
      result.sheet = ReadXls(fileName, limits);
    } else {
      Fail(QStringLiteral("文件不是Excel工作簿"));
    }
    result.ok = true;
  } catch (const ReadFailure& failure) {
    result.error = failure.reason;
    result.sheet = WorkbookSheet();
  } catch (const std::bad_alloc&) {
    result.error = QStringLiteral("文件过大");
    result.sheet = WorkbookSheet();
  }
  return result;
}
