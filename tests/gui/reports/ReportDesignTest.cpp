// The template manager "报表设计" and its details dialog: the kind's ReportType row, the list of the
// kind's templates, adding from the built-in layout (with and without a layout designer), copying,
// the default mark, deleting after the question, and the details with their line count.

#include <gtest/gtest.h>

#include <QAction>
#include <QTest>
#include <QTreeWidget>

#include "core/reports/BillPrint.h"
#include "core/reports/ReportTemplates.h"
#include "core/reports/SalesReports.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/ListWindow.h"
#include "gui/controls/MemoEdit.h"
#include "gui/controls/ShowRegistry.h"
#include "gui/controls/StyleEdit.h"
#include "gui/reports/ReportDesign.h"
#include "gui/reports/ReportProcedures.h"
#include "support/core/TestDatabase.h"
#include "support/core/TestSupport.h"
#include "support/gui/GuiTestSupport.h"

namespace {

// The row gets the given family (ReportTypeID), sub kind (TwoTypeID), name and default flag. Its
// content is the saved shipment bill layout, the remark is the name followed by 的备注, and
// PrintRowCount is 8. last_insert_rowid returns the new ReportID on the same SQLite connection.
qint64 AddTemplate(const TestDatabase& db, int family, int sub, const QString& name, int isDefault) {
  db.Exec("INSERT INTO ReportList (ReportTypeID, TwoTypeID, ReportName, AddDate, ReportContent, IsDefault, Remark, "
          "PrintRowCount) VALUES (?, ?, ?, '2024-01-01 08:00:00', ?, ?, ?, 8)",
          {family, sub, name, SaveReportTemplate(ShipmentBillLayout()), isDefault, name + "的备注"});
  return db.Scalar("SELECT last_insert_rowid()").toLongLong();
}

QList<int> Defaults(const TestDatabase& db) {
  QList<int> flags;
  // IFNULL makes a NULL default flag read as 0; ordering by ReportID lists the flags in the order
  // the templates were added.
  QSqlQuery q = db.Exec("SELECT IFNULL(IsDefault, 0) FROM ReportList WHERE ReportTypeID = 2 AND TwoTypeID = 2 "
                        "ORDER BY ReportID");
  while (q.next()) flags << q.value(0).toInt();
  return flags;
}

bool Enabled(const TFm_ReportDesign& window, const char* command) {
  // Commands are looked up by their object name in the list window, as in TB_Add or ToolButton1.
  return window.List()->Command(QString::fromLatin1(command))->isEnabled();
}

}  // namespace

TEST(ReportDesign, OpeningAKindMakesItsReportTypeRowOnceAndShowsItInTheTree) {
  TestDatabase db;
  // As the program registers them at start, whatever tests ran before.
  RegisterSalesReportSources();
  {
    TFm_ReportDesign window(9, 4);
    EXPECT_EQ(window.windowTitle(), "报表设计");
    ASSERT_EQ(window.Tree()->topLevelItemCount(), 1);
    EXPECT_EQ(window.Tree()->topLevelItem(0)->text(0), "销售明细表");
    EXPECT_TRUE(Enabled(window, "TB_Add")) << "the sales detail publishes its layout";
  }
  {
    // A kind no report publishes offers nothing to add.
    TFm_ReportDesign month(9, 2);
    EXPECT_EQ(month.Tree()->topLevelItem(0)->text(0), "销售月报表");
    // Kind 9/2 has no published layout, so Add stays disabled.
    EXPECT_FALSE(Enabled(month, "TB_Add"));
  }
  TFm_ReportDesign again(9, 4);
  // Opening kind 9/4 a second time reuses the existing ReportType row instead of adding another.
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM ReportType WHERE ReportTypeID = 9 AND TwoTypeID = 4").toInt(), 1);
  EXPECT_EQ(db.Scalar("SELECT OrderNo FROM ReportType WHERE ReportTypeID = 9 AND TwoTypeID = 4").toInt(), 52);
  TFm_ReportDesign sale(2, 2);
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM ReportType WHERE ReportTypeID = 2 AND TwoTypeID = 2").toInt(), 1);
  EXPECT_EQ(sale.Tree()->topLevelItem(0)->text(0), "销售提货出库报表");
}

