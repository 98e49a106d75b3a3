#pragma once
// The commands of a modal list whose rows are kept in an editor (employees, roles): " 添加(&A) ",
// "删除(&D)", "修改(&E)" and "退出(&X)" on the tool bar ("TB_..."), "添加", "删除", "修改" in the
// grid's menu ("N_..."), a double click edits; the tool bar above the grid in the dialog.

#include <functional>

#include <QString>

class ListWindow;
class QDialog;
class QHBoxLayout;

void BuildEditList(QDialog* owner, ListWindow* list, std::function<void()> add, std::function<void()> remove,
                   std::function<void()> edit);

// The editor's "确定(&O)" ("BtnOK", the default button, run inside RunGuarded) and "取消(&C)"
// ("BtnCancel", rejects), right-aligned.
QHBoxLayout* OkCancelButtons(QDialog* dialog, std::function<void()> ok,
                             const QString& okCaption = QStringLiteral("确定(&O)"),
                             const QString& cancelCaption = QStringLiteral("取消(&C)"));
