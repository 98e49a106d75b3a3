/*
 * Runs SQL typed into a memo against the database and shows the rows it reads in a table backed by
 * TConsoleRowsModel, which holds them whole. BitBtn1Click runs a reading statement through
 * RunConsoleQuery, whose callback pumps events and ends the run once stopRequested_ is set by 停止
 * or by closing. Meanwhile SetRunning disables the other controls. BitBtn4Click, BitBtn3Click and
 * BitBtn5Click hand a writing statement, a goods-in-room recalculation and the stock repair to the
 * console functions, each under RunGuarded. CloseQuery empties the grid before most commands and
 * whenever DM_Main announces that its connection is closing.
 */
#include "gui/maintenance/ExecSQL.h"

#include <QAbstractTableModel>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "core/base/Common.h"
#include "core/base/MessageService.h"
#include "core/base/Storage.h"
#include "core/maintenance/SqlConsole.h"
#include "core/shell/DataModule.h"
#include "core/shell/MainCommands.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/Progress.h"

void ShowExecSQL() {
  // The gate uses the signed-in state and user type. The console is created without a parent.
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

// The rows a reading statement gave, held whole: no statement stays open behind the grid.
class TConsoleRowsModel : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;
  void SetRows(TConsoleRows rows) {
    // The reset pair tells the view to drop every cached row and column count before the new rows
    // replace the old ones.
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
  }
  void Clear() { SetRows({}); }
  // The table is flat, so any valid parent has no children.
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : static_cast<int>(rows_.rows.size()); }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(rows_.columns.size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    // value() on the row returns an empty QVariant for a column past the row's end, so a short row
    // shows blank cells.
    const QVariant& value = rows_.rows.at(index.row()).value(index.column());
    // Binary values are shown by size; for example, a 2048-byte value reads "(二进制数据 2048 字节)".
    if (value.typeId() == QMetaType::QByteArray) return QStringLiteral("(二进制数据 %1 字节)").arg(value.toByteArray().size());
    return value;
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (role != Qt::DisplayRole) return {};
    // Rows are numbered from 1, so section 0 shows 1.
    if (orientation == Qt::Vertical) return section + 1;
    return rows_.columns.value(section);
  }

 private:
  TConsoleRows rows_;
};

TFm_ExecSQL::TFm_ExecSQL(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Fm_ExecSQL"));
  setWindowTitle(QStringLiteral("执行SQL"));
  resize(760, 520);

  memo_ = new QPlainTextEdit(this);
  memo_->setObjectName(QStringLiteral("Memo1"));
  memo_->setTabChangesFocus(true);
  memo_->setFixedHeight(110);
  auto* run = AddButton(this, "BitBtn1", QStringLiteral("执行"));
  stop_ = AddButton(this, "BtnStop", QStringLiteral("停止"));
  // 停止 stays disabled until SetRunning(true) turns it on.
  stop_->setEnabled(false);
  auto* close = AddButton(this, "BitBtn2", QStringLiteral("关闭"));
  auto* side = new QVBoxLayout;
  side->addWidget(run);
  side->addWidget(stop_);
  side->addWidget(close);
  side->addStretch();
  auto* top = new QHBoxLayout;
  top->addWidget(memo_, 1);
  top->addLayout(side);

  model_ = new TConsoleRowsModel(this);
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
  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("LblStatus"));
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
  layout->addWidget(status_);
  layout->addLayout(bottom);

  connect(run, &QPushButton::clicked, this, &TFm_ExecSQL::BitBtn1Click);
  // The stop button only sets the flag; the run ends when RunConsoleQuery's callback next returns
  // false.
  connect(stop_, &QPushButton::clicked, this, [this] { stopRequested_ = true; });
  // This connects to the reject override, so 关闭 during a run also only asks for a stop.
  connect(close, &QPushButton::clicked, this, &TFm_ExecSQL::reject);
  connect(recalc, &QPushButton::clicked, this, &TFm_ExecSQL::BitBtn3Click);
  connect(execute, &QPushButton::clicked, this, &TFm_ExecSQL::BitBtn4Click);
  connect(repair, &QPushButton::clicked, this, &TFm_ExecSQL::BitBtn5Click);
  // The grid and status are emptied when DM_Main signals ConnectionClosing.
  if (DM_Main) connect(DM_Main, &TDM_Main::ConnectionClosing, this, &TFm_ExecSQL::CloseQuery);
}

