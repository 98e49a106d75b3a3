/*
 * Builds the transfer screens on the shared stock document classes, which take the Transfer type;
 * each class adds only its commands, columns and transfer rules. The list enables delete and
 * execute only for an unexecuted current transfer, and cancel-execute only for an executed one
 * when IsUserOne holds. The editor stops the source room from changing once lines exist, by
 * checking against shownSource_. The lot picker loads the lots of one room that match a search
 * text. The line dialog sends an edited amount and remark back through the bill's ChangeLine.
 */
#include "gui/stock/GoodsMove.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/base/Common.h"
#include "core/base/CommandGuard.h"
#include "core/base/Lookups.h"
#include "core/base/MessageService.h"
#include "core/bills/BillNumbers.h"
#include "core/controls/MemoryGridModel.h"
#include "core/controls/SqlGridModel.h"
#include "core/shell/DataModule.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/DialogButtons.h"
#include "gui/controls/KtComboBox.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/ListWindow.h"
#include "gui/controls/MemoEdit.h"
#include "gui/controls/MyDBDateTimeEdit.h"
#include "gui/controls/SetupGrid.h"
#include "gui/controls/StyleEdit.h"
#include "gui/shell/DataCombos.h"

// ---- The list ----

TFm_GoodsMove::TFm_GoodsMove(QWidget* parent) : TStockDocumentList(TStockDocumentType::Transfer, parent) {
  // Each toolbar command has a popup twin with the same Action, so both run the same handler.
  AddCommands({{"TB_Add", " 添加(&A) ", Action::Add},
               {"TB_Delete", "删除(&D)", Action::Delete},
               {"TB_Edit", "修改(&E)", Action::Edit},
               {"TB_Exec", "执行(&E)", Action::Post},
               {"TB_Print", "打印(&P)", Action::Print},
               {"TB_Exit", "退出(&X)", Action::Exit},
               {"N_Add", "添加(&A)", Action::Add},
               {"N_Delete", "删除(&D)", Action::Delete},
               {"N_Edit", "修改(&E)", Action::Edit},
               {"N_Exec", "执行(&F)", Action::Post},
               {"N_CancelExec", "取消执行", Action::TakeBack}});
  QToolBar* bar = list_->MakeToolBar(QStringLiteral("ToolBar1"),
                                     {"TB_Add", "TB_Delete", "TB_Edit", "-", "TB_Exec", "TB_Print", "-", "TB_Exit"});

  DataGrid* grid = list_->Grid();
  grid->AddColumn(QStringLiteral("RecID"), QStringLiteral("序号"), 40, GridColumnKind::Number);
  grid->AddColumn(QStringLiteral("MoveCode"), QStringLiteral("调拨单号"), 130);
  grid->AddColumn(QStringLiteral("SourceStorageName"), QStringLiteral("源仓库"), 80);
  grid->AddColumn(QStringLiteral("DestStorageName"), QStringLiteral("目标仓库"), 80);
  grid->AddColumn(QStringLiteral("MoveDate"), QStringLiteral("调拨日期"), 80);
  grid->AddColumn(QStringLiteral("Manager"), QStringLiteral("经办人"), 60);
  grid->AddColumn(QStringLiteral("UserName"), QStringLiteral("制单人"), 60);
  grid->AddColumn(QStringLiteral("IsExec"), QStringLiteral("是否执行"), 60, GridColumnKind::Check);
  grid->AddColumn(QStringLiteral("Remark"), QStringLiteral("备注"), 140);
  grid->AddColumn(QStringLiteral("MoveID"), QStringLiteral("MoveID")).SetVisible(false);
  QMenu* menu = list_->MakeMenu(QStringLiteral("PopupMenu1"), {"N_Add", "N_Delete", "N_Edit", "-", "N_Exec", "N_CancelExec"});
  grid->SetUserPopupMenu(menu);
  Finish(bar);
  // Recomputes the enabled state just before the popup opens, so its items follow the record that
  // is current at that moment.
  connect(menu, &QMenu::aboutToShow, this, [this] { UpdateCommands(); });
}

