// The company, caption and stock-in kind dialogs opened from the main window.

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/base/Common.h"
#include "core/masterdata/GoodsRecord.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/ListWindow.h"
#include "gui/masterdata/CompanySettings.h"
#include "gui/masterdata/GoodsInfo.h"
#include "gui/masterdata/GoodsManage.h"
#include "gui/shell/GuiServices.h"
#include "support/gui/MainWindowFixture.h"
#include "support/gui/GuiTestSupport.h"

namespace {

// click() emits the button's signals synchronously, so the dialog has reacted when this returns.
void Click(QWidget* parent, const char* name) {
  auto* button = parent->findChild<QPushButton*>(name);
  ASSERT_NE(button, nullptr) << name;
  button->click();
}

// Registers the master-data windows, adds the listed command keys, signs in user 1 and shows the
// main window. The stock-in kind test relies on that user.
class CompanyDialogs : public ::testing::Test {
 protected:
  CompanyDialogs() {
    RegisterMasterDataWindows();
    for (const char* key : {"TFm_GoodsManage", "ShowGoodsInfo", "ShowDept", "ShowStorage", "ShowGoodsUnit", "ShowBrandList",
                            "ShowCompanyInfo", "ShowCustomField", "ShowGoodFieldCustom", "ShowStockTypeEdit"})
      f.registered.push_back(key);
    f.SignIn(1, 0);
    f.Main().show();
  }

  MainWindowFixture f;
};

}  // namespace

TEST_F(CompanyDialogs, CompanyInformation) {
  MessageRecorder messages;
  // The table and the global short name are emptied, so the first OK must insert a row and set the
  // global.
  f.Db().Exec("DELETE FROM CompanyInfo");
  CompanyShortName.clear();
  ASSERT_TRUE(f.RunCommand<TFm_CompanyInfo>("N_Company", [&](TFm_CompanyInfo& d) {
    EXPECT_EQ(d.windowTitle(), "公司信息");
    // Only the full name is filled in, so OK is refused and the dialog stays open.
    d.Edit("FullName")->SetText("华东贸易有限公司");
    Click(&d, "BtnOK");
    EXPECT_EQ(messages.Texts(), QStringList{"请输入公司简称!"});
    EXPECT_TRUE(d.isVisible());
    d.Edit("ShortName")->SetText("华东");
    EXPECT_EQ(d.Edit("ZipCode")->MaxLength(), 6);
    KeepScreenshot(&d, "Fm_CompanyInfo.png");
    Click(&d, "BtnOK");
    EXPECT_FALSE(d.isVisible());
  }));
  // ShortName and FullName are joined in SQL to check both columns in one query.
  EXPECT_EQ(f.Db().Scalar("SELECT ShortName || ',' || FullName FROM CompanyInfo").toString(), "华东,华东贸易有限公司");
  EXPECT_EQ(CompanyShortName, "华东");

  // The dialog reloads the saved row; Cancel discards the changed short name.
  ASSERT_TRUE(f.RunCommand<TFm_CompanyInfo>("N_Company", [&](TFm_CompanyInfo& d) {
    EXPECT_EQ(d.Edit("ShortName")->Text(), "华东");
    d.Edit("ShortName")->SetText("改了");
    Click(&d, "BtnCancel");
  }));
  EXPECT_EQ(f.Db().Scalar("SELECT ShortName FROM CompanyInfo").toString(), "华东");
  // Still one row, so a save never adds a second company.
  EXPECT_EQ(f.Db().Count("CompanyInfo"), 1);
  // The global is cleared so later tests do not see this company.
  CompanyShortName.clear();
}

