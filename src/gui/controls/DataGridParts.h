#pragma once
// The pieces a DataGrid is built of. Only DataGrid uses them.

#include <QFont>
#include <QHash>
#include <QListWidget>
#include <QStaticText>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVector>
#include <QWidget>
#include <functional>

#include "gui/controls/DataGrid.h"

class DataGrid;
class GridColumn;

namespace gridparts {

// Mime type of a column dragged out of the column chooser; the data is the field name.
inline constexpr const char* ColumnMimeType = "application/x-varlo-grid-column";

class GridTreeView;

// The texts of a view's cells laid out once (elided to the cell) and drawn again as they are while
// the font and the column's width stay: shaping every cell's text on every paint was most of a
// list's painting.
class CellTextCache {
 public:
  const QStaticText& Text(const QString& text, const QFont& font, int width, Qt::TextElideMode mode);

 private:
  struct Key {
    QString text;
    int width = 0;
    int mode = 0;
    bool operator==(const Key& other) const = default;
  };
  friend size_t qHash(const Key& key, size_t seed) { return qHashMulti(seed, key.text, key.width, key.mode); }
  QHash<Key, QStaticText> texts_;
  QFont font_;
};

// Shows values through their column's format and alignment, check columns as check boxes, rows in
// the grid's row colours; edits the cells of editable columns (Enter and Tab commit and go on to
// the next editable cell, Esc restores, Up and Down commit and change the record).
class GridItemDelegate : public QStyledItemDelegate {
 public:
  GridItemDelegate(DataGrid* grid, QObject* parent);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  // Writes the editor's value once, and only when it differs from the cell's.
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
  bool eventFilter(QObject* object, QEvent* event) override;

 private:
  // Commits and closes the editor, then goes on as the key asks.
  void CommitAndMove(QWidget* editor, int cellStep, int rowStep);
  // A cell with a text only (no check box, picture, focus or editor), as the style draws it.
  static bool IsPlainCell(const QStyleOptionViewItem& option);
  void PaintPlainCell(QPainter* painter, const QStyleOptionViewItem& option, QStyle* style) const;

  DataGrid* grid_;
  const GridTreeView* view_;
  mutable CellTextCache texts_;
};

// One side of the grid (the scrolling part, or the frozen band). Group rows are drawn across the
// whole row in the group colour.
class GridTreeView : public QTreeView {
 public:
  GridTreeView(DataGrid* grid, QWidget* parent);

  // The side that draws the tree (arrows, indentation, group captions).
  void SetDrawsTree(bool on);
  bool DrawsTree() const { return drawsTree_; }
  // On the side without the tree: the side whose group captions this one continues.
  void SetTreeSide(const GridTreeView* side) { treeSide_ = side; }
  // Where the caption of a group row starts, in viewport coordinates.
  int GroupTextX(const QModelIndex& index) const;
  void SetGroupRowColor(const QColor& color) { groupRowColor_ = color; }
  // Room kept free below the rows (matches the other side's scroll bar).
  void SetBottomMargin(int margin) { setViewportMargins(0, 0, 0, margin); }
  // Lays the rows out again (row heights are measured on the sections shown).
  void Relayout() { scheduleDelayedItemsLayout(); }
  // Width of the sections shown plus the frame.
  int ContentWidth() const;

  using QTreeView::edit;
  bool Editing() const { return state() == QAbstractItemView::EditingState; }
  // While a record's row is drawn: its model row and the colours the window gives it (its
  // background is then filled once for the row); -1 otherwise.
  int PaintedRow() const { return paintedRow_; }
  const GridRowColors& PaintedRowColors() const { return paintedColors_; }
  // Once records are shown, a layout loads no more of them: scrolling down to the end does.
  void doItemsLayout() override;

 protected:
  // Only the grid's editable cells are edited (the delegate's events included).
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
  // Enter on an editable cell goes on to the next editable cell (elsewhere it activates the record).
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void drawRow(QPainter* painter, const QStyleOptionViewItem& options, const QModelIndex& index) const override;
  void startDrag(Qt::DropActions supportedActions) override;
  // Scrolling sideways to the last column loads no records.
  void horizontalScrollbarValueChanged(int value) override;
  // The keys reach every record, not only those loaded: Down and Page Down near the last record
  // loaded read the next chunk, End reads them all.
  QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;

 private:
  // Runs the view's own work without letting it load records (once some are shown, for a layout).
  void WithoutFetching(bool hold, const std::function<void()>& work);
  void DrawGroupText(QPainter* painter, const QRect& row, const QModelIndex& index, int x, bool selected) const;

  DataGrid* grid_;
  mutable int paintedRow_ = -1;
  mutable GridRowColors paintedColors_;
  // The right edges of the sections shown, worked out once per paint.
  quint64 paints_ = 0;
  mutable quint64 edgesPaint_ = ~quint64(0);
  mutable QVector<int> sectionEdges_;
  const GridTreeView* treeSide_ = nullptr;
  bool drawsTree_ = true;
  QColor groupRowColor_;
};

// Row of footer cells below one side, aligned with that side's header sections.
class GridFooter : public QWidget {
 public:
  GridFooter(DataGrid* grid, GridTreeView* view, QWidget* parent);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  DataGrid* grid_;
  GridTreeView* view_;
};

// The strip above the headers that holds the grouped columns as buttons, outermost first.
class GroupPanel : public QWidget {
 public:
  explicit GroupPanel(DataGrid* grid, QWidget* parent);
  QSize sizeHint() const override;
  // The grouped column whose button lies under the point; null when none.
  GridColumn* ColumnAt(const QPoint& pos) const;
  QRect ButtonRect(int level) const;
  void SetPanelColor(const QColor& color);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  DataGrid* grid_;
  QColor color_;
};

// Caption strip of a band, shown above the headers while the grid has a frozen band.
class BandHeader : public QWidget {
 public:
  BandHeader(const QString& caption, QWidget* parent);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString caption_;
};

// The window listing hidden columns; a column dragged from it onto a header is shown again there.
class ColumnChooser : public QWidget {
 public:
  explicit ColumnChooser(QWidget* parent);
  void SetColumns(const QList<GridColumn*>& hidden);
  QListWidget* List() const { return list_; }
  std::function<void()> onClosed;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QListWidget* list_;
};

}  // namespace gridparts
