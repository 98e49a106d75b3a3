#pragma once
// What the mail settings dialog reads and writes: the one row of DBUpSet, whose password lives in
// the password store (core/shell/MailPasswordStore.h), never in the database. The dialog never
// holds a stored password: it only learns whether one is kept.

#include <QString>
#include <optional>

#include "core/shell/MailBackup.h"

// The maximum length of each box (the columns are Text(120)).
inline constexpr int MailSettingsMaxLength = 120;

// Refusal when the server or user changed and the stored password was not typed again.
inline constexpr const char* RetypeMailPasswordMessage = "发送服务器或账号已改变,请重新输入密码!";

// The row to edit (setId 0 when the table has none yet); *passwordKept tells whether a password
// is stored for its server and user.
TMailSettings LoadMailSettings(bool* passwordKept);
// Saves the row: appended when setId is 0 (setId then holds its key), else updated. A typed
// password (empty: none) goes to the password store first, for the row's server and user; without
// one the stored password is kept, which is refused (RetypeMailPasswordMessage, nothing written)
// when the server or user changed. MailPass is written empty. Raises on failure (DbError,
// VarloError), and then the row is as it was.
void SaveMailSettings(TMailSettings& settings, const std::optional<QString>& typedPassword);

// The server a sender address suggests while the server box is empty: "Smtp." + the part after
// the first "@" ("sales@example.com" gives "Smtp.example.com"). Otherwise the server as it is.
QString ServerForSender(const QString& address, const QString& server);
