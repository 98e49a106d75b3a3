/*
 * Shows the records of a GridDataModel through a GridGroupModel in two tree views that share one
 * model and one selection model: a frozen left side and a main side whose vertical scrolling and
 * group expansion are mirrored. Each GridColumn in columns_ is bound to a model column by field
 * name, and its setters call ColumnChanged, which makes ApplyColumns move, size and hide the
 * header sections of both views to match columns_. The applying_ flag stops those changes from
 * being read back as user edits. Sort and group state live in sortColumn_ and groups_ and reach
 * the model through PushOrderToModel; if the fields are not known yet, AfterReset sends the order
 * again after the model resets. Footer figures are worked out lazily by a zero-interval timer, and
 * the header menu, saved layouts, the column chooser and export all work on the same column list.
 */
#include "gui/controls/DataGrid.h"

#include "core/base/WaitCursor.h"

#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "core/controls/GridDataModel.h"
#include "core/controls/GridGroupModel.h"
#include "core/base/FileChooser.h"
#include "core/base/MessageService.h"
#include "gui/controls/DataGridParts.h"

using gridparts::GridTreeView;

namespace {

// Small glyphs of the header menu, drawn rather than shipped as pictures.
QIcon MenuGlyph(const QString& name) {
  // Each glyph is drawn on a 16 by 16 transparent pixmap; a name matching none of the branches
  // gives a fully transparent icon.
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor ink(40, 40, 120);
  p.setPen(QPen(ink, 1.4));
  if (name == QLatin1String("ASCENDING") || name == QLatin1String("DESCENDING")) {
    const bool up = name == QLatin1String("ASCENDING");
    p.drawLine(5, 2, 5, 14);
    if (up) {
      p.drawLine(5, 2, 2, 6);
      p.drawLine(5, 2, 8, 6);
    } else {
      p.drawLine(5, 14, 2, 10);
      p.drawLine(5, 14, 8, 10);
    }
    for (int i = 0; i < 3; ++i) {
      // The three bars beside the arrow grow or shrink: ascending gives lengths 2, 4, 6 from top
      // to bottom, and descending gives 6, 4, 2.
      const int len = up ? 2 + 2 * i : 6 - 2 * i;
      p.drawLine(10, 4 + 4 * i, 10 + len, 4 + 4 * i);
    }
  } else if (name == QLatin1String("DELETE")) {
    p.setPen(QPen(QColor(190, 30, 30), 2));
    p.drawLine(4, 4, 12, 12);
    p.drawLine(12, 4, 4, 12);
  } else if (name.startsWith(QLatin1String("ALIGN"))) {
    // Four lines of alternating width stand for text lines. Left starts every line at x 2; right
    // ends them at 14 (a width of 12 starts at 2, a width of 8 at 6); center centres them on 8 (12
    // starts at 2, 8 at 4).
    const int widths[] = {12, 8, 12, 8};
    for (int i = 0; i < 4; ++i) {
      int x = 2;
      if (name == QLatin1String("ALIGNRIGHT")) x = 14 - widths[i];
      if (name == QLatin1String("ALIGNCENTER")) x = 8 - widths[i] / 2;
      p.drawLine(x, 3 + 3 * i, x + widths[i], 3 + 3 * i);
    }
  } else if (name == QLatin1String("HIDE")) {
    // A frame with a filled strip along its top edge.
    p.drawRect(2, 3, 12, 10);
    p.fillRect(3, 4, 11, 3, ink);
  }
  return QIcon(pixmap);
}

// Returns the header only when the watched widget is the viewport of a QHeaderView (its parent
// widget). Non-widgets and other widgets give null, and the event filter uses this to tell header
// zones apart.
QHeaderView* HeaderOfViewport(QObject* watched) {
  auto* widget = qobject_cast<QWidget*>(watched);
  return widget ? qobject_cast<QHeaderView*>(widget->parentWidget()) : nullptr;
}

}  // namespace

// ---- GridColumn ----

GridColumn& GridColumn::SetCaption(const QString& caption) {
  // Like most setters below, this stores the value and calls ColumnChanged, which reapplies every
  // column to both views and repaints, unless a layout is being applied at that moment.
  caption_ = caption;
  grid_->ColumnChanged(this);
  return *this;
}

GridColumn& GridColumn::SetWidth(int width) {
  // Widths below 8 pixels are raised to 8, so SetWidth(3) stores 8.
  width_ = qMax(8, width);
  grid_->ColumnChanged(this);
  return *this;
}

GridColumn& GridColumn::SetVisible(bool visible) {
  visible_ = visible;
  grid_->ColumnChanged(this);
  return *this;
}

GridColumn& GridColumn::SetAlignment(GridAlignment alignment) {
  alignment_ = alignment;
  grid_->ColumnChanged(this);
  return *this;
}

GridColumn& GridColumn::SetKind(GridColumnKind kind) {
  // Only a change into Number right-aligns the column. Calling SetKind(Number) again on a number
  // column keeps an alignment chosen in the meantime.
  if (kind == GridColumnKind::Number && kind_ != GridColumnKind::Number) alignment_ = GridAlignment::Right;
  kind_ = kind;
  grid_->ColumnChanged(this);
  return *this;
}

GridColumn& GridColumn::SetDisplayFormat(const QString& format) {
  format_ = DisplayFormat(format);
  grid_->ColumnChanged(this);
  return *this;
}

GridColumn& GridColumn::SetSummary(GridSummaryKind kind, const QString& format) {
  summary_ = kind;
  // An empty format leaves the previous summary format in place.
  if (!format.isEmpty()) summaryFormat_ = DisplayFormat(format);
  grid_->ColumnChanged(this);
  return *this;
}

GridColumn& GridColumn::SetSummaryFormat(const QString& format) {
  summaryFormat_ = DisplayFormat(format);
  grid_->ColumnChanged(this);
  return *this;
}

GridColumn& GridColumn::SetTextColor(const QColor& color) {
  textColor_ = color;
  grid_->ColumnChanged(this);
  return *this;
}

GridColumn& GridColumn::SetFooterLabel(const QString& label) {
  footerLabel_ = label;
  grid_->ColumnChanged(this);
  return *this;
}

GridColumn& GridColumn::SetTag(int tag) {
  // SetTag, SetOwnCaption, SetCaptionField, SetDisableGrouping and SetMaxLength store their value
  // without ColumnChanged, so nothing is reapplied or repainted. The grouping flag is read later
  // by GroupBy and ApplyLayout.
  tag_ = tag;
  return *this;
}

GridColumn& GridColumn::SetOwnCaption(bool own) {
  ownCaption_ = own;
  return *this;
}

GridColumn& GridColumn::SetCaptionField(const QString& field) {
  captionField_ = field;
  return *this;
}

GridColumn& GridColumn::SetDisableGrouping(bool disable) {
  disableGrouping_ = disable;
  return *this;
}

GridColumn& GridColumn::SetCheckedValue(const QString& value) {
  checkedValue_ = value;
  grid_->ColumnChanged(this);
  return *this;
}

GridColumn& GridColumn::SetButtonAlwaysVisible(bool visible) {
  buttonAlwaysVisible_ = visible;
  grid_->ColumnChanged(this);
  return *this;
}

GridColumn& GridColumn::SetEditable(bool editable) {
  editable_ = editable;
  grid_->ColumnChanged(this);
  return *this;
}

GridColumn& GridColumn::SetMaxLength(int maxLength) {
  // Negative lengths are stored as 0.
  maxLength_ = qMax(0, maxLength);
  return *this;
}

GridColumn& GridColumn::SetPickList(const QList<GridPickItem>& items) {
  pickList_ = items;
  grid_->ColumnChanged(this);
  return *this;
}

QString GridColumn::PickText(const QVariant& value, bool* found) const {
  *found = false;
  if (value.isNull() || !value.isValid()) return QString();
  for (const GridPickItem& item : pickList_) {
    // Values are compared by string form, so an int 1 matches a pick item holding "1"; the first
    // matching item wins.
    if (item.value.toString() == value.toString()) {
      *found = true;
      return item.text;
    }
  }
  return QString();
}

// Position of this column among the grid's group levels, or -1 when it is not grouped.
int GridColumn::GroupIndex() const { return static_cast<int>(grid_->groups_.indexOf(const_cast<GridColumn*>(this))); }

