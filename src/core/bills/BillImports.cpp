/*
 * Imports spreadsheet rows either as lines of the bill open in an editor or as whole unposted
 * bills. TBillLineImporter resolves each row's goods and room through the lookups. On a stored
 * bill it appends the line inside the row's transaction and takes it back if that transaction
 * rolls back; on a new bill it holds the line until the row commits. TBillsImporter prepares its
 * side's statements in BeginImport and opens a bill whenever StartsUnit sees a new paper number.
 * It inserts one detail row per sheet row, and EndUnit writes the bill's total (and, on the
 * stock-in side, its room). Counts of bills and made goods reach the import's totals only in
 * RowEnded for a committed unit.
 */
#include "core/bills/BillImports.h"

#include <QRegularExpression>

#include "core/base/ChangeNotifier.h"
#include "core/base/Clock.h"
#include "core/base/Common.h"
#include "core/base/DirectQuery.h"
#include "core/base/Lookups.h"
#include "core/base/Storage.h"
#include "core/base/BillKinds.h"
#include "core/bills/BillNumbers.h"
#include "core/bills/StockImports.h"

namespace {

using Kind = ImportFieldKind;

// The caption of a field that differs between the sides.
QString SideText(TBillSide side, const char* out, const char* in) {
  // Both captions are UTF-8 literals; any side other than StockOut gets the stock-in caption.
  return QString::fromUtf8(side == TBillSide::StockOut ? out : in);
}

// A number cell's value, or 0 when empty.
double NumberOr0(const TImportRow& row, int field) {
  const QVariant value = row.Value(field);
  // An empty cell reads as null, so for example an empty Amount cell gives an amount of 0 rather
  // than failing.
  return value.isNull() ? 0.0 : value.toDouble();
}

// A null value that still carries the string type, so binding it stores NULL in a text column.
QVariant NullText() { return QVariant(QMetaType(QMetaType::QString)); }
QVariant TextOrNull(const QString& text) { return text.isEmpty() ? NullText() : QVariant(text); }

}  // namespace

QDate StrToDateOrToday(const QString& text) {
  // The backreference \2 makes both separators the same, so a text that mixes '-' and '/' does not
  // match and gives today.
  static const QRegularExpression pattern(QStringLiteral("^(\\d{4})([-/])(\\d{1,2})\\2(\\d{1,2})(?:\\s.*)?$"));
  const QRegularExpressionMatch match = pattern.match(text.trimmed());
  if (match.hasMatch()) {
    const QDate date(match.captured(1).toInt(), match.captured(3).toInt(), match.captured(4).toInt());
    // QDate rejects impossible parts, so for example a month of 13 builds an invalid date and
    // falls through to today.
    if (date.isValid()) return date;
  }
  return Clock::Today();
}

// ---- The lines of one bill ----

QList<TImportField> TBillLineImporter::Fields() const {
  const TBillSide side = bill_.Side();
  // The goods fields 1 to 5 are those of the stock imports.
  static_assert(int(GoodsName) == int(TGoodsRowImporter::GoodsName) && int(UnitName) == int(TGoodsRowImporter::UnitName));
  return TGoodsRowImporter::GoodsFields() << QList<TImportField>{
      {Amount, QStringLiteral("Amount"), SideText(side, "出库数量", "数量"), Kind::Number, 0},
      {Price, QStringLiteral("Price"), QStringLiteral("单价"), Kind::Money, 0},
      {StorageName, QStringLiteral("StorageName"), SideText(side, "出货仓库", "收入仓库"), Kind::Text, 120},
      {Remark, QStringLiteral("Remark"), QStringLiteral("备注"), Kind::Text, 255},
  };
}

void TBillLineImporter::BeginImport(const QVector<int>&) {
  // Each import gets fresh lookups, and EndImport drops them.
  lookups_.emplace();
  added_ = 0;
  madeGoods_ = false;
}

void TBillLineImporter::ImportRow(const TImportRow& row) {
  // The row state is cleared first, so a blank row that returns early leaves nothing for RowEnded
  // to count or take back.
  rowMadeGoods_ = false;
  rowAppended_ = false;
  pending_.reset();
  if (IsBlankImportText(row.Text(GoodsName))) return;
  TBillLine line;
  line.goodsId = lookups_->GetGoodsID({row.Text(GoodsName), row.Text(GoodCode), row.Text(Spec), row.Text(Model), row.Text(UnitName)},
                                      criteria_, {}, &rowMadeGoods_);
  line.storageId = lookups_->GetStorageID(row.Text(StorageName));
  line.amount = NumberOr0(row, Amount);
  line.unitPrice = NumberOr0(row, Price);
  line.remark = row.Text(Remark);
  // The names shown are the resolved goods' own, which the bill looks up.
  if (bill_.Mode() == TBillEditMode::Edit) {
    bill_.AppendLines({line});  // joins the row's transaction
    rowAppended_ = true;
  } else {
    pending_ = line;
  }
}

