#include "gui/maintenance/ExecSQL.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQueryModel>
#include <QTableView>
#include <QVBoxLayout>

#include "core/base/Common.h"
#include "core/base/Storage.h"
#include "core/maintenance/SqlConsole.h"
#include "core/shell/DataModule.h"
#include "core/shell/MainCommands.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/Progress.h"

void ShowExecSQL() {
  if (!SqlConsoleAllowed(LoggedIn, UserType)) return;
  TFm_ExecSQL dialog;
  dialog.exec();
}

namespace {

QPushButton* AddButton(QWidget* parent, const char* name, const QString& caption) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

}  // namespace

TFm_ExecSQL::TFm_ExecSQL(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Fm_ExecSQL"));
  setWindowTitle(QStringLiteral("执行SQL"));
  resize(760, 520);

  memo_ = new QPlainTextEdit(this);
  memo_->setObjectName(QStringLiteral("Memo1"));
  memo_->setTabChangesFocus(true);
  memo_->setFixedHeight(110);
  auto* run = AddButton(this, "BitBtn1", QStringLiteral("执行"));
  auto* close = AddButton(this, "BitBtn2", QStringLiteral("关闭"));
  auto* side = new QVBoxLayout;
  side->addWidget(run);
  side->addWidget(close);
  side->addStretch();
  auto* top = new QHBoxLayout;
  top->addWidget(memo_, 1);
  top->addLayout(side);

  model_ = new QSqlQueryModel(this);
  grid_ = new QTableView(this);
  grid_->setObjectName(QStringLiteral("DBGrid1"));
  grid_->setModel(model_);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->verticalHeader()->setDefaultSectionSize(22);

  edtGoodsId_ = new TKtEdit(this);
  edtGoodsId_->setObjectName(QStringLiteral("EdtGoodsID"));
  edtStorageId_ = new TKtEdit(this);
  edtStorageId_->setObjectName(QStringLiteral("EdtStorageID"));
  edtGoodsId_->setMaximumWidth(100);
  edtStorageId_->setMaximumWidth(100);
  auto* recalc = AddButton(this, "BitBtn3", QStringLiteral("计算"));
  auto* execute = AddButton(this, "BitBtn4", QStringLiteral("BitBtn4"));
  auto* repair = AddButton(this, "BitBtn5", QStringLiteral("BitBtn5"));
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(new QLabel(QStringLiteral("商品ID"), this));
  bottom->addWidget(edtGoodsId_);
  bottom->addWidget(new QLabel(QStringLiteral("仓库ID"), this));
  bottom->addWidget(edtStorageId_);
  bottom->addWidget(recalc);
  bottom->addStretch();
  bottom->addWidget(execute);
  bottom->addWidget(repair);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(grid_, 1);
  layout->addLayout(bottom);

  connect(run, &QPushButton::clicked, this, &TFm_ExecSQL::BitBtn1Click);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  connect(recalc, &QPushButton::clicked, this, &TFm_ExecSQL::BitBtn3Click);
  connect(execute, &QPushButton::clicked, this, &TFm_ExecSQL::BitBtn4Click);
  connect(repair, &QPushButton::clicked, this, &TFm_ExecSQL::BitBtn5Click);
  if (DM_Main) connect(DM_Main, &TDM_Main::ConnectionClosing, this, &TFm_ExecSQL::CloseQuery);
}

void TFm_ExecSQL::CloseQuery() { model_->clear(); }

void TFm_ExecSQL::BitBtn1Click() {
  CloseQuery();
  RunGuarded([this] {
    QSqlQuery query = OpenConsoleQuery(memo_->toPlainText());
    if (!query.isActive()) return;
    model_->setQuery(std::move(query));
    if (model_->lastError().isValid()) throw DbError(model_->lastError().text());
  });
}

void TFm_ExecSQL::BitBtn4Click() {
  CloseQuery();
  RunGuarded([this] { ExecConsoleCommand(memo_->toPlainText()); });
}

void TFm_ExecSQL::BitBtn3Click() {
  RunGuarded([this] { RecalcConsolePair(edtGoodsId_->Text(), edtStorageId_->Text()); });
}

void TFm_ExecSQL::BitBtn5Click() {
  CloseQuery();
  RunGuarded([] {
    TProgressScope progress(0, QStringLiteral("执行SQL"), QStringLiteral("正在重新计算库存,请稍候..."));
    RepairStock([] { ProcessPaintEvents(); });
  });
}
