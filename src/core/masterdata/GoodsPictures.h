#pragma once
// Pictures of goods (table TBGoodsPicture): picture files (bitmap, JPEG, and any other format the
// program can read, PNG among them) stored byte for byte and written back unchanged, their
// decoding, and the drawing of the editor's thumbnails and preview.

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVector>

// Values of TBGoodsPicture.PicType. ptOther: any other format, decoded by its content.
enum TPictureType : int { ptBitmap = 1, ptJpeg = 2, ptOther = 3 };

struct GoodsPicture {
  int picId = 0;
  int goodsId = 0;
  QString title;
  QString fileName;
  QString fileExt;
  int picType = 0;
  QByteArray bytes;
  QString remark;
};

// The type stored for a file extension (with its dot, any case): 1 for ".bmp", 2 for ".jpg" and
// ".jpeg", 0 for any other.
int PictureTypeOfExtension(const QString& extension);

// The pictures of a goods in the order of entry, bytes included.
QVector<GoodsPicture> LoadGoodsPictures(int goodsId);
// One picture; raises VarloError when there is none.
GoodsPicture LoadGoodsPicture(int picId);

// Stores the file as a picture of the goods: Title and FileName the file's name without folder,
// FileExt its extension in lower case, PicType by the extension (ptOther for any extension but
// ".bmp", ".jpg" and ".jpeg"), the bytes unchanged. Returns the new PicID. A file that cannot be
// read or holds no picture the program can read raises VarloError naming it, and stores nothing.
int AddPictureFromFile(int goodsId, const QString& path);
// The file chooser's filters for pictures: every format the program reads, then all files.
QStringList PictureFileFilters();
void DeleteGoodsPicture(int picId);
// Writes the stored bytes, unchanged, to the file; raises VarloError when it cannot.
void SavePictureToFile(int picId, const QString& path);
// The name proposed when a picture is saved: the stored file name without any folder part ("/" or
// "\"), so a stored name cannot steer where the file goes; empty when nothing is left.
QString ProposedPictureFileName(const QString& storedFileName);

// Decodes stored bytes, as JPEG for PicType 2 and as a bitmap for PicType 1, then by their content;
// a null image when they hold no picture.
QImage DecodePicture(const QByteArray& bytes, int picType);

// ---- Drawing ----
inline constexpr int ThumbnailSize = 80;
// Where a picture is drawn on its thumbnail tile: the long side from 8 to 71, the short side scaled
// to match (a 64-pixel box, centred). A 100x200 picture gives x 24..56, y 8..71.
QRect ThumbnailPictureRect(const QSize& picture);
// The 80x80 tile: a raised frame on the grey face, the picture in a sunken frame. A null picture
// gives the empty tile.
QImage DrawThumbnail(const QImage& picture);
// Where the preview shows a picture in an area: at its own size when it fits, else scaled so that
// its long side is the area's smaller side; centred.
QRect PreviewRect(const QSize& picture, const QSize& area);
