/*
 * Turns vCard text into a list of VCardEntry. Unfold first joins folded lines and quoted-printable
 * soft breaks into logical lines, each tagged with the physical line it starts on. ParseVCards
 * then splits each logical line with ParsePropertyLine, tracks BEGIN:VCARD and END:VCARD, skips
 * properties the address book does not take, and undoes the transfer encoding and character set.
 * Each decoded value goes to the open card's CardBuilder, which keeps its choices and emits them
 * sorted by the order they were taken. The first failure returns with its line, and cards finished
 * before it stay in *cards.
 */
#include "platform/VCardReader.h"

#include <QFile>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <optional>

namespace {

struct LogicalLine {
  // Counted from 1: the physical line the logical line begins on.
  int line = 0;  // where it starts
  QByteArray text;
};

struct PropertyLine {
  QByteArray name;  // upper case, without a group prefix
  QSet<QByteArray> types;
  bool preferred = false;
  // Stays 100 when PREF comes as a type (TYPE=PREF or a bare PREF). PREF=n sets n, and an n that
  // is not a number sets 1.
  int prefRank = 100;  // PREF=1 is the most preferred
  QByteArray encoding;
  QByteArray charset;
  QByteArray value;
};

// A double quote toggles the quoted state, so in `X;LABEL="a:b":v` the colon found is the one
// before v. Returns -1 when there is none.
int ColonOutsideQuotes(const QByteArray& text) {
  bool quoted = false;
  for (int i = 0; i < text.size(); ++i) {
    if (text[i] == '"') quoted = !quoted;
    else if (text[i] == ':' && !quoted) return i;
  }
  return -1;
}

// Quote characters stay in the parts. There is always at least one part (empty input gives one
// empty part), which is what lets the caller read head.first() without a check.
QList<QByteArray> SplitOutsideQuotes(const QByteArray& text, char separator) {
  QList<QByteArray> parts;
  QByteArray current;
  bool quoted = false;
  for (const char c : text) {
    if (c == '"') quoted = !quoted;
    if (c == separator && !quoted) {
      parts.append(current);
      current.clear();
    } else {
      current.append(c);
    }
  }
  parts.append(current);
  return parts;
}

// Version 2.1 writes encodings as bare parameters, as in "TEL;CELL;QUOTED-PRINTABLE:...".
bool IsEncodingWord(const QByteArray& word) {
  return word == "QUOTED-PRINTABLE" || word == "BASE64" || word == "B" || word == "8BIT" || word == "7BIT";
}

// "group.NAME;PARAM;TYPE=a,b;X=\"y\":value"; false for a line without a colon.
bool ParsePropertyLine(const QByteArray& text, PropertyLine* out) {
  const int colon = ColonOutsideQuotes(text);
  if (colon < 0) return false;
  const QList<QByteArray> head = SplitOutsideQuotes(text.left(colon), ';');
  QByteArray name = head.first().trimmed().toUpper();
  // Drops a group prefix, so "item1.EMAIL" becomes "EMAIL".
  if (const int dot = name.lastIndexOf('.'); dot >= 0) name = name.mid(dot + 1);
  out->name = name;
  out->value = text.mid(colon + 1);
  const auto addTypes = [out](const QByteArray& list) {
    // Quotes are removed before the split, so TYPE="work,voice" gives WORK and VOICE.
    for (QByteArray type : SplitOutsideQuotes(QByteArray(list).replace('"', QByteArray()), ',')) {
      type = type.trimmed().toUpper();
      if (type.isEmpty()) continue;
      if (type == "PREF") out->preferred = true;
      out->types.insert(type);
    }
  };
  for (int i = 1; i < head.size(); ++i) {
    const QByteArray param = head[i].trimmed();
    const int equals = param.indexOf('=');
    if (equals < 0) {
      const QByteArray word = param.toUpper();
      // Any other bare word is a 2.1-style type, such as HOME or CELL.
      if (IsEncodingWord(word)) out->encoding = word;
      else addTypes(word);
      continue;
    }
    const QByteArray key = param.left(equals).trimmed().toUpper();
    QByteArray value = param.mid(equals + 1).trimmed();
    if (key == "TYPE") {
      addTypes(value);
    } else if (key == "ENCODING") {
      out->encoding = value.replace('"', QByteArray()).toUpper();
    } else if (key == "CHARSET") {
      out->charset = value.replace('"', QByteArray()).toUpper();
    } else if (key == "PREF") {
      out->preferred = true;
      bool ok = false;
      const int rank = value.replace('"', QByteArray()).toInt(&ok);
      out->prefRank = ok ? rank : 1;
    }
  }
  return true;
}

// Runs on unparsed text while lines are still being unfolded, so it only looks for the word
// anywhere before the first colon.
bool IsQuotedPrintableLine(const QByteArray& text) {
  const int colon = ColonOutsideQuotes(text);
  return colon >= 0 && text.left(colon).toUpper().contains("QUOTED-PRINTABLE");
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

QByteArray DecodeQuotedPrintable(const QByteArray& text) {
  QByteArray bytes;
  bytes.reserve(text.size());
  for (int i = 0; i < text.size(); ++i) {
    // "=" followed by two hex digits becomes one byte, so "=E4=BD=A0" gives three bytes. An "="
    // without two valid digits is kept as it stands.
    if (text[i] == '=' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
      bytes.append(char(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2])));
      i += 2;
    } else {
      bytes.append(text[i]);
    }
  }
  return bytes;
}

