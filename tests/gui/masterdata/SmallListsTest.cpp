// The list and edit dialogs of departments, storage rooms, units and brands: opened from the main
// window, adding, renaming, deleting, the refused delete, select mode and the kinds' differences.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTreeView>

#include "core/controls/SqlGridModel.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/MemoEdit.h"
#include "gui/masterdata/SmallLists.h"
#include "support/gui/MainWindowFixture.h"
#include "support/core/TestDatabase.h"
#include "support/core/TestSupport.h"
#include "support/gui/GuiTestSupport.h"

namespace {

// Reads the rows the list's model holds now, in row order, as text.
QStringList Column(TSmallListDialog& list, const QString& field) {
  QStringList values;
  for (int r = 0; r < list.Model()->rowCount(); ++r) values << list.Model()->Value(r, field).toString();
  return values;
}

// Runs the command; the edit dialog it opens is filled by the action, which closes it.
void WithEditor(QAction* command, std::function<void(TSmallListEdit&)> action) {
  bool opened = false;
  WhenModalShown([&](QWidget* modal) {
    auto* editor = qobject_cast<TSmallListEdit*>(modal);
    opened = editor != nullptr;
    if (editor) action(*editor);
    if (modal->isVisible()) static_cast<QDialog*>(modal)->reject();
  });
  command->trigger();
  EXPECT_TRUE(opened);
}

// A missing button ends only this helper, through ASSERT_NE; the caller continues.
void Click(QWidget* parent, const char* name) {
  auto* button = parent->findChild<QPushButton*>(name);
  ASSERT_NE(button, nullptr) << name;
  button->click();
}

}  // namespace

