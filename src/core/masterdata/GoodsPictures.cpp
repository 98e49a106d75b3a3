/*
 * Stores, reads, decodes and draws goods pictures kept as blobs in TBGoodsPicture. Both loaders
 * select PictureColumns and read it with ReadPicture, so every GoodsPicture is filled the same
 * way. AddPictureFromFile decodes the file with DecodePicture before inserting it. DecodePicture
 * tries the format of the stored type first and falls back to detecting it from the content. The
 * thumbnail and preview functions only compute rectangles and paint, without touching the
 * database.
 */
#include "core/masterdata/GoodsPictures.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QSaveFile>

#include "core/base/Storage.h"

namespace {

GoodsPicture ReadPicture(const QSqlQuery& query) {
  GoodsPicture picture;
  // The indexes follow the order of PictureColumns, so the two must change together.
  picture.picId = query.value(0).toInt();
  picture.goodsId = query.value(1).toInt();
  picture.title = query.value(2).toString();
  picture.fileName = query.value(3).toString();
  picture.fileExt = query.value(4).toString();
  picture.picType = query.value(5).toInt();
  picture.bytes = query.value(6).toByteArray();
  picture.remark = query.value(7).toString();
  return picture;
}

constexpr const char* PictureColumns = "PicID, GoodsID, Title, FileName, FileExt, PicType, Picture, Remark";

QImage DecodeAs(const QByteArray& bytes, const char* format) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format);
  // With a named format the reader does not guess from the content. With nullptr it detects the
  // format from the bytes.
  reader.setDecideFormatFromContent(format == nullptr);
  return reader.read();
}

// A frame one pixel wide along the edges of the rectangle: light on the top and left edges, dark on
// the bottom and right ones (swapped for a sunken frame).
void DrawFrame(QPainter& painter, const QRect& rect, const QColor& topLeft, const QColor& bottomRight) {
  painter.setPen(topLeft);
  painter.drawLine(rect.topLeft(), rect.topRight());
  painter.drawLine(rect.topLeft(), rect.bottomLeft());
  painter.setPen(bottomRight);
  painter.drawLine(rect.bottomLeft(), rect.bottomRight());
  painter.drawLine(rect.topRight(), rect.bottomRight());
}

}  // namespace

int PictureTypeOfExtension(const QString& extension) {
  // The test ignores case but expects the leading dot: ".JPEG" gives ptJpeg, while "jpg" gives 0.
  const QString ext = extension.toLower();
  if (ext == QLatin1String(".bmp")) return ptBitmap;
  if (ext == QLatin1String(".jpg") || ext == QLatin1String(".jpeg")) return ptJpeg;
  return 0;
}

QVector<GoodsPicture> LoadGoodsPictures(int goodsId) {
  QVector<GoodsPicture> pictures;
  QSqlQuery query = ExecSql(
      QStringLiteral("SELECT %1 FROM TBGoodsPicture WHERE GoodsID = ? ORDER BY PicID").arg(QLatin1String(PictureColumns)), {goodsId});
  while (query.next()) pictures.append(ReadPicture(query));
  return pictures;
}

GoodsPicture LoadGoodsPicture(int picId) {
  QSqlQuery query =
      ExecSql(QStringLiteral("SELECT %1 FROM TBGoodsPicture WHERE PicID = ?").arg(QLatin1String(PictureColumns)), {picId});
  if (!query.next()) throw VarloError(QStringLiteral("该图片已不存在!"));
  return ReadPicture(query);
}

int AddPictureFromFile(int goodsId, const QString& path) {
  const QFileInfo info(path);
  // "Photo.JPG" gives ".jpg". A file with no suffix gives empty text, which maps to 0 and so to
  // ptOther.
  const QString ext = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix().toLower();
  const int byExtension = PictureTypeOfExtension(ext);
  // Unknown extensions are stored as ptOther and left to content detection when decoded.
  const int type = byExtension == 0 ? ptOther : byExtension;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw VarloError(QStringLiteral("无法读取文件 %1: %2").arg(path, file.errorString()));
  const QByteArray bytes = file.readAll();
  // A file that holds no picture would be stored as a row that can never be shown.
  if (DecodePicture(bytes, type).isNull())
    throw VarloError(QStringLiteral("文件 %1 不是有效的图片，或者是本程序无法读取的图片格式!").arg(info.fileName()));
  // The transaction opens only after the file has been read and decoded, so an unreadable or
  // undecodable file writes nothing.
  TransactionGuard guard;
  QSqlQuery insert = ExecSql(QStringLiteral("INSERT INTO TBGoodsPicture (GoodsID, Title, FileName, FileExt, PicType, Picture) "
                                            "VALUES (?, ?, ?, ?, ?, ?)"),
                             {goodsId, info.fileName(), info.fileName(), ext, type, bytes});
  // The new key is read from the insert query before the commit.
  const int picId = insert.lastInsertId().toInt();
  guard.CommitOrThrow();
  return picId;
}

