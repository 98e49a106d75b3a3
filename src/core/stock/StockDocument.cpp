/*
 * Keeps one count, transfer or initial-stock record in memory as a header EditRecord plus a vector
 * of typed lines, and writes both through the table and column names of its kind rather than fixed
 * SQL per type. StartNew or Open fill the header and the lines, and LineFromLot turns lot-picker
 * rows into lines. AppendLots, UpdateLine and DeleteLine change lines in memory and, once the
 * header is stored, also in the database through InsertLines or WriteLine, with StoreBalance in
 * the same transaction. Save writes a copy of the header and, the first time, every line; Post and
 * TakeBack hand the key to the TStockDocuments service and then reload the header. Members change
 * only after the commit returns.
 */
#include "core/stock/StockDocument.h"

#include <QSqlQuery>
#include <cmath>

#include "core/base/ChangeNotifier.h"
#include "core/base/Clock.h"
#include "core/base/CommandGuard.h"
#include "core/base/Common.h"
#include "core/base/SqlCondition.h"
#include "core/base/Storage.h"
#include "core/controls/GridDataModel.h"

namespace {

double ToDouble(const QVariant& value) { return value.isNull() ? 0.0 : value.toDouble(); }

// Quantities and prices of lines are stored rounded; an empty value or text as NULL.
QVariant Stored(const QVariant& value, bool rounded = false) {
  // An empty string becomes NULL as well, so a cleared grid cell stores NULL rather than ''. Only
  // strings are tested for emptiness; a numeric 0 is kept.
  if (value.isNull() || (value.userType() == QMetaType::QString && value.toString().isEmpty())) return {};
  // Rounding is applied only to non-empty values, so a cleared quantity stays NULL instead of
  // turning into 0.
  return rounded ? QVariant(RoundCurrency(value.toDouble())) : value;
}

QVariant LotValue(const GridDataModel& lots, int row, const char* field) {
  const QString name = QString::fromLatin1(field);
  // A picker model without the column yields null rather than failing, so LineFromLot also accepts
  // models that lack some of the fields it reads.
  return lots.FieldIndex(name) >= 0 ? lots.Value(row, name) : QVariant();
}

// A count's gain or loss of the lines, rounded to MoneyLength as the header stores it.
double CountBalanceOf(const QVector<TStockDocumentLine>& lines) {
  double sum = 0;
  for (const TStockDocumentLine& line : lines) sum += line.Balance();
  // Rounds to MoneyLength decimals before RoundCurrency, so the in-memory Balance and the figure
  // stored on the header agree; for example, lines giving -5 and 2.5 sum to -2.5.
  const double scale = std::pow(10.0, MoneyLength);
  return RoundCurrency(std::round(sum * scale) / scale);
}

}  // namespace

// Example: counted 3, held 5, price 2.5 gives (3 - 5) x 2.5 = -5; a cleared count (null) with 4
// held at price 2 gives (0 - 4) x 2 = -8.
double TStockDocumentLine::Balance() const { return (ToDouble(quantity) - ToDouble(amount)) * ToDouble(price); }

// header_ is initialised from kind_->header, which works because kind_ is declared before header_
// and is therefore set first; the kind is a function-local static that outlives the document.
TStockDocument::TStockDocument(TStockDocumentType type, TStockDocuments* service)
    : kind_(&StockDocumentKindOf(type)), service_(service), header_(kind_->header) {}

void TStockDocument::StartNew(const QString& code) {
  const TStockDocumentKind& kind = Kind();
  EditRecord header(kind.header);
  const QDate today = Clock::Today();
  header.SetValue(QStringLiteral("UserID"), UserID);
  header.SetValue(kind.dateColumn, today);
  // Only numbered kinds (count, transfer) get a code, an AddDate and a state of 0; an
  // initial-stock record gets just the user and the date.
  if (kind.Numbered()) {
    header.SetValue(kind.codeColumn, code);
    header.SetValue(QStringLiteral("AddDate"), today);
    header.SetValue(kind.stateColumn, 0);
  }
  // The fresh record replaces the old header whole, so a previously opened document's key is
  // dropped and IsStored turns false. nextId_ is not reset, so line ids stay unique for the
  // object's lifetime.
  header_ = header;
  lines_.clear();
}

