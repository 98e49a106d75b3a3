/*
 * Reads one stock-out or stock-in bill into two in-memory pipelines: a single header row and the
 * printable lines, plus calculated fields the statements do not return (totals, rebate prices,
 * sub-unit amounts, line numbers, the amount in capitals, the company name). The *Data functions
 * build these pipelines. The *PrintData and *Report functions pair them with a stored template
 * chosen for the bill's kind. When no template is chosen, they use the built-in layout and fill
 * its three named labels from the header. When a template sets a row count, the lines are read
 * with totals forced even for zero factors and then padded with blank rows up to that count.
 */
#include "core/reports/BillPrint.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include "core/base/Common.h"
#include "core/base/Storage.h"
#include "core/base/BillKinds.h"
#include "core/bills/Rebate.h"
#include "core/reports/ReportTemplates.h"

namespace {

// Data, layouts and report sources all take their pipeline names from these two helpers, so
// templates bind to the same names everywhere.
QString HeaderPipeline() { return QString::fromLatin1(BillHeaderPipeline); }
QString LinePipeline() { return QString::fromLatin1(BillLinePipeline); }

// Stock-out header: the bill, its maker, counterpart contacts, kind and account. TotleShouldReceive
// is the counterpart's whole open receivable; a bill whose typed counterpart matches no partner has
// no CustomerID, and then none. The company name is added in code, never into the statement.
const char* const ShipmentHeaderSql =
    "SELECT 1 AS RecID, A.ShipmentBillID, A.ShipmentBillCode, A.ShipmentDate, A.UserID, A.CustomerID, A.RealPay, "
    "A.Remark, A.PathID, A.Flag, A.StorageID, A.ShouldReceive, A.RealReceive, A.MakeBillMan, A.Manager, "
    "A.ShipmentTypeID, A.CustomerName, A.IsSent, A.PaperCode, A.Rebate AS rebate, C.UserName, E.ShipmentTypeName, "
    "A.Receiver, A.Director, A.FinanceStaff, A.BookKeeper, A.StoreKeeper, NULL AS BigMoney, NULL AS CorpName, "
    "D.MobilePhone, D.ContactPhone, D.ContactMan, D.Address AS CustomerAddress, F.AccountName, "
    "(SELECT SUM(R.Balance) FROM AccountReceivable R WHERE R.CustomerID = A.CustomerID) AS TotleShouldReceive "
    "FROM ShipmentBill A "
    "LEFT JOIN UserInfo C ON A.UserID = C.UserID "
    "LEFT JOIN CustomerInfo D ON A.CustomerID = D.CustomerID "
    "LEFT JOIN ShipmentType E ON A.ShipmentTypeID = E.ShipmentTypeID "
    "LEFT JOIN Account F ON A.AccountID = F.AccountID "
    "WHERE A.ShipmentBillID = ?";

// Only lines whose IsPrint is 1 or NULL are printed, so a line with IsPrint 0 is left out.
// DetailID order fixes the sequence that RecordID numbers later.
const char* const ShipmentLineSql =
    "SELECT B.GoodsName, B.GoodCode, B.Spec, B.Model, C.GoodsTypeName, A.Amount, A.UnitPrice AS Price, A.DetailID, "
    "A.Remark, D.GoodsUnitName, B.Brand, B.Color, B.BarCode, A.DeliverPrice, A.OtherCharge, A.Title, "
    "B.CustomField1, B.CustomField2, B.CustomField3, B.CustomField4, B.CustomField5, B.CustomField6, "
    "E.StorageName, B.SubUnitRate, G.GoodsUnitName AS SubUnitName "
    "FROM ShipmentDetail A "
    "LEFT JOIN GoodsInfo B ON A.GoodsID = B.GoodsID "
    "LEFT JOIN GoodsType C ON B.GoodsTypeID = C.GoodsTypeID "
    "LEFT JOIN GoodsUnit D ON B.GoodsUnitID = D.GoodsUnitID "
    "LEFT JOIN StorageInfo E ON A.StorageID = E.StorageID "
    "LEFT JOIN GoodsUnit G ON B.SubUnitID = G.GoodsUnitID "
    "WHERE A.ShipmentBillID = ? AND (A.IsPrint = 1 OR A.IsPrint IS NULL) "
    "ORDER BY A.DetailID";

// Stock-in header: CName is the department for the department kinds (empty when it is gone), else
// the partner.
QString StockHeaderSql() {
  // The counterpart expression is spliced between two literal parts. The .arg call applies only to
  // the last literal, filling the %1 of the DeptInfo join with the department kinds, so a
  // department row joins only for those kinds.
  return QStringLiteral("SELECT A.StockBillID, A.StockBillCode, A.PaperCode, A.ProviderID, A.StockDate, A.UserID, "
                        "A.RealPay, A.StorageID, A.ShouldPay, A.Remark, A.Flag, A.IsSent, A.MakeBillMan, A.Manager, "
                        "A.StockTypeID, B.CustomerName, C.UserName, D.StorageName, E.StockTypeName, ") +
         CounterpartNameSql(TBillSide::StockIn, QStringLiteral("A.StockTypeID"), QStringLiteral("IFNULL(G.DeptName, '')"),
                            QStringLiteral("B.CustomerName")) +
         QStringLiteral(" AS CName, A.Director, A.FinanceStaff, A.BookKeeper, A.StoreKeeper, 1 AS RecID, "
                        "NULL AS BigMoney, F.AccountName "
                        "FROM StockBill A "
                        "LEFT JOIN CustomerInfo B ON A.ProviderID = B.CustomerID "
                        "LEFT JOIN UserInfo C ON A.UserID = C.UserID "
                        "LEFT JOIN StorageInfo D ON A.StorageID = D.StorageID "
                        "LEFT JOIN StockType E ON A.StockTypeID = E.StockTypeID "
                        "LEFT JOIN Account F ON A.AccountID = F.AccountID "
                        "LEFT JOIN DeptInfo G ON A.StockTypeID IN (%1) AND A.ProviderID = G.DeptID "
                        "WHERE A.StockBillID = ?")
             .arg(DepartmentKindList(TBillSide::StockIn));
}

// Unlike stock-out, every detail row of the bill is read; there is no IsPrint filter.
const char* const StockLineSql =
    "SELECT B.GoodsName, B.GoodCode, B.Spec, B.Model, C.GoodsTypeName, A.Amount, A.UnitPrice AS Price, A.DetailID, "
    "D.GoodsUnitName, A.StorageID, A.Remark, A.GoodsID, G.GoodsUnitName AS SubUnitName, B.SubUnitRate "
    "FROM StockDetail A "
    "LEFT JOIN GoodsInfo B ON A.GoodsID = B.GoodsID "
    "LEFT JOIN GoodsType C ON B.GoodsTypeID = C.GoodsTypeID "
    "LEFT JOIN GoodsUnit D ON B.GoodsUnitID = D.GoodsUnitID "
    "LEFT JOIN GoodsUnit G ON B.SubUnitID = G.GoodsUnitID "
    "WHERE A.StockBillID = ? "
    "ORDER BY A.DetailID";

// NULL counts as 0 in all arithmetic here, so a missing price or rate never makes a sum empty by
// itself.
double Num(const QVariant& value) { return value.isNull() ? 0.0 : value.toDouble(); }

// A product of two factors; empty unless both are non-zero, except for lines bound for padding.
QVariant Product(const QVariant& a, const QVariant& b, bool always) {
  const double x = Num(a), y = Num(b);
  // For example, Amount 3 and Price NULL give 0.0 when always is set, but an empty QVariant
  // otherwise, so the cell prints blank instead of 0.
  if (always || (x != 0.0 && y != 0.0)) return x * y;
  return QVariant();
}

// The bill id is the statement's only bound value; the pipeline takes its fields from the
// statement's column aliases.
std::shared_ptr<MemoryPipeline> ReadPipeline(const QString& name, const QString& sql, qint64 id) {
  QSqlQuery query = ExecSql(sql, {id});
  return MemoryPipeline::FromQuery(name, query);
}

}  // namespace

