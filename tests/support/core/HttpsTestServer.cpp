/*
 * Runs update_server.py as a child process, given a temp folder and the shared test certificates,
 * and reads its listening port from the first line it prints. Started() rests on that port. Tests
 * talk to it only through files in that folder: SetServiceResponse and PutFile write there, and
 * Requests and LastServiceRequest read the log and JSON found there. The destructor kills the
 * process if it still runs.
 */
#include "support/core/HttpsTestServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include "support/core/SmtpTestServer.h"

namespace {
bool WriteFile(const QString& fileName, const QByteArray& bytes) {
  QFile file(fileName);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}
}  // namespace

HttpsTestServer::HttpsTestServer() {
  // The mail tests' certificates: a CA, and a certificate for 127.0.0.1 signed by it.
  const TestCertificates& certificates = SharedTestCertificates();
  // Returning here leaves port_ at 0, so Started() is false and Error() holds the reason.
  if (!certificates.error.isEmpty()) {
    error_ = certificates.error;
    return;
  }
  // QFile does not create folders, so the files subfolder must exist before PutFile writes into
  // it.
  QDir().mkpath(folder_.File("files"));
  // The script's stderr goes to the test's own, while stdout stays readable for the port line.
  process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  // The Debian interpreter, as the install script provides it (not a shim found first in PATH).
  process_.start("/usr/bin/python3", {SourceDir() + "tests/support/core/update_server.py", folder_.Path(),
                                      certificates.serverCert, certificates.serverKey});
  // The script prints its port as soon as it listens.
  QDeadlineTimer deadline(30000);
  // Waits until a whole line is readable, the process ends or 30 seconds pass. Each wait is capped
  // by the time left.
  while (process_.state() != QProcess::NotRunning && !process_.canReadLine() && !deadline.hasExpired())
    process_.waitForReadyRead(int(deadline.remainingTime()));
  const QByteArray line = process_.readLine().trimmed();
  if (!line.startsWith("PORT ")) {
    error_ = "update_server.py did not start: " + QString::fromUtf8(line);
    return;
  }
  // Example: "PORT 44321" gives 44321.
  port_ = line.mid(5).toInt();
}

HttpsTestServer::~HttpsTestServer() {
  if (process_.state() != QProcess::NotRunning) {
    process_.kill();
    // Waits up to 10 seconds for the killed process to end.
    process_.waitForFinished(10000);
  }
}

QString HttpsTestServer::Url(const QString& path) const {
  return QStringLiteral("https://127.0.0.1:%1%2").arg(port_).arg(path);
}

void HttpsTestServer::SetServiceResponse(const QByteArray& body, int status) {
  WriteFile(folder_.File("service_response"), body);
  WriteFile(folder_.File("service_status"), QByteArray::number(status));
}

void HttpsTestServer::PutFile(const QString& name, const QByteArray& bytes) {
  WriteFile(folder_.File("files/" + name), bytes);
}

QStringList HttpsTestServer::Requests() const {
  QFile file(folder_.File("requests.log"));
  // No log file, for instance right after ClearRequests, gives an empty list.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

void HttpsTestServer::ClearRequests() { QFile::remove(folder_.File("requests.log")); }

QJsonObject HttpsTestServer::LastServiceRequest() const {
  QFile file(folder_.File("last_service_request.json"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(file.readAll()).object();
}

// Static: it takes a port from FreePort, not this server's port.
QString HttpsTestServer::RefusedUrl(const QString& path) {
  return QStringLiteral("https://127.0.0.1:%1%2").arg(SmtpTestServer::FreePort()).arg(path);
}

QString HttpsTestServer::CaFile() const { return SharedTestCertificates().caFile; }