// A grouped column is not displayed as a column even when visible_ is set, and neither is a column
// whose field the model does not have.
bool GridColumn::Displayed() const { return visible_ && GroupIndex() < 0 && modelColumn_ >= 0; }

const DisplayFormat& GridColumn::EffectiveSummaryFormat() const {
  // Without its own summary format, a footer figure uses the column's display format.
  return summaryFormat_.IsEmpty() ? format_ : summaryFormat_;
}

// ---- DataGrid: construction ----

DataGrid::DataGrid(QWidget* parent) : QWidget(parent) {
  // The group model sits between the data model and both views; SetModel later gives it its
  // source.
  groupModel_ = new GridGroupModel(this);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  groupPanel_ = new gridparts::GroupPanel(this, this);
  groupPanel_->setObjectName(QStringLiteral("GroupPanel"));
  groupPanel_->hide();
  outer->addWidget(groupPanel_);

  auto* sides = new QHBoxLayout;
  sides->setContentsMargins(0, 0, 0, 0);
  sides->setSpacing(0);
  outer->addLayout(sides, 1);

  // Each side is a vertical stack of band caption, tree view and footer. Band and footer start
  // hidden and are shown by UpdateFrozenGeometry and UpdateFooterVisibility.
  auto makeSide = [this](QWidget* side, gridparts::BandHeader*& band, GridTreeView*& view,
                         gridparts::GridFooter*& footer, const QString& caption) {
    auto* layout = new QVBoxLayout(side);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    band = new gridparts::BandHeader(caption, side);
    band->hide();
    view = new GridTreeView(this, side);
    footer = new gridparts::GridFooter(this, view, side);
    footer->hide();
    layout->addWidget(band);
    layout->addWidget(view, 1);
    layout->addWidget(footer);
  };
  frozenSide_ = new QWidget(this);
  frozenSide_->setObjectName(QStringLiteral("FrozenBand"));
  auto* mainSide = new QWidget(this);
  // Only the frozen side's band carries a caption; the main side's band has an empty one.
  makeSide(frozenSide_, frozenBandHeader_, frozenView_, frozenFooter_, QStringLiteral("冻结字段"));
  makeSide(mainSide, mainBand_, mainView_, mainFooter_, QString());
  sides->addWidget(frozenSide_);
  sides->addWidget(mainSide, 1);
  frozenSide_->hide();
  mainView_->setObjectName(QStringLiteral("GridView"));
  frozenView_->setObjectName(QStringLiteral("FrozenView"));
  mainFooter_->setObjectName(QStringLiteral("GridFooter"));
  frozenFooter_->setObjectName(QStringLiteral("FrozenFooter"));

  // Both views show the same group model, and the frozen view uses the main view's selection
  // model, so the current record and selection are the same on both sides. The frozen view has no
  // scroll bars of its own and follows the main view.
  mainView_->setModel(groupModel_);
  frozenView_->setModel(groupModel_);
  frozenView_->setSelectionModel(mainView_->selectionModel());
  frozenView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  frozenView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

  // The frozen side scrolls with the main side, and groups open and close on both.
  connect(mainView_->verticalScrollBar(), &QScrollBar::valueChanged, frozenView_->verticalScrollBar(),
          &QScrollBar::setValue);
  // QScrollBar emits valueChanged only when the value really changes, so this two-way link settles
  // after one round instead of looping.
  connect(frozenView_->verticalScrollBar(), &QScrollBar::valueChanged, mainView_->verticalScrollBar(),
          &QScrollBar::setValue);
  // When the frozen view's range changes (rows added, groups opened), a value set earlier may have
  // been clamped, so it is realigned to the main view.
  connect(frozenView_->verticalScrollBar(), &QScrollBar::rangeChanged, this,
          [this]() { frozenView_->verticalScrollBar()->setValue(mainView_->verticalScrollBar()->value()); });
  // Opening or closing a group on either side does the same on the other, keeping the rows of both
  // sides in line.
  connect(mainView_, &QTreeView::expanded, frozenView_, &QTreeView::expand);
  connect(mainView_, &QTreeView::collapsed, frozenView_, &QTreeView::collapse);
  connect(frozenView_, &QTreeView::expanded, mainView_, &QTreeView::expand);
  connect(frozenView_, &QTreeView::collapsed, mainView_, &QTreeView::collapse);

  for (GridTreeView* view : {mainView_, frozenView_}) {
    QHeaderView* header = view->header();
    connect(header, &QHeaderView::sectionMoved, this, [this]() {
      // ApplyColumnsTo moves sections itself while applying_ is set; those moves must not be read
      // back as user moves.
      if (applying_) return;
      // A user drag of a section is read into columns_ first, and ApplyColumns then puts both
      // views in that order, so a column dragged on one side also moves on the other.
      ReadOrderFromViews();
      ApplyColumns();
    });
    connect(header, &QHeaderView::sectionResized, this, [this, view](int logical, int, int newSize) {
      // A size of 0 comes from hidden sections and is ignored so hiding keeps the stored width. A
      // frozen column's new width changes the frozen side's fixed width.
      if (applying_ || newSize <= 0) return;
      if (GridColumn* column = ColumnOfModel(logical)) column->width_ = newSize;
      if (view == frozenView_) UpdateFrozenGeometry();
    });
    // A click sorts descending only when the column is already ascending; an unsorted or
    // descending column becomes ascending.
    connect(header, &QHeaderView::sectionClicked, this, [this](int logical) {
      GridColumn* column = ColumnOfModel(logical);
      if (!column) return;
      SortBy(column->FieldName(),
             column->SortOrder() == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder);
    });
    connect(view, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
      // Indices that have no source record (SourceRow below zero) emit nothing.
      const int row = groupModel_->SourceRow(index);
      if (row >= 0) emit RecordActivated(row);
    });
    // Header viewports are watched for menus and for columns dropped from the chooser, and view
    // viewports for menus. The zones below only need the right-click handling.
    header->viewport()->installEventFilter(this);
    header->viewport()->setAcceptDrops(true);
    view->viewport()->installEventFilter(this);
  }
  for (QWidget* zone : std::initializer_list<QWidget*>{groupPanel_, mainFooter_, frozenFooter_, mainBand_, frozenBandHeader_})
    zone->installEventFilter(this);

  // The current record is reported as a source row, not a view row.
  connect(mainView_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) { emit CurrentRecordChanged(groupModel_->SourceRow(current)); });
  // A reset rebinds columns and may resend a pending order; any row or data change only marks the
  // footer stale.
  connect(groupModel_, &QAbstractItemModel::modelReset, this, &DataGrid::AfterReset);
  connect(groupModel_, &QAbstractItemModel::rowsInserted, this, &DataGrid::InvalidateFooter);
  connect(groupModel_, &QAbstractItemModel::rowsRemoved, this, &DataGrid::InvalidateFooter);
  connect(groupModel_, &QAbstractItemModel::dataChanged, this, &DataGrid::InvalidateFooter);

  // Single shot with interval 0: ComputeFooter runs once control is back in the event loop, after
  // the paint that asked for it. PaintedFooterText does not restart it while it is pending.
  footerTimer_ = new QTimer(this);
  footerTimer_->setSingleShot(true);
  footerTimer_->setInterval(0);
  connect(footerTimer_, &QTimer::timeout, this, [this]() {
    ComputeFooter(false);
    mainFooter_->update();
    frozenFooter_->update();
  });

  BuildHeaderMenu();
  UpdateFrozenGeometry();
}

DataGrid::~DataGrid() {
  // A grid given a layout file writes its layout back to that file when it goes.
  if (!layoutFile_.isEmpty()) SaveLayout(layoutFile_);
  // The views go before the columns they ask about.
  delete frozenSide_;
  frozenSide_ = nullptr;
  // Deleting the main side's container also removes the main view, its band and its footer, which
  // are its children.
  delete mainView_->parentWidget();
}

// The main view is the one that owns the shared selection model.
QTreeView* DataGrid::View() const { return mainView_; }
QTreeView* DataGrid::FrozenView() const { return frozenView_; }
QWidget* DataGrid::GroupPanelWidget() const { return groupPanel_; }
QWidget* DataGrid::FooterWidget() const { return mainFooter_; }
QWidget* DataGrid::ColumnChooserWidget() const { return chooser_; }

// ---- Header menu ----

