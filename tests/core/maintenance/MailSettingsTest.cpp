// The mail settings row: created on the first save, updated later, the password kept out of it.

#include <gtest/gtest.h>

#include <QFile>

#include "core/base/Common.h"
#include "core/maintenance/MailSettings.h"
#include "core/shell/MailPasswordStore.h"
#include "support/core/TestDatabase.h"
#include "support/core/TestSupport.h"

TEST(MailSettings, SavedRowHoldsNoPasswordAndAKeptOneServesOnlyItsServer) {
  TestDatabase db;
  TempFolder data;
  InitAppPaths(data.Path());
  bool kept = true;
  TMailSettings s = LoadMailSettings(&kept);
  EXPECT_EQ(s.setId, 0);
  EXPECT_FALSE(kept);
  EXPECT_EQ(db.Count("DBUpSet"), 0);

  s.mailAddress = "sales@example.com";
  s.mailServer = "Smtp.example.com";
  s.mailUser = "sales";
  s.receiveMailAddress = "boss@example.com";
  SaveMailSettings(s, QString("pw-1"));
  EXPECT_GT(s.setId, 0);
  EXPECT_EQ(db.Count("DBUpSet"), 1);
  const QString row = "SELECT MailServer || '|' || MailUser || '|' || MailAddress || '|' || ReceiveMailAddress || '|' "
                      "|| MailPass FROM DBUpSet";
  EXPECT_EQ(db.Scalar(row).toString(), "Smtp.example.com|sales|sales@example.com|boss@example.com|");
  EXPECT_EQ(StoredMailPassword("Smtp.example.com", "sales"), "pw-1");
  s = LoadMailSettings(&kept);
  EXPECT_TRUE(kept);

  // Without a typed password the kept one stays, but only for the same server and user.
  s.receiveMailAddress = "audit@example.com";
  SaveMailSettings(s, std::nullopt);
  EXPECT_EQ(StoredMailPassword("Smtp.example.com", "sales"), "pw-1");
  for (const auto& [server, user] : {std::pair<QString, QString>{"evil.example.org", "sales"}, {"Smtp.example.com", "x"}}) {
    TMailSettings changed = s;
    changed.mailServer = server;
    changed.mailUser = user;
    changed.receiveMailAddress = "thief@example.org";
    EXPECT_EQ(RefusalText([&] { SaveMailSettings(changed, std::nullopt); }), RetypeMailPasswordMessage);
    EXPECT_EQ(db.Scalar(row).toString(), "Smtp.example.com|sales|sales@example.com|audit@example.com|");
  }
  // Typed again, it follows the new server and the old one gets nothing.
  s.mailServer = "mail.example.org";
  SaveMailSettings(s, QString("pw-2"));
  EXPECT_EQ(StoredMailPassword("mail.example.org", "sales"), "pw-2");
  EXPECT_EQ(StoredMailPassword("Smtp.example.com", "sales"), "");

  // A password an older program left in the row (after connect) moves to the store at the save.
  StoreMailPassword("mail.example.org", "sales", "");
  db.Exec("UPDATE DBUpSet SET MailPass = 'old-pw'");
  s = LoadMailSettings(&kept);
  EXPECT_TRUE(kept);
  SaveMailSettings(s, std::nullopt);
  EXPECT_EQ(db.Scalar("SELECT MailPass FROM DBUpSet").toString(), "");
  EXPECT_EQ(StoredMailPassword("mail.example.org", "sales"), "old-pw");
  QFile store(MailPasswordFileName());
  ASSERT_TRUE(store.open(QIODevice::ReadOnly));
  EXPECT_TRUE(store.readAll().contains("old-pw"));
}

TEST(MailSettings, SenderAddressSuggestsTheServer) {
  const struct {
    const char* address;
    const char* server;
    const char* expected;
  } cases[] = {
      {"sales@example.com", "", "Smtp.example.com"},
      {" sales@example.com ", "  ", "Smtp.example.com"},
      {"sales@example.com", "mail.example.org", "mail.example.org"},
      {"abc", "", ""},
      {"", "", ""},
      {"a@b@c.com", "", "Smtp.b@c.com"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ServerForSender(QString::fromUtf8(c.address), QString::fromUtf8(c.server)), QString::fromUtf8(c.expected))
        << c.address << " / " << c.server;
}