void TBillLineImporter::RowEnded(bool committed) {
  if (committed) {
    // Goods made by a row count only once the row commits; a rolled-back row leaves no goods
    // behind.
    if (rowMadeGoods_) madeGoods_ = true;
    if (rowAppended_) ++added_;
    if (pending_) {
      // A new bill's line reaches the editor only here, so a failed row never adds to it.
      bill_.AppendLines({*pending_});
      ++added_;
    }
  } else if (rowAppended_) {
    // The row's line went with its transaction: the editor must not keep it.
    bill_.TakeBackAppendedLines();
  }
  pending_.reset();
  rowMadeGoods_ = false;
  rowAppended_ = false;
}

void TBillLineImporter::EndImport(int) {
  lookups_.reset();
  // One goods announcement per import, sent only when some committed row created goods.
  if (madeGoods_) AnnounceChange(ChangeKind::Goods);
}

// ---- Many bills ----

QList<TImportField> TBillsImporter::Fields() const {
  return {
      {KindName, IsOut() ? QStringLiteral("ShipmentTypeName") : QStringLiteral("StockTypeName"), SideText(side_, "出库方式", "入库方式"),
       Kind::Text, 0},
      {PaperCode, QStringLiteral("PaperCode"), QStringLiteral("原始单号"), Kind::Text, 50},
      {CounterpartName, QStringLiteral("CustomerName"), SideText(side_, "单位或部门名称", "供应商或部门名称"), Kind::Text, 120},
      {BillDate, IsOut() ? QStringLiteral("ShipmentDate") : QStringLiteral("StockDate"), SideText(side_, "出库日期", "入库日期"),
       Kind::Text, 0},
      {GoodsName, QStringLiteral("GoodsName"), QStringLiteral("商品名称"), Kind::Text, 120},
      {GoodCode, QStringLiteral("GoodCode"), QStringLiteral("商品编码"), Kind::Text, 50},
      {Spec, QStringLiteral("Spec"), QStringLiteral("商品规格"), Kind::Text, 120},
      {Model, QStringLiteral("Model"), QStringLiteral("商品型号"), Kind::Text, 120},
      {UnitName, QStringLiteral("UnitName"), QStringLiteral("单位"), Kind::Text, 50},
      {Amount, QStringLiteral("Amount"), QStringLiteral("数量"), Kind::Number, 0},
      {Price, QStringLiteral("Price"), QStringLiteral("单价"), Kind::Money, 0},
      {StorageName, QStringLiteral("StorageName"), SideText(side_, "出货仓库", "收入仓库"), Kind::Text, 120},
      {Remark, QStringLiteral("Remark"), QStringLiteral("备注"), Kind::Text, 255},
  };
}

void TBillsImporter::BeginImport(const QVector<int>&) {
  lookups_.emplace();
  goods_.clear();
  lastSerial_.clear();
  // NewBillCode uses this to test whether a candidate number is already stored on this side.
  codeTakenSql_ = IsOut() ? QStringLiteral("SELECT 1 FROM ShipmentBill WHERE ShipmentBillCode = ? LIMIT 1")
                          : QStringLiteral("SELECT 1 FROM StockBill WHERE StockBillCode = ? LIMIT 1");
  kindNames_.clear();
  const int first = IsOut() ? FirstShipmentBillKind : FirstStockBillKind;
  const int last = IsOut() ? LastShipmentBillKind : LastStockBillKind;
  // The list is built in ascending kind order. KindOf keeps the last name that matches, so when
  // two kinds share a shown name the higher kind wins.
  for (int kind = first; kind <= last; ++kind)
    kindNames_.append({IsOut() ? ShipmentBillKindName(kind) : StockBillKindName(kind), kind});

  if (IsOut()) {
    addBillSql_ = QStringLiteral(
        "INSERT INTO ShipmentBill (PaperCode, UserID, CustomerID, CustomerName, ShipmentDate, ShipmentTypeID, IsSent, "
        "ShipmentBillCode) VALUES (?, ?, ?, ?, ?, ?, 0, ?)");
    addLineSql_ = QStringLiteral(
        "INSERT INTO ShipmentDetail (ShipmentBillID, GoodsID, Amount, UnitPrice, StorageID, Remark) VALUES (?, ?, ?, ?, ?, ?)");
    // The total before a discount is the same sum, so the editor keeps the amount due following
    // the lines when the bill is opened and changed.
    totalSql_ = QStringLiteral(
        "UPDATE ShipmentBill SET (ShouldReceive, OriginalPrice) = (SELECT Total, Total FROM "
        "(SELECT ROUND(COALESCE(SUM(Amount * UnitPrice), 0), 4) AS Total FROM ShipmentDetail WHERE ShipmentBillID = ?)) "
        "WHERE ShipmentBillID = ?");
  } else {
    addBillSql_ = QStringLiteral(
        "INSERT INTO StockBill (PaperCode, UserID, ProviderID, StockDate, StockTypeID, IsSent, StockBillCode) "
        "VALUES (?, ?, ?, ?, ?, 0, ?)");
    addLineSql_ = QStringLiteral(
        "INSERT INTO StockDetail (StockBillID, GoodsID, Amount, UnitPrice, StorageID, Remark) VALUES (?, ?, ?, ?, ?, ?)");
    // Stock-in sets only ShouldPay, to the same rounded sum of amount times unit price over the
    // bill's lines, or 0 when it has none.
    totalSql_ = QStringLiteral(
        "UPDATE StockBill SET ShouldPay = (SELECT ROUND(COALESCE(SUM(Amount * UnitPrice), 0), 4) FROM StockDetail "
        "WHERE StockBillID = ?) WHERE StockBillID = ?");
  }
  // Statements that do not prepare stop the import before its first row.
  for (const QString* sql : {&codeTakenSql_, &addBillSql_, &addLineSql_, &totalSql_}) DirectQuery::Cached(*sql);
  // The per-import bill state is reset so that a second import on the same object starts without a
  // current bill.
  hasBill_ = false;
  billInUnit_ = false;
  billsAdded_ = 0;
  unitBills_ = 0;
  madeGoods_ = false;
}

