/*
 * Builds the parts of a data grid: a delegate that formats, paints and edits cells, a tree view
 * for record and group rows, a footer of per-column texts, a panel of group-level buttons, a band
 * caption and a tool window listing hidden columns. Each part asks the DataGrid for its columns
 * (ColumnOfModel), for which cells are editable, for row colours and, through its group model, for
 * the source row behind a view row. While GridTreeView::drawRow draws a record row, it sets
 * paintedRow_ and paintedColors_. The delegate's initStyleOption reads them, so a row's colours
 * are fetched once rather than once per cell. Editors remember their cell in a property, so their
 * key handling can commit and ask the grid to move on. The footer repaints whenever the header or
 * horizontal scroll changes, and the chooser's drags carry a field name under ColumnMimeType.
 */
#include "gui/controls/DataGridParts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPersistentModelIndex>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStyleOptionHeader>
#include <QVBoxLayout>
#include <algorithm>

#include "core/base/Storage.h"
#include "core/controls/GridDataModel.h"
#include "core/controls/GridGroupModel.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/MyDBDateTimeEdit.h"
#include "gui/controls/StyleEdit.h"

namespace gridparts {

namespace {

// Maps the grid's alignment to Qt flags, always centred vertically; a value outside the three
// cases falls back to left.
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
  // Only the column MIME type is offered, and mimeData carries just the first item's field name
  // (its UserRole data) as UTF-8, returning null when there are no items.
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

namespace {

// Dynamic property that createEditor puts on each editor, holding a QPersistentModelIndex of its
// cell; eventFilter treats only widgets carrying it as grid editors, and CommitAndMove reads it to
// know where to go next.
constexpr const char* EditorCellProperty = "gridCell";

// A stored number as the number editor shows it: empty for none, else its shortest text.
QString NumberText(const QVariant& value) {
  // Null, invalid or empty-text values give an empty editor; a non-numeric text is shown as it is;
  // numbers get up to 15 significant digits, so 2.5 shows "2.5", 1e20 shows "1e+20" and 0.1+0.2
  // shows "0.3".
  if (value.isNull() || !value.isValid() || value.toString().isEmpty()) return QString();
  bool ok = false;
  const double number = value.toDouble(&ok);
  return ok ? QString::number(number, 'g', 15) : value.toString();
}

// Null, invalid and empty-string values all count as "no value" and equal each other; two values
// IsNumberValue accepts compare as doubles, so 2 and 2.0 match; anything else compares as text.
// setModelData uses this to skip writes that change nothing.
bool SameCellValue(const QVariant& a, const QVariant& b) {
  const bool aNull = a.isNull() || !a.isValid() || (a.typeId() == QMetaType::QString && a.toString().isEmpty());
  const bool bNull = b.isNull() || !b.isValid() || (b.typeId() == QMetaType::QString && b.toString().isEmpty());
  if (aNull || bNull) return aNull == bNull;
  if (IsNumberValue(a) && IsNumberValue(b)) return a.toDouble() == b.toDouble();
  return a.toString() == b.toString();
}

}  // namespace

// Caches elided, prepared static texts keyed by text, width and elide mode; the font is not in the
// key, so a font change drops the whole cache. The returned reference lives in the hash, so
// callers use it before calling again, since a later insert or clear can drop it.
const QStaticText& CellTextCache::Text(const QString& text, const QFont& font, int width, Qt::TextElideMode mode) {
  if (font != font_) {
    texts_.clear();
    font_ = font;
  }
  const Key key{text, width, int(mode)};
  auto found = texts_.constFind(key);
  if (found != texts_.cend()) return *found;
  // Past 4096 entries the cache is emptied at once rather than evicted entry by entry, and refills
  // from the texts painted next.
  if (texts_.size() > 4096) texts_.clear();  // the texts of a few screens
  // The text is elided to the width first, so the stored layout is exactly what fits; prepare lays
  // it out for an identity transform.
  QStaticText laidOut(QFontMetrics(font).elidedText(text, mode, width));
  laidOut.setTextFormat(Qt::PlainText);
  laidOut.prepare(QTransform(), font);
  return *texts_.insert(key, laidOut);
}

// view_ is the parent cast to GridTreeView; when the parent is some other widget it is null, and
// initStyleOption then fetches row colours for every cell.
GridItemDelegate::GridItemDelegate(DataGrid* grid, QObject* parent)
    : QStyledItemDelegate(parent), grid_(grid), view_(dynamic_cast<const GridTreeView*>(parent)) {}

// Picks the cell's text in this order: a check indicator with no text for check columns, the
// matching pick-list text, a valid date in DbDateFormat for date columns, and otherwise
// FormatCellValue with the column's format.
void GridItemDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  const GridColumn* column = grid_->ColumnOfModel(index.column());
  if (!column) return;
  const QVariant value = index.data(Qt::DisplayRole);
  bool picked = false;
  // PickText runs only when there is a pick list; picked stays false for a value not in the list,
  // so such a value falls through to the date and format branches.
  const QString pickText = column->PickList().isEmpty() ? QString() : column->PickText(value, &picked);
  if (column->Kind() == GridColumnKind::Check) {
    option->features |= QStyleOptionViewItem::HasCheckIndicator;
    // Checked only when the displayed text equals CheckedValue exactly; a value 1 with
    // CheckedValue "1" is ticked, anything else is unticked.
    option->checkState = value.toString() == column->CheckedValue() ? Qt::Checked : Qt::Unchecked;
    option->text.clear();
  } else if (picked) {
    option->text = pickText;
  } else if (column->Kind() == GridColumnKind::Date && DbToDate(value).isValid()) {
    option->text = DbToDate(value).toString(QString::fromLatin1(DbDateFormat));
  } else {
    option->text = FormatCellValue(value, column->Format());
  }
  option->displayAlignment = ToQt(column->Alignment());
  // The column's text colour is left off selected cells so the selection's highlighted text colour
  // stays readable.
  if (column->TextColor().isValid() && !(option->state & QStyle::State_Selected))
    option->palette.setColor(QPalette::Text, column->TextColor());
  // The window's row colours; a selected row keeps the selection's. While the view draws the row
  // they are its colours, asked once, and its background is filled once for the row.
  const auto& colors = grid_->RowColors();
  // Selected cells get no row colours, and a negative source row gets none either.
  if (colors && !(option->state & QStyle::State_Selected) && grid_->Model()) {
    const int row = grid_->GroupModel()->SourceRow(index);
    // While the view draws this very row, its colours are the ones drawRow already fetched; no
    // background is set here because drawRow has filled it across the whole row.
    if (row >= 0 && view_ && view_->PaintedRow() == row) {
      if (view_->PaintedRowColors().text.isValid()) option->palette.setColor(QPalette::Text, view_->PaintedRowColors().text);
    } else if (row >= 0) {
      // Outside drawRow (or with another parent view) the callback is asked for every cell, and
      // the background goes into the option.
      const GridRowColors rowColors = colors(*grid_->Model(), row);
      if (rowColors.text.isValid()) option->palette.setColor(QPalette::Text, rowColors.text);
      if (rowColors.background.isValid()) option->backgroundBrush = rowColors.background;
    }
  }
}

// A cell takes the fast path only when it has nothing but one line of left-to-right text: no
// check, decoration, wrapping or icon, no focus and no open editor. HasDisplay is masked back out
// of the special set, so having a display does not disqualify a cell.
bool GridItemDelegate::IsPlainCell(const QStyleOptionViewItem& option) {
  const auto special = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration |
                       QStyleOptionViewItem::WrapText | QStyleOptionViewItem::HasDisplay;
  return !(option.features & special & ~QStyleOptionViewItem::HasDisplay) && option.icon.isNull() &&
         !(option.state & (QStyle::State_HasFocus | QStyle::State_Editing)) && option.direction == Qt::LeftToRight &&
         !option.text.contains(QLatin1Char('\n')) && !option.text.contains(QChar::LineSeparator);
}

void GridItemDelegate::PaintPlainCell(QPainter* painter, const QStyleOptionViewItem& option, QStyle* style) const {
  // What the style's item drawing does for a text, with the text laid out once (texts_).
  if ((option.state & QStyle::State_Selected) || option.backgroundBrush.style() != Qt::NoBrush)
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, painter, option.widget);
  if (option.text.isEmpty()) return;
  // Uses the Disabled colour group for disabled cells, Inactive when the window is not active, and
  // Normal otherwise, as the style does.
  QPalette::ColorGroup group = (option.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
  if (group == QPalette::Normal && !(option.state & QStyle::State_Active)) group = QPalette::Inactive;
  // The text keeps the focus frame's horizontal margin plus one pixel on each side.
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option.widget) + 1;
  const QRect area = option.rect.adjusted(margin, 0, -margin, 0);
  const QStaticText& text = texts_.Text(option.text, option.font, area.width(), option.textElideMode);
  const QSizeF size = text.size();
  qreal x = area.left();
  // With an area at left 10 and width 100 (right() is 109) and a 40-pixel text, right alignment
  // puts x at 109 + 1 - 40 = 70, centring puts it at 10 + 30 = 40, and left alignment keeps 10.
  if (option.displayAlignment & Qt::AlignRight) x = area.right() + 1 - size.width();
  else if (option.displayAlignment & Qt::AlignHCenter) x = area.left() + (area.width() - size.width()) / 2;
  const qreal y = area.top() + (area.height() - size.height()) / 2;
  painter->save();
  // Clipping to the cell keeps centred or right-aligned text inside the cell.
  painter->setClipRect(option.rect, Qt::IntersectClip);
  painter->setFont(option.font);
  painter->setPen(option.palette.color(group, (option.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
  painter->drawStaticText(QPointF(x, y), text);
  painter->restore();
}

// Paints the cell by the fast path or the style, then the always-visible drop-down button for
// pick-list columns, then a frame around the current editable cell.
void GridItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyleOptionViewItem cell = option;
  initStyleOption(&cell, index);
  QStyle* style = option.widget ? option.widget->style() : QApplication::style();
  if (IsPlainCell(cell))
    PaintPlainCell(painter, cell, style);
  else
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, option.widget);
  const GridColumn* pickColumn = grid_->ColumnOfModel(index.column());
  if (pickColumn && pickColumn->ButtonAlwaysVisible() && !pickColumn->PickList().isEmpty() && grid_->IsEditableCell(index)) {
    // The drop-down button at the cell's right edge, as an open editor would show it.
    const int side = qMin(option.rect.height(), 18);
    QStyleOptionButton button;
    button.rect = QRect(option.rect.right() - side + 1, option.rect.top() + (option.rect.height() - side) / 2, side, side);
    button.state = QStyle::State_Enabled | QStyle::State_Raised;
    QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_PushButtonBevel, &button, painter, option.widget);
    QStyleOption arrow;
    // The arrow is inset 4 pixels sideways and 5 up and down, so an 18-pixel button holds a 10 by
    // 8 arrow.
    arrow.rect = button.rect.adjusted(4, 5, -4, -5);
    arrow.palette = option.palette;
    arrow.state = QStyle::State_Enabled;
    style->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, painter, option.widget);
  }
  // The current cell of an editable column is framed, so the user sees where typing goes.
  const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
  // Only a view whose current index is this cell, and only when that cell is editable, gets the
  // frame.
  if (!view || view->currentIndex() != index || !grid_->IsEditableCell(index)) return;
  painter->save();
  // On a selected row the frame uses the highlighted text colour so it stands out from the
  // highlight.
  painter->setPen(option.palette.color((option.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Highlight));
  // Shrinking by one pixel at the top left and two at the bottom right keeps the one-pixel pen
  // inside the cell.
  painter->drawRect(option.rect.adjusted(1, 1, -2, -2));
  painter->restore();
}

