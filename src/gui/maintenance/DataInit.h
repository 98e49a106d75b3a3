#pragma once
// "数据初始化": every bill, stock movement and money movement deleted after an automatic backup.

#include <QDialog>

// Checks that the user with key 1 is signed in, then creates the dialog, shows it modally and
// frees it.
void ShowDataInit();

class TFm_DataInit : public QDialog {
  Q_OBJECT
 public:
  explicit TFm_DataInit(QWidget* parent = nullptr);

  // "确认(&O)": asks, then makes the automatic copy for today and initialises; closes on success.
  void BitBtn1Click();
};
