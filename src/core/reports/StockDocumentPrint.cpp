/*
 * Builds the A4 prints of a stored stock count and a stored transfer, then shows them in the print
 * preview. Each report reads the document's header row, copies its fields into label and value
 * pairs and a handler and maker name, then reads the lines in a second statement. DocumentReport
 * takes all of that with a column list: it starts from the generic list layout, widens the title
 * band with a grid of header values and adds a signature line to the summary band. The lines go in
 * as an in-memory pipeline named "List".
 */
#include "core/reports/StockDocumentPrint.h"

#include <QSqlQuery>

#include "core/base/Common.h"
#include "core/base/Lookups.h"
#include "core/base/Storage.h"
#include "core/reports/ReportPrint.h"
#include "platform/report/ListReport.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPipeline.h"

namespace {

// Height of each header row in the title band and of the signature line in the summary band, in
// the layout's page units.
constexpr double LineHeight = 6;

// A count or transfer on A4 portrait: the company and the document's caption, the header values in
// rows of label and value, the lines with their sums, then who handled and who made it.
Report DocumentReport(const QString& caption, const QList<QPair<QString, QString>>& headerValues,
                      const std::vector<ListReportColumn>& columns, const QString& manager, const QString& userName,
                      std::shared_ptr<MemoryPipeline> lines) {
  ListReportSpec spec;
  spec.title = CompanyShortName;
  spec.subTitle = caption;
  spec.columns = columns;
  spec.pageSums = false;
  spec.totalCaption = QStringLiteral("合计:");
  // The list layout supplies the title, caption, column headers, lines and totals; everything
  // added below is placed relative to its band heights and printable width.
  ReportTemplate layout = BuildListReport(spec);
  const double width = layout.page.PrintableWidth();

  ReportBand& title = layout.Band(BandKind::Title);
  // The header grid starts under whatever the list layout already put in the title band.
  const double top = title.height;
  const int perRow = 3;
  const double cell = width / perRow;
  for (int i = 0; i < headerValues.size(); ++i) {
    // Values fill rows of three from left to right: with five values, value 4 lands in column 1 of
    // row 1, at x = cell and y = top + 6.
    const QRectF rect(cell * (i % perRow), top + LineHeight * (i / perRow), cell, LineHeight);
    title.AddLabel(rect, headerValues[i].first + headerValues[i].second)
        .SetName(QStringLiteral("Lbl_Header%1").arg(i))
        .SetAlign(ReportHAlign::Left, ReportVAlign::Center);
  }
  // Rounds the row count up: five values give (5 + 2) / 3 = 2 rows, so the band grows by 12 plus a
  // 2 gap; with no values it grows by the gap alone.
  title.height = top + LineHeight * ((headerValues.size() + perRow - 1) / perRow) + 2;

  ReportBand& summary = layout.Band(BandKind::Summary);
  // The signature line sits 2 below what the list layout already placed in the summary band, which
  // includes the totals row.
  const double foot = summary.height + 2;
  summary.AddLabel(QRectF(0, foot, width / 2, LineHeight), QStringLiteral("经办人:") + manager)
      .SetName(QStringLiteral("Lbl_Manager"));
  summary.AddLabel(QRectF(width / 2, foot, width / 2, LineHeight), QStringLiteral("制单人:") + userName)
      .SetName(QStringLiteral("Lbl_UserName"));
  summary.height = foot + LineHeight;

  Report report(layout);
  report.Data().Add(std::move(lines));
  return report;
}

// Captions are UTF-8 literals and fields Latin-1 names; number columns are right-aligned, and sum
// marks a column for the totals row.
ListReportColumn Column(const char* field, const char* caption, double width, bool number = false,
                        bool sum = false, const QString& format = QString()) {
  ListReportColumn column;
  column.field = QString::fromLatin1(field);
  column.caption = QString::fromUtf8(caption);
  column.width = width;
  column.align = number ? ReportHAlign::Right : ReportHAlign::Left;
  column.displayFormat = format;
  column.sum = sum;
  return column;
}

}  // namespace

