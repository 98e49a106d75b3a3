#pragma once
// The online update's network work: the GetUpdateList call and the downloads, over https with the
// certificate checked (the ini key UpdateCAFile may name an extra CA file), redirects followed
// only to https. Everything runs on the event loop and ends with a signal.
//
// A download is written to a temporary file while its SHA-256 is computed, and saved under its
// name only when the hash matches; after the last file the manifest of the verified files is
// written into the folder for the updater.

#include <QByteArray>
#include <QCryptographicHash>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <memory>

#include "core/maintenance/OnlineUpdate.h"
#include "platform/update/UpdateInstall.h"

class QNetworkReply;
class QSaveFile;

class UpdateClient : public QObject {
  Q_OBJECT
 public:
  explicit UpdateClient(QObject* parent = nullptr);
  ~UpdateClient() override;

  // How long a transfer may go without a byte before it fails (30 s).
  void SetTransferTimeout(int ms) { timeoutMs_ = ms; }
  int TransferTimeout() const { return timeoutMs_; }

  // Calls GetUpdateList at the service address; ends with ListReceived or ListFailed.
  void RequestList(const QString& serviceUrl, const QString& machineCode);
  // Downloads the files in order into the folder; ends with DownloadsFinished or DownloadFailed.
  void DownloadFiles(const QList<UpdateFileInfo>& files, const QString& folder);
  // Stops the running transfer; no signal follows.
  void Abort();
  bool IsBusy() const { return !reply_.isNull(); }

 signals:
  void ListReceived(const QString& updateList);
  void ListFailed(const QString& reason);
  void FileStarted(const QString& fileName);
  void Progress(qint64 received, qint64 total);
  void FileFinished(const QString& fileName);
  void DownloadsFinished();
  void DownloadFailed(const QString& message);

 private:
  QNetworkRequest SecureRequest(const QUrl& url) const;
  // The reason a finished reply failed; empty when it did not.
  QString FailureOf(QNetworkReply* reply) const;
  void ListReplyFinished();
  void StartNextFile();
  void FileDataArrived();
  void FileReplyFinished();
  void FailDownload(const QString& message);

  QNetworkAccessManager network_;
  QSslConfiguration ssl_;
  int timeoutMs_ = 30000;
  QPointer<QNetworkReply> reply_;
  bool aborted_ = false;

  QList<UpdateFileInfo> files_;
  int next_ = 0;
  QString folder_;
  std::unique_ptr<QSaveFile> file_;
  std::unique_ptr<QCryptographicHash> hash_;
  QList<UpdateManifestEntry> verified_;
};
