#pragma once
// The row of "确定(&O)" and "取消(&C)" at the foot of a dialog: OK is the default button and runs
// ok inside the command guard, "取消(&C)" rejects. A dialog designed with other captions gives them.

#include <QString>
#include <functional>

class QDialog;
class QHBoxLayout;

QHBoxLayout* OkCancelRow(QDialog* dialog, std::function<void()> ok,
                         const QString& okCaption = QStringLiteral("确定(&O)"),
                         const QString& cancelCaption = QStringLiteral("取消(&C)"));
