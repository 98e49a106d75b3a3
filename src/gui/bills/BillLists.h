#pragma once
// The stock-out list "出库登记" (TFm_ShipmentManage) and the stock-in list "入库管理"
// (TFm_Depositing): twin MDI child windows over one base. Bills of a period with the lines of the
// current bill; add, edit, delete, post, take back a posting, print, export, import, report design
// and bill settings. The editors, printing, the designer and the import are reached through their
// show procedures; each command stays disabled while its procedure is not registered. The lists
// reload themselves when bills change (the change notifier) and offer RefreshList for callers that
// must show one bill at once.

#include <QDate>
#include <QString>
#include <QWidget>

#include "core/bills/BillLists.h"
#include "gui/bills/BillProcedures.h"

class DataGrid;
class ListWindow;
class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QToolButton;
class SqlGridModel;
class TKtEdit;

class TBillListWindow : public QWidget {
  Q_OBJECT
 public:
  ~TBillListWindow() override;

  TBillSide Side() const { return side_; }
  ListWindow* List() const { return list_; }
  DataGrid* Grid() const;
  DataGrid* LineGrid() const;
  SqlGridModel* LineModel() const;
  QAction* Command(const QString& name) const;
  QComboBox* KindBox() const { return kindBox_; }
  QComboBox* PartnerBox() const { return partnerBox_; }
  QComboBox* StateBox() const { return stateBox_; }
  TKtEdit* PaperCodeEdit() const { return paperEdit_; }
  TKtEdit* GoodsNameEdit() const { return goodsNameEdit_; }
  TKtEdit* GoodCodeEdit() const { return goodCodeEdit_; }
  TKtEdit* ReceiverEdit() const { return receiverEdit_; }  // stock-out only
  QLabel* Tip() const { return tip_; }                     // stock-out only
  QMenu* AddMenu() const { return addMenu_; }
  QMenu* PopupMenu() const { return popup_; }
  QMenu* PrintTemplateMenu() const { return printMenu_; }

  // The period the searches with dates use (invalid dates: no bound).
  QDate PeriodStart() const { return from_; }
  QDate PeriodEnd() const { return to_; }

  // Reloads the list with its last search; billId above 0 makes that bill current, 0 keeps the
  // current one. The lines and the buttons follow.
  void RefreshList(int billId);
  // The search with the period and every filter; the search without dates (Enter in the partner
  // and goods boxes: every date, no receiver filter, the tip stays).
  void SearchByDate();
  void BtnSearchClick();
  // A period command (writes its number to the ini key first), and "显示特定时间段记录".
  void RunPeriod(TBillListPeriod period);
  void SelectSpecificPeriod();

  // The commands.
  void AddBill(int kind);
  void EditBill();
  void DeleteBill();
  void PostBill();
  void CancelPosting();
  void PrintBill(int kind, int reportId);
  void ExportBills();
  void ImportBills();
  void DesignReport(int twoTypeId);
  void OpenDesignHelp();
  void BillSettings();

  // The help file of the report designer, beside the program.
  static QString DesignHelpFileName();

 protected:
  TBillListWindow(TBillSide side, QWidget* parent);
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FirstShown();
  void BuildCommands();
  QWidget* BuildFilterBar();
  void BuildBillGrid();
  void BuildLineGrid();
  void FillCombos();
  void ApplyKindNames();
  void ApplyGoodsCaptions();
  TBillListFilter Filter() const;
  void RunSearch(bool withDates);
  void UpdateCommands();
  void PreparePopup();
  int CurrentBill() const;
  int CurrentKind() const;
  bool CurrentPosted() const;
  bool IsOut() const { return side_ == TBillSide::StockOut; }
  QString Text(const char* stockOut, const char* stockIn) const;

  TBillSide side_;
  ListWindow* list_;
  ListWindow* lines_ = nullptr;
  QComboBox* kindBox_ = nullptr;
  QComboBox* partnerBox_ = nullptr;
  QComboBox* stateBox_ = nullptr;
  TKtEdit* paperEdit_ = nullptr;
  TKtEdit* goodsNameEdit_ = nullptr;
  TKtEdit* goodCodeEdit_ = nullptr;
  TKtEdit* receiverEdit_ = nullptr;
  QLabel* goodsNameLabel_ = nullptr;
  QLabel* goodCodeLabel_ = nullptr;
  QLabel* tip_ = nullptr;
  QMenu* addMenu_ = nullptr;
  QMenu* popup_ = nullptr;
  QMenu* printMenu_ = nullptr;
  QDate from_;
  QDate to_;
  SqlStatement lastStatement_;  // the bills listed now
};

class TFm_ShipmentManage : public TBillListWindow {
  Q_OBJECT
 public:
  explicit TFm_ShipmentManage(QWidget* parent = nullptr);
};

class TFm_Depositing : public TBillListWindow {
  Q_OBJECT
 public:
  explicit TFm_Depositing(QWidget* parent = nullptr);
};
