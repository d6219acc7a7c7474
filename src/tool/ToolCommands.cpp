/*
 * Shared plumbing of the command-line tool, plus the upgrade, init-db, demo-data, operator, export
 * and config commands. Each command works on a copy of its arguments. TakeGivenOption and
 * TakeOption remove the options they recognise, and whatever is left over is wrong use. A command
 * then calls OpenDataFolder to prepare the data folder and, where needed, choose a connection
 * string into ctx.connection. ConnectOurs then connects, checks that the schema belongs to this
 * system and upgrades it. Commands that act for an operator call ActAs last. Exit codes are 2 for
 * wrong use (Usage returns 2), 1 for a failure and 0 for success.
 */
#include "ToolCommands.h"

#include "PasswordInput.h"
#include "data/Database.h"
#include "data/Errors.h"
#include "data/ExportWriters.h"
#include "data/LayoutStore.h"
#include "data/Paths.h"
#include "data/Prompter.h"
#include "data/RecordSet.h"
#include "data/Schema.h"
#include "ledger/AssetSet.h"
#include "ledger/CodeRight.h"
#include "proj/Backup.h"
#include "proj/Configer.h"
#include "proj/DemoData.h"
#include "proj/Operator.h"
#include "proj/Password.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace Tool {

// Scans from the left and takes only the first occurrence, in either the form "--name value" or
// the form "--name=value". For example, {"f.xlsx", "--sheet", "S"} answers "S" and leaves
// {"f.xlsx"}. A bare "--name" as the last argument matches neither form, so it stays in args and
// the answer is nothing; callers see it later as a leftover argument. "--name=" answers an empty
// string, which callers can tell apart from an absent option.
std::optional<QString> TakeGivenOption(QStringList &args, const QString &name)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == name && i + 1 < args.size()) {
            const QString v = args[i + 1];
            args.remove(i, 2);
            return v;
        }
        if (args[i].startsWith(name + u'=')) {
            const QString v = args[i].mid(name.size() + 1);
            args.remove(i);
            return v;
        }
    }
    return std::nullopt;
}

// Folds "absent" and "given empty" into the same empty string. Callers that must tell the two
// apart, such as --file in Config or --backup in Upgrade, use TakeGivenOption instead.
QString TakeOption(QStringList &args, const QString &name)
{
    return TakeGivenOption(args, name).value_or(QString());
}

// A prompter for running without a window: it passes texts to the sink as single lines and asks
// nobody anything.
LinePrompter::LinePrompter(std::function<void(const QString &)> sink)
    : m_sink(std::move(sink))
{ }

void LinePrompter::Message(Icon, const QString &text, const QString &)
{
    say(text);
}

// Every question gets the negative answer (false here and in YesNo, Cancel in YesNoCancel, nothing
// from Input) because no person can confirm it. The question's text still reaches the sink, so it
// can serve as the reason for a failure.
bool LinePrompter::OkCancel(Icon, const QString &text, const QString &)
{
    say(text);
    return false;
}

bool LinePrompter::YesNo(Icon, const QString &text, const QString &)
{
    say(text);
    return false;
}

Prompter::Answer LinePrompter::YesNoCancel(Icon, const QString &text, const QString &)
{
    say(text);
    return Answer::Cancel;
}

std::optional<QString> LinePrompter::Input(const QString &, const QString &prompt, const QString &)
{
    say(prompt);
    return std::nullopt;
}

// File and folder pickers answer an empty path and send nothing to the sink.
QString LinePrompter::OpenFile(const QString &, const QString &, const QString &)
{
    return QString();
}

QString LinePrompter::SaveFile(const QString &, const QString &, const QString &)
{
    return QString();
}

QString LinePrompter::PickFolder(const QString &, const QString &)
{
    return QString();
}

// A text that reduces to nothing after OneLine, such as only blanks and line ends, is not passed
// on.
void LinePrompter::say(const QString &text)
{
    if (const QString line = OneLine(text); !line.isEmpty())
        m_sink(line);
}

// CRLF and lone CR both become LF. Each line is then trimmed, empty lines are dropped and the rest
// are joined with single spaces. For example, "a\r\n\r\n  b \n" gives the parts "a", "", "b", ""
// and the result "a b".
QString OneLine(QString text)
{
    text.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
    QStringList parts = text.split(u'\n');
    for (QString &part : parts)
        part = part.trimmed();
    parts.removeAll(QString());
    return parts.join(u' ');
}