void DataGrid::BuildHeaderMenu() {
  // The menu is built once and reused for every column; PrepareHeaderMenu sets checks and texts
  // before each popup. Actions carry object names so they can be found by name.
  headerMenu_ = new QMenu(this);
  headerMenu_->setObjectName(QStringLiteral("HeaderMenu"));
  auto add = [this](QMenu* menu, const char* name, const QString& caption, const QString& glyph = QString()) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    if (!glyph.isEmpty()) action->setIcon(MenuGlyph(glyph));
    return action;
  };
  // Separators get object names too, so they can be found like the actions.
  auto separator = [this](const char* name) { headerMenu_->addSeparator()->setObjectName(QString::fromLatin1(name)); };
  // Every action works on the column the menu was opened on, and on nothing without one.
  auto onColumn = [this](QAction* action, std::function<void(GridColumn*)> work) {
    // menuColumn_ is read when the action fires, not when it is connected, so one set of
    // connections serves whichever column the menu was opened on.
    connect(action, &QAction::triggered, this, [this, work]() {
      if (menuColumn_) work(menuColumn_);
    });
  };

  actSortAsc_ = add(headerMenu_, "mipmSortAscending", QStringLiteral("升序(&A)"), QStringLiteral("ASCENDING"));
  actSortDesc_ = add(headerMenu_, "mipmSortDescending", QStringLiteral("降序(&C)"), QStringLiteral("DESCENDING"));
  separator("mipmLine1");
  actGroupBy_ = add(headerMenu_, "mipmGroupByThisField", QStringLiteral("按此字段分组"));
  actRemove_ = add(headerMenu_, "mipmRemoveThisColumn", QStringLiteral("删除列"), QStringLiteral("DELETE"));
  actChooser_ = add(headerMenu_, "mipmColumnSelector", QStringLiteral("字段选择器"));
  separator("mipmLine2");
  alignMenu_ = headerMenu_->addMenu(QStringLiteral("对齐方式"));
  alignMenu_->setObjectName(QStringLiteral("mipmAlignmentMenu"));
  alignMenu_->menuAction()->setObjectName(QStringLiteral("mipmAlignment"));
  actAlignLeft_ = add(alignMenu_, "mipmAlignLeft", QStringLiteral("左对齐(&L)"), QStringLiteral("ALIGNLEFT"));
  actAlignRight_ = add(alignMenu_, "mipmAlignRight", QStringLiteral("右对齐(&R)"), QStringLiteral("ALIGNRIGHT"));
  actAlignCenter_ = add(alignMenu_, "mipmAlignCenter", QStringLiteral("居中(&C)"), QStringLiteral("ALIGNCENTER"));
  actBestFit_ = add(headerMenu_, "mipmBestFit", QStringLiteral("最佳列宽(&F)"));
  separator("mipmLine3");
  actBestFitAll_ = add(headerMenu_, "mipmBestFitAll", QStringLiteral("最佳列宽(所有列)"));
  separator("mipmLine4");
  actCount_ = add(headerMenu_, "mipmRestoreDefault", QStringLiteral("显示数据数量"));
  separator("mipmLine5");
  actGroupPanel_ = add(headerMenu_, "mipmGroupPanel", QStringLiteral("分组面板"), QStringLiteral("HIDE"));
  actFixBand_ = add(headerMenu_, "mipmFixBand", QStringLiteral("冻结字段"));
  separator("mipmLine6");
  actExport_ = add(headerMenu_, "mipmExport", QStringLiteral("输出(&E)..."));

  // Checkable actions show the state of the column under the menu: its sort direction, its
  // alignment and whether the chooser is open.
  for (QAction* action : {actSortAsc_, actSortDesc_, actChooser_, actAlignLeft_, actAlignRight_, actAlignCenter_})
    action->setCheckable(true);

  onColumn(actSortAsc_, [this](GridColumn* c) { SortBy(c->FieldName(), Qt::AscendingOrder); });
  onColumn(actSortDesc_, [this](GridColumn* c) { SortBy(c->FieldName(), Qt::DescendingOrder); });
  onColumn(actGroupBy_, [this](GridColumn* c) { GroupBy(c->FieldName()); });
  // Removing a grouped column ungroups it (Ungroup also makes it visible again); any other column
  // is only hidden and can come back through the chooser.
  onColumn(actRemove_, [this](GridColumn* c) {
    if (c->GroupIndex() >= 0) {
      Ungroup(c->FieldName());
    } else {
      c->SetVisible(false);
    }
  });
  // The chooser follows the action's checked state, which has already toggled when triggered
  // fires.
  onColumn(actChooser_, [this](GridColumn*) { SetColumnChooserOpen(actChooser_->isChecked()); });
  onColumn(actAlignLeft_, [](GridColumn* c) { c->SetAlignment(GridAlignment::Left); });
  onColumn(actAlignRight_, [](GridColumn* c) { c->SetAlignment(GridAlignment::Right); });
  onColumn(actAlignCenter_, [](GridColumn* c) { c->SetAlignment(GridAlignment::Center); });
  onColumn(actBestFit_, [this](GridColumn* c) { BestFit(c); });
  onColumn(actBestFitAll_, [this](GridColumn*) { BestFitAll(); });
  onColumn(actCount_, [this](GridColumn*) { SetDisCount(!disCount_); });
  onColumn(actGroupPanel_, [this](GridColumn*) { SetGroupPanelVisible(!groupPanelVisible_); });
  // Freezing is a toggle: with a band it removes the band; otherwise it freezes every column up to
  // and including the one clicked.
  onColumn(actFixBand_, [this](GridColumn* c) {
    if (frozenBand_) {
      RemoveFrozenBand();
    } else {
      FreezeUpTo(c->FieldName());
    }
  });
  onColumn(actExport_, [this](GridColumn*) { ExportWithDialog(); });
}

void DataGrid::PrepareHeaderMenu() {
  // Nothing is prepared when the menu has no column, matching ShowHeaderMenu, which then shows no
  // menu.
  GridColumn* c = menuColumn_;
  if (!c) return;
  actSortAsc_->setChecked(c->SortOrder() == Qt::AscendingOrder);
  actSortDesc_->setChecked(c->SortOrder() == Qt::DescendingOrder);
  const bool grouped = c->GroupIndex() >= 0;
  // Unbound or calculated columns cannot be grouped, just as GroupBy refuses them.
  const bool groupable = c->modelColumn_ >= 0 && !(model_ && model_->IsCalculated(c->modelColumn_));
  actGroupBy_->setEnabled(!grouped && !c->DisableGrouping() && groupable);
  actRemove_->setText(grouped ? QStringLiteral("取消按此字段分组") : QStringLiteral("删除列"));
  // The last displayed column cannot be removed: with one column displayed and not grouped the
  // action is disabled.
  actRemove_->setEnabled(grouped || DisplayedColumns().size() > 1);
  actChooser_->setChecked(chooser_ && chooser_->isVisible());
  actAlignLeft_->setChecked(c->Alignment() == GridAlignment::Left);
  actAlignRight_->setChecked(c->Alignment() == GridAlignment::Right);
  actAlignCenter_->setChecked(c->Alignment() == GridAlignment::Center);
  actCount_->setText(disCount_ ? QStringLiteral("不显示数据数量") : QStringLiteral("显示数据数量"));
  actGroupPanel_->setText(groupPanelVisible_ ? QStringLiteral("隐藏分组依据框") : QStringLiteral("显示分组依据框"));
  actFixBand_->setText(frozenBand_ ? QStringLiteral("隐藏冻结字段") : QStringLiteral("显示冻结字段"));
}

void DataGrid::ShowHeaderMenu(GridColumn* column, const QPoint& globalPos) {
  // menuColumn_ is set even when no menu opens, so a right click on an empty spot leaves no stale
  // column for the actions.
  menuColumn_ = column;
  if (!column || notShowSysMenu_) return;
  PrepareHeaderMenu();
  headerMenu_->popup(globalPos);
}

