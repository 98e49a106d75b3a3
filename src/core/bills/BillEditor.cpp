/*
 * Edits one bill of either side, stock-out (ShipmentBill with ShipmentDetail lines) or stock-in
 * (StockBill with StockDetail lines), steered by a static TBillSideInfo that names the side's
 * tables, columns and messages. TBillEditor keeps the header as an EditRecord and the lines in
 * memory. In Add mode nothing is stored until Save or Post. In Edit mode every line change goes
 * through CommitLines, which writes the line and the header's totals columns in one transaction
 * and undoes the in-memory change when writing fails. Save and Post run Check, write header and
 * new lines in one transaction, then AdoptWritten switches the editor to Edit mode with the stored
 * keys; Post also calls the service's posting inside that transaction.
 */
#include "core/bills/BillEditor.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>
#include <optional>

#include "core/base/ChangeNotifier.h"
#include "core/base/Clock.h"
#include "core/base/CommandGuard.h"
#include "core/base/Common.h"
#include "core/base/IniKeys.h"
#include "core/base/Lookups.h"
#include "core/base/MessageService.h"
#include "core/base/Storage.h"
#include "core/base/WaitCursor.h"
#include "core/base/BillKinds.h"
#include "core/bills/BillNumbers.h"
#include "core/bills/BillService.h"
#include "core/bills/LineRules.h"

