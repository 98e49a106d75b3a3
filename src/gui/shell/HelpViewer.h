#pragma once
// The user's guide shown inside the program, for desktops that cannot open a local page (no
// xdg-open, no browser). A window of its own, not modal, so the guide stays open beside the work.

#include <QWidget>

class QTextBrowser;

class TFm_Help : public QWidget {
  Q_OBJECT
 public:
  explicit TFm_Help(QWidget* parent = nullptr);
  // Shows the page; false when it cannot be read.
  bool Open(const QString& file);
  QTextBrowser* Browser() const { return browser_; }

 private:
  QTextBrowser* browser_;
};

// Shows the page in the one help window, made on first use as a window of its own that closes
// with the owner, and brings it to the front; false when the page cannot be read.
bool ShowHelpWindow(QWidget* owner, const QString& file);

// Opens a help page that lies beside the program (the user's guide, the report designer's guide):
// with the desktop's browser, else in the help window; a missing or unreadable page is said.
void OpenHelpPage(QWidget* owner, const QString& file);
