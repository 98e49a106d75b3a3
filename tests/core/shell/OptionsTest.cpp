#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "core/base/CommandGuard.h"
#include "core/base/Common.h"
#include "core/base/IniKeys.h"
#include "core/shell/Options.h"
#include "support/core/TestDatabase.h"

namespace {

// A database and a settings file of its own per test.
class OptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedIni_ = IniFileName;
    savedBackPath_ = AutoBackPath;
    IniFileName = ini_.File("Varlo.ini");
    AutoBackPath.clear();
    AmountLength = PriceLength = MoneyLength = 2;
  }
  void TearDown() override {
    IniFileName = savedIni_;
    AutoBackPath = savedBackPath_;
    AmountLength = PriceLength = MoneyLength = 2;
  }

  QString Param(const QString& name) const {
    return db_.Scalar("SELECT ParamValue FROM SysParam WHERE ParamName = ?", {name}).toString();
  }
  int ParamRows(const QString& name) const {
    return db_.Scalar("SELECT count(*) FROM SysParam WHERE ParamName = ?", {name}).toInt();
  }
  QString Decimals() const {
    return db_.Scalar("SELECT group_concat(AmountLength || ',' || PriceLength || ',' || MoneyLength, ';') "
                      "FROM DecimaLengthSet").toString();
  }
  static OptionAccess Access(bool connected, bool loggedIn, bool userOne) {
    OptionAccess a;
    a.connected = connected;
    a.loggedIn = loggedIn;
    a.userOne = userOne;
    return a;
  }
  static OptionValues Edited() {
    OptionValues v;
    v.exitTip = true;
    v.trayOn = true;
    v.programName = "我的店";
    v.autoBackPath = "/srv/backup/";
    v.backGroundFile = "/pictures/wall.jpg";
    v.backGroundMode = 2;
    v.showGain = true;
    v.amountLength = 3;
    v.priceLength = 4;
    v.moneyLength = 0;
    return v;
  }

  TempFolder ini_;
  TestDatabase db_;
  QString savedIni_;
  QString savedBackPath_;
};

}  // namespace

TEST_F(OptionsTest, AFreshInstallationShowsOnlyTheStockAlertChecked) {
  const OptionValues v = ReadOptions(Access(true, true, true));
  EXPECT_TRUE(v.preAlert);
  EXPECT_FALSE(v.exitTip || v.trayOn || v.shipmentAmount || v.autoBack || v.backByMail || v.showGain);
  EXPECT_EQ(v.programName, AppTitle);
  EXPECT_EQ(v.backGroundMode, -1);
  EXPECT_EQ(v.amountLength, 2);
  EXPECT_EQ(ParamRows("ShipmentDetailListShowGain"), 0);  // reading creates no row
}

TEST_F(OptionsTest, MalformedTruthValuesReadAsTheirDefaults) {
  IniWrite(IniKeys::ExitTip, "yes");
  IniWrite(IniKeys::PreAlert, "nein");
  IniWrite(IniKeys::TrayOn, "-1");
  IniWrite(IniKeys::AutoBack, "False");
  IniWrite(IniKeys::BackGroundMode, " 3 ");
  const OptionValues v = ReadOptions(Access(false, false, false));
  EXPECT_FALSE(v.exitTip);
  EXPECT_TRUE(v.preAlert);
  EXPECT_TRUE(v.trayOn);
  EXPECT_FALSE(v.autoBack);
  EXPECT_EQ(v.backGroundMode, 3);
  struct Mode { const char* text; int mode; };
  for (const Mode m : {Mode{"0", 0}, Mode{"4", -1}, Mode{"-1", -1}, Mode{"", -1}, Mode{"1a", -1}, Mode{"01", 1}})
    EXPECT_EQ(WallpaperModeOf(m.text), m.mode) << m.text;
}

