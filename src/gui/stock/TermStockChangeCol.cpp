/*
 * A report window that sums stock movements per goods over a period. The constructor builds the
 * toolbar, the two period boxes, a goods-name filter and a room box, then sets the period to
 * month-to-date and fills the rooms. Search checks both dates and the search word, turns them into
 * a TStockChangeFilter, and fills the grid from BuildStockChangeSummary under a wait cursor and a
 * progress window. Reopened empties the grid and refills the rooms. PrintLayout turns the grid, as
 * it is shown, into a landscape A4 list.
 */
#include "gui/stock/TermStockChangeCol.h"

#include <QComboBox>
#include <QAction>
#include <QPushButton>

#include "core/base/MessageService.h"
#include "core/base/SqlCondition.h"
#include "core/base/WaitCursor.h"
#include "core/controls/MemoryGridModel.h"
#include "core/reports/ReportQuery.h"
#include "core/reports/SummaryReports.h"
#include "core/stock/StockChangeSummary.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/GridReport.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/ListWindow.h"
#include "gui/controls/MyDBDateTimeEdit.h"
#include "gui/controls/Progress.h"
#include "gui/shell/DataCombos.h"

TFm_TermStockChangeCol::TFm_TermStockChangeCol(QWidget* parent)
    : TReportWindow(QStringLiteral("Fm_TermStockChangeCol"), QStringLiteral("出入库汇总表"), std::nullopt, parent,
                    {QStringLiteral("TB_Print"), QStringLiteral("TB_Export"), QString(), QStringLiteral("TB_Exit")}) {
  List()->Command(QStringLiteral("TB_Export"))->setText(QStringLiteral("导出"));
  // The toolbar is laid out again so that export comes before print, with "-" as its own entry
  // between print and exit.
  ArrangeToolBar({QStringLiteral("TB_Export"), QStringLiteral("TB_Print"), QStringLiteral("-"), QStringLiteral("TB_Exit")});

  // Filters: the period, a search word and the room.
  SearchButton()->setObjectName(QStringLiteral("Btn_Query"));
  SearchButton()->setText(QStringLiteral("查询(&F)"));
  AddPeriodBoxes(QStringLiteral("期间"), QStringLiteral("至"));
  edtGoodsName_ = AddTextFilter(QStringLiteral("Edt_GoodsName"), QStringLiteral("商品名称"));
  cbxStorage_ = new QComboBox(this);
  cbxStorage_->setObjectName(QStringLiteral("Cbx_Sotrage"));
  cbxStorage_->setMinimumWidth(120);
  AddFilter(QStringLiteral("仓库名称"), cbxStorage_);
  UseColumns(StockChangeColumns(), false);

  SetMonthToDate();
  FillStorages();
}

void TFm_TermStockChangeCol::Reopened() {
  // The grid is emptied before the rooms are refilled, so rows built for the earlier account set
  // never stand beside the new set's room list.
  Records()->Clear();
  FillStorages();
}

void TFm_TermStockChangeCol::FillStorages() {
  // Clearing first keeps the rooms of an earlier fill from staying in the list twice; index 0 then
  // puts the box back on its first item after every refill.
  cbxStorage_->clear();
  FillComboFromTable(cbxStorage_, StorageRooms);
  cbxStorage_->setCurrentIndex(0);
}

qint64 TFm_TermStockChangeCol::ChosenStorage() const {
  // The blank first item (key -99) and an empty box mean all rooms.
  const qint64 id = cbxStorage_->currentIndex() < 0 ? 0 : cbxStorage_->currentData().toLongLong();
  return id > 0 ? id : 0;
}

void TFm_TermStockChangeCol::Search() {
  // The begin date is checked before the end date, and focus goes to whichever box is empty. The
  // return comes before anything is cleared, so the grid keeps its earlier rows.
  if (PeriodBegin()->IsEmpty()) {
    ShowInfo(QStringLiteral("请选择开始日期！"));
    PeriodBegin()->setFocus();
    return;
  }
  if (PeriodEnd()->IsEmpty()) {
    ShowInfo(QStringLiteral("请选择结束日期！"));
    PeriodEnd()->setFocus();
    return;
  }
  const QString word = SearchText(edtGoodsName_->Text()).trimmed();
  const QString tooMuch = SearchLimitMessage(word);
  // A non-empty text from SearchLimitMessage means the word cannot be used; the search stops here
  // with the grid untouched.
  if (!tooMuch.isEmpty()) {
    ShowWarning(tooMuch);
    return;
  }
  const TStockChangeFilter filter{PeriodBegin()->Date(), PeriodEnd()->Date(), word, ChosenStorage()};
  // Old rows are dropped only once every check has passed.
  Records()->Clear();
  std::vector<TStockChangeRow> rows;
  {
    WaitCursor wait;
    TProgressScope progress(0, QStringLiteral("出入库汇总"), QStringLiteral("正在进行汇总..."));
    rows = BuildStockChangeSummary(filter, [](int done, int total) {
      // With no progress window the callback does nothing. The maximum is set again only when the
      // total changes, so repeated calls with one total only move the bar.
      if (!Fm_Progress) return;
      if (Fm_Progress->MaxValue() != total) Fm_Progress->SetMaxValue(total);
      Fm_Progress->SetProgress(done);
    });
  }
  ReportTable table;
  table.fields = StockChangeFields();
  table.records.reserve(static_cast<int>(rows.size()));
  // One record per summary row, in the order BuildStockChangeSummary returned them.
  for (const TStockChangeRow& row : rows) table.records.append(StockChangeRecord(row));
  ShowRecords(table);
}

ListReportSpec TFm_TermStockChangeCol::PrintLayout() const {
  // The period text goes in under the title. Columns() then adjusts the printed columns, and page
  // sums are off, so only the final "合计：" row carries totals.
  ListReportSpec spec = ListReportOfGrid(*Grid(), QStringLiteral("出入库汇总表"), PeriodText());
  Columns().AdjustGridPrint(spec.columns);
  spec.page = PageSetup::A4(PageOrientation::Landscape);
  spec.pageSums = false;
  spec.totalCaption = QStringLiteral("合计：");
  return spec;
}
