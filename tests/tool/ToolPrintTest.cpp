/*
 * Tests the tool's print command, which fills an HTML report template from the database and writes
 * a PDF. Each test builds its sample through the tool's own demo-data command, replaces the
 * company name, adds operator li, and stores templates through TReportStore. Print then runs the
 * tool and turns the PDF back into text with pdftotext. Assertions search that whitespace-free
 * text and the tool's streams, and check the exit code: 0 for success, 1 when the data does not
 * allow printing, 2 for wrong use.
 */
#include "data/RecordSet.h"
#include "proj/ReportStore.h"
#include "support/TestDb.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

struct Result
{
    int code;
    QString out, err;
};

// Waits up to 600 seconds and reads both streams as UTF-8 once the program has ended. A run that
// does not end normally gives code -1.
Result runProgram(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(600000);
    return { p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
             QString::fromUtf8(p.readAllStandardError()) };
}

Result runTool(const QStringList &args)
{
    return runProgram(QString::fromUtf8(CHENGHENG_TOOL), args);
}

// The text of a PDF file without blanks and line breaks.
QString pdfText(const QString &file)
{
    static const QRegularExpression space(u"\\s+"_s);
    // pdftotext places blanks and line breaks by page layout, so they are removed to let strings
    // such as 合计30台 match whatever the layout. The output file "-" sends the text to stdout, which
    // is read here.
    return runProgram(u"pdftotext"_s, { file, u"-"_s }).out.remove(space);
}

const QString Company = u"澄衡测试机械厂"_s;

} // namespace

// A sample database of 30 items with a company name, and the operator li who
// may print, and see only the JX codes and no model.
class ToolPrint : public testing::TestWithParam<Engine>
{
protected:
    void SetUp() override
    {
        test = std::make_unique<TestDatabase>(GetParam(), false);
        db = { u"--connection"_s, test->ConnectionString() };
        // demo-data with --no-history writes the 30 equipments that the counts below rely on.
        // Without exit code 0 the rest of SetUp would work on an empty database, so the assertion
        // stops there.
        const Result r = runTool(db + QStringList { u"demo-data"_s, u"--equipment"_s, u"30"_s, u"--no-history"_s });
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        TDatabase &d = Db();
        // Any company row demo-data wrote is deleted, so the row inserted with Id 1 is the only
        // one and u_Company prints the known name.
        d.ExecSql(u"delete from Company"_s);
        d.ExecSql(u"insert into Company(Id, CompanyName) values(1, :Name)"_s, { Param(u"Name"_s, Company) });
        // li holds only right 10002 in his comma-wrapped list. The rights test shows this is the
        // right the print command needs.
        d.ExecSql(u"insert into [operator](LoginId, Name, Rights) values('li', '李工', ',10002,')"_s);
        // The parameters fill the columns in order: IsFree false, prefix JX, values and factory
        // visible, part number hidden, DayEdit and ChangeHint off. Hiding the part number is why
        // li's ledger shows 无权限 in place of the model.
        d.ExecSql(u"insert into coderight(LoginId, IsFree, Prefix, ValueVisible, PartnoVisible, FactoryVisible, "
                  u"DayEdit, ChangeHint) values ('li', :F, 'JX', :T, :F, :T, :F, :F)"_s,
                  { Param(u"F"_s, false), Param(u"T"_s, true) });
    }

    TDatabase &Db() { return test->Db(); }
    QVariant Scalar(const QString &sql)
    {
        TRecordSet set(&Db());
        set.OpenSql(sql);
        return set.DataSet()->Field(0)->Value();
    }
    // Adds a report row in the given group under the title and returns its Id. With empty text no
    // template is saved, which leaves a report that was never designed; printing such a report
    // fails with 打印失败.
    int Template(int group, const QString &title, const QString &text)
    {
        TReportRow row { TReportStore::AddReport(title, group, &Db()), group, title, QString() };
        if (!text.isEmpty())
            TReportStore::SaveTemplate(row, text, &Db());
        return row.Id;
    }
    // Prints with the arguments after "print"; answers the PDF's text, empty
    // when the command failed or wrote nothing.
    QString Print(const QStringList &args, int expectedCode = 0)
    {
        // The PDF is removed before each run, so a file left by an earlier call cannot pass for
        // the output of this one.
        const QString pdf = dir.filePath(u"report.pdf"_s);
        QFile::remove(pdf);
        last = runTool(db + QStringList { u"print"_s } + args + QStringList { u"--pdf"_s, pdf });
        EXPECT_EQ(last.code, expectedCode) << last.err.toStdString();
        // A failed run must leave no PDF, so every refused case also proves nothing was written.
        if (last.code != 0) {
            EXPECT_FALSE(QFile::exists(pdf));
            return QString();
        }
        return pdfText(pdf);
    }

