#pragma once
// The picture of the sheet layout the bill-line import expects.

#include <QDialog>

// "查看Excel格式": the picture above a bottom panel with "关闭(&C)".
class TFm_PreviewExcelStyle : public QDialog {
  Q_OBJECT
 public:
  explicit TFm_PreviewExcelStyle(QWidget* parent = nullptr);
};

// Shows the dialog modally and frees it.
void ShowExcelStyle();
