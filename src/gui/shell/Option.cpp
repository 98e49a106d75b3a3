/*
 * Builds the options dialog's three pages from one snapshot of the settings, read when the dialog
 * is created. The access object taken at the same time decides whether the decimals, the gain
 * check and the backup folder can be edited. OK gathers every control into a copy of that
 * snapshot, writes it through the same access object, and then has the main window re-apply the
 * tray icon and the wallpaper. Deleting the background is the one action that writes and applies
 * on its own, before OK. ShowOption keeps only one instance alive at a time.
 */
#include "gui/shell/Option.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/base/CommandGuard.h"
#include "core/base/Common.h"
#include "core/base/FileChooser.h"
#include "gui/controls/KtEdit.h"
#include "gui/shell/EditListCommands.h"
#include "gui/shell/GuiServices.h"
#include "gui/shell/Main.h"

namespace {

QCheckBox* NewCheck(QWidget* parent, const char* name, const QString& caption, bool checked) {
  auto* box = new QCheckBox(caption, parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setChecked(checked);
  return box;
}

TKtEdit* NewEdit(QWidget* parent, const char* name, const QString& text, bool readOnly) {
  auto* edit = new TKtEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->SetText(text);
  edit->SetReadOnly(readOnly);
  edit->setMinimumWidth(260);
  return edit;
}

QToolButton* NewDots(QWidget* parent, const char* name) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setText(QStringLiteral("..."));
  return button;
}

// The picture's file name without regard to the case of its extension.
const QStringList PictureFilters = {
    QStringLiteral("All (*.jpg *.jpeg *.bmp *.JPG *.JPEG *.BMP)"),
    QStringLiteral("JPEG Image File (*.jpg *.JPG)"),
    QStringLiteral("JPEG Image File (*.jpeg *.JPEG)"),
    QStringLiteral("Bitmaps (*.bmp *.BMP)"),
};

}  // namespace

void ShowOption() {
  // Points at the running dialog while exec() is in progress and becomes null when the stack
  // object is destroyed on return, so a second call during that time only brings the first one
  // forward.
  static QPointer<TFm_Option> open;
  if (open) {
    open->raise();
    open->activateWindow();
    return;
  }
  TFm_Option dialog(QApplication::activeWindow());
  open = &dialog;
  dialog.exec();
}

