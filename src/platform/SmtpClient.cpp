/*
 * Sends one mail over SMTP with libcurl, which is loaded through dlopen into a table of function
 * pointers resolved once. SendSmtpMail sets up an easy handle with STARTTLS required, certificate
 * checks, timeouts and a cancel callback. It then sets the sender, the recipients and the header
 * lines, and builds a multipart body of a base64 text part plus one base64 part per attachment. It
 * performs the transfer and turns curl's code into an SmtpResult through OutcomeOf. CurlDeleter
 * frees handles, lists and MIME trees through the same loaded library, and EncodeHeaderText turns
 * a non-ASCII subject into encoded words.
 */
#include "platform/SmtpClient.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <atomic>
#include <memory>
#include <mutex>

namespace {

// libcurl is loaded at the first mail, not at the program's start: with the libraries it brings
// (TLS, Kerberos, LDAP, SSH, ...) it was a third of what the loader mapped before the sign-in.
struct CurlApi {
  // True only when the library opened and every function below was found. When it is false, some
  // pointers are null and none may be called.
  bool loaded = false;
  // Each pointer has the exact type of curl's declaration (decltype), so every call is checked
  // against the header as if curl were linked.
  decltype(&curl_global_init) global_init = nullptr;
  decltype(&curl_easy_init) easy_init = nullptr;
  decltype(&curl_easy_setopt) easy_setopt = nullptr;
  decltype(&curl_easy_perform) easy_perform = nullptr;
  decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&curl_easy_strerror) easy_strerror = nullptr;
  decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&curl_slist_append) slist_append = nullptr;
  decltype(&curl_slist_free_all) slist_free_all = nullptr;
  decltype(&curl_mime_init) mime_init = nullptr;
  decltype(&curl_mime_addpart) mime_addpart = nullptr;
  decltype(&curl_mime_data) mime_data = nullptr;
  decltype(&curl_mime_filedata) mime_filedata = nullptr;
  decltype(&curl_mime_filename) mime_filename = nullptr;
  decltype(&curl_mime_type) mime_type = nullptr;
  decltype(&curl_mime_encoder) mime_encoder = nullptr;
  decltype(&curl_mime_free) mime_free = nullptr;
};

template <typename Function>
bool Resolve(void* library, const char* name, Function& function) {
  // dlsym gives a void pointer, which is cast to the function's type. Null means the symbol is
  // missing.
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

// The library once, initialised; `loaded` is false when it or one of its functions is missing.
const CurlApi& Curl() {
  // A local static is initialised once, even when several threads reach it first. The library
  // handle is never closed, so the pointers stay valid for the whole run.
  static const CurlApi api = [] {
    CurlApi a;
    // RTLD_NOW resolves everything at load, so a library with missing dependencies fails here
    // rather than during a send. RTLD_LOCAL keeps its symbols out of the global lookup.
    void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!library) return a;
    // The && chain stops at the first missing symbol, leaving loaded false and the later pointers
    // null.
    a.loaded = Resolve(library, "curl_global_init", a.global_init) && Resolve(library, "curl_easy_init", a.easy_init) &&
               Resolve(library, "curl_easy_setopt", a.easy_setopt) &&
               Resolve(library, "curl_easy_perform", a.easy_perform) &&
               Resolve(library, "curl_easy_getinfo", a.easy_getinfo) &&
               Resolve(library, "curl_easy_strerror", a.easy_strerror) &&
               Resolve(library, "curl_easy_cleanup", a.easy_cleanup) &&
               Resolve(library, "curl_slist_append", a.slist_append) &&
               Resolve(library, "curl_slist_free_all", a.slist_free_all) &&
               Resolve(library, "curl_mime_init", a.mime_init) && Resolve(library, "curl_mime_addpart", a.mime_addpart) &&
               Resolve(library, "curl_mime_data", a.mime_data) && Resolve(library, "curl_mime_filedata", a.mime_filedata) &&
               Resolve(library, "curl_mime_filename", a.mime_filename) && Resolve(library, "curl_mime_type", a.mime_type) &&
               Resolve(library, "curl_mime_encoder", a.mime_encoder) && Resolve(library, "curl_mime_free", a.mime_free);
    // Global initialisation runs once, inside the static's initialiser, and only when every
    // function was found.
    if (a.loaded) a.global_init(CURL_GLOBAL_DEFAULT);
    return a;
  }();
  return api;
}

