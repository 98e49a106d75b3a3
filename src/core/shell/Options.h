#pragma once
// What the options dialog reads and writes, without a widget: keys of the settings file and, per
// account set, the decimals (DecimaLengthSet) and two SysParam rows. The database parts are written
// only while a user is signed in (and the profit column only by user 1), so a signed-out program
// never changes an account set through this dialog.

#include <QString>

struct OptionValues {
  // Settings file, section System.
  bool exitTip = false;         // ExitTip
  bool trayOn = false;          // TrayOn
  bool shipmentAmount = false;  // ShipmentAmount
  bool autoBack = false;        // AutoBack
  bool backByMail = false;      // BackByMail
  bool preAlert = true;         // PreAlert
  QString programName;          // ProgramName
  QString autoBackPath;         // AutoBackPath (also SysParam "AutoBackPath" and the global)
  QString backGroundFile;       // BackGroundFile
  int backGroundMode = -1;      // BackGroundMode: 0 to 3, -1 none
  // Account set.
  bool showGain = false;        // SysParam "ShipmentDetailListShowGain"
  int amountLength = 2;         // DecimaLengthSet
  int priceLength = 2;
  int moneyLength = 2;
};

// Which parts the dialog may change now.
struct OptionAccess {
  bool connected = false;  // the main connection is open: the decimals can be shown
  bool loggedIn = false;   // the database parts may be written
  bool userOne = false;    // the profit column's box belongs to user 1

  bool DecimalsEditable() const { return connected && loggedIn; }
  bool ShowGainEditable() const { return connected && loggedIn && userOne; }
  bool DatabaseWritable() const { return connected && loggedIn; }
};
// From the data module and the signed-in user's globals.
OptionAccess CurrentOptionAccess();

inline constexpr int MinDecimals = 0;
inline constexpr int MaxDecimals = 8;
inline constexpr const char* DecimalsRangeMessage = "小数位数必须在0到8之间!";

// What the dialog shows: the settings file (a missing or malformed truth value reads as the key's
// default), the automatic backup folder of the program, and, while connected, the account set's
// values. Reading changes nothing.
OptionValues ReadOptions(const OptionAccess& access);

// Refuses (VarloError, information) a folder picked for the automatic backups inside another data
// folder, naming that folder: the sign-in reads such a place as the same place inside this data
// folder, so the pick would not be kept. Any other folder passes.
void CheckBackupFolderPick(const QString& folder);

// Writes everything the dialog edits. Everything is checked first (decimals 0 to 8: VarloError,
// nothing written); the account set's values are written in one transaction (a failure raises
// DbError and nothing is written, the settings file included), then the settings file and the
// globals AmountLength, PriceLength and MoneyLength when written. The automatic backup folder goes
// to the set, the settings file and AutoBackPath only while the set can be written, stored as
// picked (StoredPickedBackupFolder) once CheckBackupFolderPick passed.
void WriteOptions(const OptionValues& values, const OptionAccess& access);

// "删除背景": no wallpaper file, placement "-1", written at once.
void ClearWallpaperSettings();

// The BackGroundMode value as a placement: 0 to 3 for a text of digits in that range, else -1.
int WallpaperModeOf(const QString& text);