void TStockDocument::Open(qint64 id) {
  EditRecord header(Kind().header);
  header.Load(static_cast<int>(id));
  header_ = header;
  lines_.clear();
  // Lines are read only after header_ has been replaced, because LoadLines filters on Id().
  if (Kind().HasLines()) LoadLines();
}

bool TStockDocument::IsPosted() const {
  // Reads the state column of the header as held in memory; the writes themselves check
  // StockDocumentPosted in the database instead.
  return IsOne(header_.Value(Kind().stateColumn));
}

int TStockDocument::RowOfId(qint64 id) const {
  for (int row = 0; row < lines_.size(); ++row)
    if (lines_[row].id == id) return row;
  return -1;
}

QVector<qint64> TStockDocument::Lots() const {
  QVector<qint64> lots;
  for (const TStockDocumentLine& line : lines_) lots.append(line.lot);
  return lots;
}

QVariant TStockDocument::LineValue(int row, const QString& field) const {
  const TStockDocumentLine& line = lines_.at(row);
  const TStockDocumentKind& kind = Kind();
  // The line key and the document key are null for a line not yet stored, so a grid shows empty
  // key cells until the first save or the immediate insert.
  if (field == kind.lineKey) return line.lineKey > 0 ? QVariant(line.lineKey) : QVariant();
  if (field == kind.header.keyColumn) return IsStored() && line.lineKey > 0 ? QVariant(Id()) : QVariant();
  if (field == kind.quantityColumn) return line.quantity;
  // The switch below matches these names by their index, so a name inserted here must shift every
  // case after it.
  static const QStringList names{"DetailID",      "GoodsID",     "GoodsName",        "GoodCode",  "Spec",
                                 "Model",         "GoodsUnitName", "ProduceDate",    "PeriodOfValidity",
                                 "StorageID",     "StorageName", "Amount",           "Price",     "Remark",
                                 "StockBillID",   "StockDate",   "StockPrice",       "Balance"};
  switch (names.indexOf(field)) {
    case 0: return line.lot;
    case 1: return line.goodsId;
    case 2: return line.goodsName;
    case 3: return line.goodCode;
    case 4: return line.spec;
    case 5: return line.model;
    case 6: return line.goodsUnitName;
    case 7: return line.produceDate;
    case 8: return line.periodOfValidity;
    case 9: return line.storageId;
    case 10: return line.storageName;
    case 11: return line.amount;
    case 12: return line.price;
    case 13: return line.remark;
    case 14: return line.stockBillId;
    case 15: return line.stockDate;
    case 16: return line.stockPrice;
    // Given only for a kind with a balance column (the count), rounded as the header total is; a
    // transfer line shows nothing here.
    case 17: return kind.balanceColumn.isEmpty() ? QVariant() : QVariant(RoundCurrency(line.Balance()));
    default: return {};
  }
}

// ---- Lines ----

void TStockDocument::LoadLines() {
  const TStockDocumentKind& kind = Kind();
  // A kind without line origin selects three NULLs, so the origin fields still sit at positions 16
  // to 18 and the reads below use one set of indexes for every kind.
  const QString origin = kind.lineOrigin ? QStringLiteral("A.StockBillID, A.StockDate, A.StockPrice")
                                  : QStringLiteral("NULL, NULL, NULL");
  QSqlQuery q = ExecSql(
      QStringLiteral("SELECT A.") + kind.lineKey + QStringLiteral(
          ", A.DetailID, A.GoodsID, B.GoodsName, B.GoodCode, B.Spec, B.Model, D.GoodsUnitName, A.ProduceDate, "
          "A.PeriodOfValidity, A.StorageID, E.StorageName, A.Amount, A.") +
          kind.quantityColumn + QStringLiteral(", A.Price, A.Remark, ") + origin + QStringLiteral(" FROM ") +
          kind.lineTable +
          QStringLiteral(" A LEFT JOIN GoodsInfo B ON A.GoodsID = B.GoodsID "
                         "LEFT JOIN GoodsUnit D ON B.GoodsUnitID = D.GoodsUnitID "
                         "LEFT JOIN StorageInfo E ON A.StorageID = E.StorageID WHERE A.") +
          kind.header.keyColumn + QStringLiteral(" = ? ORDER BY A.") + kind.lineKey,
      {Id()});
  // Lines are gathered into a local vector and assigned at the end, so lines_ is never left partly
  // filled.
  QVector<TStockDocumentLine> lines;
  while (q.next()) {
    TStockDocumentLine line;
    // Each loaded line gets a fresh id from nextId_, so ids do not repeat across reloads; windows
    // find rows by them.
    line.id = nextId_++;
    line.lineKey = q.value(0).toLongLong();
    line.lot = q.value(1).toLongLong();
    line.goodsId = q.value(2).toLongLong();
    line.goodsName = q.value(3).toString();
    line.goodCode = q.value(4).toString();
    line.spec = q.value(5).toString();
    line.model = q.value(6).toString();
    line.goodsUnitName = q.value(7).toString();
    line.produceDate = q.value(8);
    line.periodOfValidity = q.value(9);
    line.storageId = q.value(10);
    line.storageName = q.value(11).toString();
    line.amount = q.value(12);
    line.quantity = q.value(13);
    line.price = q.value(14);
    line.remark = q.value(15);
    line.stockBillId = q.value(16);
    line.stockDate = q.value(17);
    line.stockPrice = q.value(18);
    lines.append(line);
  }
  lines_ = lines;
}

