#pragma once
// The check a maintenance show procedure makes again before its dialog opens: the same rules that
// enabled the main window's command, for the signed-in user.

#include <QString>

bool MaintenanceCommandAllowed(const QString& command);
