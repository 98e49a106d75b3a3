#pragma once
// The Excel imports of bills, on the column-mapping scheme (core/controls/ExcelImport.h):
//  - the lines of the bill open in an editor (TBillLineImporter): each sheet row with a goods name
//    is one line, appended through the open bill;
//  - many bills at once (TBillsImporter): consecutive rows with the same paper number are one bill,
//    saved unposted with its lines and its total.
// Goods, units and rooms the rows name are found or made with the find-or-create helpers
// (core/bills/ImportLookups.h). Nothing is priced, converted, checked against stock or posted.

#include <QDate>
#include <QHash>
#include <QSet>
#include <optional>

#include "core/bills/ImportLookups.h"
#include "core/bills/OpenBill.h"
#include "core/controls/ExcelImport.h"

// A date cell ("yyyy-MM-dd") or a text "yyyy-M-d" or "yyyy/M/d", a time part after a blank
// ignored; anything else, the empty text included, gives today (Clock::Today()).
QDate StrToDateOrToday(const QString& text);

// The lines of one bill. One transaction per row: its master data and, on a stored bill, its line.
// A row that fails adds no line and leaves nothing it made.
class TBillLineImporter : public TExcelImporter {
 public:
  enum Field { GoodsName = 1, GoodCode, Spec, Model, UnitName, Amount, Price, StorageName, Remark };

  explicit TBillLineImporter(TOpenBill& bill) : bill_(bill) {}
  void SetCriteria(const TGoodsMatchCriteria& criteria) { criteria_ = criteria; }
  int LinesAdded() const { return added_; }

  QList<TImportField> Fields() const override;
  void BeginImport(const QVector<int>& mappedFields) override;
  void ImportRow(const TImportRow& row) override;
  void RowEnded(bool committed) override;
  void EndImport(int imported) override;
  // Each line reaches the open editor as its row is written, so each row is stored before the next.
  bool CommitsEachUnit() const override { return true; }

 private:
  TOpenBill& bill_;
  TGoodsMatchCriteria criteria_;
  std::optional<TImportLookups> lookups_;
  std::optional<TBillLine> pending_;  // a new bill's line, handed over once its row committed
  bool madeGoods_ = false;
  bool rowMadeGoods_ = false;
  bool rowAppended_ = false;  // a stored bill's line, written inside the row's transaction
  int added_ = 0;
};

// Many bills of one side. One unit of work per bill: its header, its lines, its total and the
// master data its rows make; a failure rolls that bill back whole and keeps the bills before it.
class TBillsImporter : public TExcelImporter {
 public:
  enum Field {
    KindName = 1, PaperCode, CounterpartName, BillDate, GoodsName, GoodCode, Spec, Model, UnitName, Amount, Price,
    StorageName, Remark
  };

  explicit TBillsImporter(TBillSide side) : side_(side) {}
  void SetCriteria(const TGoodsMatchCriteria& criteria) { criteria_ = criteria; }
  int BillsAdded() const { return billsAdded_; }

  QList<TImportField> Fields() const override;
  void BeginImport(const QVector<int>& mappedFields) override;
  bool UnitsSpanRows() const override { return true; }
  bool StartsUnit(const TImportRow& row) override;
  void ImportRow(const TImportRow& row) override;
  void EndUnit() override;
  void RowEnded(bool committed) override;
  void EndImport(int imported) override;

 private:
  bool IsOut() const { return side_ == TBillSide::StockOut; }
  int KindOf(const TImportRow& row) const;
  void StartBill(const TImportRow& row);
  int FindOrMake(QHash<QString, int>& cache, const QString& key, const std::function<int()>& make);
  QString NewBillCode(int kind);

  TBillSide side_;
  TGoodsMatchCriteria criteria_;
  std::optional<TImportLookups> lookups_;
  QList<QPair<QString, int>> kindNames_;  // the shown name of every kind, ascending
  QString addBillSql_, addLineSql_, totalSql_, codeTakenSql_;
  // Keys found or made during the import; the import stops at its first failure, so a key made
  // by a bill that rolled back is never used again.
  QHash<QString, int> goods_;
  // The last number drawn under each prefix by this import.
  QHash<QString, qint64> lastSerial_;

  bool starting_ = false;       // the row asked about begins a bill
  bool hasBill_ = false;        // a bill was begun (its paper number is paper_)
  QString paper_;
  qint64 billId_ = 0;
  bool billInUnit_ = false;     // the unit's transaction holds the bill billId_
  QSet<int> billRooms_;
  bool madeGoods_ = false;
  bool unitMadeGoods_ = false;
  int billsAdded_ = 0;
  int unitBills_ = 0;
};
