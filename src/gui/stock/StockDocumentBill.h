#pragma once
// What the count editor and the transfer editor share: the header bound to its controls, the line
// grid over the lines in memory (a new document) or stored (written at once from the first save
// on), picked lines, line edits in the grid, the save, the read-only state of a posted document,
// and the row of buttons.

#include <QDialog>
#include <QVector>
#include <functional>

#include "core/controls/EditRecord.h"
#include "core/stock/StockDocuments.h"
#include "gui/controls/FieldBinder.h"

class DataGrid;
class GridDataModel;
class MemoryGridModel;
class QPushButton;
class QVBoxLayout;

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QToolBar;
class TKtComboBox;
class TKtEdit;
struct GridRowColors;

// Posted rows (the state field 1) in dark green text.
GridRowColors PostedRowColors(const GridDataModel& model, int row, const char* stateField);
// A document list's layout: the tool bar, the documents, a caption and the current one's lines,
// the status line.
void StockDocumentListLayout(QWidget* owner, QToolBar* bar, DataGrid* documents, const QString& linesCaption,
                             DataGrid* lines, const QString& status);
// The big caption over an editor's header.
QLabel* DocumentCaption(QWidget* parent, const QString& text);
// A text box of the header with its component name and width.
TKtEdit* TextBox(QWidget* parent, const char* name, int maxLength);
// A label and its control in the header's grid of three columns.
void PlaceInForm(QGridLayout* form, int row, int column, const QString& label, QWidget* control);
// The pickers' row: "确定(&O)" (BitBtn1) runs ok inside the command guard, "关闭(&C)" (BitBtn2) closes.
QHBoxLayout* PickerButtons(QDialog* dialog, std::function<void()> ok);

// The rooms as items of a header box (their keys as values); "多个仓库" (-99) after them when asked.
void FillRoomItems(TKtComboBox* box, bool withSeveralRooms);
// The columns of the lot pickers over LotPickerFields(): the tick 选择 first, editable.
void AddLotPickerColumns(DataGrid* grid, MemoryGridModel* lots);

class TStockDocumentBill : public QDialog {
  Q_OBJECT
 public:
  ~TStockDocumentBill() override;

  // "Add" until the first save, then "Edit".
  bool IsAddMode() const { return header_.IsNew(); }
  const EditRecord& Header() const { return header_; }
  FieldBinder& Binder() { return binder_; }
  MemoryGridModel* Lines() const { return lines_; }
  DataGrid* Grid() const { return grid_; }
  bool Editable() const { return editable_; }
  // The lots the lines name.
  QVector<qint64> LinesLots() const;

  // "保存(&O)": the input checks, then the header (and, the first time, all lines) in one
  // transaction; "保存成功" when asked. True when saved.
  bool SaveBill(bool showMessage);
  // "删除(&D)" beside the grid: the current line after "您确认删除吗?".
  void DeleteLine();
  // Lines made from picked lots: kept in memory, or written at once once the document is stored.
  void AddLines(const QList<QVariantList>& records);
  // "选择(&S)": the lot picker of the document.
  virtual void PickLots() = 0;
  // "打印(&S)": the stored document, without saving.
  virtual void PrintBill() = 0;
  // Enables or disables every control that changes the document.
  virtual void SetEditable(bool editable);

 protected:
  TStockDocumentBill(const TStockDocumentKind& kind, EditRecord header, const QStringList& lineFields,
                     QWidget* parent);
  // The checks before a save; false after showing the message.
  virtual bool CheckInput() = 0;
  // Copies into the header what the window computes (the count's gain or loss).
  virtual void CompleteHeader(EditRecord& header) { Q_UNUSED(header); }
  // A line's typed value changed (the count recomputes its gain or loss).
  virtual void LineChanged(int row) { Q_UNUSED(row); }
  // Shows the header after a load or a save.
  void ShowHeader() { binder_.Show(header_); }
  // Reads the stored lines again (after a failed line write).
  virtual void ReloadLines() = 0;

  QPushButton* MakeButton(const QString& name, const QString& caption);
  // The header panel above, the grid with its side buttons, the bottom row of buttons.
  void Arrange(QWidget* headerPanel, const QList<QPushButton*>& sideButtons, const QList<QPushButton*>& bottomButtons);
  // The buttons that stay usable on a read-only document.
  QList<QWidget*> alwaysEnabled_;

  const TStockDocumentKind& kind_;
  EditRecord header_;
  FieldBinder binder_;
  MemoryGridModel* lines_ = nullptr;
  DataGrid* grid_ = nullptr;
  QWidget* headerPanel_ = nullptr;
  bool editable_ = true;

 private:
  void LinesDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
  bool writingLines_ = false;
};