QVector<qint64> TStockDocument::InsertLines(qint64 id, const QVector<TStockDocumentLine>& lines) const {
  const TStockDocumentKind& kind = Kind();
  QSqlQuery insert = PrepareQuery(QStringLiteral("INSERT INTO ") + kind.lineTable + QStringLiteral(" (") +
                                  kind.lineColumns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                                  Placeholders(kind.lineColumns.size()) + QStringLiteral(")"));
  // Every line written by one call gets the same AddDate.
  const QVariant today = DateToDb(Clock::Today());
  QVector<qint64> keys;
  for (const TStockDocumentLine& line : lines) {
    // Values are bound in the order of kind.lineColumns, which matches the placeholders of the
    // INSERT; a column not named below is bound as NULL.
    for (const QString& column : kind.lineColumns) {
      if (column == kind.header.keyColumn)
        insert.addBindValue(id);
      else if (column == kind.quantityColumn)
        insert.addBindValue(Stored(line.quantity, true));
      else if (column == QLatin1String("AddDate"))
        insert.addBindValue(today);
      else if (column == QLatin1String("DetailID"))
        insert.addBindValue(line.lot);
      else if (column == QLatin1String("GoodsID"))
        insert.addBindValue(line.goodsId);
      else if (column == QLatin1String("StorageID"))
        insert.addBindValue(Stored(line.storageId));
      else if (column == QLatin1String("Amount"))
        insert.addBindValue(Stored(line.amount, true));
      else if (column == QLatin1String("Price"))
        insert.addBindValue(Stored(line.price, true));
      else if (column == QLatin1String("ProduceDate"))
        insert.addBindValue(Stored(line.produceDate));
      else if (column == QLatin1String("PeriodOfValidity"))
        insert.addBindValue(Stored(line.periodOfValidity));
      else if (column == QLatin1String("Remark"))
        insert.addBindValue(Stored(line.remark));
      else if (column == QLatin1String("StockBillID"))
        insert.addBindValue(Stored(line.stockBillId));
      else if (column == QLatin1String("StockDate"))
        insert.addBindValue(Stored(line.stockDate));
      else if (column == QLatin1String("StockPrice"))
        insert.addBindValue(Stored(line.stockPrice, true));
      else
        insert.addBindValue(QVariant());
    }
    ExecQuery(insert);
    // One execution per line, collecting each new key in the order of the input lines; callers
    // assign keys by that index.
    keys.append(insert.lastInsertId().toLongLong());
  }
  return keys;
}

