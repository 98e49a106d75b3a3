// The mailed backup: the mail date, the server and address texts, the zip, the password store, and
// the mail itself against a real SMTP server with STARTTLS on 127.0.0.1.

#include <gtest/gtest.h>
#include <zip.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include "core/base/Common.h"
#include "core/base/IniKeys.h"
#include "core/base/Storage.h"
#include "core/shell/MailBackup.h"
#include "core/shell/MailPasswordStore.h"
#include "platform/SecretStore.h"
#include "support/core/SmtpTestServer.h"
#include "support/core/TestDatabase.h"
#include "support/core/TestSupport.h"

namespace {

const QString ConnectFailed = "连接邮件服务器失败！";
const QString Password = "s3cret-Pw";

QDateTime At(int y, int mo, int d, int h, int mi, int s, int offsetSeconds) {
  return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone(offsetSeconds));
}

QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Mode 0600: the owner reads and writes, nobody else anything.
bool IsPrivateFile(const QString& path) {
  const QFile::Permissions p = QFile::permissions(path);
  return (p & (QFile::ReadOwner | QFile::WriteOwner)) == (QFile::ReadOwner | QFile::WriteOwner) &&
         !(p & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther |
                QFile::ExeOther | QFile::ExeOwner));
}

// The entries of a zip archive with their bytes, read back with libzip.
std::vector<std::pair<QString, QByteArray>> ZipEntries(const QString& path) {
  std::vector<std::pair<QString, QByteArray>> entries;
  int code = 0;
  zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
  if (!archive) return entries;
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(archive, i, 0, &st);
    QByteArray bytes(static_cast<qsizetype>(st.size), '\0');
    zip_file_t* file = zip_fopen_index(archive, i, 0);
    if (file) {
      zip_fread(file, bytes.data(), st.size);
      zip_fclose(file);
    }
    entries.emplace_back(QString::fromUtf8(zip_get_name(archive, i, ZIP_FL_ENC_GUESS)), bytes);
  }
  zip_close(archive);
  return entries;
}

// An account set with its own program folder (AppPath, Varlo.ini).
class MailTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedAppPath_ = AppPath;
    savedIni_ = IniFileName;
    AppPath = app_.Path();
    IniFileName = AppPath + "Varlo.ini";
  }
  void TearDown() override {
    AppPath = savedAppPath_;
    IniFileName = savedIni_;
  }

  TestDatabase db_;
  TempFolder app_;
  QString savedAppPath_, savedIni_;
};

}  // namespace

TEST(MailDate, RFC822DateUsesTheDateTimesOwnOffsetAndEnglishNames) {
  const struct {
    QDateTime at;
    const char* expected;
  } cases[] = {
      {At(2024, 2, 1, 9, 5, 7, 8 * 3600), "Thu, 1 Feb 2024 09:05:07 +0800"},
      {At(2024, 3, 5, 14, 3, 7, 8 * 3600), "Tue, 5 Mar 2024 14:03:07 +0800"},
      {At(2024, 2, 1, 9, 5, 7, -(3 * 3600 + 1800)), "Thu, 1 Feb 2024 09:05:07 -0330"},
      {At(2023, 12, 31, 23, 59, 59, 0), "Sun, 31 Dec 2023 23:59:59 +0000"},
      {At(2024, 6, 15, 0, 0, 0, 5 * 3600 + 45 * 60), "Sat, 15 Jun 2024 00:00:00 +0545"},
  };
  for (const auto& c : cases) EXPECT_EQ(RFC822Date(c.at), QString::fromUtf8(c.expected));
  FixedClock clock(At(2024, 2, 1, 9, 5, 7, -(3 * 3600 + 1800)));
  EXPECT_EQ(GetTimeZoneOffset(), -(3 * 3600 + 1800));
}

TEST(MailTexts, ServerTextGivesHostAndPortAndRefusesAnythingElse) {
  const struct {
    const char* text;
    const char* host;  // nullptr: refused
    int port;
  } cases[] = {
      {"smtp.example.com", "smtp.example.com", 25},
      {" Smtp.example.com:587 ", "Smtp.example.com", 587},
      {"127.0.0.1:2525", "127.0.0.1", 2525},
      {"[::1]:465", "::1", 465},
      {"", nullptr, 0},
      {"smtp://smtp.example.com", nullptr, 0},
      {"user@smtp.example.com", nullptr, 0},
      {"smtp.example.com:0", nullptr, 0},
      {"smtp.example.com:70000", nullptr, 0},
      {"smtp.example.com/path", nullptr, 0},
      {"smtp example.com", nullptr, 0},
      {"smtp.example.com\r\n", nullptr, 0},
  };
  for (const auto& c : cases) {
    QString host;
    int port = 0;
    const bool ok = ParseMailServer(QString::fromUtf8(c.text), &host, &port);
    EXPECT_EQ(ok, c.host != nullptr) << c.text;
    if (ok && c.host) {
      EXPECT_EQ(host, QString::fromUtf8(c.host));
      EXPECT_EQ(port, c.port);
    }
  }
  EXPECT_EQ(SplitMailAddresses(" a@x.com, b@y.com;c@z.com ;; , "), (QStringList{"a@x.com", "b@y.com", "c@z.com"}));
}

