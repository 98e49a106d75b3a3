#pragma once
// One way to refuse and to fail: an operation raises (a VarloError for a refusal or a failure the
// user is told about, a DbError for the database), shows nothing and changes nothing it did not
// commit. Every command runs through RunGuarded, the one place that shows what escaped: in the
// box kind the refusal carries, under its heading. No exception crosses the event loop.

#include <QString>
#include <functional>
#include <stdexcept>

#include "core/base/MessageService.h"

// The program's own failure with a text meant for the user, the kind of box it is shown in
// (information, warning or error) and, once an action has added it, the action's heading.
class VarloError : public std::runtime_error {
 public:
  explicit VarloError(const QString& message, MsgKind kind = MsgKind::Error, const QString& heading = QString());
  // The reason alone.
  QString Message() const { return message_; }
  MsgKind Kind() const { return kind_; }
  QString Heading() const { return heading_; }
  // What the box shows: the heading and the reason on the next line, or the reason alone.
  QString Text() const;

 private:
  QString message_;
  MsgKind kind_;
  QString heading_;
};

// A refusal shown as information ("信息"), as most of the editors' refusals are.
inline VarloError Refusal(const QString& message) { return VarloError(message, MsgKind::Information); }

// Runs the action; an exception is shown through the message service in its box (a VarloError in
// its own kind, anything else as an error). True when nothing escaped: a caller that goes on after
// a failure (a list that reloads, a run over several records that stops) tests it.
bool RunGuarded(const std::function<void()>& action);

// Runs the action of a user's action; what escapes it is raised again as a VarloError under the
// heading ("入库失败!") and logged, unless it carries a heading already. Nothing is shown.
void WithHeading(const QString& heading, const std::function<void()>& action);

// The text shown for an exception that escaped (used by the guard and by the application's
// event filter).
QString DescribeCurrentException();
// Shows the exception that escaped, as RunGuarded does.
void ShowCurrentException();
