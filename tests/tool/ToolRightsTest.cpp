/*
 * Checks the right each of import, print and export needs when the tool runs with --operator.
 * Without the right the command exits 1, prints one fixed line naming the right's number, and
 * leaves no file and no imported row. With the right added the same command succeeds, and without
 * --operator it runs as sa. The one test adds an equipment, operator wu with only rights 118 and
 * 119 and full code access, a report in group 1 and a one-row CSV, then loops over the three
 * commands.
 */
#include "data/RecordSet.h"
#include "proj/ReportStore.h"
#include "support/TestDb.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

struct ToolRun
{
    int code;
    QString out, err;
};

ToolRun runTool(const QStringList &args)
{
    // a private runtime folder: the printing platform would warn without one
    static const QTemporaryDir runtime;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // runtime is a function-local static, so it is made on the first call, shared by every run in
    // the process, and removed when the process ends.
    env.insert(u"XDG_RUNTIME_DIR"_s, runtime.path());
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QString::fromUtf8(CHENGHENG_TOOL), args);
    p.closeWriteChannel();
    p.waitForFinished(600000);
    return { p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
             QString::fromUtf8(p.readAllStandardError()) };
}

} // namespace

// The tool acting as an operator checks his right for the command as the
// window does, in the window's words; without --operator it acts as sa.
class ToolRights : public testing::TestWithParam<Engine>
{
};

TEST_P(ToolRights, AnOperatorNeedsTheRightOfTheWindow)
{
    ScriptedPrompter prompter;
    TestDatabase t(GetParam());
    TDatabase &db = t.Db();
    db.ExecSql(u"insert into equipments(Id, Code) values(1, 'A1')"_s);
    db.ExecSql(u"insert into [operator](LoginId, Name, Rights) values('wu', '吴工', ',118,119,')"_s);
    db.ExecSql(u"insert into coderight(LoginId, IsFree, Prefix, ValueVisible, PartnoVisible, FactoryVisible, "
               u"DayEdit, ChangeHint) values ('wu', :T, '', :T, :T, :T, :T, :F)"_s,
               { Param(u"T"_s, true), Param(u"F"_s, false) });
    TReportRow report { TReportStore::AddReport(u"清单"_s, 1, &db), 1, u"清单"_s, QString() };
    TReportStore::SaveTemplate(report, u"<p>{{#d0.rows}}{{Code}}{{/d0.rows}}</p>"_s, &db);
    QTemporaryDir dir;
    const QString csv = dir.filePath(u"new.csv"_s);
    {
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(u"设备编号,设备名称\r\nB1,车床\r\n"_s.toUtf8());
    }
    const QString out = dir.filePath(u"out"_s);
    const struct
    {
        const char *What;
        QStringList Args;
        int Right;
    } commands[] = {
        { "import", { u"import"_s, csv }, 121 },
        { "print",
          { u"print"_s, u"--group"_s, u"1"_s, u"--template"_s, u"清单"_s, u"--ledger"_s, u"--pdf"_s, out },
          10002 },
        { "export", { u"export"_s, u"--ledger"_s, u"--format"_s, u"csv"_s, u"--out"_s, out }, 10004 },
    };
    const QStringList conn { u"--connection"_s, t.ConnectionString() };
    const auto imported = [&db] {
        TRecordSet set(&db);
        set.OpenSql(u"select count(*) from equipments where Code='B1'"_s);
        return set.DataSet()->Field(0)->AsInteger();
    };
    // Each round first proves the refusal, then grants the right and runs again. It then restores
    // wu's rights and deletes B1 and the output file, so the sa run and the next command start
    // from the same state.
    for (const auto &c : commands) {
        SCOPED_TRACE(c.What);
        ToolRun r = runTool(conn + c.Args + QStringList { u"--operator"_s, u"wu"_s });
        EXPECT_EQ(r.code, 1);
        // The whole of stderr must equal this single line, with the missing right's number in
        // parentheses.
        EXPECT_EQ(r.err, u"对不起,您没有该功能的操作权限,请与管理员联系(%1).\n"_s.arg(c.Right));
        EXPECT_FALSE(QFile::exists(out));
        EXPECT_EQ(imported(), 0);

        // The right is appended inside the comma-wrapped list, giving ,118,119,N,.
        db.ExecSql(u"update [operator] set Rights=:R where LoginId='wu'"_s,
                   { Param(u"R"_s, u",118,119,%1,"_s.arg(c.Right)) });
        r = runTool(conn + c.Args + QStringList { u"--operator"_s, u"wu"_s });
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        db.ExecSql(u"update [operator] set Rights=',118,119,' where LoginId='wu'"_s);
        db.ExecSql(u"delete from equipments where Code='B1'"_s);
        QFile::remove(out);

        // sa may do everything
        r = runTool(conn + c.Args);
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        db.ExecSql(u"delete from equipments where Code='B1'"_s);
        QFile::remove(out);
    }
}

ZQ_INSTANTIATE_ENGINES(ToolRights);
