#include "gui/masterdata/AddressBookImport.h"

#include "core/base/FileChooser.h"
#include "core/base/WaitCursor.h"
#include "core/masterdata/AddressBook.h"

void ImportWabFile(int kind, int groupId) {
  const QString fileName = ChooseOpenFile(QString(), QString(),
                                          {QString::fromUtf8(VCardFileFilter), QString::fromUtf8(WabFileFilter)});
  if (fileName.isEmpty()) return;
  WaitCursor wait;
  // The whole file is read before anything is inserted.
  const QList<TWabContact> contacts = ReadAddressBook(fileName);
  InsertAddressBookContacts(contacts, kind, groupId);
}