struct CurlDeleter {
  // The deleters call through Curl(). They are reached only for objects made after loaded was
  // checked.
  void operator()(CURL* handle) const { Curl().easy_cleanup(handle); }
  void operator()(curl_mime* mime) const { Curl().mime_free(mime); }
  void operator()(curl_slist* list) const { Curl().slist_free_all(list); }
};

void Append(std::unique_ptr<curl_slist, CurlDeleter>& list, const QString& line) {
  // curl_slist_append returns the list's head, or null on failure, leaving the old list in place;
  // on failure the unique_ptr keeps owning it.
  curl_slist* grown = Curl().slist_append(list.get(), line.toUtf8().constData());
  if (grown) {
    (void)list.release();
    list.reset(grown);
  }
}

// What became of the mail, and for anything but success what went wrong, for the user (curl's own
// text follows in brackets).
SmtpResult OutcomeOf(CURLcode code, const SmtpServer& server) {
  // detail is left empty here; SendSmtpMail fills it from curl's text afterwards.
  const auto result = [](SmtpStatus status, const QString& reason) { return SmtpResult{status, reason, QString()}; };
  switch (code) {
    case CURLE_OK:
      return result(SmtpStatus::Sent, QString());
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_URL_MALFORMAT:
      return result(SmtpStatus::ConnectFailed,
                    QStringLiteral("无法连接邮件服务器 %1:%2").arg(server.host).arg(server.port));
    case CURLE_OPERATION_TIMEDOUT:
      return result(SmtpStatus::ConnectFailed, QStringLiteral("邮件服务器%1秒没有响应").arg(server.timeoutSeconds));
    case CURLE_USE_SSL_FAILED:
      return result(SmtpStatus::ConnectFailed, QStringLiteral("邮件服务器不支持加密连接(STARTTLS)"));
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
      return result(SmtpStatus::ConnectFailed, QStringLiteral("邮件服务器的证书不可信"));
    case CURLE_SSL_CONNECT_ERROR:
      return result(SmtpStatus::ConnectFailed, QStringLiteral("无法与邮件服务器建立加密连接"));
    case CURLE_WEIRD_SERVER_REPLY:
      return result(SmtpStatus::ConnectFailed, QStringLiteral("邮件服务器的回答无法理解"));
    case CURLE_GOT_NOTHING:
      return result(SmtpStatus::ConnectFailed, QStringLiteral("与邮件服务器的连接中断了"));
    case CURLE_LOGIN_DENIED:
      return result(SmtpStatus::LoginDenied, QStringLiteral("邮件服务器拒绝了账号或密码"));
    case CURLE_ABORTED_BY_CALLBACK:
      return result(SmtpStatus::Cancelled, QStringLiteral("已取消"));
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
      return result(SmtpStatus::Failed, QStringLiteral("与邮件服务器的连接中断了"));
    default:
      return result(SmtpStatus::Failed, QStringLiteral("邮件服务器拒绝了这封邮件或发送出错"));
  }
}

// Asked by curl about once a second and at every transfer: a set flag stops the transfer.
int CancelCheck(void* flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  // A non-zero return makes curl abort with CURLE_ABORTED_BY_CALLBACK, which OutcomeOf maps to
  // Cancelled. A null flag never cancels.
  const auto* cancel = static_cast<const std::atomic<bool>*>(flag);
  return cancel && cancel->load() ? 1 : 0;
}

QString Bracketed(const QString& address) {
  const QString a = address.trimmed();
  // Examples: " a@b " becomes "<a@b>", and "<a@b>" stays as it is.
  return a.startsWith(QLatin1Char('<')) ? a : QLatin1Char('<') + a + QLatin1Char('>');
}

}  // namespace

