#include "gui/masterdata/AddressBookImport.h"

#include "core/base/FileChooser.h"
#include "core/base/WaitCursor.h"
#include "core/masterdata/AddressBook.h"

void ImportWabFile(int kind, int groupId) {
  // Only vCard files are read; a .wab file named all the same gets the missing-library message.
  const QString fileName = ChooseOpenFile(QString(), QString(), {QString::fromUtf8(VCardFileFilter)});
  if (fileName.isEmpty()) return;
  WaitCursor wait;
  // The whole file is read before anything is inserted.
  const QList<TWabContact> contacts = ReadAddressBook(fileName);
  InsertAddressBookContacts(contacts, kind, groupId);
}
