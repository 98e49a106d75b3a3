#pragma once
// TStyleEdit: a standard edit for numbers and money. InputStyle filters typed characters (pasted
// text is not filtered: read the value with care), EnterTab makes Enter move the focus on as Tab
// does, IsLine draws an underline instead of the border. Alignment is QLineEdit's setAlignment.
// A new edit holds "0".

#include <QLineEdit>

#include "core/controls/StyleEditRules.h"

class TStyleEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit TStyleEdit(QWidget* parent = nullptr);

  TSetInputStyles InputStyle() const { return inputStyle_; }
  void SetInputStyle(TSetInputStyles style) { inputStyle_ = style; }
  bool EnterTab() const { return enterTab_; }
  void SetEnterTab(bool on) { enterTab_ = on; }
  bool IsLine() const { return isLine_; }
  void SetIsLine(bool on);

 signals:
  // Raised for each typed character (Enter as character 13, Backspace as 8) before EnterTab and the
  // filter; a handler may change it, or set it to a null character to drop it.
  void OnKeyPress(QChar& ch);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  TSetInputStyles inputStyle_ = TSetInputStyles::stString;
  bool enterTab_ = false;
  bool isLine_ = false;
};
