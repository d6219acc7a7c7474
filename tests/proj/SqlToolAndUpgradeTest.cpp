/*
 * Tests the SQL tool's splitting of text into statements and its all-or-nothing run, then the
 * upgrade offered for a database an older program left at version 1. SqlToolTest checks that only
 * blank lines are dropped, and that RunSqlTool leaves no transaction open whether it commits or
 * rolls back. UpgradeOfferTest rolls the schema back to version 1 in SetUp. It then drives
 * OfferUpgrade with queued prompter answers and checks the version, the report rows the upgrade
 * adds, and the exact texts shown. Both fixtures run once per engine through
 * ZQ_INSTANTIATE_ENGINES.
 */
#include "data/Errors.h"
#include "data/Paths.h"
#include "data/Schema.h"
#include "proj/SqlTool.h"
#include "proj/Upgrade.h"
#include "support/TestDb.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

// ---------------------------------------------------------------------------
// The SQL tool

class SqlToolTest : public DbTest
{
};

TEST_P(SqlToolTest, EveryNonBlankLineIsOneStatementAllCommittedTogether)
{
    // Lines split on \n only, so "select 2\r\n" keeps its \r. Lines that are empty after trimming
    // are dropped, but kept lines are not trimmed, so five lines here give three statements.
    EXPECT_EQ(SqlToolStatements(u"select 1\n\n   \r\nselect 2\r\n  update x set a=1  "_s),
              (QStringList { u"select 1"_s, u"select 2\r"_s, u"  update x set a=1  "_s }));
    // Text of blank lines alone yields no statements at all.
    EXPECT_TRUE(SqlToolStatements(u"\n \n"_s).isEmpty());

    // The semicolon inside 'b;c' stays in the stored value, showing a line is never split on
    // semicolons.
    RunSqlTool(*db,
               u"insert into link (Id, GroupId, Title) values (1, 0, 'a')\n\n"
               u"insert into link (Id, GroupId, Title) values (2, 0, 'b;c')\n"
               u"update link set Title='x' where Id=1\n"_s);
    // After a successful run the tool has committed and closed its transaction.
    EXPECT_FALSE(db->InTransaction());
    EXPECT_EQ(Scalar(u"select count(*) from link"_s).toInt(), 2);
    EXPECT_EQ(Scalar(u"select Title from link where Id=1"_s).toString(), u"x"_s);
    EXPECT_EQ(Scalar(u"select Title from link where Id=2"_s).toString(), u"b;c"_s);
}

TEST_P(SqlToolTest, AFailingLineRollsBackTheLinesBeforeIt)
{
    // Each text fails on a later line after earlier lines have already changed data; the second
    // text also empties operator first.
    const QString lines[] = {
        u"insert into link (Id, GroupId, Title) values (5, 0, 'a')\nupdate nosuchtable set a=1"_s,
        // the key taken twice: the second insert fails
        u"delete from operator\ninsert into link (Id, Title) values (5, 'a')\ninsert into link (Id, Title) values (5, 'b')"_s,
    };
    for (const QString &text : lines) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_THROW(RunSqlTool(*db, text), EDatabaseError);
        EXPECT_FALSE(db->InTransaction());
        // Zero links and the surviving 'sa' operator show the earlier insert and the delete were
        // both rolled back.
        EXPECT_EQ(Scalar(u"select count(*) from link"_s).toInt(), 0);
        EXPECT_EQ(Scalar(u"select count(*) from operator where LoginId='sa'"_s).toInt(), 1);
    }
}

ZQ_INSTANTIATE_ENGINES(SqlToolTest);

// ---------------------------------------------------------------------------
// The upgrade offer

class UpgradeOfferTest : public DbTest
{
protected:
    // Points the data folder at a temporary directory so proposed backup paths land there.
    void SetUp() override
    {
        DbTest::SetUp();
        ZqPaths::SetDataFolder(home.path());
        // as an older program left it
        db->ExecSql(u"delete from report"_s);
        // With no report rows and only the version 1 record left, TSchema::Version reads 1.
        db->ExecSql(u"delete from schema_version where Version>1"_s);
    }
    int Version() { return TSchema::Version(*db); }
    int Reports() { return Scalar(u"select count(*) from report"_s).toInt(); }

