#pragma once
// "工具栏设置": which tool buttons are shown (ToolBarConfig). A row's change is stored when the
// user moves to another row and at "确定(&O)"; "取消(&C)" drops what was not stored yet.
// The main window opens it from the tool bar's pop-up menu and applies the rows afterwards.

#include <QDialog>
#include <QVector>

#include "core/shell/ToolBarSettings.h"

class CheckListGrid;

// Creates the dialog, shows it modally and frees it.
void ShowToolBarSet();

class TFm_ToolBarSet : public QDialog {
  Q_OBJECT
 public:
  explicit TFm_ToolBarSet(QWidget* parent = nullptr);

  CheckListGrid* Buttons() const { return buttons_; }
  // "确定(&O)": stores the pending change and closes.
  void BtnOKClick();

 private:
  // Stores the checks of the rows that differ from what is stored, in one transaction.
  void PostRows(const QVector<int>& rows);

  CheckListGrid* buttons_ = nullptr;
  QVector<bool> stored_;  // Visible as stored, by record
  int currentRow_ = -1;
};
