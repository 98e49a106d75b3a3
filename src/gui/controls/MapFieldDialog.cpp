/*
 * Builds and runs the column-mapping dialog around a TImportScheme made from the importer the
 * dialog owns. ReadHeader reads the workbook in the background, then ShowMapping fills a two-field
 * MemoryGridModel from the scheme's map. The user changes the system field of each row through the
 * grid's pick list. Import copies the grid back into the scheme with TakeMapping, lets a subclass
 * act in BeforeImport, runs the import under the progress window and accepts. Optional parts (the
 * goods criteria and extra buttons) are inserted into the layouts kept in layout_ and buttons_.
 */
#include "gui/controls/MapFieldDialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/base/BackgroundWork.h"
#include "core/base/CommandGuard.h"
#include "core/base/MessageService.h"
#include "core/base/WaitCursor.h"
#include "core/controls/MemoryGridModel.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/Progress.h"
#include "gui/controls/SetupGrid.h"

TMapFieldCaptions ExcelMapFieldCaptions(const QString& title) {
  return {title,
          QStringLiteral("    请选择本系统中与Excel对应的字段名,如Excel中不能正确读出字段名，请确\n"
                         "认Excel文件中，第一行为字段名。"),
          QStringLiteral("Excel文件字段"), QStringLiteral("本系统字段(可重新选择)")};
}

namespace {
// These are the field names of the memory model; the grid columns use the same names, so edits in
// the grid land in these fields.
const QString OutField = QStringLiteral("OutFieldName");
const QString InnerField = QStringLiteral("InnerFieldNum");
}  // namespace