TEST(MailZip, OneEntryWithTheSameBytesPrivateAndReplacedWhole) {
  TempFolder folder;
  QByteArray bytes;
  for (int i = 0; i < 100000; ++i) bytes += char(i * 7 % 251);
  QFile source(folder.File("数据.bin"));
  ASSERT_TRUE(source.open(QIODevice::WriteOnly));
  source.write(bytes);
  source.close();
  const QString zip = folder.File("out.zip");

  ZipFile(source.fileName(), zip);
  auto entries = ZipEntries(zip);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].first, "数据.bin");
  EXPECT_EQ(entries[0].second, bytes);
  EXPECT_TRUE(IsPrivateFile(zip));

  // Again over the old archive, under another entry name: still one entry.
  ZipFile(source.fileName(), zip, "默认账套.MDB");
  entries = ZipEntries(zip);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].first, "默认账套.MDB");

  // A failure raises and leaves the old archive and no temporary file behind.
  EXPECT_THROW(ZipFile(folder.File("missing.bin"), zip), VarloError);
  EXPECT_THROW(ZipFile(source.fileName(), folder.File("no-such-folder/out.zip")), VarloError);
  EXPECT_EQ(ZipEntries(zip).size(), 1u);
  EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Files).size(), 2);
}

// The password belongs to the set's identity and to the server and user it was typed for: another
// server or user gets nothing, another set put at the same path gets nothing, a copy of the set
// elsewhere keeps it. The store is a private file in the data folder; the set holds no password.
TEST_F(MailTest, PasswordsBelongToTheSetAndTheServerTheyWereTypedFor) {
  ASSERT_TRUE(StoreMailPassword("Smtp.Example.com ", "sales", "pass-a"));
  EXPECT_EQ(StoredMailPassword("smtp.example.com", "sales"), "pass-a");
  EXPECT_EQ(StoredMailPassword("evil.example.org", "sales"), "");
  EXPECT_EQ(StoredMailPassword("smtp.example.com", "other"), "");
  QString server, user;
  ASSERT_TRUE(HasStoredMailPassword(&server, &user));
  EXPECT_EQ(server + "|" + user, "Smtp.Example.com|sales");
  EXPECT_EQ(MailPasswordFileName(), AppPath + "MailPasswords.json");
  EXPECT_TRUE(IsPrivateFile(MailPasswordFileName()));
  EXPECT_FALSE(ReadFile(db_.Path()).contains("pass-a"));
  const QString identity = AccountSetIdentity(false);
  EXPECT_EQ(identity.size(), 36);

  // A copy of the set elsewhere is the same set.
  db_.Module()->Disconnect();
  const QString copy = app_.File("copy.MDB");
  ASSERT_TRUE(QFile::copy(db_.Path(), copy));
  DBPath = copy;
  ASSERT_TRUE(db_.Module()->Connect());
  EXPECT_EQ(StoredMailPassword("smtp.example.com", "sales"), "pass-a");

  // Another set put at the first one's path inherits nothing.
  db_.Module()->Disconnect();
  ASSERT_TRUE(QFile::remove(db_.Path()));
  ASSERT_TRUE(QFile::copy(TestDatabase::TemplatePath(), db_.Path()));
  QFile::setPermissions(db_.Path(), QFile::ReadOwner | QFile::WriteOwner);
  DBPath = db_.Path();
  ASSERT_TRUE(db_.Module()->Connect());
  EXPECT_EQ(StoredMailPassword("smtp.example.com", "sales"), "");
  EXPECT_FALSE(HasStoredMailPassword());

  // An empty password removes the entry.
  DBPath = copy;
  ASSERT_TRUE(db_.Module()->Connect());
  ASSERT_TRUE(StoreMailPassword("smtp.example.com", "sales", ""));
  EXPECT_FALSE(HasStoredMailPassword());
  EXPECT_FALSE(ReadFile(MailPasswordFileName()).contains("pass-a"));
}

