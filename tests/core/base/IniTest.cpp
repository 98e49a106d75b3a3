#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>

#include "core/base/Common.h"
#include "core/base/IniKeys.h"
#include "support/core/TestSupport.h"

namespace {

class IniTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = IniFileName;
    IniFileName = folder_.File("Varlo.ini");
  }
  void TearDown() override { IniFileName = saved_; }

  QString ReadFile() const {
    QFile f(IniFileName);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
  }
  void WriteFile(const QString& text) const {
    QFile f(IniFileName);
    f.open(QIODevice::WriteOnly);
    f.write(text.toUtf8());
  }

  TempFolder folder_;
  QString saved_;
};

}  // namespace

TEST_F(IniTest, EveryKeyReadsItsDefaultWithoutAFile) {
  struct Expected { IniKey key; const char* value; };
  const Expected table[] = {
      {IniKeys::ExitTip, "0"}, {IniKeys::TrayOn, "0"}, {IniKeys::ProgramName, "Kestrin进销存管理软件"},
      {IniKeys::ShipmentAmount, "0"}, {IniKeys::AutoBackPath, ""}, {IniKeys::AutoBack, "0"},
      {IniKeys::BackByMail, "0"}, {IniKeys::PreAlert, "1"}, {IniKeys::BackGroundFile, ""},
      {IniKeys::BackGroundMode, ""}, {IniKeys::ShowLeftBar, "1"}, {IniKeys::ShowStyle, "1"},
      {IniKeys::DepostingListIndex, "6"}, {IniKeys::ShipmentListIndex, "6"},
      {IniKeys::OverStockAmountAlert, "0"}, {IniKeys::DisplaySubType, "0"}, {IniKeys::ShowTransInfo, "1"},
      {IniKeys::FirstAdminName, "Admin"}, {IniKeys::FirstAdminPassword, ""}, {IniKeys::AllowSQLConsole, "0"},
      {IniKeys::MailCAFile, ""},
      {IniKeys::NotAllowRepeat, "1"}, {IniKeys::GoodsNameRepeat, "1"}, {IniKeys::GoodsCodeRepeat, "1"},
      {IniKeys::SpecRepeatInEditor, "1"}, {IniKeys::SpecRepeatInSettings, "0"},
      {IniKeys::ModelRepeatInEditor, "1"}, {IniKeys::ModelRepeatInSettings, "0"},
  };
  for (const auto& e : table) EXPECT_EQ(IniRead(e.key), QString::fromUtf8(e.value)) << e.key.key;
  EXPECT_EQ(IniKeys::ProgramName.defaultValue, AppTitle.toStdString());
  EXPECT_EQ(IniRead(IniKeys::UpdateServiceURL), "");  // no update service is built in
  // Every key has one of the two sections.
  for (const auto& k : IniKeys::All())
    EXPECT_TRUE(std::string_view(k.section) == "System" || std::string_view(k.section) == "Goods") << k.key;
  EXPECT_FALSE(QFile::exists(IniFileName));  // reading never creates the file
}

TEST_F(IniTest, TruthValues) {
  struct Case { const char* text; bool fallback; bool expected; };
  const Case cases[] = {
      {"0", true, false}, {"1", false, true}, {"2", false, true}, {"-1", false, true},
      {"True", false, true}, {"false", true, false}, {"TRUE", false, true},
      {"yes", true, true}, {"yes", false, false}, {"", true, true}, {"1.5", false, false},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseIniTruth(c.text, c.fallback), c.expected) << c.text;

  // A malformed value reads as the key's own default.
  WriteFile("[System]\nPreAlert=abc\nExitTip=abc\n");
  EXPECT_TRUE(IniReadBool(IniKeys::PreAlert));
  EXPECT_FALSE(IniReadBool(IniKeys::ExitTip));
  // Each reader of SpecRepeat passes its own default.
  EXPECT_TRUE(IniReadBool(IniKeys::SpecRepeatInEditor));
  EXPECT_FALSE(IniReadBool(IniKeys::SpecRepeatInSettings));
}

TEST_F(IniTest, SwitchesAreOnOnlyWhenExactlyOne) {
  // The alert, the group bar's check mark and the SQL console take "1" alone, unlike truth values.
  const struct {
    const char* value;
    bool on;
  } cases[] = {{"1", true}, {"0", false}, {"2", false}, {"true", false}, {" 1x", false}, {"", false}};
  for (const auto& c : cases) {
    WriteFile(QStringLiteral("[System]\nAllowSQLConsole=%1\n").arg(QString::fromLatin1(c.value)));
    EXPECT_EQ(IniFlagOn(IniKeys::AllowSQLConsole), c.on) << c.value;
  }
  WriteFile("[System]\n");
  EXPECT_TRUE(IniFlagOn(IniKeys::PreAlert));  // absent: its default "1"
  EXPECT_FALSE(IniFlagOn(IniKeys::AllowSQLConsole));
}

