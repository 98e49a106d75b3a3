#pragma once
// User passwords are stored as salted PBKDF2-SHA256 hashes, never in the clear. An empty password
// is stored as the empty text (a user without a password).

#include <QString>

// "pbkdf2-sha256$<iterations>$<salt base64>$<hash base64>", or "" for an empty password.
QString HashPassword(const QString& password);
// True when the password matches the stored text.
bool VerifyPassword(const QString& password, const QString& stored);
// Iterations used for new hashes (tests lower it to stay fast). Returns the previous value.
int SetPasswordHashIterations(int iterations);
