#include "gui/controls/DataGridParts.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QVBoxLayout>

#include "core/controls/GridDataModel.h"
#include "core/controls/GridGroupModel.h"
#include "gui/controls/DataGrid.h"

namespace gridparts {

namespace {

Qt::Alignment ToQt(GridAlignment alignment) {
  switch (alignment) {
    case GridAlignment::Left: return Qt::AlignLeft | Qt::AlignVCenter;
    case GridAlignment::Right: return Qt::AlignRight | Qt::AlignVCenter;
    case GridAlignment::Center: return Qt::AlignHCenter | Qt::AlignVCenter;
  }
  return Qt::AlignLeft | Qt::AlignVCenter;
}

// The list of the chooser: drags carry the field name.
class ChooserList : public QListWidget {
 public:
  using QListWidget::QListWidget;

 protected:
  QStringList mimeTypes() const override { return {QString::fromLatin1(ColumnMimeType)}; }
  QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override {
    if (items.isEmpty()) return nullptr;
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(ColumnMimeType), items.first()->data(Qt::UserRole).toString().toUtf8());
    return data;
  }
};

}  // namespace

// ---- GridItemDelegate ----

GridItemDelegate::GridItemDelegate(DataGrid* grid, QObject* parent) : QStyledItemDelegate(parent), grid_(grid) {}

void GridItemDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  const GridColumn* column = grid_->ColumnOfModel(index.column());
  if (!column) return;
  const QVariant value = index.data(Qt::DisplayRole);
  if (column->Kind() == GridColumnKind::Check) {
    option->features |= QStyleOptionViewItem::HasCheckIndicator;
    option->checkState = value.toString() == column->CheckedValue() ? Qt::Checked : Qt::Unchecked;
    option->text.clear();
  } else {
    option->text = FormatCellValue(value, column->Format());
  }
  option->displayAlignment = ToQt(column->Alignment());
}

// ---- GridTreeView ----

GridTreeView::GridTreeView(DataGrid* grid, QWidget* parent) : QTreeView(parent), grid_(grid) {
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setRootIsDecorated(false);
  setSortingEnabled(false);
  setItemDelegate(new GridItemDelegate(grid, this));
  header()->setSectionsMovable(true);
  header()->setSectionsClickable(true);
  header()->setStretchLastSection(false);
  header()->setHighlightSections(false);
  header()->setDefaultAlignment(Qt::AlignCenter);
  header()->setMinimumSectionSize(8);
}

void GridTreeView::SetDrawsTree(bool on) {
  drawsTree_ = on;
  setIndentation(on ? 16 : 0);
}

int GridTreeView::ContentWidth() const {
  int width = 0;
  for (int i = 0; i < header()->count(); ++i)
    if (!header()->isSectionHidden(i)) width += header()->sectionSize(i);
  return width + 2 * frameWidth();
}

void GridTreeView::drawRow(QPainter* painter, const QStyleOptionViewItem& options, const QModelIndex& index) const {
  const QColor lines = palette().color(QPalette::Midlight);
  if (!index.data(GridGroupModel::IsGroupRole).toBool()) {
    QTreeView::drawRow(painter, options, index);
    // Cell borders, as list grids show them.
    painter->save();
    painter->setPen(lines);
    const int bottom = options.rect.bottom();
    painter->drawLine(0, bottom, viewport()->width(), bottom);
    for (int v = 0; v < header()->count(); ++v) {
      const int logical = header()->logicalIndex(v);
      if (header()->isSectionHidden(logical)) continue;
      const int right = columnViewportPosition(logical) + header()->sectionSize(logical) - 1;
      painter->drawLine(right, options.rect.top(), right, bottom);
    }
    painter->restore();
    return;
  }

  const QRect row(0, options.rect.y(), viewport()->width(), options.rect.height());
  const bool selected = selectionModel() && selectionModel()->isSelected(index);
  QColor fill = groupRowColor_.isValid() ? groupRowColor_ : palette().color(QPalette::Button);
  if (selected) fill = palette().color(QPalette::Highlight);
  painter->fillRect(row, fill);
  painter->save();
  painter->setPen(lines);
  painter->drawLine(row.left(), row.bottom(), row.right(), row.bottom());
  painter->restore();
  if (drawsTree_) {
    const int level = index.data(GridGroupModel::GroupLevelRole).toInt();
    const QRect branches(GroupTextX(index) - 4 - indentation() * (level + 1), row.y(), indentation() * (level + 1),
                         row.height());
    drawBranches(painter, branches, index);
    DrawGroupText(painter, row, index, GroupTextX(index), selected);
  } else if (treeSide_) {
    // The caption runs on from the frozen side, as if the row were one.
    const int shift = treeSide_->viewport()->mapTo(grid_, QPoint()).x() - viewport()->mapTo(grid_, QPoint()).x();
    DrawGroupText(painter, row, index, treeSide_->GroupTextX(index) + shift, selected);
  }
}

