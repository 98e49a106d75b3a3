#pragma once
// The kit every list window is made of. A window owns one ListWindow (composed, not inherited) and
// gets from it, wired once and in a safe order:
//  - named commands: QActions whose objectName is the component name ("TB_Add", "N_Edit"), run
//    inside RunGuarded; enabled by name (the rights), disabled while the show procedure they open
//    is not registered; tool bars and menus built from name lists;
//  - the DataGrid ("dxDBGrid1") over an SqlGridModel with the "序号" column (RecID), or over records
//    computed in code (UseMemoryRecords), its layout file
//    under Cfg/, SetupGrid when first shown and again when the user renames the goods fields;
//  - loading: SetQuery (a failure is shown, the list stays usable), Requery keeping the current
//    record, one requery per burst of announced changes (coalesced in the event loop), and a reload
//    when the data module reopens its connection;
//  - the records: current key, locate a key, move the current row, selected-or-current rows;
//  - output: the export wizard and the built-in print of the grid.
// See docs/ARCHITECTURE.md, "How to build a list window".

#include <QHash>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>
#include <functional>

#include "core/base/ChangeNotifier.h"
#include "core/base/SqlCondition.h"
#include "core/controls/GridLayout.h"

class DataGrid;
class GridDataModel;
class MemoryGridModel;
class QAction;
class QMenu;
class QToolBar;
class QWidget;
class SqlGridModel;
struct ListReportSpec;

class ListWindow : public QObject {
  Q_OBJECT
 public:
  // The owner is the window: it parents the commands, the grid and the tool bars. keyField names
  // the records' key ("GoodsID").
  ListWindow(QWidget* owner, const QString& keyField, const QString& gridName = QStringLiteral("dxDBGrid1"));

  // ---- Commands ----
  // A command named by its component name; run is called inside RunGuarded when it triggers.
  QAction* AddCommand(const QString& name, const QString& caption, std::function<void()> run = {});
  // The command by name; null when none.
  QAction* Command(const QString& name) const;
  // The command opens a window through the show procedure of that name (ShowRegistry): while none
  // is registered it stays disabled, as commands of the main window do.
  void NeedsProcedure(const QString& command, const QString& procedure);
  // Enables the commands by name (the rights); one waiting for its show procedure stays disabled.
  void EnableCommands(const QStringList& names, bool enabled);
  // The commands are enabled only for a user with the right (HasUserRight, core/shell/Rights.h);
  // whether the signed-in user has it. Called where the window applies its rights (FirstShown);
  // the commands check the right again when they run.
  bool RequireRight(int right, const QStringList& commands);
  // A tool bar or a menu of the commands in that order ("-" for a separator).
  QToolBar* MakeToolBar(const QString& objectName, const QStringList& names,
                        Qt::ToolButtonStyle style = Qt::ToolButtonTextBesideIcon);
  QMenu* MakeMenu(const QString& objectName, const QStringList& names);

  // ---- Grid ----
  // Made in the constructor. Add the columns first: UseLayoutFile or the first SetQuery then gives
  // the grid its model, loads the layout and lists.
  DataGrid* Grid() const { return grid_; }
  SqlGridModel* Model() const { return model_; }
  // A list of records computed in code rather than read by one statement (a summary, a plan): the
  // grid shows a MemoryGridModel of these fields, numbered in rowNumberField ("序号"), and the
  // records, the export and the print use it. Call it after the columns, before UseLayoutFile; the
  // window fills it (SetRecords) instead of calling SetQuery.
  MemoryGridModel* UseMemoryRecords(const QStringList& fields, const QString& rowNumberField = QStringLiteral("RecID"));
  // The records shown: the statement's model, or the memory records.
  GridDataModel* Records() const { return records_; }
  // Loads the layout file of the window ("Fm_GoodsManage": Cfg/Fm_GoodsManageMainCfg.Ini) now and
  // saves it when the grid goes. Call it after the columns and before the first SetQuery, so that
  // the saved order is given to the first statement. A window whose list is its second grid names
  // the slot ("DetailCfg.Ini").
  void UseLayoutFile(const QString& windowName, GridLayoutSlot slot = GridLayoutSlot::Main);
  // Columns whose captions SetupGrid must not replace with the goods captions (they name something
  // else: a brand's place of origin): GridColumn::SetOwnCaption of each.
  void KeepCaptions(const QStringList& fields);

