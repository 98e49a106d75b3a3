// The goods list's dialogs: the search, the duplicate finder, the settings and the goods merge,
// each opened from the goods window as the user opens it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "core/base/Common.h"
#include "core/base/IniKeys.h"
#include "core/controls/SqlGridModel.h"
#include "core/masterdata/GoodsEditorData.h"
#include "core/masterdata/GoodsMerge.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/ListWindow.h"
#include "gui/masterdata/GoodsManage.h"
#include "gui/masterdata/GoodsSearch.h"
#include "gui/masterdata/MergeGoods.h"
#include "support/core/StockFixture.h"
#include "support/core/TestDatabase.h"
#include "support/core/TestSupport.h"
#include "support/gui/GuiTestSupport.h"

namespace {

// Type 1 "五金" with 螺丝 (twice, one code empty and one missing), 螺母, and a goods whose place of
// origin holds a quote and a percent sign.
struct DialogFixture {
  TempFolder folder;
  TestDatabase db;
  ShowRegistryScope registry;
  std::unique_ptr<TFm_GoodsManage> window;

  DialogFixture() {
    InitAppPaths(folder.Path());
    RegisterMasterDataWindows();
    TestDatabase::SignIn(1, 0);
    db.Exec("INSERT INTO GoodsType (GoodsTypeID, GoodsTypeName, ParentGoodsTypeID, SortNum) VALUES (1, '五金', 0, 1)");
    db.Exec("INSERT INTO GoodsInfo (GoodsName, GoodCode, Spec, ProducingArea, GoodsTypeID, IsValid, IsWarn, IsScoreGood) VALUES "
            "('螺丝', NULL, 'M3', '上海', 1, 1, 1, 1), ('螺丝', '', 'M4', '上海', 1, 1, 1, 1), "
            "('螺母', 'N1', 'M3', 'O''Neil 5', 1, 1, 1, 1), ('垫片', 'D1', '', 'O''Neil 50%', 1, 1, 1, 1)");
  }
  TFm_GoodsManage& Open() {
    window = std::make_unique<TFm_GoodsManage>();
    window->resize(1000, 600);
    window->show();
    return *window;
  }
  QStringList Listed() {
    SqlGridModel* model = window->Model();
    model->FetchAll();
    QStringList names;
    for (int r = 0; r < model->rowCount(); ++r) names << model->Value(r, "GoodsName").toString();
    return names;
  }
  int Id(const QString& name, const QString& spec) const {
    return db.Scalar("SELECT GoodsID FROM GoodsInfo WHERE GoodsName = ? AND Spec = ?", {name, spec}).toInt();
  }
};

template <typename T>
T* Child(QWidget* dialog, const char* name) {
  T* child = dialog->findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(child, nullptr) << name;
  return child;
}

void Click(QWidget* dialog, const char* button) { Child<QPushButton>(dialog, button)->click(); }

const QStringList AllListed{"螺丝", "螺丝", "螺母", "垫片"};

}  // namespace

TEST(GoodsSearchDialog, OpensEmptyFindsTheTextAsTypedAndCancelKeepsTheList) {
  DialogFixture f;
  TFm_GoodsManage& w = f.Open();
  ASSERT_EQ(f.Listed(), AllListed);
  ASSERT_TRUE(w.Command("TB_Find")->isEnabled());

  // Only 产地, with a quote and a percent sign: one bound value, found as typed.
  bool seen = false;
  WhenModalShown([&](QWidget* dialog) {
    seen = true;
    EXPECT_EQ(dialog->windowTitle(), "商品检索");
    Child<TKtEdit>(dialog, "Edt_ProductArea")->SetText("O'Neil 50%");
    auto* search = qobject_cast<TFm_GoodsSearch*>(dialog);
    ASSERT_NE(search, nullptr);
    search->Ok();
    EXPECT_EQ(search->SearchCondition().values, QVariantList{"%O'Neil 50\\%%"});
    EXPECT_TRUE(search->SearchCondition().sql.contains("ProducingArea"));
    EXPECT_FALSE(search->SearchCondition().sql.contains("GoodsName"));
  });
  w.Command("TB_Find")->trigger();
  EXPECT_TRUE(seen);
  EXPECT_EQ(f.Listed(), QStringList{"垫片"});

  // The dialog opens empty again; cancelled, and with no box filled, the list stays.
  for (const char* button : {"BtnCancel", "BtnOK"}) {
    SCOPED_TRACE(button);
    seen = false;
    WhenModalShown([&](QWidget* dialog) {
      seen = true;
      for (const char* name : {"Edt_GoodsName", "Edt_GoodsCode", "Edt_GoodsSpec", "Edt_GoodsModal", "Edt_ProductArea"})
        EXPECT_TRUE(Child<TKtEdit>(dialog, name)->Text().isEmpty()) << name;
      Click(dialog, button);
    });
    w.Command("TB_Find")->trigger();
    EXPECT_TRUE(seen);
    EXPECT_EQ(f.Listed(), QStringList{"垫片"});
  }
}

