#include "platform/WorkbookReader.h"

#include <freexl.h>
#include <zip.h>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QThread>
#include <QXmlStreamReader>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <limits>
#include <mutex>
#include <exception>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

namespace {

const QVector<WorkbookCell> NoCells;

// Sets a cell among a row's cells, kept in column order: a cell already there is taken over.
void PutInRow(QVector<WorkbookCell>& cells, int column, QString text) {
  if (cells.isEmpty() || cells.constLast().column < column) {
    cells.append({column, std::move(text)});
  } else {
    auto it = std::lower_bound(cells.begin(), cells.end(), column, [](const WorkbookCell& cell, int c) { return cell.column < c; });
    if (it != cells.end() && it->column == column) it->text = std::move(text);
    else cells.insert(it, {column, std::move(text)});
  }
}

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

  // The unpacked size the package states for a part (0 when it states none): a hint, never a limit.
  qint64 StatedSize(const QString& name) const {
    const zip_int64_t index = Locate(name);
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (index < 0 || zip_stat_index(archive_, static_cast<zip_uint64_t>(index), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) return 0;
    return static_cast<qint64>(std::min<zip_uint64_t>(stat.size, std::numeric_limits<qint64>::max()));
  }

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
    // Unpacked straight into the part's bytes, with room for the stored size (a hint only: it may
    // lie either way, so the room is capped and the cap below holds for what really unpacks).
    constexpr qsizetype Chunk = 65536;
    constexpr qsizetype MaxRoom = 16 * 1024 * 1024;
    QByteArray out;
    if (stat.valid & ZIP_STAT_SIZE) out.reserve(static_cast<qsizetype>(std::min<zip_uint64_t>(stat.size, MaxRoom)) + Chunk);
    for (;;) {
      const qsizetype size = out.size();
      out.resize(size + Chunk);
      const zip_int64_t got = zip_fread(file, out.data() + size, Chunk);
      if (got < 0) {
        zip_fclose(file);
        Fail(DamagedPart(name));
      }
      out.resize(size + static_cast<qsizetype>(got));
      if (got == 0) break;
      if (out.size() > limits_.maxEntryBytes) {
        zip_fclose(file);
        Fail(QStringLiteral("工作簿中的%1过大").arg(name));
      }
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

// Serves a part's bytes to QXmlStreamReader without copying them: a head, a body and a tail in
// turn (a piece of a part is read as the part's head, the piece and the end tags the head opened).
// The reader then decodes a few kilobytes at a time instead of the whole part at once.
class PartDevice : public QIODevice {
 public:
  PartDevice(QByteArrayView head, QByteArrayView body = {}, QByteArrayView tail = {}) : parts_{head, body, tail} {
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
  }
  qint64 size() const override { return parts_[0].size() + parts_[1].size() + parts_[2].size(); }

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    qint64 done = 0;
    while (done < maxSize && part_ < 3) {
      const QByteArrayView rest = parts_[part_].sliced(offset_);
      const qint64 n = std::min<qint64>(maxSize - done, rest.size());
      // An empty part may have no bytes at all (a null pointer), which memcpy must not be given.
      if (n > 0) std::memcpy(data + done, rest.data(), static_cast<size_t>(n));
      done += n;
      offset_ += n;
      if (offset_ == parts_[part_].size()) {
        ++part_;
        offset_ = 0;
      }
    }
    return done;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  QByteArrayView parts_[3];
  int part_ = 0;
  qsizetype offset_ = 0;
};

// As QXmlStreamReader::readElementText(), into a buffer kept from cell to cell.
void ReadElementText(QXmlStreamReader& xml, QString& text) {
  text.resize(0);
  for (;;) {
    switch (xml.readNext()) {
      case QXmlStreamReader::Characters:
      case QXmlStreamReader::EntityReference:
        text.append(xml.text());
        break;
      case QXmlStreamReader::EndElement:
        return;
      case QXmlStreamReader::ProcessingInstruction:
      case QXmlStreamReader::Comment:
        break;
      default:
        if (!xml.hasError()) xml.raiseError(QCoreApplication::translate("QXmlStream", "Expected character data."));
        return;
    }
  }
}

// The text of an element `end` holding <t> runs (a shared string, an inline string), phonetic runs left out.
QString ReadRichText(QXmlStreamReader& xml, QLatin1StringView end) {
  QString text;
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

// ---- Reading a large part in pieces at once ----
//
// A part's list (the shared strings' <sst>, the sheet's <sheetData>) may be cut before its items'
// start tags and the pieces read on threads of their own, each by a reader of its own that sees
// the part's head (up to and including the list's start tag), the piece, and the end tags closing
// what the head opened; the last piece runs to the part's real end. Each piece then gives the
// same tokens as the whole part gives there, so the same cells, provided that the head holds no
// item and no DTD, that every piece parses without error (a cut in the wrong place leaves a piece
// that does not), and that a piece's reading depends on nothing before it (the sheet's pieces
// check that: a row or cell without its reference at a piece's start stops it). Anything else,
// and any failure in any piece, and the part is read again whole, so that results and messages
// are always those of the whole reading.

// A thrown stop that is no error of the file: the part is read again whole.
struct ReadWhole {};

struct PartSplit {
  QByteArrayView head;     // up to and including the list's start tag
  QByteArray closing;      // the end tags of what the head left open
  QList<qsizetype> cuts;   // the pieces' starts; the first is head's end
  qsizetype listEnd = 0;   // where the list's end tag starts: no cut and nothing unusual before it
};

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool EndsName(char c) { return IsXmlSpace(c) || c == '>' || c == '/'; }

// Where `tag` ("<row", "</sheetData") starts as a whole name, from `from`; -1 when nowhere.
qsizetype FindTag(QByteArrayView data, QByteArrayView tag, qsizetype from, qsizetype to) {
  for (qsizetype at = from; at < to;) {
    const qsizetype found = data.first(to).indexOf(tag, at);
    if (found < 0) return -1;
    const qsizetype after = found + tag.size();
    if (after < data.size() && EndsName(data.at(after))) return found;
    at = found + 1;
  }
  return -1;
}

// The end of the start tag at `at` (past its '>'), quotes in attribute values skipped; -1 if none.
qsizetype TagEnd(QByteArrayView data, qsizetype at) {
  char quote = 0;
  for (qsizetype i = at; i < data.size(); ++i) {
    const char c = data.at(i);
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return i + 1;
    }
  }
  return -1;
}

// The start tag at `at` names its reference (an attribute r); only picks cut points, proves nothing.
bool TagHasReference(QByteArrayView data, qsizetype at, qsizetype end) {
  for (qsizetype i = at; i + 1 < end; ++i) {
    if (IsXmlSpace(data.at(i)) && data.at(i + 1) == 'r') {
      qsizetype j = i + 2;
      while (j < end && IsXmlSpace(data.at(j))) ++j;
      if (j < end && data.at(j) == '=') return true;
    }
  }
  return false;
}

// Plans at most `pieces` pieces of `data` whose list `list` holds items `item`; false when the
// part is to be read whole. `headItems` are the names whose elements the head must not hold.
bool PlanSplit(const QByteArray& data, QLatin1StringView list, QLatin1StringView item, std::initializer_list<QLatin1StringView> headItems,
               int pieces, bool needsReference, PartSplit* split) {
  if (pieces < 2 || data.isEmpty()) return false;
  // Plain UTF-8 only: a cut is found by its bytes.
  const uchar first = static_cast<uchar>(data.at(0));
  if (first == 0 || first == 0xFE || first == 0xFF) return false;
  const QByteArray listTag = "<" + QByteArray(list.data(), list.size());
  const qsizetype listAt = FindTag(data, listTag, 0, data.size());
  if (listAt < 0) return false;
  const qsizetype headEnd = TagEnd(data, listAt);
  constexpr qsizetype MaxHead = 64 * 1024;
  if (headEnd < 0 || headEnd > MaxHead || data.at(headEnd - 2) == '/') return false;
  split->head = QByteArrayView(data).first(headEnd);

  // The head alone must end right after the list's start tag, inside the elements it opened.
  QXmlStreamReader xml(QByteArray::fromRawData(data.constData(), headEnd));
  QStringList open;
  bool listLast = false;
  while (!xml.atEnd()) {
    switch (xml.readNext()) {
      case QXmlStreamReader::StartElement:
        for (const QLatin1StringView name : headItems)
          if (xml.name() == name) return false;
        open.append(xml.qualifiedName().toString());
        listLast = xml.qualifiedName() == list;
        break;
      case QXmlStreamReader::EndElement:
        if (!open.isEmpty()) open.removeLast();
        listLast = false;
        break;
      case QXmlStreamReader::DTD:
      case QXmlStreamReader::EntityReference:
        return false;
      case QXmlStreamReader::Invalid:
        break;
      default:
        listLast = false;
        break;
    }
  }
  if (!listLast || xml.error() != QXmlStreamReader::PrematureEndOfDocumentError) return false;
  const QString encoding = xml.documentEncoding().toString();
  if (!encoding.isEmpty() && encoding.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) != 0) return false;
  split->closing.clear();
  for (qsizetype i = open.size() - 1; i >= 0; --i) split->closing += "</" + open.at(i).toUtf8() + ">";

  split->listEnd = FindTag(data, "</" + QByteArray(list.data(), list.size()), headEnd, data.size());
  if (split->listEnd < 0) return false;
  const QByteArray itemTag = "<" + QByteArray(item.data(), item.size());
  split->cuts = {headEnd};
  const qsizetype body = split->listEnd - headEnd;
  for (int k = 1; k < pieces; ++k) {
    qsizetype at = std::max(headEnd + body / pieces * k, split->cuts.constLast() + 1);
    for (;;) {
      at = FindTag(data, itemTag, at, split->listEnd);
      if (at < 0) break;
      const qsizetype end = TagEnd(data, at);
      if (end < 0 || end > split->listEnd) {
        at = -1;
        break;
      }
      if (!needsReference || TagHasReference(data, at, end)) break;
      at = end;
    }
    if (at < 0) break;
    split->cuts.append(at);
  }
  return split->cuts.size() > 1;
}

// The bytes of piece `i`: what its reader sees after the head.
QByteArrayView PieceBody(const QByteArray& data, const PartSplit& split, qsizetype i) {
  const qsizetype end = i + 1 < split.cuts.size() ? split.cuts.at(i + 1) : data.size();
  return QByteArrayView(data).sliced(split.cuts.at(i), end - split.cuts.at(i));
}

// Within the list, a piece holds nothing but plain elements: no comment, CDATA, DTD or processing
// instruction, no prefixed name.
bool IsPlainPiece(const QByteArray& data, const PartSplit& split, qsizetype i) {
  const QByteArrayView body = PieceBody(data, split, i);
  const qsizetype end = std::min(body.size(), split.listEnd - split.cuts.at(i));
  const char* const bytes = body.data();
  for (qsizetype at = 0; at < end;) {
    const void* found = std::memchr(bytes + at, '<', static_cast<size_t>(end - at));
    if (!found) break;
    qsizetype i2 = static_cast<const char*>(found) - bytes + 1;
    if (i2 < end && (bytes[i2] == '!' || bytes[i2] == '?')) return false;
    if (i2 < end && bytes[i2] == '/') ++i2;
    while (i2 < end && !EndsName(bytes[i2])) {
      if (bytes[i2] == ':') return false;
      ++i2;
    }
    at = i2;
  }
  return true;
}

// Waits, asleep, until `value` reaches `target`.
void WaitUntilReached(const std::atomic<qsizetype>& value, qsizetype target) {
  for (qsizetype now = value.load(); now < target; now = value.load()) value.wait(now);
}

// Threads that run posted jobs in turn until the pool is closed. Starting a thread takes a while,
// so the first one starts the others while the caller goes on.
class ThreadPool {
 public:
  // `prepare` runs first on each thread.
  explicit ThreadPool(int count, std::function<void()> prepare = {}) : count_(count), prepare_(std::move(prepare)) {
    if (count <= 0) return;
    try {
      first_ = std::thread([this, count] {
        std::vector<std::thread> others;
        for (int i = 1; i < count && !Closing(); ++i) {
          try {
            others.emplace_back([this] { Work(); });
          } catch (const std::system_error&) {
            break;  // fewer threads: the jobs wait their turn
          }
        }
        Work();
        for (std::thread& thread : others) thread.join();
      });
    } catch (const std::system_error&) {
      count_ = 0;  // no thread: the caller's thread does every job
    }
  }
  ~ThreadPool() {
    Close();
    if (first_.joinable()) first_.join();  // after every job posted has run
  }
  // The threads end once the jobs posted have run.
  void Close() {
    {
      const std::lock_guard lock(mutex_);
      closing_ = true;
    }
    wake_.notify_all();
  }
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  int Count() const { return count_; }

  // Runs the job on a thread of the pool, or at once on this thread when there is none.
  void Post(std::function<void()> job) {
    if (count_ == 0) {
      job();
      return;
    }
    {
      const std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
  }

 private:
  bool Closing() {
    const std::lock_guard lock(mutex_);
    return closing_;
  }

  // Idle threads sleep until a job is posted: a reading is short, and threads that looked for work
  // busily would take the cores the program and the user need.
  void Work() {
    if (prepare_) prepare_();
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return closing_ || !jobs_.empty(); });
        if (jobs_.empty()) return;  // closing, every job run
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      job();
    }
  }

