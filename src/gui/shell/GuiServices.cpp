/*
 * Supplies the GUI behind the core's message and file-choice hooks, plus a few shared dialog
 * helpers. InstallGuiMessageHandler and InstallGuiFileChooser register ShowBox and ShowFileDialog
 * with the core. Requests from the core then arrive as MessageRequest and FileRequest values and
 * are answered with MsgAnswer and FileAnswer. NewFileDialog builds the non-native file dialog with
 * a proxy that rewrites its size, type and date columns. VarloApplication turns exceptions that
 * escape event delivery into ShowCurrentException. InputQueryEx, BrowseForFolder and
 * SetComboDropWidth stand alone.
 */
#include "gui/shell/GuiServices.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "core/base/CommandGuard.h"
#include "core/base/Common.h"
#include "core/base/FileChooser.h"
#include "core/base/MessageService.h"
#include "gui/controls/PasswordBox.h"
#include "gui/controls/WindowFit.h"

namespace {

// A box is as wide as its text needs, and a short text ("保存成功") leaves the title bar too narrow
// for the title, which the window manager then elides: the box is made wide enough for it.
void WidenForTitle(QMessageBox& box) {
  // The spacer is added only when QMessageBox lays itself out in a QGridLayout; any other layout
  // leaves the box as it is.
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (!grid) return;
  const QMargins margins = grid->contentsMargins();
  // The grid's side margins already add to the box width, so they are subtracted. Example: a title
  // bar needing 300 with margins 11 and 11 gives a 278-wide spacer.
  const int width = TitleBarWidth(box.windowTitle()) - margins.left() - margins.right();
  // The spacer goes in a new bottom row spanning every column, with zero height. It widens the box
  // without moving the icon, text or buttons.
  grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                grid->columnCount());
}

MsgAnswer ShowBox(const MessageRequest& request) {
  QMessageBox box(QApplication::activeWindow());
  box.setWindowTitle(request.caption);
  box.setText(request.text);
  switch (request.kind) {
    case MsgKind::Information: box.setIcon(QMessageBox::Information); break;
    case MsgKind::Warning: box.setIcon(QMessageBox::Warning); break;
    case MsgKind::Error: box.setIcon(QMessageBox::Critical); break;
    case MsgKind::Confirmation: box.setIcon(QMessageBox::Question); break;
  }
  // Every kind but Confirmation gets a single 确定 button and always answers Ok, however the box was
  // closed.
  if (request.kind != MsgKind::Confirmation) {
    box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    WidenForTitle(box);
    box.exec();
    return MsgAnswer::Ok;
  }
  QPushButton* yes = box.addButton(QStringLiteral("是(&Y)"), QMessageBox::YesRole);
  QPushButton* no = box.addButton(QStringLiteral("否(&N)"), QMessageBox::NoRole);
  // 取消 exists only when withCancel is set. Esc then maps to it, otherwise to 否, so Esc in a
  // two-button box answers No.
  QPushButton* cancel = request.withCancel ? box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole) : nullptr;
  // defaultNo puts Enter on 否 instead of 是.
  box.setDefaultButton(request.defaultNo ? no : yes);
  box.setEscapeButton(cancel ? cancel : no);
  WidenForTitle(box);
  box.exec();
  // Any other outcome falls through to No, including Esc or closing the window through the 否
  // escape button.
  if (box.clickedButton() == yes) return MsgAnswer::Yes;
  if (cancel && box.clickedButton() == cancel) return MsgAnswer::Cancel;
  return MsgAnswer::No;
}

// The suffix of a filter's first pattern: "xlsx" for "Excel文件(*.xlsx)"; empty for "(*)".
QString SuffixOfFilter(const QString& filter) {
  // Only the first "*." counts, and its suffix stops at the first character that is not a letter
  // or digit: "Excel文件(*.xlsx;*.xls)" gives "xlsx".
  const int star = filter.indexOf(QStringLiteral("*."));
  if (star < 0) return QString();
  QString suffix;
  for (int i = star + 2; i < filter.size() && filter[i].isLetterOrNumber(); ++i) suffix += filter[i];
  return suffix;
}

// The file dialog's size, type and date columns in the program's language: Qt writes them in the
// desktop's locale ("14 Dec", "bytes") and names a folder "Folder".
class TChineseFileColumns : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant data(const QModelIndex& index, int role) const override {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    // Only the display text of columns 1 to 3 is rewritten, and only over a QFileSystemModel; the
    // name column and every other role pass through.
    if (role != Qt::DisplayRole || !files || index.column() < 1 || index.column() > 3)
      return QIdentityProxyModel::data(index, role);
    // The file system model is queried with the source index, because the proxy index belongs to
    // another model.
    const QModelIndex source = mapToSource(index);
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    const bool folder = files->isDir(source);
    switch (index.column()) {
      // Folders show no size. A file's size is given in traditional units with one decimal, e.g.
      // 1536 bytes as 1.5 KB.
      case 1: return folder ? QString() : chinese.formattedDataSize(files->size(source), 1, QLocale::DataSizeTraditionalFormat);
      // Files keep Qt's own type text; only folders are renamed 文件夹.
      case 2: return folder ? QStringLiteral("文件夹") : QIdentityProxyModel::data(index, role);
      default: return chinese.toString(files->lastModified(source), QLocale::ShortFormat);
    }
  }
};

}  // namespace