TMapFieldDialog::TMapFieldDialog(std::unique_ptr<TExcelImporter> importer, const TMapFieldCaptions& captions, QWidget* parent)
    : QDialog(parent), importer_(std::move(importer)), scheme_(*importer_) {
  setWindowTitle(captions.title);
  resize(560, 440);
  auto* layout = layout_ = new QVBoxLayout(this);
  if (!captions.hint.isEmpty()) {
    auto* hint = new QLabel(captions.hint, this);
    hint->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(hint);
  }

  model_ = new MemoryGridModel({OutField, InnerField}, this);
  model_->setObjectName(QStringLiteral("dxMMap"));
  model_->SetRowNumberField(QStringLiteral("RecId"));
  grid_ = new DataGrid(this);
  grid_->setObjectName(QStringLiteral("dxDBGrid1"));
  QList<GridPickItem> items;
  // The pick list shows each system field's caption and stores its number, so the InnerField cell
  // holds a field number.
  for (const TImportField& field : scheme_.InnerFields()) items.append({field.caption, field.number});
  grid_->AddColumn(QStringLiteral("RecId"), QStringLiteral("序号"), 40, GridColumnKind::Number);
  grid_->AddColumn(OutField, captions.outColumn, 200);
  grid_->AddColumn(InnerField, captions.innerColumn, 220).SetPickList(items).SetEditable(true).SetButtonAlwaysVisible(true);
  grid_->SetModel(model_);
  SetupGrid(grid_);
  layout->addWidget(grid_, 1);

  auto* buttons = buttons_ = new QHBoxLayout;
  buttons->addStretch(1);
  auto* import = new QPushButton(QStringLiteral("导入"), this);
  import->setObjectName(QStringLiteral("BitBtn1"));
  import->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("取消"), this);
  cancel->setObjectName(QStringLiteral("BitBtn2"));
  buttons->addWidget(import);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(import, &QPushButton::clicked, this, [this] { RunGuarded([this] { Import(); }); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

TMapFieldDialog::~TMapFieldDialog() = default;

bool TMapFieldDialog::ReadHeader(const QString& fileName) {
  bool ok = false;
  // A damaged or huge workbook may keep the helper busy up to its time limit: the wait shows the
  // progress window, whose 取消 ends the helper at once.
  RunInBackground(windowTitle(), QStringLiteral("正在读取Excel文件,请稍候..."), [&](BackgroundTask& task) {
    // The callback tells the scheme whether to go on; it returns false once the task is cancelled.
    ok = scheme_.ReadHeader(fileName, {}, [&task] { return !task.Cancelled(); });
  });
  // A cancelled read fails without a warning; the mapping is shown in either case.
  if (!ok && !scheme_.ReadCancelled()) ShowWarning(QStringLiteral("无法读取Excel文件：") + scheme_.ReadError());
  ShowMapping();
  return ok;
}

int TMapFieldDialog::ReadAndRun(const QString& fileName) {
  ReadHeader(fileName);
  // A reading the user stopped ends the import there.
  if (scheme_.ReadCancelled()) return QDialog::Rejected;
  return exec();
}

void TMapFieldDialog::ShowMapping() {
  QList<QVariantList> records;
  for (const TImportMapRow& row : scheme_.Map()) records.append({row.outFieldName, row.innerFieldNum});
  model_->SetRecords(records);
  if (!records.isEmpty()) grid_->SetCurrentRecord(0);
}

void TMapFieldDialog::TakeMapping() {
  const int column = model_->FieldIndex(InnerField);
  // Grid rows map to scheme rows numbered from 1, so row 0 sets mapping 1; an empty cell converts
  // to 0 through toInt.
  for (int row = 0; row < model_->rowCount(); ++row) scheme_.SetMapping(row + 1, model_->Value(row, column).toInt());
}

void TMapFieldDialog::ShowGoodsCriteria() {
  // The group is built at most once; a non-null cbxCode_ marks that it exists.
  if (cbxCode_) return;
  auto* group = new QGroupBox(QStringLiteral("商品判重条件"), this);
  group->setObjectName(QStringLiteral("GroupBox1"));
  auto* row = new QHBoxLayout(group);
  const auto box = [group, row](const char* name, const char* text, bool checked) {
    auto* check = new QCheckBox(QString::fromUtf8(text), group);
    check->setObjectName(QString::fromLatin1(name));
    check->setChecked(checked);
    row->addWidget(check);
    return check;
  };
  // The name box is ticked and disabled, and GoodsCriteria never reads it.
  box("Cbx_GoodsName", "名称相同", true)->setEnabled(false);
  // The other ticks start from the default-constructed criteria.
  const TGoodsMatchCriteria defaults;
  cbxCode_ = box("Cbx_GoodsCode", "编码相同", defaults.goodCode);
  cbxSpec_ = box("Cbx_Spec", "规格相同", defaults.spec);
  cbxModel_ = box("Cbx_Model", "型号相同", defaults.model);
  row->addStretch(1);
  // The group is placed directly under the grid.
  layout_->insertWidget(layout_->indexOf(grid_) + 1, group);
}

TGoodsMatchCriteria TMapFieldDialog::GoodsCriteria() const {
  if (!cbxCode_) return {};
  return {cbxCode_->isChecked(), cbxSpec_->isChecked(), cbxModel_->isChecked()};
}

QPushButton* TMapFieldDialog::AddButton(const QString& objectName, const QString& text) {
  auto* button = new QPushButton(text, this);
  button->setObjectName(objectName);
  // Index 0 puts each new button before the stretch, so a button added later appears left of those
  // added before.
  buttons_->insertWidget(0, button);
  return button;
}

void TMapFieldDialog::Import() {
  // A drop-down still open gives its choice first.
  grid_->setFocus();
  TakeMapping();
  BeforeImport();
  // Without a sheet nothing is imported, and result_ keeps its previous value before the dialog
  // accepts.
  if (scheme_.HasSheet()) {
    WaitCursor wait;
    // qMax keeps the progress range at least 1 for a sheet with no data rows.
    TProgressScope progress(qMax(1, scheme_.DataRowCount()), windowTitle(), QStringLiteral("正在导入数据..."));
    result_ = scheme_.Import([](int done, int) {
      // The shared progress window is moved only when it exists.
      if (Fm_Progress) Fm_Progress->SetProgress(done);
    });
  }
  if (result_.failed) ShowInfo(result_.message);
  accept();
}
