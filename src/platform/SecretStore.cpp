/*
 * Each secret request is a QtKeychain job made by a lambda and started by Run on one long-lived
 * thread. The caller waits on a semaphore for at most g_timeoutMs. A timeout, or any error other
 * than EntryNotFound, sets g_failed, and SecretServiceUsable checks that flag, so every later
 * request returns Unavailable without asking. SetSecretServiceAllowed clears the flag.
 */
#include "platform/SecretStore.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSemaphore>
#include <QThread>
#include <functional>
#include <memory>
#include <qt6keychain/keychain.h>

namespace {

const QString ServiceName = QStringLiteral("Varlo");

bool g_allowed = true;
bool g_failed = false;
int g_timeoutMs = 5000;

struct Outcome {
  QSemaphore done;
  QKeychain::Error error = QKeychain::NoError;
  QString text;
  QString errorText;
};

// The jobs run on a thread of their own that lives as long as the process: connecting to the
// session bus can block, and a service may never answer. The caller waits at most the time limit;
// a thread that stays stuck is left alone (the service is not asked again in this run).
QThread* KeychainThread() {
  static QThread* thread = [] {
    auto* t = new QThread;
    t->setObjectName(QStringLiteral("SecretService"));
    t->start();
    return t;
  }();
  return thread;
}

SecretResult Run(std::function<QKeychain::Job*()> makeJob, QString* value) {
  if (!QCoreApplication::instance()) return SecretResult::Unavailable;
  // Shared ownership keeps the Outcome alive when the caller gives up after a timeout and the job
  // still answers later.
  auto outcome = std::make_shared<Outcome>();
  // The context lives on the keychain thread. The lambda and the finished handler run there, and
  // the context is deleted after the answer; with no answer it stays.
  auto* context = new QObject;
  context->moveToThread(KeychainThread());
  QMetaObject::invokeMethod(context, [context, outcome, makeJob] {
    QKeychain::Job* job = makeJob();
    job->setAutoDelete(true);
    QObject::connect(job, &QKeychain::Job::finished, context, [context, outcome](QKeychain::Job* finished) {
      outcome->error = finished->error();
      outcome->errorText = finished->errorString();
      if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(finished)) outcome->text = read->textData();
      outcome->done.release();
      context->deleteLater();
    });
    job->start();
  });
  if (!outcome->done.tryAcquire(1, g_timeoutMs)) {
    qWarning().noquote() << "Secret service did not answer within" << g_timeoutMs << "ms";
    g_failed = true;
    return SecretResult::Unavailable;
  }
  // Only Done writes to *value. NotFound is a normal answer and leaves the service usable.
  switch (outcome->error) {
    case QKeychain::NoError:
      if (value) *value = outcome->text;
      return SecretResult::Done;
    case QKeychain::EntryNotFound:
      return SecretResult::NotFound;
    default:
      qWarning().noquote() << "Secret service unavailable:" << outcome->errorText;
      g_failed = true;
      return SecretResult::Unavailable;
  }
}

}  // namespace

bool SecretServiceUsable() {
  return g_allowed && !g_failed && !qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS").trimmed().isEmpty();
}

void SetSecretServiceAllowed(bool allowed) {
  g_allowed = allowed;
  g_failed = false;
}

void SetSecretServiceTimeoutMs(int milliseconds) { g_timeoutMs = milliseconds; }

SecretResult ReadSecret(const QString& key, QString* value) {
  if (!SecretServiceUsable()) return SecretResult::Unavailable;
  return Run(
      [key] {
        auto* job = new QKeychain::ReadPasswordJob(ServiceName);
        job->setKey(key);
        return job;
      },
      value);
}

SecretResult WriteSecret(const QString& key, const QString& value) {
  if (!SecretServiceUsable()) return SecretResult::Unavailable;
  return Run(
      [key, value] {
        auto* job = new QKeychain::WritePasswordJob(ServiceName);
        job->setKey(key);
        job->setTextData(value);
        return job;
      },
      nullptr);
}

SecretResult DeleteSecret(const QString& key) {
  if (!SecretServiceUsable()) return SecretResult::Unavailable;
  return Run(
      [key] {
        auto* job = new QKeychain::DeletePasswordJob(ServiceName);
        job->setKey(key);
        return job;
      },
      nullptr);
}