QWidget* GridItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const {
  const GridColumn* column = grid_->ColumnOfModel(index.column());
  // Check columns get no editor because editorEvent toggles them in place, and cells the grid does
  // not allow editing get none either.
  if (!column || column->Kind() == GridColumnKind::Check || !grid_->IsEditableCell(index)) return nullptr;
  QWidget* editor = nullptr;
  // A pick list wins over the column kind, so a number or date column with a list is edited
  // through a combo box.
  if (!column->PickList().isEmpty()) {
    auto* combo = new QComboBox(parent);
    for (const GridPickItem& item : column->PickList()) combo->addItem(item.text, item.value);
    // A choice counts at once, so a command run while the list is still open sees it.
    auto* self = const_cast<GridItemDelegate*>(this);
    // This also fires when setEditorData sets the starting index; setModelData writes only a value
    // that differs from the stored one.
    connect(combo, &QComboBox::currentIndexChanged, self, [self, combo] { emit self->commitData(combo); });
    editor = combo;
  } else if (column->Kind() == GridColumnKind::Number) {
    auto* edit = new TStyleEdit(parent);
    edit->SetInputStyle(TSetInputStyles::stFloat);
    edit->setAlignment(Qt::AlignRight);
    editor = edit;
  } else if (column->Kind() == GridColumnKind::Date) {
    editor = new TMyDBDateTimeEdit(parent);
  } else {
    auto* edit = new TKtEdit(parent);
    edit->SetMaxLength(column->MaxLength());
    editor = edit;
  }
  editor->setObjectName(QStringLiteral("GridEditor"));
  // A persistent index follows the cell if rows are inserted or removed while the editor is open.
  editor->setProperty(EditorCellProperty, QVariant::fromValue(QPersistentModelIndex(index)));
  return editor;
}

void GridItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  const QVariant value = index.data(Qt::EditRole);
  if (auto* combo = qobject_cast<QComboBox*>(editor)) {
    // The combo selects the last item whose value text matches; with no match or a null value it
    // is left at -1, with no selection.
    int at = -1;
    for (int i = 0; i < combo->count() && !value.isNull(); ++i)
      if (combo->itemData(i).toString() == value.toString()) at = i;
    combo->setCurrentIndex(at);
  } else if (auto* number = qobject_cast<TStyleEdit*>(editor)) {
    number->setText(NumberText(value));
  } else if (auto* date = qobject_cast<TMyDBDateTimeEdit*>(editor)) {
    date->SetDate(DbToDate(value));
  } else if (auto* text = qobject_cast<TKtEdit*>(editor)) {
    text->SetText(value.toString());
  }
}

// Empty input becomes a null value: a combo with no selection, a blank number editor or an empty
// text editor. The date editor always writes DateToDb of its date.
void GridItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
  QVariant value;
  if (auto* combo = qobject_cast<QComboBox*>(editor)) {
    if (combo->currentIndex() >= 0) value = combo->currentData();
  } else if (auto* number = qobject_cast<TStyleEdit*>(editor)) {
    const QString text = number->text().trimmed();
    if (!text.isEmpty()) {
      bool ok = false;
      const double parsed = text.toDouble(&ok);
      // A pasted text that is no number changes nothing.
      if (!ok) return;
      value = parsed;
    }
  } else if (auto* date = qobject_cast<TMyDBDateTimeEdit*>(editor)) {
    value = DateToDb(date->Date());
  } else if (auto* text = qobject_cast<TKtEdit*>(editor)) {
    if (!text->Text().isEmpty()) value = text->Text();
  }
  if (SameCellValue(index.data(Qt::EditRole), value)) return;
  model->setData(index, value, Qt::EditRole);
}

