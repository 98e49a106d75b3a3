/*
 * Loads and saves the single mail-settings row of DBUpSet, keeping the password out of the
 * database and in the password store. Loading only reports whether the store holds a password for
 * the row's login. Saving first puts a typed password, or one still read from the stored row, into
 * the store; it refuses when the login changed without a new password. Only then does it write the
 * row with MailPass emptied, inside a transaction. ServerForSender stands apart and proposes a
 * server from a sender address.
 */
#include "core/maintenance/MailSettings.h"

#include "core/base/Common.h"
#include "core/base/Storage.h"
#include "core/shell/MailPasswordStore.h"

TMailSettings LoadMailSettings(bool* passwordKept) {
  const TMailSettings settings = ReadMailSettings();
  // Only whether the stored password is non-empty leaves this function; its text is dropped.
  if (passwordKept) *passwordKept = !MailPasswordOf(settings).isEmpty();
  return settings;
}

void SaveMailSettings(TMailSettings& settings, const std::optional<QString>& typedPassword) {
  QString error;
  if (typedPassword) {
    // The password first: once it is safe in the store, the row may lose its copy.
    if (!StoreMailPassword(settings.mailServer, settings.mailUser, *typedPassword, &error)) throw VarloError(error);
  } else {
    // A kept password belongs to the server and user it was typed for.
    QString server;
    QString user;
    const bool kept = HasStoredMailPassword(&server, &user);
    // Servers compare case-insensitively after trimming, users case-sensitively: "smtp.x.org "
    // matches "SMTP.x.org", but user "Ann" does not match "ann".
    const bool sameLogin = server.trimmed().compare(settings.mailServer.trimmed(), Qt::CaseInsensitive) == 0 &&
                           user.trimmed() == settings.mailUser.trimmed();
    if (kept && !sameLogin) throw VarloError(QString::fromUtf8(RetypeMailPasswordMessage));
    // One an older version left in the row goes to the store for the row as it was.
    const TMailSettings stored = ReadMailSettings();
    if (!kept && !stored.storedMailPass.isEmpty()) {
      if (stored.mailServer.trimmed().compare(settings.mailServer.trimmed(), Qt::CaseInsensitive) != 0 ||
          stored.mailUser.trimmed() != settings.mailUser.trimmed())
        throw VarloError(QString::fromUtf8(RetypeMailPasswordMessage));
      if (!StoreMailPassword(settings.mailServer, settings.mailUser, stored.storedMailPass, &error))
        throw VarloError(error);
    }
  }
  // The store has already been written here; the transaction covers only the row.
  TransactionGuard guard;
  const QVariantList values = {settings.mailServer, settings.mailUser, settings.mailAddress,
                               settings.receiveMailAddress};
  if (settings.setId == 0) {
    ExecSql(QStringLiteral("INSERT INTO DBUpSet (MailServer, MailUser, MailAddress, ReceiveMailAddress, MailPass) "
                           "VALUES (?, ?, ?, ?, '')"),
            values);
    // Read on the same connection inside the transaction, so it is the key of the row just
    // inserted.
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
