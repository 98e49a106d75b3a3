// Templates as JSON: the round trip, and loads that must fail with a message and change nothing.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "platform/report/Report.h"
#include "support/core/ReportTestSupport.h"
#include "support/core/TestSupport.h"

namespace {

// A template using every kind of item and band.
ReportTemplate EveryKind() {
  // Starts from the list report so that its bands and groups are included, then adds one of each
  // remaining item kind on top.
  ReportTemplate t = BuildListReport(GoodsListSpec());
  t.name = QStringLiteral("销售提货出库报表");
  t.page = PageSetup::Letter(PageOrientation::Landscape, 12.5);
  ReportBand& header = t.AddBand(BandKind::PageHeader, 20.25);
  header.AddLabel(QRectF(0, 0, 30, 5), QStringLiteral("商品名称")).SetName("ppLblGoodsName").SetTag(1001).SetColor(QColor(10, 20, 30));
  header.AddField(QRectF(30, 0, 40, 5), "DBPipeline1", "ShipmentDate", "yyyy'年'M'月'd'日'")
      .SetFont(ReportFont{"DejaVu Sans", 10.5, true, true, true})
      .SetAlign(ReportHAlign::Right, ReportVAlign::Bottom);
  header.AddSystemValue(QRectF(70, 0, 40, 5), SystemValueKind::PrintTime, "HH:mm");
  header.AddLine(QRectF(0, 19, 200, 0)).SetPenWidth(0.5).SetStretch();
  header.AddLine(QRectF(100, 0, 0, 19), LineDirection::Vertical);
  header.AddRectangle(QRectF(150, 2, 20, 10)).SetBackColor(QColor(255, 0, 0, 128));
  // A fixed 19-byte blob is stored as embedded image data. The round trip must carry its bytes
  // unchanged, and the blob is never decoded here.
  header.AddImage(QRectF(175, 0, 20, 15), QByteArray("\x89PNG\r\n\x1a\n-not-really", 19)).SetKeepAspect(false);
  // This image is bound to a field and has no embedded data. The "too large a picture" case skips
  // it for that reason.
  header.AddImageField(QRectF(175, 0, 20, 15), "DBPipeline1", "Logo");
  // AddGroup returns the group's index. The group header and footer bands, and the sum's reset
  // group, are addressed by that index.
  const int group = t.AddGroup(QStringLiteral("GoodsTypeName"), 6, 0);
  t.Band(BandKind::GroupHeader, group).AddField(QRectF(0, 0, 50, 6), "List", "GoodsTypeName");
  t.Band(BandKind::GroupFooter, group).AddSum(QRectF(0, 0, 50, 6), "List", "Amount", "0.000", SumReset::Group, group)
      .SetRestartEachPage();
  return t;
}

}  // namespace

// Includes the default, empty template. Saving what was loaded must give byte-identical text, so
// field order and number output must be stable across a load.
TEST(ReportJson, SaveLoadSaveGivesTheSameText) {
  for (const ReportTemplate& original : {EveryKind(), BuildListReport(GoodsListSpec()), ReportTemplate()}) {
    const QByteArray saved = SaveReportTemplate(original);
    ReportTemplate loaded;
    QString error;
    ASSERT_TRUE(LoadReportTemplate(saved, &loaded, &error)) << error.toStdString();
    EXPECT_EQ(SaveReportTemplate(loaded), saved);
  }
  // What was loaded prints as the original does.
  Report built(BuildListReport(GoodsListSpec()));
  built.Data().Add(GoodsRows(50));
  Report stored;
  stored.Data().Add(GoodsRows(50));
  QString error;
  ASSERT_TRUE(stored.LoadTemplate(built.SaveTemplate(), &error));
  const ReportDocument a = built.Run(), b = stored.Run();
  ASSERT_EQ(a.PageCount(), b.PageCount());
  for (int page = 0; page < a.PageCount(); ++page) EXPECT_EQ(a.PageTexts(page), b.PageTexts(page));
}

