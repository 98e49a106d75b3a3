/*
 * Checks that, once InstallQtTranslations has run, Qt's stock button texts and Qt's own file
 * dialog appear in Chinese. The first test installs the translations twice and looks at a button
 * box and at the labels of a non-native QFileDialog. The second fills a temporary folder with a
 * copy of the template database, a small text file and a subfolder. It opens the dialog that
 * NewFileDialog builds from a FileRequest and waits until the model lists all three rows. It then
 * checks the size, type and date columns and keeps a screenshot.
 */
#include <gtest/gtest.h>

#include <QAbstractProxyModel>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>

#include <QDir>
#include <QRegularExpression>
#include <QTest>
#include <QTreeView>

#include "core/base/FileChooser.h"
#include "gui/shell/AccountCoverDialogs.h"
#include "gui/shell/GuiServices.h"
#include "gui/shell/QtTranslations.h"
#include "support/core/TestDatabase.h"
#include "support/core/TestSupport.h"
#include "support/gui/GuiTestSupport.h"

// Qt's standard buttons and dialogs speak the program's language.
TEST(QtTranslations, StandardButtonsAndFileDialogsSpeakChinese) {
  ASSERT_TRUE(InstallQtTranslations()) << "package qt6-translations-l10n missing";
  EXPECT_TRUE(InstallQtTranslations());  // a second call changes nothing

  QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Save);
  EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
  EXPECT_EQ(box.button(QDialogButtonBox::Save)->text(), QStringLiteral("保存"));

  QFileDialog dialog;
  // Forces the widget-based dialog, so its QLabel children exist and can be searched for Chinese
  // text.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  bool chineseLabel = false;
  for (const QLabel* label : dialog.findChildren<QLabel*>())
    chineseLabel = chineseLabel || label->text().contains(QStringLiteral("文件"));
  EXPECT_TRUE(chineseLabel);
}

// The file dialog the program shows is Qt's own, and its columns speak Chinese too: sizes, file
// types, folders and dates (Qt writes them in the desktop's locale: "14 Dec", "bytes", "Folder").
TEST(QtTranslations, TheProgramsFileDialogShowsItsColumnsInChinese) {
  ASSERT_TRUE(InstallQtTranslations());
  TempFolder folder;
  ASSERT_TRUE(QFile::copy(TestDatabase::TemplatePath(), folder.File("默认账套20240301.MDB")));
  ASSERT_TRUE(WriteFileBytes(folder.File("说明.txt"), "几个字节"));
  ASSERT_TRUE(QDir().mkpath(folder.File("旧备份")));
  FileRequest request;
  request.caption = "选择账套";
  request.folder = folder.Path();
  request.filters = DatabaseFileFilters();
  request.filters.removeFirst();  // all files: every kind of row in one picture
  const std::unique_ptr<QFileDialog> dialog = NewFileDialog(request);
  EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
  dialog->resize(720, 420);
  dialog->show();
  // proxyModel returns null when no proxy was installed, so this asserts that NewFileDialog sets
  // one; every lookup below goes through it.
  QAbstractItemModel* model = dialog->proxyModel();
  ASSERT_NE(model, nullptr);
  const QTreeView* details = dialog->findChild<QTreeView*>("treeView");
  ASSERT_NE(details, nullptr);
  // Searches only the top level under the tree view's root for an exact display-text match, and
  // gives an invalid index while the folder is still unlisted.
  const auto rowOf = [&](const QString& name) {
    const QModelIndex first = model->index(0, 0, details->rootIndex());
    const QModelIndexList found = first.isValid() ? model->match(first, Qt::DisplayRole, name, 1, Qt::MatchExactly)
                                                  : QModelIndexList();
    return found.isEmpty() ? QModelIndex() : found.first();
  };
  // The file system model lists the folder asynchronously, so the test polls for up to 10 seconds
  // until all three names are present.
  QTRY_VERIFY_WITH_TIMEOUT(rowOf("默认账套20240301.MDB").isValid() && rowOf("说明.txt").isValid() && rowOf("旧备份").isValid(),
                           10000);
  const auto cell = [&](const QString& name, int column) {
    const QModelIndex row = rowOf(name);
    return model->data(row.sibling(row.row(), column)).toString();
  };
  // Column 1 is the size: the four CJK characters take 3 UTF-8 bytes each, 4 × 3 = 12 bytes.
  EXPECT_EQ(cell("说明.txt", 1), "12 字节");
  EXPECT_TRUE(cell("默认账套20240301.MDB", 1).endsWith(" kB")) << cell("默认账套20240301.MDB", 1).toStdString();
  EXPECT_EQ(cell("旧备份", 2), "文件夹");
  // A folder has no size, only the type "文件夹" in column 2.
  EXPECT_EQ(cell("旧备份", 1), "");
  for (const QString& name : {QString("默认账套20240301.MDB"), QString("说明.txt"), QString("旧备份")}) {
    const QString date = cell(name, 3);
    // Column 3 must read like "2024/3/1 09:30", year first, rather than the desktop's day-month
    // form.
    EXPECT_TRUE(QRegularExpression("^\\d{4}/\\d{1,2}/\\d{1,2} \\d{2}:\\d{2}$").match(date).hasMatch()) << date.toStdString();
    // The file types are named in Chinese where the system knows them ("纯文本文档").
    EXPECT_FALSE(cell(name, 2).contains(QRegularExpression("^[A-Za-z ]+$"))) << cell(name, 2).toStdString();
  }
  // Lets pending paint and model events run so the screenshot shows the filled list.
  QApplication::processEvents();
  KeepScreenshot(dialog.get(), "FileDialog_ChooseSet.png");
}
