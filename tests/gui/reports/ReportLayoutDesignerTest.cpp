// The layout designer window: reached from the template manager's "添加" and "编辑报表", edited with
// the mouse, the keyboard, the palette and the property panel, previewed over the sample rows, and
// the designed template printing a posted bill.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "core/reports/ReportPrint.h"
#include "core/reports/BillPrint.h"
#include "core/reports/ReportTemplates.h"
#include "gui/controls/ListWindow.h"
#include "gui/reports/ReportDesign.h"
#include "gui/reports/ReportDesignCanvas.h"
#include "gui/reports/ReportLayoutDesigner.h"
#include "gui/reports/ReportProcedures.h"
#include "platform/report/ReportJson.h"
#include "support/core/ReportTestSupport.h"
#include "support/core/StockFixture.h"
#include "support/core/TestDatabase.h"
#include "support/core/TestIniFile.h"
#include "support/core/TestSupport.h"
#include "support/gui/GuiTestSupport.h"

void RegisterReportsWindows();

namespace {

// The viewport point of a place (mm) in a band of the canvas.
QPoint ViewPoint(TReportDesignCanvas* canvas, const BandRef& band, const QPointF& mm) {
  return canvas->mapFromScene(canvas->ScenePoint(band, mm));
}

void SendMouse(QWidget* target, QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons) {
  QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

// A drag with the left button from one viewport point to another, as the mouse does it.
void Drag(TReportDesignCanvas* canvas, const QPoint& from, const QPoint& to) {
  QWidget* viewport = canvas->viewport();
  SendMouse(viewport, QEvent::MouseButtonPress, from, Qt::LeftButton);
  for (int step = 1; step <= 4; ++step)
    SendMouse(viewport, QEvent::MouseMove, from + (to - from) * step / 4, Qt::LeftButton);
  SendMouse(viewport, QEvent::MouseButtonRelease, to, Qt::NoButton);
  QCoreApplication::processEvents();  // the move is committed once the mouse event is done
}

ItemRef FindItem(const ReportLayoutEditor& editor, const std::function<bool(const ReportItem&)>& match) {
  for (const BandRef& band : editor.Bands()) {
    const auto& items = editor.Band(band).items;
    for (int i = 0; i < static_cast<int>(items.size()); ++i)
      if (match(items[static_cast<size_t>(i)])) return {band, i};
  }
  return {};
}

ItemRef Heading(const ReportLayoutEditor& editor, const QString& text) {
  return FindItem(editor, [&](const ReportItem& item) { return item.type == ReportItemType::Label && item.text == text; });
}

ItemRef Field(const ReportLayoutEditor& editor, const QString& field) {
  return FindItem(editor, [&](const ReportItem& item) { return item.type == ReportItemType::DataField && item.field == field; });
}

const BandRef kHeader{BandKind::PageHeader, 0};
const BandRef kDetail{BandKind::Detail, 0};

}  // namespace

TEST(ReportLayoutDesigner, AddedFromTheManagerDesignedWithTheMouseAndPrintedAsTheDefault) {
  TestIniFile ini;
  TestDatabase db;
  TestDatabase::SignIn(1, 0);
  StockFixture fx(db);
  const qint64 goods = fx.AddGoods(QStringLiteral("六角螺栓 M8")), room = fx.AddRoom(QStringLiteral("一号库"));
  const qint64 sale = fx.AddShipmentBill(2, "2024-03-01", {{goods, room, 30, 1.2}, {goods, room, 12, 0.8}});
  fx.MarkShipmentBillPosted(sale);
  ShowRegistryScope registry;
  RegisterReportsWindows();
  MessageRecorder messages;

  TFm_ReportDesign manager(2, 2);
  ASSERT_TRUE(manager.List()->Command(QStringLiteral("ToolButton1"))->isEnabled()) << "编辑报表 has its designer";
  const bool opened = WithModal<TFm_ReportLayoutDesigner>([&] { manager.AddReport(); }, [&](TFm_ReportLayoutDesigner& designer) {
    EXPECT_EQ(designer.windowTitle(), "销售提货出库报表设计");
    ReportLayoutEditor* editor = designer.Editor();
    TReportDesignCanvas* canvas = designer.Canvas();
    EXPECT_EQ(editor->Save(), SaveReportTemplate(ShipmentBillReportSource(2).builtInLayout));

    // A click on the page header makes it the band new items go to; the label lands there.
    QTest::mouseClick(canvas->viewport(), Qt::LeftButton, {}, ViewPoint(canvas, kHeader, QPointF(150, 27)));
    EXPECT_EQ(canvas->CurrentBand(), kHeader);
    designer.Command(QStringLiteral("Act_Label"))->trigger();
    ASSERT_EQ(canvas->SelectedItems().size(), 1u);
    QLineEdit* text = designer.Properties()->TextEdit();
    text->setText(QStringLiteral("当面点清"));
    emit text->editingFinished();
    const ItemRef label = Heading(*editor, QStringLiteral("当面点清"));
    ASSERT_GE(label.index, 0);
    EXPECT_EQ(label.band, kHeader);
    EXPECT_EQ(editor->Item(label).Rect(), QRectF(150, 27, 20, 5));

    // Swap the 数量 and 单价 columns. The 数量 heading is dragged 22 mm to the right with the mouse ...
    canvas->SelectItems({Heading(*editor, QStringLiteral("数量"))});
    const QPoint from = ViewPoint(canvas, kHeader, QPointF(110, 35));
    Drag(canvas, from, from + QPoint(static_cast<int>(22 * TReportDesignCanvas::Scale), 0));
    EXPECT_EQ(editor->Item(Heading(*editor, QStringLiteral("数量"))).left, 126);
    // ... its field and its sum (two bands at once) follow with the arrow keys, 1 mm a key ...
    const auto amountSum = [&] {
      return FindItem(*editor, [](const ReportItem& item) { return item.type == ReportItemType::Sum && item.field == "Amount"; });
    };
    canvas->SelectItems({Field(*editor, QStringLiteral("Amount")), amountSum()});
    canvas->setFocus();
    for (int i = 0; i < 22; ++i) QTest::keyClick(canvas, Qt::Key_Right);
    EXPECT_EQ(canvas->SelectedItems().size(), 2u);
    EXPECT_EQ(editor->Item(Field(*editor, QStringLiteral("Amount"))).left, 126);
    EXPECT_EQ(editor->Item(Field(*editor, QStringLiteral("Amount"))).top, 0);
    EXPECT_EQ(editor->Item(amountSum()).left, 126);
    // ... and the 单价 heading and field take the place through the property panel.
    canvas->SelectItems({Heading(*editor, QStringLiteral("单价")), Field(*editor, QStringLiteral("Price"))});
    designer.Properties()->LeftEdit()->setValue(104);
    EXPECT_EQ(editor->Item(Heading(*editor, QStringLiteral("单价"))).left, 104);
    EXPECT_EQ(editor->Item(Field(*editor, QStringLiteral("Price"))).left, 104);

    // Undo and redo through the menu.
    designer.Command(QStringLiteral("Act_Undo"))->trigger();
    EXPECT_EQ(editor->Item(Field(*editor, QStringLiteral("Price"))).left, 126);
    designer.Command(QStringLiteral("Act_Undo"))->trigger();
    EXPECT_EQ(editor->Item(Field(*editor, QStringLiteral("Amount"))).left, 125);
    designer.Command(QStringLiteral("Act_Redo"))->trigger();
    designer.Command(QStringLiteral("Act_Redo"))->trigger();
    EXPECT_EQ(editor->Item(Field(*editor, QStringLiteral("Amount"))).left, 126);
    EXPECT_EQ(editor->Item(Field(*editor, QStringLiteral("Price"))).left, 104);
    canvas->SelectItems({Heading(*editor, QStringLiteral("当面点清"))});
    KeepScreenshot(&designer, QStringLiteral("report-designer-edited.png"));
    designer.close();
  });
  ASSERT_TRUE(opened);
  const int added = manager.List()->CurrentKey();
  manager.SetDefault();
  EXPECT_EQ(db.Scalar("SELECT IsDefault FROM ReportList WHERE ReportID = ?", {added}).toInt(), 1);

  // The posted bill prints through its kind's default template: the label and the moved column.
  Report report = ShipmentBillReport(sale, 2, 0);
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("bill.pdf"));
  QString error;
  ASSERT_TRUE(report.PrintToPdf(pdf, &error)) << error.toStdString();
  const QString page = PdfPageText(pdf, 1);
  EXPECT_TRUE(page.contains(QStringLiteral("当面点清"))) << page.toStdString();
  EXPECT_TRUE(page.contains(QStringLiteral("六角螺栓 M8"))) << page.toStdString();
  const ReportDocument document = report.Run();
  const auto placed = [&](const std::function<bool(const PlacedItem&)>& match) {
    for (const PlacedItem& item : document.pages.at(0).items)
      if (match(item)) return item.rect;
    return QRectF();
  };
  EXPECT_DOUBLE_EQ(placed([](const PlacedItem& p) { return p.lines.contains(QStringLiteral("数量")); }).left(), 6.35 + 126);
  EXPECT_DOUBLE_EQ(placed([](const PlacedItem& p) { return p.item.field == QStringLiteral("Amount"); }).left(), 6.35 + 126)
      << "the first line's quantity";
  EXPECT_DOUBLE_EQ(placed([](const PlacedItem& p) { return p.lines.contains(QStringLiteral("单价")); }).left(), 6.35 + 104);
  KeepImage(document.RenderPage(0, 110), QStringLiteral("report-designer-printed.png"));
  EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join("\n").toStdString();