    // A backup that records the version it found and writes the file.
    TBackupFunction RecordingBackup()
    {
        // The backup records the schema version it saw, so a test can tell it ran before any
        // upgrade step; a failed write throws EZqError.
        return [this](TDatabase &d, const QString &file) {
            backedUpAt = TSchema::Version(d);
            QFile f(file);
            if (!f.open(QIODevice::WriteOnly) || f.write("backup") != 6)
                throw EZqError(u"写入备份文件失败"_s);
        };
    }

    // The expected question: a fixed explanation naming version 1 and the current version,
    // followed by the text that differs per prompt.
    QString Question(const QString &last) const
    {
        return u"该数据库是旧版本的程序建立的 (版本 1),需要升级到版本 %1 才能使用。\r\n"
               u"升级之后,旧版本的程序将不能再打开它。\r\n\r\n"_s.arg(TSchema::CurrentVersion)
            + last;
    }
    QString Done() const { return u"\r\n数据库已升级到版本 %1。\t"_s.arg(TSchema::CurrentVersion); }

    QTemporaryDir home;
    // Stays 0 unless a RecordingBackup function runs.
    int backedUpAt = 0;
};

TEST_P(UpgradeOfferTest, WithABackupTheUserBacksUpFirstOrUpgradesStraightAway)
{
    const QString backupQuestion
        = Question(u"升级之前是否先备份数据库?\r\n是: 备份后升级; 否: 不备份,直接升级; 取消: 不升级。"_s);
    // Yes: the file is named, written while the database is still old, and
    // then the steps run
    const QString file = home.filePath(u"before.bak"_s);
    prompter->QueueAnswer(Prompter::Answer::Yes);
    prompter->QueueFile(file);
    EXPECT_EQ(OfferUpgrade(*db, RecordingBackup()), TUpgradeResult::Upgraded);
    // Version 1 here proves the backup ran before the upgrade steps.
    EXPECT_EQ(backedUpAt, 1);
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(Version(), TSchema::CurrentVersion);
    // Reports above zero show the upgrade steps insert report rows.
    EXPECT_GT(Reports(), 0);
    // Three prompts: the question, the save-file dialog and the closing message.
    ASSERT_EQ(prompter->Entries().size(), 3);
    EXPECT_EQ(prompter->Entries()[0].text, backupQuestion);
    EXPECT_EQ(prompter->Entries()[1].kind, ScriptedPrompter::Kind::SaveFile);
    EXPECT_EQ(prompter->LastText(), Done());

    // a current database is left alone without a word
    prompter->ClearEntries();
    EXPECT_EQ(OfferUpgrade(*db, RecordingBackup()), TUpgradeResult::UpToDate);
    EXPECT_TRUE(prompter->Entries().isEmpty());

    // No: upgraded without a backup
    db->ExecSql(u"delete from schema_version where Version>1"_s);
    backedUpAt = 0;
    prompter->ClearEntries();
    prompter->QueueAnswer(Prompter::Answer::No);
    EXPECT_EQ(OfferUpgrade(*db, RecordingBackup()), TUpgradeResult::Upgraded);
    EXPECT_EQ(backedUpAt, 0);
    EXPECT_EQ(Version(), TSchema::CurrentVersion);
    // Choosing No shows no save dialog.
    EXPECT_EQ(prompter->Texts(), (QStringList { backupQuestion, Done() }));
}

