#pragma once
// A real SMTP server (python3-aiosmtpd, tests/support/core/smtp_test_server.py) on 127.0.0.1 for
// the mail tests, with test certificates made by openssl once per test process. The server
// records the commands that matter and parses every mail it takes.

#include <QByteArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <vector>

#include "support/core/TestSupport.h"

// A CA, a server certificate for 127.0.0.1 signed by it, and a second, self-signed certificate for
// 127.0.0.1 that no one trusts.
struct TestCertificates {
  QString caFile;
  QString serverCert, serverKey;
  QString untrustedCert, untrustedKey;
  QString error;  // empty when they were made
};
const TestCertificates& SharedTestCertificates();

class SmtpTestServer {
 public:
  enum class Tls {
    StartTls,   // STARTTLS with the CA's server certificate, required before anything else
    None,       // no STARTTLS; AUTH offered in the clear
    Untrusted,  // STARTTLS with the untrusted certificate
  };
  explicit SmtpTestServer(Tls tls, const QString& user = QStringLiteral("backup"),
                          const QString& password = QStringLiteral("s3cret-Pw"), bool stallAtData = false);
  ~SmtpTestServer();
  SmtpTestServer(const SmtpTestServer&) = delete;
  SmtpTestServer& operator=(const SmtpTestServer&) = delete;

  // Empty when the server listens; else why not.
  QString Error() const { return error_; }
  int Port() const { return port_; }
  // "127.0.0.1:port", as the server box takes it.
  QString Address() const;

  // The commands seen, in order ("EHLO", "STARTTLS", "AUTH LOGIN", "AUTH-OK LOGIN", ...).
  QStringList Events() const;
  bool SawAuth() const;
  // The mails taken, in order: mailFrom, rcptTos, subject, date, from, to, messageId, contentType,
  // bodyLines and attachments (filename, file, contentType).
  std::vector<QJsonObject> Messages() const;

  // A port on 127.0.0.1 where nothing listens.
  static int FreePort();

 private:
  TempFolder folder_;
  QProcess process_;
  int port_ = 0;
  QString error_;
};

// Points the current account set at a test server: one DBUpSet row (sender sales@example.com, two
// recipients, account "backup"), the password in the password store and the test CA in ini
// MailCAFile. Needs DBPath, IniFileName and a connected DM_Main.
void UseTestMailServer(const QString& address, const QString& password = QStringLiteral("s3cret-Pw"),
                       const QString& recipients = QStringLiteral("boss@example.com; audit@example.com"));