bool TBillsImporter::StartsUnit(const TImportRow& row) {
  // A row without a goods name neither begins nor ends a bill.
  starting_ = !IsBlankImportText(row.Text(GoodsName)) && (!hasBill_ || row.Text(PaperCode) != paper_);
  return starting_;
}

int TBillsImporter::KindOf(const TImportRow& row) const {
  const QString text = row.Text(KindName);
  int found = 0;
  // Kind names match case-insensitively; found stays 0 when none matches, and the row is failed
  // with at most 50 characters of its text.
  for (const auto& [name, kind] : kindNames_)
    if (name.compare(text, Qt::CaseInsensitive) == 0) found = kind;
  if (!found)
    row.Fail(KindName, QStringLiteral("没有名为“%1”的%2").arg(text.left(50), SideText(side_, "出库方式", "入库方式")));
  return found;
}

void TBillsImporter::StartBill(const TImportRow& row) {
  const int kind = KindOf(row);
  const TBillKindInfo& info = IsOut() ? ShipmentBillKindInfo(kind) : StockBillKindInfo(kind);
  const QString counterpart = row.Text(CounterpartName);
  int counterpartId = 0;
  QString counterpartName = counterpart;
  DirectQuery& find = DirectQuery::Cached(
      info.CounterpartIsDepartment()
          ? QStringLiteral("SELECT DeptID, DeptName FROM DeptInfo WHERE DeptName = ? ORDER BY DeptID DESC LIMIT 1")
          : QStringLiteral("SELECT CustomerID FROM CustomerInfo WHERE CustomerName = ? ORDER BY CustomerID DESC LIMIT 1"));
  // Matching is by exact name, and the largest key wins among duplicates. A null cell is bound as
  // an empty string. With no match the key stays 0 and the typed name is kept.
  find.Bind(0, counterpart.isNull() ? QStringLiteral("") : counterpart);
  if (find.Next()) {
    counterpartId = static_cast<int>(find.Int(0));
    // For a department the stored name replaces the typed one; a partner's name stays as typed.
    if (info.CounterpartIsDepartment()) counterpartName = find.Text(1);
  }
  find.Reset();

  const QDate date = StrToDateOrToday(row.Text(BillDate));
  // Drawn inside the bill's transaction, after the bills before it were stored.
  const QString code = NewBillCode(kind);
  DirectQuery& addBill = DirectQuery::Cached(addBillSql_);
  int at = 0;
  addBill.Bind(at++, row.Text(PaperCode));
  addBill.Bind(at++, UserID);
  addBill.Bind(at++, counterpartId);
  // Only the stock-out table has a CustomerName column, so the remaining placeholders shift by one
  // on that side.
  if (IsOut()) addBill.Bind(at++, TextOrNull(counterpartName));
  addBill.Bind(at++, DateToDb(date));
  addBill.Bind(at++, kind);
  addBill.Bind(at++, code);
  addBill.Exec();
  billId_ = addBill.LastInsertId();
  paper_ = row.Text(PaperCode);
  hasBill_ = true;
  billInUnit_ = true;
  // Rooms are collected per bill for the stock-in header that EndUnit writes.
  billRooms_.clear();
  // Counted per unit, so that RowEnded adds it to billsAdded_ only after a commit.
  ++unitBills_;
}

