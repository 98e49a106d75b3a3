#pragma once
// TMemoEdit: a multi-line text box (remarks) with a maximum length counted in characters; text
// that would go beyond it is cut at the limit. Tab moves the focus on.

#include <QPlainTextEdit>

class TMemoEdit : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit TMemoEdit(QWidget* parent = nullptr);

  QString Text() const { return toPlainText(); }
  void SetText(const QString& text);
  // 0 means no limit.
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int maxLength);

 private:
  void Enforce();

  int maxLength_ = 0;
  bool enforcing_ = false;
};
