#pragma once
// The Excel imports of bills: the lines of the bill open in an editor ("导入出库单" / "导入入库单",
// from the editors' import buttons) and many bills at once ("导入出库单" / "入库单导入", from the
// bill lists, through ImportShipmentBillsProc / ImportStockBillsProc). Each is the column-mapping
// dialog with the duplicate criteria of goods, over an importer of core/bills/BillImports.h.

#include <QString>

#include "core/bills/BillImports.h"
#include "gui/controls/MapFieldDialog.h"

class TBillEditor;
class QWidget;

// The line import of one side; the designed windows below name it.
class TBillLineImportDialog : public TMapFieldDialog {
  Q_OBJECT
 public:
  TBillLineImportDialog(TOpenBill& bill, const QString& title, QWidget* parent = nullptr);
  int LinesAdded() const { return lines_->LinesAdded(); }

 protected:
  void BeforeImport() override;

 private:
  TBillLineImportDialog(TBillLineImporter* importer, const QString& title, QWidget* parent);
  TBillLineImporter* lines_;
};

class TFm_ImportShipmentBill : public TBillLineImportDialog {
  Q_OBJECT
 public:
  explicit TFm_ImportShipmentBill(TOpenBill& bill, QWidget* parent = nullptr);
};

// Fixed in size; "查看Excel表格样式" shows the layout picture.
class TFm_ImportDespostingBill : public TBillLineImportDialog {
  Q_OBJECT
 public:
  explicit TFm_ImportDespostingBill(TOpenBill& bill, QWidget* parent = nullptr);
};

// The many-bills import of one side.
class TBillsImportDialog : public TMapFieldDialog {
  Q_OBJECT
 public:
  TBillsImportDialog(TBillSide side, const QString& title, QWidget* parent = nullptr);
  int BillsAdded() const { return bills_->BillsAdded(); }

 protected:
  void BeforeImport() override;

 private:
  TBillsImportDialog(TBillsImporter* importer, const QString& title, QWidget* parent);
  TBillsImporter* bills_;
};

class TFm_ImportShipmentBillMul : public TBillsImportDialog {
  Q_OBJECT
 public:
  explicit TFm_ImportShipmentBillMul(QWidget* parent = nullptr);
};

class TFm_ImportDespostingBillMul : public TBillsImportDialog {
  Q_OBJECT
 public:
  explicit TFm_ImportDespostingBillMul(QWidget* parent = nullptr);
};

// Read the workbook, show the mapping and import into the open bill.
void ImportShipmentBillLines(TOpenBill& bill, const QString& fileName);
void ImportStockBillLines(TOpenBill& bill, const QString& fileName);
// The editors' import command: a posted bill is refused with a warning; otherwise the user picks a
// workbook and imports into it. True when lines were added (the editor shows the bill again).
bool ImportLinesIntoBill(TBillEditor& bill);

// Read the workbook, show the mapping and import bills (ImportShipmentBillsProc, ImportStockBillsProc).
void ImportShipmentBills(const QString& fileName);
void ImportStockBills(const QString& fileName);