  int count_;
  std::function<void()> prepare_;
  std::thread first_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool closing_ = false;
};

// How many threads a reading may use at most.
int ThreadsToUse() { return std::clamp(QThread::idealThreadCount(), 1, 8); }

// The pool kept for every reading of this process (KeepWorkbookReadingThreads), else none.
std::atomic<ThreadPool*> keptPool = nullptr;

// The threads of one reading: the sheet unpacks on one while the shared strings are read, then
// the pieces of each large part are read on all. A job catches its own failures. The threads are
// the kept pool's when the process keeps one, else the reading's own.
class Workers {
 public:
  explicit Workers(int count) {
    if (count <= 0) return;
    pool_ = keptPool.load();
    if (!pool_) {
      own_ = std::make_unique<ThreadPool>(count);
      pool_ = own_.get();
    }
  }
  ~Workers() {
    // Every job posted has run before what it uses goes.
    for (qsizetype left = pending_->load(); left > 0; left = pending_->load()) pending_->wait(left);
  }
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  int Count() const { return pool_ ? pool_->Count() : 0; }

  // Runs the job on a worker, or at once on this thread when there is none.
  void Post(std::function<void()> job) {
    if (Count() == 0) {
      job();
      return;
    }
    ++*pending_;
    try {
      // The count outlives this object until the last job has told it.
      pool_->Post([pending = pending_, job = std::move(job)] {
        job();
        if (pending->fetch_sub(1) == 1) pending->notify_all();
      });
    } catch (...) {
      --*pending_;
      throw;
    }
  }

