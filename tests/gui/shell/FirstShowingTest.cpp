// Every window the menus open, at its first showing in the program's look: nothing is cut (hints,
// labels, group titles, tool bars, widgets at the window's edge, the columns of a list that the
// area could show, the title). Set VARLO_SCREENSHOT_DIR to keep a picture of each.

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTest>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include "support/gui/MainWindowFixture.h"
#include "core/shell/MainCommands.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/WindowFit.h"
#include "gui/shell/MdiWallPaper.h"
#include "gui/shell/Skin.h"
#include "support/gui/GuiTestSupport.h"

namespace {

// Widgets inside a scroll area's viewport are meant to be scrolled into view, so they are not
// treated as cut.
bool InsideScrolledContent(const QWidget* widget, const QWidget* window) {
  for (const QWidget* w = widget; w && w != window; w = w->parentWidget())
    if (auto* area = qobject_cast<const QAbstractScrollArea*>(w->parentWidget()); area && area->viewport() == w) return true;
  return false;
}

// What of the window is cut, one line each.
QStringList CutParts(QWidget* window) {
  QStringList cut;
  // A top-level window narrower than the width its title bar needs cuts its title.
  if (window->isWindow() && window->width() < TitleBarWidth(window->windowTitle()))
    cut << QStringLiteral("title \"%1\": %2 < %3").arg(window->windowTitle()).arg(window->width()).arg(TitleBarWidth(window->windowTitle()));
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!w->isVisible() || InsideScrolledContent(w, window)) continue;
    const QString name = QStringLiteral("%1 %2").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName());
    // Only labels that don't wrap and have text can be cut; they count as cut when narrower than
    // their size hint.
    if (auto* label = qobject_cast<QLabel*>(w); label && !label->wordWrap() && !label->text().isEmpty() &&
                                                label->width() < label->sizeHint().width())
      cut << QStringLiteral("label \"%1\" %2 < %3").arg(label->text()).arg(label->width()).arg(label->sizeHint().width());
    if (auto* group = qobject_cast<QGroupBox*>(w); group && !group->title().isEmpty() &&
                                                   group->width() < group->fontMetrics().horizontalAdvance(group->title()) + 16)
      cut << QStringLiteral("group \"%1\"").arg(group->title());
    // A box showing the end of a text longer than itself (the caret left at the end).
    if (auto* edit = qobject_cast<QLineEdit*>(w); edit && !edit->hasFocus() && edit->echoMode() == QLineEdit::Normal &&
                                                  edit->cursorPosition() > 0 &&
                                                  edit->fontMetrics().horizontalAdvance(edit->text()) > edit->width() - 8)
      cut << QStringLiteral("line edit %1 shows the end of \"%2\"").arg(edit->objectName(), edit->text());
    if (auto* status = qobject_cast<QStatusBar*>(w); status && !status->currentMessage().isEmpty() &&
                                                     status->width() < status->fontMetrics().horizontalAdvance(status->currentMessage()) + 12)
      cut << QStringLiteral("status \"%1\"").arg(status->currentMessage());
    if (auto* bar = qobject_cast<QToolBar*>(w)) {
      // Qt shows this extension button when a tool bar cannot fit all of its actions.
      for (QToolButton* more : bar->findChildren<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
        if (more->isVisible()) cut << QStringLiteral("tool bar %1").arg(bar->objectName());
    }
    // Clipped by an ancestor other than a scrolled view.
    QRect visible(w->mapTo(window, QPoint(0, 0)), w->size());
    // The rectangle is intersected with each ancestor up to and including the window. For example,
    // a 100x20 widget at x=90 in a 150-wide window keeps only 60x20 and is reported.
    for (QWidget* a = w->parentWidget(); a && a != window->parentWidget(); a = a->parentWidget())
      visible &= QRect(a->mapTo(window, QPoint(0, 0)), a->size());
    // Widgets of zero size are skipped, since they have nothing to show.
    if (visible.size() != w->size() && w->width() > 0 && w->height() > 0)
      cut << QStringLiteral("%1 clipped %2x%3 of %4x%5").arg(name).arg(visible.width()).arg(visible.height()).arg(w->width()).arg(w->height());
  }
  return cut;
}