TEST_P(UpgradeOfferTest, NothingChangesWhenTheUserDeclinesOrTheBackupFails)
{
    struct Case
    {
        const char *what;
        Prompter::Answer answer;
        QString file; // the backup file named, when asked
        bool failingBackup;
        TUpgradeResult result;
        QString message; // the last text shown
    };
    const QString failure = u"\r\n备份失败,数据库没有升级:\r\n没有空间\t"_s;
    // Cancel shows only the question; Yes with no file named declines after the dialog; a throwing
    // backup gives Failed and appends its message to the failure text.
    const Case cases[] = {
        { "cancelled", Prompter::Answer::Cancel, QString(), false, TUpgradeResult::Declined, QString() },
        { "no backup file named", Prompter::Answer::Yes, QString(), false, TUpgradeResult::Declined, QString() },
        { "backup failed", Prompter::Answer::Yes, u"x.bak"_s, true, TUpgradeResult::Failed, failure },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        prompter->ClearEntries();
        prompter->QueueAnswer(c.answer);
        if (c.answer == Prompter::Answer::Yes)
            prompter->QueueFile(c.file.isEmpty() ? QString() : home.filePath(c.file));
        const TBackupFunction backup = c.failingBackup
            ? TBackupFunction([](TDatabase &, const QString &) { throw EZqError(u"没有空间"_s); })
            : RecordingBackup();
        EXPECT_EQ(OfferUpgrade(*db, backup), c.result);
        // In every case the version stays 1 and no report rows appear.
        EXPECT_EQ(Version(), 1);
        EXPECT_EQ(Reports(), 0);
        if (!c.message.isEmpty())
            EXPECT_EQ(prompter->LastText(), c.message);
        else
            EXPECT_EQ(prompter->Entries().size(), c.answer == Prompter::Answer::Yes ? 2 : 1);
    }
}

TEST_P(UpgradeOfferTest, WithoutABackupTheUserIsOnlyAskedWhetherToUpgrade)
{
    const QString question = Question(u"现在升级吗?"_s);
    prompter->QueueOk(false);
    // With an empty backup function the prompt is OkCancel rather than Yes, No or Cancel.
    EXPECT_EQ(OfferUpgrade(*db, {}), TUpgradeResult::Declined);
    EXPECT_EQ(Version(), 1);
    EXPECT_EQ(prompter->Texts(), QStringList { question });
    EXPECT_EQ(prompter->Entries()[0].kind, ScriptedPrompter::Kind::OkCancel);

    prompter->ClearEntries();
    prompter->QueueOk(true);
    EXPECT_EQ(OfferUpgrade(*db, {}), TUpgradeResult::Upgraded);
    EXPECT_EQ(Version(), TSchema::CurrentVersion);
    EXPECT_EQ(prompter->Texts(), (QStringList { question, Done() }));
}

TEST_P(UpgradeOfferTest, ANewerDatabaseOrOneWithoutVersionIsRefusedUnasked)
{
    const struct
    {
        QString change;
        QString reason;
    } cases[] = {
        { u"insert into schema_version (Version) values (%1)"_s.arg(TSchema::CurrentVersion + 1),
          TSchema::VersionProblem(TSchema::CurrentVersion + 1) },
        { u"delete from schema_version"_s, u"数据库中没有版本记录,无法升级。"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.change.toStdString());
        // Changes accumulate: the second case deletes every version record, including the newer
        // one the first inserted.
        db->ExecSql(c.change);
        prompter->ClearEntries();
        EXPECT_EQ(OfferUpgrade(*db, RecordingBackup()), TUpgradeResult::Refused);
        // The refusal is shown as the only text, without any question.
        EXPECT_EQ(prompter->Texts(), QStringList { u"\r\n无法使用该数据库:\r\n"_s + c.reason + u"\t"_s });
        EXPECT_EQ(backedUpAt, 0);
        EXPECT_EQ(Reports(), 0);
    }
}

TEST_P(UpgradeOfferTest, TheProposedBackupLiesInTheDataFolderUnderASafeName)
{
    const QString date = QDate::currentDate().toString(u"yyyyMMdd"_s);
    const QString path = UpgradeBackupPath(*db, 1);
    EXPECT_TRUE(path.startsWith(ZqPaths::DataFolder() + u'/')) << path.toStdString();
    EXPECT_TRUE(path.endsWith(u"-v1-%1.bak"_s.arg(date))) << path.toStdString();
    // The part after the folder holds no slash, so the file lies directly in the data folder.
    EXPECT_FALSE(path.mid(ZqPaths::DataFolder().size() + 1).contains(u'/'));
}

ZQ_INSTANTIATE_ENGINES(UpgradeOfferTest);
