/*
 * Shows the data-initialisation warning and, after a second confirmation, runs InitialiseData with
 * a callback that makes today's automatic backup copy. ShowDataInit checks the N_DataInit right
 * before the dialog is created. The dialog closes with accept only when InitialiseData returns
 * true.
 */
#include "gui/maintenance/DataInit.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/base/Clock.h"
#include "core/base/CommandGuard.h"
#include "core/base/MessageService.h"
#include "core/maintenance/DataInitialisation.h"
#include "gui/maintenance/BackupFileBox.h"
#include "gui/maintenance/MaintenanceRights.h"
#include "gui/shell/Main.h"

void ShowDataInit() {
  if (!MaintenanceCommandAllowed(QStringLiteral("N_DataInit"))) return;
  TFm_DataInit dialog(QApplication::activeWindow());
  dialog.exec();
}

TFm_DataInit::TFm_DataInit(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Fm_DataInit"));
  setWindowTitle(QStringLiteral("数据初始化"));

  auto* warning = new QLabel(this);
  warning->setObjectName(QStringLiteral("Label1"));
  warning->setText(QStringLiteral("    执行初始化操作前，建议先备份数据库，执行\n"
                                  "数据初始化后，将会删除库存初始化数据、入库数\n"
                                  "据、出库数据、库存调拨数据、库存盘点、应收、应\n"
                                  "付及收支数据，您确认初始化吗？"));
  warning->setStyleSheet(QStringLiteral("QLabel#Label1 { color: blue; }"));
  QFont font = warning->font();
  // The warning text is drawn 10% larger than the label's default font, and blue through the style
  // sheet above.
  font.setPointSizeF(font.pointSizeF() * 1.1);
  warning->setFont(font);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 20, 20, 14);
  layout->addWidget(warning);
  layout->addSpacing(14);
  QPushButton* ok = AddDialogButtons(this, layout, QStringLiteral("确认(&O)"), QStringLiteral("取消(&C)"));
  // The button named BitBtn2 becomes the default, not the returned 确认(&O) button, so Enter alone
  // does not start the deletion.
  findChild<QPushButton*>(QStringLiteral("BitBtn2"))->setDefault(true);

  connect(ok, &QPushButton::clicked, this, &TFm_DataInit::BitBtn1Click);
}

void TFm_DataInit::BitBtn1Click() {
  if (!Confirm(QStringLiteral("您确认执行数据初始化操作吗,执行后数据不能恢复!"))) return;
  RunGuarded([this] {
    // The callback yields false instead of dereferencing a null Fm_Main. If InitialiseData throws,
    // RunGuarded handles it and accept is skipped, so the dialog stays open.
    const bool done = InitialiseData([] { return Fm_Main && Fm_Main->AutoBackupCopy(Clock::Today()); });
    if (done) accept();
  });
}