// The data folder is set up from --home when one is given, otherwise with no arguments. A folder
// problem is reported and ends the command by throwing DataFolderRefused. With chooseDatabase
// false, or when a connection was already given on the command line, nothing more is done.
void OpenDataFolder(Context &ctx, bool chooseDatabase)
{
    ZqPaths::InitDataFolder(ctx.home.isEmpty() ? QStringList() : QStringList { u"--home"_s, ctx.home });
    if (const QString problem = ZqPaths::DataFolderProblem(); !problem.isEmpty()) {
        *ctx.err << u"数据文件夹无法使用: "_s << OneLine(problem) << u'\n';
        throw DataFolderRefused();
    }
    if (!chooseDatabase || !ctx.connection.isEmpty())
        return;
    // the database the program opens for this data folder
    TConfiger::TChoice choice;
    QStringList failure; // what the remote service's request said
    {
        // The global prompter is swapped for a LinePrompter for the length of ChooseDatabase. Any
        // message the choice would show in a dialog is collected into failure instead. The
        // previous prompter is put back right after the call.
        Prompter *const previous = &GPrompter();
        LinePrompter kept([&failure](const QString &line) { failure << line; });
        SetPrompter(&kept);
        choice = TConfiger().ChooseDatabase();
        SetPrompter(previous);
    }
    // An empty connection means nothing usable was chosen. The message then carries the collected
    // lines, or a generic reason when nothing was collected.
    if (choice.Connection.isEmpty()) {
        *ctx.err << u"无法使用数据文件夹 %1 的连接设置 (%2): %3\n"_s.arg(
            ZqPaths::DataFolder(), choice.Described,
            failure.isEmpty() ? u"没有得到数据库的连接信息。"_s : failure.join(u' '));
        throw DataFolderRefused();
    }
    // The chosen connection is stored for the later connect. The line naming the database is
    // flushed so it is the first output, as the usage text promises.
    ctx.connection = choice.Connection;
    *ctx.out << u"数据库: %1 (数据文件夹 %2 的连接设置)\n"_s.arg(choice.Described, ZqPaths::DataFolder());
    ctx.out->flush();
}

// Returns 2 so that a command can write "return Usage(*ctx.err)" and exit with the wrong-use code.
int Usage(QTextStream &out)
{
    out << u"用法: chengheng-tool [--sqlite 文件 | --connection 连接串 | --home 数据文件夹] 命令 [参数]\n"
           u"\n"
           u"命令:\n"
           u"  init-db                    在空数据库中创建数据表和初始数据\n"
           u"  demo-data [--equipment N]  向新建的数据库写入示例数据(部门、分类、状态和 N 台设备,默认 3000)\n"
           u"  operator add 登陆名 [--name 姓名] [--rights 199,118] [--password-stdin]\n"
           u"                             添加操作员\n"
           u"  operator passwd 登陆名 [--password-stdin]\n"
           u"                             设置操作员的密码\n"
           u"  operator rights 登陆名 199,118\n"
           u"                             设置操作员的权限(权限编号以逗号分隔)\n"
           u"  export --ledger --format txt|csv|html|xlsx --out 文件 [--keyword 关键字] [--operator 登陆名] [--raw]\n"
           u"                             按该操作员(默认 sa)看到的设备台账列导出设备台账\n"
           u"  export --table 数据表 --format txt|csv|html|xlsx --out 文件 [--raw]\n"
           u"                             导出本系统一个数据表的全部行和列\n"
           u"  print --group 组 --template 标题|--template-id 编号 --pdf 文件 [--ledger | --table 数据表]\n"
           u"        [--id 编号 | --code 设备编号] [--operator 登陆名]\n"
           u"                             用该组的一个报表样式打印到 PDF 文件: --ledger 打印该操作员(默认 sa)\n"
           u"                             看到的全部设备台账, --table 打印一个数据表的全部行(列表组还带一个空的\n"
           u"                             查询条件); --id 只打印键为该编号的一条记录, --code 只打印该编号的设备\n"
           u"                             (卡片、单据等单条记录的报表); 报表要打印数据时必须给出 --ledger 或\n"
           u"                             --table; 标题重名时用 --template-id\n"
           u"  import 文件 [--sheet 表名] [--map 目标=源列 ...] [--dry-run] [--skip-rejected] [--operator 登陆名]\n"
           u"                             从 .xlsx、.xls 或 .csv 文件导入设备台账: 标题与设备项目名称相同的列\n"
           u"                             自动对应, --map 另行指定(源列留空则不导入该项目); 有不能导入的行时\n"
           u"                             不导入任何数据, 除非给出 --skip-rejected; --dry-run 只检查不写入\n"
           u"  config --provider postgresql|sqlite [--server 主机] [--port 端口] [--database 数据库]\n"
           u"         [--user 登陆名] [--password-stdin] [--file 数据库文件]\n"
           u"                             写入数据文件夹的连接设置 cfg.ini (密码从标准输入读取);\n"
           u"                             没有给出的参数保持 cfg.ini 中原有的值\n"
           u"  upgrade [--backup 文件]    把旧版本程序建立的数据库升级到本程序的版本(在一个事务中);\n"
           u"                             给出 --backup 时先把数据库备份到该文件,备份失败则不升级\n"
           u"  backup 文件                 把整个数据库备份到文件(SQLite 文件的一致副本或 pg_dump 归档)\n"
           u"  restore 文件                用备份文件恢复整个数据库(只接受本系统的备份文件)\n"
           u"\n"
           u"密码不写在命令行上: 在终端上输入(不回显),或用 --password-stdin 从标准输入读取第一行。\n"
           u"不指定数据库时使用程序对该数据文件夹使用的数据库: 连接设置 cfg.ini 选定的默认数据库 zqbase.db、\n"
           u"数据库文件、PostgreSQL 服务器或远程配置服务, 并在第一行输出中说明是哪一个。\n"
           u"给出 --operator 时按该操作员的权限执行(导入 121, 打印 10002, 导出台账 10004), 否则按 sa 执行。\n"
           u"连接串由 键=值 组成,以分号分隔;值中有分号、等号或引号时用引号括起,如 Password=\"a;b\"。\n"_s;
    return 2;
}

