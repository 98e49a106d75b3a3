// The Excel imports of the partner list and the goods list through the column-mapping dialog.

#include <gtest/gtest.h>

#include <signal.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>

#include "core/base/BackgroundWork.h"
#include "core/controls/GridDataModel.h"
#include "core/controls/SqlGridModel.h"
#include "core/masterdata/PartnerGroups.h"
#include "gui/controls/ListWindow.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/Progress.h"
#include "gui/controls/KeyTree.h"
#include "gui/masterdata/CustomerInfo.h"
#include "gui/masterdata/GoodsManage.h"
#include "gui/masterdata/MapField.h"
#include "platform/WorkbookHelper.h"
#include "support/core/TestDatabase.h"
#include "support/core/TestSupport.h"
#include "support/core/WorkbookFixtures.h"
#include "support/gui/GuiTestSupport.h"

namespace {

// Reads the captions of the grid's RecId, OutFieldName and InnerFieldNum columns, in that order,
// so each dialog's three headers can be compared as one list.
QStringList Captions(DataGrid* grid) {
  QStringList captions;
  for (const QString& field : {QStringLiteral("RecId"), QStringLiteral("OutFieldName"), QStringLiteral("InnerFieldNum")})
    captions << grid->Column(field)->Caption();
  return captions;
}

// Gives one innerFieldNum per row of the dialog's scheme, in row order; each row stands for one
// sheet column, and the expected lists put 0 where a column got no field, such as the blank header
// and msn.
QList<int> Mapping(TMapFieldDialog& dialog) {
  QList<int> mapping;
  for (const TImportMapRow& row : dialog.Scheme().Map()) mapping << row.innerFieldNum;
  return mapping;
}

// Each test gets its own database and recorders; the constructor registers the master-data windows
// after these members are built.
class MapFieldWindows : public testing::Test {
 protected:
  MapFieldWindows() { RegisterMasterDataWindows(); }

  TestDatabase db;
  ShowRegistryScope scope;
  MessageRecorder messages;
  // QueueAnswer sets the path the next file chooser returns, and Requests keeps what each chooser
  // asked for, including its filters.
  FileChooserRecorder files;
};

}  // namespace

TEST_F(MapFieldWindows, ThePartnerListImportsIntoItsKindAndGroup) {
  // Group 7 is selected in the tree below, and every imported row is expected to carry its GroupID
  // 7 and CustomerKind 1.
  db.Exec("INSERT INTO CustomerGroup (GroupID, ParentGroupID, GroupName, CustomerKind, GroupType) VALUES (7, 0, '华东', 1, 1)");
  const QString file = db.Folder().File("partners.xlsx");
  // Both 联系电话 columns map to field 3, and the later one wins: 甲 keeps "2" rather than "1", and 乙,
  // with the first phone empty, gets "3".
  ASSERT_TRUE(WriteSheetFile(file, {{"名称", "联系人", "地址", QVariant(), "联系电话", "联系电话", "msn"},
                                    {"甲", "张", "上海", "x", "1", "2", "m"},
                                    {"乙", QVariant(), QVariant(), QVariant(), QVariant(), "3", QVariant()}}));
  TFm_CustomerInfo window(ckProvider, false);
  window.show();
  window.GroupTree()->Select(7);
  QAction* import = window.Command("N_ImportExcel");
  ASSERT_TRUE(import->isEnabled());
  ASSERT_TRUE(window.Command("TB_Import")->isEnabled());
  // The answer is queued before the trigger because the action opens the chooser itself.
  files.QueueAnswer(file);
  EXPECT_TRUE(WithModal<TFm_MapField>([import] { import->trigger(); }, [](TFm_MapField& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "映射输入字段");
    EXPECT_EQ(Captions(dialog.Grid()), (QStringList{"序号", "文本字段", "通讯录字段(可重新选择)"}));
    EXPECT_EQ(Mapping(dialog), (QList<int>{1, 2, 6, 0, 3, 3, 0}));
    EXPECT_EQ(dialog.Grid()->Model()->Value(0, "RecId").toInt(), 1);
    // BitBtn1 confirms the mapping as shown, so the import runs after the dialog closes.
    dialog.findChild<QPushButton*>("BitBtn1")->click();
  }));
  EXPECT_EQ(files.Requests()[0].filters, (QStringList{"Excel文件(*.xls *.xlsx)"}));
  EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join('|').toStdString();
  // The busy cursor set during the import must be gone once it returns.
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  QSqlQuery q = db.Exec("SELECT CustomerName, ContactPhone, CustomerKind, GroupID FROM CustomerInfo ORDER BY CustomerID");
  QStringList rows;
  while (q.next()) rows << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()}.join(',');
  EXPECT_EQ(rows, (QStringList{"甲,2,1,7", "乙,3,1,7"}));
  // The list requeries only on FlushRequery, so the two new rows are counted only after it.
  window.List()->FlushRequery();
  EXPECT_EQ(window.Model()->RecordCount(), 2);
}

