#pragma once
// Helpers for window tests.

#include <QDialog>
#include <QString>
#include <functional>

#include "gui/controls/ShowRegistry.h"

class QImage;
class QWidget;

// Saves a picture of the widget as it is drawn now (offscreen), for looking at by hand.
bool SaveScreenshot(QWidget* widget, const QString& fileName);

// Keeps a picture of the widget under the name in the folder VARLO_SCREENSHOT_DIR names, for
// looking at by hand; does nothing when the variable is not set.
void KeepScreenshot(QWidget* widget, const QString& name);
// The same for a picture drawn otherwise (a printed page).
void KeepImage(const QImage& image, const QString& name);

// Runs the action as soon as the next modal dialog's event loop is running (for answering dialogs
// that a command opens).
void WhenModalShown(std::function<void(QWidget*)> action);

// Runs the command; when the modal dialog it opens is a Dialog, the action gets it. A dialog still
// open after the action is rejected. False when no Dialog opened.
template <typename Dialog, typename Command, typename Action>
bool WithModal(Command&& command, Action&& action) {
  bool opened = false;
  WhenModalShown([&](QWidget* modal) {
    auto* dialog = qobject_cast<Dialog*>(modal);
    opened = dialog != nullptr;
    if (dialog) action(*dialog);
    if (auto* box = qobject_cast<QDialog*>(modal); box && box->isVisible()) box->reject();
  });
  command();
  return opened;
}

// Puts the registry of show procedures back as it was when the scope began (tests that register
// stand-in dialogs or remove real ones).
class ShowRegistryScope {
 public:
  ShowRegistryScope() : saved_(ShowRegistry::Instance().SaveState()) {}
  ~ShowRegistryScope() { ShowRegistry::Instance().RestoreState(saved_); }
  ShowRegistryScope(const ShowRegistryScope&) = delete;
  ShowRegistryScope& operator=(const ShowRegistryScope&) = delete;

 private:
  ShowRegistry::State saved_;
};
