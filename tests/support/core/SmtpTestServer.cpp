#include "support/core/SmtpTestServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTcpServer>
#include <memory>

#include "core/base/Common.h"
#include "core/base/IniKeys.h"
#include "core/base/Storage.h"
#include "core/shell/MailPasswordStore.h"

namespace {

// Runs openssl; empty on success, else its complaint.
QString RunOpenssl(const QStringList& arguments) {
  QProcess openssl;
  openssl.start(QStringLiteral("openssl"), arguments);
  // This fails on a timeout after 60 s, on a crash or on a nonzero exit. The message holds the
  // arguments and openssl's stderr.
  if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0)
    return QStringLiteral("openssl %1: %2").arg(arguments.join(' '), QString::fromLocal8Bit(openssl.readAllStandardError()));
  return {};
}

TestCertificates MakeCertificates(const QString& dir) {
  TestCertificates c;
  // Paths are built by plain concatenation, so `dir` must already end with a separator.
  c.caFile = dir + "ca.pem";
  c.serverCert = dir + "server.pem";
  c.serverKey = dir + "server.key";
  c.untrustedCert = dir + "untrusted.pem";
  c.untrustedKey = dir + "untrusted.key";
  const QString ecKey = QStringLiteral("ec");
  const QString curve = QStringLiteral("ec_paramgen_curve:prime256v1");
  QFile ext(dir + "server.ext");
  if (!ext.open(QIODevice::WriteOnly)) {
    c.error = "cannot write " + ext.fileName();
    return c;
  }
  ext.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nkeyUsage=digitalSignature\n"
            "extendedKeyUsage=serverAuth\n");
  ext.close();
  // The order matters: step 3 signs the CSR from step 2 with the CA key from step 1. Step 4 is
  // independent and self-signed. Each certificate is valid for 2 days.
  const std::vector<QStringList> steps = {
      {"req", "-x509", "-newkey", ecKey, "-pkeyopt", curve, "-nodes", "-keyout", dir + "ca.key", "-out", c.caFile,
       "-days", "2", "-subj", "/CN=Varlo Test CA", "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
       "keyUsage=critical,keyCertSign,cRLSign"},
      {"req", "-newkey", ecKey, "-pkeyopt", curve, "-nodes", "-keyout", c.serverKey, "-out", dir + "server.csr",
       "-subj", "/CN=127.0.0.1"},
      {"x509", "-req", "-in", dir + "server.csr", "-CA", c.caFile, "-CAkey", dir + "ca.key", "-CAcreateserial",
       "-out", c.serverCert, "-days", "2", "-extfile", dir + "server.ext"},
      {"req", "-x509", "-newkey", ecKey, "-pkeyopt", curve, "-nodes", "-keyout", c.untrustedKey, "-out",
       c.untrustedCert, "-days", "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"},
  };
  // Stops at the first failing step, with that step's complaint in `error`; files of later steps
  // are not made.
  for (const QStringList& step : steps) {
    c.error = RunOpenssl(step);
    if (!c.error.isEmpty()) return c;
  }
  return c;
}

}  // namespace

// Both are function statics: the folder keeps the files until the process exits. The certificates
// are made on the first call only, and a failure is cached as well.
const TestCertificates& SharedTestCertificates() {
  static TempFolder folder;
  static const TestCertificates certificates = MakeCertificates(folder.Path());
  return certificates;
}