// These return exactly the text the data functions execute, so anything measured beside them runs
// the same statements.
QString ShipmentHeaderStatement() { return QString::fromLatin1(ShipmentHeaderSql); }
QString ShipmentLineStatement() { return QString::fromLatin1(ShipmentLineSql); }
QString StockHeaderStatement() { return StockHeaderSql(); }
QString StockLineStatement() { return QString::fromLatin1(StockLineSql); }

// Mirrors the header statement's select list column for column, keeping the names rebate and
// TotleShouldReceive exactly as the statement aliases them.
const QStringList& ShipmentHeaderFields() {
  static const QStringList fields{
      "RecID",        "ShipmentBillID", "ShipmentBillCode", "ShipmentDate",  "UserID",          "CustomerID",
      "RealPay",      "Remark",         "PathID",           "Flag",          "StorageID",       "ShouldReceive",
      "RealReceive",  "MakeBillMan",    "Manager",          "ShipmentTypeID", "CustomerName",   "IsSent",
      "PaperCode",    "rebate",         "UserName",         "ShipmentTypeName", "Receiver",     "Director",
      "FinanceStaff", "BookKeeper",     "StoreKeeper",      "BigMoney",      "CorpName",        "MobilePhone",
      "ContactPhone", "ContactMan",     "CustomerAddress",  "AccountName",   "TotleShouldReceive"};
  return fields;
}