  // Jobs job(0 .. count-1), started on the workers by Start; Finish has the caller take the ones
  // left and waits for all.
  class Batch {
    friend class Workers;
    struct Shared {
      std::atomic<qsizetype> next = 0;
      std::atomic<qsizetype> done = 0;
      qsizetype count = 0;
      std::function<void(qsizetype)> job;
    };
    std::shared_ptr<Shared> shared_;
  };

  // Each worker takes the next job left as it is free, so that workers still starting or busy hold
  // nothing up; the jobs may use what the caller holds until Finish returns.
  Batch Start(qsizetype count, std::function<void(qsizetype)> job) {
    Batch batch;
    // A worker that starts late finds nothing left and touches only what it shares.
    batch.shared_ = std::make_shared<Batch::Shared>();
    batch.shared_->count = count;
    batch.shared_->job = std::move(job);
    // Not counted as the reading's own jobs: they use nothing but what they share.
    for (qsizetype k = 0; k < std::min<qsizetype>(count, Count()); ++k) {
      try {
        pool_->Post([shared = batch.shared_] { Take(*shared); });
      } catch (...) {
        break;  // the caller takes the rest
      }
    }
    return batch;
  }

  void Finish(Batch& batch) {
    Batch::Shared& shared = *batch.shared_;
    Take(shared);
    WaitUntilReached(shared.done, shared.count);
  }

  // Runs job(0 .. count-1) on this thread and the workers; returns when all have run.
  template <typename Job>
  void RunAll(qsizetype count, const Job& job) {
    Batch batch = Start(count, job);
    Finish(batch);
  }

 private:
  static void Take(Batch::Shared& shared) {
    for (qsizetype i; (i = shared.next.fetch_add(1)) < shared.count;) {
      shared.job(i);
      if (shared.done.fetch_add(1) + 1 == shared.count) shared.done.notify_all();
    }
  }

  std::unique_ptr<ThreadPool> own_;  // joined after the wait above
  ThreadPool* pool_ = nullptr;
  std::shared_ptr<std::atomic<qsizetype>> pending_ = std::make_shared<std::atomic<qsizetype>>(0);
};

