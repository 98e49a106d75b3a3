#pragma once
// What "打开网站" and "发送邮件" may open of a partner's stored Url and Email. Both come from typing
// and from imported files, so only a web page or one plain mail address is handed to the desktop:
// never a program, a local file, another scheme or a mailto with parameters (attachments,
// further recipients).

#include <QString>
#include <QUrl>

// The web page of a stored Url: an http or https address, "http://" put in front when the text
// names no scheme ("www.a.com", "a.com:8080/x"). Anything else (another scheme, a path such as
// "C:\x.exe" or "\\server\share", blanks inside, no host) gives an invalid QUrl.
QUrl PartnerWebPageUrl(const QString& stored);

// The mailto address of a stored Email: one plain address (letters, digits, ".", "_", "%", "+",
// "-" before the "@", a dotted domain after it), percent-encoded, with no parameters. A leading
// "mailto:" is allowed. Anything else ("a@b.cn?attach=...", two addresses) gives an invalid QUrl.
QUrl PartnerMailUrl(const QString& stored);

inline constexpr const char* WebPageRefusedMessage = "网址不是http或https地址,不能打开!";
inline constexpr const char* MailRefusedMessage = "邮箱地址无效,不能发送邮件!";
