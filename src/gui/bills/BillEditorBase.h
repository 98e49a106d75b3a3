#pragma once
// What both bill editor windows share: a view over a TBillEditor (core/bills/BillEditor.h) with the
// title, the header bound through a FieldBinder, the lines in a MemoryGridModel edited in place (a
// new bill takes a cell edit at once, a stored one when the grid leaves the line), the counterpart
// panel "PnlCustomer" with its search and its "…" (SelectCustomer / SelectDept), save, post, print
// and the read-only state. A window gives its header, its line columns and what its side shows.

#include <QApplication>
#include <QDialog>
#include <QList>
#include <QStringList>
#include <functional>

#include "core/bills/BillEditor.h"
#include "core/base/BillKinds.h"
#include "gui/controls/FieldBinder.h"

class DataGrid;
class MemoryGridModel;
class QFrame;
class QHBoxLayout;
class QGridLayout;
class QLabel;
class QPushButton;
class QToolButton;
class SqlGridModel;
class TKtComboBox;
class TEnterFocusFilter;
class TKtEdit;
class TStyleEdit;

class TBillEditorBase : public QDialog {
  Q_OBJECT
 public:
  ~TBillEditorBase() override;

  TBillEditor& Bill() { return bill_; }
  int BillKind() const { return bill_.Kind(); }

  // The actions of the shared buttons, for the buttons and for tests.
  void DeleteLine();       // "删除": the current line after the question
  void PickCounterpart();  // "…"
  // A successful save makes the bill the current one of the side's open list.
  bool SaveBill(bool withMessage);
  bool PostBill(bool withMessage);
  void Print();  // "打印(&P)"
  // Shows the bill again after its lines changed from outside the window (the header as edited is
  // taken first).
  void ShowBill();

  // The bar-code box's Enter: the side's lookup of the code; when it found goods, the dialog
  // "确认商品" on the bill and the lines shown again. True when the dialog ran.
  bool EnterBarCode(const QString& code);

  // The counterpart panel: the list searched for the text (empty: the kind's valid counterparts),
  // and a row of it taken into the header.
  void ShowCounterpartPanel();
  void SearchCounterparts(const QString& text);
  void ChooseCounterpart(int row);
  QFrame* CounterpartPanel() const { return pnlCustomer_; }
  DataGrid* CounterpartGrid() const;

  DataGrid* LineGrid() const { return grid_; }
  MemoryGridModel* LineModel() const { return lines_; }
  bool IsReadOnly() const { return readOnly_; }

 protected:
  // The window's name (object name and layout files), its side and its caption.
  TBillEditorBase(const TBillSideInfo& side, const QString& windowName, const QString& caption, QWidget* parent);

  // ---- Built by the window ----
  // The counterpart row: the name box with the panel's drop button and "…".
  QHBoxLayout* CounterpartRow(QWidget* box, TKtEdit* nameEdit);
  // A box of the window named as in the design.
  static TKtEdit* HeaderEdit(QWidget* box, const char* name, int maxLength);
  static TStyleEdit* HeaderMoneyEdit(QWidget* box, const char* name);
  // The header's part both sides share: 经办人, 制单人, 备注 and the four signatures. Made where the
  // window makes its boxes (that order is the order of the focus), laid out from the row given
  // (two rows) and bound (BindHeaderTail) after the window's own fields.
  void MakeHeaderTail(QWidget* box);
  void LayOutHeaderTail(QGridLayout* grid, int row);
  void BindHeaderTail();
  // 制单人: the name of the bill's user.
  void ShowUserName();
  // The handlers already named on the side's bills, for 经办人.
  void LoadManagers();
  // After the window gave the line grid its columns: the model of the fields ("LineKey" among them),
  // the footer, the layout file and the editing.
  void FinishLineGrid(const QStringList& fields);
  // A command button of the window: its component name, caption and what it runs (inside RunGuarded).
  struct BillCommand {
    const char* name;
    QString caption;
    std::function<void()> run;
  };
  // The line commands above the grid in the order given, then "条形码", the bar-code box
  // "Edt_BarCode" and the hint after it. Enter in the box runs EnterBarCode, then clears the box,
  // which keeps the focus. The buttons and the box are disabled while the bill is read-only.
  QList<QPushButton*> AddLineCommands(const QList<BillCommand>& commands, const QString& barCodeHint);
  // The bill commands at the bottom: "保存(&S)", the posting ("SB_Depos") under its caption, the
  // window's own (disabled while read-only), "打印(&P)" and "关闭(&C)".
  QList<QPushButton*> AddBillCommands(const QString& postCaption, const QList<BillCommand>& own = {});
  // The window laid out: the title, the header, the line commands, the grid and the bill commands;
  // Enter moves between the header's boxes (the grid, the counterpart panel and the bar-code box
  // keep their own keys).
  void Arrange(QWidget* header);
  // Opens the stored bill (billId > 0) or starts a new one of the kind, and shows it.
  void Start(int kind, int billId);

