/*
 * Turns vCard files into TWabContact records and inserts them as partner rows. ReadAddressBook
 * refuses .wab files, has ReadVCardFile parse the cards and hands each card's properties to
 * ContactFromProperties. That function feeds every property to RouteContactProperty, which cuts
 * each text to its field's capacity with CutToCapacity. InsertAddressBookContacts binds each
 * contact to one prepared INSERT inside a ChunkedTransaction. It counts only rows whose chunk has
 * committed, and it announces a partner change whenever any row was saved, even on failure.
 */
#include "core/masterdata/AddressBook.h"

#include <QDebug>
#include <QFileInfo>
#include <QSqlQuery>

#include "core/base/ChangeNotifier.h"
#include "core/base/CommandGuard.h"
#include "core/base/Storage.h"
#include "platform/VCardReader.h"

namespace {

// Contacts committed together, and the work after which a chunk is committed even when not full.
constexpr int ContactsPerChunk = 500;
constexpr int ChunkMilliseconds = 1000;

}  // namespace

QString CutToCapacity(const QString& text, int capacity) {
  if (text.size() <= capacity) return text;
  int size = capacity;
  // For capacity 3, "ab" followed by a surrogate pair and "c" would end on the high surrogate, so
  // "ab" is returned. Capacity 0 gives the empty text.
  if (size > 0 && text[size - 1].isHighSurrogate()) --size;
  return text.left(size);
}

void RouteContactProperty(TWabContact& contact, const QString& name, const QString& text) {
  namespace Cap = ContactCapacity;
  const auto set = [&text](QString& field, int capacity) { field = CutToCapacity(text, capacity); };
  if (name == u"DISPLAY_NAME") set(contact.displayName, Cap::DisplayName);
  else if (name == u"EMAIL_ADDRESS") set(contact.emailAddress, Cap::EmailAddress);
  else if (name == u"PERSONAL_HOME_PAGE") set(contact.personalHomePage, Cap::HomePage);
  else if (name == u"MOBILE_TELEPHONE_NUMBER") set(contact.mobileTelephone, Cap::Telephone);
  else if (name == u"COMPANY_NAME") set(contact.companyName, Cap::CompanyName);
  else if (name == u"BIRTHDAY") set(contact.birthday, Cap::Birthday);
  else if (name == u"HOME_ADDRESS_STREET") set(contact.homeAddressStreet, Cap::Street);
  else if (name == u"BUSINESS_TELEPHONE_NUMBER" || name == u"[800A]") set(contact.businessTelephone, Cap::Telephone);
  else if (name == u"BUSINESS_FAX_NUMBER") set(contact.businessFax, Cap::Telephone);
  else if (name == u"POSTAL_CODE") set(contact.postalCode, Cap::PostalCode);
  else if (name == u"HOME_TELEPHONE_NUMBER") set(contact.homeTelephone, Cap::Telephone);
  else if (name == u"HOME_FAX_NUMBER") set(contact.homeFax, Cap::Telephone);
  else if (name == u"GENDER") {
    // An empty value keeps the earlier gender; a non-number gives 0.
    if (!text.isEmpty()) contact.gender = text.trimmed().toInt();
  } else if (name == u"PAGER_TELEPHONE_NUMBER") {
    // For remark "x" and pager "123" with a mobile already set, the remark becomes "x传呼机:123"
    // before the cut to 200.
    if (contact.mobileTelephone.isEmpty())
      set(contact.mobileTelephone, Cap::Telephone);
    else
      contact.remark = CutToCapacity(contact.remark + QStringLiteral("传呼机:") + text, Cap::Remark);
  } else if (name == u"OFFICE_LOCATION") {
    // When both telephones are filled the value is dropped.
    if (contact.businessTelephone.isEmpty())
      set(contact.businessTelephone, Cap::Telephone);
    else if (contact.secondTelephone.isEmpty())
      set(contact.secondTelephone, Cap::Telephone);
  }
}