  // 编辑报表 opens the stored template again; closing at once stores the same text.
  const QByteArray stored = db.Scalar("SELECT ReportContent FROM ReportList WHERE ReportID = ?", {added}).toByteArray();
  ASSERT_TRUE(WithModal<TFm_ReportLayoutDesigner>([&] { manager.DesignReport(); }, [&](TFm_ReportLayoutDesigner& designer) {
    EXPECT_EQ(designer.Editor()->Save(), stored);
  }));
  EXPECT_EQ(db.Scalar("SELECT ReportContent FROM ReportList WHERE ReportID = ?", {added}).toByteArray(), stored);
}

TEST(ReportLayoutDesigner, ATemplateBindingAnUnknownFieldDoesNotOpen) {
  TestDatabase db;
  ReportTemplate layout = ShipmentBillLayout();
  layout.Band(BandKind::Detail).AddField(QRectF(0, 0, 10, 5), QStringLiteral("DBPipeline2"), QStringLiteral("CostPrice"));
  const QByteArray original = SaveReportTemplate(layout);
  QByteArray content = original;
  MessageRecorder messages;
  DesignReportLayout(2, 2, QStringLiteral("销售提货出库报表设计"), content);  // no designer: it would wait here
  EXPECT_EQ(messages.Texts(MsgKind::Error),
            QStringList{QStringLiteral("报表模板无法使用:\n报表模板使用了不存在的字段: DBPipeline2.CostPrice")});
  EXPECT_EQ(content, original);
}

