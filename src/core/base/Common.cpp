/*
 * Defines the process-wide globals with their start values, along with the small helpers around
 * them. These cover data-folder paths, the version text, a key-value store kept in Registry.ini in
 * the data folder, number formats and rounding, and text checks and conversions. The store reads
 * the user-scope native settings until Registry.ini exists, and the first write copies those
 * values into the file. Displayed and capital-letter amounts both go through RoundTo, so they
 * round alike.
 */
#include "core/base/Common.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>

#include "VarloVersion.h"
#include "platform/DecimalRounding.h"

QString AppPath;
QString DBPath;
QString CfgPath;
QString IniFileName;
QString AutoBackPath;
bool LoggedIn = false;
bool MainShown = false;
int UserID = 0;
QString UserName;
int UserType = 1;
int DeptID = 0;
QString DeptName;
QString CompanyShortName;
QString AccountCoverName;
QString NewAccountCoverID;
int GridColorScheme = 0;
int AmountLength = 2;
int PriceLength = 2;
int MoneyLength = 2;
QString BackGroundFile;
QString BackGroundMode;

const QString AppTitle = QStringLiteral("Kestrin进销存管理软件");

// LoggedIn is tested too, so a UserID of 1 left over after signing out does not count.
bool IsUserOne() { return LoggedIn && UserID == 1; }

// ---- Paths ----

QString WithTrailingSlash(const QString& path) {
  if (path.isEmpty() || path.endsWith(QLatin1Char('/'))) return path;
  return path + QLatin1Char('/');
}

bool IsDirWritable(const QString& dir) {
  if (!QFileInfo(dir).isDir()) return false;
  // The probe file is removed when probe goes out of scope, so the test leaves nothing behind.
  QTemporaryFile probe(WithTrailingSlash(dir) + QStringLiteral(".varlo-probe-XXXXXX"));
  return probe.open();
}

void InitAppPaths(const QString& dataFolder) {
  AppPath = WithTrailingSlash(QDir::cleanPath(dataFolder));
  CfgPath = AppPath + QStringLiteral("Cfg/");
  IniFileName = AppPath + QStringLiteral("Varlo.ini");
}

bool IsSafeFileName(const QString& name) {
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty()) return false;
  if (trimmed.contains(QLatin1Char('/')) || trimmed.contains(QLatin1Char('\\'))) return false;
  // Any "..", even inside a name such as "a..b", is refused.
  if (trimmed.contains(QStringLiteral(".."))) return false;
  if (trimmed.contains(QChar(0))) return false;
  return true;
}

// ---- Version ----

QString GetAppVersion() { return QStringLiteral(VARLO_VERSION); }

QString GetShortVersion(const QString& version) {
  QString s = version;
  const int last = s.lastIndexOf(QLatin1Char('.'));
  if (last >= 0) s.truncate(last);
  const int remaining = s.lastIndexOf(QLatin1Char('.'));
  if (remaining >= 0) s.remove(remaining, 1);
  return s;
}

// ---- Registry stand-in ----

namespace {

// Where an earlier version kept these values, for all data folders of the user at once.
std::unique_ptr<QSettings> EarlierSettings() {
  return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                     QStringLiteral("DREVAN"), QStringLiteral("VARLO"));
}

std::unique_ptr<QSettings> RegistrySettings() {
  return std::make_unique<QSettings>(RegistryFileName(), QSettings::IniFormat);
}

}  // namespace

QString RegistryFileName() {
  // Until InitAppPaths sets AppPath, the file lives in the platform's per-user application data
  // folder.
  const QString folder =
      AppPath.isEmpty() ? WithTrailingSlash(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)) : AppPath;
  return folder + QStringLiteral("Registry.ini");
}

QString RegReadString(const QString& name) {
  // Until this folder has a file of its own, what an earlier version remembered still counts.
  if (!QFileInfo::exists(RegistryFileName())) return EarlierSettings()->value(name).toString();
  return RegistrySettings()->value(name).toString();
}

bool RegWriteString(const QString& name, const QString& value) {
  const QString fileName = RegistryFileName();
  // This is tested before RegistrySettings is built, since the sync below creates the file.
  const bool fresh = !QFileInfo::exists(fileName);
  auto settings = RegistrySettings();
  if (fresh) {
    const auto earlier = EarlierSettings();
    // Copies every key from the native store into the new file, so nothing kept there is lost.
    for (const QString& key : earlier->allKeys()) settings->setValue(key, earlier->value(key));
  }
  settings->setValue(name, value);
  settings->sync();
  QFile::setPermissions(fileName, QFile::ReadOwner | QFile::WriteOwner);
  return settings->status() == QSettings::NoError;
}

// ---- Number formats ----

QString GetDisplayFormat(int decimals) {
  // Zero or fewer decimals give a whole-number format; 3 decimals give ",0.000;-,0.000".
  if (decimals <= 0) return QStringLiteral(",0;-,0");
  const QString zeros(decimals, QLatin1Char('0'));
  return QStringLiteral(",0.") + zeros + QStringLiteral(";-,0.") + zeros;
}

QString GetExcelNumberFormat(int decimals) {
  if (decimals <= 0) return QStringLiteral("#,##0;-#,##0");
  const QString zeros(decimals, QLatin1Char('0'));
  return QStringLiteral("#,##0.") + zeros + QStringLiteral(";-#,##0.") + zeros;
}

