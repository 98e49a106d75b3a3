/*
 * Runs a two-page modal wizard that writes chosen fields of a grid model's records, or of a
 * statement's records, to a .xlsx workbook. Build lays out a picture, a stacked widget holding the
 * file page and the field page, and a button row. Next checks the file name and shows page 2;
 * pressed on page 2 it calls RunExport. RunExport collects the ticked fields, resolves the file
 * name, asks before replacing an existing file unless the save dialog already asked, and writes
 * while exporting_ blocks Next, Prior, Cancel and closing. The result decides whether the wizard
 * is accepted and which message is shown.
 */
#include "gui/controls/ExportToExcel.h"

#include "core/base/WaitCursor.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QListWidget>
#include <QPainter>
#include <QProgressBar>
#include <QScopeGuard>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/base/FileChooser.h"
#include "core/controls/ExcelExport.h"
#include "core/controls/GridDataModel.h"
#include "core/base/MessageService.h"
#include "gui/controls/Progress.h"

namespace {

// This role holds the field name, while the item's display text holds the caption, so RunExport
// can read both from one item.
constexpr int FieldNameRole = Qt::UserRole;

// The wizard's decorative picture: a band with a small sheet on it.
class WizardPicture : public QWidget {
 public:
  explicit WizardPicture(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Image1"));
    setFixedWidth(128);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient band(0, 0, 0, height());
    band.setColorAt(0, QColor(0x2E, 0x7D, 0x4F));
    band.setColorAt(1, QColor(0x17, 0x4A, 0x2C));
    p.fillRect(rect(), band);
    // A sheet: a white page with a header row and grid lines.
    const QRect page(24, 40, 80, 100);
    // The shadow is the same rounded page moved 3 px down and right in translucent black. It is
    // drawn first, so the white page covers all of it but its lower-right edge.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 60));
    p.drawRoundedRect(page.translated(3, 3), 3, 3);
    p.setBrush(Qt::white);
    p.drawRoundedRect(page, 3, 3);
    p.fillRect(QRect(page.left() + 6, page.top() + 8, page.width() - 12, 12), QColor(0xC6, 0xE0, 0xCE));
    p.setPen(QColor(0x9C, 0xB8, 0xA4));
    // The horizontal lines are 12 px apart and start below the header strip. With page top 40 and
    // bottom 139 they fall at y = 60, 72, 84, 96, 108, 120 and 132 (the limit is 133).
    for (int y = page.top() + 20; y < page.bottom() - 6; y += 12) p.drawLine(page.left() + 6, y, page.right() - 6, y);
    // The vertical lines are 17 px apart, from left + 6 = 30 up to right − 6 = 97: x = 30, 47, 64
    // and 81.
    for (int x = page.left() + 6; x <= page.right() - 6; x += 17) p.drawLine(x, page.top() + 8, x, page.bottom() - 8);
    QFont big = font();
    big.setPixelSize(15);
    big.setBold(true);
    p.setFont(big);
    p.setPen(Qt::white);
    p.drawText(QRect(0, page.bottom() + 16, width(), 24), Qt::AlignCenter, QStringLiteral("Excel"));
  }
};

// The folder of the save dialog, and of a file name typed without one.
QString DocumentsFolder() {
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // writableLocation returns an empty string when the platform has no such folder; the home folder
  // is used then.
  return documents.isEmpty() ? QDir::homePath() : documents;
}

}  // namespace

// The wizard lives on the stack: exec blocks until it is accepted or rejected, and the wizard is
// destroyed on return.
void ExportToExcel(const QStringList& fieldNames, const QStringList& captions, GridDataModel& dataSet,
                   const QString& title) {
  TFm_ExportToExcel wizard(fieldNames, captions, dataSet, title);
  wizard.exec();
}

void ExportToExcel(const QStringList& fieldNames, const QStringList& captions, const ExcelExportStatement& records,
                   const QString& title) {
  TFm_ExportToExcel wizard(fieldNames, captions, records, title);
  wizard.exec();
}

TFm_ExportToExcel::TFm_ExportToExcel(const QStringList& fieldNames, const QStringList& captions,
                                     GridDataModel& dataSet, const QString& title, QWidget* parent)
    : QDialog(parent), dataSet_(&dataSet) {
  Build(fieldNames, captions, title);
}

TFm_ExportToExcel::TFm_ExportToExcel(const QStringList& fieldNames, const QStringList& captions,
                                     const ExcelExportStatement& records, const QString& title, QWidget* parent)
    : QDialog(parent), statement_(records) {
  Build(fieldNames, captions, title);
}

