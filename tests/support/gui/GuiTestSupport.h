#pragma once
// Helpers for window tests.

#include <QString>
#include <functional>

class QWidget;

// Saves a picture of the widget as it is drawn now (offscreen), for looking at by hand.
bool SaveScreenshot(QWidget* widget, const QString& fileName);

// Runs the action as soon as the next modal dialog's event loop is running (for answering dialogs
// that a command opens).
void WhenModalShown(std::function<void(QWidget*)> action);
