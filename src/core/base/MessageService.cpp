#include "core/base/MessageService.h"

#include <QDebug>

#include "core/base/Storage.h"

namespace {

MsgAnswer DefaultHandler(const MessageRequest& request) {
  qWarning().noquote() << request.caption << ":" << request.text;
  return request.kind == MsgKind::Confirmation ? MsgAnswer::No : MsgAnswer::Ok;
}

MessageHandler& CurrentHandler() {
  static MessageHandler handler = DefaultHandler;
  return handler;
}

MsgAnswer Ask(MsgKind kind, const QString& text, bool withCancel, bool defaultNo = false) {
  MessageRequest request;
  request.defaultNo = defaultNo;
  request.kind = kind;
  request.caption = MessageCaption(kind);
  request.text = text;
  request.withCancel = withCancel;
  // A box shown while the main transaction is open would keep the database locked for as long as
  // the user reads it: it waits until the outermost guard has committed or rolled back. A
  // question needs its answer now and is asked at once.
  if (kind != MsgKind::Confirmation && TransactionGuard::Active()) {
    RunAfterTransaction([request] { CurrentHandler()(request); });
    return MsgAnswer::Ok;
  }
  return CurrentHandler()(request);
}

}  // namespace

MessageHandler SetMessageHandler(MessageHandler handler) {
  MessageHandler previous = CurrentHandler();
  CurrentHandler() = handler ? std::move(handler) : MessageHandler(DefaultHandler);
  return previous;
}

QString MessageCaption(MsgKind kind) {
  switch (kind) {
    case MsgKind::Information: return QStringLiteral("信息");
    case MsgKind::Warning: return QStringLiteral("警告");
    case MsgKind::Error: return QStringLiteral("错误");
    case MsgKind::Confirmation: return QStringLiteral("确认");
  }
  return QString();
}

void ShowInfo(const QString& text) { Ask(MsgKind::Information, text, false); }
void ShowWarning(const QString& text) { Ask(MsgKind::Warning, text, false); }
void ShowError(const QString& text) { Ask(MsgKind::Error, text, false); }
bool Confirm(const QString& text) { return Ask(MsgKind::Confirmation, text, false) == MsgAnswer::Yes; }
bool ConfirmDefaultNo(const QString& text) {
  return Ask(MsgKind::Confirmation, text, false, true) == MsgAnswer::Yes;
}
MsgAnswer ConfirmWithCancel(const QString& text) { return Ask(MsgKind::Confirmation, text, true); }
