#pragma once
// The data grid every list uses: columns by field name with caption, format, width, visibility and
// alignment; sorting (by the model, never a query per record); grouping with a group panel; a
// summary footer with sums and the record count; a frozen band; a column chooser; the built-in
// header menu; the window's own menu on the rows; layout files; export of all records to .xlsx and
// .htm; in-place editing of the columns made editable (over a model that takes edits:
// MemoryGridModel), a check column the user ticks, and row colours given by a function of the
// record. See docs/ARCHITECTURE.md for an example.

#include <QMenu>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/controls/GridColors.h"
#include "core/controls/GridDataModel.h"
#include "core/controls/GridExport.h"
#include "core/controls/GridLayout.h"
#include "core/controls/NumberFormatRules.h"

class DataGrid;

class GridGroupModel;
class QAction;
class QMimeData;

class QTreeView;
class QTimer;

namespace gridparts {
class GridTreeView;
class GroupPanel;
class GridFooter;
class ColumnChooser;
class BandHeader;
}  // namespace gridparts

enum class GridColumnKind {
  Text,    // left aligned, shown as stored
  Number,  // right aligned, shown through its display format; SetupGrid formats these only
  Check,   // a check box, checked when the value equals the checked value ("1")
  Date,    // a date, shown and edited as yyyy-MM-dd; stored as its text, NULL when empty
};

// An entry of a column's drop-down list: the text shown and the value stored.
struct GridPickItem {
  QString text;
  QVariant value;
};

// Colours of a record's row; an invalid colour keeps the grid's own.
struct GridRowColors {
  QColor text;
  QColor background;
};

enum class GridSummaryKind { None, Sum, Count };

// One column of a grid, bound to a field of the model by name. Owned by its grid; setters return
// the column so that a window can set several in one statement.
class GridColumn {
 public:
  const QString& FieldName() const { return fieldName_; }
  QString Caption() const { return caption_; }
  GridColumn& SetCaption(const QString& caption);
  int Width() const { return width_; }
  GridColumn& SetWidth(int width);
  // The design's visibility: false for a hidden column (the column chooser offers it).
  bool Visible() const { return visible_; }
  GridColumn& SetVisible(bool visible);
  GridAlignment Alignment() const { return alignment_; }
  GridColumn& SetAlignment(GridAlignment alignment);
  GridColumnKind Kind() const { return kind_; }
  GridColumn& SetKind(GridColumnKind kind);
  // Display format of numbers, of the GetDisplayFormat family (",0.00;-,0.00"); empty: as stored.
  QString DisplayFormatText() const { return format_.Text(); }
  GridColumn& SetDisplayFormat(const QString& format);
  GridSummaryKind Summary() const { return summary_; }
  QString SummaryFormatText() const { return summaryFormat_.Text(); }
  // Footer summary of the column; the format defaults to the display format.
  GridColumn& SetSummary(GridSummaryKind kind, const QString& format = QString());
  GridColumn& SetSummaryFormat(const QString& format);
  // A fixed text in the footer under the column ("合计："), in place of any summary.
  const QString& FooterLabel() const { return footerLabel_; }
  GridColumn& SetFooterLabel(const QString& label);
  // The column's text colour where the row has none of its own; invalid: the grid's.
  QColor TextColor() const { return textColor_; }
  GridColumn& SetTextColor(const QColor& color);
  int Tag() const { return tag_; }
  GridColumn& SetTag(int tag);
  // The caption stays when the grid is set up (SetupGrid): a column that only shares the name of a
  // goods field or custom field keeps the window's caption where the user renamed that field.
  bool OwnCaption() const { return ownCaption_; }
  GridColumn& SetOwnCaption(bool own);
  // The field whose user caption SetupGrid gives the column: the goods field its records name
  // otherwise ("GoodsSpec" shows Spec's); the field name unless set.
  QString CaptionField() const { return captionField_.isEmpty() ? fieldName_ : captionField_; }
  GridColumn& SetCaptionField(const QString& field);
  bool DisableGrouping() const { return disableGrouping_; }
  GridColumn& SetDisableGrouping(bool disable);
  QString CheckedValue() const { return checkedValue_; }
  GridColumn& SetCheckedValue(const QString& value);

