// The duplicate criteria group of the column-mapping dialog and the window's hook before the rows.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>

#include "gui/controls/MapFieldDialog.h"
#include "support/core/TestDatabase.h"
#include "support/core/TestSupport.h"
#include "support/core/WorkbookFixtures.h"

namespace {

// Has one field, number 1 under the caption 商品名称, and appends that field's text of each imported
// row to names, so the test sees which rows arrived and how many had arrived at any moment.
class NameImporter : public TExcelImporter {
 public:
  QList<TImportField> Fields() const override { return {{1, QStringLiteral("GoodsName"), QStringLiteral("商品名称")}}; }
  void BeginImport(const QVector<int>&) override {}
  void ImportRow(const TImportRow& row) override { names.append(row.Text(1)); }
  QStringList names;
};

// Shows the goods criteria group from its constructor; its BeforeImport override copies the
// criteria and the number of rows imported so far.
class CriteriaDialog : public TMapFieldDialog {
 public:
  // The dialog takes the importer through the unique_ptr, so the test keeps only the raw pointer
  // for reading names.
  explicit CriteriaDialog(NameImporter* importer)
      : TMapFieldDialog(std::unique_ptr<TExcelImporter>(importer), {QStringLiteral("导入"), QString(), QStringLiteral("Excel文件字段"),
                                                                    QStringLiteral("本系统字段(可重新选择)")}) {
    ShowGoodsCriteria();
  }
  TGoodsMatchCriteria handed{false, true, true};
  // Starts at -1, so a BeforeImport that never ran fails the check that it saw 0 rows.
  int rowsBefore = -1;
  NameImporter* importer = nullptr;

 protected:
  void BeforeImport() override {
    handed = GoodsCriteria();
    rowsBefore = static_cast<int>(importer->names.size());
  }
};

}  // namespace

TEST(MapFieldCriteria, TheGroupStartsAtTheDefaultsAndReachesTheWindowBeforeTheRows) {
  TestDatabase db;
  MessageRecorder messages;
  const QString file = db.Folder().File(QStringLiteral("goods.xlsx"));
  ASSERT_TRUE(WriteSheetFile(file, {{"商品名称"}, {"杯子"}}));
  auto* importer = new NameImporter;
  CriteriaDialog dialog(importer);
  // Set after construction because the constructor leaves it null, and it must be set before the
  // click because BeforeImport dereferences it.
  dialog.importer = importer;
  ASSERT_TRUE(dialog.ReadHeader(file));

  EXPECT_EQ(dialog.findChild<QGroupBox*>(QStringLiteral("GroupBox1"))->title(), QStringLiteral("商品判重条件"));
  auto* name = dialog.findChild<QCheckBox*>(QStringLiteral("Cbx_GoodsName"));
  EXPECT_TRUE(name->isChecked());
  // The goods name is checked and disabled, so it always stays among the criteria.
  EXPECT_FALSE(name->isEnabled());
  const TGoodsMatchCriteria start = dialog.GoodsCriteria();
  EXPECT_TRUE(start.goodCode);
  EXPECT_FALSE(start.spec);
  EXPECT_FALSE(start.model);

  dialog.findChild<QCheckBox*>(QStringLiteral("Cbx_GoodsCode"))->setChecked(false);
  dialog.findChild<QCheckBox*>(QStringLiteral("Cbx_Model"))->setChecked(true);
  // Clicking imports the sheet; handed then matches the changed boxes, rowsBefore of 0 shows the
  // hook ran before any row, and names shows the single row 杯子.
  dialog.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
  EXPECT_FALSE(dialog.handed.goodCode);
  EXPECT_FALSE(dialog.handed.spec);
  EXPECT_TRUE(dialog.handed.model);
  EXPECT_EQ(dialog.rowsBefore, 0);
  EXPECT_EQ(importer->names, QStringList{QStringLiteral("杯子")});
}
