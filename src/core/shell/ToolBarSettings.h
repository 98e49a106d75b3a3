#pragma once
// The rows of ToolBarConfig the tool-bar settings show and change: which tool buttons are shown.
// The main window applies them (LoadToolBarConfig); they can only hide what the rights show.

#include <QHash>
#include <QString>
#include <QVector>

struct ToolBarSetting {
  int cfgId = 0;
  QString buttonTitle;
  bool visible = true;
};

// Every row, ordered by OrderNo (then CfgID).
QVector<ToolBarSetting> ToolBarSettings();
// Whether each button with a row is shown; the first row of a button decides.
QHash<QString, bool> ToolButtonsShown();
// Stores the rows' Visible (1 shown, 0 hidden) in one transaction; the titles are not written.
void StoreToolButtonsVisible(const QVector<ToolBarSetting>& rows);
