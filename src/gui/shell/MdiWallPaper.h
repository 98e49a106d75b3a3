#pragma once
// The client area of the main window: the MDI area that draws a wallpaper behind its child windows.

#include <QImage>
#include <QMdiArea>

class TMDIWallPaper : public QMdiArea {
  Q_OBJECT
 public:
  // Placement of the picture; the numbers are those of the ini value BackGroundMode.
  enum Mode { Center = 0, Tile = 1, Stretch = 2, TopLeft = 3 };

  explicit TMDIWallPaper(QWidget* parent = nullptr);

  Mode WallpaperMode() const { return mode_; }
  void SetWallpaperMode(Mode mode);
  const QImage& Picture() const { return picture_; }
  void SetPicture(const QImage& picture);
  void ClearPicture();

  // Side by side: every window as a full-height column (vertical), or one above the other as
  // full-width rows (horizontal).
  void TileHorizontally();
  void TileVertically();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // Windows side by side along the direction, each filling the other one.
  void TileAlong(Qt::Orientation along);

  QImage picture_;
  Mode mode_ = Stretch;
};
