#pragma once
// The two colour schemes of data grids (GridColorScheme: 0 at start, 1 once the main window is shown).

#include <QColor>
#include <optional>

struct GridColors {
  QColor groupPanel;
  QColor groupRow;
  QColor header;
};

// The colours of a scheme; none for a scheme that has none (the grid keeps its own colours).
std::optional<GridColors> GridColorsForScheme(int scheme);

// A colour given as a number with blue in the high byte and red in the low byte.
QColor ColorFromBgr(unsigned int bgr);