SmtpTestServer::SmtpTestServer(Tls tls, const QString& user, const QString& password, bool stallAtData) {
  QStringList arguments = {SourceDir() + "tests/support/core/smtp_test_server.py", "--out", folder_.Path(),
                           "--user", user, "--password", password};
  if (stallAtData) arguments << "--stall";
  if (tls != Tls::None) {
    const TestCertificates& c = SharedTestCertificates();
    if (!c.error.isEmpty()) {
      error_ = c.error;
      return;
    }
    // StartTls serves the CA-signed pair; Untrusted serves the self-signed pair.
    const bool trusted = tls == Tls::StartTls;
    arguments << "--cert" << (trusted ? c.serverCert : c.untrustedCert) << "--key"
              << (trusted ? c.serverKey : c.untrustedKey);
  }
  // The system's Python, which has aiosmtpd from the Debian package.
  process_.start(QStringLiteral("/usr/bin/python3"), arguments);
  // Bounded wait for the line that says it listens.
  QDeadlineTimer deadline(30000);
  QByteArray output;
  // Reads until a whole line has arrived, the 30 s deadline passes or the child exits.
  while (!output.contains('\n') && !deadline.hasExpired()) {
    if (process_.state() == QProcess::NotRunning) break;
    // qMax keeps the wait at least 1 ms as the deadline runs out.
    if (process_.waitForReadyRead(static_cast<int>(qMax<qint64>(1, deadline.remainingTime()))))
      output += process_.readAllStandardOutput();
  }
  // When no newline came, indexOf gives -1 and left(-1) keeps all the output, which then fails the
  // READY test.
  const QByteArray line = output.left(output.indexOf('\n')).trimmed();
  if (!line.startsWith("READY ")) {
    error_ = QStringLiteral("the SMTP test server did not start: %1 %2")
                 .arg(QString::fromUtf8(output), QString::fromLocal8Bit(process_.readAllStandardError()));
    return;
  }
  // mid(6) skips "READY "; the rest is the port number.
  port_ = line.mid(6).toInt();
}

SmtpTestServer::~SmtpTestServer() {
  // Nothing to stop when the start failed or the server already ended.
  if (process_.state() == QProcess::NotRunning) return;
  // Closes the child's stdin and waits up to 10 s; the child is killed only when it has not ended
  // by then.
  process_.closeWriteChannel();
  if (!process_.waitForFinished(10000)) {
    process_.kill();
    process_.waitForFinished(10000);
  }
}

QString SmtpTestServer::Address() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }

// A missing log, such as when no client has connected, gives an empty list.
QStringList SmtpTestServer::Events() const {
  QFile log(folder_.File("events.log"));
  if (!log.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
}

bool SmtpTestServer::SawAuth() const {
  for (const QString& e : Events())
    if (e.startsWith("AUTH")) return true;
  return false;
}

// Reads message-1.json upward and stops at the first number without a file. A file that is not
// valid JSON yields an empty object.
std::vector<QJsonObject> SmtpTestServer::Messages() const {
  std::vector<QJsonObject> messages;
  for (int n = 1;; ++n) {
    QFile file(folder_.File(QStringLiteral("message-%1.json").arg(n)));
    if (!file.open(QIODevice::ReadOnly)) break;
    messages.push_back(QJsonDocument::fromJson(file.readAll()).object());
  }
  return messages;
}

// The probe's ephemeral port is released when `probe` is destroyed on return, so nothing listens
// there afterwards. Returns 1 when listening fails.
int SmtpTestServer::FreePort() {
  QTcpServer probe;
  if (!probe.listen(QHostAddress::LocalHost, 0)) return 1;
  return probe.serverPort();
}

// The inner scope commits the single DBUpSet row (DELETE then INSERT) before the password store
// and the ini are written. MailPass is stored empty, because the password goes to the password
// store instead.
void UseTestMailServer(const QString& address, const QString& password, const QString& recipients) {
  {
    TransactionGuard guard;
    ExecSql("DELETE FROM DBUpSet");
    ExecSql("INSERT INTO DBUpSet (MailServer, MailUser, MailPass, MailAddress, ReceiveMailAddress) VALUES (?, ?, '', ?, ?)",
            {address, "backup", "sales@example.com", recipients});
    guard.CommitOrThrow();
  }
  StoreMailPassword(address, "backup", password);
  // Calling this also makes the certificates if no server has made them yet.
  IniWrite(IniKeys::MailCAFile, SharedTestCertificates().caFile);
}
