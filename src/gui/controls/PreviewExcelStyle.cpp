/*
 * Shows a fixed-size modal dialog holding a picture drawn by DrawExcelSheetPicture from
 * BillImportSheetExample, above a bottom panel whose button closes it.
 */
#include "gui/controls/PreviewExcelStyle.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "core/controls/ExcelSheetPicture.h"

namespace {
constexpr int ClientWidth = 790;
constexpr int ClientHeight = 485;
// The picture gets the client height less the panel, 485 - 41 = 444 pixels, at the full 790 width.
constexpr int PanelHeight = 41;
}  // namespace

TFm_PreviewExcelStyle::TFm_PreviewExcelStyle(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Fm_PreviewExcelStyle"));
  setWindowTitle(QStringLiteral("查看Excel格式"));
  // Fixed size with only a title and a close button, so the window keeps the size the picture was
  // drawn for.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFixedSize(ClientWidth, ClientHeight);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* picture = new QLabel(this);
  picture->setObjectName(QStringLiteral("Image1"));
  picture->setPixmap(QPixmap::fromImage(
      DrawExcelSheetPicture(BillImportSheetExample(), QSize(ClientWidth, ClientHeight - PanelHeight))));
  layout->addWidget(picture, 1);

  auto* panel = new QWidget(this);
  panel->setObjectName(QStringLiteral("Panel1"));
  panel->setFixedHeight(PanelHeight);
  auto* row = new QHBoxLayout(panel);
  row->setContentsMargins(8, 6, 12, 6);
  row->addStretch(1);
  auto* close = new QPushButton(QStringLiteral("关闭(&C)"), panel);
  close->setObjectName(QStringLiteral("BitBtn1"));
  close->setDefault(true);
  row->addWidget(close);
  layout->addWidget(panel);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);

  // Centred on the primary screen's free area; with no primary screen the position is left as it
  // is.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

// The dialog lives on the stack, so it is freed when exec returns.
void ShowExcelStyle() {
  TFm_PreviewExcelStyle dialog;
  dialog.exec();
}
