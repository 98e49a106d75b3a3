#pragma once
// The mailed backup: the mail settings of the account set (table DBUpSet, the password from the
// password store), the zip writer and the mail sender of the common unit, and the backup itself
// (a snapshot of the database, zipped into Temp/ and mailed), shared by the settings dialog's
// "现在上传" and the shutdown.

#include <QDateTime>
#include <QString>
#include <QStringList>

// The subject of every mailed backup, also the first line of its text.
inline constexpr const char* MailBackupSubject = "Kestrin进销存管理软件数据库自动备份";

// The mail settings: the first row of DBUpSet (by SetID).
struct TMailSettings {
  qint64 setId = 0;  // 0: the table has no row
  QString mailServer;          // "host" (port 25) or "host:port"
  QString mailUser;
  QString mailAddress;         // sender
  QString receiveMailAddress;  // recipients, separated by "," or ";"
  QString storedMailPass;      // DBUpSet.MailPass as found (written empty at the next save)
};
// Reads the settings; raises DbError.
TMailSettings ReadMailSettings();
// The password to log in with: the one the password store keeps for the row's server and user,
// else one still found in the row.
QString MailPasswordOf(const TMailSettings& settings);

// Splits a server text into host and port ("host", "host:port", "[v6]:port"); false for anything
// else (a URL, a path, a user part, a port out of range).
bool ParseMailServer(const QString& text, QString* host, int* port);
// Splits a recipient list on "," and ";", trimmed, empty entries dropped.
QStringList SplitMailAddresses(const QString& text);

// The mail date: "Thu, 1 Feb 2024 09:05:07 +0800", with English names and the offset of the
// date-time itself (a fixed-offset date-time keeps its own).
QString RFC822Date(const QDateTime& dateTime);
// The local offset from UTC now, in seconds, positive east of Greenwich.
int GetTimeZoneOffset();

// Zips sourceFile into zipName as one entry (named entryName, else after the source file), written
// under a temporary name, made private and renamed. Raises VarloError when it fails.
void ZipFile(const QString& sourceFile, const QString& zipName, const QString& entryName = QString());

// Sends one mail with the stored settings: from MailAddress to the stored recipients, logging in
// with MailUser and the stored password over STARTTLS (ini MailCAFile may name an extra CA file).
// The transfer runs in the background (RunInBackground: the window shows it with 取消) and gives up
// when the server does not answer for MailTimeoutSeconds. Shows "连接邮件服务器失败！" (no settings,
// no server, no connection, no STARTTLS, a certificate not trusted), "验证失败" (login refused) or an
// error, each followed by "备份邮件没有发送:" and the reason in Chinese, or "已取消,备份邮件没有发送。";
// returns false then, true when the server took the mail. An address holding a control character
// is refused before anything is sent.
bool SendMail(const QString& subject, const QStringList& body, const QStringList& attachments);
// How long the server may leave a step unanswered (30 s); tests shorten it.
void SetMailTimeoutSeconds(int seconds);

// AppPath + "Temp/Varlo" + yyyyMMddHHmm + ".zip".
QString MailBackupZipName(const QDateTime& now);
// Mails the current database: a snapshot of it (no mail password inside) zipped under
// MailBackupZipName(now) as one entry named after the database file, sent as SendMail sends with
// the backup subject and a body of that text and today's date; the copy, the zip and the mail all
// run in the background. A zip that was sent stays in Temp/, one that was not is removed. Returns
// what SendMail returns; raises VarloError when the snapshot or the zip cannot be made, and for a
// damaged set, which is never mailed (NotBackedUpReason).
bool MailDatabaseBackup(QString* zipName = nullptr);