bool HasControlCharacter(const QString& text) {
  for (const QChar ch : text)
    if (ch.unicode() < 0x20 || ch.unicode() == 0x7f || ch.category() == QChar::Other_Control) return true;
  return false;
}

QString EncodeHeaderText(const QString& text) {
  bool ascii = true;
  for (const QChar ch : text) ascii = ascii && ch.unicode() < 0x80;
  // Pure ASCII text goes into the header unchanged.
  if (ascii) return text;
  // Encoded words of at most 45 bytes of whole characters each (60 base64 characters), so no word
  // passes the 75 characters the standard allows; adjacent words are joined again by readers.
  QStringList words;
  QByteArray chunk;
  for (int i = 0; i < text.size(); ++i) {
    // A surrogate pair is taken as one piece, so a chunk never splits a character.
    const int width = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    const QByteArray piece = text.mid(i, width).toUtf8();
    i += width - 1;
    // The chunk is flushed before the piece is added. Example: Chinese characters take 3 bytes
    // each, so 15 fill 45 bytes, which become 60 base64 characters; with "=?UTF-8?B?" and "?=" the
    // word is 72 characters long. A piece is at most 4 bytes, so an empty chunk is never flushed.
    if (chunk.size() + piece.size() > 45) {
      words << QStringLiteral("=?UTF-8?B?") + QString::fromLatin1(chunk.toBase64()) + QStringLiteral("?=");
      chunk.clear();
    }
    chunk += piece;
  }
  if (!chunk.isEmpty())
    words << QStringLiteral("=?UTF-8?B?") + QString::fromLatin1(chunk.toBase64()) + QStringLiteral("?=");
  return words.join(QLatin1Char(' '));
}

