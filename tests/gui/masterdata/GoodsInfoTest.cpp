// The goods record editor opened from the goods list on a small catalogue: add, edit, copy-add and
// delete, the duplicate test, save-and-add, cancel, previous and next, the brand choice, the
// preset prices, the unit list, and pictures stored and saved back byte for byte.

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

#include "core/controls/SqlGridModel.h"
#include "core/base/Common.h"
#include "core/base/IniKeys.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/KtComboBox.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/MyDBDateTimeEdit.h"
#include "gui/controls/StyleEdit.h"
#include "core/base/CommandGuard.h"
#include "gui/masterdata/GoodsInfo.h"
#include "gui/masterdata/GoodsManage.h"
#include "gui/masterdata/SmallLists.h"
#include "support/gui/MainWindowFixture.h"
#include "gui/shell/Skin.h"
#include "support/core/TestDatabase.h"
#include "support/core/TestSupport.h"
#include "support/gui/GuiTestSupport.h"

namespace {

using HooksScope = ShowRegistryScope;

// Types 1 水果 and 2 日用; units 1 个, 2 箱; three fruits and a brand.
void FillCatalogue(const TestDatabase& db) {
  // Both types have parent 0, so they sit at the top of the tree in SortNum order; the list window
  // opens on type 1, which is why goods added from it get GoodsTypeID 1.
  db.Exec("INSERT INTO GoodsType (GoodsTypeID, GoodsTypeName, ParentGoodsTypeID, SortNum) VALUES (1, '水果', 0, 1), (2, '日用', 0, 2)");
  db.Exec("INSERT INTO GoodsUnit (GoodsUnitID, GoodsUnitName) VALUES (1, '个'), (2, '箱')");
  // Goods 2 and 3 leave StockPrice NULL, and goods 3 also Manufacturer, ProducingArea and Brand;
  // the edit tests check that such NULLs stay NULL. Goods 2 carries the brand 红星, which matches a
  // Brand row below, and goods 3 has IsWarn 0, which an edit must keep.
  db.Exec("INSERT INTO GoodsInfo (GoodsID, GoodsName, GoodCode, Spec, Model, GoodsTypeID, GoodsUnitID, SalePrice, StockPrice, "
          "Manufacturer, ProducingArea, Brand, IsValid, IsWarn, IsScoreGood, ProduceDate, AddDate) VALUES "
          "(1, '香蕉', 'F001', '把', 'A', 1, 1, 5.5, 3, '南方果业', '海南', NULL, 1, 1, 1, '2024-01-02', '2024-01-01 08:00:00'), "
          "(2, '苹果', 'F002', '大', 'B', 1, 2, 8, NULL, '北方果业', '烟台', '红星', 1, 1, 0, NULL, '2024-01-01 09:00:00'), "
          "(3, '橙子', 'F003', '中', 'C', 1, 1, 6, NULL, NULL, NULL, NULL, 1, 0, 1, NULL, '2024-01-01 10:00:00')");
  // No BrandID is given, so tests look the ID up by name. 红星 has an empty ProducingArea, which the
  // brand test uses to show that choosing a brand copies empty values too.
  db.Exec("INSERT INTO Brand (BrandName, ProducingArea, Manufacturer) VALUES ('红星', '', '红星果园'), ('绿洲', '新疆', '绿洲农场')");
}

// Members are built in declaration order and destroyed in reverse, so the list window goes first,
// while the recorder, the registry scope and the database it may use still exist.
struct Fixture {
  TempFolder folder;
  TestDatabase db;
  HooksScope hooks;
  MessageRecorder messages;
  std::unique_ptr<TFm_GoodsManage> list;

  // Paths are set before the catalogue is filled and the user signed in; registering the
  // master-data windows is what lets the list's commands open the real editor, and the HooksScope
  // member puts the registry back when the fixture ends.
  Fixture() {
    InitAppPaths(folder.Path());
    FillCatalogue(db);
    TestDatabase::SignIn(1, 0);
    RegisterMasterDataWindows();
  }
  // The list is built on first use only, so tests that drive the editor directly never create it;
  // it is sized and shown so its grid and type tree are laid out before commands run.
  TFm_GoodsManage& List() {
    if (!list) {
      list = std::make_unique<TFm_GoodsManage>();
      list->resize(1000, 600);
      list->show();
    }
    return *list;
  }
  // Returns one comma-joined string of the SQL expression for every row matching the raw SQL
  // condition, in GoodsID order; for example Goods("IsValid", "GoodCode = 'F001-2'") gives "0". In
  // SQLite, || with a NULL operand yields NULL and group_concat skips NULLs, so callers wrap
  // nullable columns in IFNULL, or the whole row would drop out.
  QString Goods(const QString& columns, const QString& where = "1 = 1") const {
    return db.Scalar("SELECT group_concat(" + columns + ", ',') FROM (SELECT * FROM GoodsInfo WHERE " + where + " ORDER BY GoodsID)")
        .toString();
  }
};

// The control bound to the column, cast to the text edit type; qobject_cast gives nullptr when
// that control is another widget type.
TKtEdit* Edit(TFm_GoodsInfo& editor, const QString& column) { return qobject_cast<TKtEdit*>(editor.FieldControl(column)); }
// Same lookup for numeric fields such as the prices, whose text is read with text() rather than
// Text().
TStyleEdit* Number(TFm_GoodsInfo& editor, const QString& column) {
  return qobject_cast<TStyleEdit*>(editor.FieldControl(column));
}
// Looks a button up by its object name among all descendants of the dialog.
QPushButton* Button(QWidget& editor, const char* name) { return editor.findChild<QPushButton*>(name); }
// Tab 2 is the pictures page; the tests expect it hidden whenever the editor holds a goods not yet
// saved, and shown for a stored one.
bool PicturesShown(TFm_GoodsInfo& editor) { return editor.Pages()->isTabVisible(2); }

// Runs the list command; the editor it opens is handed to the action, and cancelled when the
// action leaves it open.
void WithEditor(const std::function<void()>& command, const std::function<void(TFm_GoodsInfo&)>& action) {
  // opened lets the test fail when the command never showed an editor, since the action would then
  // simply not run.
  bool opened = false;
  // The hook is registered before the command because the command blocks in the modal loop; the
  // hook is what runs while the dialog is up.
  WhenModalShown([&](QWidget* modal) {
    auto* editor = qobject_cast<TFm_GoodsInfo*>(modal);
    opened = editor != nullptr;
    if (editor) action(*editor);
    // Only a dialog still visible is rejected, so an action that already saved or cancelled is not
    // closed a second time.
    if (modal->isVisible()) static_cast<QDialog*>(modal)->reject();
  });
  command();
  EXPECT_TRUE(opened);
}

// Encodes the image into memory in the named format; a format Qt cannot write fails the test
// through the EXPECT instead of passing empty bytes on unnoticed.
QByteArray Encode(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, format));
  return bytes;
}

