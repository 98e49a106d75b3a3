#pragma once
// Controls the line dialogs of the bills share: the goods' texts under the user's captions, the
// read-only texts, the number boxes and how they show a number.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

class QDialog;
class QGridLayout;
class QMenu;
class QToolButton;
class QWidget;
class TKtEdit;
class TMemoEdit;
class TEnterFocusFilter;
class TStyleEdit;
struct TBillLine;

// The user's caption of a goods field followed by ":".
QString GoodsFieldLabel(const QString& column);
// A read-only text that takes no focus.
TKtEdit* ReadOnlyText(QWidget* parent, const QString& name, const QString& text);
// A number box, right aligned.
TStyleEdit* NumberBox(QWidget* parent, const QString& name);
// The text a number box shows: the value to four decimals, no trailing zeros.
QString NumberBoxText(double value);
// The goods' name, code, 规格 and model of the line as read-only texts ("DBEdt_" + the
// field) beside their captions ("Lbl_" + the field), two to a row: the user's captions, or the four
// captions given.
QGridLayout* GoodsTextsLayout(QWidget* parent, const TBillLine& line, const QStringList& captions = {});
// The read-only stock box "Edt_Stock" showing the stock as plain decimal text.
TStyleEdit* StockBox(QWidget* parent, double stock);
// The remark box "DBMemo_Remark" (250 characters) holding the text.
TMemoEdit* RemarkBox(QWidget* parent, const QString& remark);
// A small button beside a box that takes no focus ("…" of the price menu, the price steps).
QToolButton* SmallButton(QWidget* parent, const QString& name, const QString& text, const QString& hint);
// The price menu "PM_Price" of the stock-out line dialogs: the sale rules 1 to 8 ("N_PriceRule" +
// the rule), each handing its rule to chosen.
QMenu* SalePriceMenu(QWidget* parent, const std::function<void(int)>& chosen);
// The line dialog's shape: the goods' texts, the boxes two to a row beside their labels (an empty
// label and no box leave the place empty), the remark, a rule and the "确定(&O)" ("BitBtn1", which
// runs ok guarded) / "取消(&C)" ("BitBtn2") row; Enter moves between the boxes (the filter returned).
TEnterFocusFilter* LayOutLineDialog(QDialog* dialog, QGridLayout* goods, const QList<QPair<QString, QWidget*>>& boxes,
                      TMemoEdit* remark, const std::function<void()>& ok);
