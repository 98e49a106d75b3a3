#pragma once
// Filter combo boxes filled by a read of core: a first item "   " meaning "all" (key "-99"), then
// one item per row with the row's key attached as text (itemData).

#include <QList>
#include <QString>
#include <functional>

#include "core/base/Lookups.h"

class QComboBox;
class TKtComboBox;

// Appends the "all" item and the rows of the read (StorageRooms, PartnersOfKind, BillKindRows of
// core/base/Lookups.h) to the items already in the combo, then widens its drop-down list. Chooses
// no item. A read that fails leaves the "all" item and nothing else.
void FillComboFromTable(QComboBox* combo, const std::function<QList<KeyName>()>& read);
// The keys are values held by the items themselves: nothing to free. Kept so windows can call it
// where they always have.
void ClearComboObjects(QComboBox* combo);

// The rooms as the only items of a header box (their keys as values), "多个仓库" after them when
// asked. Gives the rooms listed.
QList<KeyName> FillRoomItems(TKtComboBox* box, bool withSeveralRooms);
