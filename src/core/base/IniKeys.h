#pragma once
// Every key of "Varlo.ini" with the default its reader passes when the key is absent. Where two
// readers of one key pass different defaults, each has its own entry.

#include <QString>
#include <vector>

#include "core/base/IniFile.h"

struct IniKey {
  const char* section;
  const char* key;
  const char* defaultValue;
};

namespace IniKeys {
// [System]
inline constexpr IniKey ExitTip{"System", "ExitTip", "0"};
inline constexpr IniKey TrayOn{"System", "TrayOn", "0"};
inline constexpr IniKey ProgramName{"System", "ProgramName", "Kestrin进销存管理软件"};
inline constexpr IniKey ShipmentAmount{"System", "ShipmentAmount", "0"};
inline constexpr IniKey AutoBackPath{"System", "AutoBackPath", ""};
inline constexpr IniKey AutoBack{"System", "AutoBack", "0"};
inline constexpr IniKey BackByMail{"System", "BackByMail", "0"};
inline constexpr IniKey PreAlert{"System", "PreAlert", "1"};
inline constexpr IniKey BackGroundFile{"System", "BackGroundFile", ""};
inline constexpr IniKey BackGroundMode{"System", "BackGroundMode", ""};
inline constexpr IniKey ShowLeftBar{"System", "ShowLeftBar", "1"};
inline constexpr IniKey ShowStyle{"System", "ShowStyle", "1"};
inline constexpr IniKey DepostingListIndex{"System", "DepostingListIndex", "6"};
inline constexpr IniKey ShipmentListIndex{"System", "ShipmentListIndex", "6"};
inline constexpr IniKey OverStockAmountAlert{"System", "OverStockAmountAlert", "0"};
inline constexpr IniKey DisplaySubType{"System", "DisplaySubType", "0"};
inline constexpr IniKey ShowTransInfo{"System", "ShowTransInfo", "1"};
// Settings that stand in for values built into the program elsewhere.
inline constexpr IniKey FirstAdminName{"System", "FirstAdminName", "Admin"};
inline constexpr IniKey FirstAdminPassword{"System", "FirstAdminPassword", ""};
inline constexpr IniKey AllowSQLConsole{"System", "AllowSQLConsole", "0"};
// A CA file the mail sender trusts besides the system's (a company's own mail server).
inline constexpr IniKey MailCAFile{"System", "MailCAFile", ""};
// Empty: the first installed of a short list (core/shell/DesktopPrograms.h).
inline constexpr IniKey CalcProgram{"System", "CalcProgram", ""};
inline constexpr IniKey NotepadProgram{"System", "NotepadProgram", ""};
// The update service (https); none is built in, so an installation without one has no online update.
inline constexpr IniKey UpdateServiceURL{"System", "UpdateServiceURL", ""};
// An extra CA certificate file (PEM) trusted for the update service and its downloads.
inline constexpr IniKey UpdateCAFile{"System", "UpdateCAFile", ""};
// [Goods]
inline constexpr IniKey NotAllowRepeat{"Goods", "NotAllowRepeat", "1"};
inline constexpr IniKey GoodsNameRepeat{"Goods", "GoodsNameRepeat", "1"};
inline constexpr IniKey GoodsCodeRepeat{"Goods", "GoodsCodeRepeat", "1"};
// The goods editor reads these with "1"; the goods settings dialog shows what the editor applies
// (the "InSettings" defaults are the older dialog's, read by nothing).
inline constexpr IniKey SpecRepeatInEditor{"Goods", "SpecRepeat", "1"};
inline constexpr IniKey SpecRepeatInSettings{"Goods", "SpecRepeat", "0"};
inline constexpr IniKey ModelRepeatInEditor{"Goods", "ModelRepeat", "1"};
inline constexpr IniKey ModelRepeatInSettings{"Goods", "ModelRepeat", "0"};

// Every entry above, for listing and tests.
const std::vector<IniKey>& All();
}  // namespace IniKeys

QString IniRead(const IniKey& key);
// A truth value: "0" false, any other number true, True/False in any case (ParseIniTruth).
bool IniReadBool(const IniKey& key);
// A switch read as exactly "1" (its default when absent): the start-up's alert, the group bar's
// check mark and the SQL console, where any other text is off.
bool IniFlagOn(const IniKey& key);
void IniWrite(const IniKey& key, const QString& value);
void IniWriteBool(const IniKey& key, bool value);
bool IniRemove(const IniKey& key);