// A password an older version kept inside the set (DBUpSet.MailPass) or in the user's
// configuration folder keyed by the set's path moves into the store at connect; the old copies go.
TEST_F(MailTest, OlderPasswordsMoveIntoTheStoreAtConnect) {
  db_.Exec("INSERT INTO DBUpSet (MailServer, MailUser, MailPass, MailAddress, ReceiveMailAddress) "
           "VALUES ('smtp.example.com', 'sales', 'in-the-row', 'a@example.com', 'b@example.com')");
  db_.Module()->Disconnect();
  ASSERT_TRUE(db_.Module()->Connect());
  EXPECT_EQ(db_.Scalar("SELECT MailPass FROM DBUpSet").toString(), "");
  EXPECT_EQ(StoredMailPassword("smtp.example.com", "sales"), "in-the-row");
  EXPECT_FALSE(ReadFile(db_.Path()).contains("in-the-row"));

  // The earlier file under ~/.config, by path.
  ASSERT_TRUE(StoreMailPassword("smtp.example.com", "sales", ""));
  const QString earlier = qEnvironmentVariable("XDG_CONFIG_HOME") + "/DREVAN/VARLO/MailPasswords.json";
  ASSERT_TRUE(QDir().mkpath(QFileInfo(earlier).absolutePath()));
  const QString key = QFileInfo(db_.Path()).canonicalFilePath();
  QFile file(earlier);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QJsonDocument(QJsonObject{{key, "from-the-file"}, {"/other/set.MDB", "other"}}).toJson());
  file.close();
  db_.Module()->Disconnect();
  ASSERT_TRUE(db_.Module()->Connect());
  EXPECT_EQ(StoredMailPassword("smtp.example.com", "sales"), "from-the-file");
  EXPECT_FALSE(ReadFile(earlier).contains("from-the-file"));
  EXPECT_TRUE(ReadFile(earlier).contains("other"));
  QFile::remove(earlier);
}

// Where a session bus is named but no secret service answers, the store falls back to its file at
// once and does not ask again in this run.
TEST_F(MailTest, AMissingSecretServiceFallsBackToTheFileQuickly) {
  const QByteArray saved = qgetenv("DBUS_SESSION_BUS_ADDRESS");
  qputenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + app_.File("no-bus")).toUtf8());
  SetSecretServiceAllowed(true);
  QElapsedTimer timer;
  timer.start();
  ASSERT_TRUE(StoreMailPassword("smtp.example.com", "sales", "pw-file"));
  EXPECT_LT(timer.elapsed(), 3000);
  EXPECT_FALSE(SecretServiceUsable());
  EXPECT_TRUE(ReadFile(MailPasswordFileName()).contains("pw-file"));
  EXPECT_EQ(StoredMailPassword("smtp.example.com", "sales"), "pw-file");
  EXPECT_EQ(MailPasswordPlace(), MailPasswordFileName());
  SetSecretServiceAllowed(false);
  if (saved.isNull())
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
  else
    qputenv("DBUS_SESSION_BUS_ADDRESS", saved);
}