// A job done once, by a worker or by the thread that needs it first.
class OnceJob {
 public:
  explicit OnceJob(std::function<void()> job) : job_(std::move(job)) {}
  void Run() {
    if (claimed_.exchange(true)) return;
    job_();
    finished_.store(1);
    finished_.notify_all();
  }
  void Wait() {
    Run();
    WaitUntilReached(finished_, 1);
  }

 private:
  std::function<void()> job_;
  std::atomic<bool> claimed_ = false;
  std::atomic<qsizetype> finished_ = 0;
};

constexpr qsizetype MinPieceBytes = 8 * 1024;

// How many pieces a part of `bytes` is worth: none below a size where threads cost more than they
// save, and a few for each thread, so that one slow to start or busy holds up little.
int PiecesFor(qsizetype bytes, const Workers& workers) {
  if (workers.Count() == 0) return 1;
  return static_cast<int>(std::min<qsizetype>(3 * (workers.Count() + 1), bytes / MinPieceBytes));
}

// The count of items the pieces hold between them, kept so that together they stop near the limit;
// one reading whole counts exactly and fails on the limit there.
class ItemCount {
 public:
  ItemCount(qint64 limit, std::atomic<qint64>* shared, const std::atomic<bool>* stop) : limit_(limit), shared_(shared), stop_(stop) {}
  // False when the one whole reading passes the limit.
  bool Add() {
    ++count_;
    if (!shared_) return count_ <= limit_;
    if ((count_ & (Batch - 1)) == 0) {
      if (shared_->fetch_add(Batch, std::memory_order_relaxed) + Batch > limit_ || stop_->load(std::memory_order_relaxed)) throw ReadWhole{};
    }
    return true;
  }
  void CheckStop() const {
    if (stop_ && stop_->load(std::memory_order_relaxed)) throw ReadWhole{};
  }

 private:
  static constexpr qint64 Batch = 1024;
  qint64 count_ = 0;
  qint64 limit_;
  std::atomic<qint64>* shared_;
  const std::atomic<bool>* stop_;
};

// Reads the pieces of `data` on the workers: `parse` reads piece i from a reader given to it.
// Started at once; Finish is true when every piece was read (any failure, the file's or the
// machine's, is left to the whole reading).
class PieceReading {
 public:
  PieceReading() = default;
  PieceReading(const PieceReading&) = delete;
  PieceReading& operator=(const PieceReading&) = delete;
  ~PieceReading() {
    if (workers_) workers_->Finish(batch_);
  }

  // `data`, `split` and what `parse` uses stay until Finish.
  template <typename Parse>
  void Start(Workers& workers, const QByteArray& data, const PartSplit& split, Parse parse) {
    done_.assign(static_cast<size_t>(split.cuts.size()), 0);
    batch_ = workers.Start(split.cuts.size(), [this, &data, &split, parse](qsizetype i) {
      try {
        if (stop_.load(std::memory_order_relaxed) || !IsPlainPiece(data, split, i)) throw ReadWhole{};
        const bool last = i + 1 == split.cuts.size();
        PartDevice device(split.head, PieceBody(data, split, i), last ? QByteArrayView() : QByteArrayView(split.closing));
        QXmlStreamReader xml(&device);
        parse(i, xml, &stop_);
        done_[static_cast<size_t>(i)] = 1;
      } catch (...) {
        stop_.store(true, std::memory_order_relaxed);
      }
    });
    workers_ = &workers;
  }

  bool Finish() {
    if (!workers_) return false;
    workers_->Finish(batch_);
    workers_ = nullptr;
    return std::all_of(done_.begin(), done_.end(), [](char d) { return d != 0; });
  }

 private:
  Workers* workers_ = nullptr;
  Workers::Batch batch_;
  std::atomic<bool> stop_ = false;
  std::vector<char> done_;
};

// ---- Shared strings ----

// The strings of a whole part or of a piece.
void ParseSharedStrings(QXmlStreamReader& xml, const QString& part, const WorkbookLimits& limits, ItemCount& count, QStringList& strings) {
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement() && xml.name() == QLatin1String("si")) {
      strings.append(ReadRichText(xml, QLatin1StringView("si")));
      CheckTextLength(strings.constLast(), limits);
      if (!count.Add()) Fail(QStringLiteral("工作簿中的文本超过%1条").arg(limits.maxCells));
    }
  }
  CheckXml(xml, part);
}

// The shared strings, read in pieces on the workers while the caller goes on (Start), else whole
// (Finish).
class SharedStringsReading {
 public:
  SharedStringsReading(const QByteArray& data, const QString& part, const WorkbookLimits& limits) : data_(data), part_(part), limits_(limits) {}

  void Start(Workers& workers) {
    if (!PlanSplit(data_, QLatin1StringView("sst"), QLatin1StringView("si"), {QLatin1StringView("si")}, PiecesFor(data_.size(), workers),
                   false, &split_))
      return;
    pieces_.resize(static_cast<size_t>(split_.cuts.size()));
    reading_.Start(workers, data_, split_, [this](qsizetype i, QXmlStreamReader& xml, const std::atomic<bool>* stop) {
      ItemCount count(limits_.maxCells, &count_, stop);
      ParseSharedStrings(xml, part_, limits_, count, pieces_[static_cast<size_t>(i)]);
    });
  }

  QStringList Finish() {
    if (reading_.Finish()) {
      QStringList strings;
      qsizetype total = 0;
      for (const QStringList& piece : pieces_) total += piece.size();
      if (total <= limits_.maxCells) {
        strings.reserve(total);
        for (QStringList& piece : pieces_) {
          strings.append(std::move(piece));
          piece = QStringList();
        }
        return strings;
      }
    }
    QStringList strings;
    ItemCount count(limits_.maxCells, nullptr, nullptr);
    PartDevice device(data_);
    QXmlStreamReader xml(&device);
    ParseSharedStrings(xml, part_, limits_, count, strings);
    return strings;
  }

