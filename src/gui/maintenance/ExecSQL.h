#pragma once
// "执行SQL": the console for one SQL statement at a time on the account set's database, with the
// recalculation of one goods in one room and the stock repair. Shown only when the ini switch
// AllowSQLConsole is "1" and an administrator is signed in.

#include <QDialog>

class QPlainTextEdit;
class QSqlQueryModel;
class QTableView;
class TKtEdit;

// Checks the gate again, then creates the console without owner, shows it modally and frees it.
void ShowExecSQL();

class TFm_ExecSQL : public QDialog {
  Q_OBJECT
 public:
  explicit TFm_ExecSQL(QWidget* parent = nullptr);

  QPlainTextEdit* Memo() const { return memo_; }
  QSqlQueryModel* Model() const { return model_; }
  TKtEdit* EdtGoodsID() const { return edtGoodsId_; }
  TKtEdit* EdtStorageID() const { return edtStorageId_; }

  // "执行": shows the rows of a statement that reads; one that writes is refused before it runs.
  void BitBtn1Click();
  // "BitBtn4": runs a statement that writes, then announces a stock change.
  void BitBtn4Click();
  // "计算": rebuilds the stock of the typed goods in the typed room.
  void BitBtn3Click();
  // "BitBtn5": the stock repair, under the progress window; nothing is said on success.
  void BitBtn5Click();

 private:
  // Ends the shown query, so nothing holds a statement open on the connection.
  void CloseQuery();

  QPlainTextEdit* memo_;
  QTableView* grid_;
  QSqlQueryModel* model_;
  TKtEdit* edtGoodsId_;
  TKtEdit* edtStorageId_;
};