TEST_F(OptionsTest, SignedInUserOneWritesTheFileAndTheAccountSet) {
  WriteOptions(Edited(), Access(true, true, true));
  EXPECT_EQ(IniRead(IniKeys::ExitTip), "1");
  EXPECT_EQ(IniRead(IniKeys::TrayOn), "1");
  EXPECT_EQ(IniRead(IniKeys::ShipmentAmount), "0");
  EXPECT_EQ(IniRead(IniKeys::PreAlert), "1");
  EXPECT_EQ(IniRead(IniKeys::ProgramName), "我的店");
  EXPECT_EQ(IniRead(IniKeys::AutoBackPath), "/srv/backup/");
  EXPECT_EQ(IniRead(IniKeys::BackGroundFile), "/pictures/wall.jpg");
  EXPECT_EQ(IniRead(IniKeys::BackGroundMode), "2");
  EXPECT_EQ(Param("AutoBackPath"), "/srv/backup/");
  EXPECT_EQ(AutoBackPath, "/srv/backup/");
  EXPECT_EQ(Param("ShipmentDetailListShowGain"), "1");
  EXPECT_EQ(Decimals(), "3,4,0");
  EXPECT_EQ(AmountLength, 3);
  EXPECT_EQ(PriceLength, 4);
  EXPECT_EQ(MoneyLength, 0);

  // What was written reads back.
  const OptionValues back = ReadOptions(Access(true, true, true));
  EXPECT_TRUE(back.exitTip && back.trayOn && back.showGain);
  EXPECT_EQ(back.backGroundMode, 2);
  EXPECT_EQ(back.priceLength, 4);
}

// Places inside the data folder are stored relative to it, so a copy of the folder uses its own;
// the dialog shows and uses them full.
TEST_F(OptionsTest, PlacesInsideTheDataFolderAreStoredRelative) {
  TempFolder home;
  AppPathScope scope(home.Path());
  OptionValues v = Edited();
  v.autoBackPath = home.File("Backup/");
  v.backGroundFile = home.File("Cfg/wall.jpg");
  WriteOptions(v, Access(true, true, true));
  EXPECT_EQ(Param("AutoBackPath"), "Backup/");
  EXPECT_EQ(IniRead(IniKeys::AutoBackPath), "Backup/");
  EXPECT_EQ(IniRead(IniKeys::BackGroundFile), "Cfg/wall.jpg");
  EXPECT_EQ(AutoBackPath, home.File("Backup/"));
  const OptionValues back = ReadOptions(Access(true, true, true));
  EXPECT_EQ(back.autoBackPath, home.File("Backup/"));
  EXPECT_EQ(back.backGroundFile, home.File("Cfg/wall.jpg"));
}

// A folder picked for the automatic backups is kept as picked, relative inside this data folder.
// One inside another data folder (a copy of a data folder on a USB disk, say) would be read at the
// next sign-in as the same place inside this one: it is refused with that data folder named, and
// nothing is written.
TEST_F(OptionsTest, ABackupFolderIsStoredAsPickedOrRefusedInsideAnotherDataFolder) {
  TempFolder root;
  const QString home = root.File("vh1copy");
  const QString usb = root.File("usb");
  const QString other = usb + "/vh1";
  ASSERT_TRUE(QDir().mkpath(home));
  ASSERT_TRUE(QDir().mkpath(other));
  ASSERT_TRUE(WriteFileBytes(other + "/AccountCover.DB", "a list"));
  ASSERT_TRUE(QFile::link(home, root.File("link")));
  AppPathScope scope(home + "/");
  WriteOptions(Edited(), Access(true, true, true));
  ASSERT_EQ(Param("AutoBackPath"), "/srv/backup/");
  const QByteArray iniBefore = ReadFileBytes(IniFileName);

  const struct {
    QString picked;
    QString dataFolder;  // the other data folder the message names
  } refused[] = {
      {other + "/mine/", other},
      {other + "/Backup", other},
      {other + "/", other},
      {root.File("x/DREVAN/VARLO/备份/"), root.File("x/DREVAN/VARLO")},  // another user's, not on this disk
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.picked.toStdString());
    OptionValues v = Edited();
    v.programName = "别的名字";
    v.autoBackPath = c.picked;
    try {
      WriteOptions(v, Access(true, true, true));
      ADD_FAILURE() << "stored";
    } catch (const VarloError& e) {
      EXPECT_EQ(e.Kind(), MsgKind::Information);
      EXPECT_TRUE(e.Text().contains(QDir::cleanPath(c.picked))) << e.Text().toStdString();
      EXPECT_TRUE(e.Text().contains("另一个数据文件夹\n" + c.dataFolder + "\n")) << e.Text().toStdString();
    }
    EXPECT_THROW(CheckBackupFolderPick(c.picked), VarloError);
    EXPECT_EQ(Param("AutoBackPath"), "/srv/backup/");
    EXPECT_EQ(ReadFileBytes(IniFileName), iniBefore);
    EXPECT_EQ(AutoBackPath, "/srv/backup/");
  }

  const struct {
    QString picked;
    QString stored;
    QString used;
  } kept[] = {
      {usb + "/mine/", usb + "/mine/", usb + "/mine/"},  // beside the other data folder, not in it
      {usb, usb + "/", usb + "/"},                       // above it
      {"/media/usb/Backup", "/media/usb/Backup/", "/media/usb/Backup/"},
      {home + "/mine/", "mine/", home + "/mine/"},
      {home + "/Backup/", "Backup/", home + "/Backup/"},
      {home + "/", "./", home + "/"},
      // This data folder named through a link is no other data folder.
      {root.File("link/mine/"), root.File("link/mine/"), root.File("link/mine/")},
  };
  for (const auto& c : kept) {
    SCOPED_TRACE(c.picked.toStdString());
    OptionValues v = Edited();
    v.autoBackPath = c.picked;
    ASSERT_NO_THROW(WriteOptions(v, Access(true, true, true)));
    EXPECT_EQ(Param("AutoBackPath"), c.stored);
    EXPECT_EQ(IniRead(IniKeys::AutoBackPath), c.stored);
    EXPECT_EQ(AutoBackPath, c.used);
    EXPECT_EQ(ReadOptions(Access(true, true, true)).autoBackPath, c.used);
  }
}

