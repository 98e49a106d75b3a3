#pragma once
// Call sites of the start-up and shutdown that later parts of the program fill in, each from its
// subsystem's Register...Windows() function. An empty hook does nothing.

#include <QString>
#include <functional>

namespace ShellHooks {

// Start-up, while the main window is created: writes the updater beside the program when it is
// missing (never replaces an existing one).
inline std::function<void()> ExtractUpdater;

// Once the main window has been shown, when the ini value PreAlert is exactly "1": starts the stock
// alert on a connection of its own to the given database file.
inline std::function<void(const QString& databaseFile)> StartForeWarnAlert;

// Shows the stock alert window with the alert's text (the main window's ShowForeWarnAlert).
inline std::function<void(const QString& text)> ShowStockForeWarnAlert;

// Shutdown, when the ini value BackByMail is on: zips the current database to Temp/ and mails it.
// Its own messages tell the user of a failure; shutdown goes on whatever happens.
inline std::function<void()> MailBackupAtShutdown;

}  // namespace ShellHooks