// Bytes to text in the card's character set (UTF-8 when none is named); false when they do not
// decode, with the reason.
bool DecodeText(const QByteArray& bytes, QByteArray charset, QString* out, QString* reason) {
  if (charset.isEmpty() || charset == "UTF-8" || charset == "UTF8") {
    // Stateless decoding, so hasError reflects only these bytes; invalid UTF-8 fails the read.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    *out = decoder.decode(bytes);
    if (decoder.hasError()) {
      *reason = QStringLiteral("文字不是有效的UTF-8编码");
      return false;
    }
    return true;
  }
  // Files that say GB2312 are mostly GBK; GB18030 reads both.
  if (charset == "GB2312" || charset == "GBK" || charset == "CP936") charset = "GB18030";
  iconv_t cd = iconv_open("UTF-8", charset.constData());
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    *reason = QStringLiteral("不支持的字符集") + QString::fromLatin1(charset);
    return false;
  }
  QByteArray input = bytes;
  // The whole value is converted in one iconv call, with room for four output bytes per input byte
  // plus 16.
  QByteArray output(input.size() * 4 + 16, Qt::Uninitialized);
  char* in = input.data();
  size_t inLeft = size_t(input.size());
  char* outPtr = output.data();
  size_t outLeft = size_t(output.size());
  const size_t done = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  // Fails on a conversion error, or when input is left unconverted.
  if (done == size_t(-1) || inLeft != 0) {
    *reason = QStringLiteral("文字无法按字符集") + QString::fromLatin1(charset) + QStringLiteral("解码");
    return false;
  }
  output.truncate(output.size() - int(outLeft));
  // The converted bytes go back through the UTF-8 branch, so both paths end in the same QString
  // decoding.
  return DecodeText(output, QByteArray(), out, reason);
}

QString Unescape(QStringView text) {
  QString result;
  result.reserve(text.size());
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == u'\\' && i + 1 < text.size()) {
      const QChar next = text[i + 1];
      if (next == u'n' || next == u'N') {
        result += u'\n';
        ++i;
        continue;
      }
      if (next == u',' || next == u';' || next == u'\\' || next == u':') {
        result += next;
        ++i;
        continue;
      }
    }
    result += c;
  }
  return result;
}

// The components of a structured value (ORG, ADR, GENDER), each unescaped.
QStringList Components(const QString& value) {
  QStringList parts;
  int start = 0;
  // A backslash skips the next character, so an escaped ';' does not split. "Acme\;Co;Sales" gives
  // ["Acme;Co", "Sales"].
  for (int i = 0; i < value.size(); ++i) {
    if (value[i] == u'\\') {
      ++i;
    } else if (value[i] == u';') {
      parts.append(Unescape(QStringView(value).mid(start, i - start)));
      start = i + 1;
    }
  }
  parts.append(Unescape(QStringView(value).mid(start)));
  return parts;
}

// Properties the address book takes; others are skipped without being decoded.
const QSet<QByteArray>& UsedProperties() {
  // Checked before decoding, so a value in an unused property that does not decode in its charset
  // never fails the read.
  static const QSet<QByteArray> used{"FN", "EMAIL", "URL", "ORG", "TEL", "ADR", "BDAY", "GENDER", "KIND", "X-ADDRESSBOOKSERVER-KIND"};
  return used;
}

// Precedence is CELL, then PAGER, then FAX (home fax only with HOME), then HOME, then business.
// TYPE=HOME,CELL therefore gives the mobile number.
QString TelephoneName(const QSet<QByteArray>& types) {
  if (types.contains("CELL")) return QStringLiteral("MOBILE_TELEPHONE_NUMBER");
  if (types.contains("PAGER")) return QStringLiteral("PAGER_TELEPHONE_NUMBER");
  if (types.contains("FAX"))
    return types.contains("HOME") ? QStringLiteral("HOME_FAX_NUMBER") : QStringLiteral("BUSINESS_FAX_NUMBER");
  if (types.contains("HOME")) return QStringLiteral("HOME_TELEPHONE_NUMBER");
  return QStringLiteral("BUSINESS_TELEPHONE_NUMBER");
}

