// The partner list at the scale the program is built for: 10,000 partners in 200 groups, 100,000
// stock-out bills with 1,000,000 lines and 10,000 stock-in bills. Each operation of the list runs
// beside the bare SQL it comes down to: opening the list on a group (the repairs of the opening,
// then the group's partners listed and counted), a quick search, renaming a partner that has 2,000
// stock-out bills, and the in-use test of a delete.

#include <benchmark/benchmark.h>

#include "BenchAccountSet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

#include "core/base/MessageService.h"
#include "core/controls/SqlGridModel.h"
#include "core/masterdata/PartnerGroups.h"
#include "core/masterdata/Partners.h"

namespace {

constexpr int Partners = 10000;
constexpr int Groups = 200;
constexpr int Bills = 100000;
constexpr int LinesPerBill = 10;
constexpr int RenamedPartner = 1;   // stock-out bills 1 .. 2,000
constexpr int RenamedBills = 2000;
constexpr int ListedGroup = 37;     // 50 customers
constexpr int FreePartner = 9999;   // nothing refers to it: every reference is looked at

void Exec(const char* sql, const QVariantList& values = {}) { ExecSql(QString::fromUtf8(sql), values); }

class PartnerSet {
 public:
  PartnerSet() {
    QElapsedTimer timer;
    timer.start();
    TransactionGuard guard;
    // Groups 1..20 providers, 21..180 customers, 181..200 related companies.
    Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
         "INSERT INTO CustomerGroup (GroupID, ParentGroupID, GroupName, CustomerKind, GroupType) "
         "SELECT i, CASE WHEN i % 10 = 1 THEN 0 ELSE i - i % 10 + 1 END, '分组' || i, "
         "CASE WHEN i <= 20 THEN 1 WHEN i <= 180 THEN 2 ELSE 3 END, 1 FROM n",
         {Groups});
    // Partner i in group 1 + (i - 1) % 200, of that group's kind.
    Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
         "INSERT INTO CustomerInfo (CustomerID, CustomerName, ContactMan, ContactPhone, MobilePhone, FaxNum, Address, "
         "ZipCode, Url, Email, GroupID, CustomerKind, IsValid) "
         "SELECT i, substr('东南西北中', 1 + i % 5, 1) || '方' || substr('商行超市百货公司', 1 + 2 * (i % 4), 2) || i, "
         "'联系人' || (i % 300), printf('010-%07d', i), printf('139%08d', i), printf('010-8%06d', i), "
         "'长安街' || i || '号', printf('%06d', 100000 + i), 'www.p' || i || '.cn', 'p' || i || '@mail.cn', "
         "1 + (i - 1) % 200, CASE WHEN (i - 1) % 200 < 20 THEN 1 WHEN (i - 1) % 200 < 180 THEN 2 ELSE 3 END, "
         "CASE WHEN i % 50 = 0 THEN NULL ELSE 1 END FROM n",
         {Partners});
    Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
         "INSERT INTO MemberInfo (CustomerID, AddDate) SELECT 21 + i * 10, '2024-01-01' FROM n");
    // Stock-out bills: the first 2,000 for the renamed partner, the others spread; every tenth a
    // requisition.
    Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
         "INSERT INTO ShipmentBill (ShipmentBillID, ShipmentBillCode, ShipmentDate, CustomerID, CustomerName, "
         "ShipmentTypeID, IsSent) "
         "SELECT i, 'CK-02-20240101-' || i, '2024-01-01', CASE WHEN i <= ? THEN ? ELSE 2 + i % 9000 END, "
         "'旧名', CASE WHEN i % 10 = 0 THEN 3 ELSE 2 END, 1 FROM n",
         {Bills, RenamedBills, RenamedPartner});
    Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
         "INSERT INTO ShipmentDetail (ShipmentBillID, GoodsID, UnitPrice, StorageID, Amount) "
         "SELECT 1 + (i - 1) / ?, 1 + i % 1000, 5, 1, 1 FROM n",
         {Bills * LinesPerBill, LinesPerBill});
    Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
         "INSERT INTO StockBill (StockBillCode, StockTypeID, ProviderID) "
         "SELECT 'RK-01-' || i, 1 + i % 6, 1 + i % 9000 FROM n");
    Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
         "INSERT INTO AccountReceivable (CustomerID) SELECT 1 + i % 9000 FROM n");
    if (!guard.Commit()) qFatal("cannot fill the partners");
    ExecSql(QStringLiteral("ANALYZE"));
    fprintf(stderr, "filled in %.1f s\n", timer.elapsed() / 1000.0);
  }

 private:
  BenchAccountSet set_;
};

