#pragma once
// The score windows opened from the member list: the consumption TFm_ScoreConsume ("积分消费"),
// the consumption list TFm_ScoreConsumeDetail ("积分消费明细"), the score history TFm_ScoreChange
// ("积分变化明细") with the manual addition TFm_AddScore ("添加积分"), and the purchase lines
// TFm_CustomerDetail ("客户采购详细"). Each is modal; every write announces a partner change, so
// the member list and the history reload by themselves.

#include <QDialog>
#include <QHash>

#include "core/masterdata/Members.h"
#include "gui/controls/FieldBinder.h"
#include "gui/masterdata/MasterDataProcedures.h"

class DataGrid;
class ListWindow;
class MemoryGridModel;
class QTabWidget;

void ShowScoreConsume(int memberId, const QString& customerName);
void ShowScoreConsumeDetail();
void ShowScoreChange(int customerId);
void ShowAddScore(int customerId);
void ShowCustomerDetail(int customerId);

class TFm_ScoreConsume : public QDialog {
  Q_OBJECT
 public:
  TFm_ScoreConsume(int memberId, const QString& customerName, QWidget* parent = nullptr);
  FieldBinder& Binder() { return binder_; }
  void Ok();

 private:
  int memberId_;
  FieldBinder binder_;
};

class TFm_ScoreConsumeDetail : public QDialog {
  Q_OBJECT
 public:
  explicit TFm_ScoreConsumeDetail(QWidget* parent = nullptr);
  ListWindow* List() const { return list_; }

 private:
  ListWindow* list_ = nullptr;
};

class TFm_ScoreChange : public QDialog {
  Q_OBJECT
 public:
  explicit TFm_ScoreChange(int customerId, QWidget* parent = nullptr);
  ListWindow* List() const { return list_; }

 private:
  int customerId_;
  ListWindow* list_ = nullptr;
};

class TFm_AddScore : public QDialog {
  Q_OBJECT
 public:
  explicit TFm_AddScore(int customerId, QWidget* parent = nullptr);
  FieldBinder& Binder() { return binder_; }
  void Ok();

 private:
  int customerId_;
  FieldBinder binder_;
};

class TFm_CustomerDetail : public QDialog {
  Q_OBJECT
 public:
  explicit TFm_CustomerDetail(int customerId, QWidget* parent = nullptr);
  QTabWidget* Tabs() const { return tabs_; }
  // 0: "计入积分商品列表" (counted), 1: "未计入积分商品列表".
  ListWindow* List(int tab) const { return lists_[tab]; }
  MemoryGridModel* Lines(int tab) const { return lines_[tab]; }
  void LoadLines();
  // "取消选中商品的积分" / "添加选中商品的积分".
  void RemoveScores();
  void AddScores();
  // " 导出(&E) ": the list of the active tab.
  void ExportActive();

 private:
  QList<PurchaseLine> Ticked(int tab) const;

  int customerId_;
  QTabWidget* tabs_ = nullptr;
  ListWindow* lists_[2] = {nullptr, nullptr};
  MemoryGridModel* lines_[2] = {nullptr, nullptr};
  QHash<qint64, PurchaseLine> byDetail_[2];
};
