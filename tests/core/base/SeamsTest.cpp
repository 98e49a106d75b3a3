#include <gtest/gtest.h>

#include <stdexcept>

#include "core/base/Clock.h"
#include "core/base/CommandGuard.h"
#include "core/base/MessageService.h"
#include "core/base/Password.h"
#include "core/base/Storage.h"
#include "platform/Launcher.h"
#include "support/core/TestDatabase.h"
#include "support/core/TestSupport.h"

TEST(MessageService, CaptionsAndScriptedAnswers) {
  MessageRecorder recorder(MsgAnswer::No);
  recorder.QueueAnswer(MsgAnswer::Yes);
  ShowInfo("i");
  ShowWarning("w");
  ShowError("e");
  EXPECT_TRUE(Confirm("first"));    // scripted Yes
  EXPECT_FALSE(Confirm("second"));  // default No
  recorder.QueueAnswer(MsgAnswer::Cancel);
  EXPECT_EQ(ConfirmWithCancel("third"), MsgAnswer::Cancel);

  const auto& m = recorder.Messages();
  ASSERT_EQ(m.size(), 6u);
  EXPECT_EQ(m[0].caption, "信息");
  EXPECT_EQ(m[1].caption, "警告");
  EXPECT_EQ(m[2].caption, "错误");
  EXPECT_EQ(m[3].caption, "确认");
  EXPECT_TRUE(m[5].withCancel);
  EXPECT_EQ(recorder.Texts(MsgKind::Confirmation), (QStringList{"first", "second", "third"}));
}

TEST(MessageService, DefaultHandlerNeverAgrees) {
  // Without a handler nothing is confirmed unasked.
  EXPECT_FALSE(Confirm("delete everything?"));
}

// A box shown inside a transaction would hold the write lock while the user reads it: boxes wait
// for the outermost guard, whichever way it ends; questions are asked at once.
TEST(MessageService, BoxesRaisedInATransactionWaitForItsEnd) {
  TestDatabase db;
  QStringList seen;  // text, and "*" when a transaction was open while it was shown
  const MessageHandler previous = SetMessageHandler([&seen](const MessageRequest& request) {
    seen << request.text + (TransactionGuard::Active() ? QStringLiteral("*") : QString());
    return MsgAnswer::Yes;
  });
  {
    TransactionGuard outer;
    {
      TransactionGuard inner;
      ShowError(QStringLiteral("a"));
      ShowInfo(QStringLiteral("b"));
      inner.Rollback();
    }
    EXPECT_TRUE(seen.isEmpty());
    EXPECT_TRUE(Confirm(QStringLiteral("q")));
    EXPECT_FALSE(outer.Commit());  // the inner part failed: rolled back
  }
  EXPECT_EQ(seen, (QStringList{"q*", "a", "b"}));
  seen.clear();
  {
    TransactionGuard guard;
    ShowWarning(QStringLiteral("c"));
    guard.CommitOrThrow();
  }
  ShowInfo(QStringLiteral("d"));  // no transaction: at once
  EXPECT_EQ(seen, (QStringList{"c", "d"}));
  SetMessageHandler(previous);
}

TEST(CommandGuard, ExceptionsBecomeErrorMessages) {
  MessageRecorder recorder;
  EXPECT_TRUE(RunGuarded([] {}));
  EXPECT_FALSE(RunGuarded([] { throw VarloError("数据库无法连接!"); }));
  EXPECT_FALSE(RunGuarded([] { throw std::runtime_error("disk full"); }));
  EXPECT_FALSE(RunGuarded([] { throw 42; }));
  EXPECT_EQ(recorder.Texts(MsgKind::Error), (QStringList{"数据库无法连接!", "disk full", "发生未知错误。"}));
}

TEST(Clock, OverrideAndRestore) {
  {
    FixedClock clock(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58)));
    EXPECT_EQ(Clock::Today(), QDate(2024, 2, 29));
    EXPECT_EQ(Clock::Now().time(), QTime(23, 59, 58));
    clock.Set(QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    EXPECT_EQ(Clock::Today(), QDate(2024, 3, 1));
  }
  EXPECT_LE(qAbs(Clock::Now().secsTo(QDateTime::currentDateTime())), 5);
}

TEST(Launcher, FakeRecordsAndRestores) {
  Launcher* real = &AppLauncher();
  {
    FakeLauncher fake;
    fake.succeed = false;
    EXPECT_FALSE(AppLauncher().StartProgram("gnome-calculator", {}));
    EXPECT_FALSE(AppLauncher().OpenUrl(QUrl("https://example.invalid/")));
    EXPECT_EQ(fake.programs, QStringList{"gnome-calculator"});
    ASSERT_EQ(fake.urls.size(), 1u);
  }
  EXPECT_EQ(&AppLauncher(), real);
}

TEST(Password, HashAndVerify) {
  const QString a = HashPassword("secret");
  const QString b = HashPassword("secret");
  EXPECT_NE(a, b);  // salted
  EXPECT_FALSE(a.contains("secret"));
  EXPECT_TRUE(a.startsWith("pbkdf2-sha256$"));
  EXPECT_TRUE(VerifyPassword("secret", a));
  EXPECT_TRUE(VerifyPassword("secret", b));
  EXPECT_FALSE(VerifyPassword("Secret", a));
  EXPECT_FALSE(VerifyPassword("", a));
  // An empty password stays the empty text, and only the empty password matches it.
  EXPECT_EQ(HashPassword(""), "");
  EXPECT_TRUE(VerifyPassword("", ""));
  EXPECT_FALSE(VerifyPassword("x", ""));
  // Damaged or foreign stored texts never match.
  for (const char* stored : {"secret", "pbkdf2-sha256$x$y$z", "pbkdf2-sha256$1000$$", "md5$1$2$3"})
    EXPECT_FALSE(VerifyPassword("secret", stored)) << stored;
  // Hashes made with other iteration counts still verify.
  const int previous = SetPasswordHashIterations(2000);
  const QString c = HashPassword("中文密码");
  SetPasswordHashIterations(previous);
  EXPECT_TRUE(VerifyPassword("中文密码", c));
}
