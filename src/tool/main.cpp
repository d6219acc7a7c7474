// chengheng-tool: what an administrator scripts, on the same core as the
// program. The database is chosen by --sqlite FILE, --connection STRING or,
// without them, as the program chooses it for the data folder (--home DIR).

#include "ToolCommands.h"
#include "data/ConnectionString.h"
#include "data/RecordSet.h"
#include "proj/Backup.h"
#include "proj/ZqProj.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <algorithm>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

int run(QStringList args, QTextStream &out, QTextStream &err)
{
    Tool::Context ctx;
    ctx.out = &out;
    ctx.err = &err;
    // a script whose variable is unset passes an empty value: that must not
    // quietly mean the default database or data folder
    const std::optional<QString> home = Tool::TakeGivenOption(args, u"--home"_s);
    const std::optional<QString> sqlite = Tool::TakeGivenOption(args, u"--sqlite"_s);
    const std::optional<QString> connection = Tool::TakeGivenOption(args, u"--connection"_s);
    const struct
    {
        QString name, what;
        const std::optional<QString> &value;
    } given[] { { u"--home"_s, u"数据文件夹"_s, home },
                { u"--sqlite"_s, u"数据库文件"_s, sqlite },
                { u"--connection"_s, u"连接串"_s, connection } };
    for (const auto &option : given) {
        if (option.value && option.value->trimmed().isEmpty()) {
            err << u"%1 的值是空的,请写明要用的%2。\n"_s.arg(option.name, option.what);
            return 2;
        }
    }
    if (sqlite && connection) {
        err << u"--sqlite 与 --connection 只能选一个。\n"_s;
        return 2;
    }
    for (const auto &option : given) {
        if (args.contains(option.name)) {
            err << u"%1 后面缺少%2。\n"_s.arg(option.name, option.what);
            return 2;
        }
    }
    if (args.isEmpty() || args.front() == u"help" || args.front() == u"--help" || args.front() == u"-h")
        return Tool::Usage(args.isEmpty() ? err : out);

    ctx.home = home.value_or(QString());
    if (connection)
        ctx.connection = *connection;
    else if (sqlite)
        ctx.connection = TConnectionString::SQLiteFile(*sqlite);
    ctx.sqliteFile = !connection;
    const QString command = args.takeFirst();
    ctx.args = args;

    using Command = int (*)(Tool::Context &);
    const QList<std::pair<QString, Command>> commands {
        { u"init-db"_s, Tool::InitDb }, { u"demo-data"_s, Tool::DemoData }, { u"operator"_s, Tool::Operator },
        { u"export"_s, Tool::Export },  { u"config"_s, Tool::Config },      { u"print"_s, Tool::Print },
        { u"backup"_s, Tool::Backup },  { u"restore"_s, Tool::Restore },    { u"upgrade"_s, Tool::Upgrade },
        { u"import"_s, Tool::Import },
    };
    const auto found
        = std::find_if(commands.cbegin(), commands.cend(), [&command](const auto &c) { return c.first == command; });
    if (found == commands.cend()) {
        err << u"未知的命令: %1\n"_s.arg(command);
        return Tool::Usage(err);
    }
    // the other commands open the data folder themselves once their
    // arguments are known to be right
    try {
        if (found->second == Tool::Operator)
            Tool::OpenDataFolder(ctx);
        return found->second(ctx);
    } catch (const Tool::DataFolderRefused &) {
        return 1;
    }
}

// The command, after the options that choose the database.
QString commandOf(QStringList args)
{
    for (const QString &option : { u"--home"_s, u"--sqlite"_s, u"--connection"_s })
        Tool::TakeGivenOption(args, option);
    return args.value(0);
}

} // namespace

int main(int argc, char **argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // printing lays out text with fonts and needs the graphical application
    // object, on the platform that needs no display; the other commands stay
    // without it
    std::unique_ptr<QCoreApplication> app;
    if (commandOf(args) == u"print") {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(u"chengheng"_s);
    QTextStream out(stdout);
    QTextStream err(stderr);

    // password files left by a backup or restore that was killed
    RemoveStalePasswordFiles();
    InitDataUnit();
    ZqProj::InitProjUnit();
    // what core code shows in a box comes out as one line among the tool's own
    Tool::LinePrompter lines([&err](const QString &line) { err << line << u'\n'; });
    SetPrompter(&lines);
    const int code = run(QCoreApplication::arguments().mid(1), out, err);
    SetPrompter(nullptr);
    out.flush();
    err.flush();
    ZqProj::DoneProjUnit();
    DoneDataUnit();
    return code;
}