TEST(ReportDesign, ListsTheKindsTemplatesAndMarksOneDefault) {
  TestDatabase db;
  // Three templates of kind 2/2 plus one of kind 2/6, which must not appear in the 2/2 list.
  AddTemplate(db, 2, 2, "一", 1);
  AddTemplate(db, 2, 2, "二", 0);
  const qint64 third = AddTemplate(db, 2, 2, "三", 0);
  AddTemplate(db, 2, 6, "送货", 1);
  TFm_ReportDesign window(2, 2);
  EXPECT_EQ(window.List()->Records()->rowCount(), 3);
  ASSERT_TRUE(window.List()->Locate(static_cast<int>(third)));
  // SetDefault clears the other defaults of the same kind only; the 2/6 default stays set, as
  // checked below.
  window.SetDefault();
  EXPECT_EQ(Defaults(db), (QList<int>{0, 0, 1}));
  // The list stays on the template that was just made default.
  EXPECT_EQ(window.List()->CurrentKey(), third);
  EXPECT_EQ(db.Scalar("SELECT IsDefault FROM ReportList WHERE ReportName = '送货'").toInt(), 1);
}

// Points at the test's list only while RecordWarning is installed; otherwise it is null and the
// handler records nothing.
static QStringList* g_warnings = nullptr;

static void RecordWarning(QtMsgType type, const QMessageLogContext&, const QString& text) {
  // Messages whose type ranks at or above QtWarningMsg in QtMsgType order are kept; debug messages
  // are dropped.
  if (g_warnings && type >= QtWarningMsg) g_warnings->append(text);
}

