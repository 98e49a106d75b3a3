/*
 * Checks that saving the goods-field caption record keeps a single stored row and is seen at once
 * through the data module's caption object, which signals a change, and that a custom-field save
 * stores captions in field order.
 */
#include <gtest/gtest.h>

#include "core/shell/DataModule.h"
#include "core/shell/GoodFieldCaptions.h"
#include "support/core/SignalCounter.h"
#include "support/core/TestDatabase.h"

TEST(CaptionEditing, SavedCaptionsAreReadAgainAtOnce) {
  TestDatabase db;
  SignalCounter changed(DM_Main->GoodFieldCustom(), &TGoodFieldCaptions::Changed);
  EditRecord captions = GoodFieldCaptionRecord();
  ASSERT_FALSE(captions.IsNew());
  EXPECT_EQ(captions.Value("Spec").toString(), "商品规格");
  captions.SetValue("Spec", "尺寸");
  SaveGoodFieldCaptionRecord(captions);
  EXPECT_EQ(DM_Main->GoodFieldCustom()->Caption("Spec"), "尺寸");
  EXPECT_GE(changed.count(), 1);
  EXPECT_EQ(db.Count("GoodFieldCustom"), 1);

  EditRecord custom = CustomFieldRecord();
  custom.SetValue("FieldName3", "材质");
  SaveCustomFieldRecord(custom);
  // FieldName3 comes back at index 2 of the zero-based list, while index 0 keeps its earlier
  // caption.
  EXPECT_EQ(StoredCustomFieldCaptions().value(2), "材质");
  EXPECT_EQ(StoredCustomFieldCaptions().value(0), "自定义字段一");
}
