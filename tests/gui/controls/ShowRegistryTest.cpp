// The registry of show procedures: every procedure the windows call is registered by the part that
// builds it with the signature its callers call it with, and a name declared or registered with
// another signature is found.

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include "gui/controls/ShowRegistry.h"
#include "support/core/TestDatabase.h"
#include "support/gui/GuiTestSupport.h"

namespace {

// The names declared in the sources' <X>Procedures.h headers.
QSet<QString> DeclaredInTheSources() {
  QSet<QString> names;
  const QRegularExpression declaration(QStringLiteral(R"re(ShowProcedureName<[^;]*?>\s*\w+\s*\{\s*"([^"]+)"\s*\})re"));
  QDirIterator files(QStringLiteral(VARLO_SOURCE_DIR "/src/gui"), {QStringLiteral("*Procedures.h")}, QDir::Files,
                     QDirIterator::Subdirectories);
  while (files.hasNext()) {
    QFile file(files.next());
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    const QString text = QString::fromUtf8(file.readAll());
    for (auto match = declaration.globalMatch(text); match.hasNext();) names.insert(match.next().captured(1));
  }
  return names;
}

}  // namespace

TEST(ShowRegistry, EveryDeclaredProcedureIsRegisteredWithTheSignatureItsCallersUse) {
  TestDatabase db;
  ShowRegistryScope registry;
  RegisterEverySubsystem();

  const QSet<QString> inTheSources = DeclaredInTheSources();
  EXPECT_GT(inTheSources.size(), 50);
  const QStringList declared = ShowRegistry::DeclaredNames();
  EXPECT_EQ(QSet<QString>(declared.begin(), declared.end()), inTheSources)
      << "every declaration in a <X>Procedures.h is part of the program";
  EXPECT_EQ(ShowRegistry::Instance().SignatureProblems(), QStringList());
  EXPECT_EQ(ShowRegistry::Instance().UnregisteredDeclarations(), QStringList());
}

TEST(ShowRegistry, ANameDeclaredOrRegisteredWithAnotherSignatureIsFound) {
  ShowRegistryScope registry;
  ShowRegistry& r = ShowRegistry::Instance();
  const ShowProcedureName<void(int goodsId)> callers{"TestShowThing"};
  EXPECT_EQ(r.UnregisteredDeclarations().filter(QStringLiteral("TestShowThing")), QStringList{"TestShowThing"});

  // Registered through the callers' name: the signature is theirs, or it does not build.
  RegisterShowProcedure(callers, [](int) {});
  EXPECT_TRUE(r.SignatureProblems().filter(QStringLiteral("TestShowThing")).isEmpty());
  EXPECT_TRUE(static_cast<bool>(ShowProcedureOf(callers)));

  // Registered by name with another signature: the callers would find nothing to call.
  r.RegisterTyped(QStringLiteral("TestShowThing"), std::function<void(const QString&)>([](const QString&) {}));
  EXPECT_FALSE(static_cast<bool>(ShowProcedureOf(callers)));
  EXPECT_EQ(r.SignatureProblems().filter(QStringLiteral("TestShowThing")),
            QStringList{"TestShowThing: registered with another signature than its callers'"});

  // Registered as a command's window.
  RegisterShowProcedure(QStringLiteral("TestShowThing"), [](int) {});
  EXPECT_EQ(r.SignatureProblems().filter(QStringLiteral("TestShowThing")),
            QStringList{"TestShowThing: registered as a command's window, called with a signature"});

  // Declared a second time with another signature.
  RegisterShowProcedure(callers, [](int) {});
  const ShowProcedureName<void(qint64 goodsId)> others{"TestShowThing"};
  EXPECT_EQ(r.SignatureProblems().filter(QStringLiteral("TestShowThing")),
            QStringList{"TestShowThing: declared with two signatures"});
  Q_UNUSED(others);
  ShowRegistry::ForgetDeclaration(QStringLiteral("TestShowThing"));
}