namespace {

// Only InitDb and DemoData pass create = true; every other path connects to an existing database
// only.
bool connect(Context &ctx, TDatabase &db, bool create)
{
    if (!db.Connect(ctx.connection, create)) {
        *ctx.err << u"无法连接数据库。\n"_s;
        return false;
    }
    return true;
}

// For a server connection the result is "host:port/catalog", with ":port" left out when no Port is
// set (for example "db1:5432/zq" or "db1/zq"). Otherwise it is the data source as an absolute file
// path.
QString describe(const TDatabase &db)
{
    if (db.IsSqlServer()) {
        const QString port = db.ConnectionValue(u"Port"_s);
        return u"%1%2/%3"_s.arg(db.DataSource(), port.isEmpty() ? QString() : u':' + port,
                                db.ConnectionValue(u"Initial Catalog"_s));
    }
    return QFileInfo(db.DataSource()).absoluteFilePath();
}

// Brings a database made by an older program up to date; one this program
// cannot bring up to date is closed with the reason.
bool upgrade(Context &ctx, TDatabase &db)
{
    // TSchema::Upgrade answers whether it changed anything, so the message appears only for an
    // actual upgrade. It goes to the error stream, leaving standard output to the command's own
    // result.
    try {
        if (TSchema::Upgrade(db))
            *ctx.err << u"已将数据库 %1 升级到版本 %2。\n"_s.arg(describe(db)).arg(TSchema::Version(db));
        return true;
    } catch (const EZqError &e) {
        *ctx.err << u"无法使用数据库 %1: %2\n"_s.arg(describe(db), OneLine(e.Message()));
        // The connection is closed before returning false, so the caller cannot go on with a
        // database it could not bring up to date.
        db.Close();
        return false;
    }
}

} // namespace

// The order is: connect without creating, confirm the schema is this system's, then upgrade. A
// foreign database is closed and never upgraded.
bool ConnectOurs(Context &ctx, TDatabase &db)
{
    if (!connect(ctx, db, false))
        return false;
    if (!TSchema::IsOurs(db)) {
        *ctx.err << u"不是本系统的数据库: %1\n"_s.arg(describe(db));
        db.Close();
        return false;
    }
    return upgrade(ctx, db);
}

// The operator's rights checks and the sets opened afterwards depend on what these two calls set
// up. An unknown login changes neither of them.
bool ActAs(Context &ctx, const QString &loginId)
{
    TOperator op;
    if (!op.LoadOperator(loginId)) {
        *ctx.err << u"没有登陆名为 %1 的操作员。\n"_s.arg(loginId);
        return false;
    }
    SetCurrentOperator(op);
    SetupCurrentCodeRight(op);
    return true;
}

