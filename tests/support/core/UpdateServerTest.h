#pragma once
// Base of the online update tests: one https test server for the suite, a private Varlo.ini whose
// UpdateCAFile trusts it, and the service's answers written as the service writes them.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include "support/core/HttpsTestServer.h"
#include "support/core/TestSupport.h"

class UpdateServerTest : public testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  // A GetUpdateList response envelope carrying the update list as its (escaped) text.
  static QByteArray Envelope(const QString& updateList);
  static QByteArray Sha(const QByteArray& bytes);  // lower-case hexadecimal SHA-256

  static HttpsTestServer* server;
  TempFolder data_;  // holds the Varlo.ini of the test

 private:
  QString savedIni_;
};
