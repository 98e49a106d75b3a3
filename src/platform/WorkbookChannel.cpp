#include "platform/WorkbookChannel.h"

#include <unistd.h>

#include <QFile>
#include <QStringEncoder>
#include <QtEndian>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const QByteArray Magic("VWB1");
const QByteArray EndMark("END.");
// The reason and the sheet name are short texts of the reader.
constexpr quint32 MaxShortTextBytes = 4096;

struct LimitArgument {
  const char* name;
  qint64 WorkbookLimits::*wide;
  int WorkbookLimits::*narrow;
};

const LimitArgument LimitArguments[] = {
    {"--file-bytes=", &WorkbookLimits::maxFileBytes, nullptr},
    {"--entry-bytes=", &WorkbookLimits::maxEntryBytes, nullptr},
    {"--cells=", &WorkbookLimits::maxCells, nullptr},
    {"--rows=", nullptr, &WorkbookLimits::maxRows},
    {"--columns=", nullptr, &WorkbookLimits::maxColumns},
    {"--cell-chars=", nullptr, &WorkbookLimits::maxCellChars},
};

void PutNumber(QByteArray& out, quint32 value) {
  const quint32 le = qToLittleEndian(value);
  out.append(reinterpret_cast<const char*>(&le), sizeof le);
}

void PutText(QByteArray& out, const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  PutNumber(out, static_cast<quint32>(utf8.size()));
  out.append(utf8);
}

// Reads the answer front to back; any read past the end or past a limit fails the whole answer.
class AnswerReader {
 public:
  explicit AnswerReader(const QByteArray& data) : data_(data) {}
  bool Number(quint32* value) {
    if (data_.size() - pos_ < static_cast<qsizetype>(sizeof(quint32))) return false;
    *value = qFromLittleEndian<quint32>(data_.constData() + pos_);
    pos_ += sizeof(quint32);
    return true;
  }
  bool Bytes(qsizetype count, QByteArray* bytes) {
    if (count < 0 || data_.size() - pos_ < count) return false;
    *bytes = data_.mid(pos_, count);
    pos_ += count;
    return true;
  }
  bool Text(quint32 maxBytes, QString* text) {
    qsizetype offset = 0;
    quint32 size = 0;
    if (!Span(maxBytes, &offset, &size)) return false;
    *text = QString::fromUtf8(data_.constData() + offset, static_cast<qsizetype>(size));
    return true;
  }
  // A text left where it is: its place in the data.
  bool Span(quint32 maxBytes, qsizetype* offset, quint32* size) {
    if (!Number(size) || *size > maxBytes || data_.size() - pos_ < static_cast<qsizetype>(*size)) return false;
    *offset = pos_;
    pos_ += *size;
    return true;
  }
  qsizetype Remaining() const { return data_.size() - pos_; }
  bool AtEnd() const { return pos_ == data_.size(); }

 private:
  const QByteArray& data_;
  qsizetype pos_ = 0;
};

}  // namespace

QStringList WorkbookHelperArguments(const QString& fileName, const WorkbookLimits& limits) {
  QStringList arguments;
  for (const LimitArgument& limit : LimitArguments) {
    const qint64 value = limit.wide ? limits.*(limit.wide) : limits.*(limit.narrow);
    arguments << QString::fromLatin1(limit.name) + QString::number(value);
  }
  // The file comes last, after "--", so no file name reads as an option.
  arguments << QStringLiteral("--") << fileName;
  return arguments;
}

bool ParseWorkbookHelperArguments(const QStringList& arguments, QString* fileName, WorkbookLimits* limits) {
  const qsizetype separator = arguments.indexOf(QStringLiteral("--"));
  if (separator < 0 || separator != arguments.size() - 2) return false;
  WorkbookLimits parsed;
  for (qsizetype i = 0; i < separator; ++i) {
    const QString& argument = arguments.at(i);
    bool known = false;
    for (const LimitArgument& limit : LimitArguments) {
      const QLatin1String name(limit.name);
      if (!argument.startsWith(name)) continue;
      bool ok = false;
      const qint64 value = argument.mid(name.size()).toLongLong(&ok);
      if (!ok || value < 0 || (limit.narrow && value > std::numeric_limits<int>::max())) return false;
      if (limit.wide) parsed.*(limit.wide) = value;
      else parsed.*(limit.narrow) = static_cast<int>(value);
      known = true;
    }
    if (!known) return false;
  }
  *fileName = arguments.constLast();
  *limits = parsed;
  return !fileName->isEmpty();
}

