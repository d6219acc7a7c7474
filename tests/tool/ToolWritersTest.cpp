// The tool as several workstations and a careful administrator use it:
// passwords, login names, and writers that meet on one database.

#include "data/RecordSet.h"
#include "proj/Password.h"
#include "support/TestDb.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

struct ToolRun
{
    int code;
    QString out, err;
};

// Starts the tool; input goes to its standard input, environment adds
// NAME=VALUE settings.
std::unique_ptr<QProcess> startTool(const QStringList &args, const QByteArray &input = {},
                                    const QStringList &environment = {})
{
    // The caller owns the returned process and must pass it to finish, which is the only place it
    // is waited on and read.
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &setting : environment)
        env.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
    p->setProcessEnvironment(env);
    p->start(QString::fromUtf8(CHENGHENG_TOOL), args);
    // All input is written up front and the channel is then closed, so the tool reads end-of-file
    // right after the given bytes; with empty input it sees end-of-file at once.
    p->write(input);
    p->closeWriteChannel();
    return p;
}

ToolRun finish(QProcess &p)
{
    // Waits up to 600000 ms (ten minutes); a timeout is not reported here, and the status is read
    // whatever happened.
    p.waitForFinished(600000);
    // A crash or kill gives code -1, so a test expecting 0, 1 or 2 fails instead of reading a
    // meaningless exit code.
    return { p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
             QString::fromUtf8(p.readAllStandardError()) };
}

ToolRun runTool(const QStringList &args, const QByteArray &input = {}, const QStringList &environment = {})
{
    // The temporary process lives until the end of this full expression, so it is destroyed only
    // after finish has collected its output.
    return finish(*startTool(args, input, environment));
}

// Runs the tool on a terminal of its own, typing the lines when it asks;
// answers its exit code and everything the terminal showed.
ToolRun runOnTerminal(const QStringList &args, const QList<QByteArray> &lines)
{
    // argv[0] is the tool's own path; the byte arrays stay in argv for the whole run because
    // pointers points into their data.
    std::vector<QByteArray> argv { QByteArray(CHENGHENG_TOOL) };
    for (const QString &a : args)
        argv.push_back(a.toUtf8());
    std::vector<char *> pointers;
    // The pointers are taken only after argv is complete, and the list ends with nullptr as execv
    // requires.
    for (QByteArray &a : argv)
        pointers.push_back(a.data());
    pointers.push_back(nullptr);
    int master = -1;
    // The child gets the new terminal as its standard input, output and error; the parent talks to
    // it only through master.
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
        // execv does no PATH search, so CHENGHENG_TOOL must be a usable path; if exec fails the
        // child exits with 127.
        execv(pointers[0], pointers.data());
        _exit(127);
    }
    QByteArray shown;
    qsizetype typed = 0;
    for (;;) {
        pollfd fd { master, POLLIN, 0 };
        // Twenty seconds of silence or a poll error ends the session; so does a read of zero or
        // less once the child has closed the terminal.
        if (poll(&fd, 1, 20000) <= 0)
            break;
        char buffer[512];
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0)
            break;
        shown.append(buffer, n);
        // a prompt ends with ": "; answer each one once
        if (typed < lines.size() && shown.count(": ") > typed) {
            const QByteArray line = lines[typed++] + '\n';
            if (write(master, line.constData(), size_t(line.size())) != line.size())
                break;
        }
    }
    close(master);
    int status = 0;
    waitpid(pid, &status, 0);
    // The error text is empty because the terminal merges standard error into what was shown.
    return { WIFEXITED(status) ? WEXITSTATUS(status) : -1, QString::fromUtf8(shown), QString() };
}

} // namespace

// Each test runs once per database engine, with a fresh TestDatabase made in SetUp.
class ToolWritersTest : public testing::TestWithParam<Engine>
{
protected:
    void SetUp() override
    {
        t = std::make_unique<TestDatabase>(GetParam());
        // Every tool run against this database starts with these two arguments.
        db = { u"--connection"_s, t->ConnectionString() };
    }
    // Answers the first field of the first row; the query is expected to yield exactly one value.
    QVariant Scalar(const QString &sql)
    {
        TRecordSet set(&t->Db());
        set.OpenSql(sql);
        return set.DataSet()->Field(0)->Value();
    }
    QString StoredPassword(const QString &login)
    {
        TRecordSet set(&t->Db());
        set.OpenSql(u"select [Password] from operator where LoginId=:L"_s, { Param(u"L"_s, login) });
        // Gives an empty string when the login is missing, so a refused add reads as an empty
        // password.
        return set.RecordCount() == 1 ? set.DataSet()->Field(0)->AsString() : QString();
    }