  // ---- Loading ----
  // Lists the statement's records ("?" bound to the values) on the first record. A failure is
  // shown and leaves the list empty and usable; false then.
  bool SetQuery(const QString& sql, const QVariantList& values = {});
  // Runs the statement again and stays on the current record when it is still listed among the
  // records loaded before (else the first).
  void Requery();
  // Asks for one refresh (Requery unless SetRefresh says otherwise) from the event loop; many
  // requests before it runs make one. This is the one way a window follows a burst of changes.
  void RequeryLater();
  // Runs the refresh asked for, when one is pending (after a long action, before using the list).
  void FlushRequery();
  // Refreshes (later, once) whenever the change notifier announces a change of that kind.
  void RequeryOnChanges(ChangeKind kind);
  // What a refresh runs: Requery unless set (a window that lists again through a search of its own).
  void SetRefresh(std::function<void()> refresh) { refresh_ = std::move(refresh); }
  // What runs when the data module reopens its connection; Requery unless set.
  void SetReload(std::function<void()> reload) { reload_ = std::move(reload); }

  // ---- Lines of a record ----
  // This list shows the lines of one record: lines(key) is their statement (key 0: no record, an
  // empty list that keeps its columns). ShowLinesOf lists them; the record shown already is
  // requeried and stays on its line. After a reconnect the record's lines are listed anew.
  void SetLines(std::function<SqlStatement(int key)> lines);
  void ShowLinesOf(int key);
  // ...and follows master's current record: after every listing and requery of master and every
  // move of its current record, the lines of the current one (0 without records) are shown here.
  void FollowCurrentOf(ListWindow* master);

  // ---- Records ----
  bool HasRecords() const;
  // The key of the current record; 0 when there is none (or on a group row).
  int CurrentKey() const;
  // Makes the record of the key current, loading records as far as needed; false when not listed.
  bool Locate(int key);
  // Moves the current record by delta (-1 previous, 1 next); false beyond either end.
  bool MoveCurrent(int delta);
  // The selected records, or the current one when none is selected, in the model's order.
  QList<int> SelectedOrCurrentRows() const;
  QVector<int> SelectedOrCurrentKeys() const;
  // True with at most one record selected; otherwise the refusal is shown as a warning.
  bool SingleSelection(const QString& refusal) const;

  // ---- Output ----
  // The export wizard over the listed records: fields with their captions, the title proposed as
  // the file name.
  void Export(const QVector<QPair<QString, QString>>& columns, const QString& title);
  // The built-in list print of the grid's shown columns, in the preview.
  void Print(const QString& title, const QString& subTitle = QString());
  // A list print of the grid's records in a layout of the window's own (its columns, paper, sums).
  void Print(const ListReportSpec& spec);

  // Closes the window (its MDI sub-window when it is a child window).
  void CloseOwner();

 signals:
  // The owner is shown for the first time; the grid is set up (SetupGrid). Rights go here.
  void FirstShown();
  // The current record changed, or the list was listed or requeried (once each).
  void CurrentChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BindModel();
  bool RequeryStayingOnRecord();
  void UpdateCommand(const QString& name);
  void SetupGridNow();

  QWidget* owner_;
  QString keyField_;
  DataGrid* grid_ = nullptr;
  SqlGridModel* model_ = nullptr;
  GridDataModel* records_ = nullptr;  // model_ or the memory records
  QHash<QString, QAction*> commands_;
  QHash<QString, QString> procedures_;  // command -> show procedure it needs
  QHash<QString, bool> wanted_;         // command -> enabled as the window asks
  std::function<void()> reload_;
  std::function<void()> refresh_;
  bool shownOnce_ = false;
  bool requeryPending_ = false;
  bool listing_ = false;
  std::function<SqlStatement(int key)> lines_;
  int linesOf_ = -1;
};
