/*
 * Tests the address-book import in two stages. First, ContactFromProperties and
 * RouteContactProperty turn an ordered list of named properties into one TWabContact, and
 * CutToCapacity shortens texts. Second, ReadAddressBook reads a card file into contacts, and
 * InsertAddressBookContacts writes them as CustomerInfo rows. The routing cases show that the
 * result depends on property order: a pager fills an empty mobile field or is appended to the
 * remark, and an office location fills the business phone first, then the second phone. The import
 * tests use a fresh TestDatabase and TempFolder. They count PartnersChanged signals and check that
 * an insert failure keeps the earlier rows and leaves no transaction open.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QSqlQuery>

#include "core/base/CommandGuard.h"
#include "core/base/Storage.h"
#include "core/masterdata/AddressBook.h"
#include "core/masterdata/PartnerGroups.h"
#include "platform/VCardReader.h"
#include "support/core/SignalCounter.h"
#include "support/core/TestDatabase.h"
#include "support/core/TestSupport.h"

namespace {

// Names are read as Latin-1 and texts as UTF-8, so the Chinese literals in the cases keep their
// characters.
QList<VCardProperty> Props(std::initializer_list<std::pair<const char*, const char*>> pairs) {
  QList<VCardProperty> list;
  for (const auto& [name, text] : pairs) list.append({QString::fromLatin1(name), QString::fromUtf8(text)});
  return list;
}

// An ASSERT in a void helper returns only from this helper. The calling test goes on running after
// a failed open.
void WriteFile(const QString& path, const QByteArray& data) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(data);
}

// q.next() moves onto the single COUNT(*) row; without it, value(0) has no row to read.
int PartnerCount(const TestDatabase& db) {
  QSqlQuery q = db.Exec("SELECT COUNT(*) FROM CustomerInfo");
  q.next();
  return q.value(0).toInt();
}

}  // namespace

// Each case gives properties in file order and the whole contact they must produce. Comparing
// whole contacts also checks that no other field was touched.
TEST(AddressBookRouting, FollowsTheOrderOfTheProperties) {
  struct Case {
    const char* what;
    QList<VCardProperty> properties;
    TWabContact expected;
  };
  // With no mobile number yet, the pager takes the mobile field.
  TWabContact pagerAlone;
  pagerAlone.mobileTelephone = "555";
  // A pager after a mobile keeps the mobile and lands in the remark behind a fixed prefix.
  TWabContact mobileThenPager;
  mobileThenPager.mobileTelephone = "139";
  mobileThenPager.remark = "传呼机:555";
  // The later mobile overwrites the pager's number, and the remark stays empty.
  TWabContact pagerThenMobile;
  pagerThenMobile.mobileTelephone = "139";
  TWabContact twoBusiness;
  twoBusiness.businessTelephone = "2";
  // With no business phone, an office location fills the business phone field.
  TWabContact officeAlone;
  officeAlone.businessTelephone = "Room 1";
  // Once a business phone is set, an office location moves on to secondTelephone.
  TWabContact officeAfterBusiness;
  officeAfterBusiness.businessTelephone = "88";
  officeAfterBusiness.secondTelephone = "Room 1";
  // Both fields are already taken by the third property, so "Room 2" is dropped.
  TWabContact officeThird;
  officeThird.businessTelephone = "88";
  officeThird.secondTelephone = "Room 1";
  // "[800A]" routes like a business phone, and the UNKNOWN property changes nothing.
  TWabContact named800A;
  named800A.businessTelephone = "800";
  // Every other name maps to one field. The trailing empty GENDER leaves gender at 2 instead of
  // clearing it.
  TWabContact everything;
  everything.displayName = "张三";
  everything.emailAddress = "a@b.cn";
  everything.personalHomePage = "http://x";
  everything.companyName = "Acme";
  everything.homeAddressStreet = "1 Rd";
  everything.postalCode = "100000";
  everything.businessFax = "3";
  everything.homeFax = "4";
  everything.homeTelephone = "5";
  everything.birthday = "1980-05-17";
  everything.gender = 2;

  const Case cases[] = {
      {"a pager alone goes to the mobile", Props({{"PAGER_TELEPHONE_NUMBER", "555"}}), pagerAlone},
      {"mobile then pager: the remark", Props({{"MOBILE_TELEPHONE_NUMBER", "139"}, {"PAGER_TELEPHONE_NUMBER", "555"}}),
       mobileThenPager},
      {"pager then mobile: overwritten", Props({{"PAGER_TELEPHONE_NUMBER", "555"}, {"MOBILE_TELEPHONE_NUMBER", "139"}}),
       pagerThenMobile},
      {"two business phones keep the later",
       Props({{"BUSINESS_TELEPHONE_NUMBER", "1"}, {"BUSINESS_TELEPHONE_NUMBER", "2"}}), twoBusiness},
      {"office location without a business phone", Props({{"OFFICE_LOCATION", "Room 1"}}), officeAlone},
      {"office location after a business phone",
       Props({{"BUSINESS_TELEPHONE_NUMBER", "88"}, {"OFFICE_LOCATION", "Room 1"}}), officeAfterBusiness},
      {"a third office location goes nowhere",
       Props({{"BUSINESS_TELEPHONE_NUMBER", "88"}, {"OFFICE_LOCATION", "Room 1"}, {"OFFICE_LOCATION", "Room 2"}}),
       officeThird},
      {"[800A] is the business phone", Props({{"[800A]", "800"}, {"UNKNOWN", "x"}}), named800A},
      {"every other field", Props({{"DISPLAY_NAME", "张三"}, {"EMAIL_ADDRESS", "a@b.cn"}, {"PERSONAL_HOME_PAGE", "http://x"},
                                   {"COMPANY_NAME", "Acme"}, {"HOME_ADDRESS_STREET", "1 Rd"}, {"POSTAL_CODE", "100000"},
                                   {"BUSINESS_FAX_NUMBER", "3"}, {"HOME_FAX_NUMBER", "4"}, {"HOME_TELEPHONE_NUMBER", "5"},
                                   {"BIRTHDAY", "1980-05-17"}, {"GENDER", "2"}, {"GENDER", ""}}),
       everything},
  };
  // The case text is streamed into the failure message so a broken case can be told apart.
  for (const Case& c : cases) EXPECT_EQ(ContactFromProperties(c.properties), c.expected) << c.what;
}

TEST(AddressBookRouting, TextsAreCutToTheirCapacityWithoutSplittingACharacter) {
  // 40 characters of one BMP character become 30, the display name's capacity.
  const QString forty = QString(40, QChar(u'名'));
  EXPECT_EQ(ContactFromProperties({{"DISPLAY_NAME", forty}}).displayName, QString(30, QChar(u'名')));
  // 29 characters and then a pair that would be cut in half: the pair goes whole.
  const QString pair = QString::fromUtf8("😀");
  // 29 'a' plus a surrogate pair is 31 UTF-16 units. A cut at 30 would split the pair, so the pair
  // is dropped whole, leaving 29 units.
  const QString split = QString(29, QChar(u'a')) + pair + "b";
  EXPECT_EQ(CutToCapacity(split, 30), QString(29, QChar(u'a')));
  // 28 'a' plus the pair is exactly 30 units, so the pair stays and only "b" is cut.
  EXPECT_EQ(CutToCapacity(QString(28, QChar(u'a')) + pair + "b", 30), QString(28, QChar(u'a')) + pair);
  // Seven digits become six, the postal code's capacity.
  EXPECT_EQ(ContactFromProperties({{"POSTAL_CODE", "1234567"}}).postalCode, "123456");
  // Pagers appended to the remark stop at its capacity.
  TWabContact contact;
  contact.mobileTelephone = "1";
  // Each call adds the prefix and 10 digits to the remark. Thirty calls exceed the capacity, and
  // the size stops exactly at it.
  for (int i = 0; i < 30; ++i) RouteContactProperty(contact, "PAGER_TELEPHONE_NUMBER", "1234567890");
  EXPECT_EQ(contact.remark.size(), ContactCapacity::Remark);
}

// Each test gets its own database and temp folder.
class AddressBookImport : public ::testing::Test {
 protected:
  TestDatabase db;
  TempFolder folder;
};

TEST_F(AddressBookImport, MapsContactsOntoPartnersOfTheKindAndGroup) {
  // The first card carries one phone of each type and a home address. The second is a version 4.0
  // group card holding only a name.
  WriteFile(folder.File("book.vcf"),
            "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:张三\r\nORG:Acme;Sales\r\nEMAIL:z@acme.cn\r\nURL:http://acme.cn\r\n"
            "TEL;TYPE=CELL:13800000000\r\nTEL;TYPE=WORK:010-1234\r\nTEL;TYPE=FAX:010-5678\r\n"
            "TEL;TYPE=PAGER:9999\r\nADR;TYPE=HOME:;;1 Home Rd;;;100000;\r\nEND:VCARD\r\n"
            "BEGIN:VCARD\r\nVERSION:4.0\r\nKIND:group\r\nFN:朋友\r\nEND:VCARD\r\n");
  // Counts PartnersChanged over the whole insert: two contacts must give one signal.
  SignalCounter changed(DM_Main->Changes(), &TChangeNotifier::PartnersChanged);
  const QList<TWabContact> contacts = ReadAddressBook(folder.File("book.vcf"));
  ASSERT_EQ(contacts.size(), 2);
  // The return value is the number of rows written. ckCustomer is stored as CustomerKind 2 and the
  // group as GroupID 7.
  EXPECT_EQ(InsertAddressBookContacts(contacts, ckCustomer, 7), 2);
  EXPECT_EQ(changed.count(), 1);

  // The last column is 1 when IsValid was left NULL.
  QSqlQuery q = db.Exec(
      "SELECT GroupID, CustomerKind, ContactMan, Email, Url, MobilePhone, CustomerName, Address, ContactPhone, FaxNum, "
      "ZipCode, Remark, IsValid IS NULL FROM CustomerInfo ORDER BY CustomerID");
  ASSERT_TRUE(q.next());
  QStringList first;
  for (int i = 0; i < 13; ++i) first << q.value(i).toString();
  // Only ORG's first part becomes CustomerName. The WORK phone goes to ContactPhone and the FAX
  // phone to FaxNum. The pager follows the mobile, so it lands in the remark.
  EXPECT_EQ(first, (QStringList{"7", "2", "张三", "z@acme.cn", "http://acme.cn", "13800000000", "Acme", "1 Home Rd",
                                "010-1234", "010-5678", "100000", "传呼机:9999", "1"}));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(2).toString(), "朋友");
  // No company: an empty name, not a missing one.
  EXPECT_FALSE(q.value(6).isNull());
  EXPECT_EQ(q.value(6).toString(), "");
  // A card without email leaves Email NULL, unlike the company name.
  EXPECT_TRUE(q.value(3).isNull());
}

TEST_F(AddressBookImport, UnreadableFilesInsertNothing) {
  QByteArray damaged;
  // Each card here is four lines, so fourteen cards fill the first 56 lines of the file.
  for (int card = 0; card < 14; ++card) damaged += "BEGIN:VCARD\nVERSION:3.0\nFN:n\nEND:VCARD\n";  // lines 1-56
  damaged += "BEGIN:VCARD\nVERSION:3.0\nFN:broken\n";                                                 // line 57
  WriteFile(folder.File("damaged.vcf"), damaged);
  WriteFile(folder.File("BOOK.WAB"), "BEGIN:VCARD\nFN:a\nEND:VCARD\n");
  // The unterminated card makes ReadAddressBook throw VarloError. The message must name the file
  // line where the broken card starts.
  try {
    ReadAddressBook(folder.File("damaged.vcf"));
    ADD_FAILURE() << "damaged card read";
  } catch (const VarloError& e) {
    EXPECT_TRUE(QString::fromUtf8(e.what()).contains("第57行")) << e.what();
  }
  try {
    // A file named .WAB is refused with a fixed message, even though its text is a valid card.
    ReadAddressBook(folder.File("BOOK.WAB"));
    ADD_FAILURE() << ".wab read";
  } catch (const VarloError& e) {
    EXPECT_STREQ(e.what(), "Error loading WAB API");
  }
  // Neither refused file wrote a partner.
  EXPECT_EQ(PartnerCount(db), 0);
}

TEST_F(AddressBookImport, ADatabaseFailureKeepsThePartnersBeforeIt) {
  // The trigger aborts any insert once two rows exist, so the third contact fails.
  db.Exec("CREATE TRIGGER FailThird BEFORE INSERT ON CustomerInfo WHEN (SELECT COUNT(*) FROM CustomerInfo) >= 2 "
          "BEGIN SELECT RAISE(ABORT, 'forced'); END");
  QList<TWabContact> contacts(4);
  for (int i = 0; i < 4; ++i) contacts[i].displayName = QString::number(i);
  SignalCounter changed(DM_Main->Changes(), &TChangeNotifier::PartnersChanged);
  // DbError reaches the caller. The two rows written before it stay, one change signal is still
  // sent, and no transaction is left open.
  EXPECT_THROW(InsertAddressBookContacts(contacts, ckProvider, 1), DbError);
  EXPECT_EQ(PartnerCount(db), 2);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_FALSE(TransactionGuard::Active());
}