// A solid picture with a white block over its middle half: for 100 by 200 the block spans x 25 to
// 75 and y 50 to 150, leaving a coloured border that the thumbnail test samples.
QImage Picture(int width, int height, const QColor& color) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(color);
  QPainter painter(&image);
  painter.fillRect(width / 4, height / 4, width / 2, height / 2, Qt::white);
  return image;
}

// The QFile is closed by its destructor when the function returns, so the bytes are on disk before
// a caller passes the path on.
QString WriteFile(const TempFolder& folder, const QString& name, const QByteArray& bytes) {
  QFile file(folder.File(name));
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  return folder.File(name);
}

}  // namespace

TEST(GoodsInfo, AddEditCopyAndDeleteFromTheList) {
  Fixture f;
  // Every timestamp the editor writes in this test is 2024-05-06 07:08:09, which the expected
  // AddDate of the added goods relies on.
  FixedClock clock(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
  TFm_GoodsManage& list = f.List();
  // The new goods takes the selected type, so GoodsTypeID 1 is expected below.
  ASSERT_EQ(list.SelectedTypeID(), 1);

  // Add: the presets, then what is typed.
  WithEditor([&] { list.AddGoods(); }, [&](TFm_GoodsInfo& editor) {
    EXPECT_TRUE(editor.Inserting());
    EXPECT_FALSE(PicturesShown(editor));
    EXPECT_EQ(editor.windowTitle(), "商品信息");
    // On add IsWarn starts ticked; the stored row below shows that IsScoreGood was preset to 1 as
    // well.
    EXPECT_TRUE(qobject_cast<QCheckBox*>(editor.FieldControl("IsWarn"))->isChecked());
    // Typing right after 添加 goes into the name.
    ASSERT_EQ(editor.focusWidget(), editor.FieldControl("GoodsName"));
    QTest::keyClicks(editor.focusWidget(), "Grape");
    EXPECT_EQ(Edit(editor, "GoodsName")->Text(), "Grape");
    Edit(editor, "GoodsName")->SetText("葡萄");
    Edit(editor, "GoodCode")->SetText("F004");
    Edit(editor, "Spec")->SetText("串");
    // The stored value is expected as 12.3457, so the price is rounded to four decimals on its way
    // into the table.
    Number(editor, "SalePrice")->setText("12.345678");
    Number(editor, "KeepQualityTerm")->setText("7");
    // Index 1 is the second unit, 箱, whose ID 2 appears in the expected row.
    qobject_cast<TKtComboBox*>(editor.FieldControl("GoodsUnitID"))->SetItemIndex(1);
    qobject_cast<TMyDBDateTimeEdit*>(editor.FieldControl("ProduceDate"))->SetDate(QDate(2024, 4, 30));
    Button(editor, "BitBtn_OK")->click();
    EXPECT_FALSE(editor.isVisible());
  });
  // In the expected row "1110" is IsValid, IsWarn, IsScoreGood and HasSubUnit joined, and Model
  // reads 'null' because a field never typed into is stored as NULL, not as an empty string.
  EXPECT_EQ(f.Goods("GoodsName || '|' || GoodCode || '|' || Spec || '|' || GoodsTypeID || '|' || GoodsUnitID || '|' || SalePrice || '|' || "
                    "KeepQualityTerm || '|' || ProduceDate || '|' || AddDate || '|' || IsValid || IsWarn || IsScoreGood || HasSubUnit || '|' || "
                    "IFNULL(Model, 'null')",
                    "GoodsID > 3"),
            "葡萄|F004|串|1|2|12.3457|7|2024-04-30|2024-05-06 07:08:09|1110|null");
  // After saving, the list reloads and makes the new goods its current row.
  EXPECT_EQ(list.Grid()->CurrentValue("GoodsName").toString(), "葡萄");

  // Edit: only what was changed is written; NULLs stay NULL.
  list.LocateGoods(3);
  WithEditor([&] { list.EditGoods(); }, [&](TFm_GoodsInfo& editor) {
    // Goods 3 is stored, so the editor is in edit mode and the pictures page is available.
    EXPECT_FALSE(editor.Inserting());
    EXPECT_TRUE(PicturesShown(editor));
    EXPECT_EQ(Edit(editor, "GoodsName")->Text(), "橙子");
    // A stored 6 is shown without decimals, and the NULL StockPrice as an empty field.
    EXPECT_EQ(Number(editor, "SalePrice")->text(), "6");
    EXPECT_EQ(Number(editor, "StockPrice")->text(), "");
    // Loading the record does not count as a change; the first typed field does.
    EXPECT_FALSE(editor.Modified());
    Edit(editor, "Spec")->SetText("特大");
    EXPECT_TRUE(editor.Modified());
    Button(editor, "BitBtn_OK")->click();
  });
  // Only Spec changed: StockPrice and Manufacturer stay NULL, and the stored IsWarn of 0 is not
  // replaced by the add-mode preset of 1.
  EXPECT_EQ(f.Goods("Spec || '|' || IFNULL(StockPrice, 'null') || '|' || IFNULL(Manufacturer, 'null') || '|' || IsWarn", "GoodsID = 3"),
            "特大|null|null|0");

  // Copy-add: every column but the key; refused as a duplicate until one differs.
  list.LocateGoods(1);
  // A copy is a new, unsaved goods, so it has no pictures page even though its source is a stored
  // row.
  WithEditor([&] { list.CopyAddGoods(); }, [&](TFm_GoodsInfo& editor) {
    EXPECT_TRUE(editor.Inserting());
    EXPECT_FALSE(PicturesShown(editor));
    EXPECT_EQ(Edit(editor, "GoodCode")->Text(), "F001");
    EXPECT_EQ(qobject_cast<TKtComboBox*>(editor.FieldControl("Manufacturer"))->Text(), "南方果业");
    // Name, code, spec and model all equal goods 1, which the default settings refuse; the editor
    // stays open with the message.
    Button(editor, "BitBtn_OK")->click();
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(f.messages.Texts(), QStringList({"该商品已经存在，不能重复录入!"}));
    // Changing the code alone is enough for the save to go through.
    Edit(editor, "GoodCode")->SetText("F001-2");
    Button(editor, "BitBtn_OK")->click();
    EXPECT_FALSE(editor.isVisible());
  });
  // StockPrice comes back as 3.0, and AddDate is the source's 2024-01-01 08:00:00 rather than the
  // fixed clock's time.
  EXPECT_EQ(f.Goods("GoodsName || GoodCode || Spec || Model || SalePrice || StockPrice || Manufacturer || ProducingArea || ProduceDate || AddDate",
                    "GoodCode = 'F001-2'"),
            "香蕉F001-2把A5.53.0南方果业海南2024-01-022024-01-01 08:00:00");

  // Delete (the list's own command) leaves the copy out of the list.
  f.messages.Clear();
  // LocateGoods reports whether the goods was found; the test stops here if it was not.
  ASSERT_TRUE(list.LocateGoods(f.db.Scalar("SELECT GoodsID FROM GoodsInfo WHERE GoodCode = 'F001-2'").toInt()));
  list.DeleteGoods();
  // Deleting is a soft delete: the row stays, with IsValid 0.
  EXPECT_EQ(f.Goods("IsValid", "GoodCode = 'F001-2'"), "0");
  // Four rows remain: goods 1 to 3 and the grape, all in type 1.
  EXPECT_EQ(list.Model()->rowCount(), 4);
}

// A brand saved while the editor is open writes its data into the goods; saving the editor's own
// change keeps it.
TEST(GoodsInfo, SavingKeepsWhatAnotherActionChangedMeanwhile) {
  Fixture f;
  // No list is passed, so the editor works on the record alone; goods 2 is loaded before the brand
  // row changes.
  GoodsEditRequest request{GoodsEditMode::Edit, TGoodsRecord::Load(2), nullptr};
  TFm_GoodsInfo editor(request);
  const int brand = f.db.Scalar("SELECT BrandID FROM Brand WHERE BrandName = '红星'").toInt();
  // The editor loaded goods 2 with 烟台; since the expected row has 山东, the save writes back only
  // Spec, the one field changed in the editor.
  SaveSmallListRow(SmallListKind::Brand, brand, {{"BrandName", "红星"}, {"ProducingArea", "山东"}, {"Manufacturer", "红星果园"}});
  Edit(editor, "Spec")->SetText("特大");
  editor.SaveAndClose();
  EXPECT_EQ(f.Goods("Spec || '|' || ProducingArea || '|' || Manufacturer", "GoodsID = 2"), "特大|山东|红星果园");
}

TEST(GoodsInfo, TheDuplicateTestFollowsTheSettings) {
  Fixture f;
  // 苹果 F002 大 B is stored; each case types a goods and says whether it is refused.
  const struct {
    const char* settings;  // NotAllowRepeat, GoodsCodeRepeat, SpecRepeat, ModelRepeat; "" all absent
    const char* code;
    const char* spec;
    const char* model;
    bool refused;
  } cases[] = {
      {"", "F002", "大", "B", true},         {"", "F002", "大", "X", false},        {"", "F002", "X", "B", false},
      {"", "X", "大", "B", false},           {"1,1,0,0", "F002", "X", "X", true},   {"1,1,0,0", "X", "大", "B", false},
      {"1,0,0,0", "X", "X", "X", true},      {"0,1,1,1", "F002", "大", "B", false}, {"1,1,1,0", "F002", "大", "X", true},
  };
  // Reading the table: with no settings a goods is refused only when code, spec and model all
  // match; 1,1,0,0 refuses on the code alone; 1,0,0,0 refuses on the name, so X, X, X is still a
  // twin of 苹果; 0,1,1,1 refuses nothing; 1,1,1,0 refuses when code and spec match though the model
  // differs.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.settings) + " " + c.code + " " + c.spec + " " + c.model);
    // Deleting the settings file first keeps one case's keys from reaching the next; with "" every
    // key stays absent.
    QFile::remove(IniFileName);
    // SkipEmptyParts makes "" give no values, so no key is written; otherwise value i goes to key
    // i.
    const QStringList values = QString::fromUtf8(c.settings).split(',', Qt::SkipEmptyParts);
    const IniKey keys[] = {IniKeys::NotAllowRepeat, IniKeys::GoodsCodeRepeat, IniKeys::SpecRepeatInEditor, IniKeys::ModelRepeatInEditor};
    for (int i = 0; i < values.size(); ++i) IniWrite(keys[i], values[i]);
    f.messages.Clear();
    // Counting before and after tells a refused save (same count) from an accepted one (one more).
    const qint64 before = f.db.Count("GoodsInfo");
    GoodsEditRequest request{GoodsEditMode::Add, TGoodsRecord::ForAdd(1), nullptr};
    TFm_GoodsInfo editor(request);
    Edit(editor, "GoodsName")->SetText("苹果");
    Edit(editor, "GoodCode")->SetText(c.code);
    Edit(editor, "Spec")->SetText(c.spec);
    Edit(editor, "Model")->SetText(c.model);
    editor.SaveAndClose();
    EXPECT_EQ(f.db.Count("GoodsInfo"), before + (c.refused ? 0 : 1));
    EXPECT_EQ(f.messages.Texts(), c.refused ? QStringList({"该商品已经存在，不能重复录入!"}) : QStringList());
    // Removing every goods above the three seeded ones makes each case start from the same
    // catalogue.
    f.db.Exec("DELETE FROM GoodsInfo WHERE GoodsID > 3");
  }
  // A goods saved unchanged is not its own duplicate.
  QFile::remove(IniFileName);
  f.messages.Clear();
  // Goods 2 unchanged matches itself on every column, yet is saved and the dialog accepted without
  // a message.
  GoodsEditRequest request{GoodsEditMode::Edit, TGoodsRecord::Load(2), nullptr};
  TFm_GoodsInfo editor(request);
  editor.SaveAndClose();
  EXPECT_EQ(editor.result(), QDialog::Accepted);
  EXPECT_TRUE(f.messages.Texts().isEmpty());
}

