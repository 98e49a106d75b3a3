#pragma once
// What the count and transfer windows share. The editors are views over a TStockDocument
// (core/stock/StockDocument.h): the header bound to its boxes, the lines in a grid (one row per line,
// the typed quantity and the remark edited in place and handed to the document), picked lines, the
// save, the posting, the read-only state of a posted document and the rows of buttons. The lists
// show the documents above and the current one's lines below, and run the document's commands.

#include <QApplication>
#include <QDialog>
#include <QVector>
#include <QWidget>
#include <functional>

#include "core/stock/StockDocument.h"
#include "gui/controls/FieldBinder.h"

class DataGrid;
class GridDataModel;
class ListWindow;
class MemoryGridModel;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolBar;
class TKtComboBox;
class TKtEdit;
struct GridRowColors;

// Posted rows (the state field 1) in dark green text.
GridRowColors PostedRowColors(const GridDataModel& model, int row, const char* stateField);
// A text box of the header with its component name and width.
TKtEdit* TextBox(QWidget* parent, const char* name, int maxLength);

// The list of counts or of transfers: the documents above (the window gives their columns and
// commands), the current one's lines below, the status line.
class TStockDocumentList : public QWidget {
  Q_OBJECT
 public:
  ListWindow* List() const { return list_; }
  ListWindow* LinesList() const { return lines_; }

  void RefreshList();

 protected:
  TStockDocumentList(TStockDocumentType type, QWidget* parent);

  // What a command of the list does with the current document: the editor on a new or on the
  // current one, the print, the delete, the posting and the take-back after their questions, and
  // closing the window.
  enum class Action { Add, Edit, Delete, Post, TakeBack, Print, Exit };
  struct Command {
    const char* name;
    const char* caption;
    Action action;
  };
  // The window's commands in order; those opening the editor or the print wait for their procedure.
  void AddCommands(const QList<Command>& commands);
  // After the window gave the documents' columns, tool bar and menu: the lines list, the layout, the
  // requeries on changes and the first listing.
  void Finish(QToolBar* bar);

  // The commands as the current document allows them.
  virtual void UpdateCommands() = 0;

  ListWindow* list_;
  ListWindow* lines_;

 private:
  // After an action on the current document: its lines and commands as they now stand.
  void CurrentChanged();
  void Run(Action action);

  TStockDocumentType type_;
};

// Runs a count's or a transfer's editor on the stored document (id > 0) or on a new one.
template <class Editor>
void RunStockDocumentEditor(int id) {
  Editor editor(id, QApplication::activeWindow());
  editor.exec();
}

class TStockDocumentBill : public QDialog {
  Q_OBJECT
 public:
  ~TStockDocumentBill() override;

  TStockDocument& Document() { return document_; }
  // "Add" until the first save, then "Edit".
  bool IsAddMode() const { return !document_.IsStored(); }
  const EditRecord& Header() const { return document_.Header(); }
  FieldBinder& Binder() { return binder_; }
  // The grid's rows: one per line, in the grid's order.
  MemoryGridModel* Lines() const { return lines_; }
  DataGrid* Grid() const { return grid_; }
  bool Editable() const { return editable_; }
  // The lots the lines name.
  QVector<qint64> LinesLots() const { return document_.Lots(); }

  // "保存(&O)": the header read from the boxes, the document's checks and save; "保存成功" when
  // asked. True when saved.
  bool SaveBill(bool showMessage);
  // "更新到库存(&U)" / "执行(&S)": saved and posted, then read-only (a count says "更新成功!").
  void PostBill();
  // "删除(&D)" beside the grid: the current line after "您确认删除吗?".
  void DeleteLine();
  // Lines made from the picked lots (the picker's rows).
  void AddLines(const GridDataModel& lots, const QList<int>& rows);
  // The typed quantity and the remark of the line shown in the grid's row.
  void ChangeLine(int modelRow, const QVariant& quantity, const QVariant& remark);
  // "选择(&S)": the lot picker of the document's room (the count's, the transfer's source).
  void PickLots();
  // "打印(&S)": the stored document, without saving.
  void PrintBill();
  // Enables or disables every control that changes the document.
  virtual void SetEditable(bool editable);

