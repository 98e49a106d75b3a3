#pragma once
// The names of one side's bill kinds (入库类别名称维护, 出库类别名称维护): a modal list of the kinds;
// "修改(&E)" renames the current kind. Kinds are never added or removed.

#include <QDialog>
#include <QString>

class ListWindow;
class QAction;

struct KindNameTable {
  const char* objectName;   // "Fm_StockTypeEdit"
  const char* caption;      // "入库类别名称维护"
  const char* keyField;     // "StockTypeID"
  const char* nameField;    // "StockTypeName"
  const char* nameCaption;  // "入库类别名称"
  QString (*statement)();
  void (*rename)(int kind, const QString& name);
};

class TKindNameEdit : public QDialog {
  Q_OBJECT
 public:
  ListWindow* List() const { return list_; }
  QAction* Command(const QString& name) const;  // "TB_Edit", "TB_Exit"
  // "修改(&E)": asks for the current kind's new name; OK stores it (also an empty one).
  void EditName();

 protected:
  TKindNameEdit(const KindNameTable& table, QWidget* parent);

 private:
  const KindNameTable& table_;
  ListWindow* list_;
};