// Eight of these fields are not in the statement (TotalPrice, TotalCharge2, RecordID,
// DeliverTotalPrice, TotalCharge, RebatePrice, RebateTotalPrice, SubUnitAmount); ShipmentLineData
// computes them. The rest are copied by name, so this order need not follow the select list.
const QStringList& ShipmentLineFields() {
  static const QStringList fields{
      "TotalPrice",   "GoodsName",    "GoodCode",     "Spec",         "Model",         "GoodsTypeName",
      "Amount",       "Price",        "DetailID",     "Remark",       "GoodsUnitName", "Brand",
      "Color",        "BarCode",      "TotalCharge2", "RecordID",     "DeliverTotalPrice", "TotalCharge",
      "DeliverPrice", "OtherCharge",  "Title",        "CustomField1", "CustomField2",  "CustomField3",
      "CustomField4", "CustomField5", "CustomField6", "StorageName",  "RebatePrice",   "RebateTotalPrice",
      "SubUnitRate",  "SubUnitName",  "SubUnitAmount"};
  return fields;
}

// Follows the stock header statement's select list, with CName standing for the spliced
// counterpart expression.
const QStringList& StockHeaderFields() {
  static const QStringList fields{
      "StockBillID", "StockBillCode", "PaperCode",   "ProviderID",  "StockDate",   "UserID",       "RealPay",
      "StorageID",   "ShouldPay",     "Remark",      "Flag",        "IsSent",      "MakeBillMan",  "Manager",
      "StockTypeID", "CustomerName",  "UserName",    "StorageName", "StockTypeName", "CName",      "Director",
      "FinanceStaff", "BookKeeper",   "StoreKeeper", "RecID",       "BigMoney",    "AccountName"};
  return fields;
}

// RecID, TotalPrice and SubUnitAmount are computed in StockLineData; every other field is copied
// from the statement by name.
const QStringList& StockLineFields() {
  static const QStringList fields{"GoodsName",     "GoodCode",  "Spec",       "Model",       "GoodsTypeName",
                                  "Amount",        "Price",     "DetailID",   "GoodsUnitName", "StorageID",
                                  "RecID",         "Remark",    "TotalPrice", "GoodsID",     "SubUnitAmount",
                                  "SubUnitName",   "SubUnitRate"};
  return fields;
}

// An unknown id leaves the pipeline empty, and then neither calculated value is set.
std::shared_ptr<MemoryPipeline> ShipmentHeaderData(qint64 shipmentBillId) {
  auto header = ReadPipeline(HeaderPipeline(), ShipmentHeaderStatement(), shipmentBillId);
  if (header->RowCount() > 0) {
    // BigMoney spells ShouldReceive in capitals, with NULL read as 0; only row 0 is filled.
    header->SetValue(0, QStringLiteral("BigMoney"), MoneyToChineseCapital(Num(header->Value(0, "ShouldReceive"))));
    // The statement selects CorpName as NULL only to reserve the column; the value comes from
    // CompanyShortName here.
    header->SetValue(0, QStringLiteral("CorpName"), CompanyShortName);
  }
  return header;
}

// Stock-in has no CorpName field; BigMoney is built from ShouldPay instead of ShouldReceive.
std::shared_ptr<MemoryPipeline> StockHeaderData(qint64 stockBillId) {
  auto header = ReadPipeline(HeaderPipeline(), StockHeaderSql(), stockBillId);
  if (header->RowCount() > 0)
    header->SetValue(0, QStringLiteral("BigMoney"), MoneyToChineseCapital(Num(header->Value(0, "ShouldPay"))));
  return header;
}

