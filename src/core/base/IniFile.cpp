/*
 * Keeps a settings file as a list of lines, each holding its original bytes and a decoded text
 * used only for matching, so lookups scan the text while Save writes the bytes back untouched.
 * Edits replace or insert whole lines built by MakeLine, which copies the file's line ending. The
 * free functions IniRead, IniWrite and IniRemove share one process-wide cache under a mutex.
 * CurrentIni parses again when the file's stamp differs or the file changed within the last two
 * seconds. Writes edit a copy, drop the cache and save.
 */
#include "core/base/IniFile.h"

#include <sys/stat.h>

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QMutex>
#include <QSaveFile>
#include <optional>

#include "core/base/Common.h"

namespace {

// The name between the brackets is trimmed again in FindSection, so "[ System ]" matches "System".
bool IsSectionHeader(const QString& trimmed) {
  return trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'));
}

bool IsComment(const QString& trimmed) {
  return trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#'));
}

}  // namespace

// A missing or unreadable file leaves lines_ empty and crlf_ false. Splitting on '\n' yields one
// element more than there are newlines: "a=1\n" gives "a=1" and "".
IniFile::IniFile(const QString& fileName) : fileName_(fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return;
  const QByteArray data = file.readAll();
  const QList<QByteArray> raws = data.split('\n');
  for (const QByteArray& raw : raws) {
    QByteArray bytes = raw;
    if (bytes.endsWith('\r')) {
      bytes.chop(1);
      // One line ending in "\r" is enough to make every line written later end in "\r" too.
      crlf_ = true;
    }
    QString text = QString::fromUtf8(bytes);
    // The byte-order mark is removed only from the first line's text; its raw bytes keep it, so
    // Save writes it back.
    if (lines_.isEmpty() && text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    lines_.append({raw, text});
  }
  // Trailing blank elements are dropped because Save appends '\n' after every line, so "a=1\n" is
  // written back as "a=1\n". A line holding only a byte-order mark has empty text but non-blank
  // raw bytes, so it is kept.
  while (!lines_.isEmpty() && lines_.last().text.trimmed().isEmpty() && lines_.last().raw.trimmed().isEmpty())
    lines_.removeLast();
}

// The raw bytes never hold '\n'; Save adds it.
IniFile::Line IniFile::MakeLine(const QString& text) const {
  QByteArray raw = text.toUtf8();
  if (crlf_) raw.append('\r');
  return {raw, text};
}

// Returns the first header whose name matches without regard to case, or -1; any later header of
// the same name is never searched.
int IniFile::FindSection(const QString& section) const {
  for (int i = 0; i < lines_.size(); ++i) {
    const QString t = lines_.at(i).text.trimmed();
    if (IsSectionHeader(t) && t.mid(1, t.size() - 2).trimmed().compare(section, Qt::CaseInsensitive) == 0)
      return i;
  }
  return -1;
}

// The scan stops at the next header. The key is the trimmed text before the first '='. eq > 0
// skips lines that start with '='. The first match wins.
int IniFile::FindKey(int sectionLine, const QString& key) const {
  for (int i = sectionLine + 1; i < lines_.size(); ++i) {
    const QString t = lines_.at(i).text.trimmed();
    if (IsSectionHeader(t)) break;
    if (t.isEmpty() || IsComment(t)) continue;
    const int eq = t.indexOf(QLatin1Char('='));
    if (eq > 0 && t.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) return i;
  }
  return -1;
}

bool IniFile::Contains(const QString& section, const QString& key) const {
  const int s = FindSection(section);
  return s >= 0 && FindKey(s, key) >= 0;
}

// The value is everything after the first '=', trimmed, so "  Path = a=b " reads as "a=b".
QString IniFile::Value(const QString& section, const QString& key, const QString& defaultValue) const {
  const int s = FindSection(section);
  if (s < 0) return defaultValue;
  const int k = FindKey(s, key);
  if (k < 0) return defaultValue;
  const QString& line = lines_.at(k).text;
  return line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
}

// The new line is always "key=value" with no spaces and replaces the whole matched line. A missing
// section is appended at the end, after a blank separator unless the last line is already blank.
void IniFile::SetValue(const QString& section, const QString& key, const QString& value) {
  const Line entry = MakeLine(key + QLatin1Char('=') + value);
  int s = FindSection(section);
  if (s < 0) {
    if (!lines_.isEmpty() && !lines_.last().text.trimmed().isEmpty()) lines_.append(MakeLine(QString()));
    lines_.append(MakeLine(QLatin1Char('[') + section + QLatin1Char(']')));
    lines_.append(entry);
    return;
  }
  const int k = FindKey(s, key);
  if (k >= 0) {
    lines_[k] = entry;
    return;
  }
  // Append after the last non-blank line of the section.
  int insertAt = s + 1;
  // Comments count as non-blank, while trailing blanks stay before the next header. Example:
  // header at 0, "a=1" at 1, blank at 2, "[B]" at 3 gives insertAt 2, which pushes the blank to 3.
  for (int i = s + 1; i < lines_.size(); ++i) {
    const QString t = lines_.at(i).text.trimmed();
    if (IsSectionHeader(t)) break;
    if (!t.isEmpty()) insertAt = i + 1;
  }
  lines_.insert(insertAt, entry);
}

// Only the first matching line goes; a duplicate key further down would then be found.
bool IniFile::RemoveKey(const QString& section, const QString& key) {
  const int s = FindSection(section);
  const int k = s < 0 ? -1 : FindKey(s, key);
  if (k < 0) return false;
  lines_.removeAt(k);
  return true;
}

// QSaveFile writes a temporary file and replaces the target only on commit, so a failure leaves
// the old file as it was.
bool IniFile::Save(QString* errorString) const {
  QSaveFile file(fileName_);
  if (!file.open(QIODevice::WriteOnly)) {
    if (errorString) *errorString = file.errorString();
    return false;
  }
  // Settings are private to the user, like the account sets.
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  QByteArray data;
  for (const Line& line : lines_) data.append(line.raw).append('\n');
  // A short write and a failed commit both report through errorString and return false.
  if (file.write(data) != data.size() || !file.commit()) {
    if (errorString) *errorString = file.errorString();
    return false;
  }
  return true;
}

// ---- The settings file of the program, parsed once ----

namespace {

// What tells that the file changed: a rewrite through a new file gives a new inode, an edit in
// place a new time or size.
struct FileStamp {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  // Nanoseconds since the epoch. A missing file gives the default stamp, so two missing files
  // compare equal.
  qint64 modifiedNs = 0;
  bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const QString& fileName) {
  struct stat st {};
  if (::stat(QFile::encodeName(fileName).constData(), &st) != 0) return {};
  return {true, st.st_dev, st.st_ino, st.st_size,
          static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// File times tick coarsely: a file changed less than this long ago may change again without a
// new time, so it is read again until it has settled.
constexpr qint64 SettleNs = 2'000'000'000;

// One instance per process; every field is read and written only while mutex is held.
struct IniCache {
  QMutex mutex;
  QString fileName;
  FileStamp stamp;
  std::optional<IniFile> ini;
};

// Built on first use.
IniCache& Cache() {
  static IniCache cache;
  return cache;
}

// The file as it is on disk now, from the cache when it has not changed. Caller holds the mutex.
IniFile CurrentIni(IniCache& cache, const QString& fileName) {
  // nowNs has millisecond precision. Example: a file modified at t and read at t+1 s is not
  // settled, so it is parsed on every call until more than 2 s have passed. A missing file counts
  // as settled.
  const FileStamp stamp = StampOf(fileName);
  const qint64 nowNs = QDateTime::currentMSecsSinceEpoch() * 1000000;
  const bool settled = !stamp.exists || nowNs - stamp.modifiedNs > SettleNs;
  // Returns a copy, so callers edit it without touching the cache.
  if (cache.ini && cache.fileName == fileName && cache.stamp == stamp && settled) return *cache.ini;
  cache.fileName = fileName;
  cache.stamp = stamp;
  cache.ini.emplace(fileName);
  return *cache.ini;
}

// The cache is dropped before saving, so the next read parses the disk whether or not Save
// succeeds.
bool SaveDroppingCache(IniCache& cache, const IniFile& ini, QString* error) {
  cache.ini.reset();
  return ini.Save(error);
}

}  // namespace

// Without a settings file name, the default comes back without any disk access.
QString IniRead(const QString& section, const QString& key, const QString& defaultValue) {
  if (IniFileName.isEmpty()) return defaultValue;
  IniCache& cache = Cache();
  QMutexLocker lock(&cache.mutex);
  return CurrentIni(cache, IniFileName).Value(section, key, defaultValue);
}

void IniWrite(const QString& section, const QString& key, const QString& value) {
  if (IniFileName.isEmpty()) {
    // Before the data folder is known there is nowhere to write; never beside the program.
    qWarning().noquote() << "Cannot write" << section << key << ": no settings file yet";
    return;
  }
  IniCache& cache = Cache();
  QMutexLocker lock(&cache.mutex);
  // The read, the change and the save all happen under one lock, so two writers in this process
  // cannot each save a copy that lacks the other's key.
  IniFile ini = CurrentIni(cache, IniFileName);
  ini.SetValue(section, key, value);
  QString error;
  if (!SaveDroppingCache(cache, ini, &error))
    qWarning().noquote() << "Cannot write" << section << key << "to" << IniFileName << ":" << error;
}

bool IniRemove(const QString& section, const QString& key) {
  if (IniFileName.isEmpty()) return false;
  IniCache& cache = Cache();
  QMutexLocker lock(&cache.mutex);
  IniFile ini = CurrentIni(cache, IniFileName);
  // An absent key needs no write and counts as success.
  if (!ini.RemoveKey(section, key)) return true;
  QString error;
  if (SaveDroppingCache(cache, ini, &error)) return true;
  qWarning().noquote() << "Cannot remove" << section << key << "from" << IniFileName << ":" << error;
  return false;
}

// Numbers are tried first: "0" is false, and "-3" and " 2 " are true. "yes" and the empty text
// fall back.
bool ParseIniTruth(const QString& text, bool fallback) {
  const QString t = text.trimmed();
  bool ok = false;
  const qlonglong number = t.toLongLong(&ok);
  if (ok) return number != 0;
  if (t.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0) return true;
  if (t.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0) return false;
  return fallback;
}

bool IniReadBool(const QString& section, const QString& key, const QString& defaultValue) {
  // The default is parsed with false as its own fallback. Example: default "1" with stored "on"
  // reads as true.
  return ParseIniTruth(IniRead(section, key, defaultValue), ParseIniTruth(defaultValue, false));
}

void IniWriteBool(const QString& section, const QString& key, bool value) {
  IniWrite(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}