TEST(GoodsInfo, AnEmptyNameIsRefusedOnBothSaveButtons) {
  Fixture f;
  GoodsEditRequest request{GoodsEditMode::Add, TGoodsRecord::ForAdd(1), nullptr};
  TFm_GoodsInfo editor(request);
  // The editor is shown and made active so that focus moves can be checked through
  // QApplication::focusWidget.
  editor.show();
  QApplication::setActiveWindow(&editor);
  editor.Pages()->setCurrentIndex(1);
  Edit(editor, "GoodCode")->SetText("X1");
  // A name of spaces counts as empty.
  Edit(editor, "GoodsName")->SetText("  ");
  for (const char* button : {"BitBtn_OK", "BitBtn_SaveAdd"}) {
    f.messages.Clear();
    // Each round starts on page 1 so that the jump back to page 0, where the name is, can be seen.
    editor.Pages()->setCurrentIndex(1);
    Button(editor, button)->click();
    EXPECT_EQ(f.messages.Texts(), QStringList({"商品名称不能为空,请输入!"})) << button;
    EXPECT_EQ(editor.Pages()->currentIndex(), 0);
    EXPECT_EQ(QApplication::focusWidget(), editor.FieldControl("GoodsName"));
    EXPECT_TRUE(editor.isVisible());
  }
  // Neither button wrote a row.
  EXPECT_EQ(f.db.Count("GoodsInfo"), 3);
  // A bad number is named and nothing is written either.
  f.messages.Clear();
  Edit(editor, "GoodsName")->SetText("葡萄");
  // 1.2.3 is no number; the message quotes the field's caption, and the count shows the whole save
  // was stopped.
  Number(editor, "StockPrice")->setText("1.2.3");
  editor.SaveAndClose();
  EXPECT_EQ(f.messages.Texts(), QStringList({"“参考进价”不是有效的数值,请重新输入!"}));
  EXPECT_EQ(f.db.Count("GoodsInfo"), 3);
}