void Fill() { static PartnerSet set; }

// Reads every value of a query, as a grid does with the records it shows.
int ReadAll(QSqlQuery& query) {
  int rows = 0;
  while (query.next()) {
    for (int c = 0; c < query.record().count(); ++c) benchmark::DoNotOptimize(query.value(c));
    ++rows;
  }
  return rows;
}

// ---- Opening the list on a group ----

void BM_OpenListOnGroup(benchmark::State& state) {
  Fill();
  for (auto _ : state) {
    PreparePartnerList();
    const PartnerGroupTree tree = PartnerGroupTree::Load(ckCustomer);
    SqlGridModel model;
    model.SetRowNumberField(QStringLiteral("RecID"));
    const SqlStatement statement = PartnersOfGroupStatement(ListedGroup);
    model.SetQuery(statement.sql, statement.values);
    benchmark::DoNotOptimize(model.RecordCount());
    benchmark::DoNotOptimize(tree.Count());
  }
}
BENCHMARK(BM_OpenListOnGroup)->Unit(benchmark::kMillisecond);

void BM_OpenListOnGroup_BareSql(benchmark::State& state) {
  Fill();
  QSqlQuery memberOff(MainDatabase()), memberOn(MainDatabase()), valid(MainDatabase()), groups(MainDatabase()),
      partners(MainDatabase());
  memberOff.prepare(QStringLiteral("UPDATE CustomerInfo SET IsMember = NULL WHERE IsMember IS NOT NULL AND NOT EXISTS "
                                   "(SELECT 1 FROM MemberInfo M WHERE M.CustomerID = CustomerInfo.CustomerID)"));
  memberOn.prepare(QStringLiteral("UPDATE CustomerInfo SET IsMember = '1' WHERE IFNULL(IsMember, '') <> '1' AND EXISTS "
                                  "(SELECT 1 FROM MemberInfo M WHERE M.CustomerID = CustomerInfo.CustomerID)"));
  valid.prepare(QStringLiteral("UPDATE CustomerInfo SET IsValid = 1 WHERE IsValid IS NULL"));
  groups.prepare(QStringLiteral("SELECT GroupID, ParentGroupID, GroupName FROM CustomerGroup WHERE CustomerKind = ? ORDER BY GroupID"));
  partners.prepare(QStringLiteral("SELECT * FROM CustomerInfo WHERE GroupID = ? ORDER BY CustomerID"));
  for (auto _ : state) {
    MainDatabase().transaction();
    memberOff.exec();
    memberOn.exec();
    valid.exec();
    MainDatabase().commit();
    groups.addBindValue(int(ckCustomer));
    groups.exec();
    benchmark::DoNotOptimize(ReadAll(groups));
    partners.addBindValue(ListedGroup);
    partners.exec();
    benchmark::DoNotOptimize(ReadAll(partners));
  }
}
BENCHMARK(BM_OpenListOnGroup_BareSql)->Unit(benchmark::kMillisecond);

// ---- Quick search over every customer ----

void BM_QuickSearch(benchmark::State& state) {
  Fill();
  SqlGridModel model;
  model.SetRowNumberField(QStringLiteral("RecID"));
  for (auto _ : state) {
    const SqlStatement statement = PartnersOfKindStatement(ckCustomer, PartnerQuickSearchCondition(QStringLiteral("超市")));
    model.SetQuery(statement.sql, statement.values);
    benchmark::DoNotOptimize(model.RecordCount());
  }
  state.counters["records"] = model.RecordCount();
}
BENCHMARK(BM_QuickSearch)->Unit(benchmark::kMillisecond);

