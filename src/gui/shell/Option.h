#pragma once
// "选项": the options dialog over the settings file and the account set's decimals and settings
// (core/shell/Options.h does the reading and writing).

#include <QDialog>

#include "core/shell/Options.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QSpinBox;
class QTabWidget;
class QToolButton;
class TKtEdit;

// Creates the dialog, shows it modally and frees it; an open one is only brought to the front.
void ShowOption();

class TFm_Option : public QDialog {
  Q_OBJECT
 public:
  explicit TFm_Option(QWidget* parent = nullptr);

  QTabWidget* Pages() const { return pages_; }
  QGroupBox* DecimalGroup() const { return decimals_; }
  QSpinBox* SpinEdit(int number) const;  // 1 数量, 2 单价, 3 金额
  TKtEdit* Edt_ProgramName() const { return edtProgramName_; }
  QCheckBox* CheckBox(const QString& name) const;  // by component name
  TKtEdit* Edt_DBPath() const { return edtDBPath_; }
  TKtEdit* Edt_DirName() const { return edtDirName_; }
  TKtEdit* BEdt_FileName() const { return edtFileName_; }
  QLabel* Preview() const { return preview_; }
  QComboBox* CBX_BGMode() const { return cbxMode_; }

  // "..." of "自动备份路径": a chosen folder (with its trailing "/") replaces the text.
  void ChooseBackupFolder();
  // "..." of "主窗口背景图片": an existing picture goes into the edit and the preview.
  void ChooseWallpaper();
  // "删除背景": written at once and applied, even when the dialog is then cancelled.
  void DeleteWallpaper();
  // "确定(&O)": writes everything and applies the tray and the wallpaper; on a failure the dialog
  // stays open.
  void BtnOKClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void ShowPicture(const QString& fileName);
  OptionValues Values() const;

  OptionAccess access_;
  OptionValues shown_;
  QTabWidget* pages_ = nullptr;
  QGroupBox* decimals_ = nullptr;
  QSpinBox* spins_[3] = {nullptr, nullptr, nullptr};
  TKtEdit* edtProgramName_ = nullptr;
  QCheckBox* cbxShowGain_ = nullptr;
  QCheckBox* cbxShipmentAmount_ = nullptr;
  QCheckBox* cbxTrayOn_ = nullptr;
  QCheckBox* cbxExit_ = nullptr;
  TKtEdit* edtDBPath_ = nullptr;
  TKtEdit* edtDirName_ = nullptr;
  QCheckBox* cbxPreAlert_ = nullptr;
  QCheckBox* cbxAutoBack_ = nullptr;
  QCheckBox* cbxBackByMail_ = nullptr;
  TKtEdit* edtFileName_ = nullptr;
  QLabel* preview_ = nullptr;
  QComboBox* cbxMode_ = nullptr;
};
