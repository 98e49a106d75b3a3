#pragma once
// "执行SQL": the console for one SQL statement at a time on the account set's database, with the
// recalculation of one goods in one room and the stock repair. Shown only when the ini switch
// AllowSQLConsole is "1" and an administrator is signed in.

#include <QDialog>

class QAbstractItemModel;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class TConsoleRowsModel;
class TKtEdit;

// Checks the gate again, then creates the console without owner, shows it modally and frees it.
void ShowExecSQL();

class TFm_ExecSQL : public QDialog {
  Q_OBJECT
 public:
  explicit TFm_ExecSQL(QWidget* parent = nullptr);

  QPlainTextEdit* Memo() const { return memo_; }
  // The rows of the last reading statement, read whole (up to the console's row limit).
  QAbstractItemModel* Model() const;
  QPushButton* BtnStop() const { return stop_; }
  QLabel* Status() const { return status_; }
  TKtEdit* EdtGoodsID() const { return edtGoodsId_; }
  TKtEdit* EdtStorageID() const { return edtStorageId_; }

  // "执行": shows the rows of a statement that reads; one that writes is refused before it runs.
  // While it runs the window stays alive and "停止" ends it; the call returns when it has ended.
  void BitBtn1Click();
  // "BitBtn4": runs a statement that writes, then announces a stock change.
  void BitBtn4Click();
  // "计算": rebuilds the stock of the typed goods in the typed room.
  void BitBtn3Click();
  // "BitBtn5": the stock repair, under the progress window; nothing is said on success.
  void BitBtn5Click();
  // Closing while a statement reads stops it instead.
  void reject() override;

 private:
  void CloseQuery();
  // While a statement reads, only "停止" takes input and the window cannot be closed.
  void SetRunning(bool running);

  QPlainTextEdit* memo_;
  QTableView* grid_;
  TConsoleRowsModel* model_;
  QPushButton* stop_;
  QLabel* status_;
  bool running_ = false;
  bool stopRequested_ = false;
  TKtEdit* edtGoodsId_;
  TKtEdit* edtStorageId_;
};