TEST(ReportLayoutDesigner, PaletteDropsPanelEditsAndPreviewOverTheSampleRows) {
  TestDatabase db;
  TFm_ReportLayoutDesigner designer(ShipmentBillReportSource(2), QStringLiteral("销售提货出库报表设计"));
  designer.resize(1260, 800);
  designer.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&designer));
  ReportLayoutEditor* editor = designer.Editor();
  TReportDesignCanvas* canvas = designer.Canvas();

  // The palette lists the kind's pipelines with their fields.
  QTreeWidget* palette = designer.Palette();
  ASSERT_EQ(palette->topLevelItemCount(), 2);
  EXPECT_EQ(palette->topLevelItem(1)->text(0), "DBPipeline2");
  EXPECT_EQ(palette->topLevelItem(1)->childCount(), ShipmentLineFields().size());

  // A field dropped on the detail band becomes a data item bound to it, where it was dropped.
  QMimeData data;
  data.setData(QString::fromLatin1(ReportFieldMimeType), "DBPipeline2\nBarCode");
  const QPoint at = ViewPoint(canvas, kDetail, QPointF(40, 1));
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(canvas->viewport(), &enter);
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(canvas->viewport(), &drop);
  const ItemRef barCode = Field(*editor, QStringLiteral("BarCode"));
  ASSERT_GE(barCode.index, 0);
  EXPECT_EQ(barCode.band, kDetail);
  EXPECT_EQ(editor->Item(barCode).Rect().topLeft(), QPointF(40, 1));
  EXPECT_EQ(canvas->SelectedItems(), std::vector<ItemRef>{barCode});

  // The panel's left edge applies to every selected item.
  const ItemRef price = Field(*editor, QStringLiteral("Price"));
  canvas->SelectItems({barCode, price});
  designer.Properties()->LeftEdit()->setValue(170);
  EXPECT_EQ(editor->Item(Field(*editor, QStringLiteral("BarCode"))).left, 170);
  EXPECT_EQ(editor->Item(Field(*editor, QStringLiteral("Price"))).left, 170);
  editor->UndoStack()->undo();
  EXPECT_EQ(editor->Item(Field(*editor, QStringLiteral("Price"))).left, 126);

  // Cut and paste through the menu moves the selection into the band last clicked.
  canvas->SelectItems({Field(*editor, QStringLiteral("BarCode"))});
  designer.Command(QStringLiteral("Act_Cut"))->trigger();
  EXPECT_LT(Field(*editor, QStringLiteral("BarCode")).index, 0);
  canvas->SetCurrentBand({BandKind::Summary, 0});
  designer.Command(QStringLiteral("Act_Paste"))->trigger();
  EXPECT_EQ(Field(*editor, QStringLiteral("BarCode")).band, (BandRef{BandKind::Summary, 0}));

  // The preview shows the layout over the source's sample rows.
  int previews = 0;
  const ReportPreviewer previous = SetReportPreviewer([&](Report& report, const std::optional<PrintCountTarget>& count) {
    ++previews;
    EXPECT_FALSE(count.has_value());
    EXPECT_EQ(SaveReportTemplate(report.Layout()), editor->Save());
    ASSERT_TRUE(report.Data().Find(QStringLiteral("DBPipeline2")));
    EXPECT_EQ(report.Data().Find(QStringLiteral("DBPipeline2"))->RowCount(), 3);
    EXPECT_TRUE(report.Run().PageTexts(0).contains(QStringLiteral("商品2")));
  });
  designer.Command(QStringLiteral("Act_Preview"))->trigger();
  SetReportPreviewer(previous);
  EXPECT_EQ(previews, 1);

  // The screenshot: the built-in stock-out layout with the 数量 field selected.
  editor->UndoStack()->setIndex(0);
  canvas->SelectItems({Field(*editor, QStringLiteral("Amount"))});
  QCoreApplication::processEvents();
  KeepScreenshot(&designer, QStringLiteral("report-designer.png"));
}

