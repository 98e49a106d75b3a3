/*
 * Each hash is stored as one self-describing text, "scheme$iterations$salt$hash". VerifyPassword
 * derives again with the iteration count and salt stored in that text, not the current setting.
 * Raising the count for new hashes therefore leaves older hashes verifiable.
 */
#include "core/base/Password.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace {

constexpr int kDefaultIterations = 60000;
constexpr int kHashBytes = 32;
// A process-wide setting with no lock, read by each HashPassword call.
int iterationsForNewHashes = kDefaultIterations;
const QString kScheme = QStringLiteral("pbkdf2-sha256");

QByteArray Derive(const QString& password, const QByteArray& salt, int iterations) {
  return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt,
                                            iterations, kHashBytes);
}

// Compares without stopping at the first difference.
bool SameBytes(const QByteArray& a, const QByteArray& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  // Every differing bit is ORed into diff, so the loop runs the full length whatever the content.
  for (qsizetype i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

}  // namespace

int SetPasswordHashIterations(int iterations) {
  const int previous = iterationsForNewHashes;
  // Zero or a negative count restores the default.
  iterationsForNewHashes = iterations > 0 ? iterations : kDefaultIterations;
  return previous;
}

QString HashPassword(const QString& password) {
  if (password.isEmpty()) return QString();
  // Four 32-bit words from the system generator give a 16-byte salt.
  quint32 words[4];
  QRandomGenerator::system()->fillRange(words);
  const QByteArray salt(reinterpret_cast<const char*>(words), sizeof(words));
  const QByteArray hash = Derive(password, salt, iterationsForNewHashes);
  return kScheme + QLatin1Char('$') + QString::number(iterationsForNewHashes) + QLatin1Char('$') +
         QString::fromLatin1(salt.toBase64()) + QLatin1Char('$') + QString::fromLatin1(hash.toBase64());
}

bool VerifyPassword(const QString& password, const QString& stored) {
  // An empty stored text matches only an empty password.
  if (stored.isEmpty()) return password.isEmpty();
  const QStringList parts = stored.split(QLatin1Char('$'));
  if (parts.size() != 4 || parts.at(0) != kScheme) return false;
  bool ok = false;
  const int iterations = parts.at(1).toInt(&ok);
  if (!ok || iterations <= 0) return false;
  const QByteArray salt = QByteArray::fromBase64(parts.at(2).toLatin1());
  const QByteArray expected = QByteArray::fromBase64(parts.at(3).toLatin1());
  // An empty salt or a hash that does not decode to exactly 32 bytes is refused before any
  // derivation.
  if (salt.isEmpty() || expected.size() != kHashBytes) return false;
  return SameBytes(Derive(password, salt, iterations), expected);
}
