// The address-book import at the scale the program is built for: a vCard file of 10,000 contacts
// read and inserted as partners, a savepoint per contact in chunks of 500, beside the bare SQL it
// comes down to: the same partners inserted through one prepared statement, one transaction (BEGIN
// IMMEDIATE, COMMIT) per 500 partners. The inserted partners are removed between runs, outside the timing. Commits
// do not wait for the disk (both sides alike), so the figures show the program's work, not the disk's.

#include <benchmark/benchmark.h>

#include "BenchAccountSet.h"
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QSqlQuery>

#include "core/base/MessageService.h"
#include "core/masterdata/AddressBook.h"
#include "core/masterdata/PartnerGroups.h"

namespace {

constexpr int Contacts = 10000;
constexpr int Group = 1;

// A vCard 3.0 file with every property the import reads, a few in 2.1 with quoted-printable.
QString ContactsFile() {
  static QString path;
  if (!path.isEmpty()) return path;
  path = BenchAccountSet::Shared().Folder() + QStringLiteral("/contacts.vcf");
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write the contacts");
  QByteArray data;
  for (int i = 1; i <= Contacts; ++i) {
    const QByteArray n = QByteArray::number(i);
    if (i % 10 == 0) {
      data += "BEGIN:VCARD\r\nVERSION:2.1\r\nFN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E5=BC=A0=E4=B8=89" + n +
              "\r\nTEL;CELL:139" + n + "\r\nTEL;PAGER:188" + n + "\r\nEND:VCARD\r\n";
      continue;
    }
    data += "BEGIN:VCARD\r\nVERSION:3.0\r\nN:张;三" + n + ";;;\r\nFN:张三" + n + "\r\nORG:东方商行" + n +
            ";销售部\r\nEMAIL;TYPE=INTERNET,PREF:p" + n + "@mail.cn\r\nURL:http://www.p" + n +
            ".cn\r\nTEL;TYPE=CELL:139" + n + "\r\nTEL;TYPE=WORK,VOICE:010-" + n + "\r\nTEL;TYPE=WORK,FAX:010-8" + n +
            "\r\nADR;TYPE=HOME:;;长安街" + n + "号;北京;;100001;中国\r\nNOTE:a long note that the import\r\n  does not read\r\n"
            "END:VCARD\r\n";
  }
  file.write(data);
  return path;
}

void ClearPartners() { ExecSql(QStringLiteral("DELETE FROM CustomerInfo")); }

void BM_ImportAddressBook(benchmark::State& state) {
  const QString file = ContactsFile();
  for (auto _ : state) {
    const QList<TWabContact> contacts = ReadAddressBook(file);
    if (InsertAddressBookContacts(contacts, ckCustomer, Group) != Contacts) state.SkipWithError("not all inserted");
    state.PauseTiming();
    ClearPartners();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ImportAddressBook)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ImportAddressBook_BareSql(benchmark::State& state) {
  // The same partners, already read.
  const QList<TWabContact> contacts = ReadAddressBook(ContactsFile());
  QSqlDatabase db = MainDatabase();
  RecordTransaction record(db);
  QSqlQuery insert(db);
  insert.prepare(QStringLiteral(
      "INSERT INTO CustomerInfo (GroupID, CustomerKind, ContactMan, Email, Url, MobilePhone, CustomerName, Address, "
      "ContactPhone, FaxNum, ZipCode, Remark) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
  for (auto _ : state) {
    for (const TWabContact& c : contacts) {
      record.Begin();
      insert.bindValue(0, Group);
      insert.bindValue(1, int(ckCustomer));
      insert.bindValue(2, c.displayName);
      insert.bindValue(3, c.emailAddress);
      insert.bindValue(4, c.personalHomePage);
      insert.bindValue(5, c.mobileTelephone);
      insert.bindValue(6, c.companyName);
      insert.bindValue(7, c.homeAddressStreet);
      insert.bindValue(8, c.businessTelephone);
      insert.bindValue(9, c.businessFax);
      insert.bindValue(10, c.postalCode);
      insert.bindValue(11, c.remark);
      if (!insert.exec()) state.SkipWithError("insert failed");
      record.Commit();
    }
    record.Finish();
    state.PauseTiming();
    ClearPartners();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ImportAddressBook_BareSql)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  SetMessageHandler(WarnAndAccept);
  QCoreApplication app(argc, argv);
  SetDurableWrites(false);
  return RunBenchmarks(argc, argv);
}
