#include "core/shell/MailPasswordStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// Entries are keyed by the absolute path of the database file, so two account sets never share one.
QString KeyOf(const QString& databaseFile) {
  const QFileInfo info(databaseFile);
  const QString canonical = info.canonicalFilePath();
  return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

QJsonObject ReadEntries() {
  QFile file(MailPasswordFileName());
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(file.readAll()).object();
}

}  // namespace

QString MailPasswordFileName() {
  return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/MailPasswords.json");
}

QString StoredMailPassword(const QString& databaseFile) {
  if (databaseFile.isEmpty()) return {};
  return ReadEntries().value(KeyOf(databaseFile)).toString();
}

bool StoreMailPassword(const QString& databaseFile, const QString& password, QString* error) {
  QJsonObject entries = ReadEntries();
  const QString key = KeyOf(databaseFile);
  if (password.isEmpty()) {
    if (!entries.contains(key)) return true;
    entries.remove(key);
  } else {
    entries.insert(key, password);
  }
  const QString fileName = MailPasswordFileName();
  if (!QDir().mkpath(QFileInfo(fileName).absolutePath())) {
    if (error) *error = QStringLiteral("无法创建文件夹: %1").arg(QFileInfo(fileName).absolutePath());
    return false;
  }
  QSaveFile file(fileName);
  // The temporary file is private before the password goes into it; the rename keeps the mode.
  if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner) ||
      file.write(QJsonDocument(entries).toJson(QJsonDocument::Compact)) < 0 || !file.commit()) {
    if (error) *error = QStringLiteral("无法写入文件: %1 (%2)").arg(fileName, file.errorString());
    file.cancelWriting();
    return false;
  }
  return true;
}