void DataGrid::HandleRightClick(QWidget* zoneWidget, const QPoint& localPos, const QPoint& globalPos) {
  // Header viewports get the column menu for the section under the point, and the group panel for
  // the group box under it. Body, footer and band zones get the user's menu if one is set; other
  // widgets get nothing.
  menuColumn_ = nullptr;
  if (zoneWidget == mainView_->header()->viewport() || zoneWidget == frozenView_->header()->viewport()) {
    ShowHeaderMenu(ColumnAtHeader(zoneWidget, localPos), globalPos);
    return;
  }
  if (zoneWidget == groupPanel_) {
    ShowHeaderMenu(groupPanel_->ColumnAt(localPos), globalPos);
    return;
  }
  const bool body = zoneWidget == mainView_->viewport() || zoneWidget == frozenView_->viewport() ||
                    zoneWidget == mainFooter_ || zoneWidget == frozenFooter_ || zoneWidget == mainBand_ ||
                    zoneWidget == frozenBandHeader_;
  if (body && userPopupMenu_) userPopupMenu_->popup(globalPos);
}

GridColumn* DataGrid::ColumnAtHeader(QWidget* headerViewport, const QPoint& pos) const {
  // logicalIndexAt gives -1 past the last section, and ColumnOfModel turns that into null.
  QHeaderView* header = HeaderOfViewport(headerViewport);
  if (!header) return nullptr;
  return ColumnOfModel(header->logicalIndexAt(pos));
}

bool DataGrid::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonRelease: {
      // The position is taken in the watched widget's own coordinates, which is what
      // ColumnAtHeader and the group panel expect.
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::RightButton)
        HandleRightClick(static_cast<QWidget*>(watched), mouse->position().toPoint(),
                         mouse->globalPosition().toPoint());
      break;
    }
    case QEvent::ContextMenu:
      // Menus open on the release of the right button, above.
      return true;
    // Column drags are only accepted over a header viewport and only with the column MIME type;
    // other drags pass on.
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* drag = static_cast<QDropEvent*>(event);
      if (HeaderOfViewport(watched) && drag->mimeData()->hasFormat(QString::fromLatin1(gridparts::ColumnMimeType))) {
        drag->acceptProposedAction();
        return true;
      }
      break;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      QHeaderView* header = HeaderOfViewport(watched);
      if (header && drop->mimeData()->hasFormat(QString::fromLatin1(gridparts::ColumnMimeType))) {
        // The payload is the field name in UTF-8. An unknown name gives a null column, which
        // ShowColumnAt ignores while the drop is still accepted.
        const QString field = QString::fromUtf8(drop->mimeData()->data(QString::fromLatin1(gridparts::ColumnMimeType)));
        // Dropping on the frozen header places the column on the frozen side.
        auto* view = header->parentWidget() == frozenView_ ? frozenView_ : mainView_;
        ShowColumnAt(Column(field), view, drop->position().toPoint().x());
        drop->acceptProposedAction();
        return true;
      }
      break;
    }
    default:
      break;
  }
  // All other events go on to their targets.
  return QWidget::eventFilter(watched, event);
}

// ---- Data and columns ----

void DataGrid::SetModel(GridDataModel* model) {
  // The FiguresReady link follows the model, so a model set earlier no longer repaints this
  // footer.
  if (model_) disconnect(model_, &GridDataModel::FiguresReady, this, &DataGrid::InvalidateFooter);
  model_ = model;
  // Figures worked out in the background show once they are there.
  if (model_) connect(model_, &GridDataModel::FiguresReady, this, &DataGrid::InvalidateFooter);
  groupModel_->SetSourceModel(model);
  // Columns must be bound to fields before PushOrderToModel, which skips unbound columns and marks
  // the order pending.
  BindColumns();
  PushOrderToModel();
  AfterReset();
}

GridColumn& DataGrid::AddColumn(const QString& fieldName, const QString& caption, int width, GridColumnKind kind) {
  // Columns are owned by columns_; callers keep the returned reference, which stays valid while
  // the column is in the list because the pointer moves, not the object.
  columns_.push_back(std::unique_ptr<GridColumn>(new GridColumn(this, fieldName)));
  GridColumn* column = columns_.back().get();
  column->caption_ = caption;
  column->width_ = qMax(8, width);
  column->kind_ = kind;
  // Number columns start right-aligned and check columns centred; other kinds keep the default
  // alignment.
  if (kind == GridColumnKind::Number) column->alignment_ = GridAlignment::Right;
  if (kind == GridColumnKind::Check) column->alignment_ = GridAlignment::Center;
  // Without a model the column stays unbound until BindColumns runs in SetModel.
  if (model_) column->modelColumn_ = model_->FieldIndex(fieldName);
  byModelDirty_ = true;
  ColumnChanged(column);
  return *column;
}

GridColumn* DataGrid::Column(const QString& fieldName) const {
  // Field names match case-insensitively, and the first match in column order wins.
  for (const auto& column : columns_)
    if (column->fieldName_.compare(fieldName, Qt::CaseInsensitive) == 0) return column.get();
  return nullptr;
}

QList<GridColumn*> DataGrid::Columns() const {
  QList<GridColumn*> result;
  for (const auto& column : columns_) result.append(column.get());
  return result;
}

QList<GridColumn*> DataGrid::DisplayedColumns() const {
  QList<GridColumn*> result;
  for (const auto& column : columns_)
    if (column->Displayed()) result.append(column.get());
  return result;
}

GridColumn* DataGrid::ColumnOfModel(int modelColumn) const {
  if (modelColumn < 0) return nullptr;
  // Asked for every cell painted: a table by model column, made again when the binding changes.
  if (byModelDirty_) {
    byModel_.clear();
    for (const auto& column : columns_) {
      const int at = column->modelColumn_;
      if (at < 0) continue;
      // The table grows to the highest bound model column, and unbound indices stay null. With
      // columns bound to 2 and then 0 it holds [col0, null, col2]. If two columns share a field,
      // the earlier one in columns_ wins.
      if (at >= int(byModel_.size())) byModel_.resize(static_cast<size_t>(at) + 1, nullptr);
      if (!byModel_[static_cast<size_t>(at)]) byModel_[static_cast<size_t>(at)] = column.get();
    }
    byModelDirty_ = false;
  }
  return modelColumn < int(byModel_.size()) ? byModel_[static_cast<size_t>(modelColumn)] : nullptr;
}

void DataGrid::BindColumns() {
  if (model_ && columns_.empty()) {
    // A grid without a design shows every field under its own name.
    for (const QString& field : model_->FieldNames()) {
      // The kind is guessed from the first record only; with no rows the sample is an empty
      // QVariant.
      QVariant sample = model_->rowCount() > 0 ? model_->Value(0, field) : QVariant();
      double number = 0;
      // A value stored as a string stays a text column even if it reads as a number.
      const bool numeric = sample.typeId() != QMetaType::QString && CellNumber(sample, &number);
      auto column = std::unique_ptr<GridColumn>(new GridColumn(this, field));
      column->caption_ = field;
      if (numeric) {
        column->kind_ = GridColumnKind::Number;
        column->alignment_ = GridAlignment::Right;
      }
      columns_.push_back(std::move(column));
    }
  }
  // Every column is rebound on each call, including after a reset, so a field that disappears from
  // the statement unbinds its column. Without a model all columns are unbound.
  for (const auto& column : columns_) column->modelColumn_ = model_ ? model_->FieldIndex(column->fieldName_) : -1;
  byModelDirty_ = true;
}

void DataGrid::ColumnChanged(GridColumn*) {
  // During a layout application or a column drop, changes are collected and applied once at the
  // end.
  if (applying_) return;
  ApplyColumns();
  InvalidateFooter();
  mainView_->viewport()->update();
  frozenView_->viewport()->update();
}

void DataGrid::ApplyColumns() {
  // The previous flag is restored rather than cleared, so a call made while applying_ is set
  // leaves it set.
  const bool wasApplying = applying_;
  applying_ = true;
  for (const auto& column : columns_)
    if (column->modelColumn_ >= 0)
      groupModel_->setHeaderData(column->modelColumn_, Qt::Horizontal, column->caption_, Qt::DisplayRole);
  // Both views have every section; each is shown on one side only, chosen by the column's frozen
  // flag.
  ApplyColumnsTo(frozenView_, true);
  ApplyColumnsTo(mainView_, false);
  applying_ = wasApplying;
  UpdateTreePositions();
  UpdateSortIndicators();
  UpdateFrozenGeometry();
  UpdateFooterVisibility();
  groupPanel_->update();
  mainFooter_->update();
  frozenFooter_->update();
  UpdateChooser();
}

