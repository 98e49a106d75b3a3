#include "gui/shell/DataCombos.h"

#include <QComboBox>
#include <QDebug>
#include <QStandardItemModel>

#include "core/base/Storage.h"
#include "core/shell/DataModule.h"
#include "gui/controls/KtComboBox.h"
#include "gui/shell/GuiServices.h"

namespace {

constexpr int LongComboList = 100;

}  // namespace

void FillComboFromTable(QComboBox* combo, const std::function<QList<KeyName>()>& read) {
  if (!combo) return;
  combo->addItem(QString::fromLatin1(ComboAllText), QString::fromLatin1(ComboAllKey));
  QList<KeyName> rows;
  try {
    rows = read();
  } catch (const DbError& e) {
    // A missing table or no database leaves the combo with its "all" item only.
    qWarning().noquote() << "Filter combo rows failed:" << e.Message();
  }
  if (auto* model = qobject_cast<QStandardItemModel*>(combo->model()); model && combo->modelColumn() == 0) {
    // Thousands of partners go in as one insertion, not one each.
    QList<QStandardItem*> items;
    items.reserve(rows.size());
    for (const KeyName& row : rows) {
      auto* item = new QStandardItem(row.name);
      item->setData(QString::number(row.key), Qt::UserRole);
      items.append(item);
    }
    model->invisibleRootItem()->appendRows(items);
  } else {
    for (const KeyName& row : rows) combo->addItem(row.name, QString::number(row.key));
  }
  const int longest = SetComboDropWidth(combo);
  // The box of a long list is as wide as its longest item in character cells, rather than
  // measuring every item's text before the window can first be shown.
  if (combo->count() > LongComboList) {
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(qMin(longest, 40));
  }
}

void ClearComboObjects(QComboBox*) {}

QList<KeyName> FillRoomItems(TKtComboBox* box, bool withSeveralRooms) {
  const QList<KeyName> rooms = StorageRooms();
  box->ClearItems();
  for (const KeyName& room : rooms) box->AddItem(room.name, room.key);
  if (withSeveralRooms) box->AddItem(QString::fromUtf8(SeveralRoomsName), SeveralRoomsKey);
  return rooms;
}