// Copies each statement row into the published field order, then fills the calculated fields.
// rebate is a percentage applied to Price and TotalPrice; padded forces the two products to be
// numbers.
std::shared_ptr<MemoryPipeline> ShipmentLineData(qint64 shipmentBillId, double rebate, bool padded) {
  QSqlQuery query = ExecSql(QString::fromLatin1(ShipmentLineSql), {shipmentBillId});
  auto lines = std::make_shared<MemoryPipeline>(LinePipeline(), ShipmentLineFields());
  // Column of each published field in the statement (-1: calculated here).
  const QStringList& fields = ShipmentLineFields();
  // record.indexOf gives -1 for fields the statement lacks, so those cells start empty until they
  // are calculated below.
  QVector<int> column(fields.size(), -1);
  const QSqlRecord record = query.record();
  for (int i = 0; i < fields.size(); ++i) column[i] = record.indexOf(fields[i]);
  // These factor columns are all in the select list, so they are looked up once, outside the loop.
  const int amountCol = record.indexOf(QStringLiteral("Amount")), priceCol = record.indexOf(QStringLiteral("Price"));
  const int deliverCol = record.indexOf(QStringLiteral("DeliverPrice"));
  const int chargeCol = record.indexOf(QStringLiteral("OtherCharge"));
  const int rateCol = record.indexOf(QStringLiteral("SubUnitRate"));
  // These are positions in the output row, not in the query.
  const int totalPrice = fields.indexOf("TotalPrice"), deliverTotal = fields.indexOf("DeliverTotalPrice");
  const int totalCharge = fields.indexOf("TotalCharge"), totalCharge2 = fields.indexOf("TotalCharge2");
  const int rebatePrice = fields.indexOf("RebatePrice"), rebateTotal = fields.indexOf("RebateTotalPrice");
  const int recordId = fields.indexOf("RecordID"), subAmount = fields.indexOf("SubUnitAmount");
  int position = 0;
  while (query.next()) {
    QVariantList row(fields.size());
    for (int i = 0; i < fields.size(); ++i)
      if (column[i] >= 0) row[i] = query.value(column[i]);
    const QVariant amount = query.value(amountCol), price = query.value(priceCol);
    const QVariant rate = query.value(rateCol);
    // For example, Amount 3 and Price 10.5 give TotalPrice 31.5.
    row[totalPrice] = Product(amount, price, padded);
    row[deliverTotal] = Product(amount, query.value(deliverCol), padded);
    // Both charge totals add OtherCharge to a product whose empty value counts as 0, so they are
    // always numbers. For example, Amount 2, DeliverPrice NULL and OtherCharge 5 give TotalCharge
    // 5, while DeliverTotalPrice stays empty unless padded.
    row[totalCharge] = Num(row[deliverTotal]) + Num(query.value(chargeCol));
    row[totalCharge2] = Num(row[totalPrice]) + Num(query.value(chargeCol));
    // With Price 20 and rebate 90, RebatePrice is 18; a NULL price leaves it empty.
    if (!price.isNull()) row[rebatePrice] = Num(price) * rebate / 100.0;
    // Follows TotalPrice's emptiness: 31.5 at rebate 90 gives 28.35.
    if (!row[totalPrice].isNull()) row[rebateTotal] = Num(row[totalPrice]) * rebate / 100.0;
    // Numbers only the lines the statement returned, 1, 2, 3 in DetailID order, so lines hidden by
    // IsPrint leave no gaps.
    row[recordId] = ++position;
    // For example, Amount 4 at SubUnitRate 12 gives 48; without a rate the field stays empty.
    if (!rate.isNull()) row[subAmount] = Num(amount) * Num(rate);
    lines->AppendRow(row);
  }
  return lines;
}