TEST(ReportJson, DamagedOrUnknownTemplatesFailWithAMessageAndChangeNothing) {
  const QByteArray good = SaveReportTemplate(EveryKind());
  // QJsonObject and QJsonArray are values, so each edit works on a copy. The nested lambdas below
  // must write every level back, from item to items to band to bands to root, or the edit is lost.
  const auto edited = [&](const std::function<void(QJsonObject&)>& edit) {
    QJsonObject root = QJsonDocument::fromJson(good).object();
    edit(root);
    return QJsonDocument(root).toJson();
  };
  const auto editFirstItem = [&](const std::function<void(QJsonObject&)>& edit) {
    return edited([&](QJsonObject& root) {
      QJsonObject bands = root["bands"].toObject();
      QJsonObject header = bands["pageHeader"].toObject();
      QJsonArray items = header["items"].toArray();
      QJsonObject item = items[0].toObject();
      edit(item);
      items[0] = item;
      header["items"] = items;
      bands["pageHeader"] = header;
      root["bands"] = bands;
    });
  };
  // The page header's first item repeated until the template holds that many items.
  int itemsOfGood = 0;
  EveryKind().ForEachItem([&](const ReportItem&) { ++itemsOfGood; });
  const auto withItems = [&](int count) {
    return edited([&](QJsonObject& root) {
      QJsonObject bands = root["bands"].toObject();
      QJsonObject header = bands["pageHeader"].toObject();
      QJsonArray items = header["items"].toArray();
      for (int total = itemsOfGood; total < count; ++total) items.append(items[0]);
      header["items"] = items;
      bands["pageHeader"] = header;
      root["bands"] = bands;
    });
  };
  struct Case {
    const char* what;
    QByteArray json;
    const char* message;
  };
  const Case cases[] = {
      {"empty", QByteArray(), "报表模板是空的"},
      {"too many items", withItems(MaxReportItems + 1), "项目太多"},
      {"too long a text", editFirstItem([](QJsonObject& i) { i["text"] = QString(MaxReportTextLength + 1, 'x'); }),
       "“text”的文字太长"},
      {"too large a picture", edited([](QJsonObject& r) {
         QJsonObject bands = r["bands"].toObject();
         QJsonObject header = bands["pageHeader"].toObject();
         QJsonArray items = header["items"].toArray();
         for (int i = 0; i < items.size(); ++i) {
           QJsonObject item = items[i].toObject();
           if (item["type"] != "image" || !item["field"].toString().isEmpty()) continue;
           // Replaces the embedded data with the Base64 of MaxReportImageBytes + 3 bytes. The
           // decoded picture is then three bytes over the limit while the rest stays valid.
           item["data"] = QString::fromLatin1(QByteArray(MaxReportImageBytes + 3, 'p').toBase64());
           items[i] = item;
         }
         header["items"] = items;
         bands["pageHeader"] = header;
         r["bands"] = bands;
       }), "图片太大"},
      {"too many groups", edited([](QJsonObject& r) {
         QJsonArray groups = r["groups"].toArray();
         while (groups.size() <= MaxReportGroups) groups.append(groups[0]);
         r["groups"] = groups;
       }), "分组太多"},
      {"too long a text as a whole", good + QByteArray(MaxReportTemplateBytes, ' '), "模板太大"},
      {"cut short", good.left(good.size() / 2), "报表模板已损坏"},
      {"not an object", "[1, 2]", "报表模板已损坏"},
      {"another format", edited([](QJsonObject& r) { r["format"] = "Other"; }), "不是本程序的报表模板"},
      {"newer version", edited([](QJsonObject& r) { r["version"] = 2; }), "版本(2)不受支持"},
      {"no version", edited([](QJsonObject& r) { r.remove("version"); }), "不受支持"},
      {"unknown band", edited([](QJsonObject& r) {
         QJsonObject bands = r["bands"].toObject();
         bands["script"] = QJsonObject();
         r["bands"] = bands;
       }), "区域“script”未知"},
      {"unknown item type", editFirstItem([](QJsonObject& i) { i["type"] = "sql"; }), "“type”的取值“sql”未知"},
      {"negative width", editFirstItem([](QJsonObject& i) { i["width"] = -5; }), "“width”的数值不对"},
      {"text as number", editFirstItem([](QJsonObject& i) { i["text"] = 12; }), "“text”应为文字"},
      {"bad frame", editFirstItem([](QJsonObject& i) { i["frame"] = "LX"; }), "边框“LX”不对"},
      {"bad colour", editFirstItem([](QJsonObject& i) { i["color"] = "purplish"; }), "颜色“purplish”不对"},
      {"unknown paper", edited([](QJsonObject& r) {
         QJsonObject page = r["page"].toObject();
         page["paper"] = "A0";
         r["page"] = page;
       }), "纸张“A0”未知"},
      {"margins wider than the paper", edited([](QJsonObject& r) {
         QJsonObject page = r["page"].toObject();
         page["marginLeft"] = 200;
         page["marginRight"] = 200;
         r["page"] = page;
       }), "页边距大于纸张"},
      {"sum of a missing group", edited([](QJsonObject& r) {
         QJsonArray groups = r["groups"].toArray();
         QJsonObject group = groups[0].toObject();
         QJsonObject footer = group["footer"].toObject();
         QJsonArray items = footer["items"].toArray();
         QJsonObject sum = items[0].toObject();
         sum["resetGroup"] = 3;
         items[0] = sum;
         footer["items"] = items;
         group["footer"] = footer;
         groups[0] = group;
         r["groups"] = groups;
       }), "指向不存在的分组"},
  };
  // Each case starts from a fresh report. A failed load must leave its template byte-identical to
  // before, not half replaced.
  for (const Case& c : cases) {
    Report report(BuildListReport(GoodsListSpec()));
    const QByteArray before = report.SaveTemplate();
    QString error;
    EXPECT_FALSE(report.LoadTemplate(c.json, &error)) << c.what;
    EXPECT_TRUE(error.contains(QString::fromUtf8(c.message))) << c.what << ": " << error.toStdString();
    EXPECT_EQ(report.SaveTemplate(), before) << c.what;
  }
  // At the limits a template still loads.
  ReportTemplate loaded;
  QString error;
  // Exactly MaxReportItems still loads while one more fails, so the limit is inclusive.
  EXPECT_TRUE(LoadReportTemplate(withItems(MaxReportItems), &loaded, &error)) << error.toStdString();
}