QAbstractItemModel* TFm_ExecSQL::Model() const { return model_; }

void TFm_ExecSQL::CloseQuery() {
  model_->Clear();
  status_->clear();
}

void TFm_ExecSQL::SetRunning(bool running) {
  running_ = running;
  // The flag is cleared at both the start and the end of a run, so a stop requested during one run
  // cannot end the next.
  stopRequested_ = false;
  // Everything but "停止" (and the window's own painting) waits for the statement.
  for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    // status_ stays enabled so its 正在执行... text is not greyed; stop_ is set on its own on the next
    // line.
    if (child != stop_ && child != status_) child->setEnabled(!running);
  }
  stop_->setEnabled(running);
  if (running) status_->setText(QStringLiteral("正在执行..."));
}

void TFm_ExecSQL::reject() {
  // While a statement reads, every path through reject (关闭, Escape, the window's close) only
  // requests a stop, and the dialog stays open until the run ends.
  if (running_) {
    stopRequested_ = true;
    return;
  }
  QDialog::reject();
}

void TFm_ExecSQL::BitBtn1Click() {
  // Guards against a second start arriving through the processEvents calls made during a run.
  if (running_) return;
  CloseQuery();
  SetRunning(true);
  RunGuarded([this] {
    try {
      // The statement runs on the console's own connection; the dialog is modal, and its other
      // controls are disabled, so what the loop lets through can only stop it.
      TConsoleRows rows = RunConsoleQuery(memo_->toPlainText(), [this] {
        // Events are pumped on each callback; the callback's false return is what tells
        // RunConsoleQuery to stop.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return !stopRequested_;
      });
      SetRunning(false);
      // truncated and the row count are read before rows is moved into the model, since rows is
      // not read after the move.
      const bool truncated = rows.truncated;
      status_->setText(QStringLiteral("共%1行").arg(rows.rows.size()));
      model_->SetRows(std::move(rows));
      // Both %1 placeholders take ConsoleRowLimit, so the limit appears twice in the message.
      if (truncated) ShowInfo(QStringLiteral("结果超过%1行,只显示前%1行。").arg(ConsoleRowLimit));
    } catch (const ConsoleStopped& stopped) {
      SetRunning(false);
      status_->setText(stopped.Message());
    } catch (...) {
      // Any other exception first restores the controls and clears running_, then is rethrown so
      // RunGuarded reports it; otherwise the window would stay locked.
      SetRunning(false);
      throw;
    }
  });
}

void TFm_ExecSQL::BitBtn4Click() {
  // A writing statement runs without SetRunning, so it cannot be stopped and the other controls
  // stay enabled.
  CloseQuery();
  RunGuarded([this] { ExecConsoleCommand(memo_->toPlainText()); });
}

void TFm_ExecSQL::BitBtn3Click() {
  // The typed goods and room texts are passed as they stand.
  RunGuarded([this] { RecalcConsolePair(edtGoodsId_->Text(), edtStorageId_->Text()); });
}

void TFm_ExecSQL::BitBtn5Click() {
  CloseQuery();
  RunGuarded([] {
    // progress is local to the lambda, so it is destroyed when RepairStock returns or throws.
    TProgressScope progress(0, QStringLiteral("执行SQL"), QStringLiteral("正在重新计算库存,请稍候..."));
    RepairStock([] { ProcessPaintEvents(); });
  });
}