TEST_F(MailTest, BackupMailedOverStartTlsArrivesWhole) {
  SmtpTestServer server(SmtpTestServer::Tls::StartTls);
  ASSERT_EQ(server.Error(), "");
  UseTestMailServer(server.Address());
  db_.Exec("INSERT INTO StorageInfo (StorageName, StorageCode) VALUES ('一号库', 'K01'), ('二号库', 'K02')");
  FixedClock clock(At(2024, 2, 1, 9, 5, 7, 8 * 3600));
  MessageRecorder messages;

  QString zip;
  ASSERT_TRUE(MailDatabaseBackup(&zip)) << messages.Texts().join("|").toStdString();
  EXPECT_TRUE(messages.Texts().isEmpty());
  EXPECT_EQ(zip, AppPath + "Temp/Varlo202402010905.zip");
  const QByteArray firstZip = ReadFile(zip);
  // A second backup in the same minute replaces the zip.
  ASSERT_TRUE(MailDatabaseBackup());

  const auto mails = server.Messages();
  ASSERT_EQ(mails.size(), 2u);
  const QJsonObject& m = mails[0];
  EXPECT_EQ(m["subject"].toString(), "Kestrin进销存管理软件数据库自动备份");
  EXPECT_EQ(m["bodyLines"].toArray(), (QJsonArray{"Kestrin进销存管理软件数据库自动备份", "2024-02-01"}));
  EXPECT_EQ(m["date"].toString(), "Thu, 1 Feb 2024 09:05:07 +0800");
  EXPECT_EQ(m["from"].toString(), "<sales@example.com>");
  EXPECT_EQ(m["to"].toString(), "<boss@example.com>, <audit@example.com>");
  EXPECT_EQ(m["mailFrom"].toString(), "sales@example.com");
  EXPECT_EQ(m["rcptTos"].toArray(), (QJsonArray{"boss@example.com", "audit@example.com"}));
  EXPECT_EQ(m["contentType"].toString(), "multipart/mixed");
  EXPECT_FALSE(m["messageId"].toString().isEmpty());
  EXPECT_NE(m["messageId"].toString(), mails[1]["messageId"].toString());
  EXPECT_TRUE(server.Events().contains("STARTTLS"));
  EXPECT_TRUE(server.Events().contains("AUTH-OK LOGIN"));

  // The attachment is the zip left in Temp/: one entry named after the database file, a database
  // with the account set's rows and without the mail password.
  const QJsonArray attachments = m["attachments"].toArray();
  ASSERT_EQ(attachments.size(), 1);
  EXPECT_EQ(attachments[0].toObject()["filename"].toString(), "Varlo202402010905.zip");
  const QByteArray sent = ReadFile(attachments[0].toObject()["file"].toString());
  EXPECT_EQ(sent, firstZip);
  const auto entries = ZipEntries(zip);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].first, QFileInfo(DBPath).fileName());
  EXPECT_FALSE(entries[0].second.contains(Password.toUtf8()));
  const QString copy = app_.File("copy.MDB");
  QFile out(copy);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(entries[0].second);
  out.close();
  QString error;
  ASSERT_TRUE(OpenDatabaseFile("mailedcopy", copy, true, &error)) << error.toStdString();
  EXPECT_EQ(ScalarSql("SELECT group_concat(StorageName, ',') FROM StorageInfo", {}, "mailedcopy").toString(),
            "一号库,二号库");
  EXPECT_EQ(ScalarSql("SELECT MailServer FROM DBUpSet", {}, "mailedcopy").toString(), server.Address());
  RemoveConnection("mailedcopy");
  // Nothing but the zip stays in Temp/.
  EXPECT_EQ(QDir(AppPath + "Temp").entryList(QDir::Files | QDir::Hidden), QStringList{"Varlo202402010905.zip"});
}

TEST_F(MailTest, AttachmentsGoInTheOrderGivenWithTheBodyLines) {
  SmtpTestServer server(SmtpTestServer::Tls::StartTls);
  ASSERT_EQ(server.Error(), "");
  UseTestMailServer(server.Address(), Password, "boss@example.com");
  const QStringList names = {"b-second.txt", "a-first.bin"};
  QStringList files;
  for (int i = 0; i < names.size(); ++i) {
    QFile file(app_.File(names[i]));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1000 * (i + 1), char('x' + i)));
    files << file.fileName();
  }
  MessageRecorder messages;
  ASSERT_TRUE(SendMail("两个附件", {"第一行", "second line", "第三行"}, files)) << messages.Texts().join("|").toStdString();
  const auto mails = server.Messages();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0]["subject"].toString(), "两个附件");
  EXPECT_EQ(mails[0]["bodyLines"].toArray(), (QJsonArray{"第一行", "second line", "第三行"}));
  const QJsonArray attachments = mails[0]["attachments"].toArray();
  ASSERT_EQ(attachments.size(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(attachments[i].toObject()["filename"].toString(), names[i]);
    EXPECT_EQ(ReadFile(attachments[i].toObject()["file"].toString()), ReadFile(files[i]));
  }
}

TEST_F(MailTest, PasswordLeftInTheSettingsRowIsUsedButNeverMailed) {
  SmtpTestServer server(SmtpTestServer::Tls::StartTls);
  ASSERT_EQ(server.Error(), "");
  UseTestMailServer(server.Address(), "");
  db_.Exec("UPDATE DBUpSet SET MailPass = ?", {Password});
  MessageRecorder messages;
  QString zip;
  ASSERT_TRUE(MailDatabaseBackup(&zip)) << messages.Texts().join("|").toStdString();
  const auto entries = ZipEntries(zip);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_FALSE(entries[0].second.contains(Password.toUtf8()));
  EXPECT_GT(entries[0].second.size(), 4096);
  // The account set itself is not changed by the mailing.
  EXPECT_EQ(db_.Scalar("SELECT MailPass FROM DBUpSet").toString(), Password);
}

