#pragma once
// The per-installation settings file "Varlo.ini": plain "key=value" lines under "[Section]"
// headers, UTF-8. Values are kept exactly as written (no escaping), so paths and Chinese text stay
// as typed; lines the program does not know (comments, other keys) are kept on save.

#include <QString>
#include <QStringList>

class IniFile {
 public:
  // Reads the file; a missing file is an empty one.
  explicit IniFile(const QString& fileName);

  bool Contains(const QString& section, const QString& key) const;
  QString Value(const QString& section, const QString& key, const QString& defaultValue) const;
  void SetValue(const QString& section, const QString& key, const QString& value);
  // Writes the file atomically; false (with the reason in errorString) when it cannot.
  bool Save(QString* errorString = nullptr) const;

 private:
  int FindSection(const QString& section) const;
  int FindKey(int sectionLine, const QString& key) const;

  QString fileName_;
  QStringList lines_;
};

// Reads one key from IniFileName; Default when the key is absent.
QString IniRead(const QString& section, const QString& key, const QString& defaultValue);
// Writes one key to IniFileName (setting IniFileName first when it is still empty). Failures are
// swallowed as designed (only logged): a setting that cannot be written is lost.
void IniWrite(const QString& section, const QString& key, const QString& value);

// Truth values: "0" false, any other number true, True/False in any case; anything else gives
// the fallback.
bool ParseIniTruth(const QString& text, bool fallback);
// Reads a key as a truth value; a missing or malformed value reads as the default.
bool IniReadBool(const QString& section, const QString& key, const QString& defaultValue);
void IniWriteBool(const QString& section, const QString& key, bool value);
