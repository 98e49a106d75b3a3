// In-place editing of a grid over lines held in memory: a number, a date, a text and a pick from a
// list typed in place, Esc, Enter going on, leaving the cell, the check column, and row colours.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QTreeView>

#include "core/controls/GridGroupModel.h"
#include "core/controls/MemoryGridModel.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/DataGridParts.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/MyDBDateTimeEdit.h"
#include "gui/controls/StyleEdit.h"
#include "support/core/TestSupport.h"
#include "support/gui/GuiTestSupport.h"

namespace {

// Lines in memory that count the edits the grid gives them.
class CountingModel : public MemoryGridModel {
 public:
  using MemoryGridModel::MemoryGridModel;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    ++edits;
    return MemoryGridModel::setData(index, value, role);
  }
  int edits = 0;
};

// What a cell shows: the delegate's text and colours for it.
class ShownCell : public gridparts::GridItemDelegate {
 public:
  explicit ShownCell(DataGrid* grid) : GridItemDelegate(grid, nullptr) {}
  QStyleOptionViewItem Option(const QModelIndex& index, bool selected) const {
    QStyleOptionViewItem option;
    option.state = selected ? QStyle::State_Selected : QStyle::State_None;
    initStyleOption(&option, index);
    return option;
  }
};

struct EditFixture {
  CountingModel model{{"Name", "Qty", "Day", "Storage", "Done", "Remark"}};
  DataGrid grid;

  EditFixture() {
    model.SetRowNumberField("RecID");
    model.SetRecords({{"苹果", 2.0, "2024-01-02", 1, 0, QVariant()}, {"梨", 5.0, QVariant(), 2, 1, "旧"}});
    grid.AddColumn("RecID", "序号", 40, GridColumnKind::Number);
    grid.AddColumn("Name", "商品名称", 80);
    grid.AddColumn("Qty", "数量", 60, GridColumnKind::Number).SetEditable(true);
    grid.AddColumn("Day", "生产日期", 100, GridColumnKind::Date).SetEditable(true);
    grid.AddColumn("Storage", "收入仓库", 90).SetEditable(true).SetPickList({{"一号库", 1}, {"二号库", 2}});
    grid.AddColumn("Done", "完成", 50, GridColumnKind::Check).SetEditable(true);
    grid.AddColumn("Remark", "备注", 120).SetEditable(true).SetMaxLength(5);
    grid.SetModel(&model);
    grid.resize(640, 200);
    grid.show();
    QApplication::setActiveWindow(&grid);
  }
  // The open editor; null when none is.
  QWidget* Editor() const {
    for (QWidget* editor : grid.findChildren<QWidget*>("GridEditor"))
      if (editor->isVisible()) return editor;
    return nullptr;
  }
  QModelIndex Cell(int row, const char* field) const { return grid.GroupModel()->IndexOfSourceRow(row, model.FieldIndex(field)); }
  QString Current() const {
    const QModelIndex index = grid.View()->currentIndex();
    return QString::number(grid.GroupModel()->SourceRow(index)) + ":" + model.FieldName(index.column());
  }
};

}  // namespace

