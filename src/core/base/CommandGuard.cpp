/*
 * VarloError carries a user message, a box kind and an optional heading, and the helpers here turn
 * whatever exception is current into text or a message box.
 */
#include "core/base/CommandGuard.h"

#include <QDebug>

// what() gets the same heading-plus-message text as Text(), so code that only sees std::exception
// reports the same words.
VarloError::VarloError(const QString& message, MsgKind kind, const QString& heading)
    : std::runtime_error((heading.isEmpty() ? message : heading + QLatin1Char('\n') + message).toStdString()),
      message_(message),
      kind_(kind),
      heading_(heading) {}

QString VarloError::Text() const { return heading_.isEmpty() ? message_ : heading_ + QLatin1Char('\n') + message_; }

QString DescribeCurrentException() {
  try {
    // This rethrows the exception being handled, so the function must be called only from inside a
    // catch block.
    throw;
  } catch (const VarloError& e) {
    return e.Text();
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("发生未知错误。");
  }
}

void ShowCurrentException() {
  try {
    throw;
  } catch (const VarloError& e) {
    switch (e.Kind()) {
      case MsgKind::Information: ShowInfo(e.Text()); return;
      case MsgKind::Warning: ShowWarning(e.Text()); return;
      case MsgKind::Error:
      // A Confirmation kind has no box of its own here and is shown as an error.
      case MsgKind::Confirmation: ShowError(e.Text()); return;
    }
  } catch (...) {
    ShowError(DescribeCurrentException());
  }
}

bool RunGuarded(const std::function<void()>& action) {
  try {
    action();
    return true;
  } catch (...) {
    ShowCurrentException();
    return false;
  }
}

void WithHeading(const QString& heading, const std::function<void()>& action) {
  try {
    action();
  } catch (const VarloError& e) {
    // An inner heading wins: the error passes up unchanged and is not logged a second time.
    if (!e.Heading().isEmpty()) throw;
    qWarning().noquote() << heading << e.Message();
    throw VarloError(e.Message(), e.Kind(), heading);
  } catch (...) {
    const QString reason = DescribeCurrentException();
    qWarning().noquote() << heading << reason;
    throw VarloError(reason, MsgKind::Error, heading);
  }
}
