/*
 * Shows help pages. OpenHelpPage checks that the file exists and tries the desktop through
 * AppLauncher. If that fails, it falls back to ShowHelpWindow, which keeps one TFm_Help window in
 * a static QPointer and reuses it. TFm_Help is a top-level window freed on close; its browser
 * follows local links itself and hands other links to the desktop.
 */
#include "gui/shell/HelpViewer.h"

#include <QFileInfo>
#include <QPointer>
#include <QUrl>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "core/base/Common.h"
#include "core/base/MessageService.h"
#include "gui/controls/AppIcons.h"
#include "platform/Launcher.h"

TFm_Help::TFm_Help(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("Fm_Help"));
  setWindowTitle(AppTitle + QStringLiteral(" - 帮助"));
  setWindowIcon(AppIcon());
  // After the window closes and is deleted, the static QPointer in ShowHelpWindow turns null, and
  // the next call builds a new window.
  setAttribute(Qt::WA_DeleteOnClose);
  resize(760, 640);

  browser_ = new QTextBrowser(this);
  browser_->setObjectName(QStringLiteral("Browser"));
  // Pages and anchors of the guide open here; a web or mail address goes to the desktop.
  browser_->setOpenLinks(false);
  connect(browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
    // Links are resolved against the current page, so "b.html#x" stays in the guide's folder.
    const QUrl url = browser_->source().resolved(link);
    if (url.isLocalFile())
      browser_->setSource(url);
    else
      AppLauncher().OpenUrl(url);
  });
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(browser_);
}

bool TFm_Help::Open(const QString& file) {
  if (!QFileInfo(file).isReadable()) return false;
  browser_->setSource(QUrl::fromLocalFile(file));
  // A page that loads but is empty counts as a failure, so the caller reports it.
  return !browser_->document()->isEmpty();
}

void OpenHelpPage(QWidget* owner, const QString& file) {
  if (!QFileInfo(file).isFile()) {
    ShowInfo(QStringLiteral("帮助文件不存在:") + file);
    return;
  }
  // A desktop without a browser for local pages still shows the page.
  if (AppLauncher().OpenUrl(QUrl::fromLocalFile(file))) return;
  if (!ShowHelpWindow(owner, file)) ShowError(QStringLiteral("无法打开帮助文件:") + file);
}

bool ShowHelpWindow(QWidget* owner, const QString& file) {
  if (!QFileInfo(file).isReadable()) return false;
  static QPointer<TFm_Help> open;
  // The owner only matters for the first window; later calls reuse it whatever owner they pass.
  if (!open) open = new TFm_Help(owner);
  if (!open->Open(file)) return false;
  open->show();
  open->raise();
  open->activateWindow();
  return true;
}