TEST_F(MapFieldWindows, AnUnreadableFileWarnsShowsNoMappingAndImportsNothing) {
  const QString file = db.Folder().File("notes.xlsx");
  QFile text(file);
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("名称\n甲\n");
  text.close();
  // A file that crashes the reader ends only the helper that reads it.
  const struct {
    QString file;
    QString warning;
  } cases[] = {{file, "无法读取Excel文件：文件不是Excel工作簿"}, {CrashingXlsFiles().constFirst(), "无法读取Excel文件：工作簿已损坏"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.toStdString());
    // Clearing the messages for each case keeps the first warning out of the second comparison.
    messages.Clear();
    bool shown = false;
    // The hook is set before ShowMapField because that call blocks while the dialog is modal.
    WhenModalShown([&shown](QWidget* modal) {
      auto* dialog = qobject_cast<TFm_MapField*>(modal);
      ASSERT_NE(dialog, nullptr);
      shown = true;
      EXPECT_EQ(dialog->Grid()->Model()->rowCount(), 0);
      dialog->findChild<QPushButton*>("BitBtn1")->click();
    });
    ShowMapField(c.file, ckCustomer, 1);
    EXPECT_TRUE(shown);
    EXPECT_EQ(messages.Texts(), (QStringList{c.warning}));
    EXPECT_EQ(db.Count("CustomerInfo"), 0);
  }
}

TEST_F(MapFieldWindows, GoodsImportShowsItsHintAndReportsAStopInOneBox) {
  const int type = db.Exec("INSERT INTO GoodsType (GoodsTypeName, ParentGoodsTypeID, SortNum) VALUES ('五金', 0, 1)").lastInsertId().toInt();
  const QString file = db.Folder().File("goods.xlsx");
  // The "颜色 " header has a trailing space and so gets no automatic field, while the second row's
  // "abc" under 参考进价 is bad data in column E that stops the import.
  ASSERT_TRUE(WriteSheetFile(file, {{"商品名称", "商品编码", "单位", "单价", "参考进价", "备注", "颜色 ", "商品分类"},
                                    {"螺丝", "001", "箱", 12.5, 1.0, QVariant(), "红", "紧固件"},
                                    {"螺母", "002", "袋", "12,5", "abc", QVariant(), QVariant(), "紧固件"}}));
  bool added = true;
  EXPECT_TRUE(WithModal<TFm_GoodMapField>([&] { added = ShowGoodMapField(file, type); }, [](TFm_GoodMapField& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "导入商品");
    EXPECT_EQ(dialog.findChild<QLabel*>("Label1")->text(),
              "    请选择本系统中与Excel对应的字段名,如Excel中不能正确读出字段名，请确\n认Excel文件中，第一行为字段名。");
    EXPECT_EQ(Captions(dialog.Grid()), (QStringList{"序号", "Excel文件字段", "本系统字段(可重新选择)"}));
    EXPECT_EQ(Mapping(dialog), (QList<int>{1, 2, 8, 10, 11, 17, 0, 16}));
    // The user maps "颜色 " by hand through the drop-down.
    DataGrid* grid = dialog.Grid();
    KeepScreenshot(&dialog, "TFm_GoodMapField.png");
    // Row 6 is the seventh sheet column, "颜色 ", which the user now maps by hand.
    ASSERT_TRUE(grid->EditCell(6, "InnerFieldNum"));
    auto* combo = grid->findChild<QComboBox*>("GridEditor");
    ASSERT_NE(combo, nullptr);
    combo->setCurrentIndex(combo->findText("颜色"));
    combo->showPopup();
    // The open drop-down lives in its own top-level window, which the dialog's grab leaves out, so
    // it is painted onto the picture at its on-screen place mapped into dialog coordinates.
    QImage picture = dialog.grab().toImage();
    {
      QWidget* popup = combo->view()->window();
      QPainter painter(&picture);
      painter.drawPixmap(dialog.mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))), popup->grab());
    }
    KeepImage(picture, "TFm_GoodMapField-dropdown.png");
    // Closing the popup first keeps it from staying open across the confirm click.
    combo->hidePopup();
    dialog.findChild<QPushButton*>("BitBtn1")->click();
  }));
  // The stop names the sheet row with the header counted as row 1, so the second data row is 第3行,
  // along with its column letter and field.
  EXPECT_EQ(messages.Texts(), (QStringList{"导入出错\n第3行E列(参考进价)：“abc”不是有效的数值"}));
  EXPECT_TRUE(added);  // 紧固件 was made by the row that stayed
  // Only 螺丝 is stored, and its 红 shows the hand-made mapping of "颜色 " took effect.
  QSqlQuery q = db.Exec("SELECT GoodsName, Color, UnitPrice, IsValid FROM GoodsInfo");
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toString(), "螺丝");
  EXPECT_EQ(q.value(1).toString(), "红");
  EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 12.5);
  EXPECT_FALSE(q.next());
  // The stopped row leaves no unit behind, so its 袋 is never created.
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM GoodsUnit WHERE GoodsUnitName = '袋'").toInt(), 0);
}