TEST_F(MailTest, FailuresAreReportedAndNothingIsSent) {
  enum class Setup { Server, NoListener, NoRow, EmptyServer };
  const struct {
    const char* name;
    Setup setup;
    SmtpTestServer::Tls tls;
    const char* password;
    const char* recipients;
    MsgKind kind;
    QString firstLine;
    bool connects;  // the server saw the client at all
  } cases[] = {
      {"wrong password", Setup::Server, SmtpTestServer::Tls::StartTls, "wrong", "boss@example.com", MsgKind::Information,
       "验证失败", true},
      {"no STARTTLS", Setup::Server, SmtpTestServer::Tls::None, "s3cret-Pw", "boss@example.com", MsgKind::Information,
       ConnectFailed, true},
      {"untrusted certificate", Setup::Server, SmtpTestServer::Tls::Untrusted, "s3cret-Pw", "boss@example.com",
       MsgKind::Information, ConnectFailed, true},
      {"line break in an address", Setup::Server, SmtpTestServer::Tls::StartTls, "s3cret-Pw",
       "boss@example.com\r\nBcc: spy@example.com", MsgKind::Error, "邮件地址有误,请检查发送邮件地址和接收邮件地址!", false},
      {"no listener", Setup::NoListener, SmtpTestServer::Tls::StartTls, "s3cret-Pw", "boss@example.com",
       MsgKind::Information, ConnectFailed, false},
      {"no settings row", Setup::NoRow, SmtpTestServer::Tls::StartTls, "s3cret-Pw", "boss@example.com",
       MsgKind::Information, ConnectFailed, false},
      {"empty server", Setup::EmptyServer, SmtpTestServer::Tls::StartTls, "s3cret-Pw", "boss@example.com",
       MsgKind::Information, ConnectFailed, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<SmtpTestServer> server;
    QString address = QStringLiteral("127.0.0.1:%1").arg(SmtpTestServer::FreePort());
    if (c.setup == Setup::Server) {
      server = std::make_unique<SmtpTestServer>(c.tls);
      ASSERT_EQ(server->Error(), "");
      address = server->Address();
    }
    UseTestMailServer(c.setup == Setup::EmptyServer ? QString() : address, c.password, c.recipients);
    if (c.setup == Setup::NoRow) db_.Exec("DELETE FROM DBUpSet");
    MessageRecorder messages;
    EXPECT_FALSE(SendMail("subject", {"line"}, {}));
    ASSERT_EQ(messages.Messages().size(), 1u) << messages.Texts().join("|").toStdString();
    EXPECT_EQ(messages.Messages()[0].kind, c.kind);
    EXPECT_EQ(messages.Messages()[0].text.section('\n', 0, 0), c.firstLine);
    if (server) {
      EXPECT_TRUE(server->Messages().empty());
      EXPECT_EQ(!server->Events().isEmpty(), c.connects) << server->Events().join(" ").toStdString();
      // The login goes only over a verified TLS connection.
      if (c.tls != SmtpTestServer::Tls::StartTls) {
        EXPECT_FALSE(server->SawAuth());
      }
    }
  }
}

// A server that stops reading in the middle of the message: the mail gives up within the time
// limit (not curl's minutes), nothing is sent, and the user reads in Chinese that the backup was
// not sent and why.
TEST_F(MailTest, AStalledServerEndsWithinTheLimitAndSaysTheBackupWasNotSent) {
  SmtpTestServer server(SmtpTestServer::Tls::StartTls, "backup", "s3cret-Pw", true);
  ASSERT_EQ(server.Error(), "");
  UseTestMailServer(server.Address());
  // Several megabytes, so the client stalls while it writes.
  db_.Exec("CREATE TABLE Filler AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
           "SELECT randomblob(200) AS b FROM n");
  SetMailTimeoutSeconds(2);
  MessageRecorder messages;
  QElapsedTimer timer;
  timer.start();
  EXPECT_FALSE(MailDatabaseBackup());
  const qint64 elapsed = timer.elapsed();
  SetMailTimeoutSeconds(30);
  // curl judges the speed over its last few seconds: the limit plus those, never minutes.
  EXPECT_LT(elapsed, 15000);
  EXPECT_TRUE(server.Events().contains("DATA-STALLED")) << server.Events().join(" ").toStdString();
  EXPECT_TRUE(server.Messages().empty());
  ASSERT_EQ(messages.Messages().size(), 1u) << messages.Texts().join("|").toStdString();
  EXPECT_EQ(messages.Messages()[0].kind, MsgKind::Error);
  EXPECT_TRUE(messages.Texts()[0].startsWith("备份邮件没有发送:邮件服务器2秒没有响应")) << messages.Texts()[0].toStdString();
  // A zip that was not sent is no stray copy of the books in Temp/.
  EXPECT_EQ(QDir(AppPath + "Temp").entryList(QDir::Files | QDir::Hidden), QStringList());
}
