/*
 * Lists every key constant for enumeration, and adapts each IniKey's UTF-8 section, key and
 * default to the QString settings functions.
 */
#include "core/base/IniKeys.h"

namespace IniKeys {
// Entries such as SpecRepeatInEditor and SpecRepeatInSettings share a section and key and differ
// only in default, so one stored key can appear twice.
const std::vector<IniKey>& All() {
  static const std::vector<IniKey> all = {
      ExitTip, TrayOn, ProgramName, ShipmentAmount, AutoBackPath, AutoBack, BackByMail, PreAlert,
      BackGroundFile, BackGroundMode, ShowLeftBar, ShowStyle, DepostingListIndex, ShipmentListIndex,
      OverStockAmountAlert, DisplaySubType, ShowTransInfo, FirstAdminName, FirstAdminPassword,
      AllowSQLConsole, MailCAFile, CalcProgram, NotepadProgram, UpdateServiceURL, UpdateCAFile, NotAllowRepeat,
      GoodsNameRepeat, GoodsCodeRepeat, SpecRepeatInEditor, SpecRepeatInSettings,
      ModelRepeatInEditor, ModelRepeatInSettings};
  return all;
}
}  // namespace IniKeys

QString IniRead(const IniKey& key) {
  return IniRead(QString::fromUtf8(key.section), QString::fromUtf8(key.key), QString::fromUtf8(key.defaultValue));
}

bool IniReadBool(const IniKey& key) {
  return IniReadBool(QString::fromUtf8(key.section), QString::fromUtf8(key.key), QString::fromUtf8(key.defaultValue));
}

// Only the exact text "1" is on; "true" or "2" read as off. An absent key compares its default.
bool IniFlagOn(const IniKey& key) { return IniRead(key) == QLatin1String("1"); }

void IniWrite(const IniKey& key, const QString& value) {
  IniWrite(QString::fromUtf8(key.section), QString::fromUtf8(key.key), value);
}

void IniWriteBool(const IniKey& key, bool value) {
  IniWriteBool(QString::fromUtf8(key.section), QString::fromUtf8(key.key), value);
}

bool IniRemove(const IniKey& key) { return IniRemove(QString::fromUtf8(key.section), QString::fromUtf8(key.key)); }
