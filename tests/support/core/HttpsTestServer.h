#pragma once
// A real https server on 127.0.0.1 (tests/support/core/update_server.py) with the tests' server
// certificate; clients trust it through CaFile(). See the script for what it answers.

#include <QByteArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include "support/core/TestSupport.h"

class HttpsTestServer {
 public:
  HttpsTestServer();
  ~HttpsTestServer();
  HttpsTestServer(const HttpsTestServer&) = delete;
  HttpsTestServer& operator=(const HttpsTestServer&) = delete;

  // False (with the reason in Error()) when the certificate or the server could not be made.
  bool Started() const { return port_ > 0; }
  QString Error() const { return error_; }
  QString Url(const QString& path) const;  // "https://127.0.0.1:<port>" + path
  QString CaFile() const;

  void SetServiceResponse(const QByteArray& body, int status = 200);
  void PutFile(const QString& name, const QByteArray& bytes);
  // "METHOD /path" of every request since the last ClearRequests().
  QStringList Requests() const;
  void ClearRequests();
  // The last service request: path, soapaction, content_type, body.
  QJsonObject LastServiceRequest() const;

  // An https address on a port where nothing listens.
  static QString RefusedUrl(const QString& path);

 private:
  TempFolder folder_;
  QProcess process_;
  int port_ = 0;
  QString error_;
};
