// Editing a layout as the designer does, without a window: each edit as one undo step (undo gives
// the layout before it, redo the one after), the fields the palette may bind, the refusal of
// templates that bind anything else, and pictures embedded when they are added.

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <functional>

#include "core/reports/BillPrint.h"
#include "core/reports/ReportLayoutEditor.h"
#include "platform/report/ReportJson.h"
#include "support/core/TestDatabase.h"

namespace {

// Band references to the first band of each kind; group 0 is the only index these bands have.
const BandRef kHeader{BandKind::PageHeader, 0};
const BandRef kDetail{BandKind::Detail, 0};
const BandRef kSummary{BandKind::Summary, 0};
const BandRef kFooter{BandKind::PageFooter, 0};

// The first item of the layout that matches, or an invalid reference.
ItemRef Find(const ReportLayoutEditor& editor, const std::function<bool(const ReportItem&)>& match) {
  for (const BandRef& band : editor.Bands()) {
    const auto& items = editor.Band(band).items;
    for (int i = 0; i < static_cast<int>(items.size()); ++i)
      if (match(items[static_cast<size_t>(i)])) return {band, i};
  }
  return {};
}

ItemRef FindField(const ReportLayoutEditor& editor, ReportItemType type, const QString& field) {
  return Find(editor, [&](const ReportItem& item) { return item.type == type && item.field == field; });
}

ItemRef FindLabel(const ReportLayoutEditor& editor, const QString& text) {
  return Find(editor, [&](const ReportItem& item) { return item.type == ReportItemType::Label && item.text == text; });
}

// The checks rely on the editor appending each new item at the end of its band's item list.
const ReportItem& Last(const ReportTemplate& layout, const BandRef& band) {
  return layout.Band(band.kind, band.group).items.back();
}

}  // namespace

