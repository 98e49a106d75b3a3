/*
 * Sets the program's look at start: the Fusion style, a 9-point font that uses a CJK family when
 * one is installed, and a skin made of palette colours plus a style sheet. The style's plain
 * palette is kept in a global so the skin can be switched off and on again within the session.
 * SetupApplicationLook must run first, because it fills that palette.
 */
#include "gui/shell/Skin.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

namespace {

// Mirrors the last SetSkinActive call, for SkinActive.
bool g_skinActive = false;
// The Fusion standard palette saved at setup; SetSkinActive builds the skin from it and restores
// it when the skin is switched off.
QPalette g_plainPalette;

// The skin's colours: window, panel, base, light panel, highlight, text.
const QColor SkinColors[6] = {QColor(0xEE, 0xF2, 0xF8), QColor(0xDD, 0xE6, 0xF2), QColor(0xFF, 0xFF, 0xFF),
                              QColor(0xF4, 0xF7, 0xFB), QColor(0x3D, 0x7E, 0xD6), QColor(0x1E, 0x2A, 0x3A)};

// Applied to the whole application while the skin is on; CB_Main is matched by object name.
const char* SkinStyleSheet = R"(
QMainWindow, QDialog { background: #EEF2F8; }
QMenuBar { background: #E4EBF5; border-bottom: 1px solid #C3CFDF; }
QMenuBar::item { padding: 3px 9px; background: transparent; }
QMenuBar::item:selected { background: #CFDDF0; border-radius: 2px; }
QMenu { background: #FFFFFF; border: 1px solid #AAB8CC; }
QMenu::item { padding: 4px 26px 4px 22px; }
QMenu::item:selected { background: #3D7ED6; color: white; }
QMenu::item:disabled { color: #9AA3AE; }
QMenu::separator { height: 1px; background: #D5DDE8; margin: 3px 6px; }
QToolBar#CB_Main { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #F7F9FC, stop:1 #DCE5F1);
                   border-bottom: 1px solid #C3CFDF; spacing: 2px; }
QToolBar#CB_Main QToolButton { color: black; padding: 2px; }
QToolBar#CB_Main QToolButton:disabled { color: #9AA3AE; }
QToolBar#CB_Main QToolButton:hover { background: #E2ECF9; border: 1px solid #9DB8DE; border-radius: 3px; }
QStatusBar { background: #E4EBF5; border-top: 1px solid #C3CFDF; }
QStatusBar QLabel { padding: 0 4px; }
)";

}  // namespace

void SetupApplicationLook() {
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  g_plainPalette = QApplication::style()->standardPalette();
  QFont font = QApplication::font();
  // "宋体" 9 point in the design; a CJK sans font where it is installed.
  for (const QString& family : {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC")}) {
    // The first installed family is used. With neither installed, the font keeps its family and
    // only its size changes.
    if (QFontDatabase::families().contains(family)) {
      font.setFamily(family);
      break;
    }
  }
  font.setPointSize(9);
  QApplication::setFont(font);
  SetSkinActive(true);
}

void SetSkinActive(bool active) {
  g_skinActive = active;
  if (active) {
    QPalette palette = g_plainPalette;
    palette.setColor(QPalette::Window, SkinColors[0]);
    palette.setColor(QPalette::Button, SkinColors[1]);
    palette.setColor(QPalette::Base, SkinColors[2]);
    palette.setColor(QPalette::AlternateBase, SkinColors[3]);
    palette.setColor(QPalette::Highlight, SkinColors[4]);
    palette.setColor(QPalette::WindowText, SkinColors[5]);
    QApplication::setPalette(palette);
    // Palette and style sheet are set together; switching off clears the sheet so widgets fall
    // back to the plain palette.
    qApp->setStyleSheet(QString::fromLatin1(SkinStyleSheet));
  } else {
    QApplication::setPalette(g_plainPalette);
    qApp->setStyleSheet(QString());
  }
}

bool SkinActive() { return g_skinActive; }

QColor SkinColor(int index) {
  // Out-of-range indexes fall back to 3, the light panel colour; -1 and 6 both give it.
  if (index < 0 || index > 5) index = 3;
  return SkinColors[index];
}
