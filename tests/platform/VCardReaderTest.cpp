/*
 * Tests the vCard reader. ParseVCards turns a text into VCardEntry items, each holding its
 * properties under address-book names, a flag for group cards and the line where the card begins.
 * A failed read fills VCardReadError with a line and a reason. OneCard wraps a body in a single
 * card and checks that exactly one card comes back. Most cases are tables whose expected property
 * lists are compared whole and in order.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/VCardReader.h"

namespace {

using Props = QList<VCardProperty>;

// The properties of the only card of a text in UTF-8; lines joined with CRLF.
Props OneCard(const QByteArray& body, const QByteArray& version = "3.0") {
  // Body lines must end in CRLF themselves, since END follows the body directly.
  const QByteArray text = "BEGIN:VCARD\r\nVERSION:" + version + "\r\n" + body + "END:VCARD\r\n";
  QList<VCardEntry> cards;
  VCardReadError error;
  EXPECT_TRUE(ParseVCards(text, &cards, &error)) << error.line << " " << error.reason.toStdString();
  EXPECT_EQ(cards.size(), 1);
  // A failed parse may leave no card, so an empty list is returned rather than calling first();
  // the failure then shows as a mismatch in the caller.
  return cards.isEmpty() ? Props{} : cards.first().properties;
}

VCardProperty P(const char* name, const QString& text) { return {QString::fromLatin1(name), text}; }

struct ReaderCase {
  const char* what;
  QByteArray version;
  QByteArray body;
  Props expected;
};

}  // namespace

TEST(VCardReader, ReadsEachFormIntoTheAddressBookNames) {
  const ReaderCase cases[] = {
      {"folded line", "3.0", "FN:Zhang\r\n  San\r\nNOTE:x\r\n", {P("DISPLAY_NAME", "Zhang San")}},
      {"folded line keeps its space in 2.1", "2.1", "FN:Zhang\r\n San\r\n", {P("DISPLAY_NAME", "Zhang San")}},
      {"escaped comma and semicolon", "3.0", "ORG:Acme\\, Inc.\\;West;Sales\r\n", {P("COMPANY_NAME", "Acme, Inc.;West")}},
      {"quoted-printable UTF-8 in 2.1, soft break", "2.1",
       "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E5=BC=A0=E4=\r\n=B8=89\r\n", {P("DISPLAY_NAME", "张三")}},
      {"bare quoted-printable and GBK", "2.1", "FN;CHARSET=GBK;QUOTED-PRINTABLE:=D5=C5=C8=FD\r\n", {P("DISPLAY_NAME", "张三")}},
      {"TEL;CELL:", "2.1", "TEL;CELL:13800000000\r\n", {P("MOBILE_TELEPHONE_NUMBER", "13800000000")}},
      {"TEL;TYPE=cell", "3.0", "TEL;TYPE=cell:139\r\n", {P("MOBILE_TELEPHONE_NUMBER", "139")}},
      {"TEL;TYPE=\"work,voice\"", "4.0", "TEL;VALUE=uri;TYPE=\"work,voice\":tel:010-1234\r\n",
       {P("BUSINESS_TELEPHONE_NUMBER", "010-1234")}},
      {"every telephone kind in order", "3.0",
       "item1.TEL;TYPE=PAGER:1\r\nTEL;TYPE=HOME,FAX:2\r\nTEL;TYPE=FAX:3\r\nTEL;TYPE=HOME:4\r\nTEL:5\r\n",
       {P("PAGER_TELEPHONE_NUMBER", "1"), P("HOME_FAX_NUMBER", "2"), P("BUSINESS_FAX_NUMBER", "3"),
        P("HOME_TELEPHONE_NUMBER", "4"), P("BUSINESS_TELEPHONE_NUMBER", "5")}},
      {"preferred e-mail first, first URL", "3.0",
       "EMAIL:a@x.cn\r\nURL:http://one\r\nEMAIL;TYPE=INTERNET,PREF:b@x.cn\r\nURL:http://two\r\n",
       {P("PERSONAL_HOME_PAGE", "http://one"), P("EMAIL_ADDRESS", "b@x.cn")}},
      {"home street, work postal code", "3.0",
       "ADR;TYPE=HOME:;;1 Home Rd;City;;100000;CN\r\nADR;TYPE=WORK:;;Office;City;;200000;CN\r\n",
       {P("HOME_ADDRESS_STREET", "1 Home Rd"), P("POSTAL_CODE", "200000")}},
      {"first postal code without a work address", "3.0", "ADR:;;Street;City;;300000;\r\n", {P("POSTAL_CODE", "300000")}},
      {"birthday and gender", "4.0", "BDAY:1980-05-17\r\nGENDER:F;she\r\n", {P("BIRTHDAY", "1980-05-17"), P("GENDER", "1")}},
      {"card without FN", "3.0", "N:Li;Si;;;\r\nTEL;TYPE=WORK:88\r\n", {P("BUSINESS_TELEPHONE_NUMBER", "88")}},
  };
  for (const ReaderCase& c : cases) EXPECT_EQ(OneCard(c.body, c.version), c.expected) << c.what;
}

TEST(VCardReader, GroupCardsAndSeveralCardsInOrder) {
  // The first card follows a UTF-8 byte order mark and uses LF endings. The second card is
  // lowercase and folds a PHOTO line with bytes that are not UTF-8, and the read must still
  // succeed.
  const QByteArray text =
      "\xEF\xBB\xBF" "BEGIN:VCARD\nVERSION:4.0\nKIND:group\nFN:Friends\nMEMBER:urn:uuid:1\nEND:VCARD\n\n"
      "begin:vcard\nversion:3.0\nfn:Second\nphoto;encoding=b;type=JPEG:/9j/4AAQ\n \xFF\xFE\nend:vcard\n";
  QList<VCardEntry> cards;
  VCardReadError error;
  ASSERT_TRUE(ParseVCards(text, &cards, &error)) << error.reason.toStdString();
  ASSERT_EQ(cards.size(), 2);
  EXPECT_TRUE(cards[0].distributionList);
  EXPECT_EQ(cards[0].properties, (Props{P("DISPLAY_NAME", "Friends")}));
  EXPECT_EQ(cards[0].line, 1);
  EXPECT_FALSE(cards[1].distributionList);
  EXPECT_EQ(cards[1].properties, (Props{P("DISPLAY_NAME", "Second")}));
  EXPECT_EQ(cards[1].line, 8);
}

TEST(VCardReader, DamagedCardsNameTheirLine) {
  struct Damaged {
    const char* what;
    QByteArray text;
    int line;
  };
  const Damaged cases[] = {
      {"no END at the end", "BEGIN:VCARD\nFN:a\nEND:VCARD\nBEGIN:VCARD\nFN:b\n", 4},
      {"a second BEGIN before END", "BEGIN:VCARD\nFN:a\nBEGIN:VCARD\nFN:b\nEND:VCARD\n", 1},
      {"text that is not UTF-8", "BEGIN:VCARD\nVERSION:3.0\nFN:ok\nORG:\xC0\xAF\nEND:VCARD\n", 4},
      {"an unknown character set", "BEGIN:VCARD\nFN;CHARSET=X-NONE:a\nEND:VCARD\n", 2},
      {"not a vCard at all", "hello world\n", 1},
  };
  for (const Damaged& c : cases) {
    QList<VCardEntry> cards;
    VCardReadError error;
    EXPECT_FALSE(ParseVCards(c.text, &cards, &error)) << c.what;
    EXPECT_EQ(error.line, c.line) << c.what;
    EXPECT_FALSE(error.reason.isEmpty()) << c.what;
  }
}

TEST(VCardReader, FileThatCannotBeOpenedIsAnError) {
  QTemporaryDir dir;
  QList<VCardEntry> cards;
  VCardReadError error;
  EXPECT_FALSE(ReadVCardFile(dir.filePath("missing.vcf"), &cards, &error));
  EXPECT_EQ(error.line, 0);
  EXPECT_FALSE(error.reason.isEmpty());
}
