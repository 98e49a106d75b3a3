/*
 * Dialogs over an AccountCoverList. A table model shows the list; the create and edit dialogs work
 * on list.Current(); a manager window acts on the selected row. After each change the whole list
 * is written back with SaveToFile(AccountCoverFileName()). Creating fills the current row, copies
 * the template to a new database file in DataFolder and connects to it, and ShowCreateAccountCover
 * removes that row again when the dialog did not save it. The manager reloads its model after
 * every action, and every OK or toolbar handler runs inside RunGuarded.
 */
#include "gui/shell/AccountCoverDialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/base/FileChooser.h"
#include "core/base/Clock.h"
#include "core/base/CommandGuard.h"
#include "core/base/Common.h"
#include "core/shell/DataModule.h"
#include "core/base/MessageService.h"
#include "gui/controls/EnterFocusFilter.h"
#include "gui/controls/MyDBDateTimeEdit.h"
#include "gui/controls/PasswordBox.h"
#include "core/base/Storage.h"

namespace {

// Length limits come from AccountCoverSizes; masked edits are turned into password boxes.
QLineEdit* NewEdit(QWidget* parent, const char* name, int maxLength, bool masked = false) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setMaxLength(maxLength);
  if (masked) MakePasswordBox(edit);
  return edit;
}

// Only cancel is wired here. Each caller connects accepted itself, so a failed check can keep the
// dialog open.
QDialogButtonBox* OkCancel(QDialog* dialog) {
  auto* buttons = new QDialogButtonBox(dialog);
  QPushButton* ok = buttons->addButton(QStringLiteral("确定(&O)"), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("BitBtn1"));
  ok->setDefault(true);
  QPushButton* cancel = buttons->addButton(QStringLiteral("取消(&C)"), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("BitBtn2"));
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

// A name refused for an account set: it becomes part of file names.
bool CheckSetName(const QString& name) {
  // IsSafeAccountCoverName decides; on refusal the user is told and false is returned, so callers
  // just return.
  if (IsSafeAccountCoverName(name)) return true;
  ShowInfo(QStringLiteral("账套名称不能含有“/”、“\\”或“..”,请重新输入"));
  return false;
}

}  // namespace

// The second filter allows picking a database file of any extension.
QStringList DatabaseFileFilters() { return {QStringLiteral("Access数据库文件(*.MDB *.mdb)"), QStringLiteral("所有文件(*)")}; }

// ---- TAccountCoverModel ----

TAccountCoverModel::TAccountCoverModel(AccountCoverList& list, QObject* parent) : QAbstractTableModel(parent), list_(list) {}

// The model is a flat table, so a valid parent has no children.
int TAccountCoverModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : list_.Count(); }
int TAccountCoverModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 6; }

QVariant TAccountCoverModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= list_.Count()) return QVariant();
  const AccountCoverRow& row = list_.Row(index.row());
  // A row that is not valid is drawn in red in every column.
  if (role == Qt::ForegroundRole) return row.IsValid() ? QVariant() : QVariant(QColor(Qt::red));
  if (role == Qt::CheckStateRole) {
    // Columns 3 and 4 show only check boxes; their display role falls to the default case and is
    // empty.
    if (index.column() == 3) return row.IsDefault == 1 ? Qt::Checked : Qt::Unchecked;
    if (index.column() == 4) return row.IsValid() == 1 ? Qt::Checked : Qt::Unchecked;
    return QVariant();
  }
  if (role != Qt::DisplayRole) return QVariant();
  switch (index.column()) {
    case 0: return row.AccountCoverName;
    // A row without a valid create date shows an empty cell.
    case 1: return row.CreateDate.isValid() ? row.CreateDate.toString(QString::fromLatin1(ShortDateFormat)) : QString();
    case 2: return row.FilePath;
    case 5: return row.Remark;
    default: return QVariant();
  }
}

QVariant TAccountCoverModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
  static const char* captions[] = {"帐套名称", "创建日期", "文件路径", "是否默认", "文件是否有效", "备注"};
  // A section outside the six captions gets an empty value.
  return section >= 0 && section < 6 ? QString::fromUtf8(captions[section]) : QVariant();
}

void TAccountCoverModel::Reload() {
  // An empty reset makes attached views read the list again after it was changed outside the
  // model.
  beginResetModel();
  endResetModel();
}

// ---- TFm_CreateAccountCover ----