// Same copy-by-name scheme as ShipmentLineData, with no rebate or charge fields.
std::shared_ptr<MemoryPipeline> StockLineData(qint64 stockBillId, bool padded) {
  QSqlQuery query = ExecSql(QString::fromLatin1(StockLineSql), {stockBillId});
  auto lines = std::make_shared<MemoryPipeline>(LinePipeline(), StockLineFields());
  const QStringList& fields = StockLineFields();
  QVector<int> column(fields.size(), -1);
  const QSqlRecord record = query.record();
  for (int i = 0; i < fields.size(); ++i) column[i] = record.indexOf(fields[i]);
  const int amountCol = record.indexOf(QStringLiteral("Amount")), priceCol = record.indexOf(QStringLiteral("Price"));
  const int rateCol = record.indexOf(QStringLiteral("SubUnitRate"));
  const int totalPrice = fields.indexOf("TotalPrice"), recId = fields.indexOf("RecID");
  const int subAmount = fields.indexOf("SubUnitAmount");
  int position = 0;
  while (query.next()) {
    QVariantList row(fields.size());
    for (int i = 0; i < fields.size(); ++i)
      if (column[i] >= 0) row[i] = query.value(column[i]);
    const QVariant amount = query.value(amountCol), rate = query.value(rateCol);
    // Price is not kept as a separate variable here because it feeds only TotalPrice.
    row[totalPrice] = Product(amount, query.value(priceCol), padded);
    row[recId] = ++position;
    if (!rate.isNull()) row[subAmount] = Num(amount) * Num(rate);
    lines->AppendRow(row);
  }
  return lines;
}

// RowCount is re-read on every pass, so the loop stops exactly at printRowCount; zero or a
// negative count appends nothing.
void PadWithBlankRows(MemoryPipeline& lines, int printRowCount) {
  while (lines.RowCount() < printRowCount) lines.AppendRow();
}

BillPrintData ShipmentBillPrintData(qint64 shipmentBillId, int printRowCount) {
  BillPrintData data;
  data.header = ShipmentHeaderData(shipmentBillId);
  // 100 means no discount, and it is used when the bill id matches no header row.
  double rebate = 100;
  if (data.header->RowCount() > 0) {
    data.billKind = data.header->Value(0, QStringLiteral("ShipmentTypeID")).toInt();
    rebate = EffectiveRebate(data.header->Value(0, QStringLiteral("rebate")),
                             data.header->Value(0, QStringLiteral("ShouldReceive")));
  }
  // padded is true exactly when PadWithBlankRows will add rows, so the forced totals and the
  // padding always go together.
  data.lines = ShipmentLineData(shipmentBillId, rebate, printRowCount > 0);
  PadWithBlankRows(*data.lines, printRowCount);
  return data;
}

BillPrintData StockBillPrintData(qint64 stockBillId, int printRowCount) {
  BillPrintData data;
  data.header = StockHeaderData(stockBillId);
  // Without a header row, billKind stays 0, as BillPrintData documents.
  if (data.header->RowCount() > 0) data.billKind = data.header->Value(0, QStringLiteral("StockTypeID")).toInt();
  data.lines = StockLineData(stockBillId, printRowCount > 0);
  PadWithBlankRows(*data.lines, printRowCount);
  return data;
}

