#pragma once
// The About box: the program's icon, title and short version.

#include <QDialog>

// Creates the About box, shows it modally and frees it; when one is already open it is only
// brought to the front (the tray's "关于(&A)" can be used while it is open).
void ShowAbout();

class TFm_About : public QDialog {
  Q_OBJECT
 public:
  explicit TFm_About(QWidget* parent = nullptr);
};
