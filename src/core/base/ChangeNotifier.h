#pragma once
// The one change notifier: engines announce what they changed, open windows listen and reload.
// No engine reaches into a window.

#include <QObject>

enum class ChangeKind { Goods, Partners, Bills, Stock, Money };

class TChangeNotifier : public QObject {
  Q_OBJECT

 public:
  explicit TChangeNotifier(QObject* parent = nullptr);

  // Announces a change; code announces through AnnounceChange below, which calls this on the
  // installed notifier (tests may call it to stand for a change). Inside a transaction of the main connection the signal waits for the
  // commit (one signal per kind however often it was announced) and is dropped on a rollback,
  // so windows never reload data that is not stored.
  void Announce(ChangeKind kind);

 signals:
  void GoodsChanged();
  void PartnersChanged();
  void BillsChanged();
  void StockChanged();
  void MoneyChanged();

 private:
  void Emit(ChangeKind kind);
  // Per kind: the transaction whose commit will send its signal (0: none).
  quint64 queuedIn_[5] = {0, 0, 0, 0, 0};
};

// The notifier of the running program (the data module's, which installs it); engines and rules
// announce through AnnounceChange without knowing the data module. Returns the one it replaces.
TChangeNotifier* SetChangeNotifier(TChangeNotifier* notifier);
TChangeNotifier* CurrentChangeNotifier();
// Announces a change on the installed notifier; nothing while none is installed.
void AnnounceChange(ChangeKind kind);
