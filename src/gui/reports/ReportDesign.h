#pragma once
// The template manager "报表设计" of one report kind (ReportTypeID, TwoTypeID): the kind in a tree,
// its templates in a list (报表名称, 填加日期, 是否默认, 打印行数, 备注), and the commands to add,
// copy, delete, design, describe and mark the default template. The details dialog "报表详细"
// edits a template's name, line count and remark. ShowReportDesign is ShowReportDesignProc.

#include <QDialog>

#include "core/controls/EditRecord.h"
#include "gui/controls/FieldBinder.h"

class ListWindow;
class QTreeWidget;

class TFm_ReportDesign : public QDialog {
  Q_OBJECT

 public:
  // Makes sure the kind has its ReportType row first. Raises DbError.
  TFm_ReportDesign(int reportTypeId, int twoTypeId, QWidget* parent = nullptr);

  ListWindow* List() const { return list_; }
  QTreeWidget* Tree() const { return tree_; }

  // The commands; those on a template do nothing while the list is empty.
  void AddReport();     // 添加: a new template from the kind's built-in layout (through the designer)
  void DesignReport();  // 编辑报表
  void EditDetail();    // 修改备注
  void SetDefault();    // 设为默认
  void CopyReport();    // 复制添加
  void DeleteReport();  // 删除, after "您确认删除当前记录吗?"

 private:
  void FillReportTypeTree();
  void ListReports();
  QString DesignerCaption() const;
  void Relist(int reportId);

  int reportTypeId_;
  int twoTypeId_;
  ListWindow* list_;
  QTreeWidget* tree_;
};

class TFm_ReportDetail : public QDialog {
  Q_OBJECT

 public:
  // Raises VarloError when the template is gone.
  explicit TFm_ReportDetail(int reportId, QWidget* parent = nullptr);

  // "确定(&O)": stores what was changed and closes; a bad line count is named and nothing stored.
  void Ok();

 private:
  EditRecord record_;
  FieldBinder binder_;
};

void ShowReportDesign(int reportTypeId, int twoTypeId);
// True when the details were stored.
bool ShowReportDetail(int reportId, QWidget* parent);
