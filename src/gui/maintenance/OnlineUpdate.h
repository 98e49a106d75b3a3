#pragma once
// The online update wizard "在线升级": Step1 asks the update service for the list of files, Step2
// shows it and downloads the files that need updating into AppPath + "Update/", Step3 hands over
// to the updater beside the program and ends the program. The wizard only moves forward.

#include <QDialog>
#include <QList>
#include <functional>
#include <memory>
#include <optional>

#include "core/base/WaitCursor.h"
#include "core/maintenance/OnlineUpdate.h"

class DataGrid;
class MemoryGridModel;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class UpdateClient;

void ShowOnlineUpdate();

// Said at "下一步" when the settings name no update service.
inline constexpr const char* NoUpdateServiceMessage =
    "未设置在线升级服务地址,无法在线升级!\n请在Varlo.ini的[System]节中写入UpdateServiceURL=升级服务的https地址。";

class TFm_OnlineUpdate : public QDialog {
  Q_OBJECT
 public:
  explicit TFm_OnlineUpdate(QWidget* parent = nullptr);
  ~TFm_OnlineUpdate() override;

  // 0 for Step1, 1 for Step2, 2 for Step3.
  int CurrentStep() const;
  const QList<UpdateFileInfo>& Files() const { return files_; }
  UpdateClient* Client() const { return client_; }

  // "下一步" ("完成" on Step3).
  void btn_nextClick();

  // How the program ends after the hand-over (it leaves the event loop without the main window's
  // close handling); tests put their own. Empty restores it.
  static void SetEndProgram(std::function<void()> endProgram);

 signals:
  // The list request or the downloads have ended, whatever the outcome.
  void WorkEnded();

 protected:
  void reject() override;

 private:
  void GetFileList();
  void ListReceived(const QString& updateList);
  void ListFailed(const QString& reason);
  void DownloadFiles();
  void DownloadsFinished();
  void DownloadFailed(const QString& message);
  void StartUpdater();
  void ShowFileList();
  void EndWork();

  QStackedWidget* NB_step;
  QLabel* LblGetList;
  QLabel* LblDownTip;
  QProgressBar* PB_Down;
  DataGrid* grid_;
  MemoryGridModel* dxMFileList;
  QPushButton* btn_next;
  UpdateClient* client_;
  QList<UpdateFileInfo> files_;
  std::optional<WaitCursor> waitCursor_;
};