TFm_Option::TFm_Option(QWidget* parent) : QDialog(parent), access_(CurrentOptionAccess()) {
  setObjectName(QStringLiteral("Fm_Option"));
  setWindowTitle(QStringLiteral("选项"));
  // The snapshot is read once here; every control below starts from it, and Values() starts from
  // it again.
  RunGuarded([this] { shown_ = ReadOptions(access_); });
  pages_ = new QTabWidget(this);
  pages_->setObjectName(QStringLiteral("PageControl1"));

  // "系统"
  auto* system = new QWidget(pages_);
  system->setObjectName(QStringLiteral("TabSheet1"));
  decimals_ = new QGroupBox(QStringLiteral("小数位置设置"), system);
  decimals_->setObjectName(QStringLiteral("GroupBox1"));
  auto* decimalRow = new QHBoxLayout(decimals_);
  const QString labels[3] = {QStringLiteral("数量"), QStringLiteral("单价"), QStringLiteral("金额")};
  // Follows the order of the labels, so SpinEdit1 is 数量, SpinEdit2 单价 and SpinEdit3 金额. QSpinBox
  // clamps a stored value outside MinDecimals..MaxDecimals to that range.
  const int values[3] = {shown_.amountLength, shown_.priceLength, shown_.moneyLength};
  for (int i = 0; i < 3; ++i) {
    spins_[i] = new QSpinBox(decimals_);
    spins_[i]->setObjectName(QStringLiteral("SpinEdit%1").arg(i + 1));
    spins_[i]->setRange(MinDecimals, MaxDecimals);
    spins_[i]->setValue(values[i]);
    decimalRow->addWidget(new QLabel(labels[i], decimals_));
    decimalRow->addWidget(spins_[i]);
    decimalRow->addSpacing(8);
  }
  decimalRow->addStretch();
  // The decimals belong to the account set: only while it is open and somebody is signed in.
  decimals_->setEnabled(access_.DecimalsEditable());
  edtProgramName_ = NewEdit(system, "Edt_ProgramName", shown_.programName, false);
  cbxShowGain_ = NewCheck(system, "Cbx_ShipmentDetailListShowGain", QStringLiteral("出库登记明细列表显示利润"), shown_.showGain);
  cbxShowGain_->setEnabled(access_.ShowGainEditable());
  cbxShipmentAmount_ = NewCheck(system, "Cbx_ShipmentAmount", QStringLiteral("出库数量不能大于库存数量"), shown_.shipmentAmount);
  cbxTrayOn_ = NewCheck(system, "Cbx_TrayOn", QStringLiteral("最小化到托盘区"), shown_.trayOn);
  cbxExit_ = NewCheck(system, "CBx_Exit", QStringLiteral("退出系统时提示"), shown_.exitTip);
  auto* nameRow = new QFormLayout;
  nameRow->addRow(QStringLiteral("程序名称:"), edtProgramName_);
  auto* systemLayout = new QVBoxLayout(system);
  systemLayout->addWidget(decimals_);
  systemLayout->addLayout(nameRow);
  for (QCheckBox* box : {cbxShowGain_, cbxShipmentAmount_, cbxTrayOn_, cbxExit_}) systemLayout->addWidget(box);
  systemLayout->addStretch();
  pages_->addTab(system, QStringLiteral("系统"));

  // "数据信息"
  auto* data = new QWidget(pages_);
  data->setObjectName(QStringLiteral("TabSheet2"));
  edtDBPath_ = NewEdit(data, "Edt_DBPath", QString(), true);
  edtDirName_ = NewEdit(data, "Edt_DirName", shown_.autoBackPath, true);
  QToolButton* dirDots = NewDots(data, "Btn_DirName");
  connect(dirDots, &QToolButton::clicked, this, [this] { RunGuarded([this] { ChooseBackupFolder(); }); });
  auto* dirRow = new QHBoxLayout;
  dirRow->addWidget(edtDirName_, 1);
  dirRow->addWidget(dirDots);
  // The folder is kept with the account set: it can be chosen only while one is signed into.
  auto* dirHint = new QLabel(QStringLiteral("自动备份路径随账套保存,登录后才能修改。"), data);
  dirHint->setObjectName(QStringLiteral("Lbl_DirNameHint"));
  // The hint and the controls are opposites: while the database can't be written, the hint shows
  // and neither the folder edit nor its button can be used.
  dirHint->setVisible(!access_.DatabaseWritable());
  dirDots->setEnabled(access_.DatabaseWritable());
  edtDirName_->setEnabled(access_.DatabaseWritable());
  cbxPreAlert_ = NewCheck(data, "Cbx_PreAlert", QStringLiteral("库存预警提醒"), shown_.preAlert);
  cbxAutoBack_ = NewCheck(data, "Cbx_AutoBack", QStringLiteral("退出系统时自动备份数据"), shown_.autoBack);
  cbxBackByMail_ = NewCheck(data, "Cbx_BackByMail", QStringLiteral("退出系统时备份数据到邮箱"), shown_.backByMail);
  auto* dataForm = new QFormLayout;
  dataForm->addRow(QStringLiteral("数据文件路径:"), edtDBPath_);
  dataForm->addRow(QStringLiteral("自动备份路径:"), dirRow);
  dataForm->addRow(QString(), dirHint);
  auto* dataLayout = new QVBoxLayout(data);
  dataLayout->addLayout(dataForm);
  for (QCheckBox* box : {cbxPreAlert_, cbxAutoBack_, cbxBackByMail_}) dataLayout->addWidget(box);
  dataLayout->addStretch();
  pages_->addTab(data, QStringLiteral("数据信息"));

  // "背景图片"
  auto* picture = new QWidget(pages_);
  picture->setObjectName(QStringLiteral("TabSheet3"));
  edtFileName_ = NewEdit(picture, "BEdt_FileName", shown_.backGroundFile, false);
  QToolButton* fileDots = NewDots(picture, "Btn_FileName");
  connect(fileDots, &QToolButton::clicked, this, [this] { RunGuarded([this] { ChooseWallpaper(); }); });
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(edtFileName_, 1);
  fileRow->addWidget(fileDots);
  preview_ = new QLabel(picture);
  preview_->setObjectName(QStringLiteral("Image1"));
  preview_->setFixedSize(240, 150);
  preview_->setFrameShape(QFrame::StyledPanel);
  preview_->setAlignment(Qt::AlignCenter);
  cbxMode_ = new QComboBox(picture);
  cbxMode_->setObjectName(QStringLiteral("CBX_BGMode"));
  // The item order matches TMDIWallPaper::Mode, so the index is stored as the mode number: 0
  // centre, 1 tile, 2 stretch, 3 top-left.
  cbxMode_->addItems({QStringLiteral("居中"), QStringLiteral("平铺"), QStringLiteral("拉伸"), QStringLiteral("左端对齐")});
  cbxMode_->setCurrentIndex(shown_.backGroundMode);
  auto* remove = new QPushButton(QStringLiteral("删除背景"), picture);
  remove->setObjectName(QStringLiteral("Btn_DeleteBG"));
  // Keeps this button from acting as the dialog's default, so Enter never deletes the background.
  remove->setAutoDefault(false);
  connect(remove, &QPushButton::clicked, this, [this] { RunGuarded([this] { DeleteWallpaper(); }); });
  auto* pictureForm = new QFormLayout;
  pictureForm->addRow(QStringLiteral("主窗口背景图片:"), fileRow);
  pictureForm->addRow(QString(), preview_);
  auto* modeRow = new QHBoxLayout;
  modeRow->addWidget(cbxMode_);
  modeRow->addStretch();
  modeRow->addWidget(remove);
  pictureForm->addRow(QStringLiteral("位置:"), modeRow);
  auto* pictureLayout = new QVBoxLayout(picture);
  pictureLayout->addLayout(pictureForm);
  pictureLayout->addStretch();
  pages_->addTab(picture, QStringLiteral("背景图片"));
  // Only an existing file is previewed; a missing one leaves the preview empty while its name
  // stays in the edit.
  if (QFileInfo(shown_.backGroundFile).isFile()) ShowPicture(shown_.backGroundFile);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages_, 1);
  layout->addLayout(OkCancelButtons(this, [this] { BtnOKClick(); }));
  pages_->setCurrentIndex(0);
}