// Upgrade reaches the backup only through this function object.
TBackupFunction UpgradeBackup()
{
    return [](TDatabase &db, const QString &file) { BackupDatabase(db, file); };
}

// Does not use ConnectOurs, because that would upgrade without a report. Here the version is
// checked and reported, and the optional backup is taken before anything changes. "--backup=" with
// an empty value, or "--backup" without a value, ends as wrong use.
int Upgrade(Context &ctx)
{
    QStringList args = ctx.args;
    const std::optional<QString> backupFile = TakeGivenOption(args, u"--backup"_s);
    if (!args.isEmpty() || (backupFile && backupFile->isEmpty()))
        return Usage(*ctx.err);
    OpenDataFolder(ctx);
    TDatabase db;
    if (!connect(ctx, db, false))
        return 1;
    if (!TSchema::IsOurs(db)) {
        *ctx.err << u"不是本系统的数据库: %1\n"_s.arg(describe(db));
        return 1;
    }
    const int version = TSchema::Version(db);
    // A version this program cannot upgrade from is refused before any backup is written.
    if (const QString problem = TSchema::VersionProblem(version); !problem.isEmpty()) {
        *ctx.err << u"无法升级数据库 %1: %2\n"_s.arg(describe(db), problem);
        return 1;
    }
    // A database already at the current version exits 0 and no backup file is written, even when
    // --backup is given.
    if (version == TSchema::CurrentVersion) {
        *ctx.out << u"数据库 %1 已是最新版本 (版本 %2),不需要升级。\n"_s.arg(describe(db)).arg(version);
        return 0;
    }
    // The backup comes first; if it fails, the upgrade is not attempted and the exit code is 1.
    if (backupFile) {
        try {
            UpgradeBackup()(db, *backupFile);
        } catch (const EZqError &e) {
            *ctx.err << u"备份失败,数据库没有升级: %1\n"_s.arg(OneLine(e.Message()));
            return 1;
        }
        *ctx.out << u"已将数据库备份到 %1。\n"_s.arg(*backupFile);
    }
    try {
        TSchema::Upgrade(db);
    } catch (const EZqError &e) {
        *ctx.err << u"升级失败,数据库没有任何改动: %1\n"_s.arg(OneLine(e.Message()));
        return 1;
    }
    *ctx.out << u"已将数据库 %1 从版本 %2 升级到版本 %3。\n"_s.arg(describe(db)).arg(version).arg(TSchema::Version(db));
    return 0;
}

// Creates the schema only in a database with no tables at all; any existing table refuses the
// command without changes. The report gives the table count and the schema version read back after
// creation.
int InitDb(Context &ctx)
{
    if (!ctx.args.isEmpty())
        return Usage(*ctx.err);
    OpenDataFolder(ctx);
    TDatabase db;
    if (!connect(ctx, db, true))
        return 1;
    if (!TSchema::IsEmpty(db)) {
        *ctx.err << u"数据库 %1 中已经有数据表,没有做任何改动。\n"_s.arg(describe(db));
        return 1;
    }
    try {
        TSchema::Create(db);
    } catch (const EZqError &e) {
        *ctx.err << u"创建失败,没有做任何改动: "_s << OneLine(e.Message()) << u"\n"_s;
        return 1;
    }
    *ctx.out << u"已在 %1 中创建数据库 (%2 个数据表, 版本 %3)。\n"_s.arg(describe(db))
                    .arg(db.Tables().size())
                    .arg(TSchema::Version(db));
    return 0;
}

