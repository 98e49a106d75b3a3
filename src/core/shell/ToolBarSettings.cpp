/*
 * Reads and writes ToolBarConfig. One query lists every row for the settings, another maps button
 * names to visibility, and the save updates Visible by CfgID in a single transaction.
 */
#include "core/shell/ToolBarSettings.h"

#include <QSqlQuery>

#include "core/base/Storage.h"

QVector<ToolBarSetting> ToolBarSettings() {
  QVector<ToolBarSetting> rows;
  QSqlQuery query = ExecSql(QStringLiteral("SELECT CfgID, ButtonTitle, Visible FROM ToolBarConfig ORDER BY OrderNo, CfgID"));
  while (query.next()) rows.append({query.value(0).toInt(), query.value(1).toString(), query.value(2).toInt() != 0});
  return rows;
}

QHash<QString, bool> ToolButtonsShown() {
  QHash<QString, bool> shown;
  QSqlQuery query = ExecSql(QStringLiteral("SELECT ButtonName, Visible FROM ToolBarConfig ORDER BY CfgID"));
  while (query.next()) {
    const QString button = query.value(0).toString();
    // Rows arrive in CfgID order and later rows of the same name are skipped, so the lowest CfgID
    // of a button decides.
    if (!shown.contains(button)) shown.insert(button, query.value(1).toInt() != 0);
  }
  return shown;
}

void StoreToolButtonsVisible(const QVector<ToolBarSetting>& rows) {
  if (rows.isEmpty()) return;
  TransactionGuard guard;
  QSqlQuery update = PrepareQuery(QStringLiteral("UPDATE ToolBarConfig SET Visible = ? WHERE CfgID = ?"));
  for (const ToolBarSetting& row : rows) {
    update.bindValue(0, row.visible ? 1 : 0);
    update.bindValue(1, row.cfgId);
    ExecQuery(update);
  }
  // The updates take effect together; CommitOrThrow raises when the commit fails.
  guard.CommitOrThrow();
}
