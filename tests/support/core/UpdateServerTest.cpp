/*
 * Starts one https test server per suite. For each test it points IniFileName at a private
 * Varlo.ini whose UpdateCAFile names the server's CA file, and TearDown puts the saved name back.
 * Envelope and Sha build the service's answers and digests for the tests to compare.
 */
#include "support/core/UpdateServerTest.h"

#include <QCryptographicHash>

#include "core/base/Common.h"
#include "core/base/IniKeys.h"
#include "core/maintenance/OnlineUpdate.h"

HttpsTestServer* UpdateServerTest::server = nullptr;

void UpdateServerTest::SetUpTestSuite() { server = new HttpsTestServer; }

void UpdateServerTest::TearDownTestSuite() {
  delete server;
  server = nullptr;
}

void UpdateServerTest::SetUp() {
  ASSERT_TRUE(server->Started()) << server->Error().toStdString();
  savedIni_ = IniFileName;
  IniFileName = data_.File("Varlo.ini");
  // The CA is written only after the redirect, so it lands in this test's own file. Clearing the
  // recorded requests lets each test see only the requests it made itself.
  IniWrite(IniKeys::UpdateCAFile, server->CaFile());
  server->ClearRequests();
}

void UpdateServerTest::TearDown() { IniFileName = savedIni_; }

QByteArray UpdateServerTest::Envelope(const QString& updateList) {
  return ("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
          "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
          "<GetUpdateListResponse xmlns=\"" + UpdateServiceNamespace + "\"><GetUpdateListResult>1</GetUpdateListResult>"
          "<UpdateList>" + updateList.toHtmlEscaped() + "</UpdateList></GetUpdateListResponse></soap:Body></soap:Envelope>")
      .toUtf8();
}

QByteArray UpdateServerTest::Sha(const QByteArray& bytes) {
  return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}
