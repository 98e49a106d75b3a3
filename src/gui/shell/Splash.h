#pragma once
// The splash window shown while the program starts.

#include <QWidget>

class QLabel;

class TFM_Splash : public QWidget {
  Q_OBJECT
 public:
  explicit TFM_Splash(QWidget* parent = nullptr);
  // Puts the text into the tip label and lets it paint.
  void SetTip(const QString& text);
  QLabel* LblTip() const { return lblTip_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QLabel* lblVersion_;
  QLabel* lblTip_;
};

// The one splash of the process (nullptr when none exists).
TFM_Splash* Splash();
void ShowSplash();
void CloseSplash();
// Shows the text on the splash while one exists; does nothing otherwise.
void SetSplashTip(const QString& text);