TStockDocumentLine TStockDocument::LineFromLot(const GridDataModel& lots, int row) {
  TStockDocumentLine line;
  line.id = nextId_++;
  line.lot = LotValue(lots, row, "DetailID").toLongLong();
  line.goodsId = LotValue(lots, row, "GoodsID").toLongLong();
  line.goodsName = LotValue(lots, row, "GoodsName").toString();
  line.goodCode = LotValue(lots, row, "GoodCode").toString();
  line.spec = LotValue(lots, row, "Spec").toString();
  line.model = LotValue(lots, row, "Model").toString();
  line.goodsUnitName = LotValue(lots, row, "GoodsUnitName").toString();
  line.produceDate = LotValue(lots, row, "ProduceDate");
  line.periodOfValidity = LotValue(lots, row, "PeriodOfValidity");
  line.storageId = LotValue(lots, row, "StorageID");
  line.storageName = LotValue(lots, row, "StorageName").toString();
  // Amount and the typed quantity both start as the lot's remaining quantity, rounded, so a new
  // count line has no gain or loss and a new transfer line moves the whole lot.
  line.amount = RoundCurrency(ToDouble(LotValue(lots, row, "RetainAmount")));
  line.quantity = line.amount;
  line.price = LotValue(lots, row, "Price");
  // Only transfers keep an origin: the lot's stock-in bill, its AddDate as the stock date and its
  // price as the cost.
  if (Kind().lineOrigin) {
    line.stockBillId = LotValue(lots, row, "StockBillID");
    line.stockDate = LotValue(lots, row, "AddDate");
    line.stockPrice = line.price;
  }
  return line;
}

void TStockDocument::AppendLots(const GridDataModel& lots, const QList<int>& rows) {
  QVector<TStockDocumentLine> added;
  for (const int row : rows) added.append(LineFromLot(lots, row));
  // No picked rows means no transaction and no change announcement.
  if (added.isEmpty()) return;
  if (IsStored()) {
    QVector<qint64> keys;
    {
      TransactionGuard guard;
      // The posted state is read again inside the transaction, so a document posted elsewhere
      // since it was opened refuses the insert.
      if (StockDocumentPosted(Kind(), Id())) throw VarloError(Kind().postedText);
      keys = InsertLines(Id(), added);
      // The balance is computed over the lines as they will be after the append, in the same
      // transaction as the inserts.
      StoreBalance(lines_ + added);
      AnnounceChange(ChangeKind::Bills);
      guard.CommitOrThrow();
    }
    // Keys are assigned and the lines appended only after the commit; a throw above leaves lines_
    // unchanged.
    for (int i = 0; i < added.size(); ++i) added[i].lineKey = keys[i];
  }
  lines_ += added;
}

void TStockDocument::WriteLine(const QString& sql, const QVariantList& values,
                               const QVector<TStockDocumentLine>& linesAfter) const {
  TransactionGuard guard;
  if (StockDocumentPosted(Kind(), Id())) throw VarloError(Kind().postedText);
  ExecSql(sql, values);
  StoreBalance(linesAfter);
  AnnounceChange(ChangeKind::Bills);
  guard.CommitOrThrow();
}

void TStockDocument::StoreBalance(const QVector<TStockDocumentLine>& lines) const {
  // The list shows the stored figure and applying keeps it: it must not wait for another save of
  // the header, which a user who closes the editor after editing lines never makes.
  const TStockDocumentKind& kind = Kind();
  if (!kind.balanceColumn.isEmpty())
    ExecSql(QStringLiteral("UPDATE ") + kind.header.table + QStringLiteral(" SET ") + kind.balanceColumn +
                QStringLiteral(" = ? WHERE ") + kind.header.keyColumn + QStringLiteral(" = ?"),
            {CountBalanceOf(lines), Id()});
}

void TStockDocument::UpdateLine(int row, const QVariant& quantity, const QVariant& remark) {
  TStockDocumentLine line = lines_.at(row);
  QStringList columns;
  QVariantList values;
  // Values are compared in their stored form, so a quantity that rounds to the stored one, or an
  // empty string compared with NULL, writes nothing.
  if (Stored(quantity, true) != Stored(line.quantity, true)) {
    columns.append(Kind().quantityColumn + QStringLiteral(" = ?"));
    values.append(Stored(quantity, true));
  }
  if (Stored(remark) != Stored(line.remark)) {
    columns.append(QStringLiteral("Remark = ?"));
    values.append(Stored(remark));
  }
  line.quantity = quantity;
  line.remark = remark;
  // A line not yet stored (lineKey 0), or one with nothing changed, is updated only in memory.
  if (line.lineKey > 0 && !columns.isEmpty()) {
    QVector<TStockDocumentLine> after = lines_;
    after[row] = line;
    WriteLine(QStringLiteral("UPDATE ") + Kind().lineTable + QStringLiteral(" SET ") + columns.join(QStringLiteral(", ")) +
                  QStringLiteral(" WHERE ") + Kind().lineKey + QStringLiteral(" = ?"),
              values << line.lineKey, after);
  }
  // Reached only after WriteLine returns, so a refused or failed write keeps the old line.
  lines_[row] = line;
}