namespace {

// Captions are UTF-8 text, and the field names are header-pipeline fields read as Latin-1.
struct BillLayoutText {
  const char* numberCaption;   // "出库单号:"
  const char* numberField;
  const char* dateCaption;     // "出货日期:"
  const char* dateField;
  const char* counterpartField;
  bool withRoom;               // stock-in: "收货仓库:"
};

// The built-in layout of both bills; they differ in a few captions and fields.
ReportTemplate BillLayout(const BillLayoutText& text) {
  ReportTemplate layout;
  // All positions below share the page's units, measured from the left printable edge.
  layout.page = PageSetup::A4(PageOrientation::Portrait, 6.35);
  layout.dataPipeline = LinePipeline();
  const QString header = HeaderPipeline(), lines = LinePipeline();
  const double width = layout.page.PrintableWidth();
  const QString amountFormat = GetDisplayFormat(AmountLength), priceFormat = GetDisplayFormat(PriceLength);
  const QString moneyFormat = GetDisplayFormat(MoneyLength);

  // A band height of 39 holds the two title rows, the info rows at 19 and 25, and the column
  // captions from 32 to 39, which end at the band's bottom.
  ReportBand& top = layout.AddBand(BandKind::PageHeader, 39);
  // The label names are how SetLabelText finds these labels later; their text starts empty.
  top.AddLabel(QRectF(0, 0, width, 9), QString()).SetName("ppLblCorpName").SetFontSize(16).SetBold()
      .SetAlign(ReportHAlign::Center, ReportVAlign::Center);
  top.AddLabel(QRectF(0, 10, width, 7), QString()).SetName("ppLblStockTypeName").SetFontSize(13).SetBold()
      .SetAlign(ReportHAlign::Center, ReportVAlign::Center);
  top.AddLabel(QRectF(0, 19, 18, 5), QString::fromUtf8(text.numberCaption));
  top.AddField(QRectF(18, 19, 50, 5), header, QString::fromLatin1(text.numberField));
  top.AddLabel(QRectF(70, 19, 18, 5), QStringLiteral("原始单号:"));
  top.AddField(QRectF(88, 19, 42, 5), header, QStringLiteral("PaperCode"));
  top.AddLabel(QRectF(132, 19, 18, 5), QString::fromUtf8(text.dateCaption));
  // The date field runs from 150 to the printable right edge.
  top.AddField(QRectF(150, 19, width - 150, 5), header, QString::fromLatin1(text.dateField), QStringLiteral("yyyy-MM-dd"));
  top.AddLabel(QRectF(0, 25, 18, 5), QStringLiteral("客户名称:")).SetName("ppLblCustomerName");
  top.AddField(QRectF(18, 25, 112, 5), header, QString::fromLatin1(text.counterpartField));
  // Only the stock-in layout shows the receiving storage beside the counterpart.
  if (text.withRoom) {
    top.AddLabel(QRectF(132, 25, 18, 5), QStringLiteral("收货仓库:"));
    top.AddField(QRectF(150, 25, width - 150, 5), header, QStringLiteral("StorageName"));
  }

  struct Column {
    const char* caption;
    const char* field;
    double width;
    ReportHAlign align;
    QString format;
  };
  // The Remark column takes whatever width is left after the fixed 173 units. For example, a
  // printable width of 197.3 leaves 24.3.
  const double rest = width - (55 + 35 + 14 + 22 + 22 + 25);
  const Column columns[] = {{"商品名称", "GoodsName", 55, ReportHAlign::Left, QString()},
                            {"商品规格", "Spec", 35, ReportHAlign::Left, QString()},
                            {"单位", "GoodsUnitName", 14, ReportHAlign::Center, QString()},
                            {"数量", "Amount", 22, ReportHAlign::Right, amountFormat},
                            {"单价", "Price", 22, ReportHAlign::Right, priceFormat},
                            {"金额", "TotalPrice", 25, ReportHAlign::Right, moneyFormat},
                            {"备注", "Remark", rest, ReportHAlign::Left, QString()}};
  // Each caption and its detail field share the same x and width, so headings and values stay
  // aligned column by column.
  ReportBand& detail = layout.AddBand(BandKind::Detail, 6);
  double x = 0;
  for (const Column& column : columns) {
    top.AddLabel(QRectF(x, 32, column.width, 7), QString::fromUtf8(column.caption)).SetBold()
        .SetFrame(FrameAll, 1).SetAlign(ReportHAlign::Center, ReportVAlign::Center);
    detail.AddField(QRectF(x, 0, column.width, 6), lines, QString::fromLatin1(column.field), column.format)
        .SetFrame(FrameAll, 1).SetAlign(column.align, ReportVAlign::Center).SetWordWrap().SetStretch();
    x += column.width;
  }

  // The sums count the whole bill; they are not marked to restart on each page.
  ReportBand& summary = layout.AddBand(BandKind::Summary, 15);
  // amountLeft is 104 (name, spec and unit widths) and totalLeft is 148, so the two sums fall
  // under the Amount and TotalPrice columns. Blank framed labels fill the Price and Remark cells.
  const double amountLeft = 55 + 35 + 14, totalLeft = amountLeft + 22 + 22;
  summary.AddLabel(QRectF(0, 0, amountLeft, 6), QStringLiteral("合计:")).SetBold().SetFrame(FrameAll, 1)
      .SetAlign(ReportHAlign::Left, ReportVAlign::Center);
  summary.AddSum(QRectF(amountLeft, 0, 22, 6), lines, QStringLiteral("Amount"), amountFormat).SetFrame(FrameAll, 1)
      .SetAlign(ReportHAlign::Right, ReportVAlign::Center);
  summary.AddLabel(QRectF(amountLeft + 22, 0, 22, 6), QString()).SetFrame(FrameAll, 1);
  summary.AddSum(QRectF(totalLeft, 0, 25, 6), lines, QStringLiteral("TotalPrice"), moneyFormat).SetFrame(FrameAll, 1)
      .SetAlign(ReportHAlign::Right, ReportVAlign::Center);
  summary.AddLabel(QRectF(totalLeft + 25, 0, rest, 6), QString()).SetFrame(FrameAll, 1);
  // The signature row starts at 9, below the 6-high total row, inside the band's height of 15.
  summary.AddLabel(QRectF(0, 9, 15, 5), QStringLiteral("经办人:"));
  summary.AddField(QRectF(15, 9, 70, 5), header, QStringLiteral("Manager"));
  summary.AddLabel(QRectF(100, 9, 15, 5), QStringLiteral("制单人:"));
  summary.AddField(QRectF(115, 9, 70, 5), header, QStringLiteral("UserName"));
  return layout;
}

ReportData SampleBillData(const QStringList& headerFields, const QStringList& lineFields, bool shipment) {
  auto header = std::make_shared<MemoryPipeline>(HeaderPipeline(), headerFields);
  header->AppendRow();
  const auto set = [&](const char* field, const QVariant& value) { header->SetValue(0, QString::fromLatin1(field), value); };
  set("RecID", 1);
  set(shipment ? "ShipmentBillCode" : "StockBillCode", shipment ? "CK-02-20240301-000001" : "RK-01-20240301-000001");
  set(shipment ? "ShipmentDate" : "StockDate", "2024-03-01");
  set(shipment ? "CustomerName" : "CName", QStringLiteral("示例单位"));
  set(shipment ? "ShouldReceive" : "ShouldPay", 123.5);
  set("BigMoney", MoneyToChineseCapital(123.5));
  set("UserName", QStringLiteral("制单人"));
  set("Manager", QStringLiteral("经办人"));
  // The stock header publishes no CorpName field, so it is set only for stock-out.
  if (shipment) set("CorpName", CompanyShortName);
  auto lines = std::make_shared<MemoryPipeline>(LinePipeline(), lineFields);
  for (int i = 1; i <= 3; ++i) {
    const int row = lines->AppendRow();
    lines->SetValue(row, QStringLiteral("GoodsName"), QStringLiteral("商品%1").arg(i));
    lines->SetValue(row, QStringLiteral("Amount"), i);
    lines->SetValue(row, QStringLiteral("Price"), 10.5);
    lines->SetValue(row, QStringLiteral("TotalPrice"), i * 10.5);
    lines->SetValue(row, QString::fromLatin1(shipment ? "RecordID" : "RecID"), i);
  }
  ReportData data;
  data.Add(header);
  data.Add(lines);
  return data;
}

// The lambda captures the field lists and the side by value, so sample data can still be built
// after this function returns.
ReportSource BillSource(ReportTemplate layout, const QStringList& headerFields, const QStringList& lineFields,
                        bool shipment) {
  ReportSource source;
  source.builtInLayout = std::move(layout);
  source.pipelines = {{HeaderPipeline(), headerFields}, {LinePipeline(), lineFields}};
  source.sampleData = [headerFields, lineFields, shipment] { return SampleBillData(headerFields, lineFields, shipment); };
  return source;
}

// A kind name stored on the bill wins; an empty header or an empty stored name falls back to
// builtIn.
QString KindName(const MemoryPipeline& header, const char* field, const QString& builtIn) {
  const QString stored = header.RowCount() > 0 ? header.Value(0, QString::fromLatin1(field)).toString() : QString();
  return stored.isEmpty() ? builtIn : stored;
}

}  // namespace

