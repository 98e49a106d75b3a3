/*
 * Keeps one installed notifier in a QPointer, so a deleted notifier reads as none. Announce emits
 * at once outside a transaction; inside one, it queues one emission per kind to run after the
 * commit.
 */
#include "core/base/ChangeNotifier.h"

#include <QPointer>

#include "core/base/Storage.h"

namespace {
QPointer<TChangeNotifier>& InstalledNotifier() {
  static QPointer<TChangeNotifier> notifier;
  return notifier;
}
}  // namespace

TChangeNotifier* SetChangeNotifier(TChangeNotifier* notifier) {
  TChangeNotifier* previous = InstalledNotifier();
  InstalledNotifier() = notifier;
  return previous;
}

TChangeNotifier* CurrentChangeNotifier() { return InstalledNotifier(); }

void AnnounceChange(ChangeKind kind) {
  if (TChangeNotifier* notifier = InstalledNotifier()) notifier->Announce(kind);
}

TChangeNotifier::TChangeNotifier(QObject* parent) : QObject(parent) {}

void TChangeNotifier::Announce(ChangeKind kind) {
  if (!TransactionGuard::Active()) {
    Emit(kind);
    return;
  }
  // One signal per kind and transaction, sent after the commit.
  const int index = static_cast<int>(kind);
  const quint64 serial = TransactionGuard::Serial();
  // An equal serial means this kind is already queued for the same transaction; a later
  // transaction has a new serial and queues again.
  if (queuedIn_[index] == serial) return;
  queuedIn_[index] = serial;
  // The QPointer lets the queued call skip emitting if the notifier was deleted before the commit.
  QPointer<TChangeNotifier> self(this);
  RunAfterCommit([self, kind] {
    if (self) self->Emit(kind);
  });
}

void TChangeNotifier::Emit(ChangeKind kind) {
  switch (kind) {
    case ChangeKind::Goods: emit GoodsChanged(); break;
    case ChangeKind::Partners: emit PartnersChanged(); break;
    case ChangeKind::Bills: emit BillsChanged(); break;
    case ChangeKind::Stock: emit StockChanged(); break;
    case ChangeKind::Money: emit MoneyChanged(); break;
  }
}
