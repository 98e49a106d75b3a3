// The partner list's address-book import from vCard files and the address export wizard.

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

#include "core/controls/GridGroupModel.h"
#include "core/controls/SqlGridModel.h"
#include "core/masterdata/PartnerGroups.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/KeyTree.h"
#include "gui/controls/ListWindow.h"
#include "gui/masterdata/AddressBookImport.h"
#include "gui/masterdata/CustomerInfo.h"
#include "gui/masterdata/ExportAddress.h"
#include "support/core/TestDatabase.h"
#include "support/core/TestSupport.h"
#include "support/core/XlsxReadBack.h"
#include "support/gui/GuiTestSupport.h"


namespace {

// The write's result is not checked; only a failed open stops the helper.
void WriteFile(const QString& path, const QByteArray& data) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(data);
}

// A missing or unreadable file reads as an empty array, so the comparison fails rather than
// throwing.
QByteArray ReadFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Counts partners of every kind and group. The refusal checks compare the count before and after
// each import attempt.
int PartnerCount(const TestDatabase& db) {
  QSqlQuery q = db.Exec("SELECT COUNT(*) FROM CustomerInfo");
  q.next();
  return q.value(0).toInt();
}

// Applies any pending requery and fetches every row before reading, so the list is complete. These
// are contact names (ContactMan), not partner names.
QStringList Names(TFm_CustomerInfo& window) {
  window.List()->FlushRequery();
  window.Model()->FetchAll();
  QStringList names;
  for (int r = 0; r < window.Model()->rowCount(); ++r) names << window.Model()->Value(r, "ContactMan").toString();
  return names;
}

// QTest::mouseClick sends a real press and release to the button, found by object name.
void Click(QWidget& wizard, const char* name) {
  auto* button = wizard.findChild<QPushButton*>(name);
  ASSERT_NE(button, nullptr) << name;
  QTest::mouseClick(button, Qt::LeftButton);
}

// Gives the export list's row for a caption, or -1 if the caption is not there.
int CaptionRow(const char* caption) { return AddressExportCaptions().indexOf(QString::fromUtf8(caption)); }

// Customers in group 1 (上海): 上海百货 with a zip code that must stay text; group 2 empty.
class AddressBookWindow : public testing::Test {
 protected:
  // Group 2 starts empty, so after the import its list holds only the imported contacts. The zip
  // code 00123 keeps its leading zeros only if exported as text.
  AddressBookWindow() {
    db.Exec("INSERT INTO CustomerGroup (GroupID, ParentGroupID, GroupName, CustomerKind, GroupType) VALUES "
            "(1, 0, '上海', 2, 1), (2, 0, '北京', 2, 1)");
    db.Exec("INSERT INTO CustomerInfo (CustomerID, CustomerName, ContactMan, ZipCode, Remark, GroupID, CustomerKind, IsValid) "
            "VALUES (1, '上海百货', '张三', '00123', '老客户', 1, 2, 1), (2, '浦东超市', '李四', '200002', NULL, 1, 2, 1)");
    RegisterMasterDataWindows();
  }

  TestDatabase db;
  ShowRegistryScope scope;
  MessageRecorder messages;
  FileChooserRecorder files;
  TempFolder folder;
};

}  // namespace

