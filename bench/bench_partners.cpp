// The partner list at the scale the program is built for: 10,000 partners in 200 groups, 100,000
// stock-out bills with 1,000,000 lines and 10,000 stock-in bills. Each operation of the list runs
// beside the bare SQL it comes down to: opening the list on a group (the repairs of the opening,
// then the group's partners listed and counted), a quick search, renaming a partner that has 2,000
// stock-out bills, the in-use test of a delete, and a delete of 998 partners each tested first.
// The bare side runs the same statements through prepared queries (for a list: what its model
// runs, the fields, the first chunk and the count). Run with
// --benchmark_enable_random_interleaving=true on a busy machine.

#include <benchmark/benchmark.h>

#include "BenchAccountSet.h"
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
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

void Run(QSqlQuery& query, const QVariantList& values) {
  for (const QVariant& value : values) query.addBindValue(value);
  if (!query.exec()) qFatal("%s", qPrintable(query.lastError().text()));
  benchmark::DoNotOptimize(ReadAll(query));
}

// What a list's model runs for a statement: its fields, the first chunk, the count.
struct ListStatements {
  explicit ListStatements(const QString& sql)
      : fields(Prepared(QStringLiteral("SELECT * FROM (") + sql + QStringLiteral(") LIMIT 0"))),
        chunk(Prepared(QStringLiteral("SELECT * FROM (") + sql + QStringLiteral(") LIMIT 257 OFFSET 0"))),
        count(Prepared(QStringLiteral("SELECT COUNT(*) FROM (") + sql + QStringLiteral(")"))) {}
  void Run(const QVariantList& values) {
    for (QSqlQuery* query : {&fields, &chunk, &count}) ::Run(*query, values);
  }
  QSqlQuery fields, chunk, count;
};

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
  QSqlQuery memberOff = Prepared(QStringLiteral("UPDATE CustomerInfo SET IsMember = NULL WHERE IsMember IS NOT NULL AND NOT EXISTS "
                                                "(SELECT 1 FROM MemberInfo M WHERE M.CustomerID = CustomerInfo.CustomerID)"));
  QSqlQuery memberOn = Prepared(QStringLiteral("UPDATE CustomerInfo SET IsMember = '1' WHERE IFNULL(IsMember, '') <> '1' AND EXISTS "
                                               "(SELECT 1 FROM MemberInfo M WHERE M.CustomerID = CustomerInfo.CustomerID)"));
  QSqlQuery valid = Prepared(QStringLiteral("UPDATE CustomerInfo SET IsValid = 1 WHERE IsValid IS NULL"));
  QSqlQuery groups = Prepared(QStringLiteral("SELECT GroupID, ParentGroupID, GroupName FROM CustomerGroup WHERE CustomerKind = ?"));
  ListStatements partners(QStringLiteral("SELECT * FROM CustomerInfo WHERE GroupID = ? ORDER BY CustomerID"));
  for (auto _ : state) {
    MainDatabase().transaction();
    Run(memberOff, {});
    Run(memberOn, {});
    Run(valid, {});
    MainDatabase().commit();
    Run(groups, {int(ckCustomer)});
    partners.Run({ListedGroup});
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
  ListStatements search(QStringLiteral(
      "SELECT * FROM CustomerInfo WHERE CustomerKind = ? AND (CustomerName LIKE ? ESCAPE '\\' OR ContactMan LIKE ? ESCAPE '\\' "
      "OR ContactPhone LIKE ? ESCAPE '\\' OR MobilePhone LIKE ? ESCAPE '\\' OR FaxNum LIKE ? ESCAPE '\\' "
      "OR Address LIKE ? ESCAPE '\\' OR ZipCode LIKE ? ESCAPE '\\') ORDER BY CustomerID"));
  const QString like = QStringLiteral("%超市%");
  for (auto _ : state) search.Run({int(ckCustomer), like, like, like, like, like, like, like});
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
  QSqlQuery load = Prepared(QStringLiteral("SELECT * FROM CustomerInfo WHERE CustomerID = ?"));
  QSqlQuery partner = Prepared(QStringLiteral("UPDATE CustomerInfo SET CustomerName = ? WHERE CustomerID = ?"));
  QSqlQuery bills = Prepared(QStringLiteral("UPDATE ShipmentBill SET CustomerName = ? WHERE ShipmentTypeID <> 3 AND CustomerID = ?"));
  int n = 0;
  for (auto _ : state) {
    const QString name = QStringLiteral("直改%1").arg(++n);
    Run(load, {RenamedPartner});
    MainDatabase().transaction();
    Run(partner, {name, RenamedPartner});
    Run(bills, {name, RenamedPartner});
    MainDatabase().commit();
  }
}
BENCHMARK(BM_RenamePartner_BareSql)->Unit(benchmark::kMillisecond);