double RoundTo(double value, int decimals) {
  // A NaN or infinity, or more than 15 decimals, returns the value unchanged; negative decimals
  // count as 0.
  if (!std::isfinite(value) || decimals > 15) return value;
  if (decimals < 0) decimals = 0;
  // The magnitude is rounded and the sign is put back afterwards, so -2.345 rounds exactly as
  // 2.345 does and is then negated.
  const double result = RoundedDecimalDigits(std::fabs(value), decimals).toDouble();
  if (result == 0.0) return 0.0;  // no "-0"
  return value < 0 ? -result : result;
}

QString FormatDisplayNumber(double value, int decimals) {
  if (decimals < 0) decimals = 0;
  QLocale c(QLocale::C);
  c.setNumberOptions(QLocale::DefaultNumberOptions);  // group separators on
  // Rounding first makes the shown digits follow RoundTo rather than toString's own rounding.
  QString text = c.toString(RoundTo(value, decimals), 'f', decimals);
  return text;
}

// ---- Texts and numbers ----

bool IsNumberText(const QString& text) {
  if (text.trimmed().isEmpty()) return false;
  int points = 0;
  for (const QChar ch : text) {
    if (ch == QLatin1Char('.')) {
      ++points;
    } else if (ch < QLatin1Char('0') || ch > QLatin1Char('9')) {
      return false;
    }
  }
  if (points > 1) return false;
  // "1." and ".5" are refused, while "1.5" passes.
  return !text.startsWith(QLatin1Char('.')) && !text.endsWith(QLatin1Char('.'));
}

double SafeStrToFloat(const QString& text) {
  double value = 0.0;
  return IsNumberText(text) && NumberTextValue(text, &value) ? value : 0.0;
}

bool NumberTextValue(const QString& text, double* value) {
  // Plain digits with a point, short enough to stay far inside a double's range, are read with
  // from_chars: correctly rounded as toDouble is, without its locale-aware detour, which an
  // import pays once per cell.
  constexpr qsizetype ShortText = 32;
  if (text.size() <= ShortText) {
    char ascii[ShortText];
    bool plain = !text.isEmpty();
    for (qsizetype i = 0; plain && i < text.size(); ++i) {
      const char16_t c = text.at(i).unicode();
      plain = (c >= u'0' && c <= u'9') || (c == u'.' && i > 0 && i + 1 < text.size());
      ascii[i] = static_cast<char>(c);
    }
    if (plain) {
      const auto [end, error] = std::from_chars(ascii, ascii + text.size(), *value, std::chars_format::fixed);
      if (error == std::errc() && end == ascii + text.size()) return true;
    }
  }
  bool ok = false;
  *value = text.toDouble(&ok);
  if (!ok) *value = 0.0;
  return ok;
}

bool IsIntegerText(const QString& text) {
  if (text.isEmpty()) return false;
  for (const QChar ch : text) {
    if (ch < QLatin1Char('0') || ch > QLatin1Char('9')) return false;
  }
  return true;
}

QStringList SplitString(const QString& text, const QString& separator) {
  QStringList parts;
  if (separator.isEmpty()) return QStringList{text};
  QString rest = text;
  int at;
  // Every occurrence splits, so "a,,b" split by "," gives "a", "" and "b", and an empty text gives
  // one empty part.
  while ((at = rest.indexOf(separator)) >= 0) {
    parts << rest.left(at);
    rest = rest.mid(at + separator.size());
  }
  parts << rest;
  return parts;
}

QString MoneyToChineseCapital(double amount) {
  static const QString digits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
  static const QString units = QStringLiteral("分角圆拾佰仟万拾佰仟亿拾佰仟");
  // The sign is taken after rounding, so -0.004 gives no "负".
  const bool negative = RoundTo(amount, 2) < 0;
  const QString s = QString::number(RoundTo(std::fabs(amount), 2), 'f', 2);
  const int integerDigits = s.indexOf(QLatin1Char('.'));
  // Twelve integer digits plus two decimals use all fourteen units, so a larger amount gives an
  // empty text.
  if (integerDigits > 12) return QString();
  QString result;
  int k = 0;
  // Walks the digits from the right and gives each its unit, zeros included: 12.30 gives
  // "壹拾贰圆叁角零分".
  for (int i = s.size() - 1; i >= 0; --i) {
    const QChar ch = s.at(i);
    if (ch == QLatin1Char('.')) continue;
    result.prepend(units.at(k));
    result.prepend(digits.at(ch.digitValue()));
    ++k;
  }
  return negative ? QStringLiteral("负") + result : result;
}

bool IsEmptyDateText(const QString& text) {
  const QString t = text.trimmed();
  return t == QStringLiteral("-  -") || t == QStringLiteral("/  /");
}

int DisplayWidthInCells(const QString& text) {
  int width = 0;
  for (const QChar ch : text) {
    const ushort u = ch.unicode();
    // Counts UTF-16 units: each unit in these ranges counts 2 and any other counts 1, so "A中" is 3
    // cells.
    const bool wide = (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF) ||
                      (u >= 0xAC00 && u <= 0xD7A3) || (u >= 0xF900 && u <= 0xFAFF) ||
                      (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60) ||
                      (u >= 0xFFE0 && u <= 0xFFE6);
    width += wide ? 2 : 1;
  }
  return width;
}
