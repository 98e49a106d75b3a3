#pragma once
// The address-book import of the partner list: contacts read from a vCard file (an Outlook .wab
// file cannot be read here and gets the designed missing-library error), routed into TWabContact
// by their property names, and inserted as partners of the list's kind and group.

#include <QList>
#include <QString>

struct VCardProperty;

// One contact as read. Texts are cut to their capacity (ContactCapacity), counted in characters.
struct TWabContact {
  QString displayName;
  QString emailAddress;
  int gender = 0;  // 1 female, 2 male
  QString birthday;
  QString personalHomePage;
  QString companyName;
  QString businessTelephone;
  QString secondTelephone;
  QString homeAddressStreet;
  QString mobileTelephone;
  QString businessFax;
  QString postalCode;
  QString homeTelephone;
  QString homeFax;
  QString remark;
  bool operator==(const TWabContact& other) const = default;
};

namespace ContactCapacity {
inline constexpr int DisplayName = 30;
inline constexpr int EmailAddress = 80;
inline constexpr int Birthday = 10;
inline constexpr int HomePage = 100;
inline constexpr int CompanyName = 100;
inline constexpr int Telephone = 20;  // every telephone and fax
inline constexpr int Street = 100;
inline constexpr int PostalCode = 6;
inline constexpr int Remark = 200;
}  // namespace ContactCapacity

// The error of an address book that cannot be opened: every .wab file here.
inline constexpr const char* WabLibraryMissingMessage = "Error loading WAB API";

// The text cut to `capacity` characters (UTF-16 units, as the editors count); a surrogate pair is
// never split.
QString CutToCapacity(const QString& text, int capacity);

// Routes one property of a contact to its field: later values overwrite earlier ones; a pager goes
// to the mobile while that is empty, else into the remark as "传呼机:" + number; OFFICE_LOCATION
// goes to the business telephone, else the second telephone, while empty; "[800A]" is the business
// telephone. Unknown names are ignored.
void RouteContactProperty(TWabContact& contact, const QString& name, const QString& text);
// A contact from its properties in order.
TWabContact ContactFromProperties(const QList<VCardProperty>& properties);

// Reads every contact of an address-book file. Raises VarloError: WabLibraryMissingMessage for a
// .wab file (any letter case), and a message naming the line of a card that cannot be read.
QList<TWabContact> ReadAddressBook(const QString& fileName);

// Inserts one partner per contact in the kind and group, a savepoint each, committed in chunks
// (IsValid stays empty; the list sets it). Raises DbError on a database failure; the partners inserted before it
// stay. Announces a partner change when any was inserted. Returns how many were inserted.
int InsertAddressBookContacts(const QList<TWabContact>& contacts, int kind, int groupId);
