/*
 * Drives the export wizard by clicking its named buttons and reads each workbook it writes back
 * with ReadXlsxBack to check which columns and rows landed. The ExportWizard fixture gives each
 * test a fresh TempFolder, a MessageRecorder that collects message texts by kind and hands out
 * queued answers, and a two-record MemoryGridModel over the five Fields. WhenModalShown handles
 * modal windows from inside the test, such as the save dialog and the wizard run modally by
 * ExportToExcel. The last test exports from a SqlGridModel behind a sorted DataGrid and checks
 * that the grid's current record and sort keys are as they were before.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "core/controls/MemoryGridModel.h"
#include "core/controls/SqlGridModel.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/ExportToExcel.h"
#include "support/core/GridTestData.h"
#include "support/core/TestSupport.h"
#include "support/core/XlsxReadBack.h"
#include "support/gui/GuiTestSupport.h"

namespace {

// Fields and Captions are parallel, so caption i labels field i; the wizard lists the captions in
// this order, which makes list item 3 the caption of SalePrice.
const QStringList Fields = {"GoodsName", "GoodCode", "Spec", "SalePrice", "Amount"};
const QStringList Captions = {"商品名称", "商品编码", "商品规格", "预设售价", "数量"};

// Returns null when no child has that object name, so callers that dereference the result rely on
// the wizard having the button.
QPushButton* Button(QWidget& wizard, const char* name) { return wizard.findChild<QPushButton*>(name); }

// The ASSERT only returns from this helper, so a missing button is reported as a failure while the
// calling test keeps running.
void Click(QWidget& wizard, const char* name) {
  QPushButton* button = Button(wizard, name);
  ASSERT_NE(button, nullptr) << name;
  QTest::mouseClick(button, Qt::LeftButton);
}

class ExportWizard : public testing::Test {
 protected:
  // Two records mean that a successful export writes three sheet rows: the caption row and one row
  // per record.
  ExportWizard() : model_(Fields) {
    model_.AppendRecord({"钢笔", "0012", "10cm", 12.5, 3});
    model_.AppendRecord({"铅笔", "0013", "HB", 1.2, 40});
  }

  MessageRecorder messages_;
  TempFolder folder_;
  MemoryGridModel model_;
};

}  // namespace

TEST_F(ExportWizard, PagesAskForTheFileThenTheColumnsAndWriteTheTickedOnes) {
  TFm_ExportToExcel wizard(Fields, Captions, model_, "商品信息");
  wizard.show();
  EXPECT_EQ(wizard.windowTitle(), "导出到Excel");
  EXPECT_EQ(wizard.CurrentPage(), 0);
  EXPECT_FALSE(Button(wizard, "BtnPrior")->isVisible());
  EXPECT_EQ(Button(wizard, "BtnNext")->text(), "下一步");
  EXPECT_TRUE(wizard.FileName().isEmpty());  // proposed by the save dialog only

  Click(wizard, "BtnNext");
  // With no file name set, Next shows an information message and stays on page 0.
  EXPECT_EQ(messages_.Texts(MsgKind::Information), QStringList{"请先输入要导出的文件名!"});
  EXPECT_EQ(wizard.CurrentPage(), 0);

  wizard.SetFileName(folder_.File("goods.xls"));  // written as .xlsx
  Click(wizard, "BtnNext");
  EXPECT_EQ(wizard.CurrentPage(), 1);
  EXPECT_TRUE(Button(wizard, "BtnPrior")->isVisible());
  EXPECT_EQ(Button(wizard, "BtnNext")->text(), "完成");
  auto* list = wizard.findChild<QListWidget*>("LV_Fields");
  ASSERT_EQ(list->count(), 5);
  EXPECT_EQ(list->item(3)->text(), "预设售价");
  // Every column starts unticked, so the user has to pick at least one before finishing.
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(wizard.IsChecked(i));
  EXPECT_FALSE(wizard.findChild<QProgressBar*>("PB_Progress")->isVisible());

  Click(wizard, "BtnPrior");
  EXPECT_EQ(wizard.CurrentPage(), 0);
  EXPECT_FALSE(Button(wizard, "BtnPrior")->isVisible());
  EXPECT_EQ(Button(wizard, "BtnNext")->text(), "下一步");
  Click(wizard, "BtnNext");

  // Clearing first means the next check sees only the message raised by finishing with no column
  // ticked.
  messages_.Clear();
  Click(wizard, "BtnNext");
  EXPECT_EQ(messages_.Texts(MsgKind::Information), QStringList{"请选择要输出的列"});
  EXPECT_TRUE(wizard.isVisible());

  Click(wizard, "BtnSelectAll");
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(wizard.IsChecked(i));
  Click(wizard, "BtnClearAll");
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(wizard.IsChecked(i));

  // Runs only when the screenshot folder variable is set; it ticks columns and shows the progress
  // widgets just for the pictures, then hides them and clears every tick so the export below
  // starts from the same state as without it.
  if (const QString dir = qEnvironmentVariable("VARLO_SCREENSHOT_DIR"); !dir.isEmpty()) {
    wizard.SetChecked(0, true);
    wizard.SetChecked(3, true);
    EXPECT_TRUE(SaveScreenshot(&wizard, dir + "/export-columns.png"));
    Click(wizard, "BtnPrior");
    EXPECT_TRUE(SaveScreenshot(&wizard, dir + "/export-file.png"));
    Click(wizard, "BtnNext");
    wizard.findChild<QLabel*>("Lbl_Progress")->setText("正在导出数据，请稍候。。。");
    wizard.findChild<QLabel*>("Lbl_Progress")->show();
    wizard.findChild<QProgressBar*>("PB_Progress")->setValue(40);
    wizard.findChild<QProgressBar*>("PB_Progress")->show();
    EXPECT_TRUE(SaveScreenshot(&wizard, dir + "/export-running.png"));
    wizard.findChild<QLabel*>("Lbl_Progress")->hide();
    wizard.findChild<QProgressBar*>("PB_Progress")->hide();
    Click(wizard, "BtnClearAll");
  }

  // The third and fifth go into columns A and B.
  wizard.SetChecked(2, true);
  wizard.SetChecked(4, true);
  // Texts() without a kind returns every recorded message, so the check below needs the success
  // message to be the only one.
  messages_.Clear();
  Click(wizard, "BtnNext");
  const QString written = folder_.File("goods.xlsx");
  EXPECT_EQ(messages_.Texts(), QStringList{"数据已导出到" + written});
  EXPECT_EQ(wizard.result(), QDialog::Accepted);
  EXPECT_FALSE(wizard.isVisible());
  // The .xls name typed earlier is never created; only the .xlsx file exists.
  EXPECT_FALSE(QFile::exists(folder_.File("goods.xls")));

  const XlsxReadBack book = ReadXlsxBack(written);
  ASSERT_TRUE(book.ok) << book.error.toStdString();
  // Three rows are the caption row plus the two records, and two cells per row are the two ticked
  // columns, Spec and Amount.
  ASSERT_EQ(book.rows.size(), 3);
  ASSERT_EQ(book.rows[0].size(), 2);
  EXPECT_EQ(book.Text(0, 0), "商品规格");
  EXPECT_EQ(book.Text(0, 1), "数量");
  EXPECT_EQ(book.Text(1, 0), "10cm");
  // Amount 40 of the second record comes back as the double 40.0, so it was written as a number
  // cell and not as text.
  EXPECT_EQ(book.rows[2][1].value, QVariant(40.0));
}

TEST_F(ExportWizard, TheSaveDialogProposesTheTitleAsAnXlsxFile) {
  TFm_ExportToExcel wizard(Fields, Captions, model_, "商品信息");
  wizard.show();
  const QString chosen = folder_.File("chosen.xlsx");
  // The callback runs when the save dialog opens modally; it checks what the dialog proposes from
  // the title, picks another file and accepts, after which the Browse click returns.
  WhenModalShown([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->nameFilters(), QStringList{"Excel文件(*.xlsx)"});
    EXPECT_EQ(dialog->defaultSuffix(), "xlsx");
    ASSERT_FALSE(dialog->selectedFiles().isEmpty());
    EXPECT_EQ(QFileInfo(dialog->selectedFiles().first()).fileName(), "商品信息.xlsx");
    dialog->selectFile(chosen);
    static_cast<QDialog*>(dialog)->accept();
  });
  QTest::mouseClick(wizard.findChild<QToolButton*>("BtnBrowse"), Qt::LeftButton);
  EXPECT_EQ(wizard.FileName(), chosen);
  // Once a file has been chosen, ProposedFileName gives that choice back.
  EXPECT_EQ(wizard.ProposedFileName(), chosen);

  // Without a title nothing is proposed.
  TFm_ExportToExcel untitled(Fields, Captions, model_, "");
  EXPECT_TRUE(untitled.ProposedFileName().isEmpty());
}

// The folder "missing" does not exist, so writing the file fails after the user has finished the
// column page.
TEST_F(ExportWizard, AFileThatCannotBeWrittenIsAnErrorAndTheWizardStays) {
  TFm_ExportToExcel wizard(Fields, Captions, model_, "");
  wizard.show();
  wizard.SetFileName(folder_.File("missing/goods.xlsx"));
  Click(wizard, "BtnNext");
  Click(wizard, "BtnSelectAll");
  Click(wizard, "BtnNext");
  ASSERT_EQ(messages_.Texts(MsgKind::Error).size(), 1);
  EXPECT_TRUE(messages_.Texts(MsgKind::Information).isEmpty());  // no success
  EXPECT_TRUE(wizard.isVisible());
  EXPECT_EQ(wizard.CurrentPage(), 1);
  EXPECT_FALSE(wizard.findChild<QProgressBar*>("PB_Progress")->isVisible());
  // Nothing is left behind in the folder, not even a hidden or partial file.
  EXPECT_TRUE(QDir(folder_.Path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(ExportWizard, ReplacingATypedFileThatExistsIsAskedFirst) {
  const QString file = folder_.File("goods.xlsx");
  {
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
  }
  TFm_ExportToExcel wizard(Fields, Captions, model_, "");
  wizard.show();
  wizard.SetFileName(file);
  Click(wizard, "BtnNext");
  wizard.SetChecked(0, true);
  // The queued No answers the replace confirmation; the wizard then stays open and leaves the file
  // unchanged.
  messages_.QueueAnswer(MsgAnswer::No);
  Click(wizard, "BtnNext");
  ASSERT_EQ(messages_.Texts(MsgKind::Confirmation).size(), 1);
  EXPECT_TRUE(wizard.isVisible());
  QFile old(file);
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), "old");
  old.close();

  // With Yes the same Next overwrites the file with a workbook that reads back.
  messages_.QueueAnswer(MsgAnswer::Yes);
  Click(wizard, "BtnNext");
  EXPECT_EQ(wizard.result(), QDialog::Accepted);
  EXPECT_TRUE(ReadXlsxBack(file).ok);
}

TEST(ExportToExcel, RunsModallyOverAGridsModelAndLeavesTheGridAsItWas) {
  MessageRecorder messages;
  TempFolder folder;
  // The database holds the 600 records that become the 600 data rows below the caption row.
  GridTestDatabase db(600);
  SqlGridModel model;
  // RecID does not appear in the query; the model numbers the rows itself, and the export writes
  // those numbers starting at 1.
  model.SetRowNumberField("RecID");
  DataGrid grid;
  grid.SetModel(&model);
  grid.AddColumn("RecID", "序号", 40, GridColumnKind::Number);
  grid.AddColumn("GoodsName", "商品名称", 120);
  grid.AddColumn("SalePrice", "预设售价", 80, GridColumnKind::Number);
  ASSERT_TRUE(model.SetQuery("SELECT GoodsID, GoodsName, SalePrice, Amount FROM Goods", {}, db.ConnectionName()));
  grid.show();
  // Sorting and moving to record 5 set up a state that the export must leave exactly as it was.
  grid.SortBy("GoodsName", Qt::DescendingOrder);
  grid.SetCurrentRecord(5);
  const QString current = grid.CurrentValue("GoodsName").toString();
  const auto keys = model.SortKeys();

  const QString file = folder.File("goods.xlsx");
  bool seen = false;
  WhenModalShown([&](QWidget* modal) {
    auto* wizard = qobject_cast<TFm_ExportToExcel*>(modal);
    ASSERT_NE(wizard, nullptr);
    seen = true;
    wizard->SetFileName(file);
    // Inside the modal loop the wizard is driven through its own methods instead of button clicks.
    wizard->Next();
    wizard->SelectAll();
    wizard->Next();
  });
  // ExportToExcel returns only after the modal wizard closes, so seen and the message are settled
  // by the next line.
  ExportToExcel({"RecID", "GoodsName", "SalePrice", "Amount"}, {"序号", "商品名称", "预设售价", "数量"}, model, "商品信息");
  EXPECT_TRUE(seen);
  EXPECT_EQ(messages.Texts(), QStringList{"数据已导出到" + file});

  EXPECT_EQ(grid.CurrentRecord(), 5);
  EXPECT_EQ(grid.CurrentValue("GoodsName").toString(), current);
  EXPECT_EQ(model.SortKeys(), keys);

  const XlsxReadBack book = ReadXlsxBack(file);
  ASSERT_TRUE(book.ok) << book.error.toStdString();
  ASSERT_EQ(book.rows.size(), 601);
  // In the grid's order, numbered as the grid numbers them.
  EXPECT_EQ(book.Text(1, 0), "1");
  // Record 0 is the first record in the model's sorted order, which shows the sheet follows the
  // grid's descending sort.
  EXPECT_EQ(book.Text(1, 1), model.Value(0, "GoodsName").toString());
  EXPECT_EQ(book.Text(600, 1), model.Value(599, "GoodsName").toString());
}