    ScriptedPrompter prompter;
    std::unique_ptr<TestDatabase> test;
    QStringList db;
    QTemporaryDir dir;
    Result last;
};

TEST_P(ToolPrint, PrintsTheLedgerAsTheOperatorSeesIt)
{
    Template(1, u"设备清单"_s,
             u"<html><body><h1>{{u_Company}}</h1><p>操作员{{u_Operator}}</p><table>"
             u"{{#d0.rows}}<tr><td>{{Code}}</td><td>{{PartNo1}}</td></tr>{{/d0.rows}}</table>"
             u"<p>合计{{d0.count}}台</p></body></html>"_s);
    // first and other are the lowest code overall and the lowest non-JX code. Seeing both in sa's
    // print and other missing from li's shows the JX filter at work.
    const QString first = Scalar(u"select min(Code) from equipments"_s).toString();
    const QString other = Scalar(u"select min(Code) from equipments where Code not like 'JX%'"_s).toString();
    const int jx = Scalar(u"select count(*) from equipments where Code like 'JX%'"_s).toInt();
    ASSERT_FALSE(other.isEmpty());
    ASSERT_GT(jx, 0);

    // As sa, all 30 rows are printed along with sa's name from the operator table, and stdout
    // names the template used.
    const QString all = Print({ u"--group"_s, u"1"_s, u"--template"_s, u"设备清单"_s, u"--ledger"_s });
    EXPECT_TRUE(all.contains(Company)) << all.toStdString();
    EXPECT_TRUE(all.contains(first)) << all.toStdString();
    EXPECT_TRUE(all.contains(other));
    EXPECT_TRUE(all.contains(u"合计30台"_s)) << all.toStdString();
    EXPECT_TRUE(all.contains(u"操作员" + Scalar(u"select Name from [operator] where LoginId='sa'"_s).toString()));
    EXPECT_TRUE(last.out.contains(u"设备清单"_s)) << last.out.toStdString();

    // As li, only the JX rows are counted, the part number column reads 无权限, and u_Operator gives
    // li's name rather than his login.
    const QString li
        = Print({ u"--group"_s, u"1"_s, u"--template"_s, u"设备清单"_s, u"--ledger"_s, u"--operator"_s, u"li"_s });
    EXPECT_TRUE(li.contains(u"合计%1台"_s.arg(jx))) << li.toStdString();
    EXPECT_FALSE(li.contains(other)) << "outside li's codes";
    EXPECT_FALSE(li.contains(u"C6140"_s));
    EXPECT_TRUE(li.contains(u"无权限"_s)) << "the model masked";
    EXPECT_TRUE(li.contains(u"操作员李工"_s));
}