int GridTreeView::GroupTextX(const QModelIndex& index) const {
  const int level = index.data(GridGroupModel::GroupLevelRole).toInt();
  int treeLogical = treePosition();
  if (treeLogical < 0) treeLogical = header()->logicalIndex(0);
  return columnViewportPosition(treeLogical) + indentation() * (level + 1) + 4;
}

void GridTreeView::DrawGroupText(QPainter* painter, const QRect& row, const QModelIndex& index, int x,
                                 bool selected) const {
  const int column = index.data(GridGroupModel::GroupColumnRole).toInt();
  const GridColumn* groupColumn = grid_->ColumnOfModel(column);
  const QVariant value = index.data(GridGroupModel::GroupValueRole);
  QString text = groupColumn ? groupColumn->Caption() + QStringLiteral(" : ") : QString();
  text += FormatCellValue(value, groupColumn ? groupColumn->Format() : DisplayFormat());
  painter->save();
  painter->setClipRect(row);
  painter->setPen(palette().color(selected ? QPalette::HighlightedText : QPalette::Text));
  painter->drawText(QRect(x, row.y(), 4000, row.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
  painter->restore();
}

// ---- GridFooter ----

GridFooter::GridFooter(DataGrid* grid, GridTreeView* view, QWidget* parent) : QWidget(parent), grid_(grid), view_(view) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  auto repaint = [this]() { update(); };
  QObject::connect(view->header(), &QHeaderView::sectionResized, this, repaint);
  QObject::connect(view->header(), &QHeaderView::sectionMoved, this, repaint);
  QObject::connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
}

QSize GridFooter::sizeHint() const { return {100, fontMetrics().height() + 8}; }

void GridFooter::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Window));
  const QHeaderView* header = view_->header();
  const int offset = view_->viewport()->geometry().x();
  p.setClipRect(offset, 0, view_->viewport()->width(), height());
  for (int v = 0; v < header->count(); ++v) {
    const int logical = header->logicalIndex(v);
    if (header->isSectionHidden(logical)) continue;
    const GridColumn* column = grid_->ColumnOfModel(logical);
    if (!column) continue;
    const QString text = grid_->FooterText(column->FieldName());
    if (text.isEmpty()) continue;
    const QRect cell(offset + header->sectionViewportPosition(logical) + 1, 2, header->sectionSize(logical) - 2,
                     height() - 4);
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(cell.adjusted(0, 0, -1, -1));
    p.setPen(palette().color(QPalette::WindowText));
    Qt::Alignment align = Qt::AlignVCenter;
    switch (column->Alignment()) {
      case GridAlignment::Left: align |= Qt::AlignLeft; break;
      case GridAlignment::Right: align |= Qt::AlignRight; break;
      case GridAlignment::Center: align |= Qt::AlignHCenter; break;
    }
    p.drawText(cell.adjusted(3, 0, -3, 0), align, text);
  }
}

// ---- GroupPanel ----

GroupPanel::GroupPanel(DataGrid* grid, QWidget* parent) : QWidget(parent), grid_(grid) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize GroupPanel::sizeHint() const { return {100, fontMetrics().height() * 2 + 14}; }

void GroupPanel::SetPanelColor(const QColor& color) {
  color_ = color;
  update();
}

