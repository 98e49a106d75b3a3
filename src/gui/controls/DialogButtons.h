#pragma once
// The row of "确定(&O)" and "取消(&C)" at the foot of a dialog: OK is the default button and runs
// ok inside the command guard, "取消(&C)" rejects.

#include <functional>

class QDialog;
class QHBoxLayout;

QHBoxLayout* OkCancelRow(QDialog* dialog, std::function<void()> ok);