std::unique_ptr<QFileDialog> NewFileDialog(const FileRequest& request) {
  // The active window is the parent, so the dialog sits over it; the caller still owns it through
  // the unique_ptr.
  auto shown = std::make_unique<QFileDialog>(QApplication::activeWindow(), request.caption, request.folder,
                                             request.filters.join(QStringLiteral(";;")));
  QFileDialog& dialog = *shown;
  // Qt's own dialog, which speaks Chinese on every desktop; the desktop's may not.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // The proxy is parented to the dialog and freed with it.
  dialog.setProxyModel(new TChineseFileColumns(&dialog));
  // The details view is found by its object name inside Qt's dialog; if it is not found, column
  // sizing is skipped.
  if (auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
    details->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < 4; ++column) details->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
  }
  switch (request.kind) {
    case FileChoice::Open:
      dialog.setAcceptMode(QFileDialog::AcceptOpen);
      dialog.setFileMode(QFileDialog::ExistingFile);
      break;
    case FileChoice::Save:
      dialog.setAcceptMode(QFileDialog::AcceptSave);
      dialog.setFileMode(QFileDialog::AnyFile);
      dialog.setDefaultSuffix(request.defaultSuffix);
      // Picking a filter changes the suffix added to a name typed without one. Picking
      // "Excel文件(*.xlsx)" makes it xlsx; a filter with no "*." pattern falls back to the request's
      // default suffix.
      if (!request.defaultSuffix.isEmpty() && !request.filters.isEmpty()) {
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                         [&dialog, defaultSuffix = request.defaultSuffix](const QString& filter) {
                           const QString suffix = SuffixOfFilter(filter);
                           dialog.setDefaultSuffix(suffix.isEmpty() ? defaultSuffix : suffix);
                         });
      }
      if (!request.proposedName.isEmpty()) dialog.selectFile(request.proposedName);
      break;
    case FileChoice::Folder:
      dialog.setAcceptMode(QFileDialog::AcceptOpen);
      dialog.setFileMode(QFileDialog::Directory);
      dialog.setOption(QFileDialog::ShowDirsOnly, true);
      break;
  }
  return shown;
}

namespace {

FileAnswer ShowFileDialog(const FileRequest& request) {
  const std::unique_ptr<QFileDialog> dialog = NewFileDialog(request);
  // Cancel or an empty selection gives a default FileAnswer.
  if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return {};
  // The chosen filter is reported only when filters were given; otherwise the filter part is
  // empty.
  return {dialog->selectedFiles().first(), request.filters.isEmpty() ? QString() : dialog->selectedNameFilter()};
}

}  // namespace

void InstallGuiMessageHandler() { SetMessageHandler(ShowBox); }

void InstallGuiFileChooser() { SetFileChooser(ShowFileDialog); }

VarloApplication::VarloApplication(int& argc, char** argv) : QApplication(argc, argv) {}

// An exception thrown while delivering an event is caught here and shown through
// ShowCurrentException. The event is then reported as not handled, and the loop goes on.
bool VarloApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    ShowCurrentException();
    return false;
  }
}

bool InputQueryEx(const QString& caption, const QString& prompt, QString& value, bool masked) {
  QDialog dialog(QApplication::activeWindow());
  dialog.setWindowTitle(caption);
  auto* layout = new QVBoxLayout(&dialog);
  auto* label = new QLabel(prompt, &dialog);
  auto* edit = new QLineEdit(value, &dialog);
  edit->setObjectName(QStringLiteral("Edt_Value"));
  edit->setMaxLength(255);
  if (masked) MakePasswordBox(edit);
  edit->selectAll();
  auto* buttons = new QDialogButtonBox(&dialog);
  QPushButton* ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
  ok->setDefault(true);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(label);
  layout->addWidget(edit);
  layout->addWidget(buttons);
  // The width follows the font: 45 average character widths, with 240 pixels at least. Example: an
  // average width of 7 gives 180*7/4 = 315.
  const int average = dialog.fontMetrics().averageCharWidth();
  dialog.setFixedWidth(qMax(180 * average / 4, 240));
  if (dialog.exec() != QDialog::Accepted) return false;
  value = edit->text();
  return true;
}

bool BrowseForFolder(QWidget* owner, const QString& caption, const QString& root, QString& folder) {
  // owner plays no part, because ChooseFolder takes no parent.
  Q_UNUSED(owner);
  const QString start = root.isEmpty() ? QDir::homePath() : root;
  const QString chosen = ChooseFolder(caption, start);
  if (chosen.isEmpty()) {
    folder.clear();
    return false;
  }
  // The result uses forward slashes and ends with one, so a file name can be appended directly.
  folder = WithTrailingSlash(QDir::fromNativeSeparators(chosen));
  return true;
}

int SetComboDropWidth(QComboBox* combo) {
  int longest = 0;
  // Example: items "ab" and "仓库" are 2 and 4 cells, so longest is 4. With a "0" 8 pixels wide, the
  // list is at least 25 + 32 = 57 pixels.
  for (int i = 0; i < combo->count(); ++i) longest = qMax(longest, DisplayWidthInCells(combo->itemText(i)));
  const int width = 25 + combo->fontMetrics().horizontalAdvance(QLatin1Char('0')) * longest;
  // Only the drop-down view is widened; the closed combo keeps its own width.
  combo->view()->setMinimumWidth(width);
  return longest;
}
