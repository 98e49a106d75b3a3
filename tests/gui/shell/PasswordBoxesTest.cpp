// Every password box of the program shows a "*" per character typed, also under the application's
// style sheet (whose style would draw its own "●").

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <memory>

#include "core/base/Common.h"
#include "gui/shell/AccountCoverDialogs.h"
#include "gui/shell/EditPass.h"
#include "gui/shell/GuiServices.h"
#include "gui/shell/Login.h"
#include "support/core/TestDatabase.h"
#include "support/gui/GuiTestSupport.h"

namespace {

// The application's style sheet for the lifetime of a test: one that styles line edits, as the
// program's skin does.
class AppStyleSheet {
 public:
  AppStyleSheet() : saved_(qApp->styleSheet()) {
    qApp->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #9DB8DE; } QDialog { background: #EEF2F8; }"));
  }
  ~AppStyleSheet() { qApp->setStyleSheet(saved_); }

 private:
  QString saved_;
};

// What a box shows once the user typed "secret" into it in its shown dialog.
QString TypedSecret(QWidget* dialog, const char* box) {
  auto* edit = dialog->findChild<QLineEdit*>(box);
  if (!edit) return QStringLiteral("no box ") + box;
  dialog->show();
  QApplication::processEvents();
  edit->setFocus();
  edit->clear();
  QTest::keyClicks(edit, "secret");
  return edit->text() == "secret" ? edit->displayText() : QStringLiteral("typed ") + edit->text();
}

}  // namespace

TEST(PasswordBoxes, EveryPasswordBoxShowsAStarPerCharacter) {
  TempFolder dir;
  InitAppPaths(dir.Path());
  QDir().mkpath(DataFolder());
  TestDatabase db;
  TestDatabase::SignIn(1, 0);
  AccountCoverList list;
  AppStyleSheet sheet;

  struct Case {
    const char* what;
    const char* box;
    std::function<std::unique_ptr<QDialog>()> make;
  };
  const Case cases[] = {
      {"sign-in", "Edt_Pass", [&] { return std::make_unique<TFm_Login>(list); }},
      {"new account set", "Edt_PassWord", [&] { return std::make_unique<TFm_CreateAccountCover>(list); }},
      {"new account set, confirmed", "Edt_ConfirmPass", [&] { return std::make_unique<TFm_CreateAccountCover>(list); }},
      {"password change", "Edt_NewPass", [] { return std::make_unique<TFm_EditPass>(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::unique_ptr<QDialog> dialog = c.make();
    EXPECT_EQ(TypedSecret(dialog.get(), c.box), "******");
  }

  // The masked input dialog.
  QString shown;
  QString value;
  WhenModalShown([&](QWidget* dialog) {
    shown = TypedSecret(dialog, "Edt_Value");
    static_cast<QDialog*>(dialog)->accept();
  });
  EXPECT_TRUE(InputQueryEx("口令", "请输入口令", value, true));
  EXPECT_EQ(shown, "******");
  EXPECT_EQ(value, "secret");
}
