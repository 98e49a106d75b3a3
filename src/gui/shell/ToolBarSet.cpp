/*
 * Lets a signed-in user choose which tool buttons are shown. Settings are read into a check list,
 * with a parallel vector holding the stored visibility of each row. Moving off a row writes that
 * row if its tick changed, and confirm writes every row that still differs, so cancel writes
 * nothing more.
 */
#include "gui/shell/ToolBarSet.h"

#include <QApplication>
#include <QVBoxLayout>

#include "core/base/CommandGuard.h"
#include "core/base/Common.h"
#include "gui/controls/CheckListGrid.h"
#include "gui/controls/DataGrid.h"
#include "gui/shell/EditListCommands.h"

void ShowToolBarSet() {
  if (!LoggedIn) return;
  TFm_ToolBarSet dialog(QApplication::activeWindow());
  dialog.exec();
}

TFm_ToolBarSet::TFm_ToolBarSet(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Fm_ToolBarSet"));
  setWindowTitle(QStringLiteral("工具栏设置"));
  buttons_ = new CheckListGrid(this, QStringLiteral("按钮"), QStringLiteral("是否显示"));
  QVector<CheckListItem> items;
  // items and stored_ grow together, so their rows match by index.
  RunGuarded([&] {
    for (const ToolBarSetting& row : ToolBarSettings()) {
      items.append({row.cfgId, row.buttonTitle, row.visible});
      stored_.append(row.visible);
    }
  });
  buttons_->SetItems(items);
  // -1 marks that there is no current row when there are no settings.
  currentRow_ = items.isEmpty() ? -1 : 0;
  // Moving to another row stores the row left.
  connect(buttons_->Grid(), &DataGrid::CurrentRecordChanged, this, [this](int row) {
    const int left = currentRow_;
    currentRow_ = row;
    if (left != row) RunGuarded([this, left] { PostRows({left}); });
  });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(buttons_->Grid(), 1);
  layout->addLayout(OkCancelButtons(this, [this] { BtnOKClick(); }));
  resize(360, 400);
}

void TFm_ToolBarSet::PostRows(const QVector<int>& rows) {
  QVector<ToolBarSetting> changed;
  for (int row : rows) {
    if (row < 0 || row >= stored_.size() || row >= buttons_->Count()) continue;
    const bool ticked = buttons_->TickedAt(row);
    // Only rows whose tick differs from stored_ are sent; ticking a row and then unticking it
    // sends nothing.
    if (ticked != stored_[row]) changed.append({buttons_->IdAt(row), QString(), ticked});
  }
  StoreToolButtonsVisible(changed);
  // stored_ is updated after the write, so a later PostRows sees no change for the rows just
  // written.
  for (int row : rows)
    if (row >= 0 && row < stored_.size() && row < buttons_->Count()) stored_[row] = buttons_->TickedAt(row);
}

void TFm_ToolBarSet::BtnOKClick() {
  // Rows left were stored already; this stores the current row and any other tick not yet stored.
  QVector<int> rows;
  for (int row = 0; row < stored_.size(); ++row) rows.append(row);
  PostRows(rows);
  accept();
}