TEST(GridEditing, TypedValuesAreCommittedOnceAndEnterGoesOnToTheNextEditableCell) {
  EditFixture f;
  // Typing on an editable cell opens its editor with the key.
  f.grid.View()->setFocus();
  f.grid.View()->setCurrentIndex(f.Cell(0, "Qty"));
  QTest::keyClick(f.grid.View(), '1');
  auto* qty = qobject_cast<TStyleEdit*>(f.Editor());
  ASSERT_NE(qty, nullptr);
  QTest::keyClicks(qty, "2.5");
  EXPECT_EQ(f.model.edits, 0);
  QTest::keyClick(qty, Qt::Key_Return);
  EXPECT_EQ(f.model.Value(0, "Qty"), QVariant(12.5));
  EXPECT_EQ(f.model.edits, 1);

  // Enter went on to the date of the same record.
  auto* day = qobject_cast<TMyDBDateTimeEdit*>(f.Editor());
  ASSERT_NE(day, nullptr);
  EXPECT_EQ(day->Date(), QDate(2024, 1, 2));
  day->SetDate(QDate(2024, 3, 4));
  QTest::keyClick(day, Qt::Key_Return);
  EXPECT_EQ(f.model.Value(0, "Day"), QVariant("2024-03-04"));
  EXPECT_EQ(f.model.edits, 2);

  // The drop-down list shows the texts and stores the values.
  auto* list = qobject_cast<QComboBox*>(f.Editor());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->currentText(), "一号库");
  list->setCurrentIndex(1);
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_EQ(f.model.Value(0, "Storage"), QVariant(2));
  EXPECT_EQ(f.model.edits, 3);
  ShownCell shown(&f.grid);
  EXPECT_EQ(shown.Option(f.Cell(0, "Storage"), false).text, "二号库");

  // The check cell opens no editor; Space ticks it and Enter goes on.
  EXPECT_EQ(f.Editor(), nullptr);
  EXPECT_EQ(f.Current(), "0:Done");
  QTest::keyClick(f.grid.View(), Qt::Key_Space);
  EXPECT_EQ(f.model.Value(0, "Done"), QVariant(1));
  QTest::keyClick(f.grid.View(), Qt::Key_Return);

  // The text editor takes at most the column's length; an empty one stores nothing.
  auto* remark = qobject_cast<TKtEdit*>(f.Editor());
  ASSERT_NE(remark, nullptr);
  QTest::keyClicks(remark, "O'Neil!");
  QTest::keyClick(remark, Qt::Key_Return);
  EXPECT_EQ(f.model.Value(0, "Remark"), QVariant("O'Nei"));
  EXPECT_EQ(f.model.edits, 5);

  // After the last editable cell comes the next record's first; Enter without a change writes nothing.
  EXPECT_EQ(f.Current(), "1:Qty");
  ASSERT_NE(qobject_cast<TStyleEdit*>(f.Editor()), nullptr);
  QTest::keyClick(f.Editor(), Qt::Key_Return);
  EXPECT_EQ(f.model.edits, 5);
  EXPECT_EQ(f.model.Value(1, "Qty"), QVariant(5.0));
  KeepScreenshot(&f.grid, "GridEditing.png");
}

TEST(GridEditing, EscRestoresAndLeavingTheCellOrTheRecordCommits) {
  EditFixture f;
  // Esc: nothing reaches the model.
  ASSERT_TRUE(f.grid.EditCell(1, "Remark"));
  auto* remark = qobject_cast<TKtEdit*>(f.Editor());
  ASSERT_NE(remark, nullptr);
  EXPECT_EQ(remark->Text(), "旧");
  remark->SetText("新");
  QTest::keyClick(remark, Qt::Key_Escape);
  EXPECT_EQ(f.Editor(), nullptr);
  EXPECT_EQ(f.model.Value(1, "Remark"), QVariant("旧"));
  EXPECT_EQ(f.model.edits, 0);

  // Another cell made current: the edit is committed, once.
  ASSERT_TRUE(f.grid.EditCell(1, "Remark"));
  qobject_cast<TKtEdit*>(f.Editor())->SetText("新");
  f.grid.View()->setCurrentIndex(f.Cell(0, "Name"));
  EXPECT_EQ(f.Editor(), nullptr);
  EXPECT_EQ(f.model.Value(1, "Remark"), QVariant("新"));
  EXPECT_EQ(f.model.edits, 1);

  // Down commits and moves to the next record without an editor; a cleared text is NULL.
  ASSERT_TRUE(f.grid.EditCell(0, "Remark"));
  QTest::keyClicks(f.Editor(), "x");
  qobject_cast<TKtEdit*>(f.Editor())->SetText("");
  QTest::keyClick(f.Editor(), Qt::Key_Down);
  EXPECT_EQ(f.Editor(), nullptr);
  EXPECT_EQ(f.Current(), "1:Remark");
  EXPECT_TRUE(f.model.Value(0, "Remark").isNull());
  EXPECT_EQ(f.model.edits, 1);  // it was NULL already
  ASSERT_TRUE(f.grid.EditCell(1, "Qty"));
  qobject_cast<TStyleEdit*>(f.Editor())->setText("");
  QTest::keyClick(f.Editor(), Qt::Key_Up);
  EXPECT_EQ(f.Current(), "0:Qty");
  EXPECT_TRUE(f.model.Value(1, "Qty").isNull());
  EXPECT_EQ(f.model.edits, 2);

  // Columns not made editable, the row number and group rows open nothing.
  EXPECT_FALSE(f.grid.EditCell(0, "Name"));
  EXPECT_FALSE(f.grid.EditCell(0, "RecID"));
  f.grid.View()->setCurrentIndex(f.Cell(0, "Name"));
  QTest::keyClick(f.grid.View(), 'a');
  EXPECT_EQ(f.Editor(), nullptr);
  f.grid.GroupBy("Name");
  EXPECT_FALSE(f.grid.IsEditableCell(f.grid.GroupModel()->index(0, f.model.FieldIndex("Qty"))));
  // Grouped, an edit still reaches the record.
  f.grid.ExpandAll();
  ASSERT_TRUE(f.grid.EditCell(1, "Qty"));
  qobject_cast<TStyleEdit*>(f.Editor())->setText("8");
  QTest::keyClick(f.Editor(), Qt::Key_Return);
  EXPECT_EQ(f.model.Value(1, "Qty"), QVariant(8.0));
}