TEST(SmallLists, EachListOpensFromTheMainWindow) {
  MainWindowFixture f;
  MessageRecorder messages;
  f.Db().Exec("INSERT INTO DeptInfo (DeptName, DeptCode, Remark) VALUES ('销售部', 'D01', '一楼'), ('生产部', 'D02', NULL)");
  f.Db().Exec("INSERT INTO StorageInfo (StorageName, StorageCode) VALUES ('一号库', 'K01'), ('二号库', 'K02')");
  f.Db().Exec("INSERT INTO GoodsUnit (GoodsUnitName, Remark) VALUES ('箱', '12个')");
  f.Db().Exec("INSERT INTO Brand (BrandName, ProducingArea, Manufacturer, ContactMan, ContactPhone, Email, Address) VALUES "
              "('海河', '天津', '海河食品厂', '王五', '022-123', 'a@b.cn', '河北路1号')");
  RegisterMasterDataWindows();
  // The four list windows and goods management are added to the fixture's registered keys before
  // signing in.
  for (const char* key : {"TFm_GoodsManage", "ShowDept", "ShowStorage", "ShowGoodsUnit", "ShowBrandList"}) f.registered.push_back(key);
  f.SignIn(1, 0);
  f.Main().resize(1000, 700);
  f.Main().show();

  // For each menu command: the modal list's class, caption, displayed column headers (led by 序号)
  // and row count. The table rows are those inserted above.
  const struct {
    const char* command;
    const char* className;
    const char* caption;
    QStringList headers;
    int rows;
  } cases[] = {
      {"N_Dept", "TFm_Dept", "部门信息", {"序号", "部门名称", "部门编码", "备注"}, 2},
      {"N_Storage", "TFm_Storage", "库房信息", {"序号", "库房名称", "库房编码", "备注"}, 2},
      {"N_GoodsUnit", "TFm_GoodsUnit", "商品单位", {"序号", "商品单位名称", "备注"}, 1},
      {"N_Brand", "TFm_BrandList", "品牌列表", {"序号", "品牌名称", "产地", "厂家", "联系人", "联系电话", "Email", "地址", "备注"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    ASSERT_TRUE(f.Main().MenuAction(c.command)->isEnabled());
    bool seen = false;
    WhenModalShown([&](QWidget* modal) {
      seen = true;
      auto* list = qobject_cast<TSmallListDialog*>(modal);
      ASSERT_NE(list, nullptr);
      EXPECT_STREQ(modal->metaObject()->className(), c.className);
      EXPECT_EQ(modal->windowTitle(), c.caption);
      QStringList headers;
      for (GridColumn* column : list->Grid()->DisplayedColumns()) headers << column->Caption();
      EXPECT_EQ(headers, c.headers);
      EXPECT_EQ(list->Model()->rowCount(), c.rows);
      // Outside select mode the TB_Select command is hidden.
      EXPECT_FALSE(list->Command("TB_Select")->isVisible());
      KeepScreenshot(modal, QString::fromLatin1(c.className) + ".png");
      list->Command("TB_Exit")->trigger();
    });
    f.Main().RunCommand(c.command);
    EXPECT_TRUE(seen);
  }
  // Any unexpected messages are joined with | in the failure output.
  EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join("|").toStdString();
}

TEST(SmallLists, TheKindsDifferAsDesigned) {
  TestDatabase db;
  // For each kind: whether the list and grid have a popup menu, and whether activating a record
  // opens the editor. Also the edit caption, the field labels and whether a save-and-add button
  // exists.
  const struct {
    SmallListKind kind;
    bool popup;
    bool doubleClick;
    const char* editCaption;
    QStringList labels;
    bool saveAndAdd;
  } cases[] = {
      {SmallListKind::Dept, true, true, "部门信息", {"部门名称", "部门编码", "备注"}, true},
      {SmallListKind::Storage, true, false, "库房信息", {"库房名称", "库房编码", "备注"}, false},
      {SmallListKind::GoodsUnit, false, false, "商品单位维护", {"商品单位名称", "商品单位备注"}, false},
      {SmallListKind::Brand, true, true, "品牌编辑", {"品牌名称", "产地", "厂家", "联系人", "联系电话", "Email", "地址", "备注"}, false},
  };
  for (const auto& c : cases) {
    const SmallListSpec& spec = SmallListSpecOf(c.kind);
    SCOPED_TRACE(spec.table.toStdString());
    // One row named 甲 is saved as a new row, so the list has a record to activate.
    SaveSmallListRow(c.kind, 0, {{spec.nameField, "甲"}});
    std::unique_ptr<TSmallListDialog> list(TSmallListDialog::Create(c.kind, false, nullptr));
    EXPECT_EQ(list->PopupMenu() != nullptr, c.popup);
    EXPECT_EQ(list->Grid()->UserPopupMenu() != nullptr, c.popup);

    int opened = 0;
    WhenModalShown([&](QWidget* modal) {
      ++opened;
      static_cast<QDialog*>(modal)->reject();
    });
    // Activating record 0 stands in for a double-click on the grid.
    emit list->Grid()->RecordActivated(0);
    // For kinds where activation does nothing, the handler is still waiting after events are
    // processed. It then takes the editor opened by TB_Edit, so opened reaches 1 either way.
    if (!c.doubleClick) {
      // Nothing opened: the waiting action takes the editor of "修改(&E)".
      QApplication::processEvents();
      EXPECT_EQ(opened, 0);
      list->Command("TB_Edit")->trigger();
    }
    EXPECT_EQ(opened, 1);

    std::unique_ptr<TSmallListEdit> editor(TSmallListEdit::Create(c.kind, 0, nullptr));
    EXPECT_EQ(editor->windowTitle(), c.editCaption);
    QStringList labels;
    for (const SmallListField& field : spec.fields) labels << field.label;
    EXPECT_EQ(labels, c.labels);
    EXPECT_EQ(editor->findChild<QPushButton*>("Btn_SaveAdd") != nullptr, c.saveAndAdd);
    // Each field's edit is a TKtEdit or a TMemoEdit, and its length limit must match the spec's
    // maxLength.
    for (const SmallListField& field : spec.fields) {
      QWidget* edit = editor->FieldEdit(field.field);
      ASSERT_NE(edit, nullptr);
      const int max = qobject_cast<TKtEdit*>(edit) ? qobject_cast<TKtEdit*>(edit)->MaxLength()
                                                   : qobject_cast<TMemoEdit*>(edit)->MaxLength();
      EXPECT_EQ(max, field.maxLength) << field.field.toStdString();
    }
  }
}

TEST(SmallLists, AddRenameAndDeleteThroughTheList) {
  TestDatabase db;
  MessageRecorder messages;
  TFm_Storage list;
  list.show();
  EXPECT_EQ(list.Model()->rowCount(), 0);
  // The toolbar add and the menu add, N_Add, both open the editor. The second room is saved
  // without a code.
  WithEditor(list.Command("TB_Add"), [](TSmallListEdit& editor) {
    editor.SetFieldText("StorageName", "一号库");
    editor.SetFieldText("StorageCode", "K01");
    Click(&editor, "Btn_OK");
  });
  WithEditor(list.Command("N_Add"), [](TSmallListEdit& editor) {
    editor.SetFieldText("StorageName", "二号库");
    Click(&editor, "Btn_OK");
  });
  EXPECT_EQ(Column(list, "StorageName"), QStringList({"一号库", "二号库"}));
  // RecID numbers the rows 1 and 2, and the newly added room becomes current.
  EXPECT_EQ(Column(list, "RecID"), QStringList({"1", "2"}));
  EXPECT_EQ(list.Grid()->CurrentValue("StorageName").toString(), "二号库");

  // Rename the first; a cancelled edit changes nothing.
  list.Grid()->SetCurrentRecord(0);
  // The editor for the first row shows its stored code. A later edit cancelled through the menu
  // leaves the new name and the current row alone.
  WithEditor(list.Command("TB_Edit"), [](TSmallListEdit& editor) {
    EXPECT_EQ(editor.FieldText("StorageCode"), "K01");
    editor.SetFieldText("StorageName", "总库");
    Click(&editor, "Btn_OK");
  });
  WithEditor(list.Command("N_Edit"), [](TSmallListEdit& editor) {
    editor.SetFieldText("StorageName", "不要");
    Click(&editor, "Btn_Cancel");
  });
  EXPECT_EQ(Column(list, "StorageName"), QStringList({"总库", "二号库"}));
  EXPECT_EQ(list.Grid()->CurrentValue("StorageName").toString(), "总库");

  // A room holding stock stays; asked first, No keeps everything.
  const int used = list.Grid()->CurrentValue("StorageID").toInt();
  // A stock row pointing at the current room makes it in use.
  db.Exec("INSERT INTO GoodsStockDetail (GoodsID, StorageID, Amount, RetainAmount) VALUES (1, ?, 5, 5)", {used});
  list.Command("TB_Delete")->trigger();
  // The delete first asks, gets an answer that lets it continue, then refuses with an information
  // message. The current record stays on row 0.
  EXPECT_EQ(messages.Texts(), QStringList({"您确信要删除当前记录吗?", "该记录正在使用中，不能被删除！"}));
  EXPECT_EQ(messages.Texts(MsgKind::Information), QStringList({"该记录正在使用中，不能被删除！"}));
  EXPECT_EQ(list.Grid()->CurrentRecord(), 0);
  messages.Clear();
  list.Grid()->SetCurrentRecord(1);
  // Answering No to the question on row 1 keeps both rooms.
  messages.QueueAnswer(MsgAnswer::No);
  list.Command("N_Delete")->trigger();
  EXPECT_EQ(db.Count("StorageInfo"), 2);
  // With no answer queued, this delete goes through. Only 总库 remains, and it is current.
  list.Command("TB_Delete")->trigger();
  EXPECT_EQ(Column(list, "StorageName"), QStringList({"总库"}));
  EXPECT_EQ(list.Grid()->CurrentRecord(), 0);
}

TEST(SmallLists, EditOnAnEmptyListOpensANewRowOnlyForUnitsAndBrands) {
  TestDatabase db;
  for (const SmallListKind kind : {SmallListKind::GoodsUnit, SmallListKind::Brand, SmallListKind::Dept, SmallListKind::Storage}) {
    const SmallListSpec& spec = SmallListSpecOf(kind);
    SCOPED_TRACE(spec.table.toStdString());
    // Each table is emptied, so TB_Edit runs on an empty list.
    db.Exec("DELETE FROM " + spec.table);
    std::unique_ptr<TSmallListDialog> list(TSmallListDialog::Create(kind, false, nullptr));
    int opened = 0;
    WhenModalShown([&](QWidget* modal) {
      ++opened;
      auto* editor = qobject_cast<TSmallListEdit*>(modal);
      ASSERT_NE(editor, nullptr);
      EXPECT_EQ(editor->RowID(), 0);
      editor->SetFieldText(spec.nameField, "新");
      editor->Ok();
    });
    list->Command("TB_Edit")->trigger();
    QApplication::processEvents();
    // For a kind whose spec has editNeedsRow, TB_Edit on an empty list opens nothing and saves
    // nothing. For the other kinds it opens a new row, RowID 0, and the handler saves one record.
    const int expected = spec.editNeedsRow ? 0 : 1;
    EXPECT_EQ(opened, expected);
    EXPECT_EQ(db.Count(spec.table), expected);
    // The handler that did not fire is still waiting. It takes the editor opened by TB_Add, which
    // saves the row.
    if (spec.editNeedsRow) {
      // The waiting action takes the next dialog instead.
      list->Command("TB_Add")->trigger();
      EXPECT_EQ(db.Count(spec.table), 1);
    }
  }
}

TEST(SmallLists, ABlankNameIsRefusedAndNothingSaved) {
  TestDatabase db;
  MessageRecorder messages;
  const struct {
    SmallListKind kind;
    const char* message;
    bool focusesName;
  } cases[] = {{SmallListKind::Dept, "请输入部门名称!", true},
               {SmallListKind::Storage, "请输入库房名称!", true},
               {SmallListKind::GoodsUnit, "商品单位名称不能为空,请输入!", false},
               {SmallListKind::Brand, "请输入品牌名称!", true}};
  for (const auto& c : cases) {
    const SmallListSpec& spec = SmallListSpecOf(c.kind);
    SCOPED_TRACE(spec.table.toStdString());
    messages.Clear();
    std::unique_ptr<TSmallListEdit> editor(TSmallListEdit::Create(c.kind, 0, nullptr));
    editor->show();
    // The editor is made the active window, so QApplication::focusWidget reports its focus.
    QApplication::setActiveWindow(editor.get());
    editor->SetFieldText("Remark", "有备注");
    QWidget* other = editor->FieldEdit(spec.fields[1].field);
    other->setFocus();
    // A name of only spaces is blank. The filled remark does not make the row savable.
    editor->SetFieldText(spec.nameField, "   ");
    Click(editor.get(), "Btn_OK");
    EXPECT_EQ(messages.Texts(), QStringList({c.message}));
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(db.Count(spec.table), 0);
    // Three kinds move the focus to the name box. For goods units it stays on the second field,
    // which was focused before Ok.
    EXPECT_EQ(QApplication::focusWidget() == editor->FieldEdit(spec.nameField), c.focusesName);
    if (!c.focusesName) {
      EXPECT_EQ(QApplication::focusWidget(), other);
    }
  }
}

TEST(SmallLists, DepartmentSaveAndAddThenCancelKeepsOnlyTheFirst) {
  TestDatabase db;
  TFm_Dept list;
  WithEditor(list.Command("TB_Add"), [&](TSmallListEdit& editor) {
    editor.SetFieldText("DeptName", "销售部");
    editor.SetFieldText("DeptCode", "D01");
    editor.SetFieldText("Remark", "一楼\n东侧");
    // Save-and-add stores the department, keeps the editor open and clears it for a new row, RowID
    // 0. Cancelling then drops the second name.
    Click(&editor, "Btn_SaveAdd");
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(editor.RowID(), 0);
    EXPECT_EQ(editor.FieldText("DeptName"), "");
    EXPECT_EQ(editor.FieldText("Remark"), "");
    EXPECT_EQ(db.Count("DeptInfo"), 1);
    editor.SetFieldText("DeptName", "生产部");
    Click(&editor, "Btn_Cancel");
  });
  // The remark's line break is stored as typed.
  EXPECT_EQ(db.Scalar("SELECT group_concat(DeptName || '/' || DeptCode || '/' || Remark) FROM DeptInfo").toString(),
            "销售部/D01/一楼\n东侧");
  EXPECT_EQ(Column(list, "DeptName"), QStringList({"销售部"}));
}

TEST(SmallLists, SelectDeptReturnsTheChosenDepartment) {
  TestDatabase db;
  MessageRecorder messages;
  // name starts non-empty so the test can see SelectDept clear it.
  QString name = "old";
  // An empty list: "选择(&S)" keeps the list open; the close box gives -1 and no name.
  WhenModalShown([](QWidget* modal) {
    auto* list = qobject_cast<TFm_Dept*>(modal);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->Command("TB_Select")->isVisible());
    // On an empty list, TB_Select keeps the list open. Closing it through the window makes
    // SelectDept return -1 and clear the name.
    list->Command("TB_Select")->trigger();
    EXPECT_TRUE(list->isVisible());
    list->close();
  });
  EXPECT_EQ(SelectDept(name), -1);
  EXPECT_EQ(name, "");

  db.Exec("INSERT INTO DeptInfo (DeptID, DeptName) VALUES (3, '销售部'), (7, '生产部')");
  WhenModalShown([](QWidget* modal) {
    auto* list = qobject_cast<TFm_Dept*>(modal);
    // Row 1 is 生产部, whose DeptID is 7, so that ID and name come back.
    list->Grid()->SetCurrentRecord(1);
    KeepScreenshot(modal, "SelectDept.png");
    list->Command("TB_Select")->trigger();
  });
  EXPECT_EQ(SelectDept(name), 7);
  EXPECT_EQ(name, "生产部");

  // Leaving through TB_Exit also returns -1 and clears the name that was set before.
  WhenModalShown([](QWidget* modal) { qobject_cast<TFm_Dept*>(modal)->Command("TB_Exit")->trigger(); });
  EXPECT_EQ(SelectDept(name), -1);
  EXPECT_EQ(name, "");
  EXPECT_TRUE(messages.Texts().isEmpty());
}

TEST(SmallLists, TheBrandEditorShowsItsRowAndSavesIntoGoods) {
  TestDatabase db;
  db.Exec("INSERT INTO Brand (BrandName, ProducingArea, Manufacturer, ContactMan, ContactPhone, Email, Address, Remark) VALUES "
          "('海河', '天津', '海河厂', '王五', '022', 'a@b.cn', '河北路', '老品牌')");
  db.Exec("INSERT INTO GoodsInfo (GoodsName, Brand, IsValid) VALUES ('奶', '海河', 1)");
  TFm_BrandList list;
  list.show();
  // The list has one row, so TB_Edit opens it, and the editor shows every stored field, the remark
  // included.
  WithEditor(list.Command("TB_Edit"), [](TSmallListEdit& editor) {
    KeepScreenshot(&editor, "TFm_BrandEdit.png");
    EXPECT_EQ(editor.FieldText("ContactMan"), "王五");
    EXPECT_EQ(editor.FieldText("Remark"), "老品牌");
    editor.SetFieldText("ProducingArea", "北京");
    Click(&editor, "Btn_OK");
  });
  // Saving the brand also rewrites the goods carrying it. The goods row reads the new producing
  // area joined to the manufacturer.
  EXPECT_EQ(db.Scalar("SELECT ProducingArea || Manufacturer FROM GoodsInfo").toString(), "北京海河厂");
  EXPECT_EQ(Column(list, "ProducingArea"), QStringList({"北京"}));
}