int TBillsImporter::FindOrMake(QHash<QString, int>& cache, const QString& key, const std::function<int()>& make) {
  const auto found = cache.constFind(key);
  // Each distinct key calls make at most once per import; later rows reuse the cached key.
  if (found != cache.constEnd()) return *found;
  const int id = make();
  cache.insert(key, id);
  return id;
}

QString TBillsImporter::NewBillCode(int kind) {
  // The number rule looks at every number of the day under the prefix. The bills of one import
  // follow one another, so after its first bill of a prefix the next serial is one more than the
  // last it drew, unless another program stored that number meanwhile: then the rule runs again.
  const QDate today = Clock::Today();
  const QString prefix = IsOut() ? ShipmentBillCodePrefix(kind, today) : StockBillCodePrefix(kind, today);
  const auto last = lastSerial_.constFind(prefix);
  if (last != lastSerial_.constEnd()) {
    // For example, when the last serial drawn under the prefix was 41, the candidate is the prefix
    // followed by 000042.
    const QString candidate = prefix + QStringLiteral("%1").arg(*last + 1, 6, 10, QLatin1Char('0'));
    DirectQuery& codeTaken = DirectQuery::Cached(codeTakenSql_);
    codeTaken.Bind(0, candidate);
    const bool taken = codeTaken.Next();
    codeTaken.Reset();
    if (!taken) {
      lastSerial_[prefix] = *last + 1;
      return candidate;
    }
  }
  const QString code = NextDocumentCode(IsOut() ? TCodeSeries::ShipmentBill : TCodeSeries::StockBill, prefix);
  // The serial is the digits after the prefix, so the next bill under that prefix tries one more.
  lastSerial_[prefix] = code.mid(prefix.size()).toLongLong();
  return code;
}

void TBillsImporter::ImportRow(const TImportRow& row) {
  if (IsBlankImportText(row.Text(GoodsName))) return;
  if (starting_) StartBill(row);
  const TImportGoodsText goods{row.Text(GoodsName), row.Text(GoodCode), row.Text(Spec), row.Text(Model), row.Text(UnitName)};
  const QChar separator(0x1f);
  // The unit-separator character keeps fields apart, so "ab"+"c" and "a"+"bc" give different keys.
  const QString goodsKey = QStringList{goods.goodsName, goods.goodCode, goods.spec, goods.model, goods.unitName}.join(separator);
  const int goodsId = FindOrMake(goods_, goodsKey, [&] {
    bool created = false;
    const int id = lookups_->GetGoodsID(goods, criteria_, {}, &created);
    // Only goods created inside this unit mark it, and RowEnded promotes the mark on commit.
    if (created) unitMadeGoods_ = true;
    return id;
  });
  const QString roomName = row.Text(StorageName);
  const int roomId = lookups_->GetStorageID(roomName);
  const QVariant amount = row.Value(Amount);
  const QVariant price = row.Value(Price);
  // An empty cell binds NULL.
  DirectQuery::Cached(addLineSql_)
      .Bind(0, billId_)
      .Bind(1, goodsId)
      .Bind(2, amount)
      .Bind(3, price)
      .Bind(4, roomId)
      .Bind(5, row.Value(Remark))
      .Exec();
  billRooms_.insert(roomId);
}

void TBillsImporter::EndUnit() {
  // A unit without a bill, such as one made only of blank-goods rows, has no total to write.
  if (!billInUnit_) return;
  // The bill's key fills both placeholders: one for the sum of its lines and one for the row to
  // update.
  DirectQuery::Cached(totalSql_).Bind(0, billId_).Bind(1, billId_).Exec();
  if (!IsOut()) {
    // The room the lines share, else "多个仓库", so that saving it in the editor keeps each line's.
    DirectQuery::Cached(QStringLiteral("UPDATE StockBill SET StorageID = ? WHERE StockBillID = ?"))
        .Bind(0, billRooms_.size() == 1 ? *billRooms_.constBegin() : SeveralRoomsKey)
        .Bind(1, billId_)
        .Exec();
  }
  AnnounceChange(ChangeKind::Bills);
}

void TBillsImporter::RowEnded(bool committed) {
  if (committed) {
    // Bills of a rolled-back unit are never counted.
    billsAdded_ += unitBills_;
    if (unitMadeGoods_) madeGoods_ = true;
  }
  unitBills_ = 0;
  unitMadeGoods_ = false;
  // Cleared so that EndUnit writes no total for a later unit that begins no bill.
  billInUnit_ = false;
}

void TBillsImporter::EndImport(int) {
  lookups_.reset();
  // Goods are announced once at the end, and only when a committed unit created some.
  if (madeGoods_) AnnounceChange(ChangeKind::Goods);
}
