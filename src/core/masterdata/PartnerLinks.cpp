/*
 * Turns a partner's stored Url or Email into a QUrl the desktop may open, or into an invalid QUrl
 * that refuses it. Both functions trim the text first and then accept only one narrow shape.
 */
#include "core/masterdata/PartnerLinks.h"

#include <QRegularExpression>

namespace {

bool HasBlankOrControl(const QString& text) {
  for (const QChar c : text)
    if (c.isSpace() || c.category() == QChar::Other_Control) return true;
  return false;
}

}  // namespace

QUrl PartnerWebPageUrl(const QString& stored) {
  QString text = stored.trimmed();
  // A backslash, a blank or a control character anywhere refuses the text outright, before any
  // scheme is looked for.
  if (text.isEmpty() || HasBlankOrControl(text) || text.contains(QLatin1Char('\\'))) return {};
  // "name:" opens a scheme unless digits follow (a port: "a.com:8080").
  static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.\\-]*):(?!\\d)"));
  const QRegularExpressionMatch match = scheme.match(text);
  if (match.hasMatch()) {
    const QString name = match.captured(1).toLower();
    if (name != QLatin1String("http") && name != QLatin1String("https")) return {};
  } else {
    text.prepend(QStringLiteral("http://"));
  }
  const QUrl url(text, QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty()) return {};
  const QString name = url.scheme().toLower();
  if (name != QLatin1String("http") && name != QLatin1String("https")) return {};
  return url;
}

QUrl PartnerMailUrl(const QString& stored) {
  QString address = stored.trimmed();
  // Seven is the length of "mailto:", which is matched in any letter case.
  if (address.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive)) address = address.mid(7);
  static const QRegularExpression plain(
      QStringLiteral("^[\\p{L}\\p{N}._%+\\-]+@[\\p{L}\\p{N}\\-]+(\\.[\\p{L}\\p{N}\\-]+)+$"),
      QRegularExpression::UseUnicodePropertiesOption);
  if (!plain.match(address).hasMatch()) return {};
  QUrl url;
  url.setScheme(QStringLiteral("mailto"));
  url.setPath(address, QUrl::DecodedMode);  // "%" becomes "%25": the address stays one address
  return url.isValid() ? url : QUrl();
}
