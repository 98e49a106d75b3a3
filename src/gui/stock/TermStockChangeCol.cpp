#include "gui/stock/TermStockChangeCol.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/base/Clock.h"
#include "core/base/CommandGuard.h"
#include "core/base/MessageService.h"
#include "core/base/SqlCondition.h"
#include "core/base/WaitCursor.h"
#include "core/controls/MemoryGridModel.h"
#include "core/controls/ReportPrint.h"
#include "core/shell/DataModule.h"
#include "core/stock/StockChangeSummary.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/GridReport.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/ListWindow.h"
#include "gui/controls/MyDBDateTimeEdit.h"
#include "gui/controls/Progress.h"
#include "gui/shell/DataCombos.h"

TFm_TermStockChangeCol::TFm_TermStockChangeCol(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Fm_TermStockChangeCol"));
  setWindowTitle(QStringLiteral("出入库汇总表"));
  list_ = new ListWindow(this, QStringLiteral("GoodsID"));

  list_->AddCommand(QStringLiteral("TB_Export"), QStringLiteral("导出"), [this] { ExportSummary(); });
  list_->AddCommand(QStringLiteral("TB_Print"), QStringLiteral("打印(&P)"), [this] { PrintSummary(); });
  list_->AddCommand(QStringLiteral("TB_Exit"), QStringLiteral("退出(&X)"), [this] { list_->CloseOwner(); });
  QToolBar* bar = list_->MakeToolBar(QStringLiteral("ToolBar1"), {"TB_Export", "TB_Print", "-", "TB_Exit"});

  // Filters: the period, a search word and the room.
  auto* filters = new QWidget(this);
  filters->setObjectName(QStringLiteral("Panel1"));
  beginDate_ = new TMyDBDateTimeEdit(filters);
  beginDate_->setObjectName(QStringLiteral("BeginDate"));
  endDate_ = new TMyDBDateTimeEdit(filters);
  endDate_->setObjectName(QStringLiteral("EndDate"));
  edtGoodsName_ = new TKtEdit(filters);
  edtGoodsName_->setObjectName(QStringLiteral("Edt_GoodsName"));
  edtGoodsName_->SetMaxLength(MaxSearchLength);
  cbxStorage_ = new QComboBox(filters);
  cbxStorage_->setObjectName(QStringLiteral("Cbx_Sotrage"));
  cbxStorage_->setMinimumWidth(120);
  btnQuery_ = new QPushButton(QStringLiteral("查询(&F)"), filters);
  btnQuery_->setObjectName(QStringLiteral("Btn_Query"));
  connect(btnQuery_, &QPushButton::clicked, this, [this] { RunGuarded([this] { BuildSummary(); }); });
  auto* row = new QHBoxLayout(filters);
  row->setContentsMargins(6, 4, 6, 4);
  row->addWidget(new QLabel(QStringLiteral("期间"), filters));
  row->addWidget(beginDate_);
  row->addWidget(new QLabel(QStringLiteral("至"), filters));
  row->addWidget(endDate_);
  row->addSpacing(12);
  row->addWidget(new QLabel(QStringLiteral("商品名称"), filters));
  row->addWidget(edtGoodsName_);
  row->addSpacing(12);
  row->addWidget(new QLabel(QStringLiteral("仓库名称"), filters));
  row->addWidget(cbxStorage_);
  row->addSpacing(12);
  row->addWidget(btnQuery_);
  row->addStretch(1);

  DataGrid* grid = list_->Grid();
  grid->AddColumn(QStringLiteral("RecId"), QStringLiteral("序号"), 40, GridColumnKind::Number);
  grid->AddColumn(QStringLiteral("GoodsTypeName"), QStringLiteral("商品类别"), 90);
  grid->AddColumn(QStringLiteral("GoodsName"), QStringLiteral("商品名称"), 150);
  grid->AddColumn(QStringLiteral("GoodCode"), QStringLiteral("商品编码"), 90);
  grid->AddColumn(QStringLiteral("Spec"), QStringLiteral("商品规格"), 80);
  grid->AddColumn(QStringLiteral("Model"), QStringLiteral("商品型号"), 80);
  grid->AddColumn(QStringLiteral("GoodsUnitName"), QStringLiteral("单位"), 45);
  grid->AddColumn(QStringLiteral("UnitPrice"), QStringLiteral("商品单价"), 70, GridColumnKind::Number);
  grid->AddColumn(QStringLiteral("Price"), QStringLiteral("成本价"), 70, GridColumnKind::Number);
  for (const auto& [field, caption] : {std::pair{"StartAmount", "期初数量"}, std::pair{"InAmount", "本期入库数量"},
                                       std::pair{"OutAmount", "本期出库数量"}, std::pair{"EndAmount", "期末数量"}})
    grid->AddColumn(QLatin1String(field), QString::fromUtf8(caption), 90, GridColumnKind::Number)
        .SetSummary(GridSummaryKind::Sum);
  grid->SetFooterVisible(true);
  summary_ = list_->UseMemoryRecords(StockChangeFields(), QStringLiteral("RecId"));
  list_->UseLayoutFile(QStringLiteral("Fm_TermStockChangeCol"));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(filters);
  layout->addWidget(grid, 1);

  const QDate today = Clock::Today();
  beginDate_->SetDate(QDate(today.year(), today.month(), 1));
  endDate_->SetDate(today);
  FillStorages();
  // Another account set: its rooms, and no figures of the one before.
  list_->SetReload([this] {
    summary_->Clear();
    FillStorages();
  });
}

