/*
 * Purchase report windows that fill grids from core row functions, using the period boxes and, in
 * the detail view, three name boxes. The ranking and the summary search on the period alone. The
 * summary also keeps that period, so its lines grid matches its rows. The detail view fills its
 * name lists on first show and only then searches, and it reads whatever text the boxes hold at
 * each search.
 */
#include "gui/reports/PurchaseReportWindows.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "core/base/SqlCondition.h"
#include "core/controls/MemoryGridModel.h"
#include "core/reports/PurchaseReports.h"
#include "gui/controls/DataGrid.h"
#include "core/reports/LineReportColumns.h"
#include "gui/controls/MyDBDateTimeEdit.h"
#include "gui/shell/GuiServices.h"

namespace {

// A drop-down of known names that also takes typed text; the first item is blank.
QComboBox* NameBox(QWidget* parent, const char* name, int width) {
  // NoInsert keeps typed text out of the item list; the line edit stops at MaxSearchLength
  // characters.
  auto* box = new QComboBox(parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setEditable(true);
  box->setInsertPolicy(QComboBox::NoInsert);
  box->lineEdit()->setMaxLength(MaxSearchLength);
  box->setMinimumWidth(width);
  return box;
}

// Saves the typed text before clear, which would otherwise drop it. It then adds the blank item so
// a choice can be undone and restores the text even when it matches no item.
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
  UseColumns(PurchaseReportColumns(PurchaseReport::StockCol));
  UsePrintPopupMenu();
  UseLinesGrid(StockInLineColumns(80));
}

void TFm_ReportStockCol::Search() {
  // As in the other summaries, the kept dates feed LoadLines, so the lines follow the searched
  // period.
  KeepDates();
  ShowRecords(StockColRows(PeriodBegin()->Date(), PeriodEnd()->Date()));
}

void TFm_ReportStockCol::LoadLines(int row) {
  ShowLines(StockColLines(Records()->Value(row, QStringLiteral("GoodsID")).toInt(), KeptBegin(), KeptEnd()));
}

ListReportSpec TFm_ReportStockCol::PrintLayout() const {
  return PurchaseReportPrintSpec(PurchaseReport::StockCol, PeriodText());
}

// ---- 采购明细 ----

TFm_ReportStockDetail::TFm_ReportStockDetail(QWidget* parent)
    : TReportWindow(QStringLiteral("Fm_ReportStockDetail"), QStringLiteral("采购明细"),
                    ReportKind{PurchaseReportFamily, StockDetailReportKind}, parent) {
  // There is no OpenWith call here; the first search comes from FirstShow, after the name lists
  // are filled.
  SearchButton()->setText(QStringLiteral("查询(&F)"));
  AddPeriodBoxes();
  edtGoodsName_ = NameBox(this, "Edt_GoodsName", 140);
  AddFilter(QStringLiteral("商品名称"), edtGoodsName_);
  // The goods name sits alone on the first filter row, and the supplier and brand share the
  // second.
  NewFilterRow();
  edtProvideName_ = NameBox(this, "Edt_ProvideName", 160);
  AddFilter(QStringLiteral("供货商"), edtProvideName_);
  cbxBrand_ = NameBox(this, "CbxBrand", 100);
  AddFilter(QStringLiteral("品牌"), cbxBrand_);

  UseColumns(PurchaseReportColumns(PurchaseReport::StockDetail));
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
  // The texts are passed as shown, so the blank first item sends an empty string.
  filter.goodsName = edtGoodsName_->currentText();
  filter.brand = cbxBrand_->currentText();
  filter.providerName = edtProvideName_->currentText();
  ShowRecords(StockDetailRows(filter));
}

ListReportSpec TFm_ReportStockDetail::PrintLayout() const {
  return PurchaseReportPrintSpec(PurchaseReport::StockDetail, PeriodText());
}

// ---- 供应商供货排行 ----

TFm_ReportProviderTop::TFm_ReportProviderTop(QWidget* parent)
    : TReportWindow(QStringLiteral("Fm_ReportProviderTop"), QStringLiteral("供应商供货排行"), std::nullopt, parent) {
  // Searches on opening like the customer ranking, with no lines grid below it.
  OpenWith(Opening::Search);
  AddPeriodBoxes();
  UseColumns(PurchaseReportColumns(PurchaseReport::ProviderTop), false);
}

void TFm_ReportProviderTop::Search() { ShowRecords(ProviderTopRows(PeriodBegin()->Date(), PeriodEnd()->Date())); }

ListReportSpec TFm_ReportProviderTop::PrintLayout() const {
  return PurchaseReportPrintSpec(PurchaseReport::ProviderTop, PeriodText());
}

