#pragma once
// No exception may cross the event loop: every command runs through this guard, which turns an
// escaped exception into an error message.

#include <QString>
#include <functional>
#include <stdexcept>

// The program's own failure with a text meant for the user.
class VarloError : public std::runtime_error {
 public:
  explicit VarloError(const QString& message);
  QString Message() const { return message_; }

 private:
  QString message_;
};

// Runs the action; an exception is shown through the message service. True when nothing escaped.
bool RunGuarded(const std::function<void()>& action);

// The text shown for an exception that escaped (used by the guard and by the application's
// event filter).
QString DescribeCurrentException();
