/*
 * Keeps the chosen data folder and the reason it may not be used in two file-level strings.
 * InitDataFolder picks a directory from the arguments, then the environment, then the home folder,
 * and passes it to SetDataFolder, which makes the path absolute and tries to create the folder.
 * DataFolder runs that choice lazily with no arguments, so a caller that never called
 * InitDataFolder still gets the environment or home choice.
 */
#include "Paths.h"

#include "ConnectionString.h"
#include "Errors.h"
#include "SafeFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace ZqPaths {

namespace {
QString g_dataFolder;
QString g_problem;
} // namespace

QString InitDataFolder(const QStringList &arguments)
{
    QString dir;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        if (a == u"--home" && i + 1 < arguments.size()) {
            dir = arguments[i + 1];
            break;
        }
        // "--home=" is seven characters, so mid(7) keeps what follows it; an empty value after "="
        // stops the search and falls through to the environment variable.
        if (a.startsWith(u"--home="_s)) {
            dir = a.mid(7);
            break;
        }
    }
    if (dir.isEmpty())
        dir = qEnvironmentVariable("CHENGHENG_HOME");
    if (dir.isEmpty())
        dir = QDir::homePath() + u"/.local/share/chengheng"_s;
    SetDataFolder(dir);
    return g_dataFolder;
}

QString DataFolder()
{
    if (g_dataFolder.isEmpty())
        InitDataFolder({});
    return g_dataFolder;
}

void SetDataFolder(const QString &dir)
{
    g_dataFolder = QDir(dir).absolutePath();
    g_problem.clear();
    try {
        SafeFiles::MakeFolder(g_dataFolder);
    } catch (const EZqError &e) {
        g_problem = e.Message();
    }
}

QString DataFolderProblem()
{
    return g_problem;
}

bool InDataFolder(const QString &filePath)
{
    // Only the file's parent folder is compared, so a file in a subfolder of the data folder
    // answers false.
    return !g_dataFolder.isEmpty() && QFileInfo(filePath).absolutePath() == g_dataFolder;
}

QString DefaultDatabasePath()
{
    return DataFolder() + u'/' + DefaultBaseName + u".db"_s;
}

QString DefaultConnectionString()
{
    return TConnectionString::SQLiteFile(DefaultDatabasePath());
}

} // namespace ZqPaths
