#pragma once
// Counts how often a signal was emitted (a small stand-in for QSignalSpy without QtTest).

#include <QObject>

class SignalCounter {
 public:
  template <typename Sender, typename Signal>
  SignalCounter(Sender* sender, Signal signal) {
    connection_ = QObject::connect(sender, signal, [this] { ++count_; });
  }
  ~SignalCounter() { QObject::disconnect(connection_); }
  SignalCounter(const SignalCounter&) = delete;
  SignalCounter& operator=(const SignalCounter&) = delete;

  int count() const { return count_; }

 private:
  int count_ = 0;
  QMetaObject::Connection connection_;
};