int DemoData(Context &ctx)
{
    QStringList args = ctx.args;
    TDemoOptions options;
    const QString n = TakeOption(args, u"--equipment"_s);
    // --equipment must be a whole number of 0 or more. For example, "-5" and "abc" both exit 2,
    // while "0" is accepted.
    if (!n.isEmpty()) {
        bool ok = false;
        options.Equipment = n.toInt(&ok);
        if (!ok || options.Equipment < 0) {
            *ctx.err << u"设备数量无效: %1\n"_s.arg(n);
            return 2;
        }
    }
    const QString seed = TakeOption(args, u"--seed"_s);
    if (!seed.isEmpty())
        options.Seed = seed.toUInt();
    // --no-history turns off TDemoOptions::History; every other option left over is wrong use.
    if (args.removeAll(u"--no-history"_s) > 0)
        options.History = false;
    if (!args.isEmpty())
        return Usage(*ctx.err);
    OpenDataFolder(ctx);
    TDatabase db;
    if (!connect(ctx, db, true))
        return 1;
    try {
        // An empty database gets the schema, a foreign one is refused, and one of ours is brought
        // up to date before the count below.
        if (TSchema::IsEmpty(db)) {
            TSchema::Create(db);
            *ctx.out << u"已创建数据表。\n"_s;
        } else if (!TSchema::IsOurs(db)) {
            *ctx.err << u"不是本系统的数据库: %1\n"_s.arg(describe(db));
            return 1;
        } else if (!upgrade(ctx, db)) {
            return 1;
        }
        // sample data beside real data would mix with it: only a new database takes it
        TRecordSet count(&db);
        // The four counts are summed into one row. Any nonzero total refuses the command; for
        // example, 0 equipment but 1 department gives 1 and changes nothing.
        count.OpenSql(u"select (select count(*) from equipments) + (select count(*) from department)"
                      u" + (select count(*) from equicatas) + (select count(*) from equikinds)"_s);
        if (count.DataSet()->Field(0)->AsInteger() > 0) {
            *ctx.err << u"数据库 %1 中已有设备、部门、分类或种类,示例数据只写入新建的数据库,没有做任何改动。\n"_s.arg(
                describe(db));
            return 1;
        }
        QElapsedTimer timer;
        timer.start();
        // Each progress line from FillDemoData is printed and flushed as it comes, not when the
        // fill ends.
        const int written = FillDemoData(db, options, [&ctx](const QString &line) {
            *ctx.out << line << u"\n"_s;
            ctx.out->flush();
        });
        *ctx.out << u"已写入 %1 台设备的示例数据到 %2 (%3 秒)。\n"_s.arg(written)
                        .arg(describe(db))
                        .arg(double(timer.elapsed()) / 1000.0, 0, 'f', 1);
    } catch (const EZqError &e) {
        *ctx.err << u"写入示例数据失败: "_s << OneLine(e.Message()) << u"\n"_s;
        return 1;
    }
    return 0;
}

namespace {

// "199,118" into the rights text; false for anything but numbers.
bool parseRights(const QString &list, QString &rights)
{
    // Empty parts are skipped, so "199,,118," is accepted. Repeats keep only their first place:
    // "199, 118,199" gives [199, 118]. Any non-number or negative part fails the whole list. An
    // empty list succeeds with no numbers.
    QList<int> numbers;
    for (const QString &part : list.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = part.trimmed().toInt(&ok);
        if (!ok || n < 0)
            return false;
        if (!numbers.contains(n))
            numbers << n;
    }
    rights = RightsText(numbers);
    return true;
}

} // namespace

