// What the goods editor reads and writes besides the goods row: the duplicate test, and pictures
// stored byte for byte with their thumbnail and preview geometry.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QPainter>

#include "core/masterdata/GoodsEditorData.h"
#include "core/masterdata/GoodsPictures.h"
#include "core/base/Common.h"
#include "core/base/IniKeys.h"
#include "core/base/Storage.h"
#include "support/core/TestDatabase.h"
#include "support/core/TestSupport.h"

namespace {

QByteArray Encode(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, format));
  return bytes;
}

QImage TestImage(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::red);
  QPainter painter(&image);
  painter.fillRect(0, 0, width / 2, height / 2, Qt::blue);
  return image;
}

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

QByteArray ReadFile(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return file.readAll();
}

}  // namespace

TEST(GoodsExists, FollowsTheSettingsAndLeavesOutTheGoodsItself) {
  TestDatabase db;
  IniFileScope ini;
  db.Exec("INSERT INTO GoodsInfo (GoodsID, GoodsName, GoodCode, Spec, Model, IsValid) VALUES "
          "(1, '苹果', 'A1', '大', 'X', 1), (2, 'O''Neil''s', 'q''1', NULL, '', 1), (3, '梨', 'P1', '小', 'Y', 0)");
  const struct {
    const char* settings;  // NotAllowRepeat, GoodsCodeRepeat, SpecRepeat, ModelRepeat ("" absent)
    const char* name;
    const char* code;
    int goodsId;
    const char* model;
    const char* spec;
    bool exists;
  } cases[] = {
      // No keys: all four compared.
      {"", "苹果", "A1", 0, "X", "大", true},
      {"", "苹果", "A1", 0, "X", "中", false},
      {"", "苹果", "A1", 0, "Z", "大", false},
      {"", "苹果", "A2", 0, "X", "大", false},
      {"", "苹果", "a1", 0, "x", "大", true},  // as the database compares: without case
      // The goods itself is not its own duplicate.
      {"", "苹果", "A1", 1, "X", "大", false},
      // Spec and model off: name and code.
      {"1,1,0,0", "苹果", "A1", 0, "Z", "中", true},
      {"1,1,0,0", "苹果", "A2", 0, "X", "大", false},
      // Code off as well: the name alone.
      {"1,0,0,0", "苹果", "", 0, "", "", true},
      // The test off: nothing is a duplicate.
      {"0,1,1,1", "苹果", "A1", 0, "X", "大", false},
      // A deleted twin does not count.
      {"", "梨", "P1", 0, "Y", "小", false},
      // Quotes are plain characters; a missing 规格 and an empty one are the same.
      {"", "O'Neil's", "q'1", 0, "", "", true},
      {"", "O'Neil's", "q'1", 0, "", " ", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.settings) + " " + c.name + " " + c.code + " " + c.model + " " + c.spec);
    QFile::remove(IniFileName);
    const QStringList values = QString::fromUtf8(c.settings).split(',', Qt::SkipEmptyParts);
    const IniKey keys[] = {IniKeys::NotAllowRepeat, IniKeys::GoodsCodeRepeat, IniKeys::SpecRepeatInEditor, IniKeys::ModelRepeatInEditor};
    for (int i = 0; i < values.size(); ++i) IniWrite(keys[i], values[i]);
    EXPECT_EQ(GoodsExists(QString::fromUtf8(c.name), QString::fromUtf8(c.code), c.goodsId, QString::fromUtf8(c.model),
                          QString::fromUtf8(c.spec)),
              c.exists);
  }
}

TEST(GoodsExists, FindsItsCandidatesThroughTheNameIndex) {
  TestDatabase db;
  IniFileScope ini;
  const SqlStatement statement = GoodsExistsStatement("苹果", "A1", 0, "X", "大");
  QSqlQuery plan = db.Exec("EXPLAIN QUERY PLAN " + statement.sql, statement.values);
  QString details;
  while (plan.next()) details += plan.value(3).toString() + "\n";
  EXPECT_TRUE(details.contains("USING INDEX IX_GoodsInfo_GoodsName")) << details.toStdString();
  EXPECT_FALSE(details.contains("SCAN GoodsInfo")) << details.toStdString();
}

