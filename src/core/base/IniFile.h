#pragma once
// The per-installation settings file "Varlo.ini": plain "key=value" lines under "[Section]"
// headers, UTF-8. Values are kept exactly as written (no escaping), so paths and Chinese text stay
// as typed. Lines the program does not change (comments, other keys, text in another encoding
// carried over from an older installation) are written back byte for byte.

#include <QByteArray>
#include <QList>
#include <QString>

class IniFile {
 public:
  // Reads the file; a missing file is an empty one.
  explicit IniFile(const QString& fileName);

  bool Contains(const QString& section, const QString& key) const;
  QString Value(const QString& section, const QString& key, const QString& defaultValue) const;
  void SetValue(const QString& section, const QString& key, const QString& value);
  // Removes the key's line; false when there was none.
  bool RemoveKey(const QString& section, const QString& key);
  // Writes the file atomically, private to the user (0600); false (with the reason in
  // errorString) when it cannot.
  bool Save(QString* errorString = nullptr) const;

 private:
  struct Line {
    QByteArray raw;  // as read (a line ending "\r\n" keeps its "\r"), or the UTF-8 of a written line
    QString text;    // decoded for matching; without "\r" and byte-order mark
  };
  int FindSection(const QString& section) const;
  int FindKey(int sectionLine, const QString& key) const;
  Line MakeLine(const QString& text) const;

  QString fileName_;
  QList<Line> lines_;
  bool crlf_ = false;  // the file ends its lines with "\r\n": written lines follow
};

// Reads one key from IniFileName; Default when the key is absent. The file is parsed once and
// kept until it changes on disk.
QString IniRead(const QString& section, const QString& key, const QString& defaultValue);
// Writes one key to IniFileName. Failures are swallowed as designed (only logged): a setting that
// cannot be written is lost.
void IniWrite(const QString& section, const QString& key, const QString& value);
// Removes one key from IniFileName (nothing happens when it is not there); false when the file
// could not be written.
bool IniRemove(const QString& section, const QString& key);

// Truth values: "0" false, any other number true, True/False in any case; anything else gives
// the fallback.
bool ParseIniTruth(const QString& text, bool fallback);
// Reads a key as a truth value; a missing or malformed value reads as the default.
bool IniReadBool(const QString& section, const QString& key, const QString& defaultValue);
void IniWriteBool(const QString& section, const QString& key, bool value);