TEST_F(CompanyDialogs, AnOpenGoodsEditorFollowsACaptionChange) {
  f.Db().Exec("INSERT INTO GoodsInfo (GoodsID, GoodsName, IsValid, GoodsTypeID) VALUES (1, '苹果', 1, 0)");
  // The goods editor stays open while the caption dialogs run, to see if its labels follow.
  GoodsEditRequest request{GoodsEditMode::Edit, TGoodsRecord::Load(1), nullptr};
  TFm_GoodsInfo editor(request);
  // Both the ASCII colon and the full-width colon (U+FF1A) are removed, so either way of writing
  // the label matches.
  ASSERT_EQ(editor.FieldLabel("Spec")->text().remove(':').remove(QChar(0xFF1A)), "商品规格");

  ASSERT_TRUE(f.RunCommand<TFm_GoodFieldCustom>("N_GoodFieldCustom", [&](TFm_GoodFieldCustom& d) {
    EXPECT_EQ(d.windowTitle(), "商品字段名称维护");
    d.Edit("Model")->SetText("不要的");
    Click(&d, "BtnCancel");
  }));
  // The default Model caption is still stored after Cancel.
  EXPECT_EQ(f.Db().Scalar("SELECT Model FROM GoodFieldCustom").toString(), "商品型号");

  ASSERT_TRUE(f.RunCommand<TFm_GoodFieldCustom>("N_GoodFieldCustom", [&](TFm_GoodFieldCustom& d) {
    EXPECT_EQ(d.Edit("Spec")->Text(), "商品规格");
    d.Edit("Spec")->SetText("尺寸");
    KeepScreenshot(&d, "Fm_GoodFieldCustom.png");
    Click(&d, "BtnOK");
  }));
  // The open editor's label shows the new caption without being reopened.
  EXPECT_TRUE(editor.FieldLabel("Spec")->text().startsWith("尺寸"));

  ASSERT_TRUE(f.RunCommand<TFm_CustomField>("N_CustomField", [&](TFm_CustomField& d) {
    EXPECT_EQ(d.windowTitle(), "自定义字段维护");
    EXPECT_EQ(d.Edit("FieldName10")->Text(), "自定义字段十");
    d.Edit("FieldName2")->SetText("材质");
    Click(&d, "BtnOK");
  }));
  // FieldName2 is stored at index 1 of the caption list.
  EXPECT_EQ(StoredCustomFieldCaptions().value(1), "材质");
}

TEST_F(CompanyDialogs, StockInKindNamesOnlyForUserOne) {
  ASSERT_TRUE(f.RunCommand<TFm_StockTypeEdit>("N17", [&](TFm_StockTypeEdit& d) {
    EXPECT_EQ(d.windowTitle(), "入库类别名称维护");
    // Stock-in kind 2 is made current so TB_Edit edits it.
    ASSERT_TRUE(d.List()->Locate(2));
    // The input dialog is prefilled with the current name. It is cleared and accepted, so an empty
    // name is saved.
    WhenModalShown([](QWidget* input) {
      EXPECT_EQ(input->windowTitle(), "请输入");
      auto* edit = input->findChild<QLineEdit*>("Edt_Value");
      ASSERT_NE(edit, nullptr);
      EXPECT_EQ(edit->text(), "销售退货入库");
      edit->setText("");
      static_cast<QDialog*>(input)->accept();
    });
    d.Command("TB_Edit")->trigger();
    EXPECT_EQ(d.List()->Grid()->CurrentValue("StockTypeName").toString(), "");
    // This time the input is rejected, so the name typed there must not be stored.
    WhenModalShown([](QWidget* input) {
      input->findChild<QLineEdit*>("Edt_Value")->setText("不要");
      static_cast<QDialog*>(input)->reject();
    });
    d.Command("TB_Edit")->trigger();
    KeepScreenshot(&d, "Fm_StockTypeEdit.png");
  }));
  // The SQL requires an empty string, not NULL.
  EXPECT_EQ(f.Db().Scalar("SELECT StockTypeName IS NOT NULL AND StockTypeName = '' FROM StockType WHERE StockTypeID = 2").toInt(), 1);

  // Another user: nothing opens, even when the procedure is called directly.
  f.SignIn(2, 0);
  bool opened = false;
  WhenModalShown([&](QWidget* modal) {
    opened = qobject_cast<TFm_StockTypeEdit*>(modal) != nullptr;
    static_cast<QDialog*>(modal)->reject();
  });
  // For user 2 the procedure must show nothing. If nothing was shown, the waiting hook meets this
  // plain dialog instead and rejects it, so exec returns and opened stays false.
  ShowStockTypeEdit();
  QDialog standIn;
  standIn.exec();
  EXPECT_FALSE(opened);
}
