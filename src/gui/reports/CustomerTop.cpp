/*
 * A ranking report window of sales per customer over the period boxes, with two tool commands that
 * hand the current row to dialogs reached through registered show procedures. Search fills the
 * grid from CustomerTopRows. ShowDetail and ShowTypeCol read the current grid row and return
 * quietly when the list is empty or no row is current. Each of them does nothing when
 * ShowProcedureOf yields an empty callable.
 */
#include "gui/reports/CustomerTop.h"

#include "core/base/CommandGuard.h"
#include "core/controls/MemoryGridModel.h"
#include "core/reports/PurchaseReports.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/ListWindow.h"
#include "gui/controls/MyDBDateTimeEdit.h"
#include "gui/controls/ShowRegistry.h"
#include "gui/masterdata/MasterDataProcedures.h"
#include "gui/reports/CustomerTypeCol.h"

TFm_CustomerTop::TFm_CustomerTop(QWidget* parent)
    : TReportWindow(QStringLiteral("Fm_CustomerTop"), QStringLiteral("客户排行榜"), std::nullopt, parent) {
  OpenWith(Opening::Search);
  AddPeriodBoxes();
  AddToolCommand(QStringLiteral("TB_Detail"), QStringLiteral("详细(&D)"), [this] { ShowDetail(); });
  AddToolCommand(QStringLiteral("TB_TypeCol"), QStringLiteral("分类汇总"), [this] { ShowTypeCol(); });
  List()->NeedsProcedure(QStringLiteral("TB_Detail"), QString::fromLatin1(CustomerDetailProcedure.name));
  List()->NeedsProcedure(QStringLiteral("TB_TypeCol"), QString::fromLatin1(SaleTypeColProc.name));

  UseColumns(PurchaseReportColumns(PurchaseReport::CustomerTop), false);
  // A double click runs the same ShowDetail as the tool button, but wrapped in RunGuarded.
  connect(Grid(), &DataGrid::RecordActivated, this, [this] { RunGuarded([this] { ShowDetail(); }); });
}

void TFm_CustomerTop::Search() { ShowRecords(CustomerTopRows(PeriodBegin()->Date(), PeriodEnd()->Date())); }

// CustomerID is read with toInt, so a null value arrives as 0.
void TFm_CustomerTop::ShowDetail() {
  const int row = Grid()->CurrentRecord();
  if (Records()->rowCount() == 0 || row < 0) return;
  // A row of bills that carry no partner key shows no lines.
  if (const auto detail = ShowProcedureOf(CustomerDetailProcedure))
    detail(Records()->Value(row, QStringLiteral("CustomerID")).toInt());
}

// The dialog gets the dates the period boxes show now; these can differ from the search that
// produced the row if the boxes were edited since.
void TFm_CustomerTop::ShowTypeCol() {
  const int row = Grid()->CurrentRecord();
  if (Records()->rowCount() == 0 || row < 0) return;
  // The name exactly as the row groups it, so the dialog finds the row's bills.
  if (const auto show = ShowProcedureOf(SaleTypeColProc))
    show({SaleTypeBy::Customer, Records()->Value(row, QStringLiteral("CustomerName")).toString(), PeriodBegin()->Date(),
          PeriodEnd()->Date()});
}

ListReportSpec TFm_CustomerTop::PrintLayout() const {
  return PurchaseReportPrintSpec(PurchaseReport::CustomerTop, PeriodText());
}

