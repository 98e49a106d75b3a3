/*
 * Fetches the update list with a SOAP POST, then downloads the listed files one after another over
 * https. Each download is streamed into a QSaveFile while a SHA-256 hash is fed the same bytes.
 * Both jobs share `reply_` and `aborted_`, and RequestList and DownloadFiles each call Abort
 * first, so starting one cancels whatever was running. A download is a chain: StartNextFile opens
 * the file and the request, FileDataArrived writes the chunks, and FileReplyFinished checks the
 * hash, commits and starts the next; FailDownload tears the chain down and reports. The manifest
 * is written only after every file marked for update has been saved.
 */
#include "core/maintenance/UpdateClient.h"

#include <QDir>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QSslCertificate>
#include <QTimer>
#include <QUrl>

#include "core/base/IniKeys.h"

UpdateClient::UpdateClient(QObject* parent) : QObject(parent), ssl_(QSslConfiguration::defaultConfiguration()) {
  const QString caFile = IniRead(IniKeys::UpdateCAFile).trimmed();
  // A named file adds its PEM certificates to the system ones. A file holding none only draws a
  // warning, and the system CAs still apply.
  if (!caFile.isEmpty()) {
    const QList<QSslCertificate> extra = QSslCertificate::fromPath(caFile, QSsl::Pem);
    if (extra.isEmpty()) qWarning().noquote() << "UpdateCAFile holds no certificate:" << caFile;
    // Naming CA certificates turns off the system's on demand: keep the system's ones as well.
    ssl_.setCaCertificates(QSslConfiguration::systemCaCertificates() + extra);
  }
  // Peer verification is forced, whatever the default configuration held.
  ssl_.setPeerVerifyMode(QSslSocket::VerifyPeer);
}

// A running reply is disconnected and aborted, and an uncommitted download is dropped before the
// object goes.
UpdateClient::~UpdateClient() { Abort(); }

QNetworkRequest UpdateClient::SecureRequest(const QUrl& url) const {
  QNetworkRequest request(url);
  request.setSslConfiguration(ssl_);
  request.setTransferTimeout(timeoutMs_);
  // Every address starts as https, so "no less safe" lets a redirect go only to https.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  return request;
}

QString UpdateClient::FailureOf(QNetworkReply* reply) const {
  switch (reply->error()) {
    case QNetworkReply::NoError:
      return {};
    case QNetworkReply::OperationCanceledError:  // the transfer time-out aborts the reply
      // With the default 30000 ms this reads "30秒".
      return QStringLiteral("连接超时(%1秒内没有数据)").arg(timeoutMs_ / 1000.0);
    case QNetworkReply::InsecureRedirectError:
      return QStringLiteral("拒绝转向非https地址: ") + reply->url().toString();
    default:
      return reply->errorString();
  }
}

// `reply_` is cleared and the reply disconnected before abort(), so the finished signal that
// abort() raises reaches neither finish slot. cancelWriting makes the QSaveFile drop its temporary
// file. `aborted_` stays true until a new job resets it, so the queued start and the check after
// FileStarted see an Abort made from a slot.
void UpdateClient::Abort() {
  aborted_ = true;
  if (reply_) {
    QNetworkReply* reply = reply_;
    reply_.clear();
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
  }
  if (file_) file_->cancelWriting();
  file_.reset();
  hash_.reset();
}

// ---- The list ----

void UpdateClient::RequestList(const QString& serviceUrl, const QString& machineCode) {
  Abort();
  aborted_ = false;
  const QUrl url(serviceUrl.trimmed(), QUrl::StrictMode);
  // Only an absolute https URL with a host is sent; anything else fails without a request.
  if (!url.isValid() || url.scheme() != QStringLiteral("https") || url.host().isEmpty()) {
    // Told from the event loop like any other failure.
    QTimer::singleShot(0, this, [this] { emit ListFailed(QStringLiteral("升级服务地址必须是https地址")); });
    return;
  }
  QNetworkRequest request = SecureRequest(url);
  request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/xml; charset=utf-8"));
  request.setRawHeader("SOAPAction", '"' + GetUpdateListSoapAction().toUtf8() + '"');
  reply_ = network_.post(request, BuildGetUpdateListRequest(machineCode));
  connect(reply_, &QNetworkReply::finished, this, &UpdateClient::ListReplyFinished);
}

void UpdateClient::ListReplyFinished() {
  QNetworkReply* reply = reply_;
  // Cleared first, so IsBusy is already false when the slots of the signals below run; deleteLater
  // keeps the reply readable until this method returns.
  reply_.clear();
  reply->deleteLater();
  QString reason = FailureOf(reply);
  QString updateList;
  // A transport failure wins; otherwise a parse that fails without giving a reason becomes
  // "无效的应答".
  if (reason.isEmpty() && !ReadGetUpdateListResponse(reply->readAll(), &updateList, &reason) && reason.isEmpty())
    reason = QStringLiteral("无效的应答");
  if (!reason.isEmpty()) emit ListFailed(reason);
  else emit ListReceived(updateList);
}

