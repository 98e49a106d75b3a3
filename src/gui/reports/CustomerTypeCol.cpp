/*
 * Shows one person's goods-type sales in a modal dialog that wraps a private TReportWindow
 * subclass. The request decides everything. Its by field, through ByHandler, picks the handler or
 * customer object names and captions. Its period, by field and name become the SaleTypeFilter the
 * report searches with. The dialog creates the bold name label first and hands it to the report,
 * which places it in its filter row instead of period boxes.
 */
#include "gui/reports/CustomerTypeCol.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/controls/DataGrid.h"
#include "gui/controls/ListWindow.h"
#include "gui/controls/ReportWindow.h"

namespace {

// Only SaleTypeBy::Manager counts as a handler; any other by value gets the customer names and
// captions.
bool ByHandler(const SaleTypeColRequest& request) { return request.by == SaleTypeBy::Manager; }

// The report inside the dialog: no period boxes and no search button; the name panel stands in
// the filter row.
class TSaleTypeColReport : public TReportWindow {
 public:
  TSaleTypeColReport(const SaleTypeColRequest& request, QLabel* namePanel, QWidget* parent)
      : TReportWindow(ByHandler(request) ? QStringLiteral("Fm_RptManagerTypeCol") : QStringLiteral("Fm_CustomerTypeCol"),
                      ByHandler(request) ? QStringLiteral("按经办人分类汇总") : QStringLiteral("客户分类汇总"), std::nullopt,
                      parent),
        request_(request) {
    OpenWith(Opening::Search);
    // The search button is hidden because the request fixes the whole filter, so the user has
    // nothing to change.
    SearchButton()->hide();
    AddFilter(QString(), namePanel);
    UseColumns(GoodsTypeColumns(GoodsTypeReport::OnePerson), false, false);
  }

 protected:
  void Search() override {
    SaleTypeFilter filter;
    filter.from = request_.from;
    filter.to = request_.to;
    filter.by = request_.by;
    filter.name = request_.name;
    // Percentages come in Hundredths form, while the general sales goods-type window asks for
    // Exact.
    ShowRecords(SaleTypeRows(filter, PercentForm::Hundredths));
  }
  ListReportSpec PrintLayout() const override { return GoodsTypePrintSpec(GoodsTypeReport::OnePerson); }
  QString ExportTitle() const override {
    return ByHandler(request_) ? QStringLiteral("按经办人分类汇总") : QStringLiteral("客户分类汇总表");
  }

 private:
  SaleTypeColRequest request_;
};

}  // namespace

TFm_CustomerTypeCol::TFm_CustomerTypeCol(const SaleTypeColRequest& request, QWidget* parent)
    : QDialog(parent), request_(request) {
  setObjectName(ByHandler(request) ? QStringLiteral("Fm_RptManagerTypeCol") : QStringLiteral("Fm_CustomerTypeCol"));
  setWindowTitle(ByHandler(request) ? QStringLiteral("按经办人分类汇总") : QStringLiteral("客户分类汇总"));
  pnlCustomerName_ = new QLabel(request.name, this);
  pnlCustomerName_->setObjectName(QStringLiteral("PnlCustomerName"));
  QFont bold = pnlCustomerName_->font();
  bold.setBold(true);
  pnlCustomerName_->setFont(bold);
  pnlCustomerName_->setMinimumHeight(22);
  report_ = new TSaleTypeColReport(request, pnlCustomerName_, this);
  auto* layout = new QVBoxLayout(this);
  // Zero margins, so the report fills the whole dialog.
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(report_);
  resize(560, 420);
}

ListWindow* TFm_CustomerTypeCol::List() const { return report_->List(); }
DataGrid* TFm_CustomerTypeCol::Grid() const { return report_->Grid(); }
MemoryGridModel* TFm_CustomerTypeCol::Records() const { return report_->Records(); }

// A parentless dialog on the stack, destroyed when exec returns.
void ShowSaleTypeCol(const SaleTypeColRequest& request) {
  TFm_CustomerTypeCol dialog(request);
  dialog.exec();
}