Report StockCheckReport(int checkId) {
  QSqlQuery header = ReadRowOrFail(
      QStringLiteral("SELECT A.CheckCode, A.PaperCode, A.Title, C.StorageName, A.CheckDate, A.Manager, B.UserName, "
                     "A.StorageID FROM StockCheck A LEFT JOIN UserInfo B ON A.UserID = B.UserID "
                     "LEFT JOIN StorageInfo C ON A.StorageID = C.StorageID WHERE A.CheckID = ?"),
      {checkId}, QStringLiteral("该盘点单已不存在!"));
  // A count whose StorageID equals SeveralRoomsKey shows the fixed SeveralRoomsName instead of the
  // joined storage name.
  const QString room =
      header.value(7).toInt() == SeveralRoomsKey ? QString::fromUtf8(SeveralRoomsName) : header.value(3).toString();
  const QList<QPair<QString, QString>> values{{QStringLiteral("盘点单号:"), header.value(0).toString()},
                                              {QStringLiteral("原始单号:"), header.value(1).toString()},
                                              {QStringLiteral("盘点标题:"), header.value(2).toString()},
                                              {QStringLiteral("盘点仓库:"), room},
                                              {QStringLiteral("盘点日期:"), header.value(4).toString()}};
  const QString manager = header.value(5).toString();
  const QString userName = header.value(6).toString();
  // Every header value was copied out above, so the header statement is ended before the lines
  // statement runs.
  header.finish();
  // Balance treats missing quantities and prices as 0 and rounds to four places: booked 10,
  // counted 8, price 2.5 gives (8 − 10) × 2.5 = −5. Lines keep their entry order by CheckDetailID.
  QSqlQuery lines = ExecSql(
      QStringLiteral("SELECT B.GoodsName, B.Spec, D.GoodsUnitName, A.Amount, A.CheckAmount, A.Price, A.Remark, "
                     "ROUND((IFNULL(A.CheckAmount, 0) - IFNULL(A.Amount, 0)) * IFNULL(A.Price, 0), 4) AS Balance "
                     "FROM StockCheckDetail A LEFT JOIN GoodsInfo B ON A.GoodsID = B.GoodsID "
                     "LEFT JOIN GoodsUnit D ON B.GoodsUnitID = D.GoodsUnitID WHERE A.CheckID = ? ORDER BY A.CheckDetailID"),
      {checkId});
  const QString money = QString::fromLatin1(MoneyFormat);
  // Quantity and balance columns are summed; unit price is not, since a total of prices means
  // nothing.
  return DocumentReport(QStringLiteral("盘点单"), values,
                        {Column("GoodsName", "商品名称", 40), Column("Spec", "商品规格", 22),
                         Column("GoodsUnitName", "单位", 10), Column("Amount", "数量", 16, true, true),
                         Column("CheckAmount", "盘点数量", 16, true, true, money),
                         Column("Price", "单价", 16, true, false, money), Column("Remark", "备注", 24),
                         Column("Balance", "盘点盈亏", 18, true, true, money)},
                        manager, userName, MemoryPipeline::FromQuery(QStringLiteral("List"), lines));
}

Report GoodsMoveReport(int moveId) {
  QSqlQuery header = ReadRowOrFail(
      QStringLiteral("SELECT A.MoveCode, A.PaperCode, A.MoveDate, C.StorageName, D.StorageName, A.Manager, B.UserName "
                     "FROM GoodsMove A LEFT JOIN UserInfo B ON A.UserID = B.UserID "
                     "LEFT JOIN StorageInfo C ON A.SourceStorageID = C.StorageID "
                     "LEFT JOIN StorageInfo D ON A.DestStorageID = D.StorageID WHERE A.MoveID = ?"),
      {moveId}, QStringLiteral("该调拨单已不存在!"));
  const QList<QPair<QString, QString>> values{{QStringLiteral("调拨单号:"), header.value(0).toString()},
                                              {QStringLiteral("原始单号:"), header.value(1).toString()},
                                              {QStringLiteral("调拨日期:"), header.value(2).toString()},
                                              {QStringLiteral("源仓库:"), header.value(3).toString()},
                                              {QStringLiteral("目标仓库:"), header.value(4).toString()}};
  const QString manager = header.value(5).toString();
  const QString userName = header.value(6).toString();
  header.finish();
  // Unlike the count, transfer lines are sorted by goods name and only then by entry order.
  QSqlQuery lines = ExecSql(
      QStringLiteral("SELECT B.GoodsName, B.Spec, D.GoodsUnitName, A.Amount, A.MoveAmount, A.Price, A.Remark "
                     "FROM GoodsMoveDetail A LEFT JOIN GoodsInfo B ON A.GoodsID = B.GoodsID "
                     "LEFT JOIN GoodsUnit D ON B.GoodsUnitID = D.GoodsUnitID WHERE A.MoveID = ? ORDER BY B.GoodsName, "
                     "A.MoveDetailID"),
      {moveId});
  const QString money = QString::fromLatin1(MoneyFormat);
  return DocumentReport(QStringLiteral("调拨单"), values,
                        {Column("GoodsName", "商品名称", 40), Column("Spec", "商品规格", 22),
                         Column("GoodsUnitName", "单位", 10), Column("Amount", "数量", 16, true, true, money),
                         Column("MoveAmount", "调拨数量", 16, true, true, money),
                         Column("Price", "单价", 16, true, false, money), Column("Remark", "备注", 30)},
                        manager, userName, MemoryPipeline::FromQuery(QStringLiteral("List"), lines));
}

// Any error from reading the document is raised before the preview opens.
void PrintStockCheck(int checkId) {
  Report report = StockCheckReport(checkId);
  PrintReportToScreen(report);
}

void PrintGoodsMove(int moveId) {
  Report report = GoodsMoveReport(moveId);
  PrintReportToScreen(report);
}
