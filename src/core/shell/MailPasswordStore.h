#pragma once
// The mail password of each account set, kept out of the database (which is what gets mailed): one
// file of mode 0600 in the user's configuration folder, one entry per database file. It is never
// logged or shown.

#include <QString>

// The file that holds the passwords (under the user's configuration folder).
QString MailPasswordFileName();
// The password stored for the database file; empty when none.
QString StoredMailPassword(const QString& databaseFile);
// Stores the password of the database file (an empty one removes the entry). The file is written
// atomically and private to the user. False with the reason in *error when it cannot be written.
bool StoreMailPassword(const QString& databaseFile, const QString& password, QString* error = nullptr);