DataGrid* TFm_TermStockChangeCol::Grid() const { return list_->Grid(); }

void TFm_TermStockChangeCol::FillStorages() {
  cbxStorage_->clear();
  FillComboFromTable(cbxStorage_, QStringLiteral("StorageInfo"), QStringLiteral("StorageID"),
                     QStringLiteral("StorageName"));
  cbxStorage_->setCurrentIndex(0);
}

qint64 TFm_TermStockChangeCol::ChosenStorage() const {
  // The blank first item (key -99) and an empty box mean all rooms.
  const qint64 id = cbxStorage_->currentIndex() < 0 ? 0 : cbxStorage_->currentData().toLongLong();
  return id > 0 ? id : 0;
}

void TFm_TermStockChangeCol::BuildSummary() {
  if (beginDate_->IsEmpty()) {
    ShowInfo(QStringLiteral("请选择开始日期！"));
    beginDate_->setFocus();
    return;
  }
  if (endDate_->IsEmpty()) {
    ShowInfo(QStringLiteral("请选择结束日期！"));
    endDate_->setFocus();
    return;
  }
  const QString word = SearchText(edtGoodsName_->Text()).trimmed();
  const QString tooMuch = SearchLimitMessage(word);
  if (!tooMuch.isEmpty()) {
    ShowWarning(tooMuch);
    return;
  }
  const TStockChangeFilter filter{beginDate_->Date(), endDate_->Date(), word, ChosenStorage()};
  summary_->Clear();
  std::vector<TStockChangeRow> rows;
  {
    WaitCursor wait;
    TProgressScope progress(0, QStringLiteral("出入库汇总"), QStringLiteral("正在进行汇总..."));
    rows = BuildStockChangeSummary(filter, [](int done, int total) {
      if (!Fm_Progress) return;
      if (Fm_Progress->MaxValue() != total) Fm_Progress->SetMaxValue(total);
      Fm_Progress->SetProgress(done);
    });
  }
  QList<QVariantList> records;
  records.reserve(static_cast<int>(rows.size()));
  for (const TStockChangeRow& row : rows) records.append(StockChangeRecord(row));
  summary_->SetRecords(records);
  if (summary_->rowCount() > 0) Grid()->SetCurrentRecord(0);
}

void TFm_TermStockChangeCol::ExportSummary() {
  list_->Export({{"RecId", "序号"},
                 {"GoodsTypeName", "商品分类"},
                 {"GoodsName", "商品名称"},
                 {"GoodCode", "商品编码"},
                 {"Spec", "商品规格"},
                 {"Model", "商品型号"},
                 {"GoodsUnitName", "单位"},
                 {"Price", "成本价"},
                 {"StartAmount", "期初数量"},
                 {"InAmount", "入库数量"},
                 {"OutAmount", "出库数量"},
                 {"EndAmount", "期末数量"}},
                QStringLiteral("出入库汇总"));
}

void TFm_TermStockChangeCol::PrintSummary() {
  ListReportSpec spec = ListReportOfGrid(*Grid(), QStringLiteral("出入库汇总表"),
                                         beginDate_->Text() + QStringLiteral("至") + endDate_->Text());
  // The print leaves out the prices; three quantities print with two decimals.
  std::vector<ListReportColumn> columns;
  for (ListReportColumn column : spec.columns) {
    if (column.field == QLatin1String("UnitPrice") || column.field == QLatin1String("Price")) continue;
    if (column.field == QLatin1String("StartAmount") || column.field == QLatin1String("InAmount") ||
        column.field == QLatin1String("OutAmount"))
      column.displayFormat = QStringLiteral("0.00;-0.00");
    columns.push_back(column);
  }
  spec.columns = columns;
  spec.page = PageSetup::A4(PageOrientation::Landscape);
  spec.pageSums = false;
  spec.totalCaption = QStringLiteral("合计：");
  Report report = GridListReport(*Grid(), spec);
  PrintReportToScreen(report);
}