TEST_F(AddressBookWindow, ImportAppendsContactsToTheGroupAndRestoresTheCursor) {
  TFm_CustomerInfo window(ckCustomer, false);
  window.show();
  // The empty group 2 is selected; imported partners are expected to join the selected group.
  window.GroupTree()->Select(2);
  QAction* import = window.Command("N_ImportWab");
  ASSERT_TRUE(import->isEnabled());
  EXPECT_EQ(import->text(), "导入vCard文件(*.vcf)");
  // The menu is optional here and used only for the screenshot.
  if (auto* menu = window.findChild<QMenu*>("PM_Import")) {
    menu->popup(window.mapToGlobal(QPoint(40, 60)));
    menu->setActiveAction(import);
    KeepScreenshot(menu, "TFm_CustomerInfo-import-menu.png");
    menu->hide();
  }

  // The first card is vCard 2.1 with a quoted-printable UTF-8 name, an ORG and two kinds of TEL;
  // the second is 3.0 with only a name and an e-mail. The assertions below expect ORG as the
  // partner name, the CELL number as the mobile phone and the WORK number as the contact phone.
  WriteFile(folder.File("contacts.vcf"),
            "BEGIN:VCARD\r\nVERSION:2.1\r\nFN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E7=8E=8B=E4=BA=94\r\n"
            "ORG:北京商场\r\nTEL;CELL:13900000005\r\nTEL;WORK;VOICE:010-5555\r\nEND:VCARD\r\n"
            "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:赵六\r\nEMAIL;TYPE=INTERNET:zl@a.cn\r\nEND:VCARD\r\n");
  // The chooser's answer is queued before the trigger; the chooser hands back this path.
  files.QueueAnswer(folder.File("contacts.vcf"));
  import->trigger();
  ASSERT_EQ(files.Requests().size(), 1u);
  EXPECT_EQ(files.Requests()[0].filters, QStringList{"vCard文件(*.vcf)"});
  EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join('|').toStdString();
  // The busy cursor set during the import must be removed again.
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(Names(window), (QStringList{"王五", "赵六"}));
  QSqlQuery q = db.Exec("SELECT CustomerName, MobilePhone, ContactPhone, CustomerKind, IsValid FROM CustomerInfo "
                        "WHERE ContactMan = '王五'");
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toString(), "北京商场");
  EXPECT_EQ(q.value(1).toString(), "13900000005");
  EXPECT_EQ(q.value(2).toString(), "010-5555");
  EXPECT_EQ(q.value(3).toInt(), ckCustomer);

  // Refusals: a .wab file, a damaged card, a cancelled dialog; nothing is inserted, the cursor is back.
  QByteArray damaged;
  for (int i = 0; i < 14; ++i) damaged += "BEGIN:VCARD\nVERSION:3.0\nFN:x\nEND:VCARD\n";
  damaged += "BEGIN:VCARD\nVERSION:3.0\nFN:broken\n";
  WriteFile(folder.File("damaged.vcf"), damaged);
  WriteFile(folder.File("BOOK.WAB"), "binary");
  const int before = PartnerCount(db);
  const struct {
    QString file;
    QString error;
  } refusals[] = {{folder.File("BOOK.WAB"), "Error loading WAB API"}, {folder.File("damaged.vcf"), "第57行"}, {"", ""}};
  for (const auto& r : refusals) {
    messages.Clear();
    files.QueueAnswer(r.file);
    import->trigger();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << r.file.toStdString();
    // The count is unchanged even for damaged.vcf, so none of its 14 complete cards are kept
    // either.
    EXPECT_EQ(PartnerCount(db), before) << r.file.toStdString();
    if (r.error.isEmpty()) {
      EXPECT_TRUE(messages.Texts().isEmpty());
    } else {
      ASSERT_EQ(messages.Texts(MsgKind::Error).size(), 1) << r.file.toStdString();
      EXPECT_TRUE(messages.Texts(MsgKind::Error).first().contains(r.error)) << messages.Texts().first().toStdString();
    }
  }

  // A kind without a group asks for one first.
  messages.Clear();
  // No related-company group exists in the fixture, so this kind's import asks for a group first.
  TFm_CustomerInfo related(ckRelatedCompany, false);
  related.Command("N_ImportWab")->trigger();
  EXPECT_EQ(messages.Texts(), QStringList{"请先添加分组！"});
}