// Toggles editable check cells on a left-button release inside the cell or on Space or Select;
// every other column, and non-editable cells, get the base handling.
bool GridItemDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) {
  const GridColumn* column = grid_->ColumnOfModel(index.column());
  if (!column || column->Kind() != GridColumnKind::Check || !grid_->IsEditableCell(index))
    return QStyledItemDelegate::editorEvent(event, model, option, index);
  bool toggle = false;
  switch (event->type()) {
    case QEvent::MouseButtonRelease: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      toggle = mouse->button() == Qt::LeftButton && option.rect.contains(mouse->position().toPoint());
      break;
    }
    case QEvent::MouseButtonDblClick: return true;  // the two clicks have ticked it twice
    case QEvent::KeyPress: {
      const int key = static_cast<QKeyEvent*>(event)->key();
      toggle = key == Qt::Key_Space || key == Qt::Key_Select;
      break;
    }
    default: break;
  }
  // Returning false lets events that toggle nothing go on to the view.
  if (!toggle) return false;
  // Unticking writes 0 when CheckedValue parses as an integer, and null otherwise. Ticking writes
  // CheckedValue as an int when it parses, so "1" writes 1 and "Y" writes "Y".
  const bool checked = index.data(Qt::EditRole).toString() == column->CheckedValue();
  bool numeric = false;
  const int checkedNumber = column->CheckedValue().toInt(&numeric);
  QVariant value;
  if (!checked) value = numeric ? QVariant(checkedNumber) : QVariant(column->CheckedValue());
  else if (numeric) value = 0;
  model->setData(index, value, Qt::EditRole);
  return true;
}

