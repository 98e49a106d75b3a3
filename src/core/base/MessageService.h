#pragma once
// One service for every message box of the program. Core code asks through it; the GUI installs a
// handler that shows real boxes, tests install one that records the texts and answers from a script.

#include <QString>
#include <functional>

enum class MsgKind { Information, Warning, Error, Confirmation };
enum class MsgAnswer { Ok, Yes, No, Cancel };

struct MessageRequest {
  MsgKind kind = MsgKind::Information;
  QString caption;     // "信息", "警告", "错误" or "确认"
  QString text;
  bool withCancel = false;  // a confirmation that also offers Cancel
  bool defaultNo = false;   // a confirmation whose default button is No (a step that replaces data)
};

using MessageHandler = std::function<MsgAnswer(const MessageRequest&)>;

// Installs a handler and returns the one it replaces. An empty handler restores the default,
// which writes the text to the log and answers No to questions (nothing is changed unasked).
MessageHandler SetMessageHandler(MessageHandler handler);

QString MessageCaption(MsgKind kind);

// Information, warnings and errors raised while a transaction of the main connection is open are
// shown once the outermost guard has committed or rolled back, in the order they were raised.

void ShowInfo(const QString& text);
void ShowWarning(const QString& text);
void ShowError(const QString& text);
// Confirmation with Yes and No; true for Yes.
bool Confirm(const QString& text);
// Confirmation with Yes and No where No is the default button; true for Yes.
bool ConfirmDefaultNo(const QString& text);
// Confirmation with Yes, No and Cancel.
MsgAnswer ConfirmWithCancel(const QString& text);