QStringList PictureFileFilters() {
  QStringList patterns;
  for (const QByteArray& format : QImageReader::supportedImageFormats()) {
    const QString suffix = QString::fromLatin1(format);
    // Each format gives a lower-case and an upper-case pattern, for example "*.png *.PNG".
    // Duplicates are then removed.
    patterns << QStringLiteral("*.") + suffix.toLower() << QStringLiteral("*.") + suffix.toUpper();
  }
  patterns.removeDuplicates();
  return {QStringLiteral("图片文件 (%1)").arg(patterns.join(QLatin1Char(' '))), QStringLiteral("所有文件 (*)")};
}

void DeleteGoodsPicture(int picId) {
  TransactionGuard guard;
  // A key that matches no row deletes nothing and raises no error.
  ExecSql(QStringLiteral("DELETE FROM TBGoodsPicture WHERE PicID = ?"), {picId});
  guard.CommitOrThrow();
}

void SavePictureToFile(int picId, const QString& path) {
  // A picture that no longer exists raises before the target file is opened.
  const GoodsPicture picture = LoadGoodsPicture(picId);
  QSaveFile file(path);
  // QSaveFile replaces the target only on commit, so a failed write leaves an existing file
  // unchanged.
  if (!file.open(QIODevice::WriteOnly) || file.write(picture.bytes) != picture.bytes.size() || !file.commit())
    throw VarloError(QStringLiteral("无法写入文件 %1: %2").arg(path, file.errorString()));
}

QString ProposedPictureFileName(const QString& storedFileName) {
  QString name = storedFileName;
  // Both separators are handled: "C:\pics/a.jpg" cuts at the "/" and gives "a.jpg".
  const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
  if (cut >= 0) name = name.mid(cut + 1);
  name = name.trimmed();
  // "." and ".." name directories, so no name is proposed for them.
  if (name == QLatin1String(".") || name == QLatin1String("..")) return QString();
  return name;
}

QImage DecodePicture(const QByteArray& bytes, int picType) {
  // Empty bytes give a null image without creating a reader.
  if (bytes.isEmpty()) return QImage();
  const char* format = picType == ptJpeg ? "jpeg" : picType == ptBitmap ? "bmp" : nullptr;
  QImage image = format ? DecodeAs(bytes, format) : QImage();
  // Bytes stored as ptJpeg that hold another format fail the first attempt and are then decoded by
  // content.
  if (image.isNull()) image = DecodeAs(bytes, nullptr);
  return image;
}

QRect ThumbnailPictureRect(const QSize& picture) {
  const int w = picture.width();
  const int h = picture.height();
  // A degenerate size gives a null rectangle, which DrawThumbnail's isValid test skips.
  if (w <= 0 || h <= 0) return QRect();
  constexpr int box = 64;
  constexpr int start = 8;
  constexpr int longSide = 63;  // from 8 to 71
  // The long side is 63 and the short side is scaled against 64. A 200×100 picture gives height
  // 100*64/200 = 32 and the rectangle (8, 24, 63, 32). A 100×200 picture gives (24, 8, 32, 63).
  if (h >= w) {
    const int width = w * box / h;
    return QRect(start + (box - width) / 2, start, width, longSide);
  }
  const int height = h * box / w;
  return QRect(start, start + (box - height) / 2, longSide, height);
}

QImage DrawThumbnail(const QImage& picture) {
  QImage tile(ThumbnailSize, ThumbnailSize, QImage::Format_RGB32);
  tile.fill(QColor(224, 223, 227));
  QPainter painter(&tile);
  const QColor white(255, 255, 255);
  const QColor grey(0x80, 0x80, 0x80);
  // The outer frame is raised (white at top and left). The picture's frame, one pixel outside its
  // rectangle, is sunken.
  DrawFrame(painter, QRect(0, 0, 79, 79), white, grey);
  const QRect target = ThumbnailPictureRect(picture.size());
  // A null picture leaves only the framed background.
  if (!picture.isNull() && target.isValid()) {
    DrawFrame(painter, target.adjusted(-1, -1, 1, 1), grey, white);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, picture);
  }
  // The painter is ended before the tile is returned.
  painter.end();
  return tile;
}

QRect PreviewRect(const QSize& picture, const QSize& area) {
  int w = picture.width();
  int h = picture.height();
  if (w <= 0 || h <= 0) return QRect();
  // Pictures are only ever shrunk, never enlarged. The longer side is scaled to the area's shorter
  // side. An 800×600 picture in 400×300 has s = 300 and h = 600*300/800 = 225, giving (50, 37,
  // 300, 225). A 100×50 picture is only centred, at (150, 125).
  if (w > area.width() || h > area.height()) {
    const int s = std::min(area.width(), area.height());
    if (h >= w) {
      w = w * s / h;
      h = s;
    } else {
      h = h * s / w;
      w = s;
    }
  }
  return QRect((area.width() - w) / 2, (area.height() - h) / 2, w, h);
}
