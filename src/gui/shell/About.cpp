/*
 * Shows the About dialog, with at most one open at a time. ShowAbout remembers the open dialog
 * through a static QPointer; the dialog lives on the stack, so when exec returns it is destroyed
 * and the pointer drops back to null. A second call while it is open therefore only raises and
 * activates it.
 */
#include "gui/shell/About.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/base/Common.h"
#include "gui/controls/AppIcons.h"
#include "gui/controls/WindowFit.h"

void ShowAbout() {
  // QPointer becomes null by itself when the dialog it points to is destroyed, so no reset is
  // needed after exec.
  static QPointer<TFm_About> open;
  if (open) {
    open->raise();
    open->activateWindow();
    return;
  }
  // exec runs a nested event loop, so ShowAbout can be entered again before this call returns;
  // that is why open is set before exec.
  TFm_About dialog(QApplication::activeWindow());
  open = &dialog;
  dialog.exec();
}

TFm_About::TFm_About(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Fm_About"));
  setWindowTitle(AppTitle);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  auto* icon = new QLabel(this);
  icon->setObjectName(QStringLiteral("Image1"));
  icon->setPixmap(AppIcon().pixmap(48, 48));
  icon->setAlignment(Qt::AlignTop);

  auto* title = new QLabel(AppTitle, this);
  title->setObjectName(QStringLiteral("Lbl_Title"));
  QFont bold = title->font();
  bold.setBold(true);
  // The title is bold and 1.3 times the normal point size.
  bold.setPointSizeF(bold.pointSizeF() * 1.3);
  title->setFont(bold);
  auto* version = new QLabel(QStringLiteral("版本 ") + GetShortVersion(), this);
  version->setObjectName(QStringLiteral("Lbl_Version"));

  auto* texts = new QVBoxLayout;
  texts->addWidget(title);
  texts->addWidget(version);
  texts->addStretch();
  auto* top = new QHBoxLayout;
  top->addWidget(icon);
  top->addSpacing(12);
  top->addLayout(texts, 1);

  auto* ok = new QPushButton(QStringLiteral("确定"), this);
  ok->setObjectName(QStringLiteral("BtnOK"));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(18, 18, 18, 12);
  layout->addLayout(top);
  layout->addSpacing(12);
  layout->addLayout(buttons);
  // Width is the largest of the size hint, 320 and the title bar width of AppTitle; the zero
  // height leaves the hint's height. Example: a hint of 280×120 with a title width of 250 gives
  // 320×120.
  setFixedSize(sizeHint().expandedTo(QSize(std::max(320, TitleBarWidth(AppTitle)), 0)));
}