// The argument shapes are: "add login" and "passwd login" (two positional arguments), and "rights
// login list" (three). --name and --rights are taken out first, so they can sit anywhere on the
// line.
int Operator(Context &ctx)
{
    QStringList args = ctx.args;
    const QString name = TakeOption(args, u"--name"_s);
    const QString rightsList = TakeOption(args, u"--rights"_s);
    const bool passwordStdin = args.removeAll(u"--password-stdin"_s) > 0;
    const QString verb = args.value(0);
    const bool setsPassword = verb == u"add" || verb == u"passwd";
    // a password among the arguments would be seen by every user of the machine (ps)
    if (setsPassword && (args.size() == 3 || std::any_of(args.cbegin(), args.cend(), [](const QString &a) {
                             return a == u"--password" || a.startsWith(u"--password=");
                         }))) {
        *ctx.err << PasswordArgumentMessage << u"\n"_s;
        return 2;
    }
    if ((!setsPassword && verb != u"rights") || args.size() != (setsPassword ? 2 : 3)
        || (passwordStdin && !setsPassword))
        return Usage(*ctx.err);
    const QString loginId = args[1].trimmed();
    if (loginId.isEmpty()) {
        *ctx.err << u"必须填写登陆名。\n"_s;
        return 2;
    }
    QString rights;
    // add reads its list from --rights, and rights reads its list from the third argument. passwd
    // parses no rights. add without --rights gets an empty rights text.
    const QString &rightsText = verb == u"add" ? rightsList : args.value(2);
    if ((verb == u"add" || verb == u"rights") && !parseRights(rightsText, rights)) {
        *ctx.err << u"权限编号无效: %1\n"_s.arg(rightsText);
        return 2;
    }
    // Checked before connecting: without --password-stdin the password must be typed, so a
    // standard input that is not a terminal is refused up front.
    if (setsPassword && !passwordStdin && !TerminalInput()) {
        *ctx.err << u"没有可以输入密码的终端: 请在终端上运行(密码不回显),或用 --password-stdin 从标准输入读取。\n"_s;
        return 2;
    }
    if (!ConnectOurs(ctx, *GDatabase))
        return 1;
    // what was not saved, for a message about a busy database
    QString unsaved;
    try {
        if (verb == u"add") {
            unsaved = u"没有添加操作员 %1"_s.arg(loginId);
            TOperatorSet set;
            // ExistingLogin answers the stored spelling of a matching login. When it differs from
            // the one given, the message says both.
            if (const QString existing = set.ExistingLogin(loginId); !existing.isEmpty()) {
                *ctx.err << (existing == loginId
                                 ? u"已有登陆名为 %1 的操作员,没有做任何改动。\n"_s.arg(loginId)
                                 : u"已有登陆名为 %1 的操作员(登陆名不区分大小写),没有添加 %2。\n"_s.arg(existing,
                                                                                                         loginId));
                return 1;
            }
            // The password is read only after the login is known to be free, so nobody types it
            // for an add that would be refused.
            const std::optional<QString> password = ReadPassword(ctx, passwordStdin, true);
            if (!password)
                return 1;
            set.AddOperator(loginId, *password, rights, QString(), QString(), name);
            *ctx.out << u"已添加操作员 %1。\n"_s.arg(loginId);
            return 0;
        }
        // passwd and rights work on the stored operator; their messages use its stored LoginId
        // spelling, not the one typed.
        TOperator existing;
        if (!existing.LoadOperator(loginId)) {
            *ctx.err << u"没有登陆名为 %1 的操作员。\n"_s.arg(loginId);
            return 1;
        }
        if (verb == u"passwd") {
            unsaved = u"没有设置操作员 %1 的密码"_s.arg(existing.LoginId);
            const std::optional<QString> password = ReadPassword(ctx, passwordStdin, true);
            if (!password)
                return 1;
            existing.SetPassword(*password);
            *ctx.out << u"已设置操作员 %1 的密码。\n"_s.arg(existing.LoginId);
            return 0;
        }
        if (verb == u"rights") {
            unsaved = u"没有设置操作员 %1 的权限"_s.arg(existing.LoginId);
            // the operator may have been deleted meanwhile at a workstation
            if (GDatabase->ExecSql(u"update operator set Rights=:Rights where LoginId=:LoginId"_s,
                                   { Param(u"Rights"_s, rights), Param(u"LoginId"_s, existing.LoginId) })
                != 1) {
                *ctx.err << u"%1: 没有登陆名为 %2 的操作员。\n"_s.arg(unsaved, existing.LoginId);
                return 1;
            }
            *ctx.out << u"已设置操作员 %1 的权限: %2\n"_s.arg(existing.LoginId, rights);
            return 0;
        }
    } catch (const EDatabaseBusy &e) {
        *ctx.err << OneLine(unsaved.isEmpty() ? e.Message() : u"%1: %2"_s.arg(unsaved, e.Message())) << u"\n"_s;
        // A busy database and other refusals both name what was left unsaved, set just before each
        // step, ahead of the database's own message.
        return 1;
    } catch (const EZqError &e) {
        // a refusal with its own message (a name taken meanwhile, a text too long)
        *ctx.err << OneLine(unsaved.isEmpty() ? e.Message() : u"%1: %2"_s.arg(unsaved, e.Message())) << u"\n"_s;
        return 1;
    }
    return Usage(*ctx.err);
}