namespace {

bool IsStockOut(const TBillSideInfo& side) { return side.side == TBillSide::StockOut; }

const TBillKindInfo& KindInfo(const TBillSideInfo& side, int kind) {
  return IsStockOut(side) ? ShipmentBillKindInfo(kind) : StockBillKindInfo(kind);
}

// Empty text and room 0 are written as NULL, not as '' or 0.
QVariant TextValue(const QString& text) { return text.isEmpty() ? QVariant() : QVariant(text); }
QVariant RoomValue(int storageId) { return storageId != 0 ? QVariant(storageId) : QVariant(); }
// A null or invalid price stays NULL in the table instead of becoming 0; any other value is
// rounded to currency.
QVariant CurrencyValue(const QVariant& value) {
  return value.isNull() || !value.isValid() ? QVariant() : QVariant(RoundCurrency(value.toDouble()));
}
// Accepts either a QDate or a value in the stored form (read back through DbToDate) and always
// writes the stored form, NULL for a missing date.
QVariant DateValue(const QVariant& value) {
  if (value.isNull() || !value.isValid()) return {};
  const QDate date = value.typeId() == QMetaType::QDate ? value.toDate() : DbToDate(value);
  return DateToDb(date);
}

// Two nulls are equal and a null never equals a number; numbers compare through IsZeroAmount, so
// rounding noise is not taken for a change.
bool SameNumber(const QVariant& a, const QVariant& b) {
  if (a.isNull() != b.isNull()) return false;
  return a.isNull() || IsZeroAmount(a.toDouble() - b.toDouble());
}

// The line columns of each side, in the order the statements below bind them.
const char* ShipmentLineInsert =
    "INSERT INTO ShipmentDetail (ShipmentBillID, GoodsID, Amount, StockPrice, UnitPrice, DeliverPrice, "
    "OtherCharge, Title, Remark, StorageID, IsPrint) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
const char* StockLineInsert =
    "INSERT INTO StockDetail (StockBillID, GoodsID, Amount, UnitPrice, ProduceDate, PeriodOfValidity, StorageID, "
    "Remark) VALUES (?, ?, ?, ?, ?, ?, ?, ?)";
const char* ShipmentLineUpdate =
    "UPDATE ShipmentDetail SET GoodsID = ?, Amount = ?, StockPrice = ?, UnitPrice = ?, DeliverPrice = ?, "
    "OtherCharge = ?, Title = ?, Remark = ?, StorageID = ?, IsPrint = ? WHERE DetailID = ?";
const char* StockLineUpdate =
    "UPDATE StockDetail SET GoodsID = ?, Amount = ?, UnitPrice = ?, ProduceDate = ?, PeriodOfValidity = ?, "
    "StorageID = ?, Remark = ? WHERE DetailID = ?";

// The values after the bill id of an insert, or before the DetailID of an update, in the
// statements' column order: 10 for stock-out, 7 for stock-in. The room is a separate argument so
// that InsertLines can put the header's room in place of the line's.
QVariantList LineValues(const TBillSideInfo& side, const TBillEditLine& line, int room) {
  if (IsStockOut(side))
    return {line.goodsId,
            RoundCurrency(line.amount),
            CurrencyValue(line.stockPrice),
            RoundCurrency(line.unitPrice),
            CurrencyValue(line.deliverPrice),
            CurrencyValue(line.otherCharge),
            TextValue(line.title),
            TextValue(line.remark),
            RoomValue(room),
            line.isPrint};
  return {line.goodsId,          RoundCurrency(line.amount),     RoundCurrency(line.unitPrice),
          DateValue(line.produceDate), DateValue(line.periodOfValidity), RoomValue(room),
          TextValue(line.remark)};
}

// Changes that a posted bill still takes: the delivery columns of a stock-out line.
bool OnlyDeliveryChanged(const TBillEditLine& was, const TBillEditLine& now) {
  // deliverPrice, otherCharge and title are the fields left out, so only they (and the display
  // names) may differ on a posted bill; amount and unit price compare within IsZeroAmount,
  // stockPrice through SameNumber.
  return was.goodsId == now.goodsId && was.storageId == now.storageId && IsZeroAmount(was.amount - now.amount) &&
         IsZeroAmount(was.unitPrice - now.unitPrice) && was.remark == now.remark &&
         SameNumber(was.stockPrice, now.stockPrice) && was.produceDate == now.produceDate &&
         was.periodOfValidity == now.periodOfValidity && was.isPrint == now.isPrint;
}

// The header's first column list is what EditRecord loads and saves. The counterpart is CustomerID
// plus a typed CustomerName, and totalsColumns are the columns CommitLines writes when a stored
// bill's lines change.
TBillSideInfo MakeShipmentSide() {
  TBillSideInfo s;
  s.side = TBillSide::StockOut;
  s.header = EditTable{QStringLiteral("ShipmentBill"),
                       QStringLiteral("ShipmentBillID"),
                       {"ShipmentBillCode", "ShipmentTypeID", "ShipmentDate", "UserID", "CustomerID", "CustomerName",
                        "PaperCode", "Receiver", "AccountID", "ShouldReceive", "RealReceive", "OriginalPrice", "Rebate",
                        "Manager", "Director", "FinanceStaff", "BookKeeper", "StoreKeeper", "Remark", "IsSent",
                        "IsCancelUpdate"},
                       {"ShouldReceive", "RealReceive", "OriginalPrice"},
                       QStringLiteral("出库单不存在!")};
  s.codeColumn = QStringLiteral("ShipmentBillCode");
  s.kindColumn = QStringLiteral("ShipmentTypeID");
  s.dateColumn = QStringLiteral("ShipmentDate");
  s.counterpartColumn = QStringLiteral("CustomerID");
  s.counterpartNameColumn = QStringLiteral("CustomerName");
  s.dueColumn = QStringLiteral("ShouldReceive");
  s.paidColumn = QStringLiteral("RealReceive");
  s.cancelColumn = QStringLiteral("IsCancelUpdate");
  s.totalsColumns = QStringList{"OriginalPrice", "ShouldReceive", "Rebate"};
  s.lineTable = QStringLiteral("ShipmentDetail");
  s.noLinesMessage = QStringLiteral("请输入出库商品");
  s.overpaidQuestion = QStringLiteral("实收款大于了应收款，请确认是否继续保存？");
  s.noAccountMessage = QString::fromUtf8(StockOutNoAccountMessage);
  s.postQuestion = QStringLiteral("您确信出库吗?");
  s.postedMessage = QStringLiteral("出库成功");
  return s;
}

// No counterpartNameColumn here, so SetCounterpart writes only ProviderID, CounterpartName returns
// empty and ResolveCounterpart does nothing; the only totals column is ShouldPay.
TBillSideInfo MakeStockSide() {
  TBillSideInfo s;
  s.side = TBillSide::StockIn;
  s.header = EditTable{QStringLiteral("StockBill"),
                       QStringLiteral("StockBillID"),
                       {"StockBillCode", "StockTypeID", "StockDate", "AddDate", "UserID", "ProviderID", "StorageID",
                        "PaperCode", "AccountID", "ShouldPay", "RealPay", "Manager", "Director", "FinanceStaff",
                        "BookKeeper", "StoreKeeper", "Remark", "IsSent", "IsCancelImport"},
                       {"ShouldPay", "RealPay"},
                       QStringLiteral("入库单不存在!")};
  s.codeColumn = QStringLiteral("StockBillCode");
  s.kindColumn = QStringLiteral("StockTypeID");
  s.dateColumn = QStringLiteral("StockDate");
  s.counterpartColumn = QStringLiteral("ProviderID");
  s.dueColumn = QStringLiteral("ShouldPay");
  s.paidColumn = QStringLiteral("RealPay");
  s.cancelColumn = QStringLiteral("IsCancelImport");
  s.totalsColumns = QStringList{"ShouldPay"};
  s.lineTable = QStringLiteral("StockDetail");
  s.noLinesMessage = QStringLiteral("请输入入库商品");
  s.overpaidQuestion = QStringLiteral("实付款大于了应付款，请确认是否继续保存？");
  s.noAccountMessage = QString::fromUtf8(StockInNoAccountMessage);
  s.postQuestion = QStringLiteral("您确信入库吗?数据入库后将不能再修改");
  s.postedMessage = QStringLiteral("入库成功");
  return s;
}

}  // namespace

// Built once, on the first call; editors keep a pointer to this object, which lives until the
// program ends.
const TBillSideInfo& ShipmentSide() {
  static const TBillSideInfo side = MakeShipmentSide();
  return side;
}

const TBillSideInfo& StockSide() {
  static const TBillSideInfo side = MakeStockSide();
  return side;
}

