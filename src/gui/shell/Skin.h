#pragma once
// The look of the program: Fusion style, one font and one style sheet (the "skin"), which the user
// can switch off for the session ("使用皮肤"; the choice is not stored).

#include <QColor>

// Fusion style and the program's font; then the skin on. Called once at start.
void SetupApplicationLook();
void SetSkinActive(bool active);
bool SkinActive();
// One of six colours of the skin by index 0 to 5; any other index gives the colour of index 3.
QColor SkinColor(int index);
