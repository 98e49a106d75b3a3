/*
 * Draws and manages the start-up splash, a fixed-size frameless window centred on the primary
 * screen with a painted gradient and title, a version label and a tip label. One instance lives in
 * a file-level pointer. ShowSplash creates it once, SetSplashTip changes its tip and CloseSplash
 * deletes it. ShowSplash does nothing when a splash exists, and the other two do nothing when none
 * exists.
 */
#include "gui/shell/Splash.h"

#include <QApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

#include "core/base/Common.h"

namespace {
TFM_Splash* g_splash = nullptr;
}

TFM_Splash::TFM_Splash(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("FM_Splash"));
  // The splash is not deleted on close, because CloseSplash deletes it itself and then clears the
  // pointer.
  setAttribute(Qt::WA_DeleteOnClose, false);
  setFixedSize(422, 253);

  lblVersion_ = new QLabel(QStringLiteral("V") + GetShortVersion() + QStringLiteral("版"), this);
  lblVersion_->setObjectName(QStringLiteral("Lbl_Version"));
  QFont small = font();
  small.setPointSize(9);
  lblVersion_->setFont(small);
  lblVersion_->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
  lblVersion_->setGeometry(330, 128, 80, 20);

  lblTip_ = new QLabel(QStringLiteral("正在启动..."), this);
  lblTip_->setObjectName(QStringLiteral("LblTip"));
  lblTip_->setFont(small);
  lblTip_->setStyleSheet(QStringLiteral("color: #E8F0FF; background: transparent;"));
  lblTip_->setGeometry(16, 222, 390, 20);

  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

void TFM_Splash::SetTip(const QString& text) {
  lblTip_->setText(text);
  // repaint paints at once instead of waiting for the event loop.
  lblTip_->repaint();
}

void TFM_Splash::paintEvent(QPaintEvent*) {
  // The picture: a plain gradient with the program's title.
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, 0, height());
  g.setColorAt(0, QColor(0x2B, 0x5C, 0xA8));
  g.setColorAt(1, QColor(0x13, 0x32, 0x66));
  p.fillRect(rect(), g);
  p.setPen(QColor(255, 255, 255, 60));
  // Six concentric rings centred at (360, 40), with radii from 30 to 170 in steps of 28.
  for (int i = 0; i < 6; ++i) p.drawEllipse(QPoint(360, 40), 30 + i * 28, 30 + i * 28);
  QFont title = font();
  title.setPointSize(20);
  title.setBold(true);
  p.setFont(title);
  p.setPen(Qt::white);
  p.drawText(QRect(0, 70, width(), 50), Qt::AlignCenter, AppTitle);
  p.setPen(QColor(255, 255, 255, 120));
  p.drawLine(40, 210, width() - 40, 210);
}

TFM_Splash* Splash() { return g_splash; }

void ShowSplash() {
  if (g_splash) return;
  g_splash = new TFM_Splash();
  g_splash->show();
  g_splash->repaint();
  // processEvents lets the window reach the screen before the caller goes on.
  QApplication::processEvents();
}

void CloseSplash() {
  if (!g_splash) return;
  g_splash->close();
  delete g_splash;
  g_splash = nullptr;
}

void SetSplashTip(const QString& text) {
  if (!g_splash) return;
  g_splash->SetTip(text);
  // Lets the new tip show before the caller continues.
  QApplication::processEvents();
}