// ---- The downloads ----

void UpdateClient::DownloadFiles(const QList<UpdateFileInfo>& files, const QString& folder) {
  Abort();
  aborted_ = false;
  files_ = files;
  folder_ = folder;
  next_ = 0;
  verified_.clear();
  // Started from the event loop, so the caller has set itself up for the signals.
  QTimer::singleShot(0, this, [this] {
    // A stop requested before the event loop runs this means nothing starts.
    if (!aborted_) StartNextFile();
  });
}

void UpdateClient::StartNextFile() {
  while (next_ < files_.size() && files_.at(next_).isUpdate != 1) ++next_;
  if (next_ >= files_.size()) {
    QString error;
    if (!WriteUpdateManifest(folder_, verified_, &error)) {
      emit DownloadFailed(QStringLiteral("无法写入升级清单: ") + error);
      return;
    }
    emit DownloadsFinished();
    return;
  }
  const UpdateFileInfo& entry = files_.at(next_);
  emit FileStarted(entry.fileName);
  // A slot on FileStarted may have called Abort.
  if (aborted_) return;
  file_ = std::make_unique<QSaveFile>(QDir(folder_).filePath(entry.fileName));
  // An open or permission failure ends the whole download, not just this file.
  if (!file_->open(QIODevice::WriteOnly) || !file_->setPermissions(QFile::ReadOwner | QFile::WriteOwner)) {
    FailDownload(QStringLiteral("文件:%1无法保存: %2").arg(entry.fileName, file_->errorString()));
    return;
  }
  hash_ = std::make_unique<QCryptographicHash>(QCryptographicHash::Sha256);
  QNetworkRequest request = SecureRequest(QUrl(entry.downAddress));
  request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/html"));
  request.setRawHeader("Accept", "text/html, */*");
  reply_ = network_.get(request);
  connect(reply_, &QNetworkReply::readyRead, this, &UpdateClient::FileDataArrived);
  connect(reply_, &QNetworkReply::downloadProgress, this, &UpdateClient::Progress);
  connect(reply_, &QNetworkReply::finished, this, &UpdateClient::FileReplyFinished);
}

// The same bytes go to the hash and the file. A short write fails the download, and Abort then
// leaves `file_` empty.
void UpdateClient::FileDataArrived() {
  if (!reply_ || !file_) return;
  const QByteArray data = reply_->readAll();
  hash_->addData(data);
  if (file_->write(data) != data.size()) {
    const QString name = files_.at(next_).fileName;
    FailDownload(QStringLiteral("文件:%1无法保存: %2").arg(name, file_->errorString()));
  }
}

void UpdateClient::FileReplyFinished() {
  QNetworkReply* reply = reply_;
  if (!reply) return;
  // A copy, so it stays valid if a slot of a signal below starts a new download that replaces
  // `files_`.
  const UpdateFileInfo entry = files_.at(next_);
  const QString reason = FailureOf(reply);
  if (!reason.isEmpty()) {
    FailDownload(QStringLiteral("文件:%1下载失败: %2").arg(entry.fileName, reason));
    return;
  }
  // Takes any bytes readyRead had not yet delivered, before the hash is read.
  FileDataArrived();
  reply_.clear();
  reply->deleteLater();
  if (!file_) return;  // writing failed and was reported
  // toHex gives lowercase hex, so the list's hash must be lowercase to match.
  if (hash_->result().toHex() != entry.sha256) {
    FailDownload(QStringLiteral("文件:%1校验失败,与升级列表中的SHA256不符,已停止下载!").arg(entry.fileName));
    return;
  }
  const bool saved = file_->commit();
  // Read before the reset destroys the file object.
  const QString saveError = file_->errorString();
  file_.reset();
  hash_.reset();
  if (!saved) {
    FailDownload(QStringLiteral("文件:%1无法保存: %2").arg(entry.fileName, saveError));
    return;
  }
  // A name listed twice keeps one manifest entry, with the later hash.
  verified_.removeIf([&](const UpdateManifestEntry& e) { return e.fileName == entry.fileName; });
  verified_.append({entry.fileName, entry.sha256});
  emit Progress(0, 0);
  emit FileFinished(entry.fileName);
  ++next_;
  // A slot of FileFinished may have called Abort.
  if (!aborted_) StartNextFile();
}

// Abort runs first, so nothing more arrives from the reply; then the bar is reset and the failure
// reported.
void UpdateClient::FailDownload(const QString& message) {
  Abort();
  emit Progress(0, 0);
  emit DownloadFailed(message);
}
