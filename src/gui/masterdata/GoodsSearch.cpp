/*
 * Three modal dialogs for the goods list: a search, a duplicate finder and a settings page. The
 * search turns five text boxes into a condition through SearchText and GoodsSearchCondition. The
 * finder turns three ticks into a condition through RepeatGoodsCondition. The settings page fills
 * its boxes from ReadGoodsSettings and writes them back with WriteGoodsSettings. Each Show
 * function builds its dialog on the stack with the active window as parent, runs it with exec and
 * reads the dialog's result member before the dialog is destroyed.
 */
#include "gui/masterdata/GoodsSearch.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/masterdata/GoodsCatalog.h"
#include "gui/controls/KtEdit.h"
#include "gui/shell/EditListCommands.h"

namespace {

// Takes the object name as Latin-1 and the caption as UTF-8, and adds the box to the layout it is
// given. It returns the box so the caller can keep it or disable it.
QCheckBox* AddCheckBox(QWidget* parent, QLayout* layout, const char* name, const char* caption, bool checked) {
  auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setChecked(checked);
  layout->addWidget(box);
  return box;
}

// The group "商品判重条件" with "名称相同" ticked and disabled: the name is always compared.
QGroupBox* RepeatGroup(QWidget* parent) {
  // Both the finder and the settings page use this group, so both get the object name "GroupBox1".
  // Callers add their own boxes through group->layout(), which is the QVBoxLayout made here.
  auto* group = new QGroupBox(QStringLiteral("商品判重条件"), parent);
  group->setObjectName(QStringLiteral("GroupBox1"));
  auto* layout = new QVBoxLayout(group);
  AddCheckBox(group, layout, "Cbx_GoodsName", "名称相同", true)->setEnabled(false);
  return group;
}

}  // namespace

// ---- The search ----

TFm_GoodsSearch::TFm_GoodsSearch(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Fm_GoodsSearch"));
  setWindowTitle(QStringLiteral("商品检索"));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  layout->addLayout(grid);
  // Each call adds a row after the last one, so the five boxes appear in the order of the calls
  // below. The label goes in column 0 and the edit in column 1.
  const auto add = [this, grid](const char* name, const char* caption) {
    auto* edit = new TKtEdit(this);
    edit->setObjectName(QString::fromLatin1(name));
    edit->SetMaxLength(MaxSearchLength);
    edit->setMinimumWidth(220);
    const int row = grid->rowCount();
    grid->addWidget(new QLabel(QString::fromUtf8(caption), this), row, 0);
    grid->addWidget(edit, row, 1);
    return edit;
  };
  edtGoodsName_ = add("Edt_GoodsName", "商品名称");
  edtGoodsCode_ = add("Edt_GoodsCode", "商品编码");
  edtGoodsSpec_ = add("Edt_GoodsSpec", "商品规格");
  edtGoodsModal_ = add("Edt_GoodsModal", "商品型号");
  edtProductArea_ = add("Edt_ProductArea", "产地");
  layout->addLayout(OkCancelButtons(this, [this] { Ok(); }));
}

// Each box's text goes through SearchText before it is stored. The condition is built only here,
// so only "确定" sets searchCondition_.
void TFm_GoodsSearch::Ok() {
  GoodsSearchFields fields;
  fields.goodsName = SearchText(edtGoodsName_->Text());
  fields.goodCode = SearchText(edtGoodsCode_->Text());
  fields.spec = SearchText(edtGoodsSpec_->Text());
  fields.model = SearchText(edtGoodsModal_->Text());
  fields.producingArea = SearchText(edtProductArea_->Text());
  searchCondition_ = GoodsSearchCondition(fields);
  accept();
}

// The condition is returned whatever exec reports. After a cancel this is the member as it was
// constructed, because Ok never ran.
SqlCondition ShowGoodsSearch() {
  TFm_GoodsSearch dialog(QApplication::activeWindow());
  dialog.exec();
  return dialog.SearchCondition();
}

// ---- The duplicate finder ----