TEST(GoodsPictures, JpegAndBitmapAreStoredAndSavedBackByteForByte) {
  TestDatabase db;
  TempFolder folder;
  // Trailing bytes after the JPEG's end mark prove that the file is stored, not the picture.
  const QByteArray jpeg = Encode(TestImage(40, 30), "JPEG") + QByteArray("\0trailing\xff", 10);
  const QByteArray bmp = Encode(TestImage(7, 5), "BMP");
  WriteFile(folder.File("Photo.JPG"), jpeg);
  WriteFile(folder.File("side.bmp"), bmp);

  const int jpegId = AddPictureFromFile(42, folder.File("Photo.JPG"));
  const int bmpId = AddPictureFromFile(42, folder.File("side.bmp"));
  ASSERT_GT(jpegId, 0);
  ASSERT_GT(bmpId, 0);
  QSqlQuery row = db.Exec("SELECT GoodsID, Title, FileName, FileExt, PicType, typeof(Picture) FROM TBGoodsPicture WHERE PicID = ?", {jpegId});
  ASSERT_TRUE(row.next());
  EXPECT_EQ(row.value(0).toInt(), 42);
  EXPECT_EQ(row.value(1).toString(), "Photo.JPG");
  EXPECT_EQ(row.value(2).toString(), "Photo.JPG");
  EXPECT_EQ(row.value(3).toString(), ".jpg");
  EXPECT_EQ(row.value(4).toInt(), ptJpeg);
  EXPECT_EQ(row.value(5).toString(), "blob");
  EXPECT_EQ(LoadGoodsPicture(bmpId).picType, ptBitmap);

  const QVector<GoodsPicture> pictures = LoadGoodsPictures(42);
  ASSERT_EQ(pictures.size(), 2);
  EXPECT_EQ(pictures[0].bytes, jpeg);
  EXPECT_EQ(pictures[1].bytes, bmp);
  EXPECT_EQ(DecodePicture(pictures[0].bytes, ptJpeg).size(), QSize(40, 30));
  EXPECT_EQ(DecodePicture(pictures[1].bytes, ptBitmap).size(), QSize(7, 5));
  // A wrong type still decodes by content.
  EXPECT_EQ(DecodePicture(pictures[1].bytes, ptJpeg).size(), QSize(7, 5));

  SavePictureToFile(jpegId, folder.File("out.jpg"));
  SavePictureToFile(bmpId, folder.File("out.bmp"));
  EXPECT_EQ(ReadFile(folder.File("out.jpg")), jpeg);
  EXPECT_EQ(ReadFile(folder.File("out.bmp")), bmp);

  DeleteGoodsPicture(jpegId);
  EXPECT_EQ(LoadGoodsPictures(42).size(), 1);
  EXPECT_THROW(SavePictureToFile(jpegId, folder.File("gone.jpg")), VarloError);
  EXPECT_FALSE(QFile::exists(folder.File("gone.jpg")));
}