// The steps run in turn on one editor, and later steps use what earlier ones made. The Brand field
// dropped in step 2 is moved in step 8, and the label from step 1 is deleted in step 10.
TEST(ReportLayoutEditor, EveryEditIsOneStepThatUndoesAndRedoes) {
  TestDatabase db;
  ReportLayoutEditor editor(ShipmentBillReportSource(2));
  struct Step {
    const char* what;
    std::function<void(ReportLayoutEditor&)> act;
    std::function<void(const ReportLayoutEditor&)> check;
  };
  const std::vector<Step> steps = {
      {"add a label (snapped to the 1 mm grid)",
       [](ReportLayoutEditor& e) { e.AddLabel(kHeader, QPointF(3.2, 40.7), QStringLiteral("谢谢惠顾")); },
       [](const ReportLayoutEditor& e) {
         const ReportItem& item = Last(e.Layout(), kHeader);
         EXPECT_EQ(item.type, ReportItemType::Label);
         EXPECT_EQ(item.text, "谢谢惠顾");
         // The point (3.2, 40.7) snaps to the 1 mm grid as (3, 41); the label gets a 20 × 5 mm
         // size.
         EXPECT_EQ(item.Rect(), QRectF(3, 41, 20, 5));
       }},
      {"drop a field from the palette",
       [](ReportLayoutEditor& e) { e.DropField(kDetail, QPointF(150, 0), QStringLiteral("dbpipeline2"), QStringLiteral("Brand")); },
       [](const ReportLayoutEditor& e) {
         const ReportItem& item = Last(e.Layout(), kDetail);
         EXPECT_EQ(item.type, ReportItemType::DataField);
         // The pipeline is named in lower case but matched regardless of case, and the item stores
         // the source's own spelling.
         EXPECT_EQ(item.pipeline, "DBPipeline2") << "the published name is stored";
         EXPECT_EQ(item.field, "Brand");
       }},
      {"add a page sum that restarts on each page, on a band not shown before",
       [](ReportLayoutEditor& e) {
         e.AddSum(kFooter, QPointF(104, 1), QStringLiteral("DBPipeline2"), QStringLiteral("Amount"), SumReset::Page, true);
       },
       [](const ReportLayoutEditor& e) {
         // Adding an item to the page footer makes that band visible, and the check after undo and
         // redo confirms this.
         EXPECT_TRUE(e.Layout().Band(BandKind::PageFooter).visible);
         const ReportItem& item = Last(e.Layout(), kFooter);
         EXPECT_EQ(item.type, ReportItemType::Sum);
         EXPECT_EQ(item.field, "Amount");
         EXPECT_EQ(item.reset, SumReset::Page);
         EXPECT_TRUE(item.restartEachPage);
       }},
      {"move the 数量 column (heading and field) right by 30 mm",
       [](ReportLayoutEditor& e) {
         e.MoveItems({FindLabel(e, QStringLiteral("数量")), FindField(e, ReportItemType::DataField, QStringLiteral("Amount"))},
                     30, 0);
       },
       [](const ReportLayoutEditor& e) {
         // Both items start at left 104 in the built-in layout and move together by 30 mm.
         EXPECT_EQ(e.Item(FindLabel(e, QStringLiteral("数量"))).left, 104 + 30);
         EXPECT_EQ(e.Item(FindField(e, ReportItemType::DataField, QStringLiteral("Amount"))).left, 104 + 30);
       }},
      {"resize a field and keep it at least half a millimetre",
       [](ReportLayoutEditor& e) {
         e.ResizeItems({FindField(e, ReportItemType::DataField, QStringLiteral("GoodsName"))}, 5, -10);
       },
       [](const ReportLayoutEditor& e) {
         const ReportItem& item = e.Item(FindField(e, ReportItemType::DataField, QStringLiteral("GoodsName")));
         // The width grows by 5 mm to 60. The height, reduced by 10 mm, stops at the 0.5 mm floor
         // instead of going negative.
         EXPECT_EQ(item.width, 60);
         EXPECT_EQ(item.height, 0.5);
       }},
      {"change the detail band's height", [](ReportLayoutEditor& e) { e.SetBandHeight(kDetail, 8); },
       [](const ReportLayoutEditor& e) { EXPECT_EQ(e.Layout().Band(BandKind::Detail).height, 8); }},
      {"add a group by a published line field",
       [](ReportLayoutEditor& e) { EXPECT_EQ(e.AddGroup(QStringLiteral("GoodsTypeName")), 0); },
       [](const ReportLayoutEditor& e) {
         ASSERT_EQ(e.Layout().groups.size(), 1u);
         EXPECT_EQ(e.Layout().groups[0].field, "GoodsTypeName");
         EXPECT_TRUE(e.HasBand({BandKind::GroupHeader, 0}));
         EXPECT_TRUE(e.HasBand({BandKind::GroupFooter, 0}));
       }},
      {"move a field into another band",
       [](ReportLayoutEditor& e) {
         const ItemRef brand = FindField(e, ReportItemType::DataField, QStringLiteral("Brand"));
         // A move to another band changes the item's band and index, so the new references are
         // returned rather than the old one being reused.
         const std::vector<ItemRef> moved = e.PlaceItems({{brand, kSummary, QRectF(120, 9, 30, 5)}});
         ASSERT_EQ(moved.size(), 1u);
         EXPECT_EQ(moved[0].band, kSummary);
         EXPECT_EQ(e.Item(moved[0]).field, "Brand");
       },
       [](const ReportLayoutEditor& e) {
         const ItemRef brand = FindField(e, ReportItemType::DataField, QStringLiteral("Brand"));
         EXPECT_EQ(brand.band, kSummary);
         EXPECT_EQ(e.Item(brand).Rect(), QRectF(120, 9, 30, 5));
       }},
      {"copy and paste a heading into the summary (a copy keeps no name)",
       [](ReportLayoutEditor& e) {
         e.Copy({FindLabel(e, QStringLiteral("客户名称:"))});
         const std::vector<ItemRef> pasted = e.Paste(kSummary);
         ASSERT_EQ(pasted.size(), 1u);
         EXPECT_EQ(e.Item(pasted[0]).text, "客户名称:");
       },
       [](const ReportLayoutEditor& e) {
         const ReportItem& copy = Last(e.Layout(), kSummary);
         EXPECT_EQ(copy.text, "客户名称:");
         // The copy drops the item's name, so two items never share one.
         EXPECT_TRUE(copy.name.isEmpty());
         EXPECT_EQ(copy.Rect(), QRectF(2, 27, 18, 5));
       }},
      {"delete the label added first",
       [](ReportLayoutEditor& e) { e.DeleteItems({FindLabel(e, QStringLiteral("谢谢惠顾"))}); },
       [](const ReportLayoutEditor& e) { EXPECT_LT(FindLabel(e, QStringLiteral("谢谢惠顾")).index, 0); }},
      {"edit properties of two items at once",
       [](ReportLayoutEditor& e) {
         // One undo step covers both items. The text is the step's label, and the lambda is
         // applied to each item.
         e.EditItems({FindLabel(e, QStringLiteral("单价")), FindLabel(e, QStringLiteral("金额"))}, QStringLiteral("字体"),
                     [](ReportItem& item) { item.font.size = 12; });
       },
       [](const ReportLayoutEditor& e) {
         EXPECT_EQ(e.Item(FindLabel(e, QStringLiteral("单价"))).font.size, 12);
         EXPECT_EQ(e.Item(FindLabel(e, QStringLiteral("金额"))).font.size, 12);
       }},
      {"landscape page",
       [](ReportLayoutEditor& e) {
         PageSetup page = e.Layout().page;
         page.orientation = PageOrientation::Landscape;
         e.SetPage(page);
       },
       [](const ReportLayoutEditor& e) { EXPECT_EQ(e.Layout().page.orientation, PageOrientation::Landscape); }},
  };

  // Each step must change the saved bytes and add exactly one undo entry. Undo must restore the
  // bytes from before, and redo the bytes from after; the check runs again after redo.
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const QByteArray before = editor.Save();
    const int count = editor.UndoStack()->count();
    step.act(editor);
    const QByteArray after = editor.Save();
    EXPECT_NE(after, before);
    EXPECT_EQ(editor.UndoStack()->count(), count + 1);
    step.check(editor);
    editor.UndoStack()->undo();
    EXPECT_EQ(editor.Save(), before);
    editor.UndoStack()->redo();
    EXPECT_EQ(editor.Save(), after);
    step.check(editor);
  }

  // What was designed goes back through the stored form unchanged.
  const QByteArray designed = editor.Save();
  ReportLayoutEditor again(ShipmentBillReportSource(2));
  QString error;
  ASSERT_TRUE(again.Load(designed, &error)) << error.toStdString();
  EXPECT_EQ(again.Save(), designed);
  // Loading a layout is not an undo step, so the new editor starts with an empty stack.
  EXPECT_EQ(again.UndoStack()->count(), 0);
  // And all the way back to the start.
  while (editor.UndoStack()->canUndo()) editor.UndoStack()->undo();
  // Undoing everything must give back the built-in layout byte for byte.
  EXPECT_EQ(editor.Save(), SaveReportTemplate(ShipmentBillReportSource(2).builtInLayout));
}

