#pragma once
// The partners of one kind (providers, customers, related companies): TFm_CustomerInfo, a modal
// list with the kind's group tree on the left and the partners of the chosen group (or of a
// search) on the right, and the same window as the partner chooser of the bill and money editors.
// The partner editor, the search dialog and the view are in CustomerEdit.h; the work without
// widgets in core/masterdata/PartnerGroups.h and Partners.h.

#include <QDialog>

#include "gui/masterdata/MasterDataProcedures.h"

class DataGrid;
class EditRecord;
class GridDataModel;
class KeyTree;
class ListWindow;
class QAction;
class QMenu;
class QMimeData;
class SqlGridModel;
class TKtEdit;

// ---- Show procedures ----
// The list of the kind (TCustomerKind), run modally: the main window's "供应商资料", "客户资料" and
// "往来单位资料".
void ShowCustomerInfo(int kind);
// The chooser of the kind: the chosen CustomerID with its name in customerName, or -1 and an empty
// name when the window is closed without "选择(&S)". Voided partners can be chosen.
int SelectCustomer(int kind, QString& customerName);



// The MIME type of partners dragged from the grid onto the tree: their keys, one per line.
inline constexpr const char* PartnerMimeType = "application/x-varlo-partners";

class TFm_CustomerInfo : public QDialog {
  Q_OBJECT

 public:
  // Repairs IsValid and IsMember, loads the kind's groups and lists the first group's partners.
  TFm_CustomerInfo(int kind, bool selectMode, QWidget* parent = nullptr);

  int Kind() const { return kind_; }
  bool SelectMode() const { return selectMode_; }
  // The partner chosen by "选择(&S)": -1 and an empty name until then.
  int SelectedID() const { return selectedId_; }
  QString SelectedName() const { return selectedName_; }

  DataGrid* Grid() const;
  SqlGridModel* Model() const;
  ListWindow* List() const { return list_; }
  KeyTree* GroupTree() const { return tree_; }
  QMenu* GroupMenu() const { return groupMenu_; }
  QMenu* PartnerMenu() const { return partnerMenu_; }
  TKtEdit* KeyEdit() const { return edtKey_; }
  // A command by its component name ("TB_Add", "N_Void", ...); null when none.
  QAction* Command(const QString& name) const;
  // The group selected in the tree, 0 when none.
  int CurrentGroupID() const;
  int CurrentPartnerID() const;
  // The drag data of model rows: their CustomerIDs under PartnerMimeType.
  QMimeData* PartnerDragData(const QList<int>& rows) const;

  // ---- Listing ----
  void QueryGroup();
  void ShowAll();
  void QuickSearch();
  void FindPartners();

  // ---- Groups ----
  void AddSiblingGroup();
  void AddChildGroup();
  void RenameGroup();
  void DeleteGroup();
  void MoveGroupToRoot();
  // A group dragged in the tree and dropped on another group, or on none (0).
  void DropGroup(int groupId, int targetGroupId);
  // Partners dragged from the grid and dropped on a group.
  void DropPartners(const QMimeData* data, int groupId);

  // ---- Partners ----
  void AddPartner();
  void EditPartner();
  void DeletePartner();
  void VoidPartner();
  void UnvoidPartner();
  void OpenWebPage();
  void SendMail();
  void PrintList();
  void ImportExcel();
  void ImportAddressBook();
  void ExportAddresses();
  void SelectPartner();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildGroupPanel(QWidget* panel);
  void BuildPartnerPanel(QWidget* panel);
  void BuildGrid();
  void LoadTree(int selectId);
  void ListStatement(const QString& sql, const QVariantList& values);
  void AddGroup(int parentId);
  bool NeedGroup();
  void RunEditor(EditRecord& record);

  int kind_;
  bool selectMode_;
  int selectedId_ = -1;
  QString selectedName_;

  ListWindow* list_ = nullptr;
  KeyTree* tree_ = nullptr;
  QMenu* groupMenu_ = nullptr;
  QMenu* partnerMenu_ = nullptr;
  TKtEdit* edtKey_ = nullptr;
};