TBillTotals BillTotalsRule(TBillSide side, double linesTotal, const TBillTotals& current, const QVariant& rebate) {
  const double total = RoundCurrency(linesTotal);
  TBillTotals next = current;
  if (side == TBillSide::StockIn) {
    next.due = total;
    return next;
  }
  const double rate = rebate.isNull() ? 0 : rebate.toDouble();
  next.originalPrice = total;
  // A discount keeps applying to the new total, also once the lines summed to 0 (where the amount
  // due and the total meet); without one, a hand-set amount due stays.
  if (rate > 0)
    next.due = RoundCurrency(total * rate * 0.01);
  else if (IsZeroAmount(current.due - current.originalPrice))
    next.due = total;
  return next;
}

// ---- The bill ----

TBillEditor::TBillEditor(const TBillSideInfo& side, TBillService* service)
    : side_(&side), service_(service), header_(side.header) {}

// Draws a new code from the kind's number series and stamps today's date, the current UserID and
// IsSent 0. nextMemoryKey_ is not reset, so memory keys keep falling across bills.
void TBillEditor::StartNew(int kind) {
  KindInfo(*side_, kind);  // raises for an unknown kind
  EditRecord header(side_->header);
  const QString code = IsStockOut(*side_) ? NewShipmentBillCode(kind) : NewStockBillCode(kind);
  header.SetValue(side_->codeColumn, code);
  header.SetValue(side_->kindColumn, kind);
  header.SetValue(side_->dateColumn, Clock::Today());
  if (!IsStockOut(*side_)) header.SetValue(QStringLiteral("AddDate"), Clock::Today());
  header.SetValue(QStringLiteral("UserID"), UserID);
  header.SetValue(QStringLiteral("IsSent"), 0);
  kind_ = kind;
  header_ = header;
  mode_ = TBillEditMode::Add;
  billId_ = 0;
  lines_.clear();
  current_ = 0;
  joinedAppend_.reset();
}

// Same kind as the bill just finished, with the account explicitly set to 0.
void TBillEditor::StartNext() {
  StartNew(kind_);
  header_.SetValue(QStringLiteral("AccountID"), 0);
}

// The stored kind wins when it is positive; the caller's kind is only the fallback. The header is
// loaded before the lines, whose query uses billId_.
void TBillEditor::Open(int kind, qint64 billId) {
  EditRecord header(side_->header);
  header.Load(static_cast<int>(billId));
  const int storedKind = header.Value(side_->kindColumn).toInt();
  kind_ = storedKind > 0 ? storedKind : kind;
  header_ = header;
  billId_ = billId;
  mode_ = TBillEditMode::Edit;
  LoadLines();
}

// Only a change of Rebate (in any letter case) recomputes due at once; other columns leave the
// totals as they are.
void TBillEditor::SetHeaderValue(const QString& column, const QVariant& value) {
  header_.SetValue(column, value);
  if (column.compare(QStringLiteral("Rebate"), Qt::CaseInsensitive) == 0) ApplyTotals();
}

void TBillEditor::SetCounterpart(int id, const QString& name) {
  header_.SetValue(side_->counterpartColumn, id);
  if (!side_->counterpartNameColumn.isEmpty()) header_.SetValue(side_->counterpartNameColumn, name);
}

// Retyping the same name keeps the chosen id. A different name clears the id, so
// ResolveCounterpart looks the name up again at save.
void TBillEditor::SetTypedCounterpartName(const QString& name) {
  if (side_->counterpartNameColumn.isEmpty()) return;
  if (header_.Value(side_->counterpartNameColumn).toString() == name) return;
  header_.SetValue(side_->counterpartNameColumn, name);
  header_.SetValue(side_->counterpartColumn, QVariant());
}

bool TBillEditor::IsPosted() const { return IsOne(header_.Value(QStringLiteral("IsSent"))); }

int TBillEditor::CounterpartID() const { return header_.Value(side_->counterpartColumn).toInt(); }

QString TBillEditor::CounterpartName() const {
  if (side_->counterpartNameColumn.isEmpty()) return {};
  return header_.Value(side_->counterpartNameColumn).toString();
}

// Clamped to [0, size - 1], and 0 when there are no lines.
void TBillEditor::SetCurrentLine(int row) { current_ = std::clamp(row, 0, std::max(0, int(lines_.size()) - 1)); }

namespace {

// Unrounded sum; BillTotalsRule rounds it.
double TotalOf(const QVector<TBillEditLine>& lines) {
  double total = 0;
  for (const TBillEditLine& line : lines) total += line.TotalPrice();
  return total;
}

}  // namespace

double TBillEditor::LinesTotal() const { return TotalOf(lines_); }

void TBillEditor::ApplyTotals() { ApplyTotals(header_, lines_); }

// A posted header is left alone, so delivery edits on a posted bill never move its totals. Reads
// the current due (and OriginalPrice on stock-out), applies the rule and writes the results back
// into the given record.
void TBillEditor::ApplyTotals(EditRecord& header, const QVector<TBillEditLine>& lines) const {
  if (IsOne(header.Value(QStringLiteral("IsSent")))) return;
  const bool out = IsStockOut(*side_);
  TBillTotals current;
  current.due = header.Value(side_->dueColumn).toDouble();
  if (out) current.originalPrice = header.Value(QStringLiteral("OriginalPrice")).toDouble();
  const TBillTotals next =
      BillTotalsRule(side_->side, TotalOf(lines), current, out ? header.Value(QStringLiteral("Rebate")) : QVariant());
  header.SetValue(side_->dueColumn, next.due);
  if (out) header.SetValue(QStringLiteral("OriginalPrice"), next.originalPrice);
}