SmtpResult SendSmtpMail(const SmtpServer& server, const SmtpMail& mail, const std::atomic<bool>* cancel) {
  SmtpResult result;
  const CurlApi& api = Curl();
  if (!api.loaded) {
    result.reason = QStringLiteral("无法加载发送邮件所需的程序库(libcurl)");
    return result;
  }
  std::unique_ptr<CURL, CurlDeleter> curl(api.easy_init());
  if (!curl) {
    result.reason = QString::fromUtf8(api.easy_strerror(CURLE_FAILED_INIT));
    return result;
  }
  CURL* h = curl.get();
  // Zeroed, so an empty first byte after the transfer means curl wrote no message.
  char errorBuffer[CURL_ERROR_SIZE] = {0};

  QUrl url;
  url.setScheme(QStringLiteral("smtp"));
  url.setHost(server.host);
  url.setPort(server.port);
  const QByteArray urlText = url.toEncoded();
  const QByteArray from = Bracketed(mail.from).toUtf8();
  const QByteArray user = server.user.toUtf8();
  // Not const, so the bytes can be wiped once the transfer is over.
  QByteArray password = server.password.toUtf8();
  const QByteArray caFile = QFile::encodeName(server.extraCaFile);

  api.easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
  // Keeps curl from using signals for its timeouts, which matters when sending from a thread other
  // than the main one.
  api.easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  api.easy_setopt(h, CURLOPT_URL, urlText.constData());
  // Only smtp is allowed, whatever the URL says.
  api.easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtp");
  // STARTTLS or nothing: curl stops before the login when the server does not offer it.
  api.easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
  // The peer certificate must verify, and with 2 the host name must match it.
  api.easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  api.easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  // An extra CA file is set only when one is given.
  if (!caFile.isEmpty()) api.easy_setopt(h, CURLOPT_CAINFO, caFile.constData());
  api.easy_setopt(h, CURLOPT_CONNECTTIMEOUT, static_cast<long>(server.timeoutSeconds));
  // Fewer than 1 byte per second for timeoutSeconds ends the transfer with
  // CURLE_OPERATION_TIMEDOUT.
  api.easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
  api.easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(server.timeoutSeconds));
  // Every answer of the server is waited for as long, not curl's two minutes.
  api.easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, static_cast<long>(server.timeoutSeconds));
  // NOPROGRESS 0 is needed, or the callback is never called. The const_cast is there only because
  // curl takes a non-const pointer; CancelCheck only reads through it.
  api.easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &CancelCheck);
  api.easy_setopt(h, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(cancel));
  api.easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  if (!user.isEmpty()) {
    api.easy_setopt(h, CURLOPT_USERNAME, user.constData());
    api.easy_setopt(h, CURLOPT_PASSWORD, password.constData());
    // Login is done only when a user is given, and then always with the LOGIN mechanism.
    api.easy_setopt(h, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN");
  }
  api.easy_setopt(h, CURLOPT_MAIL_FROM, from.constData());

  std::unique_ptr<curl_slist, CurlDeleter> recipients;
  // Every recipient is put in angle brackets for RCPT TO. No recipients leaves the list null.
  for (const QString& r : mail.recipients) Append(recipients, Bracketed(r));
  api.easy_setopt(h, CURLOPT_MAIL_RCPT, recipients.get());

  std::unique_ptr<curl_slist, CurlDeleter> headers;
  // With a MIME post, these lines become the mail's header. Date and Message-ID are used as the
  // caller gave them.
  Append(headers, QStringLiteral("Date: ") + mail.date);
  Append(headers, QStringLiteral("From: ") + QString::fromUtf8(from));
  QStringList to;
  for (const QString& r : mail.recipients) to << Bracketed(r);
  Append(headers, QStringLiteral("To: ") + to.join(QStringLiteral(", ")));
  // Only the subject is encoded; the other lines go out as given.
  Append(headers, QStringLiteral("Subject: ") + EncodeHeaderText(mail.subject));
  Append(headers, QStringLiteral("Message-ID: ") + mail.messageId);
  api.easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());

  // multipart/mixed is curl's type for a mail with parts.
  std::unique_ptr<curl_mime, CurlDeleter> mime(api.mime_init(h));
  // Example: the lines "a" and "b" become "a\r\nb\r\n".
  const QByteArray bodyText = (mail.bodyLines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
  curl_mimepart* text = api.mime_addpart(mime.get());
  api.mime_data(text, bodyText.constData(), static_cast<size_t>(bodyText.size()));
  api.mime_type(text, "text/plain; charset=UTF-8");
  api.mime_encoder(text, "base64");
  for (const QString& file : mail.attachments) {
    curl_mimepart* part = api.mime_addpart(mime.get());
    // An attachment that cannot be used ends the call before anything is sent, with reason naming
    // the file.
    if (api.mime_filedata(part, QFile::encodeName(file).constData()) != CURLE_OK) {
      result.reason = QStringLiteral("无法读取附件: %1").arg(file);
      return result;
    }
    // Only the file's name goes into the mail, not its path.
    api.mime_filename(part, QFileInfo(file).fileName().toUtf8().constData());
    api.mime_type(part, "application/octet-stream");
    api.mime_encoder(part, "base64");
  }
  api.easy_setopt(h, CURLOPT_MIMEPOST, mime.get());

  const CURLcode code = api.easy_perform(h);
  // The password bytes are overwritten as soon as the transfer returns, whatever its outcome.
  password.fill('\0');
  result = OutcomeOf(code, server);
  // A stall after the encrypted connection stood is no failure to connect.
  double connected = 0;
  // A connect time above zero means the TLS connection was made. The status becomes Failed while
  // the reason keeps the timeout text.
  if (code == CURLE_OPERATION_TIMEDOUT && api.easy_getinfo(h, CURLINFO_APPCONNECT_TIME, &connected) == CURLE_OK &&
      connected > 0)
    result.status = SmtpStatus::Failed;
  if (code != CURLE_OK)
    result.detail = errorBuffer[0] ? QString::fromUtf8(errorBuffer) : QString::fromUtf8(api.easy_strerror(code));
  return result;
}