 private:
  const QByteArray& data_;
  const QString& part_;
  const WorkbookLimits& limits_;
  PartSplit split_;
  std::vector<QStringList> pieces_;
  std::atomic<qint64> count_ = 0;
  PieceReading reading_;  // last: waited for before the rest goes
};

QStringList ReadSharedStrings(Workers& workers, const QByteArray& data, const QString& part, const WorkbookLimits& limits) {
  SharedStringsReading reading(data, part, limits);
  reading.Start(workers);
  return reading.Finish();
}

// Which cell formats (by their index in cellXfs) show dates.
QVector<bool> ReadDateStyles(const QByteArray& data, const QString& part) {
  QHash<int, QString> customFormats;
  QVector<bool> dateStyles;
  QXmlStreamReader xml(data);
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

// ---- The sheet ----

// "B12" → row 11, column 1 (from 0). Fails for a malformed reference or one past the limits.
void ParseCellReference(QStringView reference, const WorkbookLimits& limits, int* row, int* column) {
  qint64 col = 0;
  qint64 r = 0;
  qsizetype i = 0;
  while (i < reference.size() && reference.at(i).isLetter() && reference.at(i).unicode() < 128) {
    col = col * 26 + (reference.at(i).toUpper().unicode() - 'A' + 1);
    if (col > limits.maxColumns) Fail(QStringLiteral("单元格引用超出工作表范围：%1").arg(reference.left(40)));
    ++i;
  }
  const qsizetype letters = i;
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

// A plain decimal of at most 15 digits ("12", "0.5", "-3.25") already is its shortest exact text:
// every such decimal reads back unchanged from the nearest double, so no shorter one reads as it.
bool IsShortestDecimal(QStringView text) {
  const auto digit = [](QChar c) { return c >= u'0' && c <= u'9'; };
  qsizetype i = 0;
  const qsizetype n = text.size();
  if (i < n && text.at(i) == u'-') ++i;
  const qsizetype integerStart = i;
  while (i < n && digit(text.at(i))) ++i;
  const qsizetype integerDigits = i - integerStart;
  if (integerDigits == 0 || (integerDigits > 1 && text.at(integerStart) == u'0')) return false;
  qsizetype fractionDigits = 0;
  if (i < n && text.at(i) == u'.') {
    const qsizetype fractionStart = ++i;
    while (i < n && digit(text.at(i))) ++i;
    fractionDigits = i - fractionStart;
    if (fractionDigits == 0 || text.at(i - 1) == u'0') return false;
  }
  if (i != n || integerDigits + fractionDigits > 15) return false;
  return !(integerStart > 0 && fractionDigits == 0 && text.at(integerStart) == u'0');  // "-0" shows as "0"
}

struct SheetContext {
  const QStringList& sharedStrings;
  const QVector<bool>& dateStyles;
  bool date1904;
  const WorkbookLimits& limits;
  QString part;
  // The strings are still being read: a shared-string cell is placed with its index (Resolve).
  bool sharedLater = false;
};

// A cell that holds a value, as the reading met it.
struct PlacedCell {
  int row;
  int column;
  QString text;
  int shared = -1;  // a shared string's index, its text not yet taken
};

// The cells a whole sheet or a piece of it puts: first in document order, then (Arrange) as rows.
struct SheetCells {
  std::deque<PlacedCell> cells;
  int firstRow = 0;
  int rows = 0;  // past the last row met
  QVector<QVector<WorkbookCell>> arranged;  // rows from firstRow, when arranged

  void Put(int row, int column, QString&& text, int shared = -1) {
    if (cells.empty() || row < firstRow) firstRow = row;
    rows = std::max(rows, row + 1);
    cells.push_back({row, column, std::move(text), shared});
  }

  // The texts of the cells placed with a shared string's index. False where the reading with the
  // strings at hand would have gone otherwise (an index out of range, an empty string that places
  // no cell, a string too long): the whole reading then says what it meets first.
  bool Resolve(const QStringList& strings, const WorkbookLimits& limits) {
    for (PlacedCell& cell : cells) {
      if (cell.shared < 0) continue;
      if (cell.shared >= strings.size()) return false;
      const QString& text = strings.at(cell.shared);
      if (text.isEmpty() || text.size() > limits.maxCellChars) return false;
      cell.text = text;
      cell.shared = -1;
    }
    return true;
  }

  // Makes rows of the cells, a later cell in a place taking it over, unless the rows would be
  // spread far wider than the cells (they are then put one by one).
  void Arrange() {
    const qint64 span = rows - firstRow;
    if (cells.empty() || span > 4 * static_cast<qint64>(cells.size()) + 1024) return;
    std::vector<int> perRow(static_cast<size_t>(span), 0);
    for (const PlacedCell& cell : cells) ++perRow[static_cast<size_t>(cell.row - firstRow)];
    arranged.resize(span);
    for (qsizetype r = 0; r < span; ++r)
      if (perRow[static_cast<size_t>(r)] > 0) arranged[r].reserve(perRow[static_cast<size_t>(r)]);
    for (PlacedCell& cell : cells) PutInRow(arranged[cell.row - firstRow], cell.column, std::move(cell.text));
    for (QVector<WorkbookCell>& row : arranged)
      if (row.capacity() > 2 * row.size() + 16) row.squeeze();  // a place written over and over
    cells.clear();
  }
};

// The text of a number cell (no type, or "n").
QString NumberCellText(const QString& value, int style, const SheetContext& context) {
  const QStringView trimmed = QStringView(value).trimmed();
  const bool date = style >= 0 && style < context.dateStyles.size() && context.dateStyles.at(style);
  if (!date && IsShortestDecimal(trimmed)) return trimmed.toString();
  bool ok = false;
  const double number = trimmed.toDouble(&ok);
  if (!ok) return value;
  if (date) {
    bool dateOk = false;
    const QString text = SerialDateText(number, context.date1904, &dateOk);
    if (dateOk) return text;
  }
  return WorkbookNumberText(number);
}

// A shared-string index as QString::toInt() reads it, plain digits without a detour.
int SharedIndex(QStringView text, bool* ok) {
  if (text.size() >= 1 && text.size() <= 9) {
    int index = 0;
    bool digits = true;
    for (const QChar c : text) {
      if (c < u'0' || c > u'9') {
        digits = false;
        break;
      }
      index = index * 10 + (c.unicode() - '0');
    }
    if (digits) {
      *ok = true;
      return index;
    }
  }
  return text.toInt(ok);
}

enum class CellType { Number, Shared, Inline, Boolean, Text, Date };

CellType CellTypeOf(QStringView type) {
  if (type == QLatin1String("s")) return CellType::Shared;
  if (type == QLatin1String("inlineStr")) return CellType::Inline;
  if (type == QLatin1String("b")) return CellType::Boolean;
  if (type == QLatin1String("str") || type == QLatin1String("e")) return CellType::Text;
  if (type == QLatin1String("d")) return CellType::Date;
  return CellType::Number;
}

// The cells of a whole sheet part, or of a piece of it (`first` false: not its first piece, which
// stops as soon as it would need to know what came before it).
void ParseSheetCells(QXmlStreamReader& xml, const SheetContext& context, bool first, ItemCount& count, SheetCells& out) {
  const WorkbookLimits& limits = context.limits;
  int row = -1;
  int column = -1;
  bool placed = first;
  QString value;
  while (!xml.atEnd()) {
    xml.readNext();
    if (!xml.isStartElement()) continue;
    if (xml.name() == QLatin1String("row")) {
      count.CheckStop();
      const QXmlStreamAttributes attributes = xml.attributes();
      const QStringView r = attributes.value(QLatin1String("r"));
      if (r.isEmpty()) {
        if (!placed) throw ReadWhole{};
        ++row;
      } else {
        bool ok = false;
        const qint64 number = r.toLongLong(&ok);
        if (!ok || number < 1) Fail(DamagedPart(QStringLiteral("行号“%1”").arg(r.left(40))));
        if (number > limits.maxRows) Fail(QStringLiteral("单元格引用超出工作表范围：第%1行").arg(number));
        row = static_cast<int>(number - 1);
        placed = true;
      }
      if (row >= limits.maxRows) Fail(QStringLiteral("单元格引用超出工作表范围：第%1行").arg(row + 1));
      column = -1;
    } else if (xml.name() == QLatin1String("c")) {
      CellType type;
      int style;
      {
        // Let go of the attributes before reading on, or the reader copies its own.
        const QXmlStreamAttributes attributes = xml.attributes();
        const QStringView reference = attributes.value(QLatin1String("r"));
        if (reference.isEmpty()) {
          if (!placed) throw ReadWhole{};
          ++column;
          if (row < 0) row = 0;
          if (column >= limits.maxColumns) Fail(QStringLiteral("单元格引用超出工作表范围：第%1列").arg(column + 1));
        } else {
          ParseCellReference(reference, limits, &row, &column);
          placed = true;
        }
        type = CellTypeOf(attributes.value(QLatin1String("t")));
        style = attributes.value(QLatin1String("s")).toInt();
      }
      value.resize(0);
      bool hasValue = false;
      QString inlineText;
      bool hasInline = false;
      while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == QLatin1String("c")) break;
        if (!xml.isStartElement()) continue;
        if (xml.name() == QLatin1String("v")) {
          ReadElementText(xml, value);
          hasValue = true;
        } else if (xml.name() == QLatin1String("is")) {
          inlineText = ReadRichText(xml, QLatin1StringView("is"));
          hasInline = true;
        } else {
          xml.skipCurrentElement();  // the formula itself, extensions
        }
      }
      QString text;
      if (type == CellType::Inline) {
        text = hasInline ? inlineText : value;
      } else if (!hasValue) {
        continue;
      } else if (type == CellType::Shared) {
        bool ok = false;
        const int index = SharedIndex(QStringView(value).trimmed(), &ok);
        if (context.sharedLater) {
          if (!ok || index < 0) throw ReadWhole{};
          if (!count.Add()) Fail(QStringLiteral("工作簿中有值的单元格超过%1个").arg(limits.maxCells));
          out.Put(row, column, QString(), index);
          continue;
        }
        if (!ok || index < 0 || index >= context.sharedStrings.size())
          Fail(DamagedPart(QStringLiteral("共享字符串序号%1超出范围").arg(QStringView(value).left(20))));
        text = context.sharedStrings.at(index);
      } else if (type == CellType::Boolean) {
        const QStringView trimmed = QStringView(value).trimmed();
        text = trimmed == QLatin1String("1") || trimmed == QLatin1String("true") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
      } else if (type == CellType::Text) {
        text = value;
      } else if (type == CellType::Date) {
        text = value.left(10);
      } else {
        text = NumberCellText(value, style, context);
      }
      if (text.isEmpty()) continue;
      CheckTextLength(text, limits);
      if (!count.Add()) Fail(QStringLiteral("工作簿中有值的单元格超过%1个").arg(limits.maxCells));
      out.Put(row, column, std::move(text));
    }
  }
  CheckXml(xml, context.part);
}

