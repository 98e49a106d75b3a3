/*
 * Runs a three-page update wizard on a QStackedWidget, driving an UpdateClient and reacting to its
 * signals. btn_nextClick acts by page: page 0 requests the list, page 1 downloads the files when
 * HasUpdates finds any, and page 2 starts the updater and ends the program. Each request disables
 * 下一步, and the list request also holds a wait cursor. EndWork restores both and emits WorkEnded
 * when the list or the downloads end, whether they succeed or fail. files_ carries the parsed list
 * from page 0 to the downloads.
 */
#include "gui/maintenance/OnlineUpdate.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/base/Common.h"
#include "core/base/IniKeys.h"
#include "core/base/MessageService.h"
#include "core/controls/MemoryGridModel.h"
#include "core/maintenance/UpdateClient.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/SetupGrid.h"
#include "gui/maintenance/MaintenanceRights.h"
#include "platform/Launcher.h"

namespace {

// A function-local static: one hook is shared by every wizard, and while it is empty EndProgram
// falls back to QCoreApplication::exit.
std::function<void()>& EndProgramHandler() {
  static std::function<void()> handler;
  return handler;
}

void EndProgram() {
  if (EndProgramHandler()) EndProgramHandler()();
  // Leaves every event loop at once: the main window's close handling (exit question, backup
  // copies) does not run, as the updater waits for the program to end.
  else QCoreApplication::exit(0);
}

QLabel* BlueText(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QPalette palette = label->palette();
  // The label is coloured through its palette with pure blue (0, 0, 255) and wraps long lines.
  palette.setColor(QPalette::WindowText, QColor(0, 0, 255));
  label->setPalette(palette);
  label->setWordWrap(true);
  return label;
}

QLabel* Heading(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  return label;
}

QPushButton* Button(const QString& text, const char* name, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QLatin1String(name));
  // Turning autoDefault off keeps Enter from pressing whichever button last had focus.
  button->setAutoDefault(false);
  return button;
}

}  // namespace

void ShowOnlineUpdate() {
  if (!MaintenanceCommandAllowed(QStringLiteral("N14"))) return;
  TFm_OnlineUpdate dialog(QApplication::activeWindow());
  dialog.exec();
}

// Storing an empty function makes EndProgram's test fail, which restores the exit call.
void TFm_OnlineUpdate::SetEndProgram(std::function<void()> endProgram) { EndProgramHandler() = std::move(endProgram); }

