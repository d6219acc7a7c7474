#pragma once

#include <QString>
#include <QStringList>

// Where the program keeps its own files: the configuration, the default
// database, reports of defects. Chosen by "--home DIR", else $CHENGHENG_HOME,
// else ~/.local/share/chengheng.
namespace ZqPaths {

// Picks the data folder from the command line and the environment, creates
// it and answers it.
QString InitDataFolder(const QStringList &arguments);
QString DataFolder();
void SetDataFolder(const QString &dir);
// The default embedded database in the data folder.
QString DefaultDatabasePath();
QString DefaultConnectionString();
inline const QString DefaultBaseName = QStringLiteral("zqbase");

} // namespace ZqPaths