// A key above 0 means a record is current. Example: executed transfer 12 gives delete and execute
// disabled, and cancel enabled only when IsUserOne is true; an unexecuted one is the reverse.
void TFm_GoodsMove::UpdateCommands() {
  const int id = list_->CurrentKey();
  const bool executed = IsOne(list_->Grid()->CurrentValue(QStringLiteral("IsExec")));
  list_->EnableCommands({"TB_Delete", "TB_Exec", "N_Delete", "N_Exec"}, id > 0 && !executed);
  list_->EnableCommands({"N_CancelExec"}, id > 0 && executed && IsUserOne());
}

// ---- The editor ----

TFm_GoodsMoveBill::TFm_GoodsMoveBill(int moveId, QWidget* parent)
    : TStockDocumentBill(TStockDocumentType::Transfer, moveId, parent) {
  cbxSource_ = new TKtComboBox(headerPanel_);
  cbxSource_->setObjectName(QStringLiteral("Cbx_SourceStorage"));
  FillRoomItems(cbxSource_, false);
  cbxDest_ = new TKtComboBox(headerPanel_);
  cbxDest_->setObjectName(QStringLiteral("Cbx_DestStorage"));
  FillRoomItems(cbxDest_, false);
  // Binds each room box to its header field as an item value, next to the fields the base bill
  // lays out.
  MakeHeader(QStringLiteral("调拨单"), {"源仓库", cbxSource_, "SourceStorageID", FieldKind::Item},
             {"目标仓库", cbxDest_, "DestStorageID", FieldKind::Item});
  // Only the source box is watched; the destination may change at any time.
  connect(cbxSource_, &TKtComboBox::ItemIndexChanged, this, [this] { RunGuarded([this] { SourceChanged(); }); });
  Arrange({{"Btn_Edit", "修改(&E)", [this] { EditLine(); }}});
  grid_->SortBy(QStringLiteral("GoodsName"), Qt::AscendingOrder);
  connect(grid_, &DataGrid::RecordActivated, this, [this] { RunGuarded([this] { EditLine(); }); });
  // Seeds the last accepted source with the stored room, so the first change is compared with what
  // was loaded.
  shownSource_ = Header().Value(QStringLiteral("SourceStorageID"));
}

void TFm_GoodsMoveBill::SourceChanged() {
  // Changes the binder makes while showing values are ignored, and so is the revert below, which
  // would otherwise run this check again.
  if (binder_.Showing()) return;
  const QString chosen = binder_.Text(QStringLiteral("SourceStorageID"));
  // Example: lines exist and the accepted source is 3; the user picks 5, "5" differs from "3", so
  // 3 is shown again with the message. With no lines any choice is accepted.
  if (lines_->rowCount() > 0 && chosen != shownSource_.toString()) {
    binder_.ShowValue(QStringLiteral("SourceStorageID"), shownSource_);
    ShowInfo(QStringLiteral("请先删除已选商品,再更改源仓库!"));
    return;
  }
  // A blank choice is kept as a null value, whose text form is empty, so the comparison above
  // still matches it.
  shownSource_ = chosen.isEmpty() ? QVariant() : QVariant(chosen.toLongLong());
}

// The picker runs modally for the given room and returns when it closes.
void TFm_GoodsMoveBill::ShowLotPicker(int room) {
  TFm_SelectMoveRecord picker(*this, room, this);
  picker.exec();
}

void TFm_GoodsMoveBill::EditLine() {
  const int row = grid_->CurrentRecord();
  // Does nothing on a read-only bill, an empty line list or when no record is current.
  if (!editable_ || lines_->rowCount() == 0 || row < 0) return;
  TFm_GoodMoveDetailEdit dialog(*this, row, this);
  dialog.exec();
}

// ---- The lot picker ----

