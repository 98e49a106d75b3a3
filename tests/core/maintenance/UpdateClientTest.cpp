// The update service call and the downloads against a real https server on 127.0.0.1 whose
// certificate is trusted only through the ini key UpdateCAFile.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QXmlStreamReader>
#include <memory>

#include "core/base/Common.h"
#include "core/base/IniKeys.h"
#include "core/maintenance/UpdateClient.h"
#include "support/core/UpdateServerTest.h"
#include "support/core/TestSupport.h"

namespace {

// What a run of the client ended with.
struct Outcome {
  // The name of the signal that ended the run, or "nothing" when the 20 s bound ran out first.
  QString signal;  // the last signal's name
  // The text carried by that signal; empty for DownloadsFinished, which has none.
  QString text;
  // FileStarted and FileFinished, in the order they arrived.
  QStringList events;
};

class UpdateClientTest : public UpdateServerTest {
 protected:
  // Runs the event loop until the client's work ends (at most 20 s).
  static Outcome Run(UpdateClient& client, const std::function<void()>& start) {
    Outcome outcome;
    QEventLoop loop;
    // end(name) builds a handler that records the signal and its text and quits the loop; outcome
    // and loop are captured by reference and live until Run returns.
    auto end = [&](const char* name) {
      return [&, name](const QString& text = QString()) {
        outcome.signal = name;
        outcome.text = text;
        loop.quit();
      };
    };
    QObject::connect(&client, &UpdateClient::ListReceived, &loop, end("ListReceived"));
    QObject::connect(&client, &UpdateClient::ListFailed, &loop, end("ListFailed"));
    QObject::connect(&client, &UpdateClient::DownloadFailed, &loop, end("DownloadFailed"));
    // DownloadsFinished carries no text, so its handler calls the one end builds with the default
    // empty text.
    QObject::connect(&client, &UpdateClient::DownloadsFinished, &loop, [&] { end("DownloadsFinished")(); });
    QObject::connect(&client, &UpdateClient::FileStarted, &loop, [&](const QString& n) { outcome.events << "start " + n; });
    QObject::connect(&client, &UpdateClient::FileFinished, &loop, [&](const QString& n) { outcome.events << "done " + n; });
    QTimer::singleShot(20000, &loop, [&] { outcome.signal = "nothing"; loop.quit(); });  // an upper bound only
    // Every handler is connected before the work starts, so no signal goes unseen.
    start();
    loop.exec();
    return outcome;
  }

  // Builds a list entry whose sha256 is that of the bytes the client is expected to receive;
  // isUpdate 0 marks a file the client must neither fetch nor save.
  static UpdateFileInfo File(const QString& name, const QString& url, const QByteArray& bytes, int isUpdate = 1) {
    UpdateFileInfo file;
    file.fileName = name;
    file.downAddress = url;
    file.sha256 = Sha(bytes);
    file.isUpdate = isUpdate;
    return file;
  }
};

}  // namespace

TEST_F(UpdateClientTest, TheListRequestCarriesItsParametersInOrder) {
  const QString list = "<UpdateList><FileInfo><FileName>Varlo</FileName></FileInfo></UpdateList>";
  server->SetServiceResponse(Envelope(list));
  UpdateClient client;
  const Outcome outcome = Run(client, [&] { client.RequestList(server->Url("/service/onlineupdate.asmx"), "machine-7"); });
  ASSERT_EQ(outcome.signal, "ListReceived") << outcome.text.toStdString();
  EXPECT_EQ(outcome.text, list);

  const QJsonObject request = server->LastServiceRequest();
  EXPECT_EQ(request["path"].toString(), "/service/onlineupdate.asmx");
  // SOAPAction is the service namespace followed by the method name, inside double quotes.
  EXPECT_EQ(request["soapaction"].toString(), "\"" + UpdateServiceNamespace + "GetUpdateList\"");
  EXPECT_TRUE(request["content_type"].toString().startsWith("text/xml")) << request["content_type"].toString().toStdString();
  QXmlStreamReader xml(request["body"].toString());
  QStringList parameters;
  // Steps into Envelope and Body, then records each child of GetUpdateList as name=text in
  // document order, so the comparison below checks order as well as values.
  while (xml.readNextStartElement()) {
    if (xml.name() == QStringLiteral("Envelope") || xml.name() == QStringLiteral("Body")) continue;
    if (xml.name() == QStringLiteral("GetUpdateList")) {
      EXPECT_EQ(xml.namespaceUri().toString(), UpdateServiceNamespace);
      while (xml.readNextStartElement()) parameters << xml.name().toString() + "=" + xml.readElementText();
    }
  }
  // ProductID is set by the client itself, and VerifyCode is sent empty.
  EXPECT_EQ(parameters, QStringList({"ProductID=8", "MachineCode=machine-7", "VerifyCode="}));
}