TEST(CheckRepeatDialog, ListsTheTwinsWithEmptyAndMissingCodesAlike) {
  DialogFixture f;
  TFm_GoodsManage& w = f.Open();
  WhenModalShown([&](QWidget* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "商品查重");
    auto* name = Child<QCheckBox>(dialog, "Cbx_GoodsName");
    EXPECT_TRUE(name->isChecked());
    EXPECT_FALSE(name->isEnabled());
    EXPECT_TRUE(Child<QCheckBox>(dialog, "Cbx_GoodsCode")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>(dialog, "Cbx_Spec")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>(dialog, "Cbx_Model")->isChecked());
    Click(dialog, "BtnOK");
  });
  w.Command("TB_CheckRepeat")->trigger();
  EXPECT_EQ(f.Listed(), (QStringList{"螺丝", "螺丝"}));

  // With the spec ticked they differ; cancelled, the list stays.
  w.QueryGoods();
  WhenModalShown([&](QWidget* dialog) {
    Child<QCheckBox>(dialog, "Cbx_Spec")->setChecked(true);
    Click(dialog, "BtnOK");
  });
  w.Command("TB_CheckRepeat")->trigger();
  EXPECT_TRUE(f.Listed().isEmpty());
  WhenModalShown([&](QWidget* dialog) { Click(dialog, "BtnCancel"); });
  w.Command("TB_CheckRepeat")->trigger();
  EXPECT_TRUE(f.Listed().isEmpty());
}

TEST(GoodsSetDialog, ShowsWhatTheEditorAppliesAndWritesOnlyOnOk) {
  DialogFixture f;
  QFile::remove(IniFileName);
  TFm_GoodsManage& w = f.Open();
  const auto stored = [](const IniKey& key) { return IniRead(QString::fromUtf8(key.section), QString::fromUtf8(key.key), "absent"); };
  const IniKey keys[] = {IniKeys::NotAllowRepeat, IniKeys::GoodsNameRepeat, IniKeys::GoodsCodeRepeat,
                         IniKeys::SpecRepeatInEditor, IniKeys::ModelRepeatInEditor, IniKeys::DisplaySubType};
  // The goods list wrote DisplaySubType when it opened; what the dialog writes is looked at alone.
  for (const IniKey& key : keys) IniRemove(key);

  bool seen = false;
  WhenModalShown([&](QWidget* dialog) {
    seen = true;
    EXPECT_EQ(dialog->windowTitle(), "设置");
    const QPair<const char*, bool> boxes[] = {{"Cbx_NotAllowRepeat", true}, {"Cbx_GoodsName", true}, {"Cbx_GoodsCode", true},
                                              {"Cbx_Spec", true},           {"Cbx_Model", true},     {"Cbx_DisplaySubType", false}};
    for (const auto& [name, checked] : boxes) EXPECT_EQ(Child<QCheckBox>(dialog, name)->isChecked(), checked) << name;
    EXPECT_FALSE(Child<QCheckBox>(dialog, "Cbx_GoodsName")->isEnabled());
    EXPECT_EQ(Child<QPushButton>(dialog, "BtnOK")->text(), "确定(&C)");
    EXPECT_EQ(Child<QPushButton>(dialog, "BtnCancel")->text(), "取消(&C)");
    Child<QCheckBox>(dialog, "Cbx_Spec")->setChecked(false);
    Click(dialog, "BtnCancel");
  });
  w.Command("TB_Set")->trigger();
  EXPECT_TRUE(seen);
  for (const IniKey& key : keys) EXPECT_EQ(stored(key), "absent") << key.key;

  // OK without a change keeps the editor's rule: another spec is no duplicate.
  WhenModalShown([&](QWidget* dialog) { Click(dialog, "BtnOK"); });
  w.Command("TB_Set")->trigger();
  for (const IniKey& key : keys) EXPECT_EQ(stored(key), key.key == IniKeys::DisplaySubType.key ? "0" : "1") << key.key;
  EXPECT_FALSE(GoodsExists("螺母", "N1", 0, "", "M4"));

  // Unticking the spec makes it one.
  WhenModalShown([&](QWidget* dialog) {
    Child<QCheckBox>(dialog, "Cbx_Spec")->setChecked(false);
    Click(dialog, "BtnOK");
  });
  w.Command("TB_Set")->trigger();
  EXPECT_EQ(stored(IniKeys::SpecRepeatInEditor), "0");
  EXPECT_TRUE(GoodsExists("螺母", "N1", 0, "", "M4"));
}