int Export(Context &ctx)
{
    QStringList args = ctx.args;
    const QString format = TakeOption(args, u"--format"_s).toLower();
    const QString out = TakeOption(args, u"--out"_s);
    const QString keyword = TakeOption(args, u"--keyword"_s);
    QString login = TakeOption(args, u"--operator"_s);
    const bool ledger = args.removeAll(u"--ledger"_s) > 0;
    // cells written as they are, without the guard against formulas
    Export::TOptions options;
    options.Raw = args.removeAll(u"--raw"_s) > 0;
    // Detected before TakeOption, because a bare "--table" stays in args. Without this check it
    // could not be told from an absent option; with it, the message below reports the missing
    // table name.
    const bool byTable = std::any_of(args.cbegin(), args.cend(),
                                     [](const QString &a) { return a == u"--table" || a.startsWith(u"--table="); });
    const QString table = TakeOption(args, u"--table"_s);
    const QMap<QString, Export::TFormat> formats { { u"txt"_s, Export::TFormat::Text },
                                                   { u"csv"_s, Export::TFormat::Csv },
                                                   { u"html"_s, Export::TFormat::Html },
                                                   { u"xlsx"_s, Export::TFormat::Excel } };
    // one of the ledger or a table; the keyword and the operator belong to the ledger
    const QString wrong = ledger && byTable ? u"--ledger 与 --table 只能选一个。"_s
        : !ledger && !byTable ? u"请指定导出什么: --ledger (设备台账) 或 --table 数据表。"_s
        : byTable && args.contains(u"--table") ? u"--table 后面缺少数据表名。"_s
        : !args.isEmpty()                      ? u"无法识别的参数: %1"_s.arg(args.join(u' '))
        : format.isEmpty()                     ? u"请用 --format 指定格式: txt、csv、html 或 xlsx。"_s
        : !formats.contains(format) ? u"不支持的格式: %1 (可用 txt、csv、html、xlsx)。"_s.arg(format)
        : out.isEmpty()             ? u"请用 --out 指定导出的文件。"_s
        : byTable && (!keyword.isEmpty() || !login.isEmpty()) ? u"--keyword 与 --operator 只用于 --ledger。"_s
                                                              : QString();
    if (!wrong.isEmpty()) {
        *ctx.err << wrong << u"\n"_s;
        return 2;
    }
    // Table mode does not act as any operator and checks no right. It writes every row and column
    // of that table.
    if (byTable) {
        // only the system's own tables: the name is checked before any connection
        const QString name = TSchema::TableName(table);
        if (name.isEmpty()) {
            *ctx.err << u"没有名为 \"%1\" 的数据表,只能导出本系统的数据表: %2\n"_s.arg(
                table, TSchema::TableNames().join(u' '));
            return 2;
        }
        OpenDataFolder(ctx);
        if (!ConnectOurs(ctx, *GDatabase))
            return 1;
        try {
            const Export::TResult result = Export::WriteTable(*GDatabase, name, formats.value(format), out, options);
            *ctx.out << u"已导出数据表 %1 的 %2 行到 %3。\n"_s.arg(name).arg(result.Rows).arg(out);
            // Rows that were cut while writing are reported on standard output after the count.
            if (!result.CutRows.isEmpty())
                *ctx.out << Export::CutRowsMessage(result) << u"\n"_s;
        } catch (const EZqError &e) {
            *ctx.err << u"导出失败: "_s << OneLine(e.Message()) << u"\n"_s;
            return 1;
        }
        return 0;
    }
    if (login.isEmpty())
        login = u"sa"_s;
    OpenDataFolder(ctx);
    if (!ConnectOurs(ctx, *GDatabase))
        return 1;
    try {
        // the ledger as that operator sees it: his restrictions and masks,
        // and only with the right of the ledger's export
        if (!ActAs(ctx, login) || !CurrentOperator->CheckRight(Rights::Export, false))
            return 1;
        TAssetSet set;
        set.Open();
        TDataSet *ds = set.DataSet();
        // The keyword keeps only the rows where one of the layout store's keyword fields contains
        // it.
        if (!keyword.isEmpty()) {
            ds->SetFilter(ds->MakeContainsFilter(TLayoutStore::KeywordFields(*ds), keyword));
            ds->SetFiltered(true);
        }
        // the columns of the ledger grid's saved layout
        const QString layout = TLayoutStore().Text(TAssetSet::LayoutKey);
        QList<Export::TColumn> columns;
        for (int f : TLayoutStore::VisibleFields(*ds, layout))
            columns.append({ ds->Field(f)->DisplayLabel(), f });
        const Export::TResult result
            = Export::WriteDataSet(*ds, columns, formats.value(format), out, true, {}, options);
        *ctx.out
            << u"已导出 %1 台设备到 %2 (操作员 %3)。\n"_s.arg(ds->RecordCount()).arg(out, CurrentOperator->LoginId);
        if (!result.CutRows.isEmpty())
            *ctx.out << Export::CutRowsMessage(result) << u"\n"_s;
    } catch (const EZqError &e) {
        *ctx.err << u"导出失败: "_s << OneLine(e.Message()) << u"\n"_s;
        return 1;
    }
    return 0;
}