// One card while it is read: what it gives, each with the position of its line, so choices made
// later (the preferred e-mail, the work address's postal code) still come out in file order.
class CardBuilder {
 public:
  explicit CardBuilder(int line) { card_.line = line; }

  void Take(const PropertyLine& p, const QString& value) {
    // Counts every property passed in, including those dropped below, so orders only need to
    // compare, not be consecutive.
    const int order = order_++;
    const QByteArray& n = p.name;
    if (n == "KIND" || n == "X-ADDRESSBOOKSERVER-KIND") {
      // A group kind only marks the card and adds no property.
      if (value.trimmed().compare(QLatin1String("group"), Qt::CaseInsensitive) == 0) card_.distributionList = true;
      return;
    }
    if (n == "ORG" || n == "ADR" || n == "GENDER") {
      TakeStructured(p, Components(value), order);
      return;
    }
    QString text = Unescape(value).trimmed();
    // Strips the "tel:" URI form used by version 4.0.
    if (n == "TEL" && text.startsWith(QLatin1String("tel:"), Qt::CaseInsensitive)) text = text.mid(4);
    // An empty value is dropped before any have-flag is set, so an empty FN does not block a later
    // non-empty one.
    if (text.isEmpty()) return;
    if (n == "FN") {
      if (!haveName_) Add(order, "DISPLAY_NAME", text);
      haveName_ = true;
    } else if (n == "EMAIL") {
      // A lower rank wins, and ties keep the earlier address. A non-preferred EMAIL ranks 1000, so
      // "EMAIL:a" then "EMAIL;PREF=1:b" keeps b, placed at b's position.
      const int rank = p.preferred ? p.prefRank : 1000;
      if (!email_ || rank < emailRank_) {
        email_ = true;
        emailRank_ = rank;
        emailOrder_ = order;
        emailText_ = text;
      }
    } else if (n == "URL") {
      if (!haveUrl_) Add(order, "PERSONAL_HOME_PAGE", text);
      haveUrl_ = true;
    } else if (n == "TEL") {
      Add(order, TelephoneName(p.types), text);
    } else if (n == "BDAY") {
      Add(order, "BIRTHDAY", text);
    }
  }

  VCardEntry Finish() {
    // The chosen e-mail and postal code are added only now, but with the order of their own lines.
    if (email_) Add(emailOrder_, "EMAIL_ADDRESS", emailText_);
    if (workPostalOrder_ >= 0) Add(workPostalOrder_, "POSTAL_CODE", workPostal_);
    else if (firstPostalOrder_ >= 0) Add(firstPostalOrder_, "POSTAL_CODE", firstPostal_);
    // Stable, so a home street and a postal code from the same ADR line keep street first, since
    // the postal code is added later.
    std::stable_sort(taken_.begin(), taken_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [order, property] : taken_) card_.properties.append(property);
    return card_;
  }

 private:
  void Add(int order, const char* name, const QString& text) { Add(order, QString::fromLatin1(name), text); }
  void Add(int order, const QString& name, const QString& text) { taken_.append({order, VCardProperty{name, text}}); }

  void TakeStructured(const PropertyLine& p, const QStringList& parts, int order) {
    // A missing component reads as empty.
    const auto part = [&parts](int i) { return i < parts.size() ? parts[i].trimmed() : QString(); };
    if (p.name == "ORG") {
      if (!haveOrg_ && !part(0).isEmpty()) {
        Add(order, "COMPANY_NAME", part(0));
        haveOrg_ = true;
      }
    } else if (p.name == "GENDER") {
      const QString sex = part(0).toUpper();
      // F maps to "1" and M to "2"; any other gender is dropped.
      if (sex == u"F") Add(order, "GENDER", QStringLiteral("1"));
      else if (sex == u"M") Add(order, "GENDER", QStringLiteral("2"));
    } else {  // ADR: post box; extended; street; locality; region; postal code; country
      const QString street = part(2);
      if (p.types.contains("HOME") && !haveHomeStreet_ && !street.isEmpty()) {
        Add(order, "HOME_ADDRESS_STREET", street);
        haveHomeStreet_ = true;
      }
      const QString postal = part(5);
      if (postal.isEmpty()) return;
      // A WORK postal code wins over the first one of any type, and one ADR line may set both.
      if (p.types.contains("WORK") && workPostalOrder_ < 0) {
        workPostalOrder_ = order;
        workPostal_ = postal;
      }
      if (firstPostalOrder_ < 0) {
        firstPostalOrder_ = order;
        firstPostal_ = postal;
      }
    }
  }