// For grid editors only: Return, Enter and Tab commit and move to the next cell, Backtab to the
// previous one, Escape closes and reverts, and unmodified Up or Down in a line editor commits and
// moves a row. Every other key goes to the base filter.
bool GridItemDelegate::eventFilter(QObject* object, QEvent* event) {
  auto* editor = qobject_cast<QWidget*>(object);
  if (editor && event->type() == QEvent::KeyPress && editor->property(EditorCellProperty).isValid()) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Lists and date boxes use Up and Down themselves.
    const bool lineEditor = qobject_cast<TKtEdit*>(editor) || qobject_cast<TStyleEdit*>(editor);
    switch (key->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
      case Qt::Key_Tab:
        CommitAndMove(editor, 1, 0);
        return true;
      case Qt::Key_Backtab:
        CommitAndMove(editor, -1, 0);
        return true;
      case Qt::Key_Escape:
        emit closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
        return true;
      case Qt::Key_Up:
      case Qt::Key_Down:
        if (!lineEditor || key->modifiers() != Qt::NoModifier) break;
        CommitAndMove(editor, 0, key->key() == Qt::Key_Up ? -1 : 1);
        return true;
      default: break;
    }
  }
  return QStyledItemDelegate::eventFilter(object, event);
}

void GridItemDelegate::CommitAndMove(QWidget* editor, int cellStep, int rowStep) {
  // The cell is read before the editor is closed and handed back to the view; if the commit
  // removed its row, the index turns invalid and no move follows.
  const QPersistentModelIndex cell = editor->property(EditorCellProperty).value<QPersistentModelIndex>();
  emit commitData(editor);
  emit closeEditor(editor, QAbstractItemDelegate::NoHint);
  if (!cell.isValid()) return;
  if (cellStep != 0)
    grid_->EditNextCell(cell, cellStep);
  else
    grid_->MoveCurrentCell(cell, rowStep);
}

// ---- GridTreeView ----

GridTreeView::GridTreeView(DataGrid* grid, QWidget* parent) : QTreeView(parent), grid_(grid) {
  // Uniform row heights let the view size every row from one, which the chunked fetching in
  // moveCursor relies on through sizeHintForRow(0).
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  // Only the grid's editable cells open an editor (edit() below).
  setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setRootIsDecorated(false);
  setSortingEnabled(false);
  // The view is the delegate's parent, so the delegate's view_ is set and it can reuse the colours
  // of the row being drawn.
  setItemDelegate(new GridItemDelegate(grid, this));
  header()->setSectionsMovable(true);
  header()->setSectionsClickable(true);
  header()->setStretchLastSection(false);
  header()->setHighlightSections(false);
  header()->setDefaultAlignment(Qt::AlignCenter);
  header()->setMinimumSectionSize(8);
}

