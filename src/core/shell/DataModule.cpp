#include "core/shell/DataModule.h"

#include <QDebug>

#include "core/shell/Common.h"
#include "core/shell/MessageService.h"

TDM_Main* DM_Main = nullptr;

namespace {
const QString kMainConnection = QString::fromLatin1(MainConnectionName);
}  // namespace

TDM_Main::TDM_Main(QObject* parent)
    : QObject(parent), goodFieldCustom_(new TGoodFieldCaptions(this)), changes_(new TChangeNotifier(this)) {
  if (!QSqlDatabase::contains(kMainConnection))
    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kMainConnection);
  DM_Main = this;
}

TDM_Main::~TDM_Main() {
  if (DM_Main == this) DM_Main = nullptr;
  RemoveConnection(kMainConnection);
}

QSqlDatabase TDM_Main::ADOC_NSM() const { return QSqlDatabase::database(kMainConnection, false); }

bool TDM_Main::IsConnected() const { return ADOC_NSM().isOpen(); }

QString TDM_Main::GetConnectionString() const { return DBPath; }

bool TDM_Main::OpenMain(QString* error) {
  return OpenDatabaseFile(kMainConnection, DBPath, false, error);
}

void TDM_Main::CloseMain() {
  QSqlDatabase db = ADOC_NSM();
  if (!db.isOpen()) return;
  emit ConnectionClosing();
  db.close();
  goodFieldCustom_->Clear();
}

void TDM_Main::Disconnect() { CloseMain(); }

bool TDM_Main::Connect() {
  CloseMain();
  QString error;
  bool ok = OpenMain(&error);
  if (ok) {
    try {
      ok = UpgradeDatabase();
    } catch (...) {
      error = DescribeCurrentException();
      ok = false;
    }
  }
  if (!ok) {
    if (!error.isEmpty()) qWarning().noquote() << "Connect" << DBPath << "failed:" << error;
    ShowInfo(QStringLiteral("数据库无法连接!"));
    return false;
  }
  ReopenGoodFieldCustom();
  emit ConnectionReopened();
  return true;
}

bool TDM_Main::UpgradeDatabase() {
  // The schema upgrade fills this in: its steps, in order, one transaction per step.
  return true;
}

void TDM_Main::ReopenGoodFieldCustom() { goodFieldCustom_->Reload(kMainConnection); }
