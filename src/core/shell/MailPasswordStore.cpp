/*
 * Keeps an account set's mail password outside its database, under an identity UUID stored in
 * SysParam. Each entry holds server, user and password; it goes to the platform secret store when
 * that accepts it, else into a private JSON file in AppPath keyed by identity. Both stores hold at
 * most one entry per identity, and a successful secret-store write removes the file's copy.
 * MoveOlderMailPasswords moves a password still found in DBUpSet.MailPass, or in an earlier JSON
 * file keyed by the database path, into the store, then blanks or removes those copies.
 */
#include "core/shell/MailPasswordStore.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUuid>

#include "core/base/Common.h"
#include "core/base/Storage.h"
#include "platform/SecretStore.h"

namespace {

const QString IdentityParam = QStringLiteral("AccountSetUUID");

struct Entry {
  QString server;
  QString user;
  QString password;
};

// Key in the secret store: "mail/" followed by the identity.
QString SecretKey(const QString& identity) { return QStringLiteral("mail/") + identity; }

QJsonObject ToJson(const Entry& e) {
  return QJsonObject{{QStringLiteral("server"), e.server}, {QStringLiteral("user"), e.user},
                     {QStringLiteral("password"), e.password}};
}

Entry FromJson(const QJsonObject& o) {
  return {o.value(QStringLiteral("server")).toString(), o.value(QStringLiteral("user")).toString(),
          o.value(QStringLiteral("password")).toString()};
}

// A missing or unreadable file, or text that is not a JSON object, gives an empty object, so
// callers treat it as "no entries".
QJsonObject ReadJsonFile(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(file.readAll()).object();
}

// An empty object removes the file rather than writing "{}"; an already absent file counts as
// success.
bool WriteJsonFile(const QString& fileName, const QJsonObject& entries, QString* error) {
  if (entries.isEmpty()) {
    if (!QFileInfo::exists(fileName) || QFile::remove(fileName)) return true;
    if (error) *error = QStringLiteral("无法写入文件: %1").arg(fileName);
    return false;
  }
  if (!MakePrivateFolder(QFileInfo(fileName).absolutePath())) {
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

// The secret store wins over the file. If it answers with anything but Done, the file is tried; an
// identity in neither gives false.
bool ReadEntry(const QString& identity, Entry* entry) {
  QString text;
  if (ReadSecret(SecretKey(identity), &text) == SecretResult::Done) {
    *entry = FromJson(QJsonDocument::fromJson(text.toUtf8()).object());
    return true;
  }
  const QJsonObject entries = ReadJsonFile(MailPasswordFileName());
  if (!entries.contains(identity)) return false;
  *entry = FromJson(entries.value(identity).toObject());
  return true;
}

// Server compares case-insensitively, user exactly, both trimmed: " MAIL.Host" matches
// "mail.host", but "Bob" does not match "bob".
bool SameLogin(const Entry& entry, const QString& server, const QString& user) {
  return entry.server.trimmed().compare(server.trimmed(), Qt::CaseInsensitive) == 0 &&
         entry.user.trimmed() == user.trimmed();
}

// The file an earlier version kept, keyed by the database file's path.
QString EarlierFileName() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/DREVAN/VARLO/MailPasswords.json");
}

// canonicalFilePath is empty when the file does not exist, so the absolute path is the fallback
// key.
QString EarlierKey(const QString& databaseFile) {
  const QFileInfo info(databaseFile);
  const QString canonical = info.canonicalFilePath();
  return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

}  // namespace

QString MailPasswordFileName() { return AppPath + QStringLiteral("MailPasswords.json"); }

QString MailPasswordPlace() {
  return SecretServiceUsable() ? QStringLiteral("系统密钥环") : QDir::toNativeSeparators(MailPasswordFileName());
}

// With create false this only reads, and an empty result means the set has no identity yet. The
// delete clears a row whose value was empty, so only one row with this name remains.
QString AccountSetIdentity(bool create) {
  const QString found =
      ScalarSql(QStringLiteral("SELECT ParamValue FROM SysParam WHERE ParamName = ? LIMIT 1"), {IdentityParam}).toString();
  if (!found.isEmpty() || !create) return found;
  const QString identity = QUuid::createUuid().toString(QUuid::WithoutBraces);
  TransactionGuard guard;
  ExecSql(QStringLiteral("DELETE FROM SysParam WHERE ParamName = ?"), {IdentityParam});
  ExecSql(QStringLiteral("INSERT INTO SysParam (ParamName, ParamValue) VALUES (?, ?)"), {IdentityParam, identity});
  guard.CommitOrThrow();
  return identity;
}

// Empty when the stored entry belongs to another server or user. A changed server setting
// therefore never reuses the old password, and MailPasswordOf falls back to the row.
QString StoredMailPassword(const QString& server, const QString& user) {
  const QString identity = AccountSetIdentity(false);
  Entry entry;
  if (identity.isEmpty() || !ReadEntry(identity, &entry) || !SameLogin(entry, server, user)) return QString();
  return entry.password;
}

// Only an entry with a non-empty password counts; server and user are optional outputs.
bool HasStoredMailPassword(QString* server, QString* user) {
  const QString identity = AccountSetIdentity(false);
  Entry entry;
  if (identity.isEmpty() || !ReadEntry(identity, &entry) || entry.password.isEmpty()) return false;
  if (server) *server = entry.server;
  if (user) *user = entry.user;
  return true;
}

// An empty password means removal, so no identity is created for it. Without an identity there is
// nothing to remove, and the call succeeds.
bool StoreMailPassword(const QString& server, const QString& user, const QString& password, QString* error) {
  const QString identity = AccountSetIdentity(!password.isEmpty());
  if (identity.isEmpty()) return true;  // nothing stored, nothing to remove
  const QString fileName = MailPasswordFileName();
  QJsonObject entries = ReadJsonFile(fileName);
  if (password.isEmpty()) {
    DeleteSecret(SecretKey(identity));
    if (!entries.contains(identity)) return true;
    entries.remove(identity);
    return WriteJsonFile(fileName, entries, error);
  }
  const Entry entry{server.trimmed(), user.trimmed(), password};
  const QString text = QString::fromUtf8(QJsonDocument(ToJson(entry)).toJson(QJsonDocument::Compact));
  // When the secret store refuses, the entry goes into the file instead.
  if (WriteSecret(SecretKey(identity), text) == SecretResult::Done) {
    // Kept by the desktop: no copy stays in the file.
    if (!entries.contains(identity)) return true;
    entries.remove(identity);
    return WriteJsonFile(fileName, entries, error);
  }
  entries.insert(identity, ToJson(entry));
  return WriteJsonFile(fileName, entries, error);
}

// Errors are logged, never thrown, so a failed move leaves the old copies in place.
void MoveOlderMailPasswords() {
  try {
    QSqlQuery row = ExecSql(QStringLiteral(
        "SELECT SetID, MailServer, MailUser, MailPass FROM DBUpSet ORDER BY SetID LIMIT 1"));
    if (!row.next()) return;
    const QString server = row.value(1).toString();
    const QString user = row.value(2).toString();
    const QString inRow = row.value(3).toString();
    // The earlier file, by the set's path.
    const QString earlierFile = EarlierFileName();
    QJsonObject earlier = ReadJsonFile(earlierFile);
    const QString earlierKey = EarlierKey(DBPath);
    const QString fromFile = earlier.value(earlierKey).toString();
    // A password in the row wins over one in the earlier file.
    const QString password = inRow.isEmpty() ? fromFile : inRow;
    if (password.isEmpty()) return;
    // An already stored password is kept; the old copies are still cleared below.
    if (!HasStoredMailPassword()) {
      QString error;
      // Returning here keeps the row and the earlier file untouched, so the only copy is not lost.
      if (!StoreMailPassword(server, user, password, &error)) {
        qWarning().noquote() << "The mail password could not be moved to the password store:" << error;
        return;
      }
    }
    if (!inRow.isEmpty()) {
      // The freed bytes are overwritten too, so the file itself keeps no copy.
      ExecSql(QStringLiteral("PRAGMA secure_delete = ON"));
      TransactionGuard guard;
      ExecSql(QStringLiteral("UPDATE DBUpSet SET MailPass = '' WHERE COALESCE(MailPass, '') <> ''"));
      guard.CommitOrThrow();
      // secure_delete applies only to this blanking and is switched off again afterwards.
      ExecSql(QStringLiteral("PRAGMA secure_delete = OFF"));
    }
    // Removing the last key deletes the earlier file, because WriteJsonFile removes a file for an
    // empty object.
    if (earlier.contains(earlierKey)) {
      earlier.remove(earlierKey);
      QString error;
      if (!WriteJsonFile(earlierFile, earlier, &error)) qWarning().noquote() << error;
    }
  } catch (const std::exception& e) {
    qWarning().noquote() << "Moving an older mail password failed:" << e.what();
  }
}