TFm_CreateAccountCover::TFm_CreateAccountCover(AccountCoverList& list, QWidget* parent) : QDialog(parent), list_(list) {
  setObjectName(QStringLiteral("Fm_CreateAccountCover"));
  setWindowTitle(QStringLiteral("新建账套"));
  auto* form = new QFormLayout;
  edtName_ = NewEdit(this, "Edt_AccountCoverName", AccountCoverSizes::AccountCoverName);
  edtCorpName_ = NewEdit(this, "Edt_CorpName", AccountCoverSizes::CorpName);
  edtUserName_ = NewEdit(this, "Edt_UserName", AccountCoverSizes::UserName);
  edtPassWord_ = NewEdit(this, "Edt_PassWord", AccountCoverSizes::PassWord, true);
  edtConfirm_ = NewEdit(this, "Edt_ConfirmPass", AccountCoverSizes::PassWord, true);
  edtStartDate_ = new TMyDBDateTimeEdit(this);
  edtStartDate_->setObjectName(QStringLiteral("Edt_StartDate"));
  // Fields are prefilled from the current row, and an invalid start date is replaced by today;
  // with no current row every field starts empty.
  if (const AccountCoverRow* row = list_.Current()) {
    edtName_->setText(row->AccountCoverName);
    edtCorpName_->setText(row->CorpName);
    edtUserName_->setText(row->UserName);
    edtStartDate_->SetDate(row->StartDate.isValid() ? row->StartDate : Clock::Today());
  }
  form->addRow(QStringLiteral("账套名称："), edtName_);
  form->addRow(QStringLiteral("单位名称："), edtCorpName_);
  form->addRow(QStringLiteral("操作员："), edtUserName_);
  form->addRow(QStringLiteral("密码："), edtPassWord_);
  form->addRow(QStringLiteral("确认密码："), edtConfirm_);
  form->addRow(QStringLiteral("启用日期："), edtStartDate_);
  auto* buttons = OkCancel(this);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { RunGuarded([this] { BitBtn1Click(); }); });
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
  setMinimumWidth(360);
  // The filter is parented to the dialog and freed with it.
  new TEnterFocusFilter(this);
}

QString TFm_CreateAccountCover::Password() const { return edtPassWord_->text(); }

// Checks run in order: name, unit name, operator, allowed name characters, free file name,
// matching passwords. The first failure shows a message and leaves the dialog open.
void TFm_CreateAccountCover::BitBtn1Click() {
  const QString name = edtName_->text().trimmed();
  if (name.isEmpty()) {
    ShowInfo(QStringLiteral("请输入账套"));
    return;
  }
  if (edtCorpName_->text().trimmed().isEmpty()) {
    ShowInfo(QStringLiteral("请输入单位名称"));
    return;
  }
  if (edtUserName_->text().trimmed().isEmpty()) {
    ShowInfo(QStringLiteral("请输入操作员"));
    return;
  }
  if (!CheckSetName(name)) return;
  // Example: the name ABC gives DataFolder() followed directly by "ABC.MDB".
  const QString newPath = DataFolder() + name + QStringLiteral(".MDB");
  // An existing file is never reused or overwritten.
  if (QFileInfo::exists(newPath)) {
    ShowInfo(QStringLiteral("该账套的数据库文件已存在,请换一个账套名称"));
    return;
  }
  if (edtPassWord_->text() != edtConfirm_->text()) {
    ShowInfo(QStringLiteral("密码与确认密码不同,请重新输入"));
    return;
  }
  AccountCoverRow* row = list_.Current();
  // Without a current row it returns silently and the dialog stays open.
  if (!row) return;
  row->AccountCoverName = name;
  row->CorpName = edtCorpName_->text().trimmed();
  row->UserName = edtUserName_->text().trimmed();
  row->StartDate = edtStartDate_->Date();
  row->CreateDate = Clock::Today();
  row->FilePath = newPath;
  // The list is saved before the database file is made. The saved property tells
  // ShowCreateAccountCover to keep the row even if the later connect fails.
  list_.SaveToFile(AccountCoverFileName());
  setProperty("saved", true);

  // The global database path points at the new file before the template is copied and Connect is
  // called.
  DBPath = newPath;
  MakePrivateFolder(DataFolder());
  CopyTemplateTo(newPath);
  // Created only when the copy and the connect both succeed; Connect reports its failure itself.
  result_ = DM_Main && DM_Main->Connect() ? 1 : -1;
  accept();
}

