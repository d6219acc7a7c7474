#include "data/RecordSet.h"
#include "support/TestDb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

struct TToolRun
{
    int code;
    QString out, err;
};

TToolRun runBackupTool(const QStringList &args)
{
    QProcess p;
    p.start(QString::fromUtf8(CHENGHENG_TOOL), args);
    p.closeWriteChannel();
    p.waitForFinished(600000);
    return { p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
             QString::fromUtf8(p.readAllStandardError()) };
}

} // namespace

class ToolBackupTest : public testing::TestWithParam<Engine>
{
};

TEST_P(ToolBackupTest, BackupAndRestoreTheWholeDatabase)
{
    ScriptedPrompter prompter;
    TestDatabase t(GetParam());
    QTemporaryDir dir;
    const QStringList db { u"--connection"_s, t.ConnectionString() };
    const QString file = dir.filePath(u"整库.bak"_s);
    const auto title = [&t] {
        TRecordSet set(&t.Db());
        set.OpenSql(u"select Title from link where Id=1"_s);
        return set.DataSet()->IsEmpty() ? QString() : set.DataSet()->Field(0)->AsString();
    };
    t.Db().ExecSql(u"insert into link (Id, GroupId, Title) values (1, 0, '备份时')"_s);

    TToolRun r = runBackupTool(db + QStringList { u"backup"_s, file });
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, u"已备份到 %1。\n"_s.arg(file));
    t.Db().ExecSql(u"update link set Title='之后' where Id=1"_s);

    // not a backup: refused, nothing changed
    const QString text = dir.filePath(u"text.bak"_s);
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("no backup\n");
    f.close();
    r = runBackupTool(db + QStringList { u"restore"_s, text });
    EXPECT_EQ(r.code, 1);
    // one line, the archive reader's own words after it on the server
    EXPECT_TRUE(r.err.startsWith(u"恢复失败: 不是本系统的备份文件: %1"_s.arg(text))) << r.err.toStdString();
    EXPECT_EQ(r.err.count(u'\n'), 1);
    EXPECT_EQ(title(), u"之后"_s);

    // the database connection of this test is idle: the restore goes through
    t.Db().Close();
    r = runBackupTool(db + QStringList { u"restore"_s, file });
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, u"已从 %1 恢复数据库。\n"_s.arg(file));
    ASSERT_TRUE(t.Db().Connect(t.ConnectionString()));
    EXPECT_EQ(title(), u"备份时"_s);

    // wrong use
    for (const QStringList &args : { QStringList { u"backup"_s }, QStringList { u"restore"_s, file, file } })
        EXPECT_EQ(runBackupTool(db + args).code, 2);
}

ZQ_INSTANTIATE_ENGINES(ToolBackupTest);
