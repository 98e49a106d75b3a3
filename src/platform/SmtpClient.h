#pragma once
// Sends one mail over SMTP (libcurl). The connection is always upgraded with STARTTLS and the
// server's certificate and host name are verified before anything else is said; a server that
// offers no STARTTLS or shows a certificate that is not trusted never receives the login. There is
// no plain mode. Nothing here logs the password.

#include <QString>
#include <QStringList>
#include <atomic>

struct SmtpServer {
  QString host;            // name or address
  int port = 25;
  QString user;            // empty: no login
  QString password;
  QString extraCaFile;     // a CA file trusted besides the system's; empty for none
  int timeoutSeconds = 30; // for connecting, and for a transfer that stalls
};

struct SmtpMail {
  QString from;            // sender address
  QStringList recipients;  // addresses
  QString subject;
  QString date;            // the Date header's value
  QString messageId;       // the Message-ID header's value, with its angle brackets
  QStringList bodyLines;   // the text part, one line each
  QStringList attachments; // full file names, attached in this order
};

enum class SmtpStatus {
  Sent,
  ConnectFailed,   // no connection, time-out, no STARTTLS, TLS or certificate failure
  LoginDenied,     // the server refused the login
  Cancelled,       // the cancel flag was set
  Failed,          // anything else (the reason says what)
};

struct SmtpResult {
  SmtpStatus status = SmtpStatus::Failed;
  QString reason;  // for anything but Sent: what went wrong, for the user (Chinese)
  QString detail;  // libcurl's own text
};

// Sends the mail as "multipart/mixed": the text part, then one part per attachment. Gives up when
// the server does not answer for timeoutSeconds, and soon after *cancel is set (from any thread).
SmtpResult SendSmtpMail(const SmtpServer& server, const SmtpMail& mail, const std::atomic<bool>* cancel = nullptr);

// Whether the text holds a character that must never reach a mail header or an SMTP command
// (CR, LF and every other control character).
bool HasControlCharacter(const QString& text);

// The header value of a text that may hold more than ASCII: RFC 2047 encoded words ("=?UTF-8?B?...?=")
// when it does, else the text itself.
QString EncodeHeaderText(const QString& text);