// Puts the pieces' cells into the sheet in document order: a later cell in a place takes it over.
void PutCells(std::vector<SheetCells>& pieces, WorkbookSheet& sheet) {
  int rows = 0;
  for (const SheetCells& piece : pieces) rows = std::max(rows, piece.rows);
  QVector<QVector<WorkbookCell>> grid(rows);
  for (SheetCells& piece : pieces) {
    for (qsizetype r = 0; r < piece.arranged.size(); ++r) {
      QVector<WorkbookCell>& cells = piece.arranged[r];
      QVector<WorkbookCell>& into = grid[piece.firstRow + r];
      if (into.isEmpty()) {
        into = std::move(cells);
      } else {
        for (WorkbookCell& cell : cells) PutInRow(into, cell.column, std::move(cell.text));
      }
    }
    for (PlacedCell& cell : piece.cells) PutInRow(grid[cell.row], cell.column, std::move(cell.text));
    piece = SheetCells();
  }
  sheet.SetRows(std::move(grid));
}

// The sheet's cells: read in pieces on the workers (Start; without the shared strings while they
// are still being read), else whole (Finish, given the strings).
class SheetDataReading {
 public:
  SheetDataReading(const QByteArray& data, const QVector<bool>& dateStyles, bool date1904, const WorkbookLimits& limits, const QString& part)
      : data_(data), dateStyles_(dateStyles), date1904_(date1904), limits_(limits), part_(part) {}