TEST_F(UpdateClientTest, ListFailures) {
  const QByteArray fault =
      "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><soap:Fault>"
      "<faultcode>soap:Server</faultcode><faultstring>no such product</faultstring></soap:Fault></soap:Body></soap:Envelope>";
  const struct {
    const char* name;
    QString url;
    QByteArray response;
    int status;
    bool trusted;
    // Whether any request reaches the server: a refused connection, plain http and an untrusted
    // certificate all fail before one is recorded.
    bool reachesServer;
  } cases[] = {
      {"fault", server->Url("/service"), fault, 500, true, true},
      {"fault with 200", server->Url("/service"), fault, 200, true, true},
      {"not soap", server->Url("/service"), "<html/>", 200, true, true},
      {"refused connection", HttpsTestServer::RefusedUrl("/service"), {}, 200, true, false},
      {"plain http", server->Url("/service").replace("https:", "http:"), {}, 200, true, false},
      {"certificate not trusted", server->Url("/service"), Envelope("<UpdateList/>"), 200, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing the requests lets the last check count only this case's traffic.
    server->SetServiceResponse(c.response, c.status);
    server->ClearRequests();
    // An empty CA file leaves the test server's certificate untrusted.
    IniWrite(IniKeys::UpdateCAFile, c.trusted ? server->CaFile() : QString());
    UpdateClient client;
    const Outcome outcome = Run(client, [&] { client.RequestList(c.url, "m"); });
    EXPECT_EQ(outcome.signal, "ListFailed");
    EXPECT_FALSE(outcome.text.isEmpty());
    EXPECT_EQ(!server->Requests().isEmpty(), c.reachesServer) << server->Requests().join(", ").toStdString();
  }
}

TEST_F(UpdateClientTest, AServiceThatNeverAnswersFailsAfterTheTimeOut) {
  UpdateClient client;
  // /hang never answers, so only the 300 ms transfer timeout ends the request, with a message
  // containing 超时.
  client.SetTransferTimeout(300);
  const Outcome outcome = Run(client, [&] { client.RequestList(server->Url("/hang"), "m"); });
  EXPECT_EQ(outcome.signal, "ListFailed");
  EXPECT_TRUE(outcome.text.contains("超时")) << outcome.text.toStdString();
}

TEST_F(UpdateClientTest, DownloadsAreVerifiedSavedAndListedInTheManifest) {
  const QString update = data_.File("Update/");
  QDir().mkpath(update);
  server->PutFile("Varlo", "program bytes");
  server->PutFile("help.html", "<html>help</html>");
  // current.txt is marked as not an update, and help.html is reached through a redirect to another
  // https address, which the client follows.
  const QList<UpdateFileInfo> files = {
      File("Varlo", server->Url("/files/Varlo"), "program bytes"),
      File("current.txt", server->Url("/files/current.txt"), "not needed", 0),
      File("help.html", server->Url("/redirect/https/help.html"), "<html>help</html>"),
  };
  UpdateClient client;
  const Outcome outcome = Run(client, [&] { client.DownloadFiles(files, update); });
  ASSERT_EQ(outcome.signal, "DownloadsFinished") << outcome.text.toStdString();
  // Files are fetched one after another in list order, and current.txt produces no events at all.
  EXPECT_EQ(outcome.events, QStringList({"start Varlo", "done Varlo", "start help.html", "done help.html"}));
  EXPECT_EQ(ReadFileBytes(update + "Varlo"), "program bytes");
  EXPECT_EQ(ReadFileBytes(update + "help.html"), "<html>help</html>");
  EXPECT_FALSE(QFile::exists(update + "current.txt"));
  EXPECT_FALSE(server->Requests().contains("GET /files/current.txt"));

  QList<UpdateManifestEntry> manifest;
  // The manifest lists only the downloaded files, in order, with their hashes.
  ASSERT_TRUE(ReadUpdateManifest(update, &manifest));
  ASSERT_EQ(manifest.size(), 2);
  EXPECT_EQ(manifest.at(0).fileName, "Varlo");
  EXPECT_EQ(manifest.at(0).sha256, Sha("program bytes"));
  EXPECT_EQ(manifest.at(1).fileName, "help.html");
}

TEST_F(UpdateClientTest, AFailedDownloadStopsAndSavesNothingUnverified) {
  server->PutFile("first", "first bytes");
  server->PutFile("evil", "tampered bytes");
  const struct {
    const char* name;
    UpdateFileInfo second;
    const char* message;
  } cases[] = {
      {"hash mismatch", File("evil", server->Url("/files/evil"), "the bytes the list promised"), "校验失败"},
      {"404", File("gone", server->Url("/files/gone"), "x"), "下载失败"},
      {"refused connection", File("gone", HttpsTestServer::RefusedUrl("/files/gone"), "x"), "下载失败"},
      {"redirect to http", File("evil", server->Url("/redirect/http/evil"), "tampered bytes"), "下载失败"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder target;
    UpdateClient client;
    // The third file comes after the failing one and must never be fetched.
    const QList<UpdateFileInfo> files = {File("first", server->Url("/files/first"), "first bytes"), c.second,
                                         File("third", server->Url("/files/first"), "first bytes")};
    const Outcome outcome = Run(client, [&] { client.DownloadFiles(files, target.Path()); });
    EXPECT_EQ(outcome.signal, "DownloadFailed");
    EXPECT_TRUE(outcome.text.contains(c.message)) << outcome.text.toStdString();
    EXPECT_TRUE(outcome.text.contains(c.second.fileName)) << outcome.text.toStdString();
    // The file before stays; nothing of the failed one, nothing after it, and no manifest.
    EXPECT_EQ(QDir(target.Path()).entryList(QDir::Files | QDir::Hidden), QStringList{"first"});
  }
}

TEST_F(UpdateClientTest, AbortStopsARunningDownloadSilently) {
  UpdateClient client;
  TempFolder target;
  bool ended = false;
  // Either signal would mean the abort still reported an end; neither may arrive.
  QObject::connect(&client, &UpdateClient::DownloadFailed, [&] { ended = true; });
  QObject::connect(&client, &UpdateClient::DownloadsFinished, [&] { ended = true; });
  QEventLoop loop;
  QObject::connect(&client, &UpdateClient::FileStarted, &loop, [&] {
    // Give the request a moment on the wire, then abort it from the event loop.
    QTimer::singleShot(0, &loop, [&] {
      EXPECT_TRUE(client.IsBusy());
      client.Abort();
      loop.quit();
    });
  });
  client.DownloadFiles({File("slow", server->Url("/hang/slow"), "x")}, target.Path());
  loop.exec();
  EXPECT_FALSE(client.IsBusy());
  // Delivers anything the abort may have queued before checking that neither end signal came and
  // that no file was left in the target.
  QCoreApplication::processEvents();
  EXPECT_FALSE(ended);
  EXPECT_TRUE(QDir(target.Path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}
