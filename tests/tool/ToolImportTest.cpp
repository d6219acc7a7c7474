/*
 * Runs the tool's import command as a child process against a database of each engine, then checks
 * its console output and what lands in the equipments table. SetUp adds one category with Id 1 and
 * fifty equipments coded OLD1 to OLD50, so the rows an import adds start at Id 51, and by default
 * Codes reads only those. WriteCsv puts a UTF-8 file into the fixture's temporary folder,
 * runImport runs the tool on it, and Codes reads the new rows back as Code:CataId:Addman strings.
 */
#include "data/RecordSet.h"
#include "support/TestDb.h"

#include <QDate>
#include <QDateTime>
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

// Puts --connection and import ahead of the given arguments. Stdin is closed at once, so the tool
// cannot wait on input. A run that does not end normally gives code -1 instead of an exit code.
ToolRun runImport(const QString &connection, const QStringList &args)
{
    QProcess p;
    p.start(QString::fromUtf8(CHENGHENG_TOOL), QStringList { u"--connection"_s, connection, u"import"_s } + args);
    p.closeWriteChannel();
    p.waitForFinished(600000);
    return { p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
             QString::fromUtf8(p.readAllStandardError()) };
}

} // namespace

class ToolImportTest : public testing::TestWithParam<Engine>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        test = std::make_unique<TestDatabase>(GetParam());
        // The category is named 机床, so import rows that name this category resolve to CataId 1.
        test->Db().ExecSql(u"insert into equicatas(Id, Code, Name, SlfId) values(1, '1.', '机床', 1)"_s);
        // Ids 1 to 50 are taken, so the import's first new row must get Id 51, as the success
        // message checked below states.
        for (int id = 1; id <= 50; ++id)
            test->Db().ExecSql(u"insert into equipments(Id, Code) values(:Id, :Code)"_s,
                               { Param(u"Id"_s, id), Param(u"Code"_s, u"OLD%1"_s.arg(id)) });
    }

    QString WriteCsv(const QString &name, const QString &text)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
        return path;
    }
    QStringList Codes(const QString &where = u"Id > 50"_s)
    {
        TRecordSet set(&test->Db());
        // coalesce turns a missing category into 0, so a row without one reads as Code:0:sa
        // instead of having an empty middle part.
        set.OpenSql(u"select Code, coalesce(CataId, 0), Addman from equipments where "_s + where + u" order by Id"_s);
        QStringList codes;
        for (int r = 0; r < set.RecordCount(); ++r)
            codes << set.DataSet()->CellText(r, 0) + u':' + set.DataSet()->CellText(r, 1) + u':'
                    + set.DataSet()->CellText(r, 2);
        return codes;
    }

    ScriptedPrompter prompter;
    QTemporaryDir dir;
    std::unique_ptr<TestDatabase> test;
};