void TFm_Option::showEvent(QShowEvent* event) {
  // Filled from the DBPath global on each show rather than in the constructor, so it reflects the
  // path current when the dialog appears.
  edtDBPath_->SetText(DBPath);
  QDialog::showEvent(event);
}

// Numbers outside 1 to 3 give nullptr instead of indexing past the array.
QSpinBox* TFm_Option::SpinEdit(int number) const { return number >= 1 && number <= 3 ? spins_[number - 1] : nullptr; }

// Searches all descendants by object name, e.g. "Cbx_TrayOn"; nullptr when none has it.
QCheckBox* TFm_Option::CheckBox(const QString& name) const { return findChild<QCheckBox*>(name); }

void TFm_Option::ShowPicture(const QString& fileName) {
  QImageReader reader(fileName);
  // Applies the image's stored orientation before scaling.
  reader.setAutoTransform(true);
  const QImage image = reader.read();
  // An unreadable or non-image file clears the preview instead of keeping the last picture.
  if (image.isNull()) {
    preview_->clear();
    return;
  }
  // Stretched to the 240x150 label regardless of shape: a 1200x600 picture is stretched taller to
  // fill it.
  preview_->setPixmap(QPixmap::fromImage(image.scaled(preview_->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
}

void TFm_Option::ChooseBackupFolder() {
  QString folder;
  // A cancelled browse leaves the edit unchanged.
  if (!BrowseForFolder(this, QStringLiteral("请选择文件自动备份目录"), QString(), folder)) return;
  // Refused at once (the box keeps its folder); OK checks again.
  CheckBackupFolderPick(folder);
  edtDirName_->SetText(folder);
}

void TFm_Option::ChooseWallpaper() {
  // Opens in the folder of the file currently named in the edit.
  const QString file = ChooseOpenFile(QString(), QFileInfo(edtFileName_->Text()).path(), PictureFilters);
  // A cancelled choice, or a name that isn't an existing file, leaves the edit and the preview as
  // they were.
  if (file.isEmpty() || !QFileInfo(file).isFile()) return;
  edtFileName_->SetText(file);
  ShowPicture(file);
}

void TFm_Option::DeleteWallpaper() {
  edtFileName_->Clear();
  preview_->clear();
  // Leaves no placement selected, so a later OK writes mode -1 together with the empty file name.
  cbxMode_->setCurrentIndex(-1);
  ClearWallpaperSettings();
  // Fm_Main is null before the main window exists; otherwise the wallpaper is reloaded at once
  // from the cleared settings.
  if (Fm_Main) Fm_Main->LoadWallpaper();
}

OptionValues TFm_Option::Values() const {
  // Starting from the snapshot keeps any field this dialog has no control for as it was read.
  OptionValues v = shown_;
  v.exitTip = cbxExit_->isChecked();
  v.trayOn = cbxTrayOn_->isChecked();
  v.shipmentAmount = cbxShipmentAmount_->isChecked();
  v.autoBack = cbxAutoBack_->isChecked();
  v.backByMail = cbxBackByMail_->isChecked();
  v.preAlert = cbxPreAlert_->isChecked();
  v.programName = edtProgramName_->Text();
  v.autoBackPath = edtDirName_->Text();
  v.backGroundFile = edtFileName_->Text();
  v.backGroundMode = cbxMode_->currentIndex();
  v.showGain = cbxShowGain_->isChecked();
  v.amountLength = spins_[0]->value();
  v.priceLength = spins_[1]->value();
  v.moneyLength = spins_[2]->value();
  return v;
}

void TFm_Option::BtnOKClick() {
  const OptionValues values = Values();
  // Written through the access object taken at construction, the same one that decided which
  // controls were enabled.
  WriteOptions(values, access_);
  if (Fm_Main) {
    Fm_Main->SetTrayActive(values.trayOn);
    Fm_Main->LoadWallpaper();
  }
  // Reached only after the write and the main window's updates return, so the dialog closes last.
  accept();
}
