#pragma once
// The layout of a grid kept between runs: one file per grid under CfgPath
// ("<window>MainCfg.Ini", "<window>DetailCfg.Ini", "<window>Detail2Cfg.Ini"). Every entry is
// optional: what the file lacks leaves the grid's design as it is.

#include <QList>
#include <QString>
#include <optional>

enum class GridLayoutSlot { Main, Detail, Detail2 };

// CfgPath + window name + "MainCfg.Ini" / "DetailCfg.Ini" / "Detail2Cfg.Ini".
QString GridLayoutFileName(const QString& windowName, GridLayoutSlot slot = GridLayoutSlot::Main);

enum class GridAlignment { Left, Right, Center };

struct GridColumnLayout {
  QString fieldName;
  std::optional<int> width;
  std::optional<bool> visible;
  std::optional<GridAlignment> alignment;
  std::optional<bool> frozen;
};

struct GridGroupLayout {
  QString fieldName;
  bool descending = false;
};

struct GridLayout {
  QList<GridColumnLayout> columns;  // in the order shown, left to right
  bool hasOrder = false;            // the file gave the column order
  std::optional<QString> sortField; // empty text: no sort
  bool sortDescending = false;
  std::optional<QList<GridGroupLayout>> groups;  // outermost first
  std::optional<bool> groupPanelVisible;
};

// Reads a layout; a missing or unreadable file gives an empty layout (nothing to apply).
GridLayout LoadGridLayout(const QString& fileName);
// Writes the layout (atomically); false when the file cannot be written.
bool SaveGridLayout(const QString& fileName, const GridLayout& layout);
