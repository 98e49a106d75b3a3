#pragma once
// What the mail settings dialog reads and writes: the one row of DBUpSet, whose password lives in
// the password store (core/shell/MailPasswordStore.h), never in the database.

#include <QString>

#include "core/shell/MailBackup.h"

// The maximum length of each box (the columns are Text(120)).
inline constexpr int MailSettingsMaxLength = 120;

// The row to edit (setId 0 when the table has none yet) and the password to show: the stored one,
// else one still found in DBUpSet.MailPass.
TMailSettings LoadMailSettings(QString* password);
// Saves the row: appended when setId is 0 (setId then holds its key), else updated. The password
// goes to the password store first; MailPass is written empty. Raises on failure (DbError,
// VarloError), and then the row is as it was.
void SaveMailSettings(TMailSettings& settings, const QString& password);

// The server a sender address suggests while the server box is empty: "Smtp." + the part after
// the first "@" ("sales@example.com" gives "Smtp.example.com"). Otherwise the server as it is.
QString ServerForSender(const QString& address, const QString& server);