TEST(ReportLayoutEditor, RefusedEditsChangeNothing) {
  TestDatabase db;
  ReportLayoutEditor editor(ShipmentBillReportSource(2));
  const QByteArray start = editor.Save();
  struct Case {
    const char* what;
    // SetPage and SetBandHeight report nothing, so those cases return true and rely on the
    // unchanged bytes and the empty undo stack.
    std::function<bool(ReportLayoutEditor&)> act;  // true when the editor reported the refusal
  };
  const Case cases[] = {
      {"a field the source does not publish",
       [](ReportLayoutEditor& e) { return e.DropField(kDetail, {}, QStringLiteral("DBPipeline2"), QStringLiteral("CostPrice")).index < 0; }},
      {"a pipeline the source does not publish",
       [](ReportLayoutEditor& e) { return e.DropField(kDetail, {}, QStringLiteral("Goods"), QStringLiteral("GoodsName")).index < 0; }},
      {"a sum of an unpublished field",
       [](ReportLayoutEditor& e) { return e.AddSum(kSummary, {}, QStringLiteral("DBPipeline2"), QStringLiteral("Cost")).index < 0; }},
      {"a group by a header field", [](ReportLayoutEditor& e) { return e.AddGroup(QStringLiteral("CustomerName")) < 0; }},
      {"a group band that does not exist",
       [](ReportLayoutEditor& e) { return e.AddLabel({BandKind::GroupHeader, 3}, {}, QStringLiteral("x")).index < 0; }},
      {"an unknown paper",
       [](ReportLayoutEditor& e) {
         PageSetup page = e.Layout().page;
         page.paper = QStringLiteral("A9");
         e.SetPage(page);
         return true;
       }},
      {"a move of nothing", [](ReportLayoutEditor& e) { return e.MoveItems({}, 5, 5).empty(); }},
      {"a band height set to what it is", [](ReportLayoutEditor& e) {
         e.SetBandHeight(kDetail, e.Layout().Band(BandKind::Detail).height);
         return true;
       }},
  };
  // All cases share one editor. Since none may change it, the bytes saved at the start stay the
  // expectation for every case.
  for (const Case& c : cases) {
    EXPECT_TRUE(c.act(editor)) << c.what;
    EXPECT_EQ(editor.Save(), start) << c.what;
    EXPECT_EQ(editor.UndoStack()->count(), 0) << c.what;
  }
}