  // ---- Editing (over a model whose cells take edits) ----
  // The user may change the column's cells in place: Text in an edit, Number in a number edit,
  // Date in a date box, a column with a pick list in a drop-down list, Check by a click or Space.
  bool Editable() const { return editable_; }
  GridColumn& SetEditable(bool editable);
  // Longest text the editor takes, in characters; 0: no limit.
  int MaxLength() const { return maxLength_; }
  GridColumn& SetMaxLength(int maxLength);
  // A drop-down list: the cell stores the chosen item's value and shows its text.
  const QList<GridPickItem>& PickList() const { return pickList_; }
  GridColumn& SetPickList(const QList<GridPickItem>& items);
  // The text the cell shows for a value: the pick list's text when it lists the value.
  QString PickText(const QVariant& value, bool* found) const;
  // The drop-down button of an editable pick-list column is drawn in every cell, not only while
  // the cell is edited.
  bool ButtonAlwaysVisible() const { return buttonAlwaysVisible_; }
  GridColumn& SetButtonAlwaysVisible(bool visible);

  // State the grid keeps.
  std::optional<Qt::SortOrder> SortOrder() const { return sortOrder_; }
  int GroupIndex() const;  // -1 when not grouped, 0 for the outermost level
  bool Frozen() const { return frozen_; }
  // Shown in a header: visible, not grouped and present in the model.
  bool Displayed() const;
  int ModelColumn() const { return modelColumn_; }
  const DisplayFormat& Format() const { return format_; }
  const DisplayFormat& EffectiveSummaryFormat() const;

 private:
  friend class DataGrid;
  GridColumn(DataGrid* grid, const QString& fieldName) : grid_(grid), fieldName_(fieldName) {}

  DataGrid* grid_;
  QString fieldName_;
  QString caption_;
  int width_ = 80;
  bool visible_ = true;
  GridAlignment alignment_ = GridAlignment::Left;
  GridColumnKind kind_ = GridColumnKind::Text;
  DisplayFormat format_;
  GridSummaryKind summary_ = GridSummaryKind::None;
  QString footerLabel_;
  DisplayFormat summaryFormat_;
  QColor textColor_;
  int tag_ = 0;
  bool ownCaption_ = false;
  QString captionField_;
  bool disableGrouping_ = false;
  QString checkedValue_ = QStringLiteral("1");
  bool editable_ = false;
  int maxLength_ = 0;
  QList<GridPickItem> pickList_;
  bool buttonAlwaysVisible_ = false;
  std::optional<Qt::SortOrder> sortOrder_;
  bool frozen_ = false;
  int modelColumn_ = -1;
};

class DataGrid : public QWidget {
  Q_OBJECT
 public:
  explicit DataGrid(QWidget* parent = nullptr);
  ~DataGrid() override;

  // ---- Data ----
  // The records shown (not owned). Columns bind to its fields by name; a grid without columns
  // gets one per field. The grid gives the model its order.
  void SetModel(GridDataModel* model);
  GridDataModel* Model() const { return model_; }

  // ---- Columns ----
  // Adds a column at the right end. Number columns are right aligned.
  GridColumn& AddColumn(const QString& fieldName, const QString& caption, int width = 80,
                        GridColumnKind kind = GridColumnKind::Text);
  GridColumn* Column(const QString& fieldName) const;
  // Every column, left to right (frozen ones first), hidden ones included.
  QList<GridColumn*> Columns() const;
  // The columns shown in the headers, left to right.
  QList<GridColumn*> DisplayedColumns() const;

  // ---- Properties of the design ----
  // The window's menu, shown on a right click on the rows, the footer or empty space (not owned).
  QMenu* UserPopupMenu() const { return userPopupMenu_; }
  void SetUserPopupMenu(QMenu* menu);
  // True: the header menu is never shown.
  bool NotShowSysMenu() const { return notShowSysMenu_; }
  void SetNotShowSysMenu(bool on) { notShowSysMenu_ = on; }
  // Record count mode: the footer shows the number of records under the first column shown.
  bool DisCount() const { return disCount_; }
  void SetDisCount(bool on);
  // True: count mode leaves the footer summaries alone (the menu item only shows the footer).
  bool ShowRecorderSum() const { return showRecorderSum_; }
  void SetShowRecorderSum(bool on);
  // The footer as the window sets it; count mode shows it as well.
  bool FooterVisible() const;
  void SetFooterVisible(bool visible);
  void SetMultiSelect(bool on);