// The two built-in layouts differ only in these captions and fields, and in the storage row that
// stock-in adds.
ReportTemplate ShipmentBillLayout() {
  return BillLayout({"出库单号:", "ShipmentBillCode", "出货日期:", "ShipmentDate", "CustomerName", false});
}

ReportTemplate StockBillLayout() {
  return BillLayout({"入库单号:", "StockBillCode", "收货日期:", "StockDate", "CName", true});
}

// The layout a template of the kind starts from carries the labels as a print of the kind fills
// them, so a template added from it prints them as they stand.
ReportSource ShipmentBillReportSource(int kind) {
  ReportTemplate layout = ShipmentBillLayout();
  layout.SetLabelText(QStringLiteral("ppLblCorpName"), CompanyShortName);
  layout.SetLabelText(QStringLiteral("ppLblStockTypeName"), ShipmentBillKindName(kind));
  layout.SetLabelText(QStringLiteral("ppLblCustomerName"), CounterpartPrintLabel(TBillSide::StockOut, kind));
  return BillSource(std::move(layout), ShipmentHeaderFields(), ShipmentLineFields(), true);
}

ReportSource StockBillReportSource(int kind) {
  ReportTemplate layout = StockBillLayout();
  layout.SetLabelText(QStringLiteral("ppLblCorpName"), CompanyShortName);
  // Only a known stock kind sets the title; for any other kind the label keeps its empty text.
  if (IsStockBillKind(kind)) layout.SetLabelText(QStringLiteral("ppLblStockTypeName"), StockBillKindName(kind));
  layout.SetLabelText(QStringLiteral("ppLblCustomerName"), CounterpartPrintLabel(TBillSide::StockIn, kind));
  return BillSource(std::move(layout), StockHeaderFields(), StockLineFields(), false);
}