QRect GroupPanel::ButtonRect(int level) const {
  const QStringList fields = grid_->GroupFields();
  int x = 8;
  const int h = fontMetrics().height() + 8;
  for (int i = 0; i < fields.size(); ++i) {
    const GridColumn* column = grid_->Column(fields[i]);
    const int w = fontMetrics().horizontalAdvance(column ? column->Caption() : fields[i]) + 34;
    // Each level a little lower than the one before, as nested levels read.
    const QRect r(x, 4 + (i % 2) * (h / 2), w, h);
    if (i == level) return r;
    x += w + 10;
  }
  return {};
}

GridColumn* GroupPanel::ColumnAt(const QPoint& pos) const {
  const QStringList fields = grid_->GroupFields();
  for (int i = 0; i < fields.size(); ++i)
    if (ButtonRect(i).contains(pos)) return grid_->Column(fields[i]);
  return nullptr;
}

void GroupPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), color_.isValid() ? color_ : palette().color(QPalette::Dark));
  const QStringList fields = grid_->GroupFields();
  for (int i = 0; i < fields.size(); ++i) {
    const GridColumn* column = grid_->Column(fields[i]);
    if (!column) continue;
    const QRect r = ButtonRect(i);
    if (i > 0) {
      const QRect before = ButtonRect(i - 1);
      p.setPen(palette().color(QPalette::WindowText));
      p.drawLine(before.right() + 1, before.bottom() - 3, r.left() - 1, before.bottom() - 3);
    }
    // A raised button with the caption and the sort direction of the level.
    p.fillRect(r, palette().color(QPalette::Button));
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(palette().color(QPalette::Dark));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    p.setPen(palette().color(QPalette::ButtonText));
    p.drawText(r.adjusted(6, 0, -20, 0), Qt::AlignLeft | Qt::AlignVCenter, column->Caption());
    const bool down = column->SortOrder() == Qt::DescendingOrder;
    const int cx = r.right() - 11;
    const int cy = r.center().y();
    QPolygon arrow;
    if (down) {
      arrow << QPoint(cx - 4, cy - 2) << QPoint(cx + 4, cy - 2) << QPoint(cx, cy + 3);
    } else {
      arrow << QPoint(cx - 4, cy + 2) << QPoint(cx + 4, cy + 2) << QPoint(cx, cy - 3);
    }
    p.setBrush(palette().color(QPalette::ButtonText));
    p.drawPolygon(arrow);
    p.setBrush(Qt::NoBrush);
  }
}

// ---- BandHeader ----

BandHeader::BandHeader(const QString& caption, QWidget* parent) : QWidget(parent), caption_(caption) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize BandHeader::sizeHint() const { return {20, fontMetrics().height() + 6}; }

void BandHeader::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QStyleOptionHeader option;
  option.initFrom(this);
  option.rect = rect();
  option.text = caption_;
  option.textAlignment = Qt::AlignCenter;
  option.position = QStyleOptionHeader::OnlyOneSection;
  style()->drawControl(QStyle::CE_Header, &option, &p, this);
}

// ---- ColumnChooser ----

ColumnChooser::ColumnChooser(QWidget* parent) : QWidget(parent, Qt::Tool) {
  setObjectName(QStringLiteral("ColumnChooser"));
  setWindowTitle(QStringLiteral("字段列表(拖动字段到列表头恢复字段)"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  list_ = new ChooserList(this);
  list_->setObjectName(QStringLiteral("ColumnChooserList"));
  list_->setDragEnabled(true);
  list_->setDragDropMode(QAbstractItemView::DragOnly);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  layout->addWidget(list_);
  resize(220, 260);
}

void ColumnChooser::SetColumns(const QList<GridColumn*>& hidden) {
  list_->clear();
  for (const GridColumn* column : hidden) {
    auto* item = new QListWidgetItem(column->Caption().isEmpty() ? column->FieldName() : column->Caption(), list_);
    item->setData(Qt::UserRole, column->FieldName());
  }
}

void ColumnChooser::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  if (onClosed) onClosed();
}

}  // namespace gridparts