TEST(ReportDesign, ChoosingANodeOfTheTreeListsItsTemplatesAgain) {
  TestDatabase db;
  AddTemplate(db, 2, 2, "一", 1);
  // A second row of the kind, as an older set may hold.
  EnsureReportType(2, 2);
  db.Exec("INSERT INTO ReportType (ReportTypeID, ParentReportTypeID, TwoTypeID, OrderNo, ReportTypeName) "
          "VALUES (2, 2, 2, 8, '销售单(旧)')");
  QStringList warnings;
  g_warnings = &warnings;
  // The handler catches any warning the window logs while nodes are switched. The previous handler
  // is put back before the final check, so it is not left installed for later tests.
  const QtMessageHandler previous = qInstallMessageHandler(RecordWarning);
  {
    TFm_ReportDesign window(2, 2);
    ASSERT_EQ(window.Tree()->topLevelItemCount(), 2);
    EXPECT_EQ(window.List()->Records()->rowCount(), 1);
    // Added by another program meanwhile: choosing a node lists the kind's templates anew.
    AddTemplate(db, 2, 2, "二", 0);
    window.Tree()->setCurrentItem(window.Tree()->topLevelItem(1));
    EXPECT_EQ(window.List()->Records()->rowCount(), 2);
    AddTemplate(db, 2, 2, "三", 0);
    window.Tree()->setCurrentItem(window.Tree()->topLevelItem(0));
    EXPECT_EQ(window.List()->Records()->rowCount(), 3);
  }
  qInstallMessageHandler(previous);
  g_warnings = nullptr;
  EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

TEST(ReportDesign, CopyAddsAFreshNonDefaultCopyOfTheCurrentTemplate) {
  TestDatabase db;
  // The copy's AddDate comes from this clock, not from the original row's stored date.
  const FixedClock clock(QDateTime(QDate(2024, 5, 6), QTime(14, 30, 15)));
  const qint64 original = AddTemplate(db, 2, 2, "发货单", 1);
  TFm_ReportDesign window(2, 2);
  window.CopyReport();
  // CopyReport moves the list onto the new copy, so the current key is the copy's ID.
  const int copy = window.List()->CurrentKey();
  EXPECT_NE(copy, original);
  // The last column compares the two contents in SQL and gives 1 when they are equal; the
  // original's ID binds the subquery and the copy's ID binds the outer query.
  QSqlQuery row = db.Exec("SELECT ReportName, Remark, PrintRowCount, IsDefault, AddDate, ReportContent = "
                          "(SELECT ReportContent FROM ReportList WHERE ReportID = ?) FROM ReportList WHERE ReportID = ?",
                          {original, copy});
  ASSERT_TRUE(row.next());
  EXPECT_EQ(row.value(0).toString(), "发货单");
  EXPECT_EQ(row.value(1).toString(), "发货单的备注");
  EXPECT_EQ(row.value(2).toInt(), 8);
  EXPECT_EQ(row.value(3).toInt(), 0);
  EXPECT_EQ(row.value(4).toString(), "2024-05-06 14:30:15");
  EXPECT_EQ(row.value(5).toInt(), 1);
}

TEST(ReportDesign, AddStoresTheBuiltInLayoutOrWhatTheDesignerLeft) {
  TestDatabase db;
  ShowRegistryScope registry;
  {
    TFm_ReportDesign window(2, 6);
    EXPECT_TRUE(Enabled(window, "TB_Add"));
    // With no layout designer registered, the Edit Report command (ToolButton1) stays disabled.
    EXPECT_FALSE(Enabled(window, "ToolButton1")) << "编辑报表 waits for the layout designer";
    window.AddReport();
    QSqlQuery row = db.Exec("SELECT ReportName, IsDefault, ReportContent, TwoTypeID FROM ReportList");
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.value(0).toString(), "");
    EXPECT_EQ(row.value(1).toInt(), 0);
    // Without a designer, Add stores the built-in layout of kind 6 unchanged, with an empty name
    // and no default mark.
    EXPECT_EQ(row.value(2).toByteArray(), SaveReportTemplate(ShipmentBillReportSource(6).builtInLayout));
    ReportTemplate stored;
    QString error;
    ASSERT_TRUE(LoadReportTemplate(row.value(2).toByteArray(), &stored, &error));
    EXPECT_EQ(stored.FindItem("ppLblStockTypeName")->text, "送货单");
    EXPECT_EQ(row.value(3).toInt(), 6);
    EXPECT_EQ(window.List()->Records()->rowCount(), 1);
  }
  // A designer: it gets the caption and the layout, and what it leaves is stored.
  QStringList captions;
  RegisterShowProcedure(DesignReportLayoutProc, [&](int, int, const QString& caption, QByteArray& content) {
    captions << caption;
    ReportTemplate layout;
    QString error;
    ASSERT_TRUE(LoadReportTemplate(content, &layout, &error)) << error.toStdString();
    layout.name = QStringLiteral("设计过 %1").arg(captions.size());
    content = SaveReportTemplate(layout);
  });
  TFm_ReportDesign window(2, 6);
  EXPECT_TRUE(Enabled(window, "ToolButton1"));
  window.AddReport();
  const int added = window.List()->CurrentKey();
  window.DesignReport();
  // The designer is called twice, once by AddReport and once by DesignReport, both times with the
  // kind's caption.
  EXPECT_EQ(captions, (QStringList{"送货单设计", "送货单设计"}));
  ReportTemplate stored;
  QString error;
  ASSERT_TRUE(LoadReportTemplate(db.Scalar("SELECT ReportContent FROM ReportList WHERE ReportID = ?", {added}).toByteArray(),
                                 &stored, &error));
  // The name from the second call shows that what DesignReport's designer left is what got stored.
  EXPECT_EQ(stored.name, "设计过 2");
}

