#include "core/base/IniFile.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QSaveFile>

#include "core/base/Common.h"

namespace {

bool IsSectionHeader(const QString& trimmed) {
  return trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'));
}

bool IsComment(const QString& trimmed) {
  return trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#'));
}

}  // namespace

IniFile::IniFile(const QString& fileName) : fileName_(fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return;
  QString text = QString::fromUtf8(file.readAll());
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  lines_ = text.split(QLatin1Char('\n'));
  while (!lines_.isEmpty() && lines_.last().isEmpty()) lines_.removeLast();
}

int IniFile::FindSection(const QString& section) const {
  for (int i = 0; i < lines_.size(); ++i) {
    const QString t = lines_.at(i).trimmed();
    if (IsSectionHeader(t) && t.mid(1, t.size() - 2).trimmed().compare(section, Qt::CaseInsensitive) == 0)
      return i;
  }
  return -1;
}

int IniFile::FindKey(int sectionLine, const QString& key) const {
  for (int i = sectionLine + 1; i < lines_.size(); ++i) {
    const QString t = lines_.at(i).trimmed();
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

QString IniFile::Value(const QString& section, const QString& key, const QString& defaultValue) const {
  const int s = FindSection(section);
  if (s < 0) return defaultValue;
  const int k = FindKey(s, key);
  if (k < 0) return defaultValue;
  const QString& line = lines_.at(k);
  return line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
}

void IniFile::SetValue(const QString& section, const QString& key, const QString& value) {
  const QString entry = key + QLatin1Char('=') + value;
  int s = FindSection(section);
  if (s < 0) {
    if (!lines_.isEmpty() && !lines_.last().trimmed().isEmpty()) lines_ << QString();
    lines_ << QLatin1Char('[') + section + QLatin1Char(']') << entry;
    return;
  }
  const int k = FindKey(s, key);
  if (k >= 0) {
    lines_[k] = entry;
    return;
  }
  // Append after the last non-blank line of the section.
  int insertAt = s + 1;
  for (int i = s + 1; i < lines_.size(); ++i) {
    const QString t = lines_.at(i).trimmed();
    if (IsSectionHeader(t)) break;
    if (!t.isEmpty()) insertAt = i + 1;
  }
  lines_.insert(insertAt, entry);
}

bool IniFile::Save(QString* errorString) const {
  QSaveFile file(fileName_);
  if (!file.open(QIODevice::WriteOnly)) {
    if (errorString) *errorString = file.errorString();
    return false;
  }
  const QByteArray data = (lines_.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
  if (file.write(data) != data.size() || !file.commit()) {
    if (errorString) *errorString = file.errorString();
    return false;
  }
  return true;
}

QString IniRead(const QString& section, const QString& key, const QString& defaultValue) {
  if (IniFileName.isEmpty()) return defaultValue;
  return IniFile(IniFileName).Value(section, key, defaultValue);
}

void IniWrite(const QString& section, const QString& key, const QString& value) {
  if (IniFileName.isEmpty())
    IniFileName = WithTrailingSlash(QCoreApplication::applicationDirPath()) + QStringLiteral("Varlo.ini");
  IniFile ini(IniFileName);
  ini.SetValue(section, key, value);
  QString error;
  if (!ini.Save(&error))
    qWarning().noquote() << "Cannot write" << section << key << "to" << IniFileName << ":" << error;
}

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
  return ParseIniTruth(IniRead(section, key, defaultValue), ParseIniTruth(defaultValue, false));
}

void IniWriteBool(const QString& section, const QString& key, bool value) {
  IniWrite(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}