void DataGrid::ApplyColumnsTo(GridTreeView* view, bool frozenPart) {
  // The wanted order is the bound columns in columns_ order followed by any leftover model
  // sections. With columns bound to 2 and 0 and 3 sections it is [2, 0, 1]. Each section is then
  // moved into place from left to right.
  QHeaderView* header = view->header();
  const int count = header->count();
  QList<int> sequence;
  for (const auto& column : columns_)
    if (column->modelColumn_ >= 0 && column->modelColumn_ < count && !sequence.contains(column->modelColumn_))
      sequence.append(column->modelColumn_);
  for (int logical = 0; logical < count; ++logical)
    if (!sequence.contains(logical)) sequence.append(logical);
  for (int visual = 0; visual < sequence.size(); ++visual) {
    const int from = header->visualIndex(sequence[visual]);
    if (from != visual) header->moveSection(from, visual);
  }
  for (int logical = 0; logical < count; ++logical) {
    const GridColumn* column = ColumnOfModel(logical);
    const bool show = column && column->Displayed() && column->frozen_ == frozenPart;
    // Only shown sections are resized, so a hidden section keeps whatever size the header has.
    if (column && header->sectionSize(logical) != column->width_ && show) header->resizeSection(logical, column->width_);
    // Hiding is changed only where it differs, so no redundant header signals fire.
    if (header->isSectionHidden(logical) == show) header->setSectionHidden(logical, !show);
  }
}

void DataGrid::ReadOrderFromViews() {
  // The new order is the frozen header's visual order, then the main header's, then every column
  // seen in neither (hidden, grouped or unbound) in its old relative order, at the end.
  QList<GridColumn*> order;
  auto collect = [&](GridTreeView* view, bool frozenPart) {
    QHeaderView* header = view->header();
    for (int visual = 0; visual < header->count(); ++visual) {
      GridColumn* column = ColumnOfModel(header->logicalIndex(visual));
      if (column && column->frozen_ == frozenPart && !order.contains(column)) order.append(column);
    }
  };
  collect(frozenView_, true);
  collect(mainView_, false);
  for (const auto& column : columns_)
    if (!order.contains(column.get())) order.append(column.get());
  // The owning pointers are moved into the new order; each entry of order matches exactly one
  // owned column.
  std::vector<std::unique_ptr<GridColumn>> reordered;
  for (GridColumn* column : order) {
    for (auto& owned : columns_) {
      if (owned.get() == column) {
        reordered.push_back(std::move(owned));
        break;
      }
    }
  }
  columns_ = std::move(reordered);
  byModelDirty_ = true;
}

void DataGrid::UpdateTreePositions() {
  for (GridTreeView* view : {mainView_, frozenView_}) {
    QHeaderView* header = view->header();
    // The expand arrows and indentation go in the first section shown from the left on each view;
    // -1 is passed when every section is hidden.
    int tree = -1;
    for (int visual = 0; visual < header->count() && tree < 0; ++visual)
      if (!header->isSectionHidden(header->logicalIndex(visual))) tree = header->logicalIndex(visual);
    view->setTreePosition(tree);
  }
}

void DataGrid::UpdateSortIndicators() {
  for (GridTreeView* view : {mainView_, frozenView_}) {
    const bool frozenPart = view == frozenView_;
    QHeaderView* header = view->header();
    // The sort arrow shows only on the side that holds the sort column; the other side's header
    // shows none.
    const bool mine = sortColumn_ && sortColumn_->modelColumn_ >= 0 && sortColumn_->frozen_ == frozenPart;
    header->setSortIndicatorShown(mine);
    if (mine) header->setSortIndicator(sortColumn_->modelColumn_, *sortColumn_->sortOrder_);
  }
}

void DataGrid::UpdateFrozenGeometry() {
  const bool grouped = !groups_.isEmpty();
  // With a band the main view always shows its horizontal scroll bar, and the frozen view gets an
  // equal bottom margin so the rows of both sides stay level. Group arrows are drawn on the frozen
  // side, and the frozen side is as wide as its columns.
  if (frozenBand_) {
    frozenSide_->show();
    frozenBandHeader_->show();
    mainBand_->show();
    mainView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    frozenView_->SetBottomMargin(mainView_->horizontalScrollBar()->sizeHint().height());
    frozenView_->SetDrawsTree(true);
    frozenView_->setRootIsDecorated(grouped);
    mainView_->SetDrawsTree(false);
    mainView_->SetTreeSide(frozenView_);
    mainView_->setRootIsDecorated(false);
    frozenSide_->setFixedWidth(frozenView_->ContentWidth());
  } else {
    frozenSide_->hide();
    frozenBandHeader_->hide();
    mainBand_->hide();
    // Without a band the main view draws the tree again and shows arrows only when grouped.
    mainView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mainView_->SetDrawsTree(true);
    mainView_->SetTreeSide(nullptr);
    mainView_->setRootIsDecorated(grouped);
  }
}

void DataGrid::NormaliseFrozen() {
  // Frozen columns are the leftmost ones.
  int last = -1;
  for (int i = 0; i < static_cast<int>(columns_.size()); ++i)
    if (columns_[static_cast<size_t>(i)]->frozen_) last = i;
  for (int i = 0; i < static_cast<int>(columns_.size()); ++i) columns_[static_cast<size_t>(i)]->frozen_ = i <= last;
  frozenBand_ = last >= 0;
}

GridTreeView* DataGrid::ViewOf(const GridColumn* column) const { return column->frozen_ ? frozenView_ : mainView_; }

// True when a group column or a sort column with a direction has no field in the model yet, which
// is the case before the statement has run.
bool DataGrid::OrderColumnUnbound() const {
  for (GridColumn* column : groups_)
    if (column->modelColumn_ < 0) return true;
  return sortColumn_ && sortColumn_->sortOrder_ && sortColumn_->modelColumn_ < 0;
}

