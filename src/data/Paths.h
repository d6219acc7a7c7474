#pragma once

#include <QString>
#include <QStringList>

// Where the program keeps its own files: the configuration, the default
// database, reports of defects. Chosen by "--home DIR", else $CHENGHENG_HOME,
// else ~/.local/share/chengheng.
namespace ZqPaths {

// Picks the data folder from the command line and the environment, creates
// it owner-only and answers it.
QString InitDataFolder(const QStringList &arguments);
QString DataFolder();
// Makes dir the data folder, creating it owner-only.
void SetDataFolder(const QString &dir);
// Why the data folder may not be used (another user's, or others may write
// to it); empty when it may. Nothing is to be written in a refused folder.
QString DataFolderProblem();
// Whether the file lies directly in the data folder (false while none is chosen).
bool InDataFolder(const QString &filePath);
// The default embedded database in the data folder.
QString DefaultDatabasePath();
QString DefaultConnectionString();
inline const QString DefaultBaseName = QStringLiteral("zqbase");

} // namespace ZqPaths