    ScriptedPrompter prompter;
    std::unique_ptr<TestDatabase> t;
    QStringList db;
};

TEST_P(ToolWritersTest, PasswordsComeFromTheTerminalOrStandardInputNeverFromTheArguments)
{
    const QString saBefore = StoredPassword(u"sa"_s);
    QTemporaryDir home;
    const QString argument
        = u"密码不能写在命令行上(本机的其他用户用 ps 就能看到)。请不带密码运行,在终端上输入(不回显);或用 "
          u"--password-stdin 从标准输入读取。\n"_s;
    const QString notUtf8 = u"密码不是有效的 UTF-8 文字,没有做任何改动。\n"_s;
    const struct
    {
        QStringList args;
        QByteArray input;
        int code;
        QString err;
    } refused[] = {
        { db + QStringList { u"operator"_s, u"add"_s, u"zhang"_s, u"pw-on-line"_s }, {}, 2, argument },
        { db + QStringList { u"operator"_s, u"passwd"_s, u"sa"_s, u"pw-on-line"_s }, {}, 2, argument },
        { db + QStringList { u"operator"_s, u"passwd"_s, u"sa"_s, u"--password=pw-on-line"_s }, {}, 2, argument },
        { db + QStringList { u"operator"_s, u"add"_s, u"zhang"_s, u"--password-stdin"_s, u"pw-on-line"_s }, "pw\n", 2,
          argument },
        // no terminal to type on and no --password-stdin
        { db + QStringList { u"operator"_s, u"add"_s, u"zhang"_s }, "pw\n", 2,
          u"没有可以输入密码的终端: 请在终端上运行(密码不回显),或用 --password-stdin 从标准输入读取。\n"_s },
        { db + QStringList { u"operator"_s, u"add"_s, u"zhang"_s, u"--password-stdin"_s }, "\xff\xfe-pw\n", 1,
          notUtf8 },
        { db + QStringList { u"operator"_s, u"passwd"_s, u"sa"_s, u"--password-stdin"_s }, "a\xc3(\n", 1, notUtf8 },
        { QStringList { u"--home"_s, home.path(), u"config"_s, u"--provider"_s, u"postgresql"_s, u"--server"_s, u"h"_s,
                        u"--database"_s, u"d"_s, u"--password-stdin"_s },
          "\xed\xa0\x80\n", // an encoded surrogate
          1, notUtf8 },
    };
    for (const auto &c : refused) {
        // mid(2) drops the first two arguments so the trace shows the command itself.
        SCOPED_TRACE(c.args.mid(2).join(u' ').toStdString());
        const ToolRun r = runTool(c.args, c.input);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.err, c.err);
    }
    // Only the one starting operator remains, so none of the refused adds wrote a row.
    EXPECT_EQ(Scalar(u"select count(*) from operator"_s).toInt(), 1);
    EXPECT_EQ(StoredPassword(u"sa"_s), saBefore);
    // The refused config run must not have created the settings file.
    EXPECT_FALSE(QFile::exists(home.filePath(u"cfg.ini"_s)));

    // the first line of the standard input, spaces and all
    ToolRun r = runTool(db + QStringList { u"operator"_s, u"add"_s, u"zhang"_s, u"--password-stdin"_s },
                        "密码 with space\r\nnext line\n");
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(ZqPassword::Verify(StoredPassword(u"zhang"_s), u"密码 with space"_s));

    // typed on the terminal twice, never shown
    r = runOnTerminal(db + QStringList { u"operator"_s, u"passwd"_s, u"zhang"_s }, { "tty-Secret", "tty-Secret" });
    EXPECT_EQ(r.code, 0) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(u"密码: "_s)) << r.out.toStdString();
    // The typed text never appears in the terminal output, so input was not echoed.
    EXPECT_FALSE(r.out.contains(u"tty-Secret"_s)) << r.out.toStdString();
    EXPECT_TRUE(ZqPassword::Verify(StoredPassword(u"zhang"_s), u"tty-Secret"_s));
    const QString kept = StoredPassword(u"zhang"_s);
    // Different answers exit with 1 and leave the stored hash exactly as before.
    r = runOnTerminal(db + QStringList { u"operator"_s, u"passwd"_s, u"zhang"_s }, { "one", "two" });
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.out.contains(u"两次输入的密码不一样,没有做任何改动。"_s)) << r.out.toStdString();
    EXPECT_EQ(StoredPassword(u"zhang"_s), kept);
}