// Returns the dialog's Result(), set by BitBtn1Click to 1 when the set was created or -1 when it
// was saved but not connected.
int ShowCreateAccountCover(AccountCoverList& list, QString* password) {
  const int index = list.CurrentIndex();
  TFm_CreateAccountCover dialog(list, QApplication::activeWindow());
  dialog.exec();
  // The index is taken before the dialog opens. If the dialog closed without saving, the row at
  // that index is removed from the list.
  if (!dialog.property("saved").toBool() && index >= 0) list.Remove(index);
  // The password is handed back only when the set was created; otherwise it is cleared.
  if (password) *password = dialog.Result() == 1 ? dialog.Password() : QString();
  return dialog.Result();
}

// ---- TFm_AccountCoverEdit ----

TFm_AccountCoverEdit::TFm_AccountCoverEdit(AccountCoverList& list, QWidget* parent) : QDialog(parent), list_(list) {
  setObjectName(QStringLiteral("Fm_AccountCoverEdit"));
  setWindowTitle(QStringLiteral("帐套编辑"));
  const AccountCoverRow* row = list_.Current();
  edtName_ = NewEdit(this, "Edt_AccountCoverName", AccountCoverSizes::AccountCoverName);
  edtFilePath_ = NewEdit(this, "Edt_FilePath", AccountCoverSizes::FilePath);
  auto* browse = new QToolButton(this);
  browse->setObjectName(QStringLiteral("Btn_FilePath"));
  browse->setText(QStringLiteral("..."));
  auto* startDate = new TMyDBDateTimeEdit(this);
  startDate->setObjectName(QStringLiteral("Edt_StartDate"));
  // The start date is display-only, and BitBtn1Click never writes it back.
  startDate->setEnabled(false);
  edtRemark_ = NewEdit(this, "Edt_Remark", AccountCoverSizes::Remark);
  if (row) {
    edtName_->setText(row->AccountCoverName);
    edtFilePath_->setText(row->FilePath);
    startDate->SetDate(row->StartDate);
    edtRemark_->setText(row->Remark);
  }
  connect(browse, &QToolButton::clicked, this, [this] {
    // The chosen file is stored with forward slashes, whatever the platform's separators.
    const QString chosen = ChooseOpenFile(QStringLiteral("选择数据库文件"), edtFilePath_->text(), DatabaseFileFilters());
    if (!chosen.isEmpty()) edtFilePath_->setText(QDir::fromNativeSeparators(chosen));
  });
  auto* pathRow = new QHBoxLayout;
  pathRow->addWidget(edtFilePath_, 1);
  pathRow->addWidget(browse);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("账套名称："), edtName_);
  form->addRow(QStringLiteral("文件路径："), pathRow);
  form->addRow(QStringLiteral("启用日期："), startDate);
  form->addRow(QStringLiteral("备注："), edtRemark_);
  auto* buttons = OkCancel(this);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { RunGuarded([this] { BitBtn1Click(); }); });
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
  setMinimumWidth(460);
  new TEnterFocusFilter(this);
}

void TFm_AccountCoverEdit::BitBtn1Click() {
  AccountCoverRow* row = list_.Current();
  if (!row) {
    reject();
    return;
  }
  const QString name = edtName_->text().trimmed();
  if (name.isEmpty()) {
    ShowInfo(QStringLiteral("请输入账套"));
    return;
  }
  if (!CheckSetName(name)) return;
  // A path typed relative is taken inside the data folder, as the list stores it.
  QString path = ResolvedSetPath(QDir::fromNativeSeparators(edtFilePath_->text().trimmed()), AppPath);
  QString notice;
  // An unchanged or empty path is stored as it is, so clearing the field saves an empty path.
  if (path != row->FilePath && !path.isEmpty()) {
    // A backup chosen here is used through a copy of its own in Data/.
    QString error;
    path = LiveSetFileOf(path, &notice, &error);
    // An empty result means the copy failed; nothing is saved and the dialog stays open.
    if (path.isEmpty()) {
      ShowError(QStringLiteral("无法复制备份文件:") + error);
      return;
    }
  }
  // Renaming a set never renames its file.
  row->AccountCoverName = name;
  row->FilePath = path;
  row->Remark = edtRemark_->text();
  list_.SaveToFile(AccountCoverFileName());
  if (!notice.isEmpty()) ShowInfo(notice);
  accept();
}