TEST(GoodsInfo, SaveAndAddWithAndWithoutTheCopy) {
  Fixture f;
  FixedClock clock(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
  TFm_GoodsManage& list = f.List();
  // Goods 2 is edited, so the first save-and-add updates an existing row.
  list.LocateGoods(2);
  WithEditor([&] { list.EditGoods(); }, [&](TFm_GoodsInfo& editor) {
    EXPECT_TRUE(PicturesShown(editor));
    // No duplicate test on this path: a twin of 香蕉 is saved.
    Edit(editor, "GoodsName")->SetText("香蕉");
    Edit(editor, "GoodCode")->SetText("F001");
    Edit(editor, "Spec")->SetText("把");
    Edit(editor, "Model")->SetText("A");
    Button(editor, "BitBtn_SaveAdd")->click();
    EXPECT_TRUE(f.messages.Texts().isEmpty());
    // After save-and-add the editor holds a new, empty goods and the pictures page is hidden
    // again.
    EXPECT_TRUE(editor.Inserting());
    EXPECT_FALSE(PicturesShown(editor));
    EXPECT_EQ(Edit(editor, "GoodsName")->Text(), "");
    // The flags show what will be stored: preset as 添加 presets them.
    EXPECT_TRUE(qobject_cast<QCheckBox*>(editor.FieldControl("IsWarn"))->isChecked());
    EXPECT_TRUE(qobject_cast<QCheckBox*>(editor.FieldControl("IsScoreGood"))->isChecked());
    EXPECT_EQ(editor.focusWidget(), editor.FieldControl("GoodsName"));
    Edit(editor, "GoodsName")->SetText("梨");
    // With the copy ticked the new goods starts as a copy of 梨.
    editor.findChild<QCheckBox*>("Cbx_Copy")->setChecked(true);
    Number(editor, "SalePrice")->setText("4");
    Button(editor, "BitBtn_SaveAdd")->click();
    EXPECT_EQ(Edit(editor, "GoodsName")->Text(), "梨");
    EXPECT_EQ(Number(editor, "SalePrice")->text(), "4");
    Edit(editor, "GoodsName")->SetText("梨2");
    // Cancel drops the unsaved 梨2, so only 梨 reaches the table.
    Button(editor, "BitBtn_Cancel")->click();
  });
  // Goods 2 now reads like goods 1; 梨 has a NULL code, shown as an empty part through IFNULL.
  EXPECT_EQ(f.Goods("GoodsName || '|' || IFNULL(GoodCode, '') || '|' || GoodsTypeID"), "香蕉|F001|1,香蕉|F001|1,橙子|F003|1,梨||1");
  // The goods made by save-and-add: the type, valid, now, no sub unit, the flags as shown.
  EXPECT_EQ(f.Goods("AddDate || '|' || IsValid || '|' || HasSubUnit || '|' || IFNULL(IsWarn, 'null') || IFNULL(IsScoreGood, 'null') || '|' || SalePrice",
                    "GoodsName = '梨'"),
            "2024-05-06 07:08:09|1|0|11|4.0");
  // Four rows: the three seeded goods and 梨, none for 梨2.
  EXPECT_EQ(f.db.Count("GoodsInfo"), 4);
}

TEST(GoodsInfo, CancelDropsTheGoodsButNotItsPictures) {
  Fixture f;
  TempFolder files;
  // One small JPEG on disk serves both rounds.
  const QString jpeg = WriteFile(files, "a.jpg", Encode(Picture(30, 20, Qt::red), "JPEG"));
  TFm_GoodsManage& list = f.List();
  WithEditor([&] { list.AddGoods(); }, [&](TFm_GoodsInfo& editor) {
    Edit(editor, "GoodsName")->SetText("葡萄");
    EXPECT_FALSE(editor.AddPictureFromFile(jpeg));  // no pictures for a goods not yet saved
    Button(editor, "BitBtn_Cancel")->click();
  });
  EXPECT_EQ(f.db.Count("GoodsInfo"), 3);
  list.LocateGoods(1);
  WithEditor([&] { list.EditGoods(); }, [&](TFm_GoodsInfo& editor) {
    Edit(editor, "GoodsName")->SetText("改名");
    // Adding works once the goods is stored, and the picture row is written at once.
    EXPECT_TRUE(editor.AddPictureFromFile(jpeg));
    // Closing without saving drops the rename, but the picture row written above stays.
    editor.reject();
  });
  EXPECT_EQ(f.Goods("GoodsName", "GoodsID = 1"), "香蕉");
  // The picture belongs to goods 1, the one being edited.
  EXPECT_EQ(f.db.Scalar("SELECT GoodsID FROM TBGoodsPicture").toInt(), 1);
  EXPECT_EQ(f.db.Count("TBGoodsPicture"), 1);
}

TEST(GoodsInfo, PreviousAndNextSaveMoveAndReloadThePictures) {
  Fixture f;
  TempFolder files;
  const QString bmp = WriteFile(files, "b.BMP", Encode(Picture(20, 40, Qt::blue), "BMP"));
  // Goods 1 gets one stored picture so that moving back to it shows a reload; the ? is bound to
  // the encoded bytes.
  f.db.Exec("INSERT INTO TBGoodsPicture (GoodsID, Title, FileName, FileExt, PicType, Picture) VALUES (1, 'one.bmp', 'one.bmp', '.bmp', 1, ?)",
            {Encode(Picture(8, 8, Qt::green), "BMP")});
  TFm_GoodsManage& list = f.List();
  list.LocateGoods(2);
  WithEditor([&] { list.EditGoods(); }, [&](TFm_GoodsInfo& editor) {
    // Goods 2 has no pictures.
    EXPECT_EQ(editor.PictureList()->count(), 0);
    // A pending change is saved without the duplicate test.
    Edit(editor, "GoodsName")->SetText("香蕉");
    Edit(editor, "GoodCode")->SetText("F001");
    Edit(editor, "Spec")->SetText("把");
    Edit(editor, "Model")->SetText("A");
    // Next first saves the pending twin of goods 1, with no duplicate message, then moves the list
    // to goods 3 and loads it.
    Button(editor, "BitBtn_Next")->click();
    EXPECT_TRUE(f.messages.Texts().isEmpty());
    EXPECT_EQ(list.CurrentGoodsID(), 3);
    EXPECT_EQ(Edit(editor, "GoodsName")->Text(), "橙子");
    // The editor's pictures now follow goods 3.
    EXPECT_EQ(editor.PicturesGoodsID(), 3);
    // A picture added now belongs to the goods shown.
    EXPECT_TRUE(editor.AddPictureFromFile(bmp));
    EXPECT_EQ(editor.PictureList()->count(), 1);
    // The item is titled by the file name as given, case included.
    EXPECT_EQ(editor.PictureList()->currentItem()->text(), "b.BMP");
    // At the end the goods stays.
    Button(editor, "BitBtn_Next")->click();
    EXPECT_EQ(list.CurrentGoodsID(), 3);
    // Two steps back from goods 3 go through 2 to 1.
    Button(editor, "BitBtn_Prior")->click();
    Button(editor, "BitBtn_Prior")->click();
    EXPECT_EQ(list.CurrentGoodsID(), 1);
    EXPECT_EQ(Edit(editor, "GoodsName")->Text(), "香蕉");
    // Only goods 1's stored picture is listed; the one added to goods 3 did not follow the move.
    EXPECT_EQ(editor.PictureList()->count(), 1);
    EXPECT_EQ(editor.PictureList()->item(0)->text(), "one.bmp");
    // A freshly loaded goods has no pending change.
    EXPECT_FALSE(editor.Modified());
  });
  EXPECT_EQ(f.Goods("GoodsName || GoodCode", "GoodsID = 2"), "香蕉F001");
  // "3.bmp1" is GoodsID 3, the extension lower-cased from b.BMP to .bmp, and PicType 1 for a BMP.
  EXPECT_EQ(f.db.Scalar("SELECT GoodsID || FileExt || PicType FROM TBGoodsPicture WHERE Title = 'b.BMP'").toString(), "3.bmp1");

  // From a new goods without changes the list moves from where it stood; the new goods is dropped.
  list.LocateGoods(2);
  // The list stands on goods 2, so Prior from the new goods loads goods 1; the new goods had no
  // changes and is not saved.
  WithEditor([&] { list.AddGoods(); }, [&](TFm_GoodsInfo& editor) {
    Button(editor, "BitBtn_Prior")->click();
    EXPECT_FALSE(editor.Inserting());
    EXPECT_EQ(editor.Record().GoodsID(), 1);
    EXPECT_TRUE(PicturesShown(editor));
  });
  EXPECT_EQ(f.db.Count("GoodsInfo"), 3);
}

TEST(GoodsInfo, ChoosingABrandCopiesItsDataAlsoWhenEmpty) {
  Fixture f;
  GoodsEditRequest request{GoodsEditMode::Edit, TGoodsRecord::Load(1), nullptr};
  TFm_GoodsInfo editor(request);
  auto* brand = qobject_cast<TKtComboBox*>(editor.FieldControl("Brand"));
  auto* maker = qobject_cast<TKtComboBox*>(editor.FieldControl("Manufacturer"));
  // The brand list holds both brands; the manufacturer list holds the two manufacturers found
  // among the goods, not those of the brands.
  EXPECT_EQ(brand->Items(), QStringList({"红星", "绿洲"}));
  EXPECT_EQ(maker->Items(), QStringList({"北方果业", "南方果业"}));
  // Choosing 绿洲 copies its area and manufacturer into the goods fields.
  brand->SetText("绿洲");
  EXPECT_EQ(Edit(editor, "ProducingArea")->Text(), "新疆");
  EXPECT_EQ(maker->Text(), "绿洲农场");
  // 红星's area is empty, and the field is emptied rather than kept at 新疆.
  brand->SetText("红星");
  EXPECT_EQ(Edit(editor, "ProducingArea")->Text(), "");
  EXPECT_EQ(maker->Text(), "红星果园");
  // Another text leaves them alone.
  brand->SetText("红星牌");
  EXPECT_EQ(maker->Text(), "红星果园");
  brand->SetText("红星");
  editor.SaveAndClose();
  // ProducingArea is read through IFNULL, so an empty or a NULL value both pass.
  EXPECT_EQ(f.Goods("Brand || '|' || IFNULL(ProducingArea, '') || '|' || Manufacturer", "GoodsID = 1"), "红星||红星果园");
}

TEST(GoodsInfo, PresetPricesSubUnitAndUnitList) {
  Fixture f;
  GoodsEditRequest request{GoodsEditMode::Edit, TGoodsRecord::Load(1), nullptr};
  TFm_GoodsInfo editor(request);

  // Edit 1 shows the current SalePrice 5.5; edit 3 goes to SalePrice3, and edit 2, left alone,
  // keeps SalePrice2 NULL, as the final row shows. BitBtn1 confirms the dialog.
  WhenModalShown([](QWidget* modal) {
    auto* prices = qobject_cast<TFm_SalePriceSet*>(modal);
    ASSERT_NE(prices, nullptr);
    EXPECT_EQ(prices->windowTitle(), "设置预设售价");
    EXPECT_EQ(prices->PriceEdit(1)->text(), "5.5");
    prices->PriceEdit(1)->setText("6");
    prices->PriceEdit(3)->setText("7.25");
    prices->findChild<QPushButton*>("BitBtn1")->click();
  });
  editor.EditSalePrices();
  // Confirming copies edit 1's value into the editor's sale price field.
  EXPECT_EQ(Number(editor, "SalePrice")->text(), "6");

  // The sub unit's list and rate follow the check box.
  auto* hasSub = qobject_cast<QCheckBox*>(editor.FieldControl("HasSubUnit"));
  // The sub unit fields start disabled while the box is unticked.
  EXPECT_FALSE(editor.FieldControl("SubUnitID")->isEnabled());
  hasSub->setChecked(true);
  EXPECT_TRUE(editor.FieldControl("SubUnitID")->isEnabled());
  EXPECT_TRUE(editor.FieldControl("SubUnitRate")->isEnabled());
  // Index 1 picks 箱, ID 2, which stays the sub unit after the unit list changes.
  qobject_cast<TKtComboBox*>(editor.FieldControl("SubUnitID"))->SetItemIndex(1);
  Number(editor, "SubUnitRate")->setText("12");

  // The unit list's new unit can be chosen at once; the chosen units stay.
  WhenModalShown([](QWidget* modal) {
    // The unit list is a modal dialog of its own, and its TB_Add opens a further modal edit, so a
    // second hook is queued before that command.
    auto* units = qobject_cast<TFm_GoodsUnit*>(modal);
    ASSERT_NE(units, nullptr);
    WhenModalShown([](QWidget* edit) {
      auto* unitEdit = qobject_cast<TSmallListEdit*>(edit);
      ASSERT_NE(unitEdit, nullptr);
      // The new unit 打 follows 个 and 箱 and gets ID 3, as the final GoodsUnitID shows.
      unitEdit->SetFieldText("GoodsUnitName", "打");
      unitEdit->Ok();
    });
    units->Command("TB_Add")->trigger();
    // TB_Exit closes the unit list and returns to the editor.
    units->Command("TB_Exit")->trigger();
  });
  editor.EditUnits();
  // The unit added through "…" is the goods' unit now; the sub unit stays.
  auto* unit = qobject_cast<TKtComboBox*>(editor.FieldControl("GoodsUnitID"));
  // The unit combo is reloaded with the new unit last.
  EXPECT_EQ(unit->Items(), QStringList({"个", "箱", "打"}));
  EXPECT_EQ(unit->Text(), "打");
  EXPECT_EQ(qobject_cast<TKtComboBox*>(editor.FieldControl("SubUnitID"))->Text(), "箱");

  // Leaving the unit list without adding one keeps the choice.
  unit->SetItemIndex(0);
  WhenModalShown([](QWidget* modal) { qobject_cast<TFm_GoodsUnit*>(modal)->Command("TB_Exit")->trigger(); });
  editor.EditUnits();
  EXPECT_EQ(unit->Text(), "个");
  // Index 2 is 打 again, saved as unit ID 3.
  unit->SetItemIndex(2);

  editor.SaveAndClose();
  // "12" is HasSubUnit 1 and SubUnitID 2 joined; the rate reads 12.0 and SalePrice 6.0 as stored
  // reals.
  EXPECT_EQ(f.Goods("SalePrice || '|' || IFNULL(SalePrice2, 'null') || '|' || SalePrice3 || '|' || HasSubUnit || SubUnitID || '|' || "
                    "SubUnitRate || '|' || GoodsUnitID",
                    "GoodsID = 1"),
            "6.0|null|7.25|12|12.0|3");
}

TEST(GoodsInfo, PicturesRoundTripThroughTheDialog) {
  Fixture f;
  TempFolder files;
  // Five bytes after the JPEG's end, a NUL among them, show that stored and saved bytes are kept
  // as given rather than re-encoded; the explicit length keeps the NUL, where the one-argument
  // constructor would stop.
  const QByteArray jpegBytes = Encode(Picture(100, 200, Qt::red), "JPEG") + QByteArray("\0tail", 5);
  const QByteArray bmpBytes = Encode(Picture(300, 120, Qt::blue), "BMP");
  const QString jpeg = WriteFile(files, "Tall.JPEG", jpegBytes);
  const QString bmp = WriteFile(files, "wide.bmp", bmpBytes);
  const QByteArray pngBytes = Encode(Picture(40, 20, Qt::green), "PNG");
  const QString png = WriteFile(files, "leaf.png", pngBytes);
  // A file that holds no picture, for the refused add.
  const QString text = WriteFile(files, "notes.txt", "not a picture");
  // A stored name with folders is proposed as its plain name.
  f.db.Exec("INSERT INTO TBGoodsPicture (GoodsID, Title, FileName, FileExt, PicType, Picture) VALUES "
            "(2, 'evil.bmp', '../../evil.bmp', '.bmp', 1, ?)",
            {bmpBytes});

  // Answers are taken in order: four for the adds, then three target files for the saves.
  FileChooserRecorder chooser;
  for (const QString& answer : {jpeg, bmp, png, text, files.File("saved.jpeg"), files.File("saved.bmp"), files.File("evil-saved.bmp")})
    chooser.QueueAnswer(answer);

  GoodsEditRequest request{GoodsEditMode::Edit, TGoodsRecord::Load(2), nullptr};
  TFm_GoodsInfo editor(request);
  editor.resize(700, 500);
  editor.show();
  editor.Pages()->setCurrentIndex(2);
  // Goods 2 starts with its one stored picture, the row inserted above.
  ASSERT_EQ(editor.PictureList()->count(), 1);
  const auto add = [&editor] { RunGuarded([&editor] { editor.AddPicture(); }); };  // as the tool button does
  add();
  add();
  add();  // a PNG, stored as it is
  // Three adds so far, JPEG, BMP and PNG, all without a message.
  EXPECT_TRUE(f.messages.Texts().isEmpty());
  add();  // no picture: a message, nothing stored
  // The error names the file that could not be read.
  ASSERT_EQ(f.messages.Texts(MsgKind::Error).size(), 1);
  EXPECT_TRUE(f.messages.Texts(MsgKind::Error)[0].contains("notes.txt"));
  // Four tiles: the stored one and the three added; the last one added is current.
  ASSERT_EQ(editor.PictureList()->count(), 4);
  EXPECT_EQ(editor.PictureList()->currentRow(), 3);
  // Titles keep their case; FileExt is the lower-cased extension with its dot; PicType is 1 for
  // BMP, 2 for JPEG and 3 for PNG.
  EXPECT_EQ(f.db.Scalar("SELECT group_concat(Title || FileExt || PicType, ',') FROM TBGoodsPicture").toString(),
            "evil.bmp.bmp1,Tall.JPEG.jpeg2,wide.bmp.bmp1,leaf.png.png3");
  // The PNG is stored byte for byte.
  EXPECT_EQ(f.db.Scalar("SELECT Picture FROM TBGoodsPicture WHERE FileExt = '.png'").toByteArray(), pngBytes);
  // The chooser offers PNG files among the pictures.
  EXPECT_TRUE(chooser.Requests().size() >= 1 && chooser.Requests()[0].filters.value(0).contains("*.png"));
  f.messages.Clear();
  // The thumbnail of the tall picture: grey face, picture from x 24 to 56.
  const QImage tile = editor.PictureList()->item(1)->icon().pixmap(80, 80).toImage();
  // The tile is 80 by 80; x 20 lies left of the picture and shows the face colour, while (26, 12)
  // lies inside it, in the red border around the white block.
  EXPECT_EQ(tile.pixelColor(20, 40), QColor(224, 223, 227));
  EXPECT_EQ(tile.pixelColor(26, 12).red() > 200 && tile.pixelColor(26, 12).blue() < 60, true);
  KeepScreenshot(&editor, "TFm_GoodsInfo_Pictures.png");

  // Row 1 is Tall.JPEG, row 2 wide.bmp and row 0 the stored evil.bmp; each save takes the next
  // queued file.
  editor.PictureList()->setCurrentRow(1);
  editor.SavePicture();
  editor.PictureList()->setCurrentRow(2);
  editor.SavePicture();
  editor.PictureList()->setCurrentRow(0);
  editor.SavePicture();
  QStringList proposed;
  for (const FileRequest& request : chooser.Requests())
    if (request.kind == FileChoice::Save) proposed << request.proposedName;
  // The stored name with folders is proposed without them.
  EXPECT_EQ(proposed, QStringList({"Tall.JPEG", "wide.bmp", "evil.bmp"}));
  EXPECT_EQ(f.messages.Texts(), QStringList({"图片保存完毕!", "图片保存完毕!", "图片保存完毕!"}));
  // Both saved files equal the bytes read in, the JPEG's trailing bytes included.
  for (const auto& [file, bytes] : {std::pair{QString("saved.jpeg"), jpegBytes}, std::pair{QString("saved.bmp"), bmpBytes}}) {
    QFile saved(files.File(file));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), bytes) << file.toStdString();
  }

  // Delete asks first.
  f.messages.Clear();
  // The first question is answered No and nothing is removed; the second has no answer queued and
  // deletes the current picture.
  f.messages.QueueAnswer(MsgAnswer::No);
  editor.DeletePicture();
  EXPECT_EQ(editor.PictureList()->count(), 4);
  editor.DeletePicture();
  EXPECT_EQ(f.messages.Texts(), QStringList({"您确信要删除该图片吗？", "您确信要删除该图片吗？"}));
  EXPECT_EQ(editor.PictureList()->count(), 3);
  // The row also leaves the table.
  EXPECT_EQ(f.db.Count("TBGoodsPicture"), 3);
}