TEST(ReportLayoutDesigner, ResizeHandleBandEdgeSumPropertiesAndAPictureFromAFile) {
  TestDatabase db;
  TFm_ReportLayoutDesigner designer(ShipmentBillReportSource(2), QStringLiteral("销售提货出库报表设计"));
  designer.resize(1260, 800);
  designer.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&designer));
  ReportLayoutEditor* editor = designer.Editor();
  TReportDesignCanvas* canvas = designer.Canvas();

  // The handle at the selected item's lower right corner resizes it (snapped to the grid).
  const ItemRef spec = Field(*editor, QStringLiteral("Spec"));
  canvas->SelectItems({spec});
  const QPoint corner = ViewPoint(canvas, kDetail, QPointF(55 + 35, 6));
  Drag(canvas, corner, corner + QPoint(static_cast<int>(5 * TReportDesignCanvas::Scale), 0));
  EXPECT_EQ(editor->Item(Field(*editor, QStringLiteral("Spec"))).Rect(), QRectF(55, 0, 40, 6));

  // The detail band's lower edge sets its height.
  const QPoint edge = ViewPoint(canvas, kDetail, QPointF(100, 6));
  Drag(canvas, edge, edge + QPoint(0, static_cast<int>(4 * TReportDesignCanvas::Scale)));
  EXPECT_EQ(editor->Layout().Band(BandKind::Detail).height, 10);

  // A sum restarting on every page, set in the panel.
  const ItemRef sum =
      FindItem(*editor, [](const ReportItem& item) { return item.type == ReportItemType::Sum && item.field == "Amount"; });
  canvas->SelectItems({sum});
  designer.Properties()->ResetEdit()->setCurrentIndex(1);
  designer.Properties()->RestartEachPageEdit()->setChecked(true);
  EXPECT_EQ(editor->Item(sum).reset, SumReset::Page);
  EXPECT_TRUE(editor->Item(sum).restartEachPage);
  EXPECT_EQ(editor->UndoStack()->count(), 4);

  // A picture chosen from a file is embedded; a file that is no picture is refused with a message.
  QTemporaryDir dir;
  const QString logo = dir.filePath(QStringLiteral("logo.png"));
  QImage blue(30, 30, QImage::Format_RGB32);
  blue.fill(Qt::blue);
  ASSERT_TRUE(blue.save(logo));
  FileChooserRecorder files;
  MessageRecorder messages;
  files.QueueAnswer(logo);
  files.QueueAnswer(dir.filePath(QStringLiteral("missing.png")));
  canvas->SetCurrentBand(kHeader, QPointF(170, 0));
  designer.Command(QStringLiteral("Act_Image"))->trigger();
  designer.Command(QStringLiteral("Act_Image"))->trigger();
  ASSERT_EQ(files.Requests().size(), 2u);
  const ItemRef picture = FindItem(*editor, [](const ReportItem& item) { return item.type == ReportItemType::Image; });
  ASSERT_GE(picture.index, 0);
  EXPECT_EQ(picture.band, kHeader);
  EXPECT_EQ(editor->Item(picture).Rect().topLeft(), QPointF(170, 0));
  EXPECT_FALSE(editor->Item(picture).imageData.isEmpty());
  EXPECT_EQ(messages.Texts(MsgKind::Warning).size(), 1);
  EXPECT_EQ(editor->UndoStack()->count(), 5);

  // The other kinds of items and a group, as the canvas draws them.
  editor->AddLine(kHeader, QPointF(0, 31), LineDirection::Horizontal);
  editor->AddRectangle(kHeader, QPointF(140, 0));
  editor->AddGroup(QStringLiteral("GoodsTypeName"));
  editor->DropField({BandKind::GroupHeader, 0}, QPointF(0, 2), QStringLiteral("DBPipeline2"), QStringLiteral("GoodsTypeName"));
  canvas->SetCurrentBand({BandKind::GroupHeader, 0});
  designer.Command(QStringLiteral("Act_PageNumber"))->trigger();
  EXPECT_EQ(editor->Band({BandKind::GroupHeader, 0}).items.size(), 2u);
  QCoreApplication::processEvents();
  KeepScreenshot(&designer, QStringLiteral("report-designer-items.png"));
}