// Dragging rows goes through the grid's record drag; the actions Qt offers are ignored.
void GridTreeView::startDrag(Qt::DropActions) { grid_->StartRecordDrag(this); }

// The hold applies only when the model is a GridGroupModel, and it is released again as soon as
// the work returns.
void GridTreeView::WithoutFetching(bool hold, const std::function<void()>& work) {
  auto* groups = qobject_cast<GridGroupModel*>(model());
  hold = hold && groups;
  if (hold) groups->HoldFetching(true);
  work();
  if (hold) groups->HoldFetching(false);
}

void GridTreeView::doItemsLayout() {
  // Qt's tree fetches another chunk on every layout, so a list opened and laid out a few times held
  // thousands of records; the first chunk is more than a screen.
  WithoutFetching(model() && model()->rowCount() > 0, [this] { QTreeView::doItemsLayout(); });
}

void GridTreeView::horizontalScrollbarValueChanged(int value) {
  // Scrolling sideways also lays items out, so it is held from fetching as well.
  WithoutFetching(true, [this, value] { QTreeView::horizontalScrollbarValueChanged(value); });
}

QModelIndex GridTreeView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
  QAbstractItemModel* records = model();
  if (records && records->canFetchMore(QModelIndex())) {
    // End fetches every remaining chunk so the cursor can reach the last record; Down and PageDown
    // fetch one more chunk only near the end of what is loaded.
    if (cursorAction == MoveEnd) {
      while (records->canFetchMore(QModelIndex())) records->fetchMore(QModelIndex());
    } else if (cursorAction == MoveDown || cursorAction == MovePageDown) {
      // A page of rows past the current one; a chunk is more than a page.
      const int page = viewport()->height() / std::max(1, sizeHintForRow(0)) + 1;
      // With a 400-pixel viewport and 20-pixel rows, a page is 21 rows; with 100 rows loaded, row
      // 78 triggers a fetch (78 + 21 >= 99) but row 77 does not.
      if (currentIndex().row() + page >= records->rowCount() - 1) records->fetchMore(QModelIndex());
    }
  }
  return QTreeView::moveCursor(cursorAction, modifiers);
}

void GridTreeView::SetDrawsTree(bool on) {
  drawsTree_ = on;
  // An indentation of 0 leaves no room for branches; drawRow draws group branches and captions
  // itself only when drawsTree_ is set.
  setIndentation(on ? 16 : 0);
}

bool GridTreeView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
  // Every trigger, including the ones set in the constructor, opens an editor only on cells the
  // grid calls editable.
  if (!grid_->IsEditableCell(index)) return false;
  return QTreeView::edit(index, trigger, event);
}

void GridTreeView::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  // Enter alone on an editable cell, with no editor open, goes to the grid's EditNextCell with a
  // step of one instead of the view's own key handling.
  if (enter && event->modifiers() == Qt::NoModifier && !Editing() && grid_->IsEditableCell(currentIndex())) {
    grid_->EditNextCell(currentIndex(), 1);
    event->accept();
    return;
  }
  QTreeView::keyPressEvent(event);
}

int GridTreeView::ContentWidth() const {
  int width = 0;
  for (int i = 0; i < header()->count(); ++i)
    if (!header()->isSectionHidden(i)) width += header()->sectionSize(i);
  // Sums the visible sections and adds the frame on both sides.
  return width + 2 * frameWidth();
}

void GridTreeView::paintEvent(QPaintEvent* event) {
  // Counts paint passes so drawRow recomputes the column edges once per pass rather than once per
  // row.
  ++paints_;
  QTreeView::paintEvent(event);
}

