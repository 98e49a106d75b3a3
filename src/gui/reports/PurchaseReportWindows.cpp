#include "gui/reports/PurchaseReportWindows.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "core/base/SqlCondition.h"
#include "core/controls/MemoryGridModel.h"
#include "core/reports/PurchaseReports.h"
#include "gui/controls/DataGrid.h"
#include "gui/reports/ReportGridColumns.h"
#include "gui/controls/MyDBDateTimeEdit.h"
#include "gui/shell/GuiServices.h"

namespace {

// A drop-down of known names that also takes typed text; the first item is blank.
QComboBox* NameBox(QWidget* parent, const char* name, int width) {
  auto* box = new QComboBox(parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setEditable(true);
  box->setInsertPolicy(QComboBox::NoInsert);
  box->lineEdit()->setMaxLength(MaxSearchLength);
  box->setMinimumWidth(width);
  return box;
}

void FillNames(QComboBox* box, const QStringList& names) {
  const QString typed = box->currentText();
  box->clear();
  box->addItem(QString());
  box->addItems(names);
  box->setCurrentText(typed);
  SetComboDropWidth(box);
}

}  // namespace

// ---- 采购汇总表 ----

TFm_ReportStockCol::TFm_ReportStockCol(QWidget* parent)
    : TReportWindow(QStringLiteral("Fm_ReportStockCol"), QStringLiteral("采购汇总表"), std::nullopt, parent) {
  OpenWith(Opening::MonthToDate);
  AddPeriodBoxes();
  AddReportColumns(Grid(), {{"RecID", "序号", 40, true},
                      {"GoodsName", "商品名称", 160},
                      {"GoodCode", "商品编码", 100},
                      {"Spec", "商品规格", 90},
                      {"Model", "商品型号", 90},
                      {"GoodsUnitName", "单位", 50},
                      {"Amount", "采购数量", 80, true},
                      {"Price", "平均进价", 80, true},
                      {"TotalPrice", "总成本", 100, true}});
  UseRecords(ReportFields({"GoodsID", "GoodsName", "GoodCode", "Spec", "Model", "GoodsTypeName", "Amount", "Price",
                     "GoodsUnitName", "SalePrice", "TotalPrice"}),
             ReportFields({"Amount", "TotalPrice"}));
  UsePrintPopupMenu();

  DataGrid* lines = UseLinesGrid();
  AddReportColumns(lines, {{"RecID", "序号", 40, true},
                     {"GoodsName", "商品名称", 150},
                     {"GoodCode", "商品编码", 90},
                     {"Spec", "商品规格", 80},
                     {"Model", "商品型号", 80},
                     {"GoodsUnitName", "单位", 50},
                     {"StockDate", "入库日期", 130},
                     {"ProduceDate", "生产日期", 90},
                     {"Amount", "数量", 70, true},
                     {"Price", "单价", 70, true},
                     {"TotalPrice", "总价", 90, true},
                     {"StorageName", "收入仓库", 80},
                     {"Remark", "备注", 150}});
  FinishLinesGrid(ReportFields({"GoodsName", "GoodCode", "Spec", "Model", "GoodsTypeName", "Amount", "Price", "DetailID",
                          "StorageID", "ProduceDate", "Remark", "GoodsUnitName", "StockDate", "StorageName",
                          "TotalPrice"}));
}

void TFm_ReportStockCol::Search() {
  KeepDates();
  ShowRecords(StockColRows(PeriodBegin()->Date(), PeriodEnd()->Date()));
}

void TFm_ReportStockCol::LoadLines(int row) {
  ShowLines(StockColLines(Records()->Value(row, QStringLiteral("GoodsID")).toInt(), KeptBegin(), KeptEnd()));
}

ListReportSpec TFm_ReportStockCol::PrintLayout() const {
  return PurchaseReportPrintSpec(PurchaseReport::StockCol, PeriodText());
}

QVector<QPair<QString, QString>> TFm_ReportStockCol::ExportColumns() const {
  return ReportPairs({{"RecId", "序号"},
                {"GoodsName", "商品名称"},
                {"GoodCode", "商品编码"},
                {"Spec", "商品规格"},
                {"Model", "商品型号"},
                {"GoodsUnitName", "单位"},
                {"Amount", "采购数量"},
                {"Price", "单价"},
                {"TotalPrice", "总成本"}});
}

// ---- 采购明细 ----

TFm_ReportStockDetail::TFm_ReportStockDetail(QWidget* parent)
    : TReportWindow(QStringLiteral("Fm_ReportStockDetail"), QStringLiteral("采购明细"),
                    ReportKind{PurchaseReportFamily, StockDetailReportKind}, parent) {
  SearchButton()->setText(QStringLiteral("查询(&F)"));
  AddPeriodBoxes();
  edtGoodsName_ = NameBox(this, "Edt_GoodsName", 140);
  AddFilter(QStringLiteral("商品名称"), edtGoodsName_);
  NewFilterRow();
  edtProvideName_ = NameBox(this, "Edt_ProvideName", 160);
  AddFilter(QStringLiteral("供货商"), edtProvideName_);
  cbxBrand_ = NameBox(this, "CbxBrand", 100);
  AddFilter(QStringLiteral("品牌"), cbxBrand_);

  AddReportColumns(Grid(), {{"RecID", "序号", 40, true},
                      {"CustomerName", "供货商", 120},
                      {"GoodsName", "商品名称", 140},
                      {"GoodCode", "商品编码", 90},
                      {"Spec", "商品规格", 80},
                      {"Model", "商品型号", 80},
                      {"GoodsUnitName", "单位", 45},
                      {"StockDate", "入库日期", 130},
                      {"ProduceDate", "生产日期", 90},
                      {"Amount", "数量", 60, true},
                      {"Price", "单价", 70, true},
                      {"TotalPrice", "总价", 85, true},
                      {"StorageName", "收入仓库", 80},
                      {"Remark", "备注", 120},
                      {"Brand", "品牌", 70}});
  UseRecords(StockDetailFields().mid(1), ReportFields({"Amount", "TotalPrice"}));
}

void TFm_ReportStockDetail::FirstShow() {
  // The names known now; others may be typed. The period starts empty: all time.
  FillNames(edtGoodsName_, StockedGoodsNames());
  FillNames(edtProvideName_, StockInProviderNames());
  FillNames(cbxBrand_, GoodsBrands());
  RunSearch();
}

void TFm_ReportStockDetail::Search() {
  StockDetailFilter filter;
  filter.from = PeriodBegin()->Date();
  filter.to = PeriodEnd()->Date();
  filter.goodsName = edtGoodsName_->currentText();
  filter.brand = cbxBrand_->currentText();
  filter.providerName = edtProvideName_->currentText();
  ShowRecords(StockDetailRows(filter));
}

ListReportSpec TFm_ReportStockDetail::PrintLayout() const {
  return PurchaseReportPrintSpec(PurchaseReport::StockDetail, PeriodText());
}

QVector<QPair<QString, QString>> TFm_ReportStockDetail::ExportColumns() const {
  return ReportPairs({{"RecId", "序号"},
                {"GoodsName", "商品名称"},
                {"CustomerName", "供货商"},
                {"GoodCode", "商品编码"},
                {"Spec", "商品规格"},
                {"Model", "商品型号"},
                {"GoodsUnitName", "单位"},
                {"StockDate", "入库日期"},
                {"ProduceDate", "生产日期"},
                {"Amount", "数量"},
                {"Price", "单价"},
                {"TotalPrice", "总价"},
                {"StorageName", "收入仓库"},
                {"Remark", "备注"}});
}

// ---- 供应商供货排行 ----

TFm_ReportProviderTop::TFm_ReportProviderTop(QWidget* parent)
    : TReportWindow(QStringLiteral("Fm_ReportProviderTop"), QStringLiteral("供应商供货排行"), std::nullopt, parent) {
  OpenWith(Opening::Search);
  AddPeriodBoxes();
  AddReportColumns(Grid(), {{"RecID", "序号", 40, true},
                      {"CustomerName", "供应商名", 220},
                      {"ShouldPay", "供货总额", 120, true},
                      {"Percent", "百分比", 90, true}});
  Grid()->Column(QStringLiteral("Percent"))->SetDisplayFormat(QStringLiteral(",0.00;-,0.00"));
  UseRecords(ReportFields({"ProviderID", "CustomerName", "ShouldPay", "Percent"}), {}, false);
}

void TFm_ReportProviderTop::Search() { ShowRecords(ProviderTopRows(PeriodBegin()->Date(), PeriodEnd()->Date())); }

ListReportSpec TFm_ReportProviderTop::PrintLayout() const {
  return PurchaseReportPrintSpec(PurchaseReport::ProviderTop, PeriodText());
}

QVector<QPair<QString, QString>> TFm_ReportProviderTop::ExportColumns() const {
  return ReportPairs({{"RecId", "序号"}, {"CustomerName", "供应商名称"}, {"ShouldPay", "供货总额"}, {"Percent", "百分比"}});
}