TEST_F(OptionsTest, WhatEachStateMayWrite) {
  struct Case {
    const char* what;
    OptionAccess access;
    bool accountSetWritten;
    bool showGainWritten;
  };
  const Case cases[] = {
      {"another signed-in user", Access(true, true, false), true, false},
      {"signed out", Access(true, false, false), false, false},
      {"disconnected", Access(false, true, true), false, false},
  };
  for (const Case& c : cases) {
    db_.Exec("DELETE FROM SysParam");
    db_.Exec("UPDATE DecimaLengthSet SET AmountLength = 2, PriceLength = 2, MoneyLength = 2");
    IniRemove(IniKeys::ExitTip);
    IniRemove(IniKeys::AutoBackPath);
    AutoBackPath.clear();
    AmountLength = 2;
    WriteOptions(Edited(), c.access);
    EXPECT_EQ(IniRead(IniKeys::ExitTip), "1") << c.what;  // the settings file always
    // The backup folder belongs to the set: chosen while it can be written, or not at all (the
    // dialog disables the box then), never taken into the ini file to vanish at the next sign-in.
    EXPECT_EQ(AutoBackPath, c.accountSetWritten ? "/srv/backup/" : "") << c.what;
    EXPECT_EQ(IniRead(IniKeys::AutoBackPath), c.accountSetWritten ? "/srv/backup/" : "") << c.what;
    EXPECT_EQ(Decimals(), c.accountSetWritten ? "3,4,0" : "2,2,2") << c.what;
    EXPECT_EQ(AmountLength, c.accountSetWritten ? 3 : 2) << c.what;
    EXPECT_EQ(ParamRows("AutoBackPath"), c.accountSetWritten ? 1 : 0) << c.what;
    EXPECT_EQ(ParamRows("ShipmentDetailListShowGain"), c.showGainWritten ? 1 : 0) << c.what;
  }
}

TEST_F(OptionsTest, BadDecimalsOrAFailingDatabaseWriteNothing) {
  OptionValues bad = Edited();
  bad.priceLength = 9;
  EXPECT_THROW(WriteOptions(bad, Access(true, true, true)), VarloError);
  EXPECT_FALSE(QFile::exists(IniFileName));
  EXPECT_EQ(Decimals(), "2,2,2");
  EXPECT_EQ(ParamRows("AutoBackPath"), 0);
  EXPECT_EQ(AutoBackPath, "");

  // The account set refuses the write: neither it nor the settings file changes.
  db_.Exec("CREATE TRIGGER NoDecimals BEFORE UPDATE ON DecimaLengthSet BEGIN SELECT RAISE(ABORT, 'no'); END");
  EXPECT_THROW(WriteOptions(Edited(), Access(true, true, true)), DbError);
  EXPECT_FALSE(QFile::exists(IniFileName));
  EXPECT_EQ(ParamRows("AutoBackPath"), 0);
  EXPECT_EQ(AmountLength, 2);
}

TEST_F(OptionsTest, RemovingTheWallpaperIsWrittenAtOnce) {
  IniWrite(IniKeys::BackGroundFile, "/pictures/wall.jpg");
  IniWrite(IniKeys::BackGroundMode, "1");
  ClearWallpaperSettings();
  EXPECT_EQ(IniRead(IniKeys::BackGroundFile), "");
  EXPECT_EQ(IniRead(IniKeys::BackGroundMode), "-1");
}
