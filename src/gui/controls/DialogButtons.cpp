/*
 * Builds a right-aligned layout row with an OK button and a Cancel button, both parented to the
 * dialog, for the caller to add to its own layout. OK is the default button and runs ok through
 * RunGuarded; Cancel rejects the dialog.
 */
#include "gui/controls/DialogButtons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

#include "core/base/CommandGuard.h"

QHBoxLayout* OkCancelRow(QDialog* dialog, std::function<void()> ok, const QString& okCaption,
                         const QString& cancelCaption) {
  auto* row = new QHBoxLayout;
  row->addStretch();
  auto* okButton = new QPushButton(okCaption, dialog);
  okButton->setObjectName(QStringLiteral("Btn_OK"));
  auto* cancel = new QPushButton(cancelCaption, dialog);
  cancel->setObjectName(QStringLiteral("Btn_Cancel"));
  // With auto-default off, Cancel never takes the default role when it gets the focus, so Enter
  // keeps pressing OK.
  cancel->setAutoDefault(false);
  okButton->setDefault(true);
  row->addWidget(okButton);
  row->addWidget(cancel);
  QObject::connect(okButton, &QPushButton::clicked, dialog, [ok = std::move(ok)] { RunGuarded(ok); });
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  return row;
}
