#include "gui/stock/StockDocumentBill.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

#include "core/base/CommandGuard.h"
#include "core/base/Lookups.h"
#include "core/base/Storage.h"
#include "gui/controls/KtComboBox.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/SetupGrid.h"
#include "core/base/MessageService.h"
#include "core/controls/MemoryGridModel.h"
#include "gui/controls/DataGrid.h"

GridRowColors PostedRowColors(const GridDataModel& model, int row, const char* stateField) {
  return IsOne(model.Value(row, QString::fromLatin1(stateField))) ? GridRowColors{QColor(0, 102, 0), QColor()}
                                                                   : GridRowColors{};
}

void StockDocumentListLayout(QWidget* owner, QToolBar* bar, DataGrid* documents, const QString& linesCaption,
                             DataGrid* lines, const QString& status) {
  auto* linesBox = new QWidget(owner);
  auto* linesLayout = new QVBoxLayout(linesBox);
  linesLayout->setContentsMargins(0, 0, 0, 0);
  linesLayout->addWidget(new QLabel(linesCaption, linesBox));
  linesLayout->addWidget(lines, 1);
  auto* split = new QSplitter(Qt::Vertical, owner);
  split->addWidget(documents);
  split->addWidget(linesBox);
  auto* statusBar = new QStatusBar(owner);
  statusBar->setObjectName(QStringLiteral("StatusBar1"));
  statusBar->showMessage(status);
  auto* layout = new QVBoxLayout(owner);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(split, 1);
  layout->addWidget(statusBar);
}

QLabel* DocumentCaption(QWidget* parent, const QString& text) {
  auto* caption = new QLabel(text, parent);
  QFont big = caption->font();
  big.setPointSize(big.pointSize() + 6);
  big.setBold(true);
  caption->setFont(big);
  caption->setAlignment(Qt::AlignCenter);
  return caption;
}

TKtEdit* TextBox(QWidget* parent, const char* name, int maxLength) {
  auto* edit = new TKtEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->SetMaxLength(maxLength);
  return edit;
}

void PlaceInForm(QGridLayout* form, int row, int column, const QString& label, QWidget* control) {
  form->addWidget(new QLabel(label, control->parentWidget()), row, column * 2);
  form->addWidget(control, row, column * 2 + 1);
  form->setColumnStretch(column * 2 + 1, 1);
}

QHBoxLayout* PickerButtons(QDialog* dialog, std::function<void()> ok) {
  auto* okButton = new QPushButton(QStringLiteral("确定(&O)"), dialog);
  okButton->setObjectName(QStringLiteral("BitBtn1"));
  okButton->setAutoDefault(false);
  QObject::connect(okButton, &QPushButton::clicked, dialog, [ok = std::move(ok)] { RunGuarded(ok); });
  auto* close = new QPushButton(QStringLiteral("关闭(&C)"), dialog);
  close->setObjectName(QStringLiteral("BitBtn2"));
  close->setAutoDefault(false);
  QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(okButton);
  row->addWidget(close);
  return row;
}

void FillRoomItems(TKtComboBox* box, bool withSeveralRooms) {
  box->ClearItems();
  for (const KeyName& room : StorageRooms()) box->AddItem(room.name, room.key);
  if (withSeveralRooms) box->AddItem(QStringLiteral("多个仓库"), -99);
}

void AddLotPickerColumns(DataGrid* grid, MemoryGridModel* lots) {
  grid->AddColumn(QStringLiteral("IsSel"), QStringLiteral("选择"), 40, GridColumnKind::Check).SetEditable(true);
  grid->AddColumn(QStringLiteral("RecId"), QStringLiteral("序号"), 40, GridColumnKind::Number);
  grid->AddColumn(QStringLiteral("GoodsName"), QStringLiteral("商品名称"), 130);
  grid->AddColumn(QStringLiteral("GoodCode"), QStringLiteral("商品编码"), 80);
  grid->AddColumn(QStringLiteral("Spec"), QStringLiteral("商品规格"), 70);
  grid->AddColumn(QStringLiteral("Model"), QStringLiteral("商品型号"), 70);
  grid->AddColumn(QStringLiteral("GoodsUnitName"), QStringLiteral("单位"), 40);
  grid->AddColumn(QStringLiteral("StockTypeName"), QStringLiteral("入库方式"), 70);
  grid->AddColumn(QStringLiteral("StorageName"), QStringLiteral("所在仓库"), 70);
  grid->AddColumn(QStringLiteral("Amount"), QStringLiteral("入库数量"), 70, GridColumnKind::Number);
  grid->AddColumn(QStringLiteral("RetainAmount"), QStringLiteral("剩余数量"), 70, GridColumnKind::Number);
  grid->AddColumn(QStringLiteral("Price"), QStringLiteral("进价"), 70, GridColumnKind::Number);
  grid->AddColumn(QStringLiteral("ProduceDate"), QStringLiteral("生产日期"), 80);
  grid->AddColumn(QStringLiteral("PeriodOfValidity"), QStringLiteral("有效期止"), 80);
  grid->AddColumn(QStringLiteral("AddDate"), QStringLiteral("入库日期"), 80);
  lots->SetRowNumberField(QStringLiteral("RecId"));
  grid->SetModel(lots);
  SetupGrid(grid);
}

