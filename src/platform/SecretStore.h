#pragma once
// The desktop's secret service (GNOME Keyring, KWallet, ...) through QtKeychain, for secrets the
// program must keep (the mail password). It is asked only where a desktop session bus is known
// (DBUS_SESSION_BUS_ADDRESS set), and every request ends within a time limit: a machine without a
// secret service, or one that does not answer, gives Unavailable quickly and the caller keeps the
// secret elsewhere. After one Unavailable the service is not asked again in this run.

#include <QString>

enum class SecretResult { Done, NotFound, Unavailable };

// Whether the secret service may be asked (a session bus is known, it did not fail before in this
// run, and it is not switched off).
bool SecretServiceUsable();
// Tests switch the service off, so that no test secret reaches a developer's keyring. Also makes
// it usable again after a failure.
void SetSecretServiceAllowed(bool allowed);
// The time limit of one request (default 5000 ms).
void SetSecretServiceTimeoutMs(int milliseconds);

// Entries live under the service name "Varlo" with the given key.
SecretResult ReadSecret(const QString& key, QString* value);
SecretResult WriteSecret(const QString& key, const QString& value);
SecretResult DeleteSecret(const QString& key);