TEST_P(ToolPrint, ChoosesOneTemplateOfTheGroupOrRefuses)
{
    const QString text = u"<p>{{u_Company}} 第{{d0.count}}行</p>"_s;
    // Two templates share the title 重名 in group 1, one sits in group 100, and 空白 has no text. This
    // gives each refusal below its own cause.
    const int twin1 = Template(1, u"重名"_s, text);
    Template(1, u"重名"_s, text);
    const int otherGroup = Template(100, u"调拨清单"_s, text);
    Template(1, u"空白"_s, QString());
    const QStringList group1 { u"--group"_s, u"1"_s, u"--ledger"_s };
    const struct
    {
        const char *What;
        QStringList Args;
        int Code;
        QString Message;
    } cases[] = {
        { "a title two templates share", group1 + QStringList { u"--template"_s, u"重名"_s }, 1,
          u"有多个名为重名的报表,请用 --template-id"_s },
        { "an unknown title", group1 + QStringList { u"--template"_s, u"没有"_s }, 1, u"没有名为 没有 的报表"_s },
        { "another group's template", group1 + QStringList { u"--template-id"_s, QString::number(otherGroup) }, 1,
          u"不属于第 1 组"_s },
        { "an unknown key", group1 + QStringList { u"--template-id"_s, u"99999"_s }, 1, u"没有编号为 99999"_s },
        { "a template never designed", group1 + QStringList { u"--template"_s, u"空白"_s }, 1, u"打印失败"_s },
        { "an unknown operator",
          group1 + QStringList { u"--template-id"_s, QString::number(twin1), u"--operator"_s, u"nobody"_s }, 1,
          u"没有登陆名为 nobody"_s },
        { "no group", { u"--template"_s, u"重名"_s }, 2, u"--group"_s },
        { "a group that is no number", { u"--group"_s, u"x"_s, u"--template"_s, u"重名"_s }, 2, u"报表组无效"_s },
        { "title and key", group1 + QStringList { u"--template"_s, u"重名"_s, u"--template-id"_s, u"1"_s }, 2,
          u"--template-id"_s },
        { "ledger and table", group1 + QStringList { u"--template"_s, u"重名"_s, u"--table"_s, u"moves"_s }, 2,
          u"只能选一个"_s },
        { "a table of another program",
          { u"--group"_s, u"1"_s, u"--template"_s, u"重名"_s, u"--table"_s, u"sqlite_master"_s },
          2,
          u"只能打印本系统的数据表"_s },
        { "an unknown argument", group1 + QStringList { u"--template"_s, u"重名"_s, u"--landscape"_s }, 2,
          u"无法识别的参数: --landscape"_s },
    };
    // Print checks each case's exit code and that no PDF was left, then stderr must hold the
    // case's message. SCOPED_TRACE names the failing case.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        Print(c.Args, c.Code);
        EXPECT_TRUE(last.err.contains(c.Message)) << last.err.toStdString();
    }
    // Choosing one of the shared titles by its Id works, and d0.count gives all 30 ledger rows.
    const QString one = Print(group1 + QStringList { u"--template-id"_s, QString::number(twin1) });
    EXPECT_TRUE(one.contains(Company + u"第30行"_s)) << one.toStdString();

    // without --pdf nothing is written
    const Result r = runTool(db + QStringList { u"print"_s, u"--group"_s, u"1"_s, u"--template"_s, u"重名"_s });
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.contains(u"--pdf"_s)) << r.err.toStdString();
}

// A kind's table gives its set with display values, and a list group its
// empty filter as d1; another table gives its rows with the columns named as
// the schema spells them.
TEST_P(ToolPrint, PrintsATablesRowsWithTheFilterOfAList)
{
    // The moves store only AssetId. The list printout must still show asset 2's code through
    // AssetCode, the display value the kind's set supplies.
    Db().ExecSql(u"insert into moves(Id, AssetId, MoveReason) values(1, 1, '搬迁'), (2, 2, '搬迁')"_s);
    const QString code = Scalar(u"select Code from equipments where Id=2"_s).toString();
    const QString text = u"<p>{{#d0.rows}}[{{AssetCode}}{{MoveReason}}]{{/d0.rows}}条件{{d1.count}}</p>"_s;
    Template(100, u"调拨清单"_s, text);
    Template(159, u"调拨单"_s, text);
    // MOVES in capitals finds the moves table. In group 100, d1.count prints 1.
    const QString list = Print({ u"--group"_s, u"100"_s, u"--template"_s, u"调拨清单"_s, u"--table"_s, u"MOVES"_s });
    EXPECT_TRUE(list.contains(u"["_s + code + u"搬迁]"_s)) << list.toStdString();
    EXPECT_TRUE(list.contains(u"条件1"_s)) << list.toStdString();
    // Group 159 gives no count after 条件, so only 条件 follows the row.
    const QString single = Print({ u"--group"_s, u"159"_s, u"--template"_s, u"调拨单"_s, u"--table"_s, u"moves"_s });
    EXPECT_TRUE(single.contains(u"搬迁]条件"_s) && !single.contains(u"条件1"_s)) << single.toStdString();

    // report is not a kind's table, so its rows use the schema's column names Title and GrpId.
    // Both reports added so far, in groups 100 and 1, appear.
    Template(1, u"报表目录"_s, u"<p>{{#d0.rows}}({{Title}}@{{GrpId}}){{/d0.rows}}</p>"_s);
    const QString reports = Print({ u"--group"_s, u"1"_s, u"--template"_s, u"报表目录"_s, u"--table"_s, u"report"_s });
    EXPECT_TRUE(reports.contains(u"(调拨清单@100)"_s)) << reports.toStdString();
    EXPECT_TRUE(reports.contains(u"(报表目录@1)"_s)) << reports.toStdString();
}