  // ---- What the window's side gives ----
  virtual const TBillKindInfo& KindInfo() const = 0;
  virtual QString TitleText() const = 0;
  // The line as its grid row, in the order of the fields given to FinishLineGrid.
  virtual QVariantList LineRecord(const TBillEditLine& line) const = 0;
  // The cells the grid edits, taken from the model row into the line.
  virtual void TakeCells(int modelRow, TBillEditLine& line) const = 0;
  // A cell was edited (before it is taken); the window may fill other cells of the row.
  virtual void CellEdited(int /*modelRow*/, int /*column*/) {}
  // Accounts, handlers, rooms: the lists of the header.
  virtual void LoadLists() = 0;
  // What the counterpart box shows.
  virtual QString CounterpartText() const = 0;
  // The counterpart box's text taken into the header (a typed name); nothing when it is picked only.
  virtual void TakeCounterpartText() {}
  // The window's own header boxes and grid columns made read-only or editable (the commands the
  // base made follow by themselves).
  virtual void ApplyReadOnly(bool readOnly) = 0;
  // Prints the stored bill through the print procedure; false when that is not registered.
  virtual bool PrintStored() = 0;
  virtual bool CanPrint() const = 0;
  // Shown after the header (a column that follows a header value).
  virtual void HeaderShown() {}

  // ---- Shared pieces for the window ----
  bool TakeHeader();
  void ShowHeader();
  void ShowLines(qint64 currentKey);
  void CommitPendingLine();
  // Puts a value into a cell of a line's row (not a sort column); true when it is a sort column.
  bool PutCell(int modelRow, int column, const QVariant& value);
  // Runs a change of the lines with the header taken before and shown after.
  template <class Change>
  void ChangeLines(Change&& change) {
    CommitPendingLine();
    if (!TakeHeader()) return;
    change();
    ShowHeader();
  }
  qint64 CurrentLineKey() const;
  void SetReadOnly(bool readOnly);
  void UpdateButtons();

  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

  TBillEditor bill_;
  FieldBinder binder_;
  QString windowName_;
  QLabel* lblTitle_ = nullptr;
  QLabel* lblCustomer_ = nullptr;
  TKtEdit* edtCustomer_ = nullptr;
  TKtComboBox* cbxManager_ = nullptr;
  TKtEdit* edtUserName_ = nullptr;
  TKtEdit* edtDirector_ = nullptr;
  TKtEdit* edtFinanceStaff_ = nullptr;
  TKtEdit* edtBookKeeper_ = nullptr;
  TKtEdit* edtStoreKeeper_ = nullptr;
  TKtEdit* edtRemark_ = nullptr;
  QToolButton* btnCustomerDrop_ = nullptr;
  QToolButton* btnCustomerPick_ = nullptr;
  DataGrid* grid_ = nullptr;
  MemoryGridModel* lines_ = nullptr;
  QPushButton* btnSave_ = nullptr;
  QPushButton* btnPost_ = nullptr;
  QPushButton* btnPrint_ = nullptr;
  QPushButton* btnClose_ = nullptr;

 private:
  void BuildCounterpartPanel();
  void ShowSavedInList();
  void KindSetup();
  void LineCellChanged(int row, int column);
  void PutLine(int modelRow, const TBillEditLine& line);
  void ShowLinesLater(qint64 currentKey);
  void CurrentLineChanged(int row);

  bool readOnly_ = false;
  qint64 pendingKey_ = 0;  // a stored line with cell edits not yet written
  bool filling_ = false;   // the line model is being filled
  bool shownOnce_ = false;

  QPushButton* CommandButton(const BillCommand& command);

  TKtEdit* barCodeBox_ = nullptr;
  QHBoxLayout* lineCommands_ = nullptr;
  QHBoxLayout* billCommands_ = nullptr;
  QList<QWidget*> editingCommands_;  // disabled while the bill is read-only
  QFrame* pnlCustomer_ = nullptr;
  TKtEdit* edtSearch_ = nullptr;
  DataGrid* partnerGrid_ = nullptr;  // dxDBGrid3
  DataGrid* deptGrid_ = nullptr;     // dxDBGrid4
  SqlGridModel* partners_ = nullptr;
  SqlGridModel* depts_ = nullptr;
};

// The buttons of the bill editors.
QPushButton* BillButton(QWidget* parent, const char* name, const QString& caption);

// Runs an editor window modally on a new bill of the kind (billId 0) or on a stored one, then frees it.
template <class Editor>
void RunBillEditor(int kind, int billId) {
  Editor window(kind, billId, QApplication::activeWindow());
  window.exec();
}