  void Start(Workers& workers, const QStringList* sharedStrings) {
    workers_ = &workers;
    if (!PlanSplit(data_, QLatin1StringView("sheetData"), QLatin1StringView("row"), {QLatin1StringView("row"), QLatin1StringView("c")},
                   PiecesFor(data_.size(), workers), true, &split_))
      return;
    pieces_.resize(static_cast<size_t>(split_.cuts.size()));
    sharedLater_ = !sharedStrings;
    if (sharedStrings) strings_ = sharedStrings;
    reading_.Start(workers, data_, split_, [this](qsizetype i, QXmlStreamReader& xml, const std::atomic<bool>* stop) {
      ItemCount count(limits_.maxCells, &count_, stop);
      SheetCells& piece = pieces_[static_cast<size_t>(i)];
      const SheetContext context{sharedLater_ ? NoStrings() : *strings_, dateStyles_, date1904_, limits_, part_, sharedLater_};
      ParseSheetCells(xml, context, i == 0, count, piece);
      cells_ += static_cast<qint64>(piece.cells.size());
      if (!sharedLater_) piece.Arrange();
    });
  }

  void Finish(const QStringList& sharedStrings, WorkbookSheet& sheet) {
    if (reading_.Finish() && cells_ <= limits_.maxCells) {
      std::atomic<bool> resolved = true;
      if (sharedLater_) {
        workers_->RunAll(static_cast<qsizetype>(pieces_.size()), [&](qsizetype i) {
          SheetCells& piece = pieces_[static_cast<size_t>(i)];
          try {
            if (!piece.Resolve(sharedStrings, limits_)) throw ReadWhole{};
            piece.Arrange();
          } catch (...) {
            resolved = false;
          }
        });
      }
      if (resolved) {
        PutCells(pieces_, sheet);
        return;
      }
    }
    pieces_.clear();
    std::vector<SheetCells> whole(1);
    ItemCount count(limits_.maxCells, nullptr, nullptr);
    PartDevice device(data_);
    QXmlStreamReader xml(&device);
    ParseSheetCells(xml, {sharedStrings, dateStyles_, date1904_, limits_, part_}, true, count, whole.front());
    whole.front().Arrange();
    PutCells(whole, sheet);
  }

 private:
  static const QStringList& NoStrings() {
    static const QStringList none;
    return none;
  }

