#pragma once
// The mail password of each account set, kept out of the database (which is what gets mailed and
// backed up): in the desktop's secret service (platform/SecretStore.h) where one runs, else in
// the file AppPath + "MailPasswords.json", mode 0600. An entry belongs to the set's own identity
// (a UUID kept inside the set), not to its path, so a set put at another set's path inherits
// nothing; and it remembers the server and user it was typed for: it is given out only for those,
// never to another server. It is never logged or shown.

#include <QString>

// The fallback file in the data folder.
QString MailPasswordFileName();
// Where a stored password is kept now, for the user: "系统密钥环" or the fallback file.
QString MailPasswordPlace();

// The identity of the connected set (SysParam "AccountSetUUID"); made when asked to and missing.
// Empty when there is none (and none was made).
QString AccountSetIdentity(bool create);

// The password stored for the connected set, when it was stored for this server and user (server
// compared without regard to case, both trimmed); else empty.
QString StoredMailPassword(const QString& server, const QString& user);
// Whether the connected set has a password stored, and for which server and user.
bool HasStoredMailPassword(QString* server = nullptr, QString* user = nullptr);
// Stores the password of the connected set for the server and user (an empty one removes the
// entry). False with the reason in *error when it cannot be kept.
bool StoreMailPassword(const QString& server, const QString& user, const QString& password,
                       QString* error = nullptr);

// At connect: a password an older version kept in DBUpSet.MailPass (inside the set, so in every
// backup), or in a file under ~/.config/DREVAN keyed by the set's path, moves into the store for
// the row's server and user, and the old copy is cleared. Nothing changes when the store cannot
// take it. Never raises.
void MoveOlderMailPasswords();