void DataGrid::AfterReset() {
  BindColumns();
  // The early return skips ApplyColumns because the reset that PushOrderToModel causes calls back
  // into this method.
  if (orderPending_ && !OrderColumnUnbound()) {
    // Runs the statement again in the order shown; its own reset comes back here.
    PushOrderToModel();
    return;
  }
  ApplyColumns();
  InvalidateFooter();
  if (groupModel_->GroupColumns().isEmpty() && groupModel_->rowCount() > 0 &&
      !mainView_->selectionModel()->currentIndex().isValid()) {
    // A list opens on its first record, also after a new sort, which leaves the view sideways where
    // the user scrolled it.
    const int sideways = mainView_->horizontalScrollBar()->value();
    mainView_->selectionModel()->setCurrentIndex(LeftmostShownCell(groupModel_->index(0, 0)),
                                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    mainView_->horizontalScrollBar()->setValue(sideways);
  }
}

// ---- Properties ----

void DataGrid::SetUserPopupMenu(QMenu* menu) { userPopupMenu_ = menu; }

// Count mode shows the footer even when the footer is otherwise off, and it replaces sums with the
// record count.
void DataGrid::SetDisCount(bool on) {
  disCount_ = on;
  UpdateFooterVisibility();
  InvalidateFooter();
}

// With count mode on, this brings the sums and labels back in place of the count.
void DataGrid::SetShowRecorderSum(bool on) {
  showRecorderSum_ = on;
  InvalidateFooter();
}

// Count mode alone is enough to show the footer.
bool DataGrid::FooterVisible() const { return footerVisible_ || disCount_; }

void DataGrid::SetFooterVisible(bool visible) {
  footerVisible_ = visible;
  UpdateFooterVisibility();
  InvalidateFooter();
}

void DataGrid::UpdateFooterVisibility() {
  mainFooter_->setVisible(FooterVisible());
  frozenFooter_->setVisible(FooterVisible());
}

// The selection model is shared, so both views must allow the same kind of selection.
void DataGrid::SetMultiSelect(bool on) {
  for (GridTreeView* view : {mainView_, frozenView_})
    view->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

// ---- Dragging records ----

void DataGrid::SetRecordDrag(RecordDragData makeData) {
  // An empty function turns record dragging off on both views and in the group model.
  recordDrag_ = std::move(makeData);
  groupModel_->SetRecordsDraggable(bool(recordDrag_));
  for (GridTreeView* view : {mainView_, frozenView_}) {
    view->setDragEnabled(bool(recordDrag_));
    view->setDragDropMode(recordDrag_ ? QAbstractItemView::DragOnly : QAbstractItemView::NoDragDrop);
  }
}

void DataGrid::StartRecordDrag(QWidget* source) {
  if (!recordDrag_) return;
  // The maker receives the selected source rows in ascending order; it may return null to cancel
  // the drag.
  const QList<int> rows = SelectedRecords();
  if (rows.isEmpty()) return;
  QMimeData* data = recordDrag_(rows);
  if (!data) return;
  auto* drag = new QDrag(source);
  drag->setMimeData(data);
  // exec runs the drag to its end before returning and offers only a move.
  drag->exec(Qt::MoveAction);
}

// ---- Footer ----

void DataGrid::InvalidateFooter() {
  footerDirty_ = true;
  // Counts and sums over a long list must not hold up the records: the footer works them out
  // after it has painted (PaintedFooterText).
  if (FooterVisible()) {
    // A hidden footer is not repainted; it is worked out when it is shown or when FooterText asks.
    mainFooter_->update();
    frozenFooter_->update();
  }
}

QString DataGrid::PaintedFooterText(const GridColumn* column) const {
  if (!FooterVisible()) return {};
  // A stale footer paints empty and schedules ComputeFooter. The isActive check keeps the timer
  // from restarting for each column painted in one pass.
  if (footerDirty_) {
    if (!footerTimer_->isActive()) footerTimer_->start();
    return {};
  }
  return footerTexts_.value(column);
}

void DataGrid::ComputeFooter(bool wait) {
  // Texts are cleared up front, so a missing model leaves an empty footer and marks it as no
  // longer stale.
  footerTexts_.clear();
  footerDirty_ = false;
  footerWaiting_ = false;
  if (!model_) return;
  const QList<GridColumn*> displayed = DisplayedColumns();
  if (!wait) {
    // A long list's count and sums are worked out away from the GUI thread: the footer shows
    // its labels meanwhile and the figures once the model has them (FiguresReady).
    QList<int> needed;
    // Sums are needed only outside pure count mode; calculated columns never get a sum.
    if (!disCount_ || showRecorderSum_)
      for (GridColumn* column : displayed)
        if (column->summary_ == GridSummaryKind::Sum && !model_->IsCalculated(column->modelColumn_))
          needed.append(column->modelColumn_);
    // When the model cannot give the figures now, only the labels show. FiguresReady later calls
    // InvalidateFooter, and the next paint recomputes.
    footerWaiting_ = !model_->FiguresAtHand(needed);
    if (footerWaiting_) {
      if (!disCount_ || showRecorderSum_)
        for (GridColumn* column : displayed)
          if (!column->footerLabel_.isEmpty()) footerTexts_.insert(column, column->footerLabel_);
      return;
    }
  }
  if (disCount_ && !showRecorderSum_) {
    // Count mode: the number of records under the first column shown, nothing else.
    GridColumn* first = !displayed.isEmpty() ? displayed.first() : (columns_.empty() ? nullptr : columns_.front().get());
    if (first) footerTexts_.insert(first, DisplayFormat(QStringLiteral("0")).Format(model_->RecordCount()));
    return;
  }
  QList<int> sumColumns;
  QList<GridColumn*> summed;
  for (GridColumn* column : displayed) {
    if (column->summary_ == GridSummaryKind::Sum && !model_->IsCalculated(column->modelColumn_)) {
      sumColumns.append(column->modelColumn_);
      summed.append(column);
    }
  }
  // Sums come back in the order of the requested columns and are paired by position, up to the
  // shorter of the two lists.
  const QList<double> sums = model_->Sums(sumColumns);
  for (int i = 0; i < summed.size() && i < sums.size(); ++i) {
    const DisplayFormat& format = summed[i]->EffectiveSummaryFormat();
    // Without any format the sum is shown the way a cell would show it.
    footerTexts_.insert(summed[i], format.IsEmpty() ? FormatCellValue(sums[i], format) : format.Format(sums[i]));
  }
  for (GridColumn* column : displayed) {
    if (column->summary_ != GridSummaryKind::Count) continue;
    const DisplayFormat& format = column->EffectiveSummaryFormat();
    // A count without a format is shown as a whole number.
    footerTexts_.insert(column, (format.IsEmpty() ? DisplayFormat(QStringLiteral("0")) : format).Format(model_->RecordCount()));
  }
  // Labels are inserted last, so a label replaces a sum or count computed for the same column.
  for (GridColumn* column : displayed)
    if (!column->footerLabel_.isEmpty()) footerTexts_.insert(column, column->footerLabel_);
}

QString DataGrid::FooterText(const QString& fieldName) const {
  if (!FooterVisible()) return {};
  // Unlike painting, this asks the model for the figures and waits, so callers always get the
  // final text. An unknown field gives an empty string.
  if (footerDirty_ || footerWaiting_) const_cast<DataGrid*>(this)->ComputeFooter(true);
  return footerTexts_.value(Column(fieldName));
}

// ---- Sorting and grouping ----

void DataGrid::PushOrderToModel() {
  if (!model_) return;
  // Group levels come first and default to ascending, then the sort column. Grouped by A
  // descending and sorted by B ascending gives keys [(A, desc), (B, asc)] and group columns [A].
  // Unbound columns are left out.
  QList<GridSortKey> keys;
  QList<int> groupColumns;
  for (GridColumn* column : groups_) {
    if (column->modelColumn_ < 0) continue;
    keys.append({column->modelColumn_, column->sortOrder_.value_or(Qt::AscendingOrder)});
    groupColumns.append(column->modelColumn_);
  }
  if (sortColumn_ && sortColumn_->modelColumn_ >= 0 && sortColumn_->sortOrder_)
    keys.append({sortColumn_->modelColumn_, *sortColumn_->sortOrder_});
  // An order set before the model knows its fields (a layout loaded, a sort set in code before
  // the statement runs) reaches the model once the fields are known (AfterReset).
  orderPending_ = OrderColumnUnbound();
  WaitCursor wait;
  // The wait cursor shows while the group model regroups; the sort keys reach the model through
  // the callback given to SetGrouping.
  groupModel_->SetGrouping(groupColumns, [this, keys]() { model_->SetSortKeys(keys); });
}

void DataGrid::SortBy(const QString& fieldName, Qt::SortOrder order) {
  GridColumn* column = Column(fieldName);
  // The row number follows the order; it gives none.
  if (!column || (model_ && model_->IsCalculated(column->modelColumn_))) return;
  // A grouped column only changes its group direction and does not become the sort column.
  // Otherwise the previous sort column loses its direction, so there is only one sort outside the
  // groups.
  if (column->GroupIndex() < 0) {
    if (sortColumn_ && sortColumn_ != column) sortColumn_->sortOrder_.reset();
    sortColumn_ = column;
  }
  column->sortOrder_ = order;
  PushOrderToModel();
  groupPanel_->update();
}

// Group directions are kept; only the sort outside the groups goes.
void DataGrid::ClearSort() {
  if (!sortColumn_) return;
  sortColumn_->sortOrder_.reset();
  sortColumn_ = nullptr;
  PushOrderToModel();
}

void DataGrid::GroupBy(const QString& fieldName) {
  GridColumn* column = Column(fieldName);
  // Already grouped, unknown and grouping-disabled columns are ignored.
  if (!column || column->GroupIndex() >= 0 || column->disableGrouping_) return;
  if (model_ && model_->IsCalculated(column->modelColumn_)) return;
  if (!groupPanelVisible_) SetGroupPanelVisible(true);
  // A new group is appended, so it becomes the innermost level. A column that was the sort column
  // keeps its direction as its group direction; otherwise it starts ascending.
  groups_.append(column);
  if (sortColumn_ == column) sortColumn_ = nullptr;
  if (!column->sortOrder_) column->sortOrder_ = Qt::AscendingOrder;
  PushOrderToModel();
  ApplyColumns();
}

void DataGrid::Ungroup(const QString& fieldName) {
  GridColumn* column = Column(fieldName);
  // Ungrouping drops the column's direction and shows the column again, even if it was hidden
  // before it was grouped.
  if (!column || column->GroupIndex() < 0) return;
  groups_.removeAll(column);
  column->sortOrder_.reset();
  column->visible_ = true;
  PushOrderToModel();
  ApplyColumns();
}

QStringList DataGrid::GroupFields() const {
  QStringList fields;
  for (const GridColumn* column : groups_) fields.append(column->FieldName());
  return fields;
}

void DataGrid::SetGroupPanelVisible(bool visible) {
  groupPanelVisible_ = visible;
  groupPanel_->setVisible(visible);
}

// Both views are expanded directly, besides the mirroring signals.
void DataGrid::ExpandAll() {
  mainView_->expandAll();
  frozenView_->expandAll();
}

void DataGrid::CollapseAll() {
  mainView_->collapseAll();
  frozenView_->collapseAll();
}

void DataGrid::FreezeUpTo(const QString& fieldName) {
  // Columns before and including the target become frozen and the rest do not: with [A, B, C, D],
  // freezing up to B freezes A and B.
  GridColumn* target = Column(fieldName);
  if (!target) return;
  bool before = true;
  for (const auto& column : columns_) {
    column->frozen_ = before;
    if (column.get() == target) before = false;
  }
  frozenBand_ = true;
  ApplyColumns();
  frozenView_->Relayout();
}

void DataGrid::RemoveFrozenBand() {
  for (const auto& column : columns_) column->frozen_ = false;
  frozenBand_ = false;
  ApplyColumns();
}

// ---- Records ----

int DataGrid::CurrentRecord() const { return groupModel_->SourceRow(mainView_->selectionModel()->currentIndex()); }

void DataGrid::SetCurrentRecord(int row) {
  // A row with no index in the group model is ignored; otherwise the groups above it open so the
  // record can be shown and made current.
  const QModelIndex index = groupModel_->IndexOfSourceRow(row);
  if (!index.isValid()) return;
  for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent()) mainView_->expand(parent);
  const QModelIndex cell = LeftmostShownCell(index);
  mainView_->selectionModel()->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  mainView_->scrollTo(cell);
}

QModelIndex DataGrid::LeftmostShownCell(const QModelIndex& index) const {
  // The current cell is in the leftmost column shown: the model's first column may be hidden or
  // shown far to the right, and the view scrolls to the current cell (also when it is shown later).
  const QHeaderView* header = mainView_->header();
  for (int visual = 0; visual < header->count(); ++visual) {
    const int logical = header->logicalIndex(visual);
    if (!header->isSectionHidden(logical)) return index.siblingAtColumn(logical);
  }
  return index;
}

QList<int> DataGrid::SelectedRecords() const {
  // Group rows are left out, and the rows come back in ascending source order whatever order they
  // were selected in.
  QList<int> rows;
  for (const QModelIndex& index : mainView_->selectionModel()->selectedRows()) {
    const int row = groupModel_->SourceRow(index);
    if (row >= 0) rows.append(row);
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

QVariant DataGrid::CurrentValue(const QString& fieldName) const {
  if (!model_) return {};
  const int row = CurrentRecord();
  // A record beyond those fetched so far is fetched before its value is read.
  if (row >= model_->rowCount()) model_->EnsureFetched(row);
  return model_->Value(row, fieldName);
}

// ---- Editing ----

bool DataGrid::IsEditableCell(const QModelIndex& viewIndex) const {
  // Group rows, indices of another model and a missing model never edit. The column must allow
  // editing, must not be calculated, and the model must flag the cell editable.
  if (!model_ || !viewIndex.isValid() || viewIndex.model() != groupModel_ || groupModel_->IsGroup(viewIndex)) return false;
  const GridColumn* column = ColumnOfModel(viewIndex.column());
  return column && column->editable_ && !model_->IsCalculated(column->modelColumn_) &&
         (groupModel_->flags(viewIndex) & Qt::ItemIsEditable);
}

bool DataGrid::EditCell(int row, const QString& fieldName) {
  GridColumn* column = Column(fieldName);
  // Only displayed columns can be edited, so hidden and grouped columns return false.
  if (!column || !column->Displayed()) return false;
  if (model_ && row >= model_->rowCount()) model_->EnsureFetched(row);
  const QModelIndex index = groupModel_->IndexOfSourceRow(row, column->modelColumn_);
  if (!IsEditableCell(index)) return false;
  // The record's groups are opened and the cell is made current and scrolled to on the side that
  // shows it.
  for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent()) mainView_->expand(parent);
  GridTreeView* view = ViewOf(column);
  mainView_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  view->scrollTo(index);
  view->setFocus();
  // Check cells have no editor: making them current is success. Other cells succeed only if an
  // editor actually opened.
  if (column->kind_ == GridColumnKind::Check) return true;
  view->edit(index);
  return view->Editing();
}

void DataGrid::EditNextCell(const QModelIndex& from, int step) {
  QList<GridColumn*> editable;
  for (GridColumn* column : DisplayedColumns())
    if (column->editable_) editable.append(column);
  int row = groupModel_->SourceRow(from);
  if (editable.isEmpty() || row < 0 || !model_) return;
  const int at = static_cast<int>(editable.indexOf(ColumnOfModel(from.column())));
  // Moves through the displayed editable columns and wraps to the next or previous record. With
  // editable [A, B, C], stepping +1 from C goes to A of the next record, and -1 from A goes to C
  // of the previous one. From a column that is not editable, +1 starts at the first and -1 at the
  // last.
  int next = at >= 0 ? at + step : (step > 0 ? 0 : static_cast<int>(editable.size()) - 1);
  if (next >= editable.size()) {
    ++row;
    next = 0;
  } else if (next < 0) {
    --row;
    next = static_cast<int>(editable.size()) - 1;
  }
  // Before the first record nothing happens; past the end the record is fetched first, and editing
  // stops if it still does not exist.
  if (row < 0) return;
  model_->EnsureFetched(row);
  if (row >= model_->rowCount()) return;
  EditCell(row, editable[next]->FieldName());
}

void DataGrid::MoveCurrentCell(const QModelIndex& from, int rowStep) {
  // Keeps the same column and moves rowStep records. A start without a record (a group row) or a
  // target before the first record does nothing.
  const int row = groupModel_->SourceRow(from) + rowStep;
  if (!model_ || groupModel_->SourceRow(from) < 0 || row < 0) return;
  model_->EnsureFetched(row);
  const QModelIndex index = groupModel_->IndexOfSourceRow(row, from.column());
  if (!index.isValid()) return;
  mainView_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  // Scrolls the side that shows the column, or the main side when the column is unknown.
  const GridColumn* column = ColumnOfModel(from.column());
  (column ? ViewOf(column) : mainView_)->scrollTo(index);
}

// ---- Layout ----

GridLayout DataGrid::CurrentLayout() const {
  GridLayout layout;
  // Every column is written in its current order. An empty sortField means no sort, so loading it
  // clears any sort.
  layout.hasOrder = true;
  for (const auto& column : columns_) {
    GridColumnLayout entry;
    entry.fieldName = column->fieldName_;
    entry.width = column->width_;
    entry.visible = column->visible_;
    entry.alignment = column->alignment_;
    entry.frozen = column->frozen_;
    layout.columns.append(entry);
  }
  layout.sortField = sortColumn_ ? sortColumn_->fieldName_ : QString();
  layout.sortDescending = sortColumn_ && sortColumn_->sortOrder_ == Qt::DescendingOrder;
  QList<GridGroupLayout> groups;
  for (const GridColumn* column : groups_)
    groups.append({column->fieldName_, column->sortOrder_ == Qt::DescendingOrder});
  layout.groups = groups;
  layout.groupPanelVisible = groupPanelVisible_;
  return layout;
}

void DataGrid::ApplyLayout(const GridLayout& layout) {
  // applying_ stops header signals fired by these changes from writing back into the columns.
  applying_ = true;
  if (layout.hasOrder) {
    std::vector<std::unique_ptr<GridColumn>> reordered;
    for (const GridColumnLayout& entry : layout.columns) {
      for (auto& owned : columns_) {
        // Entries match fields case-insensitively. A field already moved has left a null slot that
        // is skipped, so a repeated entry in the layout moves nothing.
        if (owned && owned->fieldName_.compare(entry.fieldName, Qt::CaseInsensitive) == 0) {
          reordered.push_back(std::move(owned));
          break;
        }
      }
    }
    // Columns the file does not know keep their design, at the end.
    for (auto& owned : columns_)
      if (owned) reordered.push_back(std::move(owned));
    columns_ = std::move(reordered);
    byModelDirty_ = true;
  byModelDirty_ = true;
  }
  // Each value is applied only when the layout carries it; absent values keep the design.
  for (const GridColumnLayout& entry : layout.columns) {
    GridColumn* column = Column(entry.fieldName);
    if (!column) continue;
    if (entry.width) column->width_ = *entry.width;
    if (entry.visible) column->visible_ = *entry.visible;
    if (entry.alignment) column->alignment_ = *entry.alignment;
    if (entry.frozen) column->frozen_ = *entry.frozen;
  }
  // Frozen flags read from the file are made contiguous from the left, and the band follows them.
  NormaliseFrozen();
  if (frozenBand_) frozenView_->Relayout();
  // Groups are replaced only when the layout has a group list. Earlier group directions are
  // dropped, and disabled or repeated columns are skipped.
  if (layout.groups) {
    for (GridColumn* column : groups_) column->sortOrder_.reset();
    groups_.clear();
    for (const GridGroupLayout& group : *layout.groups) {
      GridColumn* column = Column(group.fieldName);
      if (!column || column->disableGrouping_ || groups_.contains(column)) continue;
      if (sortColumn_ == column) sortColumn_ = nullptr;
      groups_.append(column);
      column->sortOrder_ = group.descending ? Qt::DescendingOrder : Qt::AscendingOrder;
    }
  }
  // A sort field that is present replaces the sort; an empty one or a grouped column leaves no
  // sort.
  if (layout.sortField) {
    if (sortColumn_) sortColumn_->sortOrder_.reset();
    sortColumn_ = nullptr;
    GridColumn* column = layout.sortField->isEmpty() ? nullptr : Column(*layout.sortField);
    if (column && column->GroupIndex() < 0) {
      sortColumn_ = column;
      column->sortOrder_ = layout.sortDescending ? Qt::DescendingOrder : Qt::AscendingOrder;
    }
  }
  applying_ = false;
  // The flag is cleared before the order is pushed, so ApplyColumns can run fully and header moves
  // are handled normally again.
  if (layout.groupPanelVisible) SetGroupPanelVisible(*layout.groupPanelVisible);
  PushOrderToModel();
  ApplyColumns();
  InvalidateFooter();
}

// Fields missing from the file keep their design, and a file that yields no entries changes
// nothing but the normalised frozen state.
void DataGrid::LoadLayout(const QString& fileName) { ApplyLayout(LoadGridLayout(fileName)); }

bool DataGrid::SaveLayout(const QString& fileName) const {
  return SaveGridLayout(fileName, CurrentLayout());
}

// The file is read now and written back by the destructor.
void DataGrid::UseLayoutFile(const QString& fileName) {
  layoutFile_ = fileName;
  LoadLayout(fileName);
}

// ---- Look ----

void DataGrid::SetColors(const GridColors& colors) {
  // Header and band backgrounds take the header colour through both Button and Window palette
  // roles.
  colors_ = colors;
  groupPanel_->SetPanelColor(colors.groupPanel);
  for (GridTreeView* view : {mainView_, frozenView_}) {
    view->SetGroupRowColor(colors.groupRow);
    QPalette palette = view->header()->palette();
    palette.setColor(QPalette::Button, colors.header);
    palette.setColor(QPalette::Window, colors.header);
    view->header()->setPalette(palette);
    view->viewport()->update();
  }
  for (QWidget* band : std::initializer_list<QWidget*>{mainBand_, frozenBandHeader_}) {
    QPalette palette = band->palette();
    palette.setColor(QPalette::Button, colors.header);
    palette.setColor(QPalette::Window, colors.header);
    band->setPalette(palette);
  }
}

void DataGrid::SetRowColors(RowColorFunction function) {
  // Views are repainted so new row colours show at once.
  rowColors_ = std::move(function);
  mainView_->viewport()->update();
  frozenView_->viewport()->update();
}

void DataGrid::BestFit(GridColumn* column) {
  if (!column || !column->Displayed()) return;
  GridTreeView* view = ViewOf(column);
  // The section is sized to its cells, then widened if the header caption needs more.
  view->resizeColumnToContents(column->modelColumn_);
  const int fromHeader = view->header()->sectionSizeHint(column->modelColumn_);
  column->width_ = qMax(view->header()->sectionSize(column->modelColumn_), fromHeader);
  ApplyColumns();
}

void DataGrid::BestFitAll() {
  // Each column is fitted and applied in turn, so ApplyColumns runs once per displayed column.
  for (GridColumn* column : DisplayedColumns()) BestFit(column);
}

// ---- Column chooser ----

void DataGrid::SetColumnChooserOpen(bool open) {
  if (!open) {
    if (chooser_) chooser_->hide();
    return;
  }
  // The chooser is made on first use. Closing it unchecks the menu action with signals blocked, so
  // the action's toggled signal does not fire.
  if (!chooser_) {
    chooser_ = new gridparts::ColumnChooser(this);
    chooser_->onClosed = [this]() {
      QSignalBlocker block(actChooser_);
      actChooser_->setChecked(false);
    };
  }
  UpdateChooser();
  chooser_->show();
  chooser_->raise();
}

void DataGrid::UpdateChooser() {
  if (!chooser_) return;
  // Lists columns the user hid; grouped columns are left out even when hidden.
  QList<GridColumn*> hidden;
  for (const auto& column : columns_)
    if (!column->visible_ && column->GroupIndex() < 0) hidden.append(column.get());
  chooser_->SetColumns(hidden);
}

void DataGrid::ShowColumnAt(GridColumn* column, GridTreeView* view, int viewX) {
  if (!column) return;
  QHeaderView* header = view->header();
  // The column under the drop point decides the position; with none there, or the dropped column
  // itself, only side and visibility change.
  GridColumn* before = ColumnOfModel(header->logicalIndexAt(viewX));
  applying_ = true;
  column->visible_ = true;
  column->frozen_ = view == frozenView_;
  if (before && before != column) {
    // Dropped on the left half of a column: in front of it; on the right half: after it.
    const int logical = before->modelColumn_;
    // A section at viewport x 100 with width 80 has its middle at 140: a drop at 150 goes after it
    // and one at 120 goes before it.
    const bool after = viewX > header->sectionViewportPosition(logical) + header->sectionSize(logical) / 2;
    std::unique_ptr<GridColumn> owned;
    for (auto it = columns_.begin(); it != columns_.end(); ++it) {
      if (it->get() == column) {
        owned = std::move(*it);
        columns_.erase(it);
        break;
      }
    }
    auto at = std::find_if(columns_.begin(), columns_.end(), [before](const auto& c) { return c.get() == before; });
    if (after && at != columns_.end()) ++at;
    columns_.insert(at, std::move(owned));
    byModelDirty_ = true;
  }
  applying_ = false;
  // Making the frozen columns contiguous may freeze columns lying between frozen ones, or unfreeze
  // none, depending on where the column landed.
  NormaliseFrozen();
  ApplyColumns();
  if (column->frozen_) frozenView_->Relayout();
  InvalidateFooter();
}

// ---- Export ----

bool DataGrid::ExportToFile(const QString& fileName, GridExportKind kind, QString* error) {
  // Without a model nothing is written and the error text is set when asked for.
  if (!model_) {
    if (error) *error = QStringLiteral("没有数据");
    return false;
  }
  QList<GridExportColumn> columns;
  // Only displayed columns are exported, in their shown order, with their caption, format,
  // alignment and width.
  for (GridColumn* column : DisplayedColumns()) {
    GridExportColumn entry;
    entry.caption = column->caption_;
    entry.sourceColumn = column->modelColumn_;
    entry.format = column->format_;
    entry.alignment = column->alignment_;
    entry.number = column->kind_ == GridColumnKind::Number;
    entry.widthPixels = column->width_;
    columns.append(entry);
  }
  WaitCursor wait;
  return ExportGridRecords(fileName, kind, columns, *model_, error);
}

void DataGrid::ExportWithDialog() {
  const QString excel = QStringLiteral("EXCEL(*.xlsx)");
  const QString html = QStringLiteral("HTML(*.htm)");
  QString filter;
  const QString fileName = ChooseSaveFile(QString(), QString(), QStringLiteral("Data"), {excel, html}, QStringLiteral("xlsx"), &filter);
  // An empty name means the dialog was cancelled.
  if (fileName.isEmpty()) return;
  // The chosen filter is the fallback kind; ExportKindOfFile also gets the file name to decide
  // from.
  const GridExportKind byFilter = filter == html ? GridExportKind::Html : GridExportKind::Xlsx;
  QString error;
  if (!ExportToFile(fileName, ExportKindOfFile(fileName, byFilter), &error))
    ShowError(QStringLiteral("输出失败：") + error);
}
