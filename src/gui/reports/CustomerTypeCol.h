#pragma once
// TFm_CustomerTypeCol "客户分类汇总": one customer's posted sales per goods type in a period, shown
// modally from the customer ranking with its row's name and period (percentages rounded to two
// decimals, half to even). The handler summary opens the same dialog with the handler condition
// ("按经办人分类汇总"). Tool buttons "打印(&P)", "导出(&E)", "退出(&X)" above the name panel
// PnlCustomerName and the grid; no layout file. Rows are computed once, when it is shown.

#include <QDate>
#include <QDialog>
#include <QString>

#include "core/reports/GoodsTypeReports.h"
#include "gui/reports/ReportProcedures.h"

class DataGrid;
class ListWindow;
class MemoryGridModel;
class QLabel;
class TReportWindow;


class TFm_CustomerTypeCol : public QDialog {
  Q_OBJECT
 public:
  explicit TFm_CustomerTypeCol(const SaleTypeColRequest& request, QWidget* parent = nullptr);

  const SaleTypeColRequest& Request() const { return request_; }
  TReportWindow* Report() const { return report_; }
  ListWindow* List() const;
  DataGrid* Grid() const;
  MemoryGridModel* Records() const;
  QLabel* NamePanel() const { return pnlCustomerName_; }

 private:
  SaleTypeColRequest request_;
  TReportWindow* report_;
  QLabel* pnlCustomerName_;
};

// Creates the dialog, runs it and frees it.
void ShowSaleTypeCol(const SaleTypeColRequest& request);