TEST(GoodsPictures, AnyPictureTheProgramReadsIsStoredAndOtherFilesAreRefusedWithAMessage) {
  TestDatabase db;
  TempFolder folder;
  const QByteArray png = Encode(TestImage(6, 4), "PNG");
  WriteFile(folder.File("leaf.PNG"), png);
  WriteFile(folder.File("a.gif"), Encode(TestImage(4, 4), "PNG"));  // named wrongly, read by content
  WriteFile(folder.File("noext"), Encode(TestImage(4, 4), "BMP"));
  WriteFile(folder.File("broken.jpeg"), "not a picture at all");
  WriteFile(folder.File("notes.txt"), "not a picture at all");
  WriteFile(folder.File("broken.png"), png.left(20));

  const int pngId = AddPictureFromFile(1, folder.File("leaf.PNG"));
  ASSERT_GT(pngId, 0);
  const GoodsPicture stored = LoadGoodsPicture(pngId);
  EXPECT_EQ(stored.picType, ptOther);
  EXPECT_EQ(stored.fileExt, ".png");
  EXPECT_EQ(stored.bytes, png);
  EXPECT_EQ(DecodePicture(stored.bytes, stored.picType).size(), QSize(6, 4));
  EXPECT_GT(AddPictureFromFile(1, folder.File("a.gif")), 0);
  EXPECT_GT(AddPictureFromFile(1, folder.File("noext")), 0);
  EXPECT_EQ(db.Count("TBGoodsPicture"), 3);

  // No picture in the file: the message names the file, nothing is stored.
  for (const char* name : {"broken.jpeg", "notes.txt", "broken.png", "missing.jpg"}) {
    try {
      AddPictureFromFile(1, folder.File(name));
      ADD_FAILURE() << name << " was stored";
    } catch (const VarloError& error) {
      EXPECT_TRUE(error.Message().contains(QString::fromUtf8(name))) << error.Message().toStdString();
    }
  }
  EXPECT_EQ(db.Count("TBGoodsPicture"), 3);

  const struct {
    const char* ext;
    int type;
  } types[] = {{".bmp", ptBitmap}, {".BMP", ptBitmap}, {".jpg", ptJpeg}, {".JpeG", ptJpeg}, {".gif", 0}, {"", 0}, {".jpgx", 0}};
  for (const auto& t : types) EXPECT_EQ(PictureTypeOfExtension(t.ext), t.type) << t.ext;
  // The chooser offers every format read, in both cases of the extension.
  const QStringList filters = PictureFileFilters();
  for (const char* pattern : {"*.png", "*.PNG", "*.jpg", "*.bmp"}) EXPECT_TRUE(filters.value(0).contains(pattern)) << pattern;
}

TEST(GoodsPictures, TheProposedNameHasNoFolder) {
  const struct {
    const char* stored;
    const char* proposed;
  } cases[] = {{"a.jpg", "a.jpg"},
               {"../../etc/x.jpg", "x.jpg"},
               {"..\\..\\x.bmp", "x.bmp"},
               {"/abs/path/p.jpeg", "p.jpeg"},
               {"C:\\pics\\", ""},
               {"..", ""},
               {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(ProposedPictureFileName(c.stored), c.proposed) << c.stored;
}

TEST(GoodsPictures, ThumbnailAndPreviewGeometry) {
  // The long side runs from 8 to 71, the short one is centred in the 64-pixel box.
  EXPECT_EQ(ThumbnailPictureRect(QSize(100, 200)), QRect(QPoint(24, 8), QSize(32, 63)));
  EXPECT_EQ(ThumbnailPictureRect(QSize(200, 100)), QRect(QPoint(8, 24), QSize(63, 32)));
  EXPECT_EQ(ThumbnailPictureRect(QSize(50, 50)), QRect(QPoint(8, 8), QSize(64, 63)));
  EXPECT_TRUE(ThumbnailPictureRect(QSize()).isNull());

  // A small picture at its own size, centred; a large one scaled to the area's smaller side.
  EXPECT_EQ(PreviewRect(QSize(100, 50), QSize(400, 300)), QRect(150, 125, 100, 50));
  EXPECT_EQ(PreviewRect(QSize(400, 300), QSize(400, 300)), QRect(0, 0, 400, 300));
  EXPECT_EQ(PreviewRect(QSize(300, 600), QSize(400, 300)), QRect(125, 0, 150, 300));
  EXPECT_EQ(PreviewRect(QSize(800, 200), QSize(400, 300)), QRect(50, 112, 300, 75));

  // The tile: grey face, raised frame, the picture inside its sunken frame.
  const QImage tile = DrawThumbnail(TestImage(100, 200));
  ASSERT_EQ(tile.size(), QSize(80, 80));
  EXPECT_EQ(tile.pixelColor(40, 75), QColor(224, 223, 227));
  EXPECT_EQ(tile.pixelColor(0, 0), QColor(Qt::white));
  EXPECT_EQ(tile.pixelColor(78, 78), QColor(0x80, 0x80, 0x80));
  EXPECT_EQ(tile.pixelColor(23, 40), QColor(0x80, 0x80, 0x80));  // sunken: dark on the left
  EXPECT_EQ(tile.pixelColor(56, 40), QColor(Qt::white));         // light on the right
  EXPECT_EQ(tile.pixelColor(20, 40), QColor(224, 223, 227));
  EXPECT_EQ(tile.pixelColor(50, 60), QColor(Qt::red));
  EXPECT_EQ(DrawThumbnail(QImage()).pixelColor(40, 40), QColor(224, 223, 227));
}