TFm_SelectMoveRecord::TFm_SelectMoveRecord(TFm_GoodsMoveBill& bill, int storageId, QWidget* parent)
    : TLotPicker(bill, "Fm_SelectMoveRecord", "选择要调拨的记录", parent), storageId_(storageId) {
  edtSearch_ = new TKtEdit(this);
  edtSearch_->setObjectName(QStringLiteral("Edt_Search"));
  edtSearch_->SetMaxLength(MaxSearchLength);
  // Enter in the search box runs the same guarded query as the button.
  connect(edtSearch_, &QLineEdit::returnPressed, this, [this] { RunGuarded([this] { Query(); }); });
  QPushButton* query = MakeQueryButton();
  auto* filters = new QHBoxLayout;
  filters->addWidget(new QLabel(QStringLiteral("商品名称或编码"), this));
  filters->addWidget(edtSearch_, 1);
  filters->addWidget(query);
  Arrange(filters);
}

void TFm_SelectMoveRecord::Query() {
  const QString text = SearchText(edtSearch_->Text()).trimmed();
  // Text that WordsFit rejects leaves the current lots unchanged.
  if (!WordsFit({text})) return;
  // Replaces the picker's lots with those of this room that match the text.
  LoadPickerLots(GoodsMoveLotStatement(storageId_, text), *lots_);
}

// ---- The line dialog ----

TFm_GoodMoveDetailEdit::TFm_GoodMoveDetailEdit(TFm_GoodsMoveBill& bill, int row, QWidget* parent)
    : QDialog(parent), bill_(bill), row_(row) {
  const MemoryGridModel& lines = *bill.Lines();
  setObjectName(QStringLiteral("Fm_GoodMoveDetailEdit"));
  setWindowTitle(QStringLiteral("调拨明细修改"));
  auto* form = new QGridLayout;
  int line = 0;
  // The three read-only edits show the row's name, code and amount; each object name is "Edt_"
  // plus the field.
  for (const auto& [field, caption] : {std::pair{"GoodsName", "商品名称"}, std::pair{"GoodCode", "商品编码"},
                                       std::pair{"Amount", "数量"}}) {
    auto* shown = new TKtEdit(this);
    shown->setObjectName(QStringLiteral("Edt_") + QLatin1String(field));
    shown->setReadOnly(true);
    shown->setText(lines.Value(row, QLatin1String(field)).toString());
    form->addWidget(new QLabel(QString::fromUtf8(caption), this), line, 0);
    // line++ moves to the next form row only after both the label and the edit are placed.
    form->addWidget(shown, line++, 1);
  }
  edtMoveAmount_ = new TStyleEdit(this);
  edtMoveAmount_->setObjectName(QStringLiteral("Edt_MoveAmount"));
  const QVariant amount = lines.Value(row, QStringLiteral("MoveAmount"));
  // A null amount leaves the box empty, so Confirm asks for input. Otherwise 'g' with 15 digits
  // prints 2.5 as "2.5" and 1e20 as "1e+20".
  edtMoveAmount_->setText(amount.isNull() ? QString() : QString::number(amount.toDouble(), 'g', 15));
  form->addWidget(new QLabel(QStringLiteral("调拨数量"), this), line, 0);
  form->addWidget(edtMoveAmount_, line++, 1);
  edtRemark_ = new TMemoEdit(this);
  edtRemark_->setObjectName(QStringLiteral("Edt_Remark"));
  edtRemark_->SetMaxLength(250);
  edtRemark_->SetText(lines.Value(row, QStringLiteral("Remark")).toString());
  form->addWidget(new QLabel(QStringLiteral("备注"), this), line, 0);
  form->addWidget(edtRemark_, line++, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  // OK runs Confirm, which alone decides whether the dialog closes.
  layout->addLayout(OkCancelRow(this, [this] { Confirm(); }));
}

void TFm_GoodMoveDetailEdit::Confirm() {
  const QString text = edtMoveAmount_->text().trimmed();
  bool ok = false;
  const double amount = text.toDouble(&ok);
  // Empty or unparsable text, such as "abc", shows the message and keeps the dialog open. Zero and
  // negative numbers pass.
  if (text.isEmpty() || !ok) {
    ShowInfo(QStringLiteral("请输入调拨数量!"));
    return;
  }
  // A stored transfer's line is written at once.
  const QString remark = edtRemark_->Text();
  // An empty remark is passed as a null value rather than an empty string.
  bill_.ChangeLine(row_, amount, remark.isEmpty() ? QVariant() : QVariant(remark));
  // The dialog closes only after ChangeLine has returned.
  accept();
}
