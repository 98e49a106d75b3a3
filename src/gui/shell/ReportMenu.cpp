/*
 * Fills a print menu with a built-in entry carrying id 0, then one entry per report template read
 * for the report kind, each entry passing its id to one callback. FreeMenuSubItems empties a menu,
 * descending into sub-menus, before it is rebuilt.
 */
#include "gui/shell/ReportMenu.h"

#include <QAction>
#include <QDebug>
#include <QMenu>

#include "core/base/Storage.h"
#include "core/reports/ReportTemplates.h"

namespace {

void AddReportItem(QMenu* menu, const QString& caption, int reportId, const std::function<void(int)>& onClick) {
  QAction* action = menu->addAction(caption);
  action->setData(reportId);
  action->setEnabled(true);
  action->setCheckable(false);
  // The lambda holds copies of onClick and reportId, so it does not depend on the caller's
  // function object; with the menu as context, the connection ends when the menu is destroyed.
  QObject::connect(action, &QAction::triggered, menu, [onClick, reportId] {
    if (onClick) onClick(reportId);
  });
}

}  // namespace

void BuildReportMenu(QMenu* menu, int reportTypeId, int twoTypeId, const std::function<void(int reportId)>& onClick) {
  AddReportItem(menu, QStringLiteral("默认报表"), 0, onClick);
  try {
    for (const auto& [reportId, name] : ReportTemplateChoices(reportTypeId, twoTypeId))
      AddReportItem(menu, name, static_cast<int>(reportId), onClick);
  } catch (const DbError& error) {
    // Without templates the built-in layout is still offered.
    qWarning().noquote() << "Report templates could not be read:" << error.Message();
  }
}

void FreeMenuSubItems(QMenu* menu, bool freeSelf) {
  if (!menu) return;
  const QList<QAction*> actions = menu->actions();
  for (auto it = actions.rbegin(); it != actions.rend(); ++it) {
    QAction* action = *it;
    if (QMenu* sub = action->menu()) {
      FreeMenuSubItems(sub, true);
      continue;
    }
    menu->removeAction(action);
    // Only actions the menu owns are deleted; actions parented elsewhere are just taken off the
    // menu.
    if (action->parent() == menu) delete action;
  }
  if (freeSelf) delete menu;
}
