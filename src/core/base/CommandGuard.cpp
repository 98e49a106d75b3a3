#include "core/base/CommandGuard.h"

#include "core/base/MessageService.h"

VarloError::VarloError(const QString& message)
    : std::runtime_error(message.toStdString()), message_(message) {}

QString DescribeCurrentException() {
  try {
    throw;
  } catch (const VarloError& e) {
    return e.Message();
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("发生未知错误。");
  }
}

bool RunGuarded(const std::function<void()>& action) {
  try {
    action();
    return true;
  } catch (...) {
    ShowError(DescribeCurrentException());
    return false;
  }
}