// Order: change memory, compute totals on a header copy, then (Edit mode only) write lines and
// totals columns in one transaction. A failure runs undo and rethrows, leaving header_ untouched;
// header_ takes the new totals only after success. Add mode writes nothing and announces nothing.
// joinedAppend_ is cleared first, so any later change ends a pending take-back.
void TBillEditor::CommitLines(const std::function<void()>& change, const std::function<void()>& undo,
                              const std::function<void()>& write) {
  joinedAppend_.reset();
  // The lines change in place (a copy per change would make an import of many lines quadratic).
  change();
  EditRecord header = header_;
  ApplyTotals(header, lines_);
  if (mode_ == TBillEditMode::Edit) {
    try {
      // Only the totals: the header's other edits still wait for a save (closing drops them).
      TransactionGuard guard;
      write();
      header.SaveColumns(side_->totalsColumns);
      guard.CommitOrThrow();
    } catch (...) {
      undo();
      throw;
    }
    AnnounceChange(ChangeKind::Bills);
  }
  header_ = header;
}

// ---- Lines ----

void TBillEditor::LoadLines() {
  const bool out = IsStockOut(*side_);
  // Columns 0 to 13 are shared and the side-specific ones start at 14. GoodsUnit is joined twice,
  // for the base and the sub unit. LEFT JOINs load a line whose goods or room row is gone, with
  // empty names. Lines come in DetailID order.
  const QString sql =
      QStringLiteral(
          "SELECT D.DetailID, D.GoodsID, G.GoodsName, G.GoodCode, G.Spec, G.Model, U.GoodsUnitName, "
          "S.GoodsUnitName, G.SubUnitRate, D.StorageID, R.StorageName, D.Amount, D.UnitPrice, D.Remark, %1 "
          "FROM %2 D LEFT JOIN GoodsInfo G ON G.GoodsID = D.GoodsID "
          "LEFT JOIN GoodsUnit U ON U.GoodsUnitID = G.GoodsUnitID LEFT JOIN GoodsUnit S ON S.GoodsUnitID = G.SubUnitID "
          "LEFT JOIN StorageInfo R ON R.StorageID = D.StorageID WHERE D.%3 = ? ORDER BY D.DetailID")
          .arg(out ? QStringLiteral("D.StockPrice, D.DeliverPrice, D.OtherCharge, D.Title, D.IsPrint")
                   : QStringLiteral("D.ProduceDate, D.PeriodOfValidity"),
               side_->lineTable, side_->header.keyColumn);
  QSqlQuery query = ExecSql(sql, {billId_});
  QVector<TBillEditLine> lines;
  while (query.next()) {
    TBillEditLine line;
    line.lineKey = query.value(0).toLongLong();
    line.goodsId = query.value(1).toInt();
    line.goodsName = query.value(2).toString();
    line.goodCode = query.value(3).toString();
    line.spec = query.value(4).toString();
    line.model = query.value(5).toString();
    line.goodsUnitName = query.value(6).toString();
    line.subUnitName = query.value(7).toString();
    line.subUnitRate = query.value(8).toDouble();
    line.storageId = query.value(9).toInt();
    line.storageName = query.value(10).toString();
    line.amount = query.value(11).toDouble();
    line.unitPrice = query.value(12).toDouble();
    line.remark = query.value(13).toString();
    if (out) {
      // Kept as QVariant so NULL stays distinct from 0 and is written back as NULL by
      // CurrencyValue.
      line.stockPrice = query.value(14);
      line.deliverPrice = query.value(15);
      line.otherCharge = query.value(16);
      line.title = query.value(17).toString();
      line.isPrint = query.value(18);
    } else {
      // Stored dates become QDate values; NULL stays null.
      line.produceDate = query.isNull(14) ? QVariant() : QVariant(DbToDate(query.value(14)));
      line.periodOfValidity = query.isNull(15) ? QVariant() : QVariant(DbToDate(query.value(15)));
    }
    lines.append(line);
  }
  lines_ = lines;
  current_ = 0;
  joinedAppend_.reset();
}

// Linear search; keys are stored DetailIDs, or negative memory keys before a new bill is saved. -1
// when no line has the key.
int TBillEditor::RowOfKey(qint64 lineKey) const {
  for (int i = 0; i < lines_.size(); ++i)
    if (lines_[i].lineKey == lineKey) return i;
  return -1;
}