// A workbook that keeps the reading helper busy: the wait shows the progress window, whose 取消
// ends the helper at once; no mapping window follows and nothing is imported.
TEST_F(MapFieldWindows, CancellingTheReadingEndsTheHelperAtOnceAndImportsNothing) {
  const int type = db.Exec("INSERT INTO GoodsType (GoodsTypeName, ParentGoodsTypeID, SortNum) VALUES ('五金', 0, 1)").lastInsertId().toInt();
  const QString file = db.Folder().File("goods.xlsx");
  ASSERT_TRUE(WriteSheetFile(file, {{"商品名称"}, {"螺丝"}}));
  // A helper that never answers, telling its process id.
  const QString pidFile = db.Folder().File("helper.pid");
  const QString helper = db.Folder().File("helper.sh");
  // exec makes sleep keep the script's process id, so the id written to the file is the process
  // that 取消 has to end.
  ASSERT_TRUE(WriteFileBytes(helper, "#!/bin/sh\necho $$ > '" + pidFile.toUtf8() + "'\nexec sleep 60\n"));
  QFile::setPermissions(helper, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // Both setters return the previous value, and both are restored after the import returns.
  const QString realHelper = SetWorkbookHelperProgram(helper);
  const BackgroundWaiter previousWaiter = SetBackgroundWaiter({});
  InstallBackgroundWaiter();
  // The database file's bytes are kept so the test can show a cancelled import leaves it
  // unchanged.
  const QByteArray before = ReadFileBytes(db.Path());

  QElapsedTimer sinceCancel;
  bool mappingShown = false;
  // ShowGoodMapField blocks, so a 20 ms timer firing inside its waiting loop drives the checks and
  // the click.
  QTimer watcher;
  watcher.setInterval(20);
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    // Any mapping window that does appear is noted and rejected so the test cannot hang on it.
    if (auto* mapping = qobject_cast<TFm_GoodMapField*>(QApplication::activeModalWidget())) {
      mappingShown = true;
      mapping->reject();
    }
    // Once the helper runs and the wait is shown.
    if (sinceCancel.isValid() || !Fm_Progress || !QFile::exists(pidFile)) return;
    EXPECT_EQ(Fm_Progress->Title(), "导入商品");
    KeepScreenshot(Fm_Progress, "Fm_Progress_Workbook.png");
    auto* cancel = Fm_Progress->findChild<QPushButton*>("Btn_Cancel");
    ASSERT_NE(cancel, nullptr);
    // The clock starts just before the click and is read after ShowGoodMapField returns; it stays
    // invalid, giving -1, if 取消 was never clicked.
    sinceCancel.start();
    cancel->click();
  });
  watcher.start();
  const bool added = ShowGoodMapField(file, type);
  const qint64 stoppedAfter = sinceCancel.isValid() ? sinceCancel.elapsed() : -1;
  watcher.stop();
  SetBackgroundWaiter(previousWaiter);
  SetWorkbookHelperProgram(realHelper);

  ASSERT_GE(stoppedAfter, 0) << "取消 was never offered";
  // One second is far below the helper's 60-second sleep, so passing means the helper was ended
  // rather than waited for.
  EXPECT_LT(stoppedAfter, 1000);
  QFile pid(pidFile);
  ASSERT_TRUE(pid.open(QIODevice::ReadOnly));
  const pid_t helperPid = pid.readAll().trimmed().toInt();
  ASSERT_GT(helperPid, 0);
  // Signal 0 only checks that the process exists; a nonzero result means it is gone.
  EXPECT_NE(::kill(helperPid, 0), 0) << "the helper still runs";
  EXPECT_FALSE(mappingShown);
  EXPECT_FALSE(added);
  // The progress window must be gone and its global pointer cleared once the wait ends.
  EXPECT_EQ(Fm_Progress, nullptr);
  EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join('|').toStdString();
  EXPECT_EQ(db.Count("GoodsInfo"), 0);
  EXPECT_EQ(ReadFileBytes(db.Path()), before);
}

TEST_F(MapFieldWindows, BothListsReachTheirImportThroughTheRegistry) {
  // ShowProcedureOf must find a registered window for each import procedure.
  EXPECT_TRUE(static_cast<bool>(ShowProcedureOf(ImportPartnersProcedure)));
  EXPECT_TRUE(static_cast<bool>(ShowProcedureOf(ImportGoodsProcedure)));
}
