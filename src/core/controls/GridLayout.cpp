/*
 * Reads and writes a grid's saved layout in an INI file through IniFile. A "Grid" section holds
 * the column order as a comma list, plus the sort, grouping and group-panel keys, and one "Column
 * <field>" section per listed column holds its width, visibility, alignment and frozen flag.
 * LoadGridLayout sets only the optionals whose keys hold readable values, and SaveGridLayout
 * writes only the optionals that are set, so a caller applies or stores just those.
 */
#include "core/controls/GridLayout.h"

#include <QFile>
#include <QFileInfo>

#include "core/base/Common.h"
#include "core/base/IniFile.h"
#include "core/base/Storage.h"

namespace {

const QString GridSection = QStringLiteral("Grid");

QString ColumnSection(const QString& field) { return QStringLiteral("Column ") + field; }

QString AlignmentText(GridAlignment a) {
  switch (a) {
    case GridAlignment::Left: return QStringLiteral("Left");
    case GridAlignment::Right: return QStringLiteral("Right");
    case GridAlignment::Center: return QStringLiteral("Center");
  }
  return QStringLiteral("Left");
}

// Case-insensitive, so "center" reads as Center; any other text gives nullopt, which leaves the
// alignment unset just as a missing key does.
std::optional<GridAlignment> ParseAlignment(const QString& text) {
  if (text.compare(QLatin1String("Left"), Qt::CaseInsensitive) == 0) return GridAlignment::Left;
  if (text.compare(QLatin1String("Right"), Qt::CaseInsensitive) == 0) return GridAlignment::Right;
  if (text.compare(QLatin1String("Center"), Qt::CaseInsensitive) == 0) return GridAlignment::Center;
  return std::nullopt;
}

// Only the exact texts "1" and "0" count after trimming; "true" or "yes" give nullopt, the same as
// a missing key.
std::optional<bool> ReadBool(const IniFile& ini, const QString& section, const QString& key) {
  if (!ini.Contains(section, key)) return std::nullopt;
  const QString text = ini.Value(section, key, QString()).trimmed();
  if (text == QLatin1String("1")) return true;
  if (text == QLatin1String("0")) return false;
  return std::nullopt;
}

QString BoolText(bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); }

// Field names as the file lists them: comma separated, empty entries dropped.
QStringList FieldList(const QString& text) {
  QStringList result;
  for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    const QString field = part.trimmed();
    // Trimming can empty an entry that SkipEmptyParts kept, e.g. "A, ,B" gives A and B only.
    if (!field.isEmpty()) result.append(field);
  }
  return result;
}

}  // namespace

// Window, slot suffix and CfgPath are joined with no separator added: window "Orders" in the
// Detail slot gives CfgPath + "OrdersDetailCfg.Ini". A slot outside the three falls through to an
// empty name.
QString GridLayoutFileName(const QString& windowName, GridLayoutSlot slot) {
  switch (slot) {
    case GridLayoutSlot::Main: return CfgPath + windowName + QStringLiteral("MainCfg.Ini");
    case GridLayoutSlot::Detail: return CfgPath + windowName + QStringLiteral("DetailCfg.Ini");
    case GridLayoutSlot::Detail2: return CfgPath + windowName + QStringLiteral("Detail2Cfg.Ini");
  }
  return {};
}