// Fills only names that are empty and whose id is positive. Each query is prepared at most once
// per call and reused for every line; finish() frees the result before the next bind. A goods or
// room no longer found leaves its names empty.
void TBillEditor::FillLineNames(QVector<TBillEditLine>& lines) const {
  std::optional<QSqlQuery> goods;
  std::optional<QSqlQuery> room;
  for (TBillEditLine& line : lines) {
    if (line.goodsName.isEmpty() && line.goodsId > 0) {
      if (!goods)
        goods = PrepareQuery(QStringLiteral(
            "SELECT G.GoodsName, G.GoodCode, G.Spec, G.Model, U.GoodsUnitName, S.GoodsUnitName, G.SubUnitRate "
            "FROM GoodsInfo G LEFT JOIN GoodsUnit U ON U.GoodsUnitID = G.GoodsUnitID "
            "LEFT JOIN GoodsUnit S ON S.GoodsUnitID = G.SubUnitID WHERE G.GoodsID = ?"));
      goods->bindValue(0, line.goodsId);
      ExecQuery(*goods);
      if (goods->next()) {
        line.goodsName = goods->value(0).toString();
        line.goodCode = goods->value(1).toString();
        line.spec = goods->value(2).toString();
        line.model = goods->value(3).toString();
        line.goodsUnitName = goods->value(4).toString();
        line.subUnitName = goods->value(5).toString();
        line.subUnitRate = goods->value(6).toDouble();
      }
      goods->finish();
    }
    if (line.storageName.isEmpty() && line.storageId > 0) {
      if (!room) room = PrepareQuery(QStringLiteral("SELECT StorageName FROM StorageInfo WHERE StorageID = ?"));
      room->bindValue(0, line.storageId);
      ExecQuery(*room);
      if (room->next()) line.storageName = room->value(0).toString();
      room->finish();
    }
  }
}

// Returns the new DetailIDs in the order of the lines, from lastInsertId. An empty list prepares
// no statement. A header room of 0 or below keeps each line's own room.
QVector<qint64> TBillEditor::InsertLines(qint64 billId, const QVector<TBillEditLine>& lines) const {
  QVector<qint64> keys;
  if (lines.isEmpty()) return keys;
  const bool out = IsStockOut(*side_);
  // A stock-in bill with one header room stores its lines in that room.
  const int headerRoom = out ? 0 : header_.Value(QStringLiteral("StorageID")).toInt();
  QSqlQuery insert = PrepareQuery(QString::fromLatin1(out ? ShipmentLineInsert : StockLineInsert));
  for (const TBillEditLine& line : lines) {
    const int room = headerRoom > 0 ? headerRoom : line.storageId;
    insert.bindValue(0, billId);
    const QVariantList values = LineValues(*side_, line, room);
    for (int i = 0; i < values.size(); ++i) insert.bindValue(i + 1, values[i]);
    ExecQuery(insert);
    keys.append(insert.lastInsertId().toLongLong());
  }
  return keys;
}

// Only the TBillLine part is copied; the edit-only fields keep their defaults.
void TBillEditor::AppendLines(const QVector<TBillLine>& lines) {
  QVector<TBillEditLine> full;
  full.reserve(lines.size());
  for (const TBillLine& line : lines) {
    TBillEditLine edit;
    static_cast<TBillLine&>(edit) = line;
    full.append(edit);
  }
  AppendEditLines(full);
}

// A posted bill refuses new lines. In Add mode each line gets the next negative memory key (-1,
// -2, ...), unique until the bill is saved. Under a caller's transaction the row count, header and
// current row are kept so TakeBackAppendedLines can restore them if that transaction rolls back.
// joinedAppend_ is set only after CommitLines, which clears it. The write step maps the stored
// keys onto rows first, first + 1, and so on.
void TBillEditor::AppendEditLines(const QVector<TBillEditLine>& lines) {
  if (lines.isEmpty()) return;
  if (IsPosted()) throw VarloError(QStringLiteral("该单据已记帐,不能修改!"));
  QVector<TBillEditLine> added = lines;
  FillLineNames(added);
  if (mode_ == TBillEditMode::Add)
    for (TBillEditLine& line : added) line.lineKey = nextMemoryKey_--;
  else
    for (TBillEditLine& line : added) line.stockPrice = QVariant();  // a stored bill's cost comes from its posting
  const int first = lines_.size();
  // Joined to a caller's transaction (an import row), the rows are stored only by its commit.
  std::optional<JoinedAppend> joined;
  if (mode_ == TBillEditMode::Edit && TransactionGuard::Active()) joined = JoinedAppend{first, header_, current_};
  CommitLines([&] { lines_ += added; }, [&] { lines_.resize(first); },
              [&] {
                const QVector<qint64> keys = InsertLines(billId_, added);
                for (int i = 0; i < keys.size(); ++i) lines_[first + i].lineKey = keys[i];
              });
  current_ = lines_.size() - 1;
  joinedAppend_ = std::move(joined);
}

// Works only right after a joined append and before any other line change, since CommitLines
// clears the snapshot. It restores memory only: lines, header totals and current row.
void TBillEditor::TakeBackAppendedLines() {
  if (!joinedAppend_) return;
  lines_.resize(joinedAppend_->first);
  header_ = joinedAppend_->header;
  current_ = joinedAppend_->current;
  joinedAppend_.reset();
}

// Always 0 on stock-out; on stock-in the header's StorageID, 0 when unset.
int TBillEditor::HeaderRoom() const {
  return IsStockOut(*side_) ? 0 : header_.Value(QStringLiteral("StorageID")).toInt();
}

