#include "core/shell/MailBackup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QRandomGenerator>
#include <QRegularExpression>

#include "core/base/BackgroundWork.h"
#include "core/base/Clock.h"
#include "core/base/Common.h"
#include "core/base/IniKeys.h"
#include "core/base/MessageService.h"
#include "core/base/ScratchFiles.h"
#include "core/base/Storage.h"
#include "core/shell/AccountSetCheck.h"
#include "core/base/WaitCursor.h"
#include "core/shell/MailPasswordStore.h"
#include "platform/SmtpClient.h"
#include "platform/ZipWriter.h"

namespace {

const QString ConnectFailedText = QStringLiteral("连接邮件服务器失败！");

// The domain of the sender for the Message-ID; a safe stand-in when it has none.
QString MessageIdDomain(const QString& sender) {
  static const QRegularExpression plainDomain(QStringLiteral("^[A-Za-z0-9.-]+$"));
  const QString domain = sender.section(QLatin1Char('@'), 1).trimmed();
  return plainDomain.match(domain).hasMatch() ? domain : QStringLiteral("localhost");
}

// Unique for every mail, so that receivers never take a later backup for a duplicate.
QString NewMessageId(const QString& sender) {
  const quint64 random = QRandomGenerator::system()->generate64();
  return QStringLiteral("<%1.%2@%3>")
      .arg(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmsszzz")))
      .arg(random, 16, 16, QLatin1Char('0'))
      .arg(MessageIdDomain(sender));
}

// Blanks a mail password left in the copy's DBUpSet, overwriting the freed bytes.
void ScrubSnapshot(const QString& snapshot) {
  const QString connection = QStringLiteral("MailBackupSnapshot");
  QString error;
  if (!OpenDatabaseFile(connection, snapshot, false, &error)) throw VarloError(error);
  try {
    if (ScalarSql(QStringLiteral("SELECT count(*) FROM DBUpSet WHERE COALESCE(MailPass, '') <> ''"), {}, connection)
            .toLongLong() > 0) {
      ExecSql(QStringLiteral("PRAGMA journal_mode = MEMORY"), {}, connection);
      ExecSql(QStringLiteral("PRAGMA secure_delete = ON"), {}, connection);
      // After the pragmas: the journal mode cannot change inside a transaction.
      TransactionGuard guard(connection);
      ExecSql(QStringLiteral("UPDATE DBUpSet SET MailPass = ''"), {}, connection);
      guard.CommitOrThrow();
    }
  } catch (...) {
    RemoveConnection(connection);
    throw;
  }
  RemoveConnection(connection);
}

}  // namespace

TMailSettings ReadMailSettings() {
  TMailSettings settings;
  QSqlQuery q = ExecSql(QStringLiteral("SELECT SetID, MailServer, MailUser, MailPass, MailAddress, ReceiveMailAddress "
                                       "FROM DBUpSet ORDER BY SetID LIMIT 1"));
  if (!q.next()) return settings;
  settings.setId = q.value(0).toLongLong();
  settings.mailServer = q.value(1).toString();
  settings.mailUser = q.value(2).toString();
  settings.storedMailPass = q.value(3).toString();
  settings.mailAddress = q.value(4).toString();
  settings.receiveMailAddress = q.value(5).toString();
  return settings;
}

QString MailPasswordOf(const TMailSettings& settings) {
  const QString stored = StoredMailPassword(settings.mailServer, settings.mailUser);
  return stored.isEmpty() ? settings.storedMailPass : stored;
}

bool ParseMailServer(const QString& text, QString* host, int* port) {
  static const QRegularExpression form(
      QStringLiteral("^(?:\\[([0-9A-Fa-f:.]+)\\]|([A-Za-z0-9](?:[A-Za-z0-9.-]*[A-Za-z0-9])?))(?::([0-9]{1,5}))?\\z"));
  // Trimmed of blanks only: a line break inside is refused with the rest.
  QString plain = text;
  while (plain.endsWith(QLatin1Char(' '))) plain.chop(1);
  while (plain.startsWith(QLatin1Char(' '))) plain.remove(0, 1);
  const QRegularExpressionMatch m = form.match(plain);
  if (!m.hasMatch()) return false;
  const int p = m.captured(3).isEmpty() ? 25 : m.captured(3).toInt();
  if (p < 1 || p > 65535) return false;
  *host = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
  *port = p;
  return true;
}

QStringList SplitMailAddresses(const QString& text) {
  QStringList addresses;
  for (const QString& part : text.split(QRegularExpression(QStringLiteral("[,;]")))) {
    const QString address = part.trimmed();
    if (!address.isEmpty()) addresses << address;
  }
  return addresses;
}

QString RFC822Date(const QDateTime& dateTime) {
  static const char* const days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
  static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const QDate date = dateTime.date();
  const int offsetMinutes = dateTime.offsetFromUtc() / 60;
  const int absolute = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
  return QStringLiteral("%1, %2 %3 %4 %5 %6%7%8")
      .arg(QLatin1String(days[date.dayOfWeek() - 1]))
      .arg(date.day())
      .arg(QLatin1String(months[date.month() - 1]))
      .arg(date.year())
      .arg(dateTime.time().toString(QStringLiteral("HH:mm:ss")))
      .arg(offsetMinutes < 0 ? QLatin1Char('-') : QLatin1Char('+'))
      .arg(absolute / 60, 2, 10, QLatin1Char('0'))
      .arg(absolute % 60, 2, 10, QLatin1Char('0'));
}

int GetTimeZoneOffset() { return Clock::Now().offsetFromUtc(); }

void ZipFile(const QString& sourceFile, const QString& zipName, const QString& entryName) {
  QString error;
  const QString entry = entryName.isEmpty() ? QFileInfo(sourceFile).fileName() : entryName;
  if (!WriteSingleFileZip(sourceFile, zipName, entry, &error)) throw VarloError(error);
}

namespace {

int g_mailTimeoutSeconds = 30;

// A mail ready to go: the server and the message from the stored settings, or why it cannot go
// (the box to show: kind and text).
struct PreparedMail {
  SmtpServer server;
  SmtpMail mail;
  MsgKind refusalKind = MsgKind::Information;
  QString refusal;
};

PreparedMail PrepareMail(const QString& subject, const QStringList& body, const QStringList& attachments) {
  PreparedMail p;
  const TMailSettings settings = ReadMailSettings();
  if (settings.setId == 0 || !ParseMailServer(settings.mailServer, &p.server.host, &p.server.port)) {
    p.refusal = ConnectFailedText;
    return p;
  }
  p.mail.from = settings.mailAddress.trimmed();
  p.mail.recipients = SplitMailAddresses(settings.receiveMailAddress);
  // Addresses go into headers and SMTP commands: a line break there could add either.
  bool addressesUsable = !p.mail.from.isEmpty() && !p.mail.recipients.isEmpty() && !HasControlCharacter(p.mail.from);
  for (const QString& r : p.mail.recipients) addressesUsable = addressesUsable && !HasControlCharacter(r);
  if (!addressesUsable) {
    p.refusalKind = MsgKind::Error;
    p.refusal = QStringLiteral("邮件地址有误,请检查发送邮件地址和接收邮件地址!");
    return p;
  }
  p.server.user = settings.mailUser;
  p.server.password = MailPasswordOf(settings);
  p.server.extraCaFile = IniRead(IniKeys::MailCAFile).trimmed();
  p.server.timeoutSeconds = g_mailTimeoutSeconds;
  p.mail.subject = subject;
  p.mail.date = RFC822Date(Clock::Now());
  p.mail.messageId = NewMessageId(p.mail.from);
  p.mail.bodyLines = body;
  p.mail.attachments = attachments;
  return p;
}

bool ShowRefusal(const PreparedMail& p) {
  if (p.refusal.isEmpty()) return false;
  p.refusalKind == MsgKind::Error ? ShowError(p.refusal) : ShowInfo(p.refusal);
  return true;
}

// Tells the user what became of the mail; true when it was sent.
bool Report(const SmtpResult& result) {
  const QString notSent = QStringLiteral("备份邮件没有发送:") + result.reason +
                          (result.detail.isEmpty() ? QString() : QStringLiteral("\n(") + result.detail + QLatin1Char(')'));
  switch (result.status) {
    case SmtpStatus::Sent:
      return true;
    case SmtpStatus::ConnectFailed:
      ShowInfo(ConnectFailedText + QLatin1Char('\n') + notSent);
      return false;
    case SmtpStatus::LoginDenied:
      ShowInfo(QStringLiteral("验证失败") + QLatin1Char('\n') + notSent);
      return false;
    case SmtpStatus::Cancelled:
      ShowInfo(QStringLiteral("已取消,备份邮件没有发送。"));
      return false;
    case SmtpStatus::Failed:
      ShowError(notSent);
      return false;
  }
  return false;
}

const QString SendingTitle = QStringLiteral("数据库自动上传备份");
const QString SendingTip = QStringLiteral("正在发送邮件...");

}  // namespace

void SetMailTimeoutSeconds(int seconds) { g_mailTimeoutSeconds = seconds; }

bool SendMail(const QString& subject, const QStringList& body, const QStringList& attachments) {
  const PreparedMail p = PrepareMail(subject, body, attachments);
  if (ShowRefusal(p)) return false;
  SmtpResult result;
  RunInBackground(SendingTitle, SendingTip,
                  [&](BackgroundTask& task) { result = SendSmtpMail(p.server, p.mail, &task.CancelFlag()); });
  return Report(result);
}

QString MailBackupZipName(const QDateTime& now) {
  return AppPath + QStringLiteral("Temp/Varlo") + now.toString(QStringLiteral("yyyyMMddHHmm")) + QStringLiteral(".zip");
}

bool MailDatabaseBackup(QString* zipName) {
  const QString zip = MailBackupZipName(Clock::Now());
  if (zipName) *zipName = zip;
  const QString folder = QFileInfo(zip).absolutePath();
  // The zip writer's own temporary archive is private only once complete: the folder keeps others out.
  if (!MakePrivateFolder(folder) || !MakeFolderPrivate(folder))
    throw VarloError(QStringLiteral("无法创建文件夹: %1").arg(folder));
  const QString subject = QString::fromUtf8(MailBackupSubject);
  // Read on the main connection before the work leaves this thread.
  const PreparedMail p = PrepareMail(subject, {subject, Clock::Today().toString(QStringLiteral("yyyy-MM-dd"))}, {zip});
  const QString database = DBPath;

  // Only a zip that went out stays in Temp/: one that was not sent would be a stray copy of the books.
  bool sent = false;
  const auto removeUnsent = qScopeGuard([&] {
    if (!sent) QFile::remove(zip);
  });
  // Copying, zipping and sending run beside the window, which shows them with 取消.
  SmtpResult result;
  bool zipped = false;
  QString damage;
  RunInBackground(SendingTitle, QStringLiteral("正在打包数据库..."), [&](BackgroundTask& task) {
    // A consistent copy of the open database, zipped under the database file's own name; the copy
    // is a private scratch file that goes when the zip is made (or at the next start after a kill).
    {
      ScratchFile snapshot(folder + QStringLiteral("/Varlo.snapshot"), QStringLiteral("snapshot"));
      if (!snapshot.Ok()) throw VarloError(snapshot.Error());
      QString error;
      bool damaged = false;
      if (!SnapshotDatabase(database, snapshot.Path(), &error, &damaged)) {
        // A damaged set is not mailed: the mail may be the backup someone restores from.
        if (!damaged) throw VarloError(error);
        damage = error;
        return;
      }
      ScrubSnapshot(snapshot.Path());
      if (task.Cancelled()) return;
      ZipFile(snapshot.Path(), zip, QFileInfo(database).fileName());
    }
    zipped = true;
    if (!p.refusal.isEmpty() || task.Cancelled()) return;
    task.SetTip(SendingTip);
    result = SendSmtpMail(p.server, p.mail, &task.CancelFlag());
  });
  if (!damage.isEmpty()) throw VarloError(QStringLiteral("备份邮件没有发送:") + NotBackedUpReason(damage));
  if (!zipped) {
    ShowInfo(QStringLiteral("已取消,备份邮件没有发送。"));
    return false;
  }
  sent = !ShowRefusal(p) && Report(result);
  return sent;
}
