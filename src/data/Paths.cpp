#include "Paths.h"

#include "ConnectionString.h"

#include <QDir>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace ZqPaths {

namespace {
QString g_dataFolder;
}

QString InitDataFolder(const QStringList &arguments)
{
    QString dir;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        if (a == u"--home" && i + 1 < arguments.size()) {
            dir = arguments[i + 1];
            break;
        }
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
    QDir().mkpath(dir);
    g_dataFolder = QDir(dir).absolutePath();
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