TEST(ReportDesign, DeleteAsksFirst) {
  TestDatabase db;
  AddTemplate(db, 2, 2, "一", 0);
  TFm_ReportDesign window(2, 2);
  // The recorder answers No to the first question, so the first delete leaves the row in place.
  MessageRecorder messages(MsgAnswer::No);
  window.DeleteReport();
  EXPECT_EQ(messages.Texts(MsgKind::Confirmation), QStringList{"您确认删除当前记录吗?"});
  EXPECT_EQ(db.Count("ReportList"), 1);
  messages.QueueAnswer(MsgAnswer::Yes);
  window.DeleteReport();
  EXPECT_EQ(db.Count("ReportList"), 0);
  EXPECT_FALSE(window.List()->HasRecords());
  messages.Clear();
  // With no templates listed, delete, set default and copy all do nothing, and none of them shows
  // a message.
  window.DeleteReport();  // nothing listed: nothing asked
  window.SetDefault();
  window.CopyReport();
  EXPECT_TRUE(messages.Texts().isEmpty());
  EXPECT_EQ(db.Count("ReportList"), 0);
}

TEST(ReportDesign, DetailsEditNameLineCountAndRemark) {
  TestDatabase db;
  const qint64 id = AddTemplate(db, 2, 2, "旧名", 0);
  TFm_ReportDesign window(2, 2);
  MessageRecorder messages;
  struct Case {
    const char* rows;
    bool stored;
  };
  // A count of 10000 is refused, 12 is stored as given, and an empty text stores NULL.
  const Case cases[] = {{"10000", false}, {"12", true}, {"", true}};
  for (const Case& c : cases) {
    // WithModal runs EditDetail and, while the dialog is open, the checker; it returns whether the
    // dialog opened at all.
    const bool opened = WithModal<TFm_ReportDetail>([&] { window.EditDetail(); }, [&](TFm_ReportDetail& detail) {
      EXPECT_EQ(detail.windowTitle(), "报表详细");
      detail.findChild<TKtEdit*>("Edt_ReportName")->setText(QStringLiteral("新名 %1").arg(c.rows));
      detail.findChild<TStyleEdit*>("Edt_PrintRowCount")->setText(QString::fromLatin1(c.rows));
      detail.findChild<TMemoEdit*>("Memo_Remark")->setPlainText(QStringLiteral("备注"));
      detail.Ok();
      // A refused entry leaves the dialog open; an accepted one closes it.
      EXPECT_EQ(detail.isVisible(), !c.stored);
    });
    ASSERT_TRUE(opened);
    QSqlQuery row = db.Exec("SELECT ReportName, PrintRowCount, Remark FROM ReportList WHERE ReportID = ?", {id});
    ASSERT_TRUE(row.next());
    if (c.stored) {
      EXPECT_EQ(row.value(0).toString(), QStringLiteral("新名 %1").arg(c.rows));
      // PrintRowCount is NULL exactly when the text was empty.
      EXPECT_EQ(row.value(1).isNull(), QString(c.rows).isEmpty());
      if (!row.value(1).isNull()) {
        EXPECT_EQ(row.value(1).toInt(), 12);
      }
      EXPECT_EQ(row.value(2).toString(), "备注");
    } else {
      EXPECT_EQ(row.value(0).toString(), "旧名");
      // Only the first case is refused, so exactly one warning has been recorded when this branch
      // runs.
      EXPECT_EQ(messages.Texts(MsgKind::Warning).size(), 1);
    }
  }
}

TEST(ReportDesign, Screenshot) {
  // The screenshot is taken only when VARLO_SCREENSHOT_DIR is set; otherwise the test is skipped.
  if (qEnvironmentVariable("VARLO_SCREENSHOT_DIR").isEmpty()) GTEST_SKIP() << "set VARLO_SCREENSHOT_DIR to keep a picture";
  TestDatabase db;
  AddTemplate(db, 2, 2, "销售单(带折扣)", 1);
  AddTemplate(db, 2, 2, "销售单(十行)", 0);
  TFm_ReportDesign window(2, 2);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  KeepScreenshot(&window, "report-design.png");
}