void ShowAccountCoverEdit(AccountCoverList& list) {
  // With no current row, no dialog is opened.
  if (!list.Current()) return;
  TFm_AccountCoverEdit dialog(list, QApplication::activeWindow());
  dialog.exec();
}

// ---- TFm_AccountCoverMamage ----

TFm_AccountCoverMamage::TFm_AccountCoverMamage(AccountCoverList& list, QWidget* parent) : QDialog(parent), list_(list) {
  setObjectName(QStringLiteral("Fm_AccountCoverMamage"));
  setWindowTitle(QStringLiteral("帐套管理"));
  auto* bar = new QToolBar(this);
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  struct Button {
    const char* name;
    const char* caption;
    void (TFm_AccountCoverMamage::*click)();
  };
  for (const Button& b : {Button{"TB_Delete", "删除(&D)", &TFm_AccountCoverMamage::DeleteClick},
                          Button{"TB_Edit", "修改(&E)", &TFm_AccountCoverMamage::EditClick},
                          Button{"TB_SetDefault", "设为默认", &TFm_AccountCoverMamage::SetDefaultClick}}) {
    QAction* action = bar->addAction(QString::fromUtf8(b.caption));
    action->setObjectName(QString::fromLatin1(b.name));
    const auto click = b.click;
    // Each action captures its own member pointer by value, so the three actions share one
    // connection pattern.
    connect(action, &QAction::triggered, this, [this, click] { RunGuarded([this, click] { (this->*click)(); }); });
  }
  QAction* exit = bar->addAction(QStringLiteral("退出(&X)"));
  exit->setObjectName(QStringLiteral("TB_Exit"));
  // Exit only closes the window; each action has already saved its change.
  connect(exit, &QAction::triggered, this, &QDialog::accept);

  model_ = new TAccountCoverModel(list_, this);
  grid_ = new QTableView(this);
  grid_->setObjectName(QStringLiteral("Grid"));
  grid_->setModel(model_);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->verticalHeader()->setVisible(false);
  grid_->horizontalHeader()->setStretchLastSection(true);
  grid_->setColumnWidth(0, 120);
  grid_->setColumnWidth(1, 90);
  grid_->setColumnWidth(2, 260);
  grid_->setColumnWidth(3, 70);
  grid_->setColumnWidth(4, 90);
  // The list's current set is selected when the window opens.
  if (list_.CurrentIndex() >= 0) grid_->selectRow(list_.CurrentIndex());
  connect(grid_, &QTableView::doubleClicked, this, [this] { RunGuarded([this] { EditClick(); }); });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(bar);
  layout->addWidget(grid_);
  resize(780, 360);
}

int TFm_AccountCoverMamage::CurrentRow() const {
  const QModelIndex index = grid_->currentIndex();
  // The grid's current row wins, and the list's current index is the fallback when the grid has
  // none.
  if (index.isValid()) return index.row();
  return list_.CurrentIndex();
}

void TFm_AccountCoverMamage::DeleteClick() {
  const int row = CurrentRow();
  // An empty list or no chosen row makes Delete do nothing.
  if (list_.IsEmpty() || row < 0) return;
  if (!Confirm(QStringLiteral("您确认删除该账套吗?"))) return;
  // The database file itself stays on disk.
  list_.Remove(row);
  list_.SaveToFile(AccountCoverFileName());
  model_->Reload();
}

void TFm_AccountCoverMamage::EditClick() {
  const int row = CurrentRow();
  if (row < 0) return;
  // The edit dialog works on the list's current row, so the chosen row is made current first.
  list_.SetCurrentIndex(row);
  ShowAccountCoverEdit(list_);
  model_->Reload();
  // The model reset clears the selection, so the edited row is selected again.
  grid_->selectRow(row);
}

void TFm_AccountCoverMamage::SetDefaultClick() {
  const int row = CurrentRow();
  if (list_.IsEmpty() || row < 0) return;
  // Default is set by AccountCoverID, so after this only that set is marked default.
  list_.SetOnlyDefault(list_.Row(row).AccountCoverID);
  list_.SaveToFile(AccountCoverFileName());
  model_->Reload();
  grid_->selectRow(row);
}

void ShowAccountCoverManage(AccountCoverList& list) {
  TFm_AccountCoverMamage dialog(list, QApplication::activeWindow());
  dialog.exec();
}