// ---- The in-use test of a delete ----

const char* InUseSql =
    "SELECT EXISTS (SELECT 1 FROM StockBill WHERE ProviderID = ? AND IFNULL(StockTypeID, 0) NOT IN (3, 4)) "
    "OR EXISTS (SELECT 1 FROM ShipmentBill WHERE CustomerID = ? AND IFNULL(ShipmentTypeID, 0) NOT IN (3)) "
    "OR EXISTS (SELECT 1 FROM AccountReceivable WHERE CustomerID = ?) "
    "OR EXISTS (SELECT 1 FROM AccountPayable WHERE ProviderID = ?) "
    "OR EXISTS (SELECT 1 FROM MemberInfo WHERE CustomerID = ?)";

bool InUse(QSqlQuery& query, int id) {
  for (int i = 0; i < 5; ++i) query.addBindValue(id);
  query.exec();
  const bool used = query.next() && query.value(0).toInt();
  query.finish();
  return used;
}

// One test, as the delete of one partner runs it: the statement made, then run.
void BM_InUseTest(benchmark::State& state) {
  Fill();
  for (auto _ : state)
    if (IsProviderInUse(FreePartner)) state.SkipWithError("in use");
}
BENCHMARK(BM_InUseTest)->Unit(benchmark::kMicrosecond);

void BM_InUseTest_BareSql(benchmark::State& state) {
  Fill();
  for (auto _ : state) {
    QSqlQuery query = Prepared(QString::fromUtf8(InUseSql));
    if (InUse(query, FreePartner)) state.SkipWithError("in use");
  }
}
BENCHMARK(BM_InUseTest_BareSql)->Unit(benchmark::kMicrosecond);

// Deleting the 998 partners nothing refers to (9002..9999) in one run, each tested first; rolled
// back, so every iteration deletes the same rows.
constexpr int FirstFree = 9002;
constexpr int LastFree = 9999;

void BM_DeleteRun(benchmark::State& state) {
  Fill();
  QVector<int> ids;
  for (int id = FirstFree; id <= LastFree; ++id) ids.append(id);
  for (auto _ : state) {
    TransactionGuard outer;
    const PartnerDeleteOutcome outcome = DeletePartners(ids);
    if (outcome.deleted.size() != ids.size()) state.SkipWithError("not all deleted");
  }
}
BENCHMARK(BM_DeleteRun)->Unit(benchmark::kMillisecond);

void BM_DeleteRun_BareSql(benchmark::State& state) {
  Fill();
  QSqlQuery inUse = Prepared(QString::fromUtf8(InUseSql));
  QSqlQuery remove = Prepared(QStringLiteral("DELETE FROM CustomerInfo WHERE CustomerID = ?"));
  for (auto _ : state) {
    MainDatabase().transaction();
    for (int id = FirstFree; id <= LastFree; ++id) {
      if (InUse(inUse, id)) state.SkipWithError("in use");
      remove.addBindValue(id);
      remove.exec();
    }
    MainDatabase().rollback();
  }
}
BENCHMARK(BM_DeleteRun_BareSql)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  SetMessageHandler(WarnAndAccept);
  QCoreApplication app(argc, argv);
  return RunBenchmarks(argc, argv);
}
