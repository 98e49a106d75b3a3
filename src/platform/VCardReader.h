#pragma once
// Reads contacts from vCard files (versions 2.1, 3.0 and 4.0), the address book of this program.
// Each card gives the properties the address-book import uses, in file order, as (name, text)
// pairs under the address book's own property names (DISPLAY_NAME, MOBILE_TELEPHONE_NUMBER, ...).
// Folded lines, escapes, CHARSET, quoted-printable and every form of TYPE are handled; a card that
// cannot be read stops the whole read with its line, so callers insert nothing from a damaged file.

#include <QByteArray>
#include <QList>
#include <QString>

struct VCardProperty {
  QString name;  // DISPLAY_NAME, EMAIL_ADDRESS, PERSONAL_HOME_PAGE, COMPANY_NAME, ...
  QString text;
  bool operator==(const VCardProperty& other) const = default;
};

struct VCardEntry {
  int line = 0;             // the line of its BEGIN:VCARD, counted from 1
  bool distributionList = false;  // KIND:group
  QList<VCardProperty> properties;
};

struct VCardReadError {
  int line = 0;    // counted from 1
  QString reason;  // for the user, without the line
};

// Every card of the text; false at the first card that cannot be read (no END:VCARD, a value that
// does not decode in its character set, a line outside any card), with *error set.
bool ParseVCards(const QByteArray& data, QList<VCardEntry>* cards, VCardReadError* error);
// The same for a file; a file that cannot be read is an error of line 0.
bool ReadVCardFile(const QString& fileName, QList<VCardEntry>* cards, VCardReadError* error);