TEST_F(AddressBookWindow, ExportWritesTheCheckedFieldsInListOrderAsText) {
  TFm_CustomerInfo window(ckCustomer, false);
  window.show();
  window.GroupTree()->Select(1);
  // Source row 1 of group 1 is 浦东超市 (ID 2). After the export the same partner must still be
  // current.
  window.Grid()->View()->setCurrentIndex(window.Grid()->GroupModel()->IndexOfSourceRow(1));
  const int current = window.CurrentPartnerID();
  ASSERT_EQ(current, 2);
  QAction* exportCommand = window.Command("TB_Export");
  ASSERT_TRUE(exportCommand->isEnabled());

  const QString file = folder.File("book.xls");  // typed by hand; written as .xlsx
  // WithModal runs the trigger and handles the dialog it opens, and returns whether a dialog of
  // that type opened.
  const bool opened = WithModal<TFm_ExportAddress>([&] { exportCommand->trigger(); }, [&](TFm_ExportAddress& wizard) {
    EXPECT_EQ(wizard.windowTitle(), "导出地址本");
    EXPECT_EQ(wizard.ProposedFileName(), "地址本.xlsx");
    // A first Next with no file name is refused, and the wizard stays on its first page.
    Click(wizard, "BtnNext");
    EXPECT_EQ(messages.Texts(), QStringList{"请先输入要导出的文件名!"});
    wizard.SetFileName(file);
    Click(wizard, "BtnNext");
    auto* list = wizard.findChild<QListWidget*>("LV_Fields");
    // The field page offers 12 captions, with 备注 last.
    ASSERT_EQ(list->count(), 12);
    EXPECT_EQ(list->item(11)->text(), "备注");
    messages.Clear();
    // Next with nothing checked is refused.
    Click(wizard, "BtnNext");
    EXPECT_EQ(messages.Texts(), QStringList{"请选择要输出的列"});
    // 备注 first, then 名称 and 邮编: the columns follow the list, not the order of checking.
    wizard.SetChecked(CaptionRow("备注"), true);
    wizard.SetChecked(CaptionRow("名称"), true);
    wizard.SetChecked(CaptionRow("邮编"), true);
    KeepScreenshot(&wizard, "TFm_ExportAddress.png");
    messages.Clear();
    Click(wizard, "BtnNext");
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
  });
  ASSERT_TRUE(opened);
  const QString written = folder.File("book.xlsx");
  // The success message names the path actually written, with the .xlsx ending.
  EXPECT_EQ(messages.Texts(), QStringList{"数据已导出到" + written});
  EXPECT_EQ(window.CurrentPartnerID(), current);

  const XlsxReadBack book = ReadXlsxBack(written);
  ASSERT_TRUE(book.ok) << book.error.toStdString();
  // A header row plus the two partners of group 1.
  ASSERT_EQ(book.rows.size(), 3);
  EXPECT_EQ(book.Text(0, 0), "名称");
  EXPECT_EQ(book.Text(0, 1), "邮编");
  EXPECT_EQ(book.Text(0, 2), "备注");
  EXPECT_EQ(book.Text(1, 0), "上海百货");
  // Values are compared as QVariant strings, so a zip code read back as a number would fail here.
  EXPECT_EQ(book.rows[1][1].value, QVariant("00123"));
  EXPECT_EQ(book.rows[2][1].value, QVariant("200002"));  // text, not a number
  EXPECT_EQ(book.Text(1, 2), "老客户");
  // Only the header cell's alignment is checked.
  EXPECT_EQ(book.rows[0][0].horizontal, "center");
  for (const auto& row : book.rows)
    for (const auto& cell : row) {
      EXPECT_EQ(cell.fontName, "宋体");
      EXPECT_EQ(cell.fontSize, 10);
    }
  // Excel stores the width of 12 characters with its cell padding.
  for (const char* column : {"A", "B", "C"}) EXPECT_NEAR(book.columnWidths.value(column), 12.0, 1.0) << column;
}

TEST_F(AddressBookWindow, AnEmptyListWritesTheHeaderOnly) {
  TFm_CustomerInfo window(ckCustomer, false);
  window.GroupTree()->Select(2);
  // The wizard is built directly on the list's model; the window is never shown. Group 2 is empty,
  // so only the header is written.
  TFm_ExportAddress wizard(*window.Model());
  wizard.SetFileName(folder.File("empty.xlsx"));
  Click(wizard, "BtnNext");
  wizard.SetChecked(CaptionRow("名称"), true);
  Click(wizard, "BtnNext");
  const XlsxReadBack book = ReadXlsxBack(folder.File("empty.xlsx"));
  ASSERT_TRUE(book.ok) << book.error.toStdString();
  ASSERT_EQ(book.rows.size(), 1);
  EXPECT_EQ(book.Text(0, 0), "名称");
}

TEST_F(AddressBookWindow, AFailedExportLeavesTheOlderFileAndShowsNoSuccess) {
  const QString file = folder.File("old.xlsx");
  WriteFile(file, "an older workbook");
  TFm_CustomerInfo window(ckCustomer, false);
  window.GroupTree()->Select(1);
  TFm_ExportAddress wizard(*window.Model());
  wizard.show();
  wizard.SetFileName(file);
  Click(wizard, "BtnNext");
  Click(wizard, "BtnSelectAll");
  // The queued Yes answers the question whether to replace the existing file.
  messages.QueueAnswer(MsgAnswer::Yes);  // replace it
  {
    // Files may not grow beyond a few bytes while the workbook is written (tests run as root, so
    // a read-only folder would not stop them).
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the test
    // process.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = old;
    // Only the soft limit is lowered, to 64 bytes; the hard limit stays as it was.
    tiny.rlim_cur = 64;
    setrlimit(RLIMIT_FSIZE, &tiny);
    Click(wizard, "BtnNext");
    // The limit and signal handler are restored before any assertion, so the test's own output is
    // not cut short.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
  }
  ASSERT_EQ(messages.Texts(MsgKind::Error).size(), 1) << messages.Texts().join('|').toStdString();
  EXPECT_TRUE(messages.Texts(MsgKind::Error).first().startsWith("Excel工作簿未能写入："));
  EXPECT_TRUE(messages.Texts(MsgKind::Information).isEmpty());
  EXPECT_TRUE(wizard.isVisible());
  // Page 1 is the field list. On failure the wizard stays there and stays open.
  EXPECT_EQ(wizard.CurrentPage(), 1);
  EXPECT_EQ(ReadFile(file), "an older workbook");
  // old.xlsx is the only file left in the folder, so no partly written file is left beside it.
  EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}