TEST(MergeGoodsDialog, KeepsTheCurrentRowAndTheListShowsIt) {
  DialogFixture f;
  StockFixture stock(f.db);
  const qint64 room = stock.AddRoom("一号库");
  const int first = f.Id("螺丝", "M3"), second = f.Id("螺丝", "M4");
  stock.AddReceivedLot(first, room, 10, 2, "2024-01-01");
  stock.AddReceivedLot(second, room, 5, 3, "2024-01-02");
  stock.AddStockRow(first, room, 10, 2);
  stock.AddStockRow(second, room, 5, 3);
  TFm_GoodsManage& w = f.Open();
  const QStringList tables = QStringList(GoodsMergeTables()) << "GoodsInfo";
  const QString before = stock.Dump(tables);

  // Cancelled: nothing is written.
  WhenModalShown([&](QWidget* dialog) { Click(dialog, "BtnCancel"); });
  ShowMergeGoods(first, second);
  EXPECT_EQ(stock.Dump(tables), before);

  bool seen = false;
  WhenModalShown([&](QWidget* dialog) {
    seen = true;
    auto* merge = qobject_cast<TFm_MergeGoods*>(dialog);
    ASSERT_NE(merge, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "合并商品");
    auto* notice = Child<QLabel>(dialog, "Label1");
    EXPECT_EQ(notice->text(), "    选中的记录会被保留，未选中的会被删除，请慎重选择，防止\n造成误删！");
    EXPECT_EQ(notice->palette().color(QPalette::WindowText), QColor(Qt::red));
    DataGrid* grid = merge->List()->Grid();
    EXPECT_EQ(grid->Model()->rowCount(), 2);
    EXPECT_EQ(merge->List()->CurrentKey(), first);
    EXPECT_TRUE(grid->Column("GoodsTypeName")->Visible());
    grid->SetCurrentRecord(1);
    EXPECT_EQ(merge->List()->CurrentKey(), second);
    KeepScreenshot(dialog, "merge-goods.png");
    Click(dialog, "BtnOK");
  });
  ShowMergeGoods(first, second);
  EXPECT_TRUE(seen);
  EXPECT_EQ(f.db.Scalar("SELECT IsValid FROM GoodsInfo WHERE GoodsID = ?", {first}).toInt(), 0);
  EXPECT_EQ(stock.OnHand(second, room), 15);
  EXPECT_EQ(stock.StockRowCount(second), 1);
  EXPECT_DOUBLE_EQ(stock.StockRowAmount(second, room).toDouble(), 15);
  EXPECT_EQ(f.Listed(), (QStringList{"螺丝", "螺母", "垫片"}));
  EXPECT_EQ(w.CurrentGoodsID(), second);
}

TEST(MergeGoodsDialog, WithoutRight28NothingOpensAndNothingIsMerged) {
  DialogFixture f;
  StockFixture stock(f.db);
  const int first = f.Id("螺丝", "M3"), second = f.Id("螺丝", "M4");
  const QString before = stock.Dump({"GoodsInfo"});
  TestDatabase::SignIn(2, 1);
  int shown = 0;
  // Closes the dialog should it open; runs once either way.
  QTimer::singleShot(0, [&shown] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      ++shown;
      modal->close();
    }
  });
  ShowMergeGoods(first, second);
  QApplication::processEvents();
  EXPECT_EQ(shown, 0);

  // The command checks the right itself as well.
  TFm_MergeGoods dialog(first, second);
  dialog.LoadGoods();
  dialog.Ok();
  EXPECT_EQ(stock.Dump({"GoodsInfo"}), before);
}