// The columns of a child window's lists: cut where the window is narrower than the area allows.
QStringList CutColumns(QWidget* window, int areaWidth) {
  QStringList cut;
  for (DataGrid* grid : window->findChildren<DataGrid*>()) {
    if (!grid->isVisible()) continue;
    // The header's length is the combined width of all columns. Columns of 900 in a 700-wide
    // viewport, in a window 800 wide of a 1180-wide area, are reported because the window could
    // still grow.
    const int columns = grid->View()->header()->length();
    const int shown = grid->View()->viewport()->width();
    if (columns > shown && window->width() < areaWidth)
      cut << QStringLiteral("grid %1: columns %2 > %3 in a window %4 wide of %5").arg(grid->objectName()).arg(columns).arg(shown)
                 .arg(window->width()).arg(areaWidth);
  }
  return cut;
}

// Page 0 gets no suffix; page 3 adds "-3".
QString FileName(const MenuEntry& entry, int page = 0) {
  return QStringLiteral("first-%1-%2%3.png")
      .arg(QString::fromLatin1(entry.name), QString::fromLatin1(entry.target), page ? QStringLiteral("-%1").arg(page) : QString());
}

// Each page of the window's tabs as the user first turns to it.
QStringList CutPages(QWidget* window, const MenuEntry& entry) {
  QStringList cut;
  int shot = 0;
  for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
    if (!tabs->isVisible()) continue;
    // The page showing at first has already been checked by the caller, so it is skipped here and
    // restored at the end.
    const int first = tabs->currentIndex();
    for (int page = 0; page < tabs->count(); ++page) {
      if (page == first) continue;
      tabs->setCurrentIndex(page);
      QApplication::processEvents();
      for (const QString& part : CutParts(window)) cut << tabs->tabText(page) + ": " + part;
      // The picture counter runs across all tab widgets, so every file name stays distinct.
      KeepScreenshot(window, FileName(entry, ++shot));
    }
    tabs->setCurrentIndex(first);
  }
  return cut;
}

}  // namespace

TEST(FirstShowing, EveryWindowOfTheMenusShowsItsColumnsHintsAndTitleWhole) {
  SetupApplicationLook();
  MainWindowFixture f;
  ASSERT_TRUE(f.Main().FormCreate());
  ShowRegistryScope scope;
  RegisterEverySubsystem();
  f.SignIn(1, 0);
  MessageRecorder messages;
  FileChooserRecorder files;
  f.Main().resize(1180, 720);
  f.Main().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.Main()));
  QMdiArea* area = f.Main().MdiArea();

  for (const MenuEntry& entry : MainMenuEntries()) {
    // Separators, submenus and items with an empty target are skipped.
    if (entry.kind != MenuEntryKind::Item || !*entry.target) continue;
    QAction* action = f.Main().MenuAction(QString::fromLatin1(entry.name));
    if (!action || !action->isEnabled()) continue;
    SCOPED_TRACE(entry.name);
    const QWidgetList before = QApplication::topLevelWidgets();
    QStringList problems;
    bool modal = false;
    // A modal window is looked at while it runs; polled from the event loop until the command ends.
    QTimer poll;
    // An interval of 0 fires on each pass of any event loop, including the loop a modal dialog
    // runs inside trigger().
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      QWidget* dialog = QApplication::activeModalWidget();
      if (!dialog) return;
      // Only the first modal window is inspected; any later one is simply closed.
      if (!modal) {
        modal = true;
        QApplication::processEvents();
        problems << CutParts(dialog);
        KeepScreenshot(dialog, FileName(entry));
        problems << CutPages(dialog, entry);
      }
      // Closing ends the modal loop, so trigger() can return.
      dialog->close();
    });
    poll.start();
    action->trigger();
    // Stopping the timer keeps it from closing dialogs that belong to later entries.
    poll.stop();
    QApplication::processEvents();
    if (QMdiSubWindow* sub = area->activeSubWindow()) {
      QApplication::processEvents();
      // A child window in the MDI area is also checked for cut columns against the width of the
      // area's viewport.
      problems << CutParts(sub) << CutColumns(sub, area->viewport()->width());
      KeepScreenshot(sub, FileName(entry));
      problems << CutPages(sub, entry);
      sub->close();
      QApplication::processEvents();
    }
    // A window counts as opened by the command when it is visible, was not a top-level window
    // before, and is not the main window.
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->isVisible() && !before.contains(top) && top != &f.Main()) {
        problems << CutParts(top);
        KeepScreenshot(top, FileName(entry));
        problems << CutPages(top, entry);
        top->close();
      }
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
  }
}