  // ---- Sorting, grouping, frozen band ----
  void SortBy(const QString& fieldName, Qt::SortOrder order);
  void ClearSort();
  // Groups by the column at the innermost level (shows the group panel when hidden).
  void GroupBy(const QString& fieldName);
  // Back to no group level: the column is shown again, unsorted.
  void Ungroup(const QString& fieldName);
  QStringList GroupFields() const;
  bool GroupPanelVisible() const { return groupPanelVisible_; }
  void SetGroupPanelVisible(bool visible);
  void ExpandAll();
  void CollapseAll();
  // Freezes the columns shown up to and including this one at the left edge.
  void FreezeUpTo(const QString& fieldName);
  void RemoveFrozenBand();
  bool HasFrozenBand() const { return frozenBand_; }

  // ---- Records ----
  // Row of the model under the focus; -1 on a group row or when there is none.
  int CurrentRecord() const;
  void SetCurrentRecord(int row);
  QList<int> SelectedRecords() const;
  QVariant CurrentValue(const QString& fieldName) const;

  // ---- Dragging records ----
  // The selected records may be dragged out of the grid (onto a tree of the window): makeData
  // gives the drag's data for their model rows, in the model's order (null: no drag). Group rows
  // cannot be dragged. An empty function turns dragging off.
  using RecordDragData = std::function<QMimeData*(const QList<int>& rows)>;
  void SetRecordDrag(RecordDragData makeData);

  // ---- Layout files ----
  // Applies a layout file; a missing file or entry leaves the design as it is.
  void LoadLayout(const QString& fileName);
  bool SaveLayout(const QString& fileName) const;
  // Loads the file now and saves the layout back to it when the grid is destroyed.
  void UseLayoutFile(const QString& fileName);
  GridLayout CurrentLayout() const;
  void ApplyLayout(const GridLayout& layout);

  // ---- Editing ----
  // True for a record's cell of an editable column whose model takes the edit.
  bool IsEditableCell(const QModelIndex& viewIndex) const;
  // Makes the cell current and opens its editor (a check cell only becomes current); false when the
  // cell cannot be edited.
  bool EditCell(int row, const QString& fieldName);
  // From a cell (an index of the views): the next editable cell to the right (step 1) or to the
  // left (-1), on to the next or previous record; opens its editor. Nothing beyond the last record.
  void EditNextCell(const QModelIndex& from, int step);
  // Makes the cell of the same column in the record rowStep records away current.
  void MoveCurrentCell(const QModelIndex& from, int rowStep);

  // ---- Look ----
  void SetColors(const GridColors& colors);
  GridColors Colors() const { return colors_; }
  // The colours of each record's row (not of a selected row, nor of group rows); empty: none.
  using RowColorFunction = std::function<GridRowColors(const GridDataModel& model, int row)>;
  void SetRowColors(RowColorFunction function);
  const RowColorFunction& RowColors() const { return rowColors_; }
  void BestFit(GridColumn* column);
  void BestFitAll();

  // ---- Output ----
  // Writes every record in the grid's order, the columns shown, to .xlsx or .htm. Shows nothing.
  bool ExportToFile(const QString& fileName, GridExportKind kind, QString* error = nullptr);
  // The header menu's export: asks for a file name ("Data"), then writes it.
  void ExportWithDialog();

  // ---- Parts ----
  QMenu* HeaderMenu() const { return headerMenu_; }
  GridColumn* MenuColumn() const { return menuColumn_; }
  QTreeView* View() const;
  QTreeView* FrozenView() const;
  QWidget* GroupPanelWidget() const;
  QWidget* FooterWidget() const;
  QWidget* ColumnChooserWidget() const;
  // The footer text under a column as shown now ("" when none); figures the model still works out
  // in the background are read at once.
  QString FooterText(const QString& fieldName) const;
  GridGroupModel* GroupModel() const { return groupModel_; }
  // The column bound to a model column; null when none.
  GridColumn* ColumnOfModel(int modelColumn) const;
  // Opens the header menu for a column at a global point, as a right click on its header does.
  void ShowHeaderMenu(GridColumn* column, const QPoint& globalPos);

 signals:
  void CurrentRecordChanged(int row);
  // Double click or Enter on a record.
  void RecordActivated(int row);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class GridColumn;
  friend class gridparts::GridTreeView;
  friend class gridparts::GridFooter;
  enum class Zone { None, Header, GroupPanel, Body };

