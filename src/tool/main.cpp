// chengheng-tool: what an administrator scripts, on the same core as the
// program. The database is chosen by --sqlite FILE, --connection STRING or the
// default database of --home DIR.

#include "ToolCommands.h"
#include "data/Database.h"
#include "data/Paths.h"
#include "data/RecordSet.h"
#include "proj/ZqProj.h"

#include <QCoreApplication>
#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"chengheng"_s);
    QTextStream out(stdout);
    QTextStream err(stderr);

    QStringList args = QCoreApplication::arguments().mid(1);
    const QString home = Tool::TakeOption(args, u"--home"_s);
    ZqPaths::InitDataFolder(home.isEmpty() ? QStringList() : QStringList { u"--home"_s, home });
    if (QString problem = ZqPaths::DataFolderProblem(); !problem.isEmpty()) {
        err << u"数据文件夹无法使用: "_s << problem.replace(u"\r\n"_s, u" "_s) << u'\n';
        return 1;
    }
    const QString sqlite = Tool::TakeOption(args, u"--sqlite"_s);
    const QString connection = Tool::TakeOption(args, u"--connection"_s);
    if (!sqlite.isEmpty() && !connection.isEmpty()) {
        err << u"--sqlite 与 --connection 只能选一个。\n"_s;
        return 2;
    }
    if (args.isEmpty() || args.front() == u"help" || args.front() == u"--help" || args.front() == u"-h")
        return Tool::Usage(args.isEmpty() ? err : out);

    Tool::Context ctx;
    ctx.connection = !connection.isEmpty() ? connection
        : !sqlite.isEmpty()                ? u"Provider=SQLite;Data Source=%1;"_s.arg(sqlite)
                                           : ZqPaths::DefaultConnectionString();
    ctx.sqliteFile = connection.isEmpty();
    ctx.out = &out;
    ctx.err = &err;
    const QString command = args.takeFirst();
    ctx.args = args;

    InitDataUnit();
    ZqProj::InitProjUnit();
    int code;
    if (command == u"init-db")
        code = Tool::InitDb(ctx);
    else if (command == u"demo-data")
        code = Tool::DemoData(ctx);
    else if (command == u"operator")
        code = Tool::Operator(ctx);
    else if (command == u"export")
        code = Tool::Export(ctx);
    else if (command == u"config")
        code = Tool::Config(ctx);
    else {
        err << u"未知的命令: %1\n"_s.arg(command);
        code = Tool::Usage(err);
    }
    out.flush();
    err.flush();
    ZqProj::DoneProjUnit();
    DoneDataUnit();
    return code;
}