GridLayout LoadGridLayout(const QString& fileName) {
  GridLayout layout;
  if (fileName.isEmpty() || !QFile::exists(fileName)) return layout;
  const IniFile ini(fileName);

  QStringList fields = FieldList(ini.Value(GridSection, QStringLiteral("Columns"), QString()));
  // An empty or missing Columns list means the file set no order, and then no column section is
  // read, since only listed fields are looked up.
  layout.hasOrder = !fields.isEmpty();
  for (const QString& field : fields) {
    GridColumnLayout column;
    column.fieldName = field;
    const QString section = ColumnSection(field);
    bool ok = false;
    const int width = ini.Value(section, QStringLiteral("Width"), QString()).trimmed().toInt(&ok);
    // A width that is not a number or lies outside 1..5000 is dropped, leaving the design width.
    if (ok && width > 0 && width <= 5000) column.width = width;
    column.visible = ReadBool(ini, section, QStringLiteral("Visible"));
    column.frozen = ReadBool(ini, section, QStringLiteral("Frozen"));
    if (ini.Contains(section, QStringLiteral("Alignment")))
      column.alignment = ParseAlignment(ini.Value(section, QStringLiteral("Alignment"), QString()).trimmed());
    layout.columns.append(column);
  }

  // SortOrder is read only together with SortField; only the exact text "Descending" sorts
  // descending, anything else is ascending.
  if (ini.Contains(GridSection, QStringLiteral("SortField"))) {
    layout.sortField = ini.Value(GridSection, QStringLiteral("SortField"), QString()).trimmed();
    layout.sortDescending =
        ini.Value(GridSection, QStringLiteral("SortOrder"), QString()).trimmed() == QLatin1String("Descending");
  }
  // A present GroupFields key always yields a list, possibly empty, meaning no grouping; a missing
  // key leaves groups unset. An entry without ":Descending" is ascending, and one with an empty
  // field name is skipped.
  if (ini.Contains(GridSection, QStringLiteral("GroupFields"))) {
    QList<GridGroupLayout> groups;
    for (const QString& entry : FieldList(ini.Value(GridSection, QStringLiteral("GroupFields"), QString()))) {
      GridGroupLayout group;
      group.fieldName = entry.section(QLatin1Char(':'), 0, 0).trimmed();
      group.descending = entry.section(QLatin1Char(':'), 1, 1).trimmed() == QLatin1String("Descending");
      if (!group.fieldName.isEmpty()) groups.append(group);
    }
    layout.groups = groups;
  }
  layout.groupPanelVisible = ReadBool(ini, GridSection, QStringLiteral("GroupPanel"));
  return layout;
}

bool SaveGridLayout(const QString& fileName, const GridLayout& layout) {
  if (fileName.isEmpty()) return false;
  // Entries of columns the grid no longer has may stay behind; only the listed columns are read.
  IniFile ini(fileName);
  QStringList fields;
  for (const GridColumnLayout& column : layout.columns) {
    fields.append(column.fieldName);
    const QString section = ColumnSection(column.fieldName);
    // Each optional is written only when set; an unset one writes no key.
    if (column.width) ini.SetValue(section, QStringLiteral("Width"), QString::number(*column.width));
    if (column.visible) ini.SetValue(section, QStringLiteral("Visible"), BoolText(*column.visible));
    if (column.alignment) ini.SetValue(section, QStringLiteral("Alignment"), AlignmentText(*column.alignment));
    if (column.frozen) ini.SetValue(section, QStringLiteral("Frozen"), BoolText(*column.frozen));
  }
  // Columns is always written, in layout order, and is the order LoadGridLayout gives back.
  ini.SetValue(GridSection, QStringLiteral("Columns"), fields.join(QLatin1Char(',')));
  if (layout.sortField) {
    ini.SetValue(GridSection, QStringLiteral("SortField"), *layout.sortField);
    ini.SetValue(GridSection, QStringLiteral("SortOrder"),
                 layout.sortDescending ? QStringLiteral("Descending") : QStringLiteral("Ascending"));
  }
  if (layout.groups) {
    QStringList groups;
    for (const GridGroupLayout& group : *layout.groups)
      groups.append(group.fieldName + (group.descending ? QStringLiteral(":Descending") : QStringLiteral(":Ascending")));
    ini.SetValue(GridSection, QStringLiteral("GroupFields"), groups.join(QLatin1Char(',')));
  }
  if (layout.groupPanelVisible) ini.SetValue(GridSection, QStringLiteral("GroupPanel"), BoolText(*layout.groupPanelVisible));
  MakePrivateFolder(QFileInfo(fileName).absolutePath());
  return ini.Save();
}
