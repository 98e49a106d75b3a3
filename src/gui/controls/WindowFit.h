#pragma once
// Windows open at a size that shows what they hold: the window manager's title bar its whole
// title, a child window its lists' columns and its status hint, within the room it is given.

#include <QSize>
#include <QString>

class QWidget;

// The width a top-level window needs for the title bar to show its whole title: the title in the
// bold face title bars use, with room for the frame's icon and buttons on both sides (a title bar
// may centre its title between them).
int TitleBarWidth(const QString& title);

// The width that shows the columns of every list of the shown window and its status bar's
// message whole; its current width when nothing is cut.
int WidthShowingContent(const QWidget* window);

// Widens the shown window (a child window's frame) to WidthShowingContent, as far as the room
// allows; never narrows it.
void FitToContent(QWidget* window, const QSize& room);