TFm_CheckRepeat::TFm_CheckRepeat(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Fm_CheckRepeat"));
  setWindowTitle(QStringLiteral("商品查重"));
  QGroupBox* group = RepeatGroup(this);
  // A default-constructed RepeatColumns supplies the starting tick of each of the three optional
  // columns.
  const RepeatColumns start;
  cbxGoodsCode_ = AddCheckBox(group, group->layout(), "Cbx_GoodsCode", "编码相同", start.goodCode);
  cbxSpec_ = AddCheckBox(group, group->layout(), "Cbx_Spec", "规格相同", start.spec);
  cbxModel_ = AddCheckBox(group, group->layout(), "Cbx_Model", "型号相同", start.model);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addLayout(OkCancelButtons(this, [this] { Ok(); }));
}

void TFm_CheckRepeat::Ok() {
  // The name is not passed because its box is ticked and disabled. Only the code, spec and model
  // ticks vary the condition.
  repeatCondition_ = RepeatGoodsCondition({cbxGoodsCode_->isChecked(), cbxSpec_->isChecked(), cbxModel_->isChecked()});
  accept();
}

SqlCondition ShowCheckRepeat() {
  TFm_CheckRepeat dialog(QApplication::activeWindow());
  dialog.exec();
  return dialog.RepeatCondition();
}

// ---- The settings ----

TFm_GoodsSet::TFm_GoodsSet(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Fm_GoodsSet"));
  setWindowTitle(QStringLiteral("设置"));
  // The settings are read once, here, so the boxes show the values stored when the dialog opened.
  const GoodsSettings settings = ReadGoodsSettings();

  auto* pages = new QTabWidget(this);
  pages->setObjectName(QStringLiteral("PageControl1"));
  auto* page = new QWidget(pages);
  page->setObjectName(QStringLiteral("TabSheet1"));
  pages->addTab(page, QStringLiteral("设置"));
  auto* pageLayout = new QVBoxLayout(page);
  cbxNotAllowRepeat_ = AddCheckBox(page, pageLayout, "Cbx_NotAllowRepeat", "商品不允许重复", settings.notAllowRepeat);
  QGroupBox* group = RepeatGroup(page);
  pageLayout->addWidget(group);
  cbxGoodsCode_ = AddCheckBox(group, group->layout(), "Cbx_GoodsCode", "编码相同", settings.goodsCodeRepeat);
  cbxSpec_ = AddCheckBox(group, group->layout(), "Cbx_Spec", "规格相同", settings.specRepeat);
  cbxModel_ = AddCheckBox(group, group->layout(), "Cbx_Model", "型号相同", settings.modelRepeat);
  // The sub-type option is added after the group, so it appears below the duplicate columns on the
  // page.
  cbxDisplaySubType_ = AddCheckBox(page, pageLayout, "Cbx_DisplaySubType", "选择商品类别时，同时显示该类别的子类别下的数据",
                                   settings.displaySubType);
  pageLayout->addStretch();

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages);
  layout->addLayout(OkCancelButtons(this, [this] { Ok(); }, QStringLiteral("确定(&C)"), QStringLiteral("取消(&C)")));
}

// All five boxes are written in a single WriteGoodsSettings call. A cancel writes nothing, because
// this is the only writer.
void TFm_GoodsSet::Ok() {
  GoodsSettings settings;
  settings.notAllowRepeat = cbxNotAllowRepeat_->isChecked();
  settings.goodsCodeRepeat = cbxGoodsCode_->isChecked();
  settings.specRepeat = cbxSpec_->isChecked();
  settings.modelRepeat = cbxModel_->isChecked();
  settings.displaySubType = cbxDisplaySubType_->isChecked();
  WriteGoodsSettings(settings);
  accept();
}

// Nothing is returned. Callers that depend on these settings must read them again after the dialog
// closes.
void ShowGoodsSet() {
  TFm_GoodsSet dialog(QApplication::activeWindow());
  dialog.exec();
}
