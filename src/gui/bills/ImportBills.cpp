/*
 * Wires the Excel import dialogs to their importers. Each of the two dialog bases hands its
 * importer to TMapFieldDialog as a unique_ptr and keeps a typed pointer of its own. That pointer
 * is used to pass on the goods criteria in BeforeImport and to read back the counts. The designed
 * windows differ only in title and object name, except the stock-in line import, which adds a
 * style button and a fixed size. Each free function builds its dialog on the stack and calls
 * ReadAndRun on the file; ImportLinesIntoBill adds the posted check, the file choice and the
 * choice of side.
 */
#include "gui/bills/ImportBills.h"

#include <QPushButton>

#include "core/base/CommandGuard.h"
#include "core/controls/ExcelImport.h"
#include "core/base/MessageService.h"
#include "core/bills/BillEditor.h"
#include "gui/controls/PreviewExcelStyle.h"

namespace {

// The dialog lives only for this call; LinesAdded is read after ReadAndRun returns.
template <class Dialog>
int RunLineImport(TOpenBill& bill, const QString& fileName) {
  Dialog dialog(bill);
  dialog.ReadAndRun(fileName);
  return dialog.LinesAdded();
}

template <class Dialog>
void RunBillsImport(const QString& fileName) {
  Dialog dialog;
  dialog.ReadAndRun(fileName);
}

}  // namespace

// ---- The lines of one bill ----

TBillLineImportDialog::TBillLineImportDialog(TOpenBill& bill, const QString& title, QWidget* parent)
    : TBillLineImportDialog(new TBillLineImporter(bill), title, parent) {}

// The dialog owns the importer at once; the window keeps its typed address.
TBillLineImportDialog::TBillLineImportDialog(TBillLineImporter* importer, const QString& title, QWidget* parent)
    : TMapFieldDialog(std::unique_ptr<TExcelImporter>(importer), ExcelMapFieldCaptions(title), parent), lines_(importer) {
  // The criteria controls shown here are the ones BeforeImport reads.
  ShowGoodsCriteria();
}

// The criteria are read just before the import runs, so the user's last choice in the dialog is
// the one that counts.
void TBillLineImportDialog::BeforeImport() { lines_->SetCriteria(GoodsCriteria()); }

TFm_ImportShipmentBill::TFm_ImportShipmentBill(TOpenBill& bill, QWidget* parent)
    : TBillLineImportDialog(bill, QStringLiteral("导入出库单"), parent) {
  setObjectName(QStringLiteral("Fm_ImportShipmentBill"));
}

TFm_ImportDespostingBill::TFm_ImportDespostingBill(TOpenBill& bill, QWidget* parent)
    : TBillLineImportDialog(bill, QStringLiteral("导入入库单"), parent) {
  setObjectName(QStringLiteral("Fm_ImportDespostingBill"));
  QPushButton* style = AddButton(QStringLiteral("BitBtn3"), QStringLiteral("查看Excel表格样式"));
  connect(style, &QPushButton::clicked, this, [] { RunGuarded([] { ShowExcelStyle(); }); });
  // The size is fixed after the extra button has been added: the size hint, grown to at least the
  // present size.
  setFixedSize(sizeHint().expandedTo(size()));
}

// The count of added lines returned by RunLineImport is discarded here.
void ImportShipmentBillLines(TOpenBill& bill, const QString& fileName) { RunLineImport<TFm_ImportShipmentBill>(bill, fileName); }

void ImportStockBillLines(TOpenBill& bill, const QString& fileName) { RunLineImport<TFm_ImportDespostingBill>(bill, fileName); }

bool ImportLinesIntoBill(TBillEditor& bill) {
  if (bill.IsPosted()) {
    ShowWarning(QStringLiteral("该单据已记帐,不能修改!"));
    return false;
  }
  const QString file = ChooseWorkbookFile(QStringLiteral("导入"), {QStringLiteral("Excel文件(*.xls)"), QStringLiteral("(*.xlsx)")});
  // A cancelled file choice returns false and imports nothing.
  if (file.isEmpty()) return false;
  // The StockOut side uses the shipment dialog, and every other side uses the stock-in dialog.
  const int added = bill.Side() == TBillSide::StockOut ? RunLineImport<TFm_ImportShipmentBill>(bill, file)
                                                       : RunLineImport<TFm_ImportDespostingBill>(bill, file);
  // The result is true only when at least one line was added.
  return added > 0;
}

// ---- Many bills ----

TBillsImportDialog::TBillsImportDialog(TBillSide side, const QString& title, QWidget* parent)
    : TBillsImportDialog(new TBillsImporter(side), title, parent) {}

TBillsImportDialog::TBillsImportDialog(TBillsImporter* importer, const QString& title, QWidget* parent)
    : TMapFieldDialog(std::unique_ptr<TExcelImporter>(importer), ExcelMapFieldCaptions(title), parent), bills_(importer) {
  ShowGoodsCriteria();
}

// As with the line import, the criteria are handed to the importer just before it runs.
void TBillsImportDialog::BeforeImport() { bills_->SetCriteria(GoodsCriteria()); }

TFm_ImportShipmentBillMul::TFm_ImportShipmentBillMul(QWidget* parent)
    : TBillsImportDialog(TBillSide::StockOut, QStringLiteral("导入出库单"), parent) {
  setObjectName(QStringLiteral("Fm_ImportShipmentBillMul"));
}

// Its "查看Excel表格样式" is hidden: the picture shows a line import.
TFm_ImportDespostingBillMul::TFm_ImportDespostingBillMul(QWidget* parent)
    : TBillsImportDialog(TBillSide::StockIn, QStringLiteral("入库单导入"), parent) {
  setObjectName(QStringLiteral("Fm_ImportDespostingBillMul"));
}

// BillsAdded is not read by either many-bills import.
void ImportShipmentBills(const QString& fileName) { RunBillsImport<TFm_ImportShipmentBillMul>(fileName); }

void ImportStockBills(const QString& fileName) { RunBillsImport<TFm_ImportDespostingBillMul>(fileName); }