TWabContact ContactFromProperties(const QList<VCardProperty>& properties) {
  TWabContact contact;
  for (const VCardProperty& property : properties) RouteContactProperty(contact, property.name, property.text);
  return contact;
}

QList<TWabContact> ReadAddressBook(const QString& fileName) {
  // "Book.WAB" is refused too, before the file is read.
  if (QFileInfo(fileName).suffix().compare(QLatin1String("wab"), Qt::CaseInsensitive) == 0)
    throw VarloError(QString::fromLatin1(WabLibraryMissingMessage));
  QList<VCardEntry> cards;
  VCardReadError error;
  if (!ReadVCardFile(fileName, &cards, &error)) {
    QString message = QStringLiteral("地址本文件无法读取：") + fileName + u'\n';
    if (error.line > 0) message += QStringLiteral("第%1行：").arg(error.line);
    throw VarloError(message + error.reason);
  }
  QList<TWabContact> contacts;
  contacts.reserve(cards.size());
  for (const VCardEntry& card : cards) contacts.append(ContactFromProperties(card.properties));
  return contacts;
}

int InsertAddressBookContacts(const QList<TWabContact>& contacts, int kind, int groupId) {
  // An empty list prepares nothing and opens no transaction.
  if (contacts.isEmpty()) return 0;
  QSqlQuery insert = PrepareQuery(QStringLiteral(
      "INSERT INTO CustomerInfo (GroupID, CustomerKind, ContactMan, Email, Url, MobilePhone, CustomerName, Address, "
      "ContactPhone, FaxNum, ZipCode, Remark) VALUES (?, ?, ?, ?, ?, ?, COALESCE(?, ''), ?, ?, ?, ?, ?)"));
  // Empty texts are stored as NULL, as the editors store them; the name stays empty, not missing.
  const auto text = [](const QString& value) { return value.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(value); };
  int inserted = 0;
  // Rows join `inserted` only when their chunk commits. With chunks of 500, the 500th EndItem that
  // commits moves 500 from `kept` to `inserted`.
  int kept = 0;  // in the open chunk
  const auto announce = [&inserted] {
    if (inserted > 0) AnnounceChange(ChangeKind::Partners);
  };
  // One savepoint per contact, committed in chunks: the contacts before a failure stay.
  ChunkedTransaction work(ContactsPerChunk, ChunkMilliseconds);
  try {
    for (const TWabContact& contact : contacts) {
      work.BeginItem();
      insert.bindValue(0, groupId);
      insert.bindValue(1, kind);
      insert.bindValue(2, text(contact.displayName));
      insert.bindValue(3, text(contact.emailAddress));
      insert.bindValue(4, text(contact.personalHomePage));
      insert.bindValue(5, text(contact.mobileTelephone));
      insert.bindValue(6, contact.companyName);
      insert.bindValue(7, text(contact.homeAddressStreet));
      insert.bindValue(8, text(contact.businessTelephone));
      insert.bindValue(9, text(contact.businessFax));
      insert.bindValue(10, text(contact.postalCode));
      insert.bindValue(11, text(contact.remark));
      ExecQuery(insert);
      const bool committed = work.EndItem();
      ++kept;
      if (committed) {
        inserted += kept;
        kept = 0;
      }
    }
    // Commits the last, partial chunk.
    work.Finish();
    inserted += kept;
  } catch (...) {
    // The rows of the open chunk are committed before the error is raised again. If that commit
    // fails they are not counted and only a warning is logged.
    if (work.ChunkOpen()) {
      try {
        work.Finish();
        inserted += kept;
      } catch (const VarloError& error) {
        qWarning().noquote() << "Address book import: the contacts before the failure were not saved:" << error.Message();
      }
    }
    // Lists refresh for the rows already saved before the error goes to the caller.
    announce();
    throw;
  }
  announce();
  return inserted;
}