TEST(ReportLayoutEditor, ThePaletteOfASalesBillOffersExactlyTheStockOutBillFields) {
  TestDatabase db;
  const ReportLayoutEditor editor(ShipmentBillReportSource(2));
  ASSERT_EQ(editor.Source().pipelines.size(), 2u);
  EXPECT_EQ(editor.Source().pipelines[0].name, "DBPipeline1");
  // The palette offers these fields in this order and no others.
  EXPECT_EQ(editor.Source().pipelines[0].fields,
            (QStringList{"RecID",        "ShipmentBillID", "ShipmentBillCode", "ShipmentDate", "UserID",
                         "CustomerID",   "RealPay",        "Remark",           "PathID",       "Flag",
                         "StorageID",    "ShouldReceive",  "RealReceive",      "MakeBillMan",  "Manager",
                         "ShipmentTypeID", "CustomerName", "IsSent",           "PaperCode",    "rebate",
                         "UserName",     "ShipmentTypeName", "Receiver",       "Director",     "FinanceStaff",
                         "BookKeeper",   "StoreKeeper",    "BigMoney",         "CorpName",     "MobilePhone",
                         "ContactPhone", "ContactMan",     "CustomerAddress",  "AccountName",  "TotleShouldReceive"}));
  EXPECT_EQ(editor.Source().pipelines[1].name, "DBPipeline2");
  EXPECT_EQ(editor.Source().pipelines[1].fields,
            (QStringList{"TotalPrice",   "GoodsName",     "GoodCode",     "Spec",         "Model",
                         "GoodsTypeName", "Amount",       "Price",        "DetailID",     "Remark",
                         "GoodsUnitName", "Brand",        "Color",        "BarCode",      "TotalCharge2",
                         "RecordID",     "DeliverTotalPrice", "TotalCharge", "DeliverPrice", "OtherCharge",
                         "Title",        "CustomField1",  "CustomField2", "CustomField3", "CustomField4",
                         "CustomField5", "CustomField6",  "StorageName",  "RebatePrice",  "RebateTotalPrice",
                         "SubUnitRate",  "SubUnitName",   "SubUnitAmount"}));
}

