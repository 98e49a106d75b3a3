#include "gui/reports/GoodsTypeStatWindows.h"

#include "core/controls/MemoryGridModel.h"
#include "core/reports/GoodsTypeReports.h"
#include "core/shell/DataModule.h"
#include "gui/controls/DataGrid.h"
#include "gui/reports/ReportGridColumns.h"
#include "gui/controls/MyDBDateTimeEdit.h"
#include "gui/shell/AppIcons.h"
#include "gui/shell/Main.h"
#include "gui/shell/ShowRegistry.h"

TGoodsTypeStatWindow::TGoodsTypeStatWindow(bool purchases, const QString& name, const QString& caption, QWidget* parent)
    : TReportWindow(name, caption, std::nullopt, parent), purchases_(purchases) {
  OpenWith(Opening::MonthToDate);
  AddPeriodBoxes();
  DataGrid* grid = Grid();
  grid->AddColumn(QStringLiteral("RecID"), QStringLiteral("序号"), 40, GridColumnKind::Number);
  grid->AddColumn(QStringLiteral("GoodsTypeName"), QStringLiteral("商品分类"), 180);
  grid->AddColumn(QStringLiteral("Amount"), purchases ? QStringLiteral("采购数量") : QStringLiteral("销售数量"), 90,
                  GridColumnKind::Number);
  grid->AddColumn(QStringLiteral("TotalPrice"), purchases ? QStringLiteral("采购额") : QStringLiteral("销售额"), 110,
                  GridColumnKind::Number)
      .SetDisplayFormat(QStringLiteral(",0.00;-,0.00"));
  grid->AddColumn(QStringLiteral("Percent"), QStringLiteral("百分比(%)"), 90, GridColumnKind::Number)
      .SetDisplayFormat(QStringLiteral(",0.00;-,0.00"));
  UseRecords({QStringLiteral("GoodsTypeID"), QStringLiteral("GoodsTypeName"), QStringLiteral("Amount"),
              QStringLiteral("TotalPrice"), QStringLiteral("Percent")},
             {}, false);
  UsePrintPopupMenu();

  DataGrid* lines = UseLinesGrid(purchases ? QStringLiteral("采购明细") : QStringLiteral("销售明细"));
  lines->AddColumn(QStringLiteral("RecID"), QStringLiteral("序号"), 40, GridColumnKind::Number);
  lines->AddColumn(QStringLiteral("GoodsName"), QStringLiteral("商品名称"), 150);
  lines->AddColumn(QStringLiteral("GoodCode"), QStringLiteral("商品编码"), 90);
  lines->AddColumn(QStringLiteral("Spec"), QStringLiteral("商品规格"), 80);
  lines->AddColumn(QStringLiteral("Model"), QStringLiteral("商品型号"), 80);
  lines->AddColumn(QStringLiteral("GoodsUnitName"), QStringLiteral("单位"), 50);
  lines->AddColumn(QStringLiteral("ShipmentDate"), purchases ? QStringLiteral("入库日期") : QStringLiteral("出库日期"), 130);
  lines->AddColumn(QStringLiteral("Amount"), QStringLiteral("数量"), 70, GridColumnKind::Number);
  lines->AddColumn(QStringLiteral("Price"), QStringLiteral("价格"), 70, GridColumnKind::Number);
  lines->AddColumn(QStringLiteral("TotalPrice"), QStringLiteral("总价"), 90, GridColumnKind::Number);
  lines->AddColumn(QStringLiteral("Remark"), QStringLiteral("备注"), 150);
  FinishLinesGrid({QStringLiteral("GoodsName"), QStringLiteral("GoodCode"), QStringLiteral("Spec"), QStringLiteral("Model"),
                   QStringLiteral("GoodsTypeName"), QStringLiteral("Amount"), QStringLiteral("Price"),
                   QStringLiteral("DetailID"), QStringLiteral("StorageID"), QStringLiteral("Remark"),
                   QStringLiteral("ShipmentDate"), QStringLiteral("GoodsUnitID"), QStringLiteral("GoodsUnitName"),
                   QStringLiteral("TotalPrice")});
}

void TGoodsTypeStatWindow::Search() {
  KeepDates();
  if (purchases_)
    ShowRecords(StockTypeRows(PeriodBegin()->Date(), PeriodEnd()->Date()));
  else
    ShowRecords(SaleTypeRows({PeriodBegin()->Date(), PeriodEnd()->Date(), std::nullopt, QString()}, PercentForm::Exact));
}

void TGoodsTypeStatWindow::LoadLines(int row) {
  const QVariant type = Records()->Value(row, QStringLiteral("GoodsTypeID"));
  if (type.isNull()) {
    Lines()->Clear();
    return;
  }
  ShowLines(purchases_ ? StockTypeLines(type.toInt(), KeptBegin(), KeptEnd())
                       : SaleTypeLines(type.toInt(), KeptBegin(), KeptEnd()));
}

ListReportSpec TGoodsTypeStatWindow::PrintLayout() const { return GoodsTypePrintSpec(purchases_); }

QVector<QPair<QString, QString>> TGoodsTypeStatWindow::ExportColumns() const {
  return {{QStringLiteral("RecID"), QStringLiteral("序号")},
          {QStringLiteral("GoodsTypeName"), QStringLiteral("商品分类名称")},
          {QStringLiteral("TotalPrice"), purchases_ ? QStringLiteral("采购额") : QStringLiteral("销售额")},
          {QStringLiteral("Percent"), QStringLiteral("百分比%")}};
}

QString TGoodsTypeStatWindow::ExportTitle() const {
  return purchases_ ? QStringLiteral("采购分类汇总表") : QStringLiteral("销售分类汇总表");
}

TFm_ReportSaleTypeStat::TFm_ReportSaleTypeStat(QWidget* parent)
    : TGoodsTypeStatWindow(false, QStringLiteral("Fm_ReportSaleTypeStat"), QStringLiteral("销售分类汇总表"), parent) {}

TFm_ReportStockTypeStat::TFm_ReportStockTypeStat(QWidget* parent)
    : TGoodsTypeStatWindow(true, QStringLiteral("Fm_ReportStockTypeStat"), QStringLiteral("分类汇总统计"), parent) {}

TFm_ReportStockTypeStat* ShowReportStockTypeStat() {
  auto* window = new TFm_ReportStockTypeStat();
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setWindowIcon(AppIcon());
  window->setProperty(CloseAtSignOutProperty, true);
  if (DM_Main)
    QObject::connect(DM_Main, &TDM_Main::ConnectionClosing, window, &QWidget::close);
  window->resize(900, 620);
  window->show();
  return window;
}
