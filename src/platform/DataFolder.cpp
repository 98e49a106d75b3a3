#include "platform/DataFolder.h"

#include <QDir>
#include <QStandardPaths>

QString StandardDataFolder() {
  const QString home = qEnvironmentVariable("VARLO_HOME").trimmed();
  if (!home.isEmpty()) return QDir::cleanPath(QDir(home).absolutePath());
  // Named here rather than through the application's names: the updater has others.
  const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  return data.isEmpty() ? QString() : QDir::cleanPath(data + QStringLiteral("/DREVAN/VARLO"));
}