  VCardEntry card_;
  // (order, property) pairs, sorted in Finish.
  QList<std::pair<int, VCardProperty>> taken_;
  int order_ = 0;
  bool haveName_ = false, haveUrl_ = false, haveOrg_ = false, haveHomeStreet_ = false;
  bool email_ = false;
  int emailRank_ = 0, emailOrder_ = 0;
  QString emailText_;
  // -1 means no postal code seen yet.
  int workPostalOrder_ = -1, firstPostalOrder_ = -1;
  QString workPostal_, firstPostal_;
};

QList<LogicalLine> Unfold(const QByteArray& data) {
  QList<LogicalLine> lines;
  const QList<QByteArray> physical = data.split('\n');
  // Re-evaluated each time a new logical line starts, from the line before it, so VERSION:2.1
  // takes effect from the next line on, and each BEGIN:VCARD resets it.
  bool keepFoldSpace = false;  // 2.1 keeps the white space of a fold, later versions drop it
  bool softBreak = false;      // a quoted-printable value that ended with "="
  for (int i = 0; i < physical.size(); ++i) {
    QByteArray raw = physical[i];
    if (raw.endsWith('\r')) raw.chop(1);
    // A UTF-8 byte order mark is dropped from the first line only.
    if (i == 0 && raw.startsWith("\xEF\xBB\xBF")) raw.remove(0, 3);
    if (!lines.isEmpty() && softBreak) {
      // After a soft break the next physical line is appended whole, even when it is empty or
      // starts with white space.
      lines.last().text += raw;
    } else if (!lines.isEmpty() && !raw.isEmpty() && (raw[0] == ' ' || raw[0] == '\t') &&
               !lines.last().text.isEmpty()) {
      lines.last().text += keepFoldSpace ? raw : raw.mid(1);
    } else {
      if (!lines.isEmpty()) {
        const QByteArray previous = lines.last().text.trimmed().toUpper();
        if (previous == "BEGIN:VCARD") keepFoldSpace = false;
        else if (previous.startsWith("VERSION:")) keepFoldSpace = previous.mid(8).trimmed() == "2.1";
      }
      lines.append({i + 1, raw});
    }
    // "NOTE;ENCODING=QUOTED-PRINTABLE:a=" followed by "b" becomes
    // "NOTE;ENCODING=QUOTED-PRINTABLE:ab"; the "=" is chopped here.
    softBreak = lines.last().text.endsWith('=') && IsQuotedPrintableLine(lines.last().text);
    if (softBreak) lines.last().text.chop(1);
  }
  return lines;
}

}  // namespace

bool ParseVCards(const QByteArray& data, QList<VCardEntry>* cards, VCardReadError* error) {
  const auto fail = [error](int line, const QString& reason) {
    if (error) *error = {line, reason};
    return false;
  };
  const QString unclosed = QStringLiteral("名片没有结束(缺少END:VCARD)");
  cards->clear();
  std::optional<CardBuilder> card;
  int cardLine = 0;
  for (const LogicalLine& line : Unfold(data)) {
    if (line.text.trimmed().isEmpty()) continue;
    PropertyLine p;
    if (!ParsePropertyLine(line.text, &p)) {
      // A line without a colon fails only outside a card.
      if (!card) return fail(line.line, QStringLiteral("这一行不是vCard名片的内容"));
      continue;  // a stray line inside a card is not a property
    }
    // A BEGIN or END with any other value is an ordinary property name: outside a card it fails
    // below, inside one it is skipped as unused.
    const bool isCardMark = p.value.trimmed().toUpper() == "VCARD";
    if (p.name == "BEGIN" && isCardMark) {
      // A second BEGIN before END reports the line of the card still open.
      if (card) return fail(cardLine, unclosed);
      card.emplace(line.line);
      cardLine = line.line;
      continue;
    }
    if (!card) return fail(line.line, QStringLiteral("这一行不在任何名片(BEGIN:VCARD)之内"));
    if (p.name == "END" && isCardMark) {
      cards->append(card->Finish());
      card.reset();
      continue;
    }
    if (!UsedProperties().contains(p.name)) continue;
    QByteArray bytes = p.value;
    // 8BIT, 7BIT and unknown encodings pass the bytes through unchanged.
    if (p.encoding == "QUOTED-PRINTABLE") bytes = DecodeQuotedPrintable(bytes);
    else if (p.encoding == "BASE64" || p.encoding == "B") bytes = QByteArray::fromBase64(bytes);
    QString value, reason;
    if (!DecodeText(bytes, p.charset, &value, &reason)) return fail(line.line, reason);
    card->Take(p, value);
  }
  // Text that ends inside a card fails with that card's BEGIN line.
  if (card) return fail(cardLine, unclosed);
  return true;
}

bool ReadVCardFile(const QString& fileName, QList<VCardEntry>* cards, VCardReadError* error) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) {
    if (error) *error = {0, file.errorString()};
    return false;
  }
  const QByteArray data = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    if (error) *error = {0, file.errorString()};
    return false;
  }
  return ParseVCards(data, cards, error);
}