 protected:
  // The stored document (id > 0) or a new one under its next number.
  TStockDocumentBill(TStockDocumentType type, int id, QWidget* parent);

  // A box of the header: its label, the column it shows and how.
  struct HeaderBox {
    const char* label;
    QWidget* box;
    QString column;
    FieldKind kind;
  };
  // The header: the caption, the window's two boxes, then the date, the number (read-only), 原始单号,
  // 经办人, 备注 and 制单人, three to a row; the window may place one more at (3, 2).
  void MakeHeader(const QString& caption, const HeaderBox& first, const HeaderBox& second);
  void PlaceInHeader(int row, int column, const QString& label, QWidget* box);
  // A button of the window: its component name, caption and what it runs (inside RunGuarded).
  struct Command {
    const char* name;
    const char* caption;
    std::function<void()> run;
  };
  // The line columns, the buttons beside the grid (选择, 删除, then the window's own) and below it
  // (the posting, 保存, 打印, 关闭), the layout, and the document shown.
  void Arrange(const QList<Command>& ownLineCommands);

  // The lot picker of the room (-99 every room).
  virtual void ShowLotPicker(int room) = 0;
  // The lines changed (the count shows its gain or loss).
  virtual void LinesChanged() {}
  void ShowHeader() { binder_.Show(document_.Header()); }
  // The document's line of a grid row.
  int LineOfRow(int modelRow) const;
  void showEvent(QShowEvent* event) override;

  TStockDocument document_;
  FieldBinder binder_;
  MemoryGridModel* lines_ = nullptr;
  DataGrid* grid_ = nullptr;
  QWidget* headerPanel_ = nullptr;
  bool editable_ = true;

 private:
  QPushButton* MakeButton(const Command& command);
  // The header read from the boxes; a new document's lines in the grid's order (the first save
  // stores them so).
  bool TakeInput();
  QVariantList RowOf(int line) const;
  // Puts the document's values of its lines (or of the one line) into their rows: keys after the
  // first save, a count line's gain or loss, the line taken back after a refused change.
  void ShowLineValues(int onlyLine = -1);
  void LinesDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);

  QStringList fields_;  // of the grid's rows
  QGridLayout* form_ = nullptr;
  QList<QWidget*> alwaysEnabled_;  // usable on a read-only document
  QPushButton* saveButton_ = nullptr;
  QPushButton* postButton_ = nullptr;
  bool writingLines_ = false;
  bool shownOnce_ = false;
};

// What the count's and the transfer's lot pickers share: the lots in a grid with a tick each
// (LotPickerFields(), the tick 选择 first), the search words' length checked, and "确定(&O)"
// (BitBtn1) handing the ticked lots to the editor; "关闭(&C)" (BitBtn2) closes.
class TLotPicker : public QDialog {
  Q_OBJECT
 public:
  virtual void Query() = 0;  // "查询(&F)"
  void HandOver();           // "确定(&O)"

  MemoryGridModel* Lots() const { return lots_; }
  DataGrid* Grid() const { return grid_; }

 protected:
  TLotPicker(TStockDocumentBill& bill, const char* name, const char* title, QWidget* parent);
  // "查询(&F)" (Btn_Query), made after the window's search boxes.
  QPushButton* MakeQueryButton();
  // The search row above, the grid, the buttons below; then the first query.
  void Arrange(QHBoxLayout* filters);
  // False after the warning when a word is longer than a search takes.
  static bool WordsFit(const QStringList& words);

  TStockDocumentBill& bill_;
  MemoryGridModel* lots_;
  DataGrid* grid_ = nullptr;
};