// The first line with the same goods and room takes the added quantity and keeps its own price and
// other fields; for example, 3 merged with 2 becomes 5. Rooms compare as numbers, so two lines
// without a room (0) also match. Only an appended stock-out line takes the given delivery price.
void TBillEditor::MergeLine(const TBillLine& line, const QVariant& deliverPrice) {
  for (int row = 0; row < lines_.size(); ++row) {
    if (lines_[row].goodsId != line.goodsId || lines_[row].storageId != line.storageId) continue;
    TBillEditLine merged = lines_[row];
    merged.amount += line.amount;
    UpdateLine(row, merged);
    current_ = row;
    return;
  }
  TBillEditLine added;
  static_cast<TBillLine&>(added) = line;
  if (IsStockOut(*side_)) added.deliverPrice = deliverPrice;
  AppendEditLines({added});
}

// A row out of range is ignored, and the row keeps its existing key. On a posted bill only
// delivery fields may change. Names are cleared when goods or room change so FillLineNames fetches
// them again. The update uses the line's own room; on stock-in, WriteBill later moves lines to a
// single header room. No affected row raises "该记录已不存在!", and CommitLines undoes the change.
void TBillEditor::UpdateLine(int row, const TBillEditLine& line) {
  if (row < 0 || row >= lines_.size()) return;
  TBillEditLine changed = line;
  changed.lineKey = lines_[row].lineKey;
  if (IsPosted() && !OnlyDeliveryChanged(lines_[row], changed))
    throw VarloError(QStringLiteral("该单据已记帐,不能修改!"));
  if (changed.storageId != lines_[row].storageId) changed.storageName.clear();
  if (changed.goodsId != lines_[row].goodsId) changed.goodsName.clear();
  QVector<TBillEditLine> one{changed};
  FillLineNames(one);
  const TBillEditLine was = lines_[row];
  CommitLines([&] { lines_[row] = one.first(); }, [&] { lines_[row] = was; },
              [&] {
                const TBillEditLine& written = lines_[row];
                QVariantList values = LineValues(*side_, written, written.storageId);
                values.append(written.lineKey);
                const QSqlQuery update =
                    ExecSql(QString::fromLatin1(IsStockOut(*side_) ? ShipmentLineUpdate : StockLineUpdate), values);
                if (update.numRowsAffected() < 1) throw VarloError(QStringLiteral("该记录已不存在!"));
              });
}

// A posted bill refuses. In Add mode the line only leaves memory. A current row at or after the
// deleted one moves back by one, never below 0: with current 3, deleting row 1 gives 2.
void TBillEditor::DeleteLine(int row) {
  if (row < 0 || row >= lines_.size()) return;
  if (IsPosted()) throw VarloError(QStringLiteral("该单据已记帐,不能修改!"));
  const TBillEditLine removed = lines_[row];
  CommitLines([&] { lines_.remove(row); }, [&] { lines_.insert(row, removed); },
              [&] {
                ExecSql(QStringLiteral("DELETE FROM %1 WHERE DetailID = ?").arg(side_->lineTable), {removed.lineKey});
              });
  SetCurrentLine(current_ >= row && current_ > 0 ? current_ - 1 : current_);
}

// Copies the current line's TBillLine part out. ReturnLine finds it again by lineKey, so rows may
// move in between.
bool TBillEditor::LendCurrentLine(TBillLine* line) {
  if (lines_.isEmpty() || line == nullptr) return false;
  *line = lines_[current_];
  return true;
}

// A key no longer present raises. Only the TBillLine part is overwritten, so fields only
// TBillEditLine has stay as stored.
void TBillEditor::ReturnLine(const TBillLine& line) {
  const int row = RowOfKey(line.lineKey);
  if (row < 0) throw VarloError(QStringLiteral("该记录已不存在!"));
  TBillEditLine changed = lines_[row];
  static_cast<TBillLine&>(changed) = line;
  UpdateLine(row, changed);
}

// ---- Checks, save and post ----

int TBillEditor::FirstLineOverStock() const {
  // The bill's distinct pairs, summed in one statement (chunks keep the bound values few).
  QVector<QPair<int, int>> pairs;
  // Distinct (goods, room) pairs in first-seen order.
  for (const TBillEditLine& line : lines_) {
    const QPair<int, int> pair(line.goodsId, line.storageId);
    if (!pairs.contains(pair)) pairs.append(pair);
  }
  QHash<QPair<int, int>, double> stock;
  // 400 pairs bind 800 values per statement.
  constexpr int Chunk = 400;
  for (int from = 0; from < pairs.size(); from += Chunk) {
    const int count = std::min(Chunk, int(pairs.size()) - from);
    QStringList rows;
    QVariantList values;
    for (int i = 0; i < count; ++i) {
      rows.append(QStringLiteral("(?, ?)"));
      values << pairs[from + i].first << pairs[from + i].second;
    }
    QSqlQuery query = ExecSql(
        QStringLiteral("WITH P(GoodsID, StorageID) AS (VALUES %1) "
                       "SELECT P.GoodsID, P.StorageID, (SELECT SUM(L.RetainAmount) FROM GoodsStockDetail L "
                       "WHERE L.GoodsID = P.GoodsID AND L.StorageID = P.StorageID) FROM P")
            .arg(rows.join(QStringLiteral(", "))),
        values);
    while (query.next()) stock.insert({query.value(0).toInt(), query.value(1).toInt()}, query.value(2).toDouble());
  }
  // Each line's own amount is checked against the pair's stock with ExceedsStock. Returns the
  // first such row, or -1.
  for (int i = 0; i < lines_.size(); ++i)
    if (ExceedsStock(lines_[i].amount, stock.value({lines_[i].goodsId, lines_[i].storageId}, 0))) return i;
  return -1;
}