int Config(Context &ctx)
{
    QStringList args = ctx.args;
    const QString provider = TakeOption(args, u"--provider"_s).toLower();
    const QString server = TakeOption(args, u"--server"_s).trimmed();
    const QString port = TakeOption(args, u"--port"_s).trimmed();
    const QString database = TakeOption(args, u"--database"_s).trimmed();
    const QString user = TakeOption(args, u"--user"_s).trimmed();
    // TakeGivenOption is used so that "--file=" can be told apart from no --file. An empty value
    // is refused instead of falling back to the default database.
    const std::optional<QString> givenFile = TakeGivenOption(args, u"--file"_s);
    // an empty value would quietly mean the default database
    if (givenFile && givenFile->trimmed().isEmpty()) {
        *ctx.err << u"--file 的值是空的,请写明要用的数据库文件。\n"_s;
        return 2;
    }
    const QString file = givenFile.value_or(QString()).trimmed();
    const bool passwordStdin = args.removeAll(u"--password-stdin"_s) > 0;
    // a password on the command line would be seen by every user of the machine
    if (std::any_of(args.cbegin(), args.cend(),
                    [](const QString &a) { return a == u"--password" || a.startsWith(u"--password="); })) {
        *ctx.err << u"密码不能写在命令行上,请用 --password-stdin 从标准输入读取。\n"_s;
        return 2;
    }
    const bool toServer = provider == u"postgresql";
    // The provider must be postgresql or sqlite. Server options (--server, --port, --database,
    // --user, --password-stdin) with sqlite, or --file with postgresql, are wrong use.
    if (!args.isEmpty() || (!toServer && provider != u"sqlite"))
        return Usage(*ctx.err);
    if (toServer ? !file.isEmpty()
                 : !server.isEmpty() || !port.isEmpty() || !database.isEmpty() || !user.isEmpty() || passwordStdin)
        return Usage(*ctx.err);
    int portNumber = 0;
    if (!port.isEmpty()) {
        bool ok = false;
        portNumber = port.toInt(&ok);
        // The port must be 1 to 65535; "0", "70000" and "80a" each exit 2.
        if (!ok || portNumber <= 0 || portNumber > 65535) {
            *ctx.err << u"端口必须是 1 到 65535 之间的整数,\"%1\" 不是有效的端口。\n"_s.arg(port);
            return 2;
        }
    }

    // what the options do not name stays as cfg.ini has it
    OpenDataFolder(ctx, false);
    TConfiger c;
    QString described;
    if (toServer) {
        c.ProviderIdx = TConfiger::ProviderServer;
        if (!server.isEmpty())
            c.MssqlServer = server;
        if (portNumber > 0)
            c.MssqlPort = portNumber;
        if (!database.isEmpty())
            c.MssqlDb = database;
        if (!user.isEmpty())
            c.MssqlUser = user;
        // The password is read only with --password-stdin, as one line from standard input without
        // confirmation. Without the option, the stored password is left as it is.
        if (passwordStdin) {
            const std::optional<QString> password = ReadPassword(ctx, true, false);
            if (!password)
                return 1;
            c.MssqlPw = *password;
        }
        // Checked after merging with cfg.ini, so a server or database already saved there counts
        // even when not given again.
        if (c.MssqlServer.isEmpty() || c.MssqlDb.isEmpty()) {
            *ctx.err << u"网络版必须指定服务器 (--server) 和数据库 (--database)。\n"_s;
            return 2;
        }
        described = u"PostgreSQL 服务器 %1:%2, 数据库 %3, 登陆名 %4"_s.arg(c.MssqlServer)
                        .arg(c.MssqlPort)
                        .arg(c.MssqlDb, c.MssqlUser);
    } else {
        c.ProviderIdx = TConfiger::ProviderFile;
        // With no --file, the default database of the data folder is selected; a given file is
        // stored as an absolute path.
        c.DefaultCon = file.isEmpty();
        if (!file.isEmpty())
            c.JetFile = QFileInfo(file).absoluteFilePath();
        described = c.DefaultCon ? u"数据文件夹中的默认数据库 %1"_s.arg(ZqPaths::DefaultDatabasePath())
                                 : u"SQLite 数据库文件 %1"_s.arg(c.JetFile);
    }
    try {
        // A failure to save is reported as its own one-line message and exits 1.
        c.Save();
    } catch (const EZqError &e) {
        *ctx.err << OneLine(e.Message()) << u'\n';
        return 1;
    }
    *ctx.out << u"已写入连接设置 %1:\n%2\n"_s.arg(TConfiger::ConfigPath(), described);
    return 0;
}

} // namespace Tool
