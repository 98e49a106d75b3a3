// The mail settings row: created on the first save, updated later, the password kept out of it.

#include <gtest/gtest.h>

#include <QFile>

#include "core/base/Common.h"
#include "core/maintenance/MailSettings.h"
#include "core/shell/MailPasswordStore.h"
#include "support/core/TestDatabase.h"

TEST(MailSettings, SavedRowHoldsNoPasswordAndAnOldOneIsMovedOut) {
  TestDatabase db;
  QString password = "unset";
  TMailSettings s = LoadMailSettings(&password);
  EXPECT_EQ(s.setId, 0);
  EXPECT_EQ(password, "");
  EXPECT_EQ(db.Count("DBUpSet"), 0);

  s.mailAddress = "sales@example.com";
  s.mailServer = "Smtp.example.com";
  s.mailUser = "sales";
  s.receiveMailAddress = "boss@example.com";
  SaveMailSettings(s, "pw-1");
  EXPECT_GT(s.setId, 0);
  EXPECT_EQ(db.Count("DBUpSet"), 1);
  EXPECT_EQ(db.Scalar("SELECT MailServer || '|' || MailUser || '|' || MailAddress || '|' || ReceiveMailAddress || '|' "
                      "|| MailPass FROM DBUpSet")
                .toString(),
            "Smtp.example.com|sales|sales@example.com|boss@example.com|");
  EXPECT_EQ(StoredMailPassword(DBPath), "pw-1");

  // A password left in the row by an older program shows, and moves out at the next save.
  db.Exec("UPDATE DBUpSet SET MailPass = 'old-pw'");
  StoreMailPassword(DBPath, "");
  s = LoadMailSettings(&password);
  EXPECT_EQ(password, "old-pw");
  s.mailUser = "sales2";
  SaveMailSettings(s, password);
  EXPECT_EQ(db.Count("DBUpSet"), 1);
  EXPECT_EQ(db.Scalar("SELECT MailUser || '|' || MailPass FROM DBUpSet").toString(), "sales2|");
  EXPECT_EQ(StoredMailPassword(DBPath), "old-pw");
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