// Checks run in a fixed order, and the first failure shows its message and returns false. On
// stock-out a typed name is enough; on stock-in the provider id and the header room must be set.
// Lines must exist. On stock-out every line needs a room, and over-stock is checked only when the
// ShipmentAmount setting is on. Then the account, an overpayment question, and, for a stock-in
// header of SeveralRoomsKey, a room on every line.
bool TBillEditor::Check() {
  const TBillKindInfo& kind = KindInfo(*side_, kind_);
  const bool out = IsStockOut(*side_);
  if (out) {
    if (CounterpartName().trimmed().isEmpty()) {
      ShowInfo(QStringLiteral("请输入") + kind.counterpartLabel);
      return false;
    }
  } else {
    if (header_.Value(side_->counterpartColumn).isNull()) {
      ShowInfo(QStringLiteral("请选择") + kind.counterpartLabel);
      return false;
    }
    if (header_.Value(QStringLiteral("StorageID")).isNull()) {
      ShowInfo(QStringLiteral("请选择收货仓库"));
      return false;
    }
  }
  if (lines_.isEmpty()) {
    ShowInfo(side_->noLinesMessage);
    return false;
  }
  if (out) {
    // A line without a room would be posted into a room that does not exist. It becomes the
    // current line, whose line dialog offers the rooms.
    for (int row = 0; row < lines_.size(); ++row)
      if (lines_[row].storageId <= 0) {
        current_ = row;
        ShowInfo(QStringLiteral("有商品没有选择出货仓库,请选择!"));
        return false;
      }
    if (IniReadBool(IniKeys::ShipmentAmount) && FirstLineOverStock() >= 0) {
      ShowInfo(QStringLiteral("出库数量大于了库存数量!"));
      return false;
    }
  }
  if (PaidWithoutAccount(side_->side, kind_, header_.Value(side_->paidColumn), header_.Value(QStringLiteral("AccountID")))) {
    ShowInfo(side_->noAccountMessage);
    return false;
  }
  const double due = header_.Value(side_->dueColumn).toDouble();
  const double paid = header_.Value(side_->paidColumn).toDouble();
  // Asks only when paid exceeds due by more than IsZeroAmount allows: due 100 and paid 120 asks,
  // and a "no" stops the save.
  if (due < paid && !IsZeroAmount(paid - due) && !Confirm(side_->overpaidQuestion)) return false;
  if (!out && header_.Value(QStringLiteral("StorageID")).toInt() == SeveralRoomsKey)
    for (const TBillEditLine& line : lines_)
      if (line.storageId <= 0) {
        ShowInfo(QStringLiteral("有商品没有选择收入仓库,请选择!"));
        return false;
      }
  return true;
}

// Requisition kinds list departments, optionally filtered on DeptName. Other kinds list valid
// customers of the kind's CustomerKind, filtered on name or either phone. The text travels as
// bound values from ContainsInAnyColumn, and an empty text lists all.
SqlStatement CounterpartListStatement(const TBillKindInfo& kind, const QString& text) {
  if (kind.CounterpartIsDepartment()) {
    const SqlCondition words = text.isEmpty() ? SqlCondition() : ContainsInAnyColumn({QStringLiteral("DeptName")}, text);
    return {QStringLiteral("SELECT DeptID, DeptName, DeptCode, Remark FROM DeptInfo") +
                (words.sql.isEmpty() ? QString() : QStringLiteral(" WHERE ") + words.sql),
            words.values};
  }
  SqlCondition where{QStringLiteral("IsValid = 1 AND CustomerKind = ?"), {kind.CustomerKind()}};
  if (!text.isEmpty())
    where = where.And(ContainsInAnyColumn(
        {QStringLiteral("CustomerName"), QStringLiteral("MobilePhone"), QStringLiteral("ContactPhone")}, text));
  return {QStringLiteral("SELECT CustomerID, CustomerName, ContactMan, ContactPhone, MobilePhone, Address "
                         "FROM CustomerInfo WHERE ") +
              where.sql,
          where.values};
}

// No match gives a null scalar, which becomes an empty name.
QString CounterpartNameOf(const TBillKindInfo& kind, int id) {
  return ScalarSql(kind.CounterpartIsDepartment()
                       ? QStringLiteral("SELECT DeptName FROM DeptInfo WHERE DeptID = ?")
                       : QStringLiteral("SELECT CustomerName FROM CustomerInfo WHERE CustomerID = ?"),
                   {id})
      .toString();
}

// Distinct managers that are neither NULL nor empty, sorted.
QStringList BillManagers(const TBillSideInfo& side) {
  QStringList managers;
  // The table's name comes from the side's description.
  QSqlQuery names = ExecSql(
      QStringLiteral("SELECT DISTINCT Manager FROM %1 WHERE COALESCE(Manager, '') <> '' ORDER BY Manager")
          .arg(side.header.table));
  while (names.next()) managers << names.value(0).toString();
  return managers;
}