TEST_P(ToolImportTest, RejectedRowsStopTheImportUnlessSkippedAndADryRunWritesNothing)
{
    // The header is row 1. Rows 2 and 6 are valid. Row 3 is all empty and counts as neither
    // importable nor rejected, since the summary says 2 and 2. Row 4 names an unknown category and
    // row 5 a value that is not a number. The quoted "1,200.50" keeps its comma inside one field
    // and must read as 1200.5. Row 6's date is written in a third form and is still accepted.
    const QString csv = WriteCsv(u"equipments.csv"_s,
                                 u"设备编号,设备名称,设备分类,设备原值,购置日期\r\n"
                                 u"N1,车床,机床,\"1,200.50\",2024-03-05\r\n"
                                 u",,,,\r\n"
                                 u"N2,铣床,飞机,800,2024/3/6\r\n"
                                 u"N3,钻床,,很贵,\r\n"
                                 u"N4,刨床,机床,300,2024年3月7日\r\n"_s);
    // a dry run lists what would go in and what would not, and writes nothing
    ToolRun r = runImport(test->ConnectionString(), { csv, u"--dry-run"_s });
    // A dry run that finds rejected rows still exits 1, and Codes stays empty because nothing was
    // written.
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.out.contains(u"第2行 N1 车床"_s)) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(u"第6行 N4 刨床"_s)) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(u"可以导入 2 行, 不能导入 2 行"_s)) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains(u"第4行 编号 N2 设备分类: 没有名为“飞机”的设备分类"_s)) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(u"第5行 编号 N3 设备原值: “很贵”不是数字"_s)) << r.err.toStdString();
    EXPECT_TRUE(Codes().isEmpty());

    // without --skip-rejected nothing goes in
    r = runImport(test->ConnectionString(), { csv });
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(u"有 2 行不能导入, 没有导入任何数据"_s)) << r.err.toStdString();
    EXPECT_TRUE(Codes().isEmpty());

    // With --skip-rejected the two good rows go in as Ids 51 and 52, and the rejected rows are
    // still reported on stderr.
    r = runImport(test->ConnectionString(), { csv, u"--skip-rejected"_s });
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(u"已导入 2 台设备 (ID 51 到 52, 操作员 sa)"_s)) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains(u"第4行 编号 N2"_s)) << r.err.toStdString();
    EXPECT_EQ(Codes(), (QStringList { u"N1:1:sa"_s, u"N4:1:sa"_s }));
    TRecordSet set(&test->Db());
    set.OpenSql(u"select OriginalValue, BuyDate from equipments where Code='N1'"_s);
    EXPECT_DOUBLE_EQ(set.DataSet()->Field(0)->AsFloat(), 1200.5);
    EXPECT_EQ(set.DataSet()->Field(1)->AsDateTime().date(), QDate(2024, 3, 5));
}

TEST_P(ToolImportTest, TheMappingIsGivenOnTheCommandLine)
{
    // --map is accepted both as a separate word and joined with =. --sheet list is accepted for
    // list.csv, while an unknown sheet name is refused below. The column 设备名称 is not used once 名称
    // is mapped to EqiName.
    const QString csv = WriteCsv(u"list.csv"_s,
                                 u"编号,名称,设备名称\r\n"
                                 u"M1,空压机,不要这一列\r\n"_s);
    // the title that equals a label maps itself; --map overrides it and adds others
    ToolRun r = runImport(test->ConnectionString(),
                          { csv, u"--map"_s, u"设备编号=编号"_s, u"--map=EqiName=名称"_s, u"--sheet"_s, u"list"_s });
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    TRecordSet set(&test->Db());
    set.OpenSql(u"select Code, EqiName from equipments where Id=51"_s);
    EXPECT_EQ(set.DataSet()->Field(0)->AsString(), u"M1"_s);
    EXPECT_EQ(set.DataSet()->Field(1)->AsString(), u"空压机"_s);

    // wrong use says what is wrong and writes nothing
    const struct
    {
        QStringList args;
        int code;
        QString message;
    } wrong[] {
        { { csv, u"--map"_s, u"价格=名称"_s }, 2, u"--map 价格=名称: 请写成 目标=源列"_s },
        { { csv, u"--map"_s, u"设备编号=价格"_s }, 2, u"没有标题为 价格 的列"_s },
        { { csv, u"--sheet"_s, u"Sheet9"_s }, 2, u"没有名为 Sheet9 的表"_s },
        { { dir.filePath(u"none.csv"_s) }, 1, u"源文件%1不存在,请检查."_s.arg(dir.filePath(u"none.csv"_s)) },
        { { csv, csv }, 2, u"用法"_s },
    };
    // Usage errors exit 2 and a missing source file exits 1. After all of them only the first
    // import's M1 row exists, with no category (0) and sa as its operator.
    for (const auto &w : wrong) {
        r = runImport(test->ConnectionString(), w.args);
        EXPECT_EQ(r.code, w.code) << w.args.join(u' ').toStdString();
        EXPECT_TRUE(r.err.contains(w.message)) << r.err.toStdString();
    }
    EXPECT_EQ(Codes(), QStringList { u"M1:0:sa"_s });
}

ZQ_INSTANTIATE_ENGINES(ToolImportTest);