  const QByteArray& data_;
  const QVector<bool>& dateStyles_;
  bool date1904_;
  const WorkbookLimits& limits_;
  const QString& part_;
  const QStringList* strings_ = &NoStrings();
  bool sharedLater_ = false;
  Workers* workers_ = nullptr;
  PartSplit split_;
  std::vector<SheetCells> pieces_;
  std::atomic<qint64> count_ = 0;
  std::atomic<qint64> cells_ = 0;
  PieceReading reading_;  // last: waited for before the rest goes
};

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

  // The sheet unpacks while the shared strings are read; its failure counts only after theirs.
  const QString sheetPart = sheetRel->target;
  QByteArray sheetData;
  std::exception_ptr sheetFailure;
  OnceJob unpack([&] {
    try {
      sheetData = ZipPackage(data, limits).Read(sheetPart);
    } catch (...) {
      sheetFailure = std::current_exception();
    }
  });
  // Threads only where the parts are large enough to be read in pieces.
  qint64 stated = package.StatedSize(sheetPart);
  for (const Relationship& rel : relationships)
    if (rel.type == QLatin1String("sharedStrings")) stated += package.StatedSize(rel.target);
  Workers workers(stated >= 2 * MinPieceBytes ? ThreadsToUse() - 1 : 0);  // after what its jobs use: it waits for them when it ends
  workers.Post([&unpack] { unpack.Run(); });

  const Relationship* sharedRel = nullptr;
  const Relationship* stylesRel = nullptr;
  int sharedParts = 0;
  int stylesParts = 0;
  for (const Relationship& rel : relationships) {
    if (rel.type == QLatin1String("sharedStrings")) {
      sharedRel = &rel;
      ++sharedParts;
    } else if (rel.type == QLatin1String("styles")) {
      stylesRel = &rel;
      ++stylesParts;
    }
  }
  QStringList sharedStrings;
  QVector<bool> dateStyles;
  WorkbookSheet sheet;
  sheet.SetName(firstSheetName);
  SheetDataReading sheetReading(sheetData, dateStyles, date1904, limits, sheetPart);
  if (sharedParts != 1 || stylesParts > 1) {
    // The parts one after another.
    for (const Relationship& rel : relationships) {
      if (rel.type == QLatin1String("sharedStrings")) sharedStrings = ReadSharedStrings(workers, package.Read(rel.target), rel.target, limits);
      else if (rel.type == QLatin1String("styles")) dateStyles = ReadDateStyles(package.Read(rel.target), rel.target);
    }
    unpack.Wait();
    if (sheetFailure) std::rethrow_exception(sheetFailure);
    sheetReading.Start(workers, &sharedStrings);
    sheetReading.Finish(sharedStrings, sheet);
    return sheet;
  }

  // The sheet's pieces are read while the shared strings are (the styles, small, first: numbers
  // need them). The failures count as if the parts were read one after another in the order of
  // their relationships, then the sheet.
  std::exception_ptr stylesFailure;
  if (stylesRel) {
    try {
      dateStyles = ReadDateStyles(package.Read(stylesRel->target), stylesRel->target);
    } catch (...) {
      stylesFailure = std::current_exception();
    }
  }
  std::exception_ptr sharedFailure;
  QByteArray sharedData;
  try {
    sharedData = package.Read(sharedRel->target);
  } catch (...) {
    sharedFailure = std::current_exception();
  }
  SharedStringsReading stringsReading(sharedData, sharedRel->target, limits);
  if (!sharedFailure) stringsReading.Start(workers);
  if (!sharedFailure && !stylesFailure) {
    unpack.Wait();
    if (!sheetFailure) sheetReading.Start(workers, nullptr);
  }
  if (!sharedFailure) {
    try {
      sharedStrings = stringsReading.Finish();
    } catch (...) {
      sharedFailure = std::current_exception();
    }
  }
  for (const Relationship& rel : relationships) {
    if (&rel == sharedRel && sharedFailure) std::rethrow_exception(sharedFailure);
    if (&rel == stylesRel && stylesFailure) std::rethrow_exception(stylesFailure);
  }
  unpack.Wait();
  if (sheetFailure) std::rethrow_exception(sheetFailure);
  sheetReading.Finish(sharedStrings, sheet);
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
  if (packed_) {
    if (row < 0 || row >= RowCount()) return {};
    const auto begin = packed_->cells.begin() + packed_->rowStarts[row];
    const auto end = packed_->cells.begin() + packed_->rowStarts[row + 1];
    const auto it = std::lower_bound(begin, end, column, [](const WorkbookPackedCells::Cell& cell, int c) { return cell.column < c; });
    return it != end && it->column == column ? QString::fromUtf8(packed_->bytes.constData() + it->offset, it->length) : QString();
  }
  if (row < 0 || row >= rows_.size()) return {};
  const QVector<WorkbookCell>& cells = rows_.at(row);
  const auto it = std::lower_bound(cells.begin(), cells.end(), column, [](const WorkbookCell& cell, int c) { return cell.column < c; });
  return it != cells.end() && it->column == column ? it->text : QString();
}

const QVector<WorkbookCell>& WorkbookSheet::Row(int row) const {
  Unpack();
  return row >= 0 && row < rows_.size() ? rows_.at(row) : NoCells;
}

void WorkbookSheet::Unpack() const {
  if (!packed_) return;
  const std::shared_ptr<const WorkbookPackedCells> packed = std::move(packed_);
  packed_.reset();
  rows_.resize(static_cast<qsizetype>(packed->rowStarts.size()) - 1);
  for (qsizetype row = 0; row < rows_.size(); ++row) {
    QVector<WorkbookCell>& cells = rows_[row];
    cells.reserve(packed->rowStarts[row + 1] - packed->rowStarts[row]);
    for (int i = packed->rowStarts[row]; i < packed->rowStarts[row + 1]; ++i) {
      const WorkbookPackedCells::Cell& cell = packed->cells[static_cast<size_t>(i)];
      cells.append({cell.column, QString::fromUtf8(packed->bytes.constData() + cell.offset, cell.length)});
    }
  }
}

void WorkbookSheet::SetPacked(WorkbookPackedCells packed, int columnCount) {
  rows_.clear();
  packed_ = std::make_shared<const WorkbookPackedCells>(std::move(packed));
  columnCount_ = columnCount;
}

void WorkbookSheet::SetCell(int row, int column, const QString& text) {
  Unpack();
  if (text.isEmpty() || row < 0 || column < 0) return;
  if (row >= rows_.size()) rows_.resize(row + 1);
  PutInRow(rows_[row], column, text);
  columnCount_ = std::max(columnCount_, column + 1);
}

void WorkbookSheet::SetRows(QVector<QVector<WorkbookCell>> rows) {
  packed_.reset();
  while (!rows.isEmpty() && rows.constLast().isEmpty()) rows.removeLast();
  rows_ = std::move(rows);
  columnCount_ = 0;
  for (const QVector<WorkbookCell>& cells : std::as_const(rows_))
    if (!cells.isEmpty()) columnCount_ = std::max(columnCount_, cells.constLast().column + 1);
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

void KeepWorkbookReadingThreads() {
  if (keptPool.load()) return;
  // Lives as long as the process: its threads wait for work until the process ends. Each takes the
  // memory it reads in at once: glibc gives each thread a heap of its own that grows a page at a
  // time, and on some machines each first touch of a page costs tens of microseconds. Taken in one
  // step (and freed into the thread's heap, which is not trimmed below the helper's threshold), it
  // is backed by huge pages and touched once, before the user's read.
  auto* pool = new ThreadPool(ThreadsToUse() - 1, [] {
    constexpr size_t Heap = 4u << 20;
    if (void* block = std::malloc(Heap)) {
      std::memset(block, 0, Heap);
      asm volatile("" : : "r"(block) : "memory");  // the touch is the point: kept
      std::free(block);
    }
  });
  ThreadPool* none = nullptr;
  if (!keptPool.compare_exchange_strong(none, pool)) delete pool;
}

void EndWorkbookReadingThreads() {
  // Not waited for: the process ends soon, and with fewer threads to end then.
  if (ThreadPool* pool = keptPool.exchange(nullptr)) pool->Close();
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
