#pragma once
// The one-screen editors of the basic-data menu: "公司信息" (TFm_CompanyInfo), "自定义字段维护"
// (TFm_CustomField), "商品字段名称维护" (TFm_GoodFieldCustom) and "入库类别名称维护"
// (TFm_StockTypeEdit). Each show procedure creates its dialog, shows it modally and frees it.

#include <QDialog>

#include "core/controls/EditRecord.h"
#include "gui/controls/FieldBinder.h"
#include "gui/shell/KindNameEdit.h"

class ListWindow;
class QAction;
class TKtEdit;

void ShowCompanyInfo();
void ShowCustomField();
void ShowGoodFieldCustom();
// Only for user 1, as the main window offers it.
void ShowStockTypeEdit();

// A dialog of edits bound to the columns of one row; "确定(&O)" saves, anything else drops.
class TRowEditDialog : public QDialog {
  Q_OBJECT
 public:
  // The edit of a column ("Edt_" + column); null when none.
  TKtEdit* Edit(const QString& column) const;
  // "确定(&O)": saves and closes; a refusal keeps the dialog open.
  void BtnOKClick();

 protected:
  TRowEditDialog(EditRecord record, const QString& objectName, const QString& caption, QWidget* parent);
  // An edit for a column, bound to it.
  TKtEdit* AddEdit(const QString& column, const QString& label, int maxLength);
  // Lays the edits out in the given number of columns, with the buttons below.
  void Finish(int columns);
  // Writes the record; false after a refusal the dialog has shown.
  virtual bool Save(EditRecord& record) = 0;

  EditRecord record_;
  FieldBinder binder_;

 private:
  struct Row {
    QString label;
    TKtEdit* edit;
  };
  QVector<Row> rows_;
};

class TFm_CompanyInfo : public TRowEditDialog {
  Q_OBJECT
 public:
  explicit TFm_CompanyInfo(QWidget* parent = nullptr);

 protected:
  bool Save(EditRecord& record) override;
};

class TFm_CustomField : public TRowEditDialog {
  Q_OBJECT
 public:
  explicit TFm_CustomField(QWidget* parent = nullptr);

 protected:
  bool Save(EditRecord& record) override;
};

class TFm_GoodFieldCustom : public TRowEditDialog {
  Q_OBJECT
 public:
  explicit TFm_GoodFieldCustom(QWidget* parent = nullptr);

 protected:
  bool Save(EditRecord& record) override;
};

class TFm_StockTypeEdit : public TKindNameEdit {
  Q_OBJECT
 public:
  explicit TFm_StockTypeEdit(QWidget* parent = nullptr);
};
