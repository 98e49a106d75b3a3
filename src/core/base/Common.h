#pragma once
// Process-wide globals and the small routines every window uses.

#include <QString>
#include <QStringList>
#include <functional>

// ---- Globals (one instance each for the whole process; main thread only) ----
extern QString AppPath;           // data folder with a trailing "/" (core/shell/DataHome.h)
extern QString DBPath;            // full path of the current database file
extern QString CfgPath;           // AppPath + "Cfg/": grid layout files
extern QString IniFileName;       // AppPath + "Varlo.ini"
extern QString AutoBackPath;      // automatic backup folder
extern bool LoggedIn;             // a user is signed in
extern bool MainShown;            // the main window has been shown once
extern int UserID;                // signed-in user
extern QString UserName;
extern int UserType;              // 0 administrator (every right), 1 ordinary user
extern int DeptID;
extern QString DeptName;
extern QString CompanyShortName;  // header of prints
extern QString AccountCoverName;  // chosen account set; prefix of backup names
extern QString NewAccountCoverID; // account set created last in this run
extern int GridColorScheme;       // 0 at start, 1 once the main window is shown
extern int AmountLength;          // decimals of quantities
extern int PriceLength;           // decimals of prices
extern int MoneyLength;           // decimals of money amounts
extern QString BackGroundFile;    // wallpaper as read from the ini file
extern QString BackGroundMode;

extern const QString AppTitle;    // "Kestrin进销存管理软件"

// True when the signed-in user is the user with key 1 (some commands are reserved to it).
bool IsUserOne();

// ---- Date and time formats ----
inline constexpr const char* ShortDateFormat = "yyyy-MM-dd";
inline constexpr const char* LongDateFormat = "yyyy'年'M'月'd'日'";
inline constexpr const char* TimeFormat = "HH:mm:ss";
inline constexpr const char* DateTimeFormat = "yyyy-MM-dd HH:mm:ss";

// ---- Paths ----
// True when a file can be created in the folder (what matters, not the permission bits).
bool IsDirWritable(const QString& dir);
// Sets AppPath, CfgPath and IniFileName from the data folder.
void InitAppPaths(const QString& dataFolder);
// Appends "/" unless the path already ends with one.
QString WithTrailingSlash(const QString& path);
// A name typed by a user that may become part of a file name: no separators, no "..".
bool IsSafeFileName(const QString& name);

// ---- Version ----
QString GetAppVersion();                       // "1.0.0.0"
QString GetShortVersion(const QString& version = GetAppVersion());  // "3.4.5.0" -> "3.45"

// ---- Registry stand-in ----
// Values the design keeps in the registry (the remembered login name, the update machine code, a
// window's place) live in a file of their own in the data folder, so that a copied data folder
// carries them: AppPath + "Registry.ini" (the user's data folder while AppPath is not set). The
// first write takes over what an earlier version kept under ~/.config/DREVAN.
QString RegistryFileName();
QString RegReadString(const QString& name);
bool RegWriteString(const QString& name, const QString& value);

// ---- Number formats ----
// Money where the design fixes two decimals (the decimals setting leaves it alone), plain and grouped
// in thousands (the grouped one is GetDisplayFormat(2)).
inline constexpr const char* MoneyFormat = "0.00;-0.00";
inline constexpr const char* GroupedMoneyFormat = ",0.00;-,0.00";
QString GetDisplayFormat(int decimals);        // ",0.00;-,0.00"
QString GetExcelNumberFormat(int decimals);    // "#,##0.00;-#,##0.00"
// Renders a number as the display format of that many decimals does: "1,234,567.89".
QString FormatDisplayNumber(double value, int decimals);
// Rounds half away from zero to the given decimals.
double RoundTo(double value, int decimals);

// ---- Texts and numbers ----
bool IsNumberText(const QString& text);
double SafeStrToFloat(const QString& text);
// The value of a number text as QString::toDouble reads it; false (and 0) when it is no number or
// does not fit a double.
bool NumberTextValue(const QString& text, double* value);
bool IsIntegerText(const QString& text);
QStringList SplitString(const QString& text, const QString& separator);
QString MoneyToChineseCapital(double amount);
bool IsEmptyDateText(const QString& text);
// Width in character cells, a wide (East Asian) character counted twice.
int DisplayWidthInCells(const QString& text);