TEST_F(IniTest, WritesKeepOtherLinesAndValuesAsTyped) {
  WriteFile("; kept comment\n[System]\nExitTip=0\nCustomKey=keep me\n\n[Other]\nx=1\n");
  IniWrite(IniKeys::ExitTip, "1");
  IniWrite(IniKeys::AutoBackPath, "/home/用户/备份 dir\\x/");
  IniWrite(IniKeys::GoodsCodeRepeat, "0");
  const QString text = ReadFile();
  EXPECT_TRUE(text.startsWith("; kept comment\n[System]\nExitTip=1\nCustomKey=keep me\nAutoBackPath="));
  EXPECT_TRUE(text.contains("[Other]\nx=1\n"));
  EXPECT_TRUE(text.contains("[Goods]\nGoodsCodeRepeat=0\n"));
  EXPECT_EQ(IniRead(IniKeys::AutoBackPath), "/home/用户/备份 dir\\x/");
  EXPECT_FALSE(IniReadBool(IniKeys::GoodsCodeRepeat));
  EXPECT_TRUE(IniReadBool(IniKeys::ExitTip));
  // Keys and sections match without regard to case, as in the Windows file.
  WriteFile("[system]\nexittip=1\n");
  EXPECT_EQ(IniRead(IniKeys::ExitTip), "1");
}

TEST_F(IniTest, WriteFailureIsSwallowed) {
  IniFileName = folder_.File("no/such/folder/Varlo.ini");
  IniWrite(IniKeys::ExitTip, "1");  // nothing thrown, nothing shown
  EXPECT_EQ(IniRead(IniKeys::ExitTip), "0");
}


TEST_F(IniTest, LinesInAnotherEncodingSurviveAWriteByteForByte) {
  // Settings carried over from an older installation: GBK text, Windows line ends, a comment.
  const QByteArray gbkShop = QByteArray::fromHex("c9cce6ea");  // "商店" in GBK: not UTF-8
  const QByteArray before = "[System]\r\nProgramName=" + gbkShop + "\r\n; " + gbkShop + "\r\nExitTip=0\r\n" +
                            "[Goods]\r\nRemark=" + gbkShop + "\r\n";
  {
    QFile f(IniFileName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(before);
  }
  IniWrite(IniKeys::ExitTip, "1");
  IniWrite(IniKeys::GoodsCodeRepeat, "0");
  QFile f(IniFileName);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray after = f.readAll();
  EXPECT_EQ(after, "[System]\r\nProgramName=" + gbkShop + "\r\n; " + gbkShop + "\r\nExitTip=1\r\n" +
                       "[Goods]\r\nRemark=" + gbkShop + "\r\nGoodsCodeRepeat=0\r\n");
  EXPECT_TRUE(IniReadBool(IniKeys::ExitTip));
  // Private to the user, like the account sets.
  EXPECT_EQ(f.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther), 0);
}

TEST_F(IniTest, RemovingAKeyKeepsTheRest) {
  WriteFile("[System]\nFirstAdminName=Admin\nFirstAdminPassword=geheim\n; note\n");
  EXPECT_TRUE(IniRemove(IniKeys::FirstAdminPassword));
  EXPECT_EQ(ReadFile(), "[System]\nFirstAdminName=Admin\n; note\n");
  EXPECT_TRUE(IniRemove(IniKeys::FirstAdminPassword));  // nothing left to remove
  EXPECT_EQ(IniRead(IniKeys::FirstAdminPassword), "");
}

TEST_F(IniTest, AChangeOnDiskIsSeenAtOnceAlsoWithTheSameSizeAndTime) {
  // The file is parsed once and kept; whatever changes it on disk is read again.
  const QDateTime old = QDateTime::currentDateTime().addDays(-1);
  auto writeAged = [&](const char* text, const QDateTime& time) {
    QFile f(IniFileName);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));  // in place: same inode
    f.resize(0);
    f.write(text);
    ASSERT_TRUE(f.setFileTime(time, QFileDevice::FileModificationTime));
  };
  writeAged("[System]\nExitTip=0\n", old);
  EXPECT_FALSE(IniReadBool(IniKeys::ExitTip));
  writeAged("[System]\nExitTip=1\n", old.addSecs(1));     // same size, another time
  EXPECT_TRUE(IniReadBool(IniKeys::ExitTip));
  writeAged("[System]\nExitTip=0\nX=1\n", old.addSecs(1));  // same time, another size
  EXPECT_FALSE(IniReadBool(IniKeys::ExitTip));
  // A file changed just now is read again until its time has settled, even when nothing else
  // tells the change apart.
  const QDateTime now = QDateTime::currentDateTime();
  writeAged("[System]\nExitTip=1\n", now);
  EXPECT_TRUE(IniReadBool(IniKeys::ExitTip));
  writeAged("[System]\nExitTip=0\n", now);
  EXPECT_FALSE(IniReadBool(IniKeys::ExitTip));
  QFile::remove(IniFileName);
  EXPECT_EQ(IniRead(IniKeys::ExitTip), "0");
  EXPECT_EQ(IniRead(IniKeys::PreAlert), "1");
}
