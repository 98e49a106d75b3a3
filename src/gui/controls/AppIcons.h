#pragma once
// The program's pictures, drawn in code: the program icon, tool-button and navigation-item icons.

#include <QIcon>
#include <QString>

QIcon AppIcon();
// A 32 by 32 tool-button picture: a coloured tile (colour by position) with the caption's first
// character.
QIcon ToolButtonIcon(int index, const QString& caption);
QIcon NavItemIcon();
// The open or closed mark of a navigation group.
QIcon NavGroupIcon(bool open);