void TFm_ExportToExcel::Build(const QStringList& fieldNames, const QStringList& captions, const QString& title) {
  setObjectName(QStringLiteral("Fm_ExportToExcel"));
  setWindowTitle(QStringLiteral("导出到Excel"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFixedSize(500, 330);
  // With an empty title, proposed_ stays empty until a file is chosen through the browse button.
  if (!title.isEmpty()) proposed_ = title + QStringLiteral(".xlsx");

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  auto* body = new QHBoxLayout;
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(0);
  body->addWidget(new WizardPicture(this));
  pages_ = new QStackedWidget(this);
  pages_->setObjectName(QStringLiteral("PageControl1"));
  // Stretch 1 gives the pages all the width the fixed 128-px picture leaves: 500 − 128 = 372 px.
  body->addWidget(pages_, 1);
  outer->addLayout(body, 1);

  // Page 1: the file.
  auto* page1 = new QWidget(pages_);
  page1->setObjectName(QStringLiteral("TabSheet1"));
  auto* p1 = new QVBoxLayout(page1);
  p1->setContentsMargins(16, 24, 16, 12);
  p1->setSpacing(8);
  auto* lblFile = new QLabel(QStringLiteral("导出文件保存为:"), page1);
  lblFile->setObjectName(QStringLiteral("Label1"));
  p1->addWidget(lblFile);
  auto* fileRow = new QHBoxLayout;
  fileRow->setSpacing(2);
  edtFileName_ = new QLineEdit(page1);
  edtFileName_->setObjectName(QStringLiteral("Edt_FileName"));
  fileRow->addWidget(edtFileName_, 1);
  auto* btnBrowse = new QToolButton(page1);
  btnBrowse->setObjectName(QStringLiteral("BtnBrowse"));
  btnBrowse->setText(QStringLiteral("..."));
  // The browse button never takes the focus, so the tab order runs from the file edit straight on
  // to the next control.
  btnBrowse->setFocusPolicy(Qt::NoFocus);
  fileRow->addWidget(btnBrowse);
  p1->addLayout(fileRow);
  p1->addStretch(1);
  pages_->addWidget(page1);

  // Page 2: the columns.
  auto* page2 = new QWidget(pages_);
  page2->setObjectName(QStringLiteral("TabSheet2"));
  auto* p2 = new QVBoxLayout(page2);
  p2->setContentsMargins(16, 12, 16, 8);
  p2->setSpacing(6);
  auto* lblFields = new QLabel(QStringLiteral("请选择要输出的字段:"), page2);
  lblFields->setObjectName(QStringLiteral("Label2"));
  p2->addWidget(lblFields);
  lvFields_ = new QListWidget(page2);
  lvFields_->setObjectName(QStringLiteral("LV_Fields"));
  lvFields_->setViewMode(QListView::ListMode);
  lvFields_->setFlow(QListView::TopToBottom);
  // With top-to-bottom flow and wrapping, the fields fill a column and then start a new one.
  // Adjust lays them out again when the list is resized.
  lvFields_->setWrapping(true);
  lvFields_->setResizeMode(QListView::Adjust);
  lvFields_->setSpacing(1);
  for (int i = 0; i < fieldNames.size(); ++i) {
    // A field without a caption at the same index shows its field name; captions beyond the field
    // count are ignored.
    const QString caption = i < captions.size() ? captions[i] : fieldNames[i];
    auto* item = new QListWidgetItem(caption, lvFields_);
    item->setData(FieldNameRole, fieldNames[i]);
    // Items can be ticked and selected but not renamed, and every field starts unticked, so
    // nothing is exported until the user ticks a field.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  p2->addWidget(lvFields_, 1);
  auto* tickRow = new QHBoxLayout;
  auto* btnSelectAll = new QPushButton(QStringLiteral("全部选中"), page2);
  btnSelectAll->setObjectName(QStringLiteral("BtnSelectAll"));
  btnSelectAll->setAutoDefault(false);
  auto* btnClearAll = new QPushButton(QStringLiteral("取消选择"), page2);
  btnClearAll->setObjectName(QStringLiteral("BtnClearAll"));
  btnClearAll->setAutoDefault(false);
  tickRow->addWidget(btnSelectAll);
  tickRow->addWidget(btnClearAll);
  tickRow->addStretch(1);
  p2->addLayout(tickRow);
  lblProgress_ = new QLabel(QStringLiteral("正在导出"), page2);
  lblProgress_->setObjectName(QStringLiteral("Lbl_Progress"));
  p2->addWidget(lblProgress_);
  pbProgress_ = new QProgressBar(page2);
  pbProgress_->setObjectName(QStringLiteral("PB_Progress"));
  pbProgress_->setFixedHeight(16);
  pbProgress_->setTextVisible(false);
  p2->addWidget(pbProgress_);
  pages_->addWidget(page2);
  // The progress label and bar stay hidden until an export runs.
  ShowProgressControls(false);

  // The buttons.
  auto* buttons = new QWidget(this);
  buttons->setObjectName(QStringLiteral("Panel1"));
  auto* row = new QHBoxLayout(buttons);
  row->setContentsMargins(12, 8, 12, 10);
  row->addStretch(1);
  btnPrior_ = new QPushButton(QStringLiteral("上一步"), buttons);
  btnPrior_->setObjectName(QStringLiteral("BtnPrior"));
  btnPrior_->setAutoDefault(false);
  btnNext_ = new QPushButton(QStringLiteral("下一步"), buttons);
  btnNext_->setObjectName(QStringLiteral("BtnNext"));
  // Next is the default button, so Enter on either page moves on or finishes. The other buttons
  // have auto-default off, so the focus never takes the default role from it.
  btnNext_->setDefault(true);
  btnCancel_ = new QPushButton(QStringLiteral("取消"), buttons);
  btnCancel_->setObjectName(QStringLiteral("BtnCancel"));
  btnCancel_->setAutoDefault(false);
  row->addWidget(btnPrior_);
  row->addWidget(btnNext_);
  row->addSpacing(12);
  row->addWidget(btnCancel_);
  outer->addWidget(buttons);

  connect(btnBrowse, &QToolButton::clicked, this, &TFm_ExportToExcel::BrowseFile);
  connect(btnSelectAll, &QPushButton::clicked, this, &TFm_ExportToExcel::SelectAll);
  connect(btnClearAll, &QPushButton::clicked, this, &TFm_ExportToExcel::ClearAll);
  connect(btnPrior_, &QPushButton::clicked, this, &TFm_ExportToExcel::Prior);
  connect(btnNext_, &QPushButton::clicked, this, &TFm_ExportToExcel::Next);
  connect(btnCancel_, &QPushButton::clicked, this, &TFm_ExportToExcel::reject);

  ShowPage(0);
  // The wizard is centred on the primary screen's available area. Without a primary screen its
  // position is left to the window system.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

int TFm_ExportToExcel::CurrentPage() const { return pages_->currentIndex(); }

QString TFm_ExportToExcel::FileName() const { return edtFileName_->text(); }

void TFm_ExportToExcel::SetFileName(const QString& fileName) { edtFileName_->setText(fileName); }

void TFm_ExportToExcel::SetChecked(int item, bool checked) {
  if (QListWidgetItem* it = lvFields_->item(item)) it->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

bool TFm_ExportToExcel::IsChecked(int item) const {
  const QListWidgetItem* it = lvFields_->item(item);
  return it && it->checkState() == Qt::Checked;
}

void TFm_ExportToExcel::ShowPage(int page) {
  pages_->setCurrentIndex(page);
  // Prior shows only on page 2, and there Next carries the finishing caption.
  btnPrior_->setVisible(page == 1);
  btnNext_->setText(page == 1 ? QStringLiteral("完成") : QStringLiteral("下一步"));
  if (page == 0)
    edtFileName_->setFocus();
  else
    lvFields_->setFocus();
}

void TFm_ExportToExcel::ShowProgressControls(bool on) {
  lblProgress_->setVisible(on);
  pbProgress_->setVisible(on);
}

void TFm_ExportToExcel::BrowseFile() {
  const QString chosen =
      ChooseSaveFile(QString(), DocumentsFolder(), proposed_, {QStringLiteral("Excel文件(*.xlsx)")}, QStringLiteral("xlsx"));
  // An empty result means the save dialog was cancelled; the name already typed stays.
  if (chosen.isEmpty()) return;
  // The dialog has asked about replacing that file already.
  confirmedFile_ = ExcelExportFileName(chosen, DocumentsFolder());
  // confirmedFile_ keeps the resolved name that RunExport compares with, so exporting to the file
  // just confirmed asks no second time. proposed_ follows the choice for the next browse.
  proposed_ = chosen;
  edtFileName_->setText(chosen);
}

void TFm_ExportToExcel::Next() {
  // Ignored while an export runs, like Prior below.
  if (exporting_) return;
  if (CurrentPage() == 0) {
    // A name of spaces only counts as empty.
    if (FileName().trimmed().isEmpty()) {
      ShowInfo(QStringLiteral("请先输入要导出的文件名!"));
      edtFileName_->setFocus();
      return;
    }
    ShowPage(1);
    return;
  }
  RunExport();
}

void TFm_ExportToExcel::Prior() {
  if (exporting_) return;
  ShowPage(0);
}

void TFm_ExportToExcel::SelectAll() {
  for (int i = 0; i < lvFields_->count(); ++i) lvFields_->item(i)->setCheckState(Qt::Checked);
}

void TFm_ExportToExcel::ClearAll() {
  for (int i = 0; i < lvFields_->count(); ++i) lvFields_->item(i)->setCheckState(Qt::Unchecked);
}

void TFm_ExportToExcel::reject() {
  // Cancel and Esc do nothing while exporting_ is set, so the wizard cannot be dismissed
  // mid-write; closeEvent refuses the close box the same way.
  if (!exporting_) QDialog::reject();
}

void TFm_ExportToExcel::closeEvent(QCloseEvent* event) {
  if (exporting_) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void TFm_ExportToExcel::RunExport() {
  QList<ExcelExportField> fields;
  for (int i = 0; i < lvFields_->count(); ++i) {
    const QListWidgetItem* item = lvFields_->item(i);
    // Fields are taken in list order, each with its field name and the caption shown.
    if (item->checkState() == Qt::Checked) fields.append({item->data(FieldNameRole).toString(), item->text()});
  }
  if (fields.isEmpty()) {
    ShowInfo(QStringLiteral("请选择要输出的列"));
    return;
  }
  const QString fileName = ExcelExportFileName(FileName(), DocumentsFolder());
  // The typed name is resolved the same way as a browsed one. Only a resolved name that differs
  // from confirmedFile_ and already exists needs a yes; answering no returns with the wizard still
  // on page 2.
  if (fileName != confirmedFile_ && QFileInfo::exists(fileName) &&
      !Confirm(QStringLiteral("文件") + fileName + QStringLiteral("已存在，要替换它吗?")))
    return;

  // While it runs only painting gets through (TPaintPump), so nothing can be clicked meanwhile.
  ExcelExportResult result = ExcelExportResult::Failed;
  QString error;
  {
    exporting_ = true;
    TPaintPump pump;
    // The guard runs on leaving the block, by normal exit or by exception. The progress controls
    // are hidden, queued input is flushed and exporting_ is cleared in every case.
    const auto restore = qScopeGuard([&] {
      ShowProgressControls(false);
      // Input the user gave during the last stretch is dropped here.
      pump.Flush();
      exporting_ = false;
    });
    lblProgress_->setText(QStringLiteral("正在创建Excel应用，请稍候。。。"));
    // The range is at least 1, so an empty source gives 0..1 and not 0..0, which would show a busy
    // bar. The count comes from the statement when there is one, otherwise from the model.
    pbProgress_->setRange(0, qMax(1, statement_ ? statement_->recordCount : dataSet_->RecordCount()));
    pbProgress_->setValue(0);
    ShowProgressControls(true);
    // Flushing before the long write lets the new label and the newly shown bar be painted.
    pump.Flush();
    WaitCursor wait;
    ExcelExportProgress progress;
    progress.started = [&] {
      lblProgress_->setText(QStringLiteral("正在导出数据，请稍候。。。"));
      pump.Flush();
    };
    progress.recordDone = [&](int done) {
      // done is clamped, so a count beyond the maximum set before writing keeps the bar full
      // instead of being rejected.
      pbProgress_->setValue(qMin(done, pbProgress_->maximum()));
      pump.Pump();
    };
    // The source is the statement when statement_ holds one, otherwise the model. Both receive the
    // same fields, progress callbacks, error string and text-cell setting.
    result = statement_ ? WriteExcelExport(fileName, fields, *statement_, progress, &error, textCells_)
                        : WriteExcelExport(fileName, fields, *dataSet_, progress, &error, textCells_);
  }

  switch (result) {
    case ExcelExportResult::Written:
      // accept hides the wizard first, so the message about where the file went shows with the
      // wizard already gone.
      accept();
      ShowInfo(QStringLiteral("数据已导出到") + fileName);
      break;
    // NotStarted and Failed do not accept the wizard. It stays on page 2, so the user can change
    // the file or the fields and finish again.
    case ExcelExportResult::NotStarted:
      ShowWarning(QStringLiteral("无法创建Excel工作簿：") + error);
      break;
    case ExcelExportResult::Failed:
      ShowError(QStringLiteral("Excel工作簿未能写入：") + error);
      break;
  }
}