  // A view's drag of the selected records began.
  void StartRecordDrag(QWidget* source);
  void BuildHeaderMenu();
  void PrepareHeaderMenu();
  void HandleRightClick(QWidget* zoneWidget, const QPoint& localPos, const QPoint& globalPos);
  void ColumnChanged(GridColumn* column);
  void BindColumns();
  void ApplyColumns();
  void ApplyColumnsTo(gridparts::GridTreeView* view, bool frozenPart);
  void ReadOrderFromViews();
  void ApplyOrder();
  void PushOrderToModel();
  void UpdateSortIndicators();
  // A group or sort column the model has no field for (yet).
  bool OrderColumnUnbound() const;
  void UpdateFrozenGeometry();
  void UpdateTreePositions();
  void UpdateFooterVisibility();
  void InvalidateFooter();
  // wait: read the figures now, even where the model would work them out in the background.
  void ComputeFooter(bool wait);
  // What the footer paints under a column: the text when it is worked out; otherwise nothing, and
  // it is worked out once the paint is done.
  QString PaintedFooterText(const GridColumn* column) const;
  void UpdateChooser();
  void ShowColumnAt(GridColumn* column, gridparts::GridTreeView* view, int viewX);
  void SetColumnChooserOpen(bool open);
  void AfterReset();
  // The cell of the row in the leftmost column shown: the current index takes it (SetCurrentRecord).
  QModelIndex LeftmostShownCell(const QModelIndex& index) const;
  void NormaliseFrozen();
  gridparts::GridTreeView* ViewOf(const GridColumn* column) const;
  GridColumn* ColumnAtHeader(QWidget* headerViewport, const QPoint& pos) const;

  QPointer<GridDataModel> model_;
  GridGroupModel* groupModel_ = nullptr;
  std::vector<std::unique_ptr<GridColumn>> columns_;  // left to right
  mutable std::vector<GridColumn*> byModel_;          // the column of each model column
  mutable bool byModelDirty_ = true;
  QList<GridColumn*> groups_;                         // outermost first
  bool orderPending_ = false;                         // an order waits for the model's fields
  GridColumn* sortColumn_ = nullptr;                  // the sort of the records inside the groups

  gridparts::GridTreeView* mainView_ = nullptr;
  gridparts::GridTreeView* frozenView_ = nullptr;
  gridparts::GroupPanel* groupPanel_ = nullptr;
  gridparts::GridFooter* mainFooter_ = nullptr;
  gridparts::GridFooter* frozenFooter_ = nullptr;
  gridparts::BandHeader* mainBand_ = nullptr;
  gridparts::BandHeader* frozenBandHeader_ = nullptr;
  QWidget* frozenSide_ = nullptr;
  gridparts::ColumnChooser* chooser_ = nullptr;

  QPointer<QMenu> userPopupMenu_;
  QMenu* headerMenu_ = nullptr;
  QMenu* alignMenu_ = nullptr;
  GridColumn* menuColumn_ = nullptr;
  bool notShowSysMenu_ = false;
  bool disCount_ = false;
  bool showRecorderSum_ = false;
  bool footerVisible_ = false;
  bool groupPanelVisible_ = false;
  bool frozenBand_ = false;
  bool applying_ = false;
  GridColors colors_;
  RowColorFunction rowColors_;
  QString layoutFile_;
  RecordDragData recordDrag_;

  QHash<const GridColumn*, QString> footerTexts_;
  bool footerDirty_ = true;
  bool footerWaiting_ = false;  // the model works the figures out in the background
  QTimer* footerTimer_ = nullptr;

  QAction* actSortAsc_ = nullptr;
  QAction* actSortDesc_ = nullptr;
  QAction* actGroupBy_ = nullptr;
  QAction* actRemove_ = nullptr;
  QAction* actChooser_ = nullptr;
  QAction* actAlignLeft_ = nullptr;
  QAction* actAlignRight_ = nullptr;
  QAction* actAlignCenter_ = nullptr;
  QAction* actBestFit_ = nullptr;
  QAction* actBestFitAll_ = nullptr;
  QAction* actCount_ = nullptr;
  QAction* actGroupPanel_ = nullptr;
  QAction* actFixBand_ = nullptr;
  QAction* actExport_ = nullptr;
};
