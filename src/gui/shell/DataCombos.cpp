#include "gui/shell/DataCombos.h"

#include <QComboBox>

#include "core/shell/DataModule.h"
#include "gui/shell/GuiServices.h"

void FillComboFromTable(QComboBox* combo, const QString& tableName, const QString& idField,
                        const QString& nameField, const QString& condition) {
  if (!combo) return;
  combo->addItem(QString::fromLatin1(ComboAllText), QString::fromLatin1(ComboAllKey));
  if (DM_Main) {
    for (const ComboRow& row : DM_Main->ComboRowsFromTable(tableName, idField, nameField, condition))
      combo->addItem(row.name, row.key);
  }
  SetComboDropWidth(combo);
}

void ClearComboObjects(QComboBox*) {}