TEST(ReportLayoutEditor, ATemplateBindingWhatTheSourceDoesNotPublishIsRefused) {
  TestDatabase db;
  ReportTemplate layout = ShipmentBillLayout();
  // Copies the built-in layout, binds one detail-band field to the given pipeline and field, and
  // stores the result.
  const auto bound = [&](const QString& pipeline, const QString& field) {
    ReportTemplate changed = layout;
    changed.Band(BandKind::Detail).AddField(QRectF(0, 0, 10, 5), pipeline, field);
    return SaveReportTemplate(changed);
  };
  ReportTemplate grouped = layout;
  grouped.AddGroup(QStringLiteral("NoSuchField"), 5, 5);
  struct Case {
    const char* what;
    QByteArray content;
    const char* message;
  };
  const Case cases[] = {
      {"unknown field", bound("DBPipeline2", "CostPrice"), "不存在的字段: DBPipeline2.CostPrice"},
      {"unknown pipeline", bound("Goods", "GoodsName"), "不存在的数据管道: Goods"},
      {"unknown group field", SaveReportTemplate(grouped), "不存在的字段: DBPipeline2.NoSuchField"},
      {"not a template", "not a template", ""},
  };
  // Each case starts from a fresh editor with one real edit. A refused load must keep both that
  // layout and its single undo step.
  for (const Case& c : cases) {
    ReportLayoutEditor editor(ShipmentBillReportSource(2));
    editor.AddLabel(kHeader, {}, QStringLiteral("已编辑"));
    const QByteArray before = editor.Save();
    QString error;
    EXPECT_FALSE(editor.Load(c.content, &error)) << c.what;
    // The "not a template" case has an empty message, which contains() always finds. The next line
    // still requires some error text.
    EXPECT_TRUE(error.contains(QString::fromUtf8(c.message))) << c.what << ": " << error.toStdString();
    EXPECT_FALSE(error.isEmpty()) << c.what;
    EXPECT_EQ(editor.Save(), before) << c.what;
    EXPECT_EQ(editor.UndoStack()->count(), 1) << c.what;
  }
  // Names match without regard to case, as printing does.
  ReportLayoutEditor editor(ShipmentBillReportSource(2));
  QString error;
  // Lower-case pipeline and field names are accepted, because binding ignores case.
  EXPECT_TRUE(editor.Load(bound("dbpipeline2", "brand"), &error)) << error.toStdString();
}

TEST(ReportLayoutEditor, APictureAddedFromAFilePrintsAfterTheFileIsGone) {
  TestDatabase db;
  QTemporaryDir dir;
  const QString picture = dir.filePath(QStringLiteral("logo.png"));
  QImage red(40, 20, QImage::Format_RGB32);
  red.fill(Qt::red);
  ASSERT_TRUE(red.save(picture));
  const QString notPicture = dir.filePath(QStringLiteral("logo.txt"));
  {
    QFile text(notPicture);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
  }

  const ReportSource source = ShipmentBillReportSource(2);
  ReportLayoutEditor editor(source);
  QString error;
  EXPECT_LT(editor.AddImageFile(kHeader, {}, notPicture, &error).index, 0);
  EXPECT_FALSE(error.isEmpty());
  EXPECT_LT(editor.AddImageFile(kHeader, {}, dir.filePath(QStringLiteral("missing.png")), &error).index, 0);
  // Neither refused picture leaves an undo step.
  EXPECT_EQ(editor.UndoStack()->count(), 0);

  const ItemRef logo = editor.AddImageFile(kHeader, QPointF(150, 0), picture, &error);
  ASSERT_GE(logo.index, 0) << error.toStdString();
  // The file is removed before the checks, so the image data must have been copied into the item
  // when it was added.
  ASSERT_TRUE(QFile::remove(picture));
  EXPECT_FALSE(editor.Item(logo).imageData.isEmpty());

  // The stored template carries the picture; its print reads no file.
  ReportTemplate stored;
  ASSERT_TRUE(LoadReportTemplate(editor.Save(), &stored, &error)) << error.toStdString();
  const ReportDocument document = LayoutReport(stored, source.sampleData());
  ASSERT_GE(document.PageCount(), 1);
  const QImage page = document.RenderPage(0, 96);
  // The picture sits at 150 mm + margin from the left, at the top margin.
  const double dotsPerMm = 96 / 25.4;
  const QColor inside = page.pixelColor(static_cast<int>((6.35 + 155) * dotsPerMm), static_cast<int>((6.35 + 3) * dotsPerMm));
  EXPECT_EQ(inside, QColor(Qt::red));
}