TFm_OnlineUpdate::TFm_OnlineUpdate(QWidget* parent) : QDialog(parent), client_(new UpdateClient(this)) {
  setObjectName(QStringLiteral("Fm_OnlineUpdate"));
  setWindowTitle(QStringLiteral("在线升级"));
  resize(560, 400);

  NB_step = new QStackedWidget(this);
  NB_step->setObjectName(QStringLiteral("NB_step"));

  auto* step1 = new QWidget(NB_step);
  step1->setObjectName(QStringLiteral("Step1"));
  auto* step1Layout = new QVBoxLayout(step1);
  step1Layout->addWidget(Heading(QStringLiteral("欢迎使用Kestrin软件在线升级功能："), step1));
  step1Layout->addWidget(BlueText(QStringLiteral("    使用本功能,可将您的软件升级到最新版本,软件新版本会\n"
                                                 "修正已发现的问题并增加新的功能。\n"
                                                 "    请点击\"下一步\"按钮,获取升级文件列表。"),
                                  step1));
  LblGetList = new QLabel(QStringLiteral("正在获取文件列表,请稍候......"), step1);
  LblGetList->setObjectName(QStringLiteral("LblGetList"));
  // The label stays hidden until GetFileList sends the request; ListReceived hides it again.
  LblGetList->hide();
  step1Layout->addWidget(LblGetList);
  step1Layout->addStretch();
  NB_step->addWidget(step1);

  auto* step2 = new QWidget(NB_step);
  step2->setObjectName(QStringLiteral("Step2"));
  auto* step2Layout = new QVBoxLayout(step2);
  step2Layout->addWidget(Heading(QStringLiteral("升级文件列表："), step2));
  dxMFileList = new MemoryGridModel({QStringLiteral("FileName"), QStringLiteral("Description"),
                                     QStringLiteral("UpdateDate"), QStringLiteral("DownAddress"),
                                     QStringLiteral("Status"), QStringLiteral("IsUpdate"),
                                     QStringLiteral("UpdateName")},
                                    this);
  dxMFileList->setObjectName(QStringLiteral("dxMFileList"));
  // RecId numbers the records, and the grid's 序号 column reads it.
  dxMFileList->SetRowNumberField(QStringLiteral("RecId"));
  grid_ = new DataGrid(step2);
  grid_->setObjectName(QStringLiteral("dxDBGrid1"));
  // The columns come first: a grid given a model without them would show every field.
  grid_->AddColumn(QStringLiteral("RecId"), QStringLiteral("序号"), 40, GridColumnKind::Number);
  grid_->AddColumn(QStringLiteral("FileName"), QStringLiteral("文件名"), 120);
  grid_->AddColumn(QStringLiteral("Description"), QStringLiteral("描述"), 180);
  grid_->AddColumn(QStringLiteral("UpdateDate"), QStringLiteral("更新时间"), 90);
  // The grid shows UpdateName, the text made from IsUpdate in ShowFileList, rather than the raw
  // value.
  grid_->AddColumn(QStringLiteral("UpdateName"), QStringLiteral("是否更新"), 70);
  grid_->SetModel(dxMFileList);
  SetupGrid(grid_);
  step2Layout->addWidget(grid_, 1);
  LblDownTip = new QLabel(QStringLiteral("下载进度："), step2);
  LblDownTip->setObjectName(QStringLiteral("LblDownTip"));
  step2Layout->addWidget(LblDownTip);
  PB_Down = new QProgressBar(step2);
  PB_Down->setObjectName(QStringLiteral("PB_Down"));
  // This 0–100 range holds only until the first Progress signal sets a kilobyte range.
  PB_Down->setRange(0, 100);
  PB_Down->setValue(0);
  step2Layout->addWidget(PB_Down);
  NB_step->addWidget(step2);

  auto* step3 = new QWidget(NB_step);
  step3->setObjectName(QStringLiteral("Step3"));
  auto* step3Layout = new QVBoxLayout(step3);
  step3Layout->addWidget(Heading(QStringLiteral("下载更新完成"), step3));
  step3Layout->addWidget(BlueText(QStringLiteral("    软件新版本下载完成,要想使用升级后的软件,需要重新\n"
                                                 "启动本软件,请点击\"完成\"按钮重新启动。"),
                                  step3));
  step3Layout->addStretch();
  NB_step->addWidget(step3);
  NB_step->setCurrentIndex(0);

  // "上一步", "升级日志" and "代理设置" are part of the form but hidden and do nothing.
  auto* btn_log = Button(QStringLiteral("升级日志"), "btn_log", this);
  auto* btn_proxy = Button(QStringLiteral("代理设置"), "btn_proxy", this);
  auto* btn_prior = Button(QStringLiteral("上一步"), "btn_prior", this);
  // Hidden and never connected, these three keep only their place in the button row.
  for (QPushButton* inert : {btn_log, btn_proxy, btn_prior}) inert->hide();
  btn_next = Button(QStringLiteral("下一步"), "btn_next", this);
  auto* btn_close = Button(QStringLiteral("关闭"), "btn_close", this);
  connect(btn_next, &QPushButton::clicked, this, &TFm_OnlineUpdate::btn_nextClick);
  // Closing goes through the reject override, which aborts the client.
  connect(btn_close, &QPushButton::clicked, this, &TFm_OnlineUpdate::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btn_log);
  buttons->addWidget(btn_proxy);
  buttons->addStretch();
  buttons->addWidget(btn_prior);
  buttons->addWidget(btn_next);
  buttons->addWidget(btn_close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(NB_step, 1);
  layout->addLayout(buttons);

  connect(client_, &UpdateClient::ListReceived, this, &TFm_OnlineUpdate::ListReceived);
  connect(client_, &UpdateClient::ListFailed, this, &TFm_OnlineUpdate::ListFailed);
  connect(client_, &UpdateClient::FileStarted, this, [this](const QString& name) {
    LblDownTip->setText(QStringLiteral("下载进度:正在下载文件:") + name + QStringLiteral("..."));
  });
  connect(client_, &UpdateClient::Progress, this, [this](qint64 received, qint64 total) {
    // The gauge counts in kilobytes so that files beyond 2 GB fit its int range.
    PB_Down->setMaximum(total > 0 ? static_cast<int>(total / 1024) + 1 : 100);
    PB_Down->setValue(total > 0 ? static_cast<int>(received / 1024) : 0);
  });
  connect(client_, &UpdateClient::FileFinished, this, [this](const QString& name) {
    LblDownTip->setText(QStringLiteral("文件:") + name + QStringLiteral("下载完成"));
  });
  connect(client_, &UpdateClient::DownloadsFinished, this, &TFm_OnlineUpdate::DownloadsFinished);
  connect(client_, &UpdateClient::DownloadFailed, this, &TFm_OnlineUpdate::DownloadFailed);
}

TFm_OnlineUpdate::~TFm_OnlineUpdate() = default;

int TFm_OnlineUpdate::CurrentStep() const { return NB_step->currentIndex(); }

void TFm_OnlineUpdate::reject() {
  // Closing ends a running transfer; what was saved before stays until the next download.
  client_->Abort();
  // Dropping the wait cursor here restores the normal cursor if the wizard is closed in the middle
  // of the list request.
  waitCursor_.reset();
  QDialog::reject();
}

void TFm_OnlineUpdate::btn_nextClick() {
  // Clicks are ignored while the client is busy or the button is disabled. The same holds when
  // btn_nextClick is called directly rather than through a click.
  if (client_->IsBusy() || !btn_next->isEnabled()) return;
  switch (CurrentStep()) {
    case 0:
      GetFileList();
      break;
    case 1:
      // With nothing to update, the wizard stays on page 1 and only the message is shown.
      if (!HasUpdates(files_)) {
        ShowInfo(QStringLiteral("没有可用的更新,点击关闭按钮退出在线升级!"));
        return;
      }
      DownloadFiles();
      break;
    // Page 2 is the only other index the stack holds.
    default:
      StartUpdater();
      break;
  }
}

void TFm_OnlineUpdate::EndWork() {
  // Every end of work passes through here, so 下一步 is always re-enabled after the list or the
  // downloads, whatever their outcome.
  waitCursor_.reset();
  btn_next->setEnabled(true);
  emit WorkEnded();
}

// ---- Step1: the list ----

void TFm_OnlineUpdate::GetFileList() {
  // No service is built in: without one configured there is nothing to ask, and no network fault.
  const QString service = IniRead(IniKeys::UpdateServiceURL).trimmed();
  if (service.isEmpty()) {
    ShowInfo(QString::fromUtf8(NoUpdateServiceMessage));
    return;
  }
  // Files put anywhere else would never be read by the program, and the update would look done.
  if (!IsDirWritable(UpdateProgramFolder())) {
    ShowInfo(QStringLiteral("程序目录不可写,无法在线升级!"));
    return;
  }
  LblGetList->show();
  btn_next->setEnabled(false);
  waitCursor_.emplace();
  // Nothing after this line waits: the answer arrives later as ListReceived or ListFailed.
  client_->RequestList(service, MachineCode());
}

void TFm_OnlineUpdate::ListFailed(const QString& reason) {
  // The reason goes only to the log; the user sees the general network message.
  qWarning().noquote() << "The update list could not be read:" << reason;
  // The cursor is restored before the message box so it is normal while the box is shown.
  waitCursor_.reset();
  ShowInfo(QStringLiteral("获取文件列表失败,请检查网络是否正常!"));
  EndWork();
}

void TFm_OnlineUpdate::ListReceived(const QString& updateList) {
  UpdateList list;
  QString error;
  if (!ParseUpdateList(updateList, UpdateProgramFolder(), &list, &error)) {
    // A list that cannot be parsed is treated like a failed fetch, so the wizard stays on page 0
    // and 下一步 is enabled again.
    ListFailed(error);
    return;
  }
  // files_ keeps the parsed list for HasUpdates and DownloadFiles on the next click.
  files_ = list.files;
  ShowFileList();
  NB_step->setCurrentIndex(1);
  LblGetList->hide();
  waitCursor_.reset();
  // Refused files are reported after the list page is already showing.
  if (!list.refused.isEmpty()) ShowInfo(RefusedFilesMessage(list.refused));
  EndWork();
}

void TFm_OnlineUpdate::ShowFileList() {
  QList<QVariantList> records;
  // An IsUpdate of 1 shows 需要更新 and any other value shows 不需更新. The Status field starts empty.
  for (const UpdateFileInfo& file : files_)
    records << QVariantList{file.fileName,
                            file.description,
                            file.updateDate.toString(QLatin1String(ShortDateFormat)),
                            file.downAddress,
                            QString(),
                            file.isUpdate,
                            file.isUpdate == 1 ? QStringLiteral("需要更新") : QStringLiteral("不需更新")};
  dxMFileList->SetRecords(records);
}

// ---- Step2: the downloads ----

void TFm_OnlineUpdate::DownloadFiles() {
  QString error;
  // The download folder is emptied first so files from an earlier download do not mix in. If
  // emptying fails, nothing is requested and 下一步 stays enabled.
  if (!ClearFolder(UpdateDownloadFolder(), &error)) {
    ShowError(error);
    return;
  }
  btn_next->setEnabled(false);
  // Grid repainting is paused during the transfer, and both DownloadsFinished and DownloadFailed
  // turn it back on.
  grid_->setUpdatesEnabled(false);
  client_->DownloadFiles(files_, UpdateDownloadFolder());
}

void TFm_OnlineUpdate::DownloadsFinished() {
  grid_->setUpdatesEnabled(true);
  // Only a finished download moves to page 2, where 下一步 becomes 完成.
  NB_step->setCurrentIndex(2);
  btn_next->setText(QStringLiteral("完成"));
  EndWork();
}

// A failure leaves the wizard on page 1 with 下一步 enabled, so the download can be tried again.
void TFm_OnlineUpdate::DownloadFailed(const QString& message) {
  grid_->setUpdatesEnabled(true);
  ShowError(message);
  EndWork();
}

// ---- Step3: the hand-over ----

void TFm_OnlineUpdate::StartUpdater() {
  const QString updater = UpdaterFile();
  // When the updater file is missing, the wizard stays on page 2 and the program keeps running.
  if (!QFileInfo(updater).isFile()) {
    ShowInfo(QStringLiteral("请确认安装目录中存在Update程序，然后手动运行！"));
    return;
  }
  // The arguments go separately: the download folder, the program folder, the program file.
  Launcher& launcher = AppLauncher();
  if (!launcher.StartProgram(updater, {UpdateDownloadFolder(), UpdateProgramFolder(), UpdateProgramFile()}))
    ShowError(QStringLiteral("无法启动升级程序: ") + launcher.LastError());
  // accept closes the wizard before EndProgram runs, and both run whether or not StartProgram
  // succeeded.
  accept();
  EndProgram();
}