QByteArray EncodeWorkbookResult(const WorkbookReadResult& result) {
  QByteArray out = Magic;
  out.append(result.ok ? '\1' : '\0');
  PutText(out, result.error.left(1000));
  PutText(out, result.sheet.Name().left(1000));
  quint32 cells = 0;
  for (int row = 0; row < result.sheet.RowCount(); ++row) cells += static_cast<quint32>(result.sheet.Row(row).size());
  PutNumber(out, cells);
  // Written in place: each cell's row, column and length, then its text turned into UTF-8 straight
  // into the answer (at most three bytes per UTF-16 unit), the length set once it is known.
  qsizetype used = out.size();
  QStringEncoder utf8(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
  const auto put = [&out, &used](quint32 value) {
    qToLittleEndian(value, out.data() + used);
    used += sizeof value;
  };
  for (int row = 0; row < result.sheet.RowCount(); ++row) {
    for (const WorkbookCell& cell : result.sheet.Row(row)) {
      const qsizetype room = 3 * sizeof(quint32) + 3 * cell.text.size();
      if (out.size() - used < room) out.resize(std::max(2 * out.size(), used + room + 4096));
      put(static_cast<quint32>(row));
      put(static_cast<quint32>(cell.column));
      char* text = out.data() + used + sizeof(quint32);
      char* end = utf8.appendToBuffer(text, cell.text);
      put(static_cast<quint32>(end - text));
      used = end - out.constData();
    }
  }
  out.resize(used);
  out.append(EndMark);
  return out;
}

bool DecodeWorkbookResult(const QByteArray& data, const WorkbookLimits& limits, WorkbookReadResult* result) {
  AnswerReader reader(data);
  QByteArray magic;
  QByteArray ok;
  WorkbookReadResult decoded;
  QString name;
  quint32 cells = 0;
  if (!reader.Bytes(Magic.size(), &magic) || magic != Magic || !reader.Bytes(1, &ok) || (ok[0] != '\0' && ok[0] != '\1') ||
      !reader.Text(MaxShortTextBytes, &decoded.error) || !reader.Text(MaxShortTextBytes, &name) || !reader.Number(&cells) ||
      cells > static_cast<quint64>(limits.maxCells))
    return false;
  decoded.ok = ok[0] == '\1';
  decoded.sheet.SetName(name);
  // A UTF-8 character takes at most three bytes per UTF-16 unit.
  const quint32 maxCellBytes = static_cast<quint32>(std::min<qint64>(qint64(limits.maxCellChars) * 3, MaxShortTextBytes * 1024));
  // The texts stay in the answer; a cell is its row, column and place there. Each takes at least
  // twelve bytes of the answer, so the count cannot reserve more than the answer holds.
  WorkbookPackedCells packed;
  packed.bytes = data;
  std::vector<int> rowOf;
  const size_t expected = static_cast<size_t>(std::min<qsizetype>(cells, reader.Remaining() / 12));
  packed.cells.reserve(expected);
  rowOf.reserve(expected);
  bool ordered = true;
  int columnCount = 0;
  for (quint32 i = 0; i < cells; ++i) {
    quint32 row = 0;
    quint32 column = 0;
    qsizetype offset = 0;
    quint32 size = 0;
    if (!reader.Number(&row) || !reader.Number(&column) || row >= static_cast<quint32>(limits.maxRows) ||
        column >= static_cast<quint32>(limits.maxColumns) || !reader.Span(maxCellBytes, &offset, &size))
      return false;
    // A UTF-8 byte gives at most one UTF-16 unit: only a longer text needs counting.
    if (size > static_cast<quint32>(limits.maxCellChars) &&
        QString::fromUtf8(data.constData() + offset, size).size() > limits.maxCellChars)
      return false;
    // An empty text holds no value.
    if (size == 0) continue;
    if (!rowOf.empty() && (static_cast<int>(row) < rowOf.back() ||
                           (static_cast<int>(row) == rowOf.back() && static_cast<int>(column) <= packed.cells.back().column)))
      ordered = false;
    rowOf.push_back(static_cast<int>(row));
    packed.cells.push_back({offset, static_cast<int>(column), static_cast<int>(size)});
    columnCount = std::max(columnCount, static_cast<int>(column) + 1);
  }
  if (!ordered) {
    // Cells out of order or repeated: by row and column, the last of a repeat kept, as the reader does.
    std::vector<size_t> order(packed.cells.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      return rowOf[a] != rowOf[b] ? rowOf[a] < rowOf[b] : packed.cells[a].column < packed.cells[b].column;
    });
    std::vector<WorkbookPackedCells::Cell> sorted;
    std::vector<int> sortedRows;
    for (const size_t i : order) {
      if (!sorted.empty() && sortedRows.back() == rowOf[i] && sorted.back().column == packed.cells[i].column) {
        sorted.back() = packed.cells[i];
        continue;
      }
      sorted.push_back(packed.cells[i]);
      sortedRows.push_back(rowOf[i]);
    }
    packed.cells = std::move(sorted);
    rowOf = std::move(sortedRows);
  }
  const int rowCount = rowOf.empty() ? 0 : rowOf.back() + 1;
  packed.rowStarts.assign(static_cast<size_t>(rowCount) + 1, 0);
  for (const int row : rowOf) ++packed.rowStarts[static_cast<size_t>(row) + 1];
  for (size_t row = 1; row < packed.rowStarts.size(); ++row) packed.rowStarts[row] += packed.rowStarts[row - 1];
  decoded.sheet.SetPacked(std::move(packed), columnCount);
  QByteArray end;
  if (!reader.Bytes(EndMark.size(), &end) || end != EndMark || !reader.AtEnd()) return false;
  // A failed read carries its reason and no cells.
  if (!decoded.ok && (decoded.error.isEmpty() || cells > 0)) return false;
  *result = std::move(decoded);
  return true;
}

int RunWorkbookHelper(const QStringList& arguments) {
  QString fileName;
  WorkbookLimits limits;
  if (!ParseWorkbookHelperArguments(arguments, &fileName, &limits)) {
    std::fputs("usage: WorkbookReader [--limit=value ...] -- <workbook>\n", stderr);
    return 2;
  }
  // The sheet is never let go: the program takes the answer as soon as it is whole, and the
  // process ends at once after it.
  const WorkbookReadResult read = ReadWorkbook(fileName, limits);
  EndWorkbookReadingThreads();
  const QByteArray answer = EncodeWorkbookResult(read);
  QFile out;
  if (!out.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered)) return 3;
  for (qsizetype done = 0; done < answer.size();) {
    const qint64 written = out.write(answer.constData() + done, answer.size() - done);
    if (written <= 0) return 3;
    done += written;
  }
  out.close();
  // The end of the answer, before the end of the process.
  std::fclose(stdout);
  _exit(0);
}