TEST_P(ToolWritersTest, ALoginTakenInAnyLetterCaseOrTooLongIsRefusedInOneLine)
{
    // This operator makes "wang" taken, so the first three cases collide with an existing login in
    // different letter cases, "sa" included.
    ASSERT_EQ(runTool(db + QStringList { u"operator"_s, u"add"_s, u"wang"_s, u"--password-stdin"_s }, "p\n").code, 0);
    // 51 characters is one over the limit of 50 named in the expected message.
    const QString tooLong = QString(51, u'x');
    const struct
    {
        QString login;
        QString err;
    } cases[] = {
        { u"wang"_s, u"已有登陆名为 wang 的操作员,没有做任何改动。\n"_s },
        { u"WANG"_s, u"已有登陆名为 wang 的操作员(登陆名不区分大小写),没有添加 WANG。\n"_s },
        { u"Sa"_s, u"已有登陆名为 sa 的操作员(登陆名不区分大小写),没有添加 Sa。\n"_s },
        { tooLong, u"没有添加操作员 %1: 登陆名最多 50 个字,现在有 51 个字。\n"_s.arg(tooLong) },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.login.toStdString());
        const ToolRun r = runTool(db + QStringList { u"operator"_s, u"add"_s, c.login, u"--password-stdin"_s }, "p\n");
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, c.err);
    }
    // sa plus wang: none of the four refused adds wrote anything.
    EXPECT_EQ(Scalar(u"select count(*) from operator"_s).toInt(), 2);
}

TEST_P(ToolWritersTest, WritersAtOnceAllSucceedOrSayTheDatabaseIsBusyAndNothingIsHalfWritten)
{
    // what one sample fill writes, for comparison
    TestDatabase reference(GetParam());
    const QStringList fill { u"demo-data"_s, u"--equipment"_s, u"60"_s, u"--no-history"_s };
    ASSERT_EQ(runTool(QStringList { u"--connection"_s, reference.ConnectionString() } + fill).code, 0);

    std::vector<std::unique_ptr<QProcess>> fills, adds;
    // Three fills and six adds are all started before any is waited on, so they compete for the
    // same database.
    for (int i = 0; i < 3; ++i)
        fills.push_back(startTool(db + fill));
    for (int i = 0; i < 6; ++i)
        adds.push_back(
            startTool(db + QStringList { u"operator"_s, u"add"_s, u"op%1"_s.arg(i), u"--password-stdin"_s }, "p\n"));
    int filled = 0;
    for (auto &p : fills) {
        const ToolRun r = finish(*p);
        if (r.code == 0)
            ++filled;
        else
            // refused by the check before the fill or, when both passed it
            // at once, by the one inside the fill's transaction
            EXPECT_TRUE(r.err.contains(u"示例数据只写入新建的数据库,没有做任何改动。"_s)
                        || r.err.contains(u"已有设备,示例数据只写入没有设备的数据库。"_s))
                << r.err.toStdString();
    }
    // Exactly one fill may win; the others must give one of the two refusals.
    EXPECT_EQ(filled, 1);
    int added = 0;
    for (auto &p : adds) {
        const ToolRun r = finish(*p);
        added += r.code == 0;
        if (r.code != 0) {
            EXPECT_TRUE(r.err.contains(u"数据库正被其他工作站占用"_s)) << r.err.toStdString();
        }
    }
    // The starting operator plus each add that reported success; a busy add wrote nothing.
    EXPECT_EQ(Scalar(u"select count(*) from operator"_s).toInt(), 1 + added);
    // Matching every table's count with the reference shows that the winning fill wrote all of its
    // rows and that the losers added none.
    for (const QString &table :
         { u"equipments"_s, u"equipmentsx"_s, u"department"_s, u"equicatas"_s, u"equikinds"_s }) {
        TRecordSet set(&reference.Db());
        set.OpenSql(u"select count(*) from "_s + table);
        EXPECT_EQ(Scalar(u"select count(*) from "_s + table).toInt(), set.DataSet()->Field(0)->AsInteger())
            << table.toStdString();
    }

    // a workstation that holds the database longer than the wait
    const QStringList shortWait { u"CHENGHENG_LOCK_WAIT=1"_s };
    const QString busy = u"数据库正被其他工作站占用,等待 1 秒后仍无法写入,这次的改动没有保存。请稍后再试。\n"_s;
    const struct
    {
        QStringList args;
        QString err;
    } waiting[] = {
        { { u"operator"_s, u"add"_s, u"held"_s, u"--password-stdin"_s }, u"没有添加操作员 held: "_s + busy },
        { { u"operator"_s, u"passwd"_s, u"sa"_s, u"--password-stdin"_s }, u"没有设置操作员 sa 的密码: "_s + busy },
        { { u"operator"_s, u"rights"_s, u"sa"_s, u"1"_s }, u"没有设置操作员 sa 的权限: "_s + busy },
    };
    const QString saBefore = StoredPassword(u"sa"_s);
    {
        // While this transaction is open it holds the rows each command would write; the checks
        // after the block expect none of these writes to remain.
        TTransaction held(&t->Db());
        // on the server: the rows the tool would write
        t->Db().ExecSql(u"insert into operator(LoginId) values ('held')"_s);
        t->Db().ExecSql(u"update operator set Note='held' where LoginId='sa'"_s);
        for (const auto &c : waiting) {
            SCOPED_TRACE(c.args.join(u' ').toStdString());
            QElapsedTimer timer;
            timer.start();
            const ToolRun r = runTool(db + c.args, "p\n", shortWait);
            // At least 1000 ms shows the tool waited out the whole lock wait before giving up.
            EXPECT_GE(timer.elapsed(), 1000);
            EXPECT_EQ(r.code, 1);
            EXPECT_EQ(r.err, c.err);
        }
    }
    EXPECT_EQ(StoredPassword(u"held"_s), QString());
    EXPECT_EQ(Scalar(u"select count(*) from operator where LoginId='held'"_s).toInt(), 0);
    EXPECT_EQ(StoredPassword(u"sa"_s), saBefore);
}

