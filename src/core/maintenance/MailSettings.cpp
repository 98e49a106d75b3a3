#include "core/maintenance/MailSettings.h"

#include "core/base/Common.h"
#include "core/base/Storage.h"
#include "core/shell/MailPasswordStore.h"

TMailSettings LoadMailSettings(QString* password) {
  const TMailSettings settings = ReadMailSettings();
  if (password) *password = MailPasswordOf(settings, DBPath);
  return settings;
}

void SaveMailSettings(TMailSettings& settings, const QString& password) {
  // The password first: once it is safe in the store, the row may lose its copy.
  QString error;
  if (!StoreMailPassword(DBPath, password, &error)) throw VarloError(error);
  TransactionGuard guard;
  const QVariantList values = {settings.mailServer, settings.mailUser, settings.mailAddress,
                               settings.receiveMailAddress};
  if (settings.setId == 0) {
    ExecSql(QStringLiteral("INSERT INTO DBUpSet (MailServer, MailUser, MailAddress, ReceiveMailAddress, MailPass) "
                           "VALUES (?, ?, ?, ?, '')"),
            values);
    settings.setId = ScalarSql(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
  } else {
    ExecSql(QStringLiteral("UPDATE DBUpSet SET MailServer = ?, MailUser = ?, MailAddress = ?, ReceiveMailAddress = ?, "
                           "MailPass = '' WHERE SetID = ?"),
            values + QVariantList{settings.setId});
  }
  guard.CommitOrThrow();
  settings.storedMailPass.clear();
}

QString ServerForSender(const QString& address, const QString& server) {
  const QString sender = address.trimmed();
  if (sender.isEmpty() || !sender.contains(QLatin1Char('@')) || !server.trimmed().isEmpty()) return server;
  return QStringLiteral("Smtp.") + sender.section(QLatin1Char('@'), 1);
}