TStockDocumentBill::TStockDocumentBill(const TStockDocumentKind& kind, EditRecord header, const QStringList& lineFields,
                                       QWidget* parent)
    : QDialog(parent), kind_(kind), header_(std::move(header)) {
  lines_ = new MemoryGridModel(lineFields, this);
  lines_->SetRowNumberField(QStringLiteral("RecId"));
  grid_ = new DataGrid(this);
  grid_->setObjectName(QStringLiteral("dxDBGrid1"));
  connect(lines_, &QAbstractItemModel::dataChanged, this,
          [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
            RunGuarded([&] { LinesDataChanged(topLeft, bottomRight); });
          });
}

TStockDocumentBill::~TStockDocumentBill() = default;

QPushButton* TStockDocumentBill::MakeButton(const QString& name, const QString& caption) {
  auto* button = new QPushButton(caption, this);
  button->setObjectName(name);
  button->setAutoDefault(false);
  return button;
}

void TStockDocumentBill::Arrange(QWidget* headerPanel, const QList<QPushButton*>& sideButtons,
                                 const QList<QPushButton*>& bottomButtons) {
  headerPanel_ = headerPanel;
  auto* side = new QVBoxLayout;
  for (QPushButton* button : sideButtons) side->addWidget(button);
  side->addStretch(1);
  auto* middle = new QHBoxLayout;
  middle->addWidget(grid_, 1);
  middle->addLayout(side);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  for (QPushButton* button : bottomButtons) bottom->addWidget(button);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(headerPanel);
  layout->addLayout(middle, 1);
  layout->addLayout(bottom);
}

QVector<qint64> TStockDocumentBill::LinesLots() const {
  QVector<qint64> lots;
  for (int row = 0; row < lines_->rowCount(); ++row) {
    const QVariant lot = lines_->Value(row, QStringLiteral("DetailID"));
    if (!lot.isNull()) lots.append(lot.toLongLong());
  }
  return lots;
}

bool TStockDocumentBill::SaveBill(bool showMessage) {
  if (!CheckInput()) return false;
  EditRecord copy = header_;
  if (!binder_.Read(copy)) return false;
  CompleteHeader(copy);
  writingLines_ = true;
  try {
    SaveStockDocument(kind_, copy, *lines_);
  } catch (...) {
    writingLines_ = false;
    throw;
  }
  writingLines_ = false;
  header_ = copy;
  ShowHeader();
  if (showMessage) ShowInfo(QStringLiteral("保存成功"));
  return true;
}

void TStockDocumentBill::DeleteLine() {
  const int row = grid_->CurrentRecord();
  if (!editable_ || lines_->rowCount() == 0 || row < 0) return;
  if (!Confirm(QStringLiteral("您确认删除吗?"))) return;
  const QVariant key = lines_->Value(row, kind_.lineKey);
  if (!key.isNull()) DeleteStockDocumentLine(kind_, key.toLongLong());
  lines_->RemoveRecord(row);
}

void TStockDocumentBill::AddLines(const QList<QVariantList>& records) {
  if (records.isEmpty()) return;
  writingLines_ = true;
  for (const QVariantList& record : records) lines_->AppendRecord(record);
  // The new lines are those without a key: a sorted grid places them anywhere.
  QList<int> rows;
  for (int row = 0; row < lines_->rowCount(); ++row)
    if (lines_->Value(row, kind_.lineKey).isNull()) rows.append(row);
  for (const int row : rows) LineChanged(row);
  writingLines_ = false;
  if (IsAddMode()) return;
  try {
    AppendStockDocumentLines(kind_, header_.Key(), *lines_, rows);
  } catch (...) {
    ReloadLines();
    throw;
  }
}

void TStockDocumentBill::LinesDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight) {
  if (writingLines_ || !topLeft.isValid()) return;
  const int quantity = lines_->FieldIndex(kind_.quantityColumn);
  const int remark = lines_->FieldIndex(QStringLiteral("Remark"));
  for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
    for (const int column : {quantity, remark}) {
      if (column < topLeft.column() || column > bottomRight.column()) continue;
      writingLines_ = true;
      LineChanged(row);
      writingLines_ = false;
      const QVariant key = lines_->Value(row, kind_.lineKey);
      if (key.isNull()) continue;
      try {
        UpdateStockDocumentLine(kind_, key.toLongLong(), lines_->FieldName(column), lines_->Value(row, column));
      } catch (...) {
        ReloadLines();
        throw;
      }
    }
  }
}

void TStockDocumentBill::SetEditable(bool editable) {
  editable_ = editable;
  if (headerPanel_) {
    for (QWidget* child : headerPanel_->findChildren<QWidget*>()) child->setEnabled(editable);
  }
  for (QPushButton* button : findChildren<QPushButton*>()) button->setEnabled(editable);
  for (QWidget* widget : alwaysEnabled_) widget->setEnabled(true);
  for (const QString& field : {kind_.quantityColumn, QStringLiteral("Remark")})
    if (GridColumn* column = grid_->Column(field)) column->SetEditable(editable);
}