TEST(GridEditing, TheCheckColumnTogglesByClickAndBySpace) {
  EditFixture f;
  QTreeView* view = f.grid.View();
  const auto click = [&](int row) {
    const QRect rect = view->visualRect(f.Cell(row, "Done"));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
  };
  click(0);
  EXPECT_EQ(f.model.Value(0, "Done"), QVariant(1));
  click(0);
  EXPECT_EQ(f.model.Value(0, "Done"), QVariant(0));
  EXPECT_EQ(f.model.edits, 2);
  view->setCurrentIndex(f.Cell(1, "Done"));
  QTest::keyClick(view, Qt::Key_Space);
  EXPECT_EQ(f.model.Value(1, "Done"), QVariant(0));
  EXPECT_EQ(f.model.edits, 3);

  // Not editable: shown, never changed.
  f.grid.Column("Done")->SetEditable(false);
  click(0);
  QTest::keyClick(view, Qt::Key_Space);
  EXPECT_EQ(f.model.edits, 3);
  ShownCell shown(&f.grid);
  EXPECT_EQ(shown.Option(f.Cell(0, "Done"), false).checkState, Qt::Unchecked);
}

TEST(GridEditing, RowColoursFollowTheRecordAndTheSelectionStillShows) {
  EditFixture f;
  const QColor done(200, 240, 200);
  f.grid.SetRowColors([done](const GridDataModel& model, int row) {
    GridRowColors colors;
    if (model.Value(row, "Done").toInt() == 1) {
      colors.text = Qt::darkGreen;
      colors.background = done;
    }
    return colors;
  });
  ShownCell shown(&f.grid);
  const QStyleOptionViewItem plain = shown.Option(f.Cell(0, "Name"), false);
  const QStyleOptionViewItem coloured = shown.Option(f.Cell(1, "Name"), false);
  const QStyleOptionViewItem selected = shown.Option(f.Cell(1, "Name"), true);
  EXPECT_EQ(plain.backgroundBrush.style(), Qt::NoBrush);
  EXPECT_EQ(coloured.backgroundBrush.color(), done);
  EXPECT_EQ(coloured.palette.color(QPalette::Text), QColor(Qt::darkGreen));
  EXPECT_EQ(selected.backgroundBrush.style(), Qt::NoBrush);
  EXPECT_NE(selected.palette.color(QPalette::Text), QColor(Qt::darkGreen));

  // A column's own text colour shows where the row has none; the row's wins over it.
  f.grid.Column("Name")->SetTextColor(Qt::blue);
  EXPECT_EQ(shown.Option(f.Cell(0, "Name"), false).palette.color(QPalette::Text), QColor(Qt::blue));
  EXPECT_EQ(shown.Option(f.Cell(1, "Name"), false).palette.color(QPalette::Text), QColor(Qt::darkGreen));
  EXPECT_NE(shown.Option(f.Cell(0, "Name"), true).palette.color(QPalette::Text), QColor(Qt::blue));
  f.grid.Column("Name")->SetTextColor(QColor());

  // On the screen: the coloured row is drawn in its colour until it is selected.
  QTreeView* view = f.grid.View();
  f.grid.SetCurrentRecord(0);
  const QPoint inRow1 = view->visualRect(f.Cell(1, "Name")).center() + QPoint(30, 0);
  const auto pixel = [&] { return view->viewport()->grab().toImage().pixelColor(inRow1); };
  EXPECT_EQ(pixel(), done);
  KeepScreenshot(&f.grid, "GridRowColours.png");
  f.grid.SetCurrentRecord(1);
  // The selection's colour (the style may shade it a little).
  const QColor highlight = view->palette().color(QPalette::Active, QPalette::Highlight);
  const QColor drawn = pixel();
  EXPECT_NE(drawn, done);
  EXPECT_LE(std::abs(drawn.red() - highlight.red()) + std::abs(drawn.green() - highlight.green()) +
                std::abs(drawn.blue() - highlight.blue()),
            12)
      << drawn.name().toStdString() << " " << highlight.name().toStdString();
}
