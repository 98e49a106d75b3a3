#pragma once
// What the GUI puts behind the core's seams: real message boxes, the file dialog, and an
// application object that stops exceptions at the event loop.

#include <QApplication>
#include <QString>
#include <memory>

struct FileRequest;
class QComboBox;
class QFileDialog;
class QWidget;

// Installs the message-box handler that shows real boxes (captions "信息", "警告", "错误", "确认").
void InstallGuiMessageHandler();
// Installs the file chooser that shows the file dialog (core/base/FileChooser.h).
void InstallGuiFileChooser();
// The file dialog the chooser shows for a request: Qt's own dialog (never the desktop's, which may
// not speak Chinese), with its size, type and date columns in Chinese.
std::unique_ptr<QFileDialog> NewFileDialog(const FileRequest& request);

class VarloApplication : public QApplication {
 public:
  VarloApplication(int& argc, char** argv);
  // An exception that escapes an event handler is shown as an error instead of ending the program.
  bool notify(QObject* receiver, QEvent* event) override;
};

// A modal text input: caption, prompt, an edit holding Value (all selected, at most 255
// characters, "*" for every character when Masked), "确定" and "取消". True and the edited value on
// OK; false and Value unchanged otherwise.
bool InputQueryEx(const QString& caption, const QString& prompt, QString& value, bool masked);

// A folder chooser titled Caption, starting at Root (the home folder when empty). On a choice the
// folder with a trailing "/" and true; on cancel an empty folder and false.
bool BrowseForFolder(QWidget* owner, const QString& caption, const QString& root, QString& folder);

// Widens the drop-down list of a combo box to fit its longest item: 25 + width of "0" in the combo's
// font times the item's length in cells (a wide character counts twice).
// Returns the longest item's width in character cells.
int SetComboDropWidth(QComboBox* combo);