// Record rows get the row colours and cell borders; group rows get one band across the viewport
// with a caption.
void GridTreeView::drawRow(QPainter* painter, const QStyleOptionViewItem& options, const QModelIndex& index) const {
  const QColor lines = palette().color(QPalette::Midlight);
  if (!index.data(GridGroupModel::IsGroupRole).toBool()) {
    if (edgesPaint_ != paints_) {
      sectionEdges_.clear();
      // Edges are collected in visual order, skipping hidden sections; a section at 100 with size
      // 80 has its right edge at 179.
      for (int v = 0; v < header()->count(); ++v) {
        const int logical = header()->logicalIndex(v);
        if (!header()->isSectionHidden(logical))
          sectionEdges_.append(columnViewportPosition(logical) + header()->sectionSize(logical) - 1);
      }
      edgesPaint_ = paints_;
    }
    // The row's colours once for all its cells; its background filled once across the row.
    const int row = grid_->GroupModel()->SourceRow(index);
    // Cleared first so a selected row, or a grid without a colour callback, carries no colours
    // over from the row drawn before.
    paintedColors_ = {};
    if (row >= 0 && grid_->RowColors() && grid_->Model() && !(selectionModel() && selectionModel()->isSelected(index))) {
      paintedColors_ = grid_->RowColors()(*grid_->Model(), row);
      if (paintedColors_.background.isValid() && !sectionEdges_.isEmpty()) {
        const int right = *std::max_element(sectionEdges_.cbegin(), sectionEdges_.cend());
        // The background runs from x 0 to the rightmost column edge, so the area past the last
        // column keeps the viewport's colour.
        painter->fillRect(QRect(QPoint(0, options.rect.top()), QPoint(right, options.rect.bottom())), paintedColors_.background);
      }
    }
    paintedRow_ = row;
    QTreeView::drawRow(painter, options, index);
    // Reset after the cells are drawn, so cells painted outside drawRow fetch their own colours.
    paintedRow_ = -1;
    // Cell borders, as list grids show them.
    painter->save();
    painter->setPen(lines);
    const int bottom = options.rect.bottom();
    // Each row draws its bottom line across the whole viewport and a vertical line at each
    // column's right edge.
    painter->drawLine(0, bottom, viewport()->width(), bottom);
    for (const int right : sectionEdges_) painter->drawLine(right, options.rect.top(), right, bottom);
    painter->restore();
    return;
  }

  const QRect row(0, options.rect.y(), viewport()->width(), options.rect.height());
  const bool selected = selectionModel() && selectionModel()->isSelected(index);
  // The group band uses groupRowColor_ when set, otherwise the palette's Button colour, and
  // Highlight when selected.
  QColor fill = groupRowColor_.isValid() ? groupRowColor_ : palette().color(QPalette::Button);
  if (selected) fill = palette().color(QPalette::Highlight);
  painter->fillRect(row, fill);
  painter->save();
  painter->setPen(lines);
  painter->drawLine(row.left(), row.bottom(), row.right(), row.bottom());
  painter->restore();
  if (drawsTree_) {
    const int level = index.data(GridGroupModel::GroupLevelRole).toInt();
    // Branches fill the indentation of the group's level, ending 4 pixels before the caption's x.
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

// Measures from the tree column, or from the first visual column when there is none, plus one
// indentation per level below the top and 4 pixels: at position 0, indentation 16 and level 1 the
// caption starts at 36.
int GridTreeView::GroupTextX(const QModelIndex& index) const {
  const int level = index.data(GridGroupModel::GroupLevelRole).toInt();
  int treeLogical = treePosition();
  if (treeLogical < 0) treeLogical = header()->logicalIndex(0);
  return columnViewportPosition(treeLogical) + indentation() * (level + 1) + 4;
}

void GridTreeView::DrawGroupText(QPainter* painter, const QRect& row, const QModelIndex& index, int x,
                                 bool selected) const {
  // Builds "caption : value" with the group column's format; without a known column there is no
  // caption and the default DisplayFormat is used.
  const int column = index.data(GridGroupModel::GroupColumnRole).toInt();
  const GridColumn* groupColumn = grid_->ColumnOfModel(column);
  const QVariant value = index.data(GridGroupModel::GroupValueRole);
  QString text = groupColumn ? groupColumn->Caption() + QStringLiteral(" : ") : QString();
  text += FormatCellValue(value, groupColumn ? groupColumn->Format() : DisplayFormat());
  painter->save();
  painter->setClipRect(row);
  painter->setPen(palette().color(selected ? QPalette::HighlightedText : QPalette::Text));
  // The 4000-pixel width lets the caption run across column boundaries; only the row clip limits
  // it.
  painter->drawText(QRect(x, row.y(), 4000, row.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
  painter->restore();
}

// ---- GridFooter ----

GridFooter::GridFooter(DataGrid* grid, GridTreeView* view, QWidget* parent) : QWidget(parent), grid_(grid), view_(view) {
  // Repaints follow section resizes, section moves and horizontal scrolling so each footer cell
  // stays under its column.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  auto repaint = [this]() { update(); };
  QObject::connect(view->header(), &QHeaderView::sectionResized, this, repaint);
  QObject::connect(view->header(), &QHeaderView::sectionMoved, this, repaint);
  QObject::connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
}

QSize GridFooter::sizeHint() const { return {100, fontMetrics().height() + 8}; }

// Draws a bordered text box for each visible column with a non-empty footer text, in visual order,
// at the header's viewport positions shifted by the viewport's x offset and clipped to its width.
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
    const QString text = grid_->PaintedFooterText(column);
    if (text.isEmpty()) continue;
    // The box is inset 1 pixel at the sides and 2 at top and bottom, and its text 3 more pixels
    // sideways.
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

// Two text lines high, leaving room for the staggered buttons of ButtonRect.
QSize GroupPanel::sizeHint() const { return {100, fontMetrics().height() * 2 + 14}; }

void GroupPanel::SetPanelColor(const QColor& color) {
  color_ = color;
  update();
}

// Walks the group fields from left to right; each button is its caption width plus 34 (room for
// the sort arrow) and 10 apart, and every second level sits half a button lower. Captions of 50
// and 60 pixels with h 24 give (8,4,84,24) and (102,16,94,24); a level past the end gives an empty
// rect.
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

// Hit test over the group buttons; returns the column of the first button holding the point, or
// null.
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
    // A field with no column is not drawn here but still takes its place in ButtonRect, so later
    // buttons keep their positions.
    if (!column) continue;
    const QRect r = ButtonRect(i);
    if (i > 0) {
      const QRect before = ButtonRect(i - 1);
      p.setPen(palette().color(QPalette::WindowText));
      // A connector runs from the previous button's right edge to this one, 3 pixels above the
      // previous button's bottom.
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
    // The caption leaves 20 pixels on the right for the sort arrow.
    p.drawText(r.adjusted(6, 0, -20, 0), Qt::AlignLeft | Qt::AlignVCenter, column->Caption());
    // The arrow points down for a descending level and up otherwise, centred 11 pixels in from the
    // button's right edge.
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
  // Drawn as a single style header section, so the band looks like the column header beneath it.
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
  // The list only starts drags; ChooserList puts the field name into each drag.
  list_->setDragEnabled(true);
  list_->setDragDropMode(QAbstractItemView::DragOnly);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  layout->addWidget(list_);
  resize(220, 260);
}

// Rebuilds the list from the given columns; each item shows the caption, or the field name when
// the caption is empty, and keeps the field name as UserRole data for dragging.
void ColumnChooser::SetColumns(const QList<GridColumn*>& hidden) {
  list_->clear();
  for (const GridColumn* column : hidden) {
    auto* item = new QListWidgetItem(column->Caption().isEmpty() ? column->FieldName() : column->Caption(), list_);
    item->setData(Qt::UserRole, column->FieldName());
  }
}

void ColumnChooser::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  // The onClosed callback runs after the base handling, and only when one is set.
  if (onClosed) onClosed();
}

}  // namespace gridparts