TEST_P(ToolWritersTest, ExportsAreSafeToOpenAndAWorkbookKeepsEveryRow)
{
    // A cell beginning with '=' that a spreadsheet would treat as a formula.
    const QString formula = u"=cmd|' /C calc'!A0"_s;
    // 40000 characters, long enough that the xlsx export must cut it.
    const QString memo(40000, u'长');
    t->Db().ExecSql(u"insert into options([Key], List, Label) values (900, :F, 'x'), (901, :M, 'y')"_s,
                    { Param(u"F"_s, formula), Param(u"M"_s, memo) });
    QTemporaryDir dir;
    // Returns the tool's standard output paired with the contents of the written file.
    const auto exportAs = [&](const QString &format, const QStringList &extra = {}) {
        const QString file = dir.filePath(u"options."_s + format);
        const ToolRun r = runTool(
            db + QStringList { u"export"_s, u"--table"_s, u"options"_s, u"--format"_s, format, u"--out"_s, file }
            + extra);
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return std::pair { r.out, QString::fromUtf8(f.readAll()) };
    };
    // by default a spreadsheet shows the name as text; --raw writes it as it is
    EXPECT_TRUE(exportAs(u"csv"_s).second.contains(u"900,'"_s + formula + u",x"_s));
    EXPECT_TRUE(exportAs(u"txt"_s).second.contains(u"900\t'"_s + formula + u"\tx"_s));
    EXPECT_TRUE(exportAs(u"csv"_s, { u"--raw"_s }).second.contains(u"900,"_s + formula + u",x"_s));
    EXPECT_TRUE(exportAs(u"txt"_s, { u"--raw"_s }).second.contains(u"900\t"_s + formula + u"\tx"_s));

    // the long memo is cut, every row written, and the cut row named
    const int rows = Scalar(u"select count(*) from options"_s).toInt();
    const QString out = exportAs(u"xlsx"_s).first;
    EXPECT_TRUE(out.contains(u"%1 行"_s.arg(rows))) << out.toStdString();
    EXPECT_TRUE(out.contains(u"已截断"_s)) << out.toStdString();
    // The caption row takes the first line, so the last data row is numbered rows + 1.
    EXPECT_TRUE(out.contains(u": %1\n"_s.arg(rows + 1))) << out.toStdString(); // the last row, below the captions
}

// Registers the parameterized tests for each engine.
ZQ_INSTANTIATE_ENGINES(ToolWritersTest);