// Acts only when the side has a name column and the id is null. The lowest id with exactly that
// name is taken; with no match the id stays null.
void TBillEditor::ResolveCounterpart(EditRecord& header) const {
  if (side_->counterpartNameColumn.isEmpty() || !header.Value(side_->counterpartColumn).isNull()) return;
  const QString name = header.Value(side_->counterpartNameColumn).toString();
  // A requisition's counterpart is a department.
  const bool dept = KindInfo(*side_, kind_).CounterpartIsDepartment();
  const QVariant id =
      ScalarSql(dept ? QStringLiteral("SELECT DeptID FROM DeptInfo WHERE DeptName = ? ORDER BY DeptID LIMIT 1")
                     : QStringLiteral("SELECT CustomerID FROM CustomerInfo WHERE CustomerName = ? "
                                      "ORDER BY CustomerID LIMIT 1"),
                {name});
  if (id.toInt() > 0) header.SetValue(side_->counterpartColumn, id.toInt());
}

// Runs inside the caller's transaction. A new bill inserts all its lines under the new id and
// returns their keys. A stored bill's lines are already written; on stock-in, a positive header
// room is also written into every line with another or NULL room (COALESCE turns NULL into 0).
qint64 TBillEditor::WriteBill(EditRecord& header, QVector<qint64>* lineKeys) const {
  ResolveCounterpart(header);
  header.Save();
  const qint64 id = header.Key();
  if (mode_ == TBillEditMode::Add) {
    *lineKeys = InsertLines(id, lines_);
  } else if (!IsStockOut(*side_) && header.Value(QStringLiteral("StorageID")).toInt() > 0) {
    // A stock-in bill with one header room keeps all its lines there.
    ExecSql(QStringLiteral("UPDATE StockDetail SET StorageID = ? WHERE StockBillID = ? AND "
                           "COALESCE(StorageID, 0) <> ?"),
            {header.Value(QStringLiteral("StorageID")), id, header.Value(QStringLiteral("StorageID"))});
  }
  return id;
}

// Called only after the commit. Memory keys become DetailIDs by position, matching InsertLines'
// order. On stock-in, lines take the header room just as WriteBill did in the table, and room
// names are refetched.
void TBillEditor::AdoptWritten(const EditRecord& header, qint64 billId, const QVector<qint64>& lineKeys) {
  header_ = header;
  if (mode_ == TBillEditMode::Add)
    for (int i = 0; i < lines_.size() && i < lineKeys.size(); ++i) lines_[i].lineKey = lineKeys[i];
  billId_ = billId;
  mode_ = TBillEditMode::Edit;
  if (!IsStockOut(*side_)) {
    const int room = header_.Value(QStringLiteral("StorageID")).toInt();
    if (room > 0)
      for (TBillEditLine& line : lines_)
        if (line.storageId != room) {
          line.storageId = room;
          line.storageName.clear();
        }
    FillLineNames(lines_);
  }
}

// A posted bill's header is not saved again. The work runs on a header copy, and the editor adopts
// it only after the transaction commits.
bool TBillEditor::Save(bool withMessage) {
  if (IsPosted() || !Check()) return false;  // a posted bill's header is not saved again
  EditRecord header = header_;
  QVector<qint64> lineKeys;
  qint64 id = 0;
  WithHeading(QStringLiteral("保存失败!"), [&] {
    TransactionGuard guard;
    id = WriteBill(header, &lineKeys);
    guard.CommitOrThrow();
  });
  AdoptWritten(header, id, lineKeys);
  AnnounceChange(ChangeKind::Bills);
  if (withMessage) ShowInfo(QStringLiteral("保存成功"));
  return true;
}

// The posting runs in the same transaction as the save, so a failed posting leaves neither stored.
// The wait cursor covers only that transaction. After adopting, the header is reloaded to pick up
// the flags the posting set.
bool TBillEditor::Post(bool withMessage) {
  const bool out = IsStockOut(*side_);
  // The stock-out side asks first, the stock-in side checks first.
  if (out && !Confirm(side_->postQuestion)) return false;
  if (!Check()) return false;
  if (!out && !Confirm(side_->postQuestion)) return false;

  EditRecord header = header_;
  QVector<qint64> lineKeys;
  qint64 id = 0;
  {
    WaitCursor wait;
    // The service's failures carry this heading already; the save's and the commit's get it here.
    WithHeading(out ? QStringLiteral("出库失败!") : QStringLiteral("入库失败!"), [&] {
      TransactionGuard guard;
      id = WriteBill(header, &lineKeys);
      if (out)
        service_->PostStockOut(id);
      else
        service_->PostStockIn(id);
      guard.CommitOrThrow();
    });
  }
  AdoptWritten(header, id, lineKeys);
  header_.Load(static_cast<int>(id));  // IsSent and the cancel flag as the posting left them
  AnnounceChange(ChangeKind::Bills);
  if (withMessage) ShowInfo(side_->postedMessage);
  return true;
}