TEST(GoodsInfo, ADamagedStoredPictureKeepsAnEmptyTile) {
  Fixture f;
  // bad.jpg holds four bytes that are no JPEG; ok.bmp is a real picture.
  f.db.Exec("INSERT INTO TBGoodsPicture (GoodsID, Title, FileName, FileExt, PicType, Picture) VALUES "
            "(1, 'bad.jpg', 'bad.jpg', '.jpg', 2, X'00010203'), (1, 'ok.bmp', 'ok.bmp', '.bmp', 1, ?)",
            {Encode(Picture(10, 10, Qt::red), "BMP")});
  GoodsEditRequest request{GoodsEditMode::Edit, TGoodsRecord::Load(1), nullptr};
  TFm_GoodsInfo editor(request);
  // The damaged picture is still listed, with an empty tile.
  EXPECT_EQ(editor.PictureList()->count(), 2);
  // One message lists every picture that failed to load, one title per line.
  EXPECT_EQ(f.messages.Texts(), QStringList({"下列图片无法显示:\nbad.jpg"}));
}

TEST(GoodsInfoScreenshot, TheEditorOverTheGoodsList) {
  SetupApplicationLook();
  MainWindowFixture f;
  HooksScope hooks;
  MessageRecorder messages;
  FillCatalogue(f.Db());
  // Renaming the caption in the custom field table and reopening it is what changes the labels.
  f.Db().Exec("UPDATE GoodFieldCustom SET GoodsName = '品名'");
  DM_Main->ReopenGoodFieldCustom();
  RegisterMasterDataWindows();
  f.registered.push_back("TFm_GoodsManage");
  f.SignIn(1, 0);
  f.Main().resize(1100, 720);
  f.Main().show();
  // The list is opened through the main window's own command and looked up among its MDI children.
  f.Main().RunCommand("N_Goods");
  auto* list = FindMDIChild<TFm_GoodsManage>(QString(), false);
  ASSERT_NE(list, nullptr);
  list->LocateGoods(2);
  WithEditor([&] { list->EditGoods(); }, [&](TFm_GoodsInfo& editor) {
    // Labels follow the custom table: the renamed name, and the defaults for the others.
    EXPECT_EQ(editor.FieldLabel("GoodsName")->text(), "品名");
    EXPECT_EQ(editor.FieldLabel("Manufacturer")->text(), "厂商");
    EXPECT_EQ(editor.FieldLabel("CustomField3")->text(), "自定义字段三");
    KeepScreenshot(&editor, "TFm_GoodsInfo.png");
    editor.Pages()->setCurrentIndex(1);
    KeepScreenshot(&editor, "TFm_GoodsInfo_Custom.png");
    // The button beside the sale price must exist for the price dialog to be reachable.
    QWidget* dots = editor.findChild<QWidget*>("Btn_SalePrice");
    ASSERT_NE(dots, nullptr);
    // The price dialog is built directly, with the first of five prices filled and the editor as
    // parent, only for its picture.
    TFm_SalePriceSet prices({"8", "", "", "", ""}, &editor);
    prices.show();
    KeepScreenshot(&prices, "TFm_SalePriceSet.png");
  });
  // Any message shown during the run is printed, joined by |, when the check fails.
  EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join("|").toStdString();
}