// A single record's template prints the record asked for, by its key or,
// for equipment, by its code; a template that prints rows is refused when no
// rows are named, one that prints none is printed.
TEST_P(ToolPrint, PrintsTheRecordAskedForAndRefusesRowsNotNamed)
{
    Db().ExecSql(u"insert into moves(Id, AssetId, MoveReason) values(1, 1, '搬迁'), (2, 2, '维修')"_s);
    const QString third = Scalar(u"select Code from equipments where Id=3"_s).toString();
    const QString notJx = Scalar(u"select min(Code) from equipments where Code not like 'JX%'"_s).toString();
    // 卡片 and 调拨单 read single-record fields such as d0.Code, so they print one record. 封面 uses no
    // data set, so it may print without any rows named.
    Template(1, u"卡片"_s, u"<p>卡片{{d0.Code}}共{{d0.count}}</p>"_s);
    Template(159, u"调拨单"_s, u"<p>调拨{{d0.MoveReason}}共{{d0.count}}</p>"_s);
    Template(1, u"封面"_s, u"<p>封面{{u_Company}}</p>"_s);
    const QStringList card { u"--group"_s, u"1"_s, u"--template"_s, u"卡片"_s };
    const QStringList move { u"--group"_s, u"159"_s, u"--template"_s, u"调拨单"_s };
    const struct
    {
        const char *What;
        QStringList Args;
        QString Printed;
    } printed[] = {
        { "the ledger by key", card + QStringList { u"--ledger"_s, u"--id"_s, u"3"_s }, u"卡片"_s + third + u"共1"_s },
        { "the ledger by code", card + QStringList { u"--ledger"_s, u"--code"_s, third },
          u"卡片"_s + third + u"共1"_s },
        { "the equipment table by code", card + QStringList { u"--table"_s, u"equipments"_s, u"--code"_s, third },
          u"卡片"_s + third + u"共1"_s },
        { "a transfer by key", move + QStringList { u"--table"_s, u"moves"_s, u"--id"_s, u"2"_s }, u"调拨维修共1"_s },
        { "no data set, no rows", { u"--group"_s, u"1"_s, u"--template"_s, u"封面"_s }, u"封面"_s + Company },
    };
    // Each accepted case must yield exactly one record, so the text holds 共1 together with the
    // record asked for. Equipment 3 is reached by key, by code through --ledger, and by code
    // through the equipments table.
    for (const auto &c : printed) {
        SCOPED_TRACE(c.What);
        const QString text = Print(c.Args);
        EXPECT_TRUE(text.contains(c.Printed)) << text.toStdString();
    }
    const struct
    {
        const char *What;
        QStringList Args;
        int Code;
        QString Message;
    } refused[] = {
        { "rows not named", card, 2, u"请用 --ledger (设备台账) 或 --table 数据表"_s },
        { "an unknown key", card + QStringList { u"--ledger"_s, u"--id"_s, u"999"_s }, 1, u"没有 Id 为 999 的记录"_s },
        { "a code the operator may not see",
          card + QStringList { u"--ledger"_s, u"--code"_s, notJx, u"--operator"_s, u"li"_s }, 1,
          u"没有 Code 为 %1 的记录"_s.arg(notJx) },
        { "a code of a transfer", move + QStringList { u"--table"_s, u"moves"_s, u"--code"_s, third }, 2,
          u"--code 只用于设备台账"_s },
        { "a key without rows", card + QStringList { u"--id"_s, u"3"_s }, 2, u"只用于 --ledger 或 --table"_s },
        { "a key that is no number", card + QStringList { u"--ledger"_s, u"--id"_s, u"x"_s }, 2,
          u"记录的编号无效: x"_s },
        { "key and code", card + QStringList { u"--ledger"_s, u"--id"_s, u"3"_s, u"--code"_s, third }, 2,
          u"--id 与 --code 只能选一个"_s },
    };
    // Each refusal must give its exit code and its message. li asking for a non-JX code gets the
    // same not-found message as for a code that does not exist.
    for (const auto &c : refused) {
        SCOPED_TRACE(c.What);
        Print(c.Args, c.Code);
        EXPECT_TRUE(last.err.contains(c.Message)) << last.err.toStdString();
        // one line of the tool's own (the platform may add warnings of its own)
        static const QRegularExpression platform(u"^QStandardPaths:"_s);
        // SkipEmptyParts drops the empty piece after the final newline, so one message counts as
        // one line.
        QStringList lines = last.err.split(u'\n', Qt::SkipEmptyParts);
        lines.removeIf([](const QString &line) { return platform.match(line).hasMatch(); });
        EXPECT_EQ(lines.size(), 1) << last.err.toStdString();
    }
}

ZQ_INSTANTIATE_ENGINES(ToolPrint);