// Loads the chosen template over the built-in layout first, because that template's printRowCount
// decides padding before the data is read. Only when no template is chosen are the three labels
// filled from the bill.
Report ShipmentBillReport(qint64 shipmentBillId, int kind, qint64 reportId) {
  const std::optional<ReportTemplateRow> row = ChooseReportTemplate(ShipmentBillReportFamily, kind, reportId);
  const ReportSource source = ShipmentBillReportSource(kind);
  Report report(ShipmentBillLayout());
  if (row) LoadSourceTemplate(report, row->content, source);
  const BillPrintData data = ShipmentBillPrintData(shipmentBillId, row ? row->printRowCount : 0);
  if (!row) {
    // The built-in layout speaks of the bill's own kind, also on a delivery note.
    const int labelKind = data.billKind > 0 ? data.billKind : kind;
    report.SetLabelText(QStringLiteral("ppLblCorpName"), CompanyShortName);
    // The header's ShipmentTypeName comes first. Failing that, the built-in name of a known kind
    // is used; otherwise the title is empty.
    report.SetLabelText(QStringLiteral("ppLblStockTypeName"),
                        KindName(*data.header, "ShipmentTypeName",
                                 IsShipmentBillKind(labelKind) ? ShipmentBillKindInfo(labelKind).builtInName : QString()));
    report.SetLabelText(QStringLiteral("ppLblCustomerName"), CounterpartPrintLabel(TBillSide::StockOut, labelKind));
  }
  // The header and line pipelines are added in that order; templates reach them by name.
  report.Data().Add(data.header);
  report.Data().Add(data.lines);
  report.Options().restartFlaggedSums = true;  // a stock-out template's flagged sums restart on each page
  return report;
}

// The kind is read from the bill itself, before the template choice, because that choice depends
// on it. An unknown bill gives kind 0.
Report StockBillReport(qint64 stockBillId, qint64 reportId) {
  auto header = StockHeaderData(stockBillId);
  const int kind = header->RowCount() > 0 ? header->Value(0, QStringLiteral("StockTypeID")).toInt() : 0;
  const std::optional<ReportTemplateRow> row = ChooseReportTemplate(StockBillReportFamily, kind, reportId);
  const ReportSource source = StockBillReportSource(kind);
  Report report(StockBillLayout());
  if (row) LoadSourceTemplate(report, row->content, source);
  const int printRowCount = row ? row->printRowCount : 0;
  // As in ShipmentBillPrintData, padding and forced totals both depend on the template's row
  // count.
  auto lines = StockLineData(stockBillId, printRowCount > 0);
  PadWithBlankRows(*lines, printRowCount);
  if (!row) {
    report.SetLabelText(QStringLiteral("ppLblCorpName"), CompanyShortName);
    report.SetLabelText(QStringLiteral("ppLblStockTypeName"),
                        KindName(*header, "StockTypeName", IsStockBillKind(kind) ? StockBillKindInfo(kind).builtInName : QString()));
    report.SetLabelText(QStringLiteral("ppLblCustomerName"), CounterpartPrintLabel(TBillSide::StockIn, kind));
  }
  report.Data().Add(header);
  report.Data().Add(lines);
  report.Options().restartFlaggedSums = false;  // only stock-out prints restart sums per page
  return report;
}
