#pragma once
// The column-mapping dialog every Excel import shows (core/controls/ExcelImport.h has the scheme):
// a grid of the sheet's columns with the proposed system field of each, changed through a
// drop-down list whose button is always shown; "导入" runs the import under the progress window
// and closes, "取消" closes. An importer's window is a thin subclass that gives its captions.

#include <QDialog>
#include <memory>

#include "core/bills/ImportLookups.h"
#include "core/controls/ExcelImport.h"

class DataGrid;
class QCheckBox;
class QHBoxLayout;
class QVBoxLayout;
class MemoryGridModel;
class QLabel;
class QPushButton;

struct TMapFieldCaptions {
  QString title;        // the window's caption
  QString hint;         // text above the grid; empty: none
  QString outColumn;    // caption of the sheet column's name
  QString innerColumn;  // caption of the system field
};

// The captions of the workbook imports: the title, the hint asking for the column names in row 1,
// "Excel文件字段" and "本系统字段(可重新选择)".
TMapFieldCaptions ExcelMapFieldCaptions(const QString& title);

class TMapFieldDialog : public QDialog {
  Q_OBJECT
 public:
  // The dialog keeps the importer for its lifetime.
  TMapFieldDialog(std::unique_ptr<TExcelImporter> importer, const TMapFieldCaptions& captions, QWidget* parent = nullptr);
  ~TMapFieldDialog() override;

  // Reads the workbook whole and fills the mapping; a file that cannot be read gets the warning
  // "无法读取Excel文件：" and its reason, and leaves the mapping empty. The wait shows the progress
  // window with 取消, which ends the reading at once (no warning, the mapping empty).
  bool ReadHeader(const QString& fileName);
  // What an import command runs: reads the workbook, then shows the dialog modally, unless the
  // user stopped the reading (Rejected, nothing shown).
  int ReadAndRun(const QString& fileName);
  TImportScheme& Scheme() { return scheme_; }
  DataGrid* Grid() const { return grid_; }
  const TImportResult& Result() const { return result_; }

  // "导入": the import with the mapping shown, a failure in an information box, then close.
  void Import();

  // The duplicate criteria of goods, group "商品判重条件" under the grid: "名称相同" ticked and
  // fixed, "编码相同" ticked, "规格相同" and "型号相同" not. An importer that finds goods shows it.
  void ShowGoodsCriteria();
  // The ticks; the defaults while the group is not shown.
  TGoodsMatchCriteria GoodsCriteria() const;
  // A button left of "导入" (the line import's "查看Excel表格样式").
  QPushButton* AddButton(const QString& objectName, const QString& text);

 protected:
  // Runs in "导入" once the mapping is taken, before the rows: a window hands its importer what
  // the user chose beside the mapping (the criteria).
  virtual void BeforeImport() {}

 private:
  void ShowMapping();
  void TakeMapping();

  std::unique_ptr<TExcelImporter> importer_;
  TImportScheme scheme_;
  DataGrid* grid_;
  MemoryGridModel* model_;
  QVBoxLayout* layout_;
  QHBoxLayout* buttons_;
  QCheckBox* cbxCode_ = nullptr;
  QCheckBox* cbxSpec_ = nullptr;
  QCheckBox* cbxModel_ = nullptr;
  TImportResult result_;
};