void TStockDocument::DeleteLine(int row) {
  const qint64 key = lines_.at(row).lineKey;
  // A stored line leaves memory only after its delete commits; an unstored line just leaves
  // memory.
  if (key > 0) {
    QVector<TStockDocumentLine> after = lines_;
    after.remove(row);
    WriteLine(QStringLiteral("DELETE FROM ") + Kind().lineTable + QStringLiteral(" WHERE ") + Kind().lineKey +
                  QStringLiteral(" = ?"),
              {key}, after);
  }
  lines_.remove(row);
}

void TStockDocument::OrderLines(const QVector<qint64>& ids) {
  QVector<TStockDocumentLine> ordered;
  for (const qint64 id : ids) {
    const int row = RowOfId(id);
    // Ids that name no line are skipped.
    if (row >= 0) ordered.append(lines_[row]);
  }
  // Lines whose ids are not in the list follow in their current order, so no line is lost.
  for (const TStockDocumentLine& line : lines_)
    if (!ids.contains(line.id)) ordered.append(line);
  lines_ = ordered;
}

double TStockDocument::Balance() const { return CountBalanceOf(lines_); }

// ---- Save, post, take back ----

void TStockDocument::CheckHeader() const {
  const TStockDocumentKind& kind = Kind();
  for (const TRequiredColumn& required : kind.required) {
    const QVariant value = header_.DbValue(required.column);
    // A value made only of blanks counts as missing.
    if (value.isNull() || value.toString().trimmed().isEmpty()) throw Refusal(required.refusal);
  }
  // Both columns are compared as integers; the required checks run first, so two empty rooms are
  // refused as missing before they could compare equal.
  if (!kind.differentColumns.isEmpty() &&
      header_.DbValue(kind.differentColumns[0]).toLongLong() == header_.DbValue(kind.differentColumns[1]).toLongLong())
    throw Refusal(kind.differentRefusal);
  if (kind.HasLines() && lines_.isEmpty()) throw Refusal(kind.noLinesRefusal);
}

void TStockDocument::Save() {
  CheckHeader();
  const TStockDocumentKind& kind = Kind();
  // The work is done on a copy, so header_ and its key stay untouched if the checks or the
  // transaction fail.
  EditRecord copy = header_;
  // A count stores the gain or loss recomputed from its lines, whatever the header held.
  if (!kind.balanceColumn.isEmpty()) copy.SetValue(kind.balanceColumn, Balance());
  const bool first = copy.IsNew();
  QVector<qint64> keys;
  {
    TransactionGuard guard;
    // A posted document takes no change; saving it unchanged stores nothing and is no error where
    // the kind lets it through.
    if (!first && (copy.IsModified() || !kind.unchangedSaveOfPosted) && StockDocumentPosted(kind, copy.Key()))
      throw VarloError(kind.postedText);
    copy.Save();
    // Lines are inserted only on the first save; after that, each line change has already been
    // written on its own.
    if (first && kind.HasLines()) keys = InsertLines(copy.Key(), lines_);
    AnnounceChange(ChangeKind::Bills);
    guard.CommitOrThrow();
  }
  header_ = copy;
  // Keys follow lines_ by index, because InsertLines returned them in that order.
  for (int i = 0; i < keys.size(); ++i) lines_[i].lineKey = keys[i];
}

void TStockDocument::Post() {
  // The save commits in its own transaction before the post, so a post that fails leaves the saved
  // header and lines in place.
  Save();
  service_->Post(Type(), Id());
  // Read again to pick up the state column that the posting set.
  header_.Load(static_cast<int>(Id()));
}

void TStockDocument::TakeBack() {
  // Nothing is saved first; a kind without a take-back raises inside the service.
  service_->TakeBack(Type(), Id());
  header_.Load(static_cast<int>(Id()));
}
