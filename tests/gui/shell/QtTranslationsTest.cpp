#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>

#include "gui/shell/QtTranslations.h"

// Qt's standard buttons and dialogs speak the program's language.
TEST(QtTranslations, StandardButtonsAndFileDialogsSpeakChinese) {
  ASSERT_TRUE(InstallQtTranslations()) << "package qt6-translations-l10n missing";
  EXPECT_TRUE(InstallQtTranslations());  // a second call changes nothing

  QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Save);
  EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
  EXPECT_EQ(box.button(QDialogButtonBox::Save)->text(), QStringLiteral("保存"));

  QFileDialog dialog;
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  bool chineseLabel = false;
  for (const QLabel* label : dialog.findChildren<QLabel*>())
    chineseLabel = chineseLabel || label->text().contains(QStringLiteral("文件"));
  EXPECT_TRUE(chineseLabel);
}