void BM_QuickSearch_BareSql(benchmark::State& state) {
  Fill();
  const QString like = QStringLiteral("%超市%");
  QSqlQuery first(MainDatabase()), count(MainDatabase());
  const QString where = QStringLiteral(
      " FROM CustomerInfo WHERE CustomerKind = ? AND (CustomerName LIKE ? OR ContactMan LIKE ? OR ContactPhone LIKE ? "
      "OR MobilePhone LIKE ? OR FaxNum LIKE ? OR Address LIKE ? OR ZipCode LIKE ?)");
  first.prepare(QStringLiteral("SELECT *") + where + QStringLiteral(" ORDER BY CustomerID LIMIT 257"));
  count.prepare(QStringLiteral("SELECT COUNT(*)") + where);
  for (auto _ : state) {
    for (QSqlQuery* query : {&first, &count}) {
      query->addBindValue(int(ckCustomer));
      for (int i = 0; i < 7; ++i) query->addBindValue(like);
      query->exec();
      benchmark::DoNotOptimize(ReadAll(*query));
    }
  }
}
BENCHMARK(BM_QuickSearch_BareSql)->Unit(benchmark::kMillisecond);

// ---- Renaming a partner with 2,000 stock-out bills ----

void BM_RenamePartner(benchmark::State& state) {
  Fill();
  int n = 0;
  for (auto _ : state) {
    EditRecord record = LoadPartnerRecord(RenamedPartner);
    record.SetValue(QStringLiteral("CustomerName"), QStringLiteral("改名%1").arg(++n));
    benchmark::DoNotOptimize(SavePartner(record));
  }
}
BENCHMARK(BM_RenamePartner)->Unit(benchmark::kMillisecond);

void BM_RenamePartner_BareSql(benchmark::State& state) {
  Fill();
  QSqlQuery load(MainDatabase()), partner(MainDatabase()), bills(MainDatabase()), member(MainDatabase());
  load.prepare(QStringLiteral("SELECT * FROM CustomerInfo WHERE CustomerID = ?"));
  partner.prepare(QStringLiteral("UPDATE CustomerInfo SET CustomerName = ? WHERE CustomerID = ?"));
  bills.prepare(QStringLiteral("UPDATE ShipmentBill SET CustomerName = ? WHERE ShipmentTypeID <> 3 AND CustomerID = ?"));
  int n = 0;
  for (auto _ : state) {
    const QString name = QStringLiteral("直改%1").arg(++n);
    load.addBindValue(RenamedPartner);
    load.exec();
    benchmark::DoNotOptimize(ReadAll(load));
    MainDatabase().transaction();
    partner.addBindValue(name);
    partner.addBindValue(RenamedPartner);
    partner.exec();
    bills.addBindValue(name);
    bills.addBindValue(RenamedPartner);
    bills.exec();
    MainDatabase().commit();
  }
}
BENCHMARK(BM_RenamePartner_BareSql)->Unit(benchmark::kMillisecond);

// ---- The in-use test of a delete ----

void BM_InUseTest(benchmark::State& state) {
  Fill();
  for (auto _ : state)
    if (IsProviderInUse(FreePartner)) state.SkipWithError("in use");
}
BENCHMARK(BM_InUseTest)->Unit(benchmark::kMicrosecond);

void BM_InUseTest_BareSql(benchmark::State& state) {
  Fill();
  QSqlQuery query(MainDatabase());
  query.prepare(QStringLiteral(
      "SELECT EXISTS (SELECT 1 FROM StockBill WHERE ProviderID = ? AND StockTypeID NOT IN (3, 4)) "
      "OR EXISTS (SELECT 1 FROM ShipmentBill WHERE CustomerID = ? AND ShipmentTypeID <> 3) "
      "OR EXISTS (SELECT 1 FROM AccountReceivable WHERE CustomerID = ?) "
      "OR EXISTS (SELECT 1 FROM AccountPayable WHERE ProviderID = ?) "
      "OR EXISTS (SELECT 1 FROM MemberInfo WHERE CustomerID = ?)"));
  for (auto _ : state) {
    for (int i = 0; i < 5; ++i) query.addBindValue(FreePartner);
    query.exec();
    if (query.next() && query.value(0).toInt()) state.SkipWithError("in use");
    query.finish();
  }
}
BENCHMARK(BM_InUseTest_BareSql)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  SetMessageHandler([](const MessageRequest& request) {
    if (request.kind != MsgKind::Confirmation) qWarning().noquote() << request.text;
    return MsgAnswer::Yes;
  });
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
