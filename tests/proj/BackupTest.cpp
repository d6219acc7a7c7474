/*
 * Checks that a database backup restores exactly the rows it held. It also checks that files which
 * are not this system's backups for the current schema are refused with nothing changed, that
 * planned backups fall due once per week or month across workstations, and that the PostgreSQL
 * programs get the password only through an owner-only file. BackupTest gives each
 * engine-parameterised test a temporary folder and puts the process-wide lock wait back
 * afterwards. rowsOf and snapshot turn query results into text lists that compare directly.
 * BackupPlanRun adds helpers that store a plan, list written backups and read the stored stamp,
 * while BackupPostgres runs against shell scripts that log what they are given.
 */
#include "proj/Backup.h"

#include "data/ConnectionString.h"
#include "data/Errors.h"
#include "data/RecordSet.h"
#include "data/SafeFiles.h"
#include "data/Schema.h"
#include "support/TestDb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Returns an empty array when the file cannot be opened, so a missing log or backup reads the same
// as an empty file.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE in a void helper only returns from this helper, so the calling test carries on after
// a failed open. Truncation keeps older, longer content from surviving behind the new bytes.
void writeBytes(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// Every row of a query as text, blobs in hexadecimal.
QStringList rowsOf(TDatabase &db, const QString &sql)
{
    TRecordSet set(&db);
    set.OpenSql(sql);
    QStringList rows;
    TDataSet *ds = set.DataSet();
    for (ds->First(); !ds->Eof(); ds->Next()) {
        QStringList cells;
        for (int i = 0; i < ds->FieldCount(); ++i) {
            const QVariant v = ds->Field(i)->Value();
            // Blobs become hex text so binary bytes compare exactly. A row (1, 'x', blob 00 ff)
            // turns into "1|x|00ff" once the cells are joined.
            cells << (v.typeId() == QMetaType::QByteArray ? QString::fromLatin1(v.toByteArray().toHex())
                                                          : v.toString());
        }
        rows << cells.join(u'|');
    }
    return rows;
}

// What a restore must bring back exactly: texts, a document's bytes, keys.
QStringList snapshot(TDatabase &db)
{
    // Each query is ordered by its key, so two snapshots of the same data compare equal. For
    // reports only the row count is compared, not their content.
    return rowsOf(db, u"select Id, Title, lpFile, Note from link order by Id"_s)
        + rowsOf(db, u"select Id, Title, Source, DocData from doc order by Id"_s)
        + rowsOf(db, u"select KeyId, Vstr, Vint from keyvalue order by KeyId"_s)
        + rowsOf(db, u"select TypeId, BackDir from [backup]"_s) + rowsOf(db, u"select count(*) from report"_s);
}

void addLink(TDatabase &db, int id, const QString &title)
{
    // Every link gets a file text with a non-ASCII host, '&' and quotes, and a note with a CR LF
    // break. A restore that changed quoting, encoding or line ends would therefore alter the
    // snapshot.
    db.ExecSql(u"insert into link (Id, GroupId, Title, lpFile, Note) values (:Id, 0, :Title, :File, :Note)"_s,
               { Param(u"Id"_s, id), Param(u"Title"_s, title), Param(u"File"_s, u"https://例子.cn/?a=1&b='2'"_s),
                 Param(u"Note"_s, u"第一行\r\n第二行"_s) });
}

} // namespace

class BackupTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        // The lock wait is a process-wide setting that one test shortens. Saving it here lets
        // TearDown restore it for the next test.
        lockWait = TDatabase::LockWait();
    }
    void TearDown() override
    {
        TDatabase::SetLockWait(lockWait);
        DbTest::TearDown();
    }
    QString path(const QString &name) const { return dir.filePath(name); }
    // A backup of the test database with one marker link, then the marker
    // changed, so that a restore shows.
    QString backupWithMarker()
    {
        addLink(*db, 1, u"备份时的链接"_s);
        const QString file = path(u"marker.bak"_s);
        BackupDatabase(*db, file);
        // Changing the title after the backup tells the two states apart: the marker title means a
        // restore took place, the changed one means the data was left alone.
        db->ExecSql(u"update link set Title='备份之后' where Id=1"_s);
        return file;
    }
    QString linkTitle() { return Scalar(u"select Title from link where Id=1"_s).toString(); }

    // QTemporaryDir removes itself and its contents when the fixture is destroyed, so backup files
    // never outlive a test.
    QTemporaryDir dir;
    int lockWait = 0;
};

TEST_P(BackupTest, RestoreBringsBackExactlyWhatWasBackedUp)
{
    addLink(*db, 1, u"设备管理"_s);
    addLink(*db, 2, u"维修"_s);
    QByteArray document;
    // char(i * 7) wraps modulo 256, and 7 is coprime to 256, so the 70000 bytes hold every byte
    // value, zero included. Such a blob, larger than 65536 bytes, shows any truncation or text
    // conversion in the backup.
    for (int i = 0; i < 70000; ++i)
        document += char(i * 7);
    db->ExecSql(u"insert into doc (Id, Title, Source, DocData) values (1, '说明书', 'a.pdf', :Data)"_s, {},
                { BlobParam(u"Data"_s, document) });
    // The backup settings are part of the snapshot, so the restore must bring them back as well.
    db->ExecSql(u"update [backup] set TypeId=2, BackDir='/srv/备份/'"_s);
    const QStringList before = snapshot(*db);

    const QString file = path(u"全部.bak"_s);
    // Earlier content under the same name must be replaced, not kept or appended to.
    writeBytes(file, "an older file of the same name");
    BackupDatabase(*db, file);
    EXPECT_NE(fileBytes(file), QByteArray("an older file of the same name"));
    // the backup is its owner's alone, and nothing was left beside it
    EXPECT_FALSE(QFileInfo(file).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther));
    // Hidden files are listed too, which catches a temporary or journal file left beside the
    // backup.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { u"全部.bak"_s });

    // Four kinds of change follow: a deleted row, an altered blob, an added row and an emptied
    // table. The ASSERT confirms they alter the snapshot before the restore.
    db->ExecSql(u"delete from link where Id=1"_s);
    db->ExecSql(u"update doc set DocData=:Data"_s, {}, { BlobParam(u"Data"_s, QByteArray("x")) });
    addLink(*db, 3, u"之后添加"_s);
    db->ExecSql(u"delete from report"_s);
    ASSERT_NE(snapshot(*db), before);

    RestoreDatabase(*db, file);
    // The same TDatabase object must come out of the restore connected, with the schema recognised
    // and at the current version.
    ASSERT_TRUE(db->Connected());
    EXPECT_EQ(snapshot(*db), before);
    EXPECT_TRUE(TSchema::IsOurs(*db));
    EXPECT_EQ(TSchema::Version(*db), TSchema::CurrentVersion);
    // the connection goes on working
    addLink(*db, 4, u"恢复之后"_s);
    // Links 1 and 2 from the backup plus link 4 make three. Link 3, added after the backup, is
    // gone.
    EXPECT_EQ(Scalar(u"select count(*) from link"_s).toInt(), 3);
}

TEST_P(BackupTest, ABackupTakenWhileAnotherConnectionWritesHoldsOnlyCommittedRows)
{
    addLink(*db, 1, u"已提交"_s);
    TDatabase other;
    ASSERT_TRUE(other.Connect(test->ConnectionString()));
    // The second connection inserts link 2 and retitles link 1 inside an open transaction, so a
    // backup taken meanwhile must see neither change.
    other.BeginTrans();
    addLink(other, 2, u"未提交"_s);
    other.ExecSql(u"update link set Title='未提交的修改' where Id=1"_s);

    const QString file = path(u"consistent.bak"_s);
    BackupDatabase(*db, file);
    // Committing after the backup puts both changes into the live data, giving two links against
    // one in the backup.
    other.CommitTrans();
    other.Close();
    ASSERT_EQ(Scalar(u"select count(*) from link"_s).toInt(), 2);

    RestoreDatabase(*db, file);
    EXPECT_EQ(rowsOf(*db, u"select Id, Title from link order by Id"_s), QStringList { u"1|已提交"_s });
}

TEST_P(BackupTest, AFileThatIsNoBackupOfThisSystemIsRefusedWithNothingChanged)
{
    const QString good = backupWithMarker();
    // The valid backup's bytes are read so that cut-down copies of it can be written below.
    const QByteArray whole = fileBytes(good);

    // another application's database
    const QString foreign = path(u"foreign.db"_s);
    {
        TDatabase other;
        // A SQLite file holding only an unrelated table, which the restore must not take for this
        // system's backup.
        ASSERT_TRUE(other.Connect(TConnectionString::SQLiteFile(foreign), true));
        other.ExecSql(u"create table customers (Id integer primary key, Name text)"_s);
        other.ExecSql(u"insert into customers values (1, 'x')"_s);
    }
    writeBytes(path(u"text.bak"_s), "这不是备份文件\n只是一段文字\n");
    writeBytes(path(u"empty.bak"_s), QByteArray());
    // Half the backup must be reported as damaged. Its first 50 bytes are too short to be
    // recognised at all and get the not-a-backup message.
    writeBytes(path(u"truncated.bak"_s), whole.left(whole.size() / 2));
    writeBytes(path(u"head.bak"_s), whole.left(50));

    struct Case
    {
        QString file;
        QString reason;
        // Marks the case whose message only the SQLite engine's reader gives; on PostgreSQL any
        // EZqError is accepted for it.
        bool sqliteOnly;
    };
    const QList<Case> cases {
        { foreign, u"不是本系统的备份文件"_s, false },
        { path(u"text.bak"_s), u"不是本系统的备份文件"_s, false },
        { path(u"empty.bak"_s), u"不是本系统的备份文件"_s, false },
        { path(u"head.bak"_s), u"不是本系统的备份文件"_s, false },
        { path(u"truncated.bak"_s), u"备份文件已损坏或不完整"_s, true },
        { path(u"missing.bak"_s), u"无法读取备份文件"_s, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        try {
            RestoreDatabase(*db, c.file);
            ADD_FAILURE() << "restored";
        } catch (const EZqError &e) {
            // the archive reader tells a cut archive from no archive in its own words
            if (!IsPg() || !c.sqliteOnly) {
                EXPECT_TRUE(e.Message().startsWith(c.reason)) << e.Message().toStdString();
            }
        }
        // After each refusal the connection must still work and link 1 must keep its post-backup
        // title, so nothing was partly restored.
        ASSERT_TRUE(db->Connected());
        EXPECT_EQ(linkTitle(), u"备份之后"_s);
    }
    // the backup itself is accepted
    RestoreDatabase(*db, good);
    EXPECT_EQ(linkTitle(), u"备份时的链接"_s);
}

TEST_P(BackupTest, ABackupOfANewerProgramIsRefused)
{
    // A schema version one above the program's makes the backup claim a newer program. The row is
    // deleted afterwards, so only the file carries it.
    db->ExecSql(u"insert into schema_version (Version) values (:V)"_s, { Param(u"V"_s, TSchema::CurrentVersion + 1) });
    const QString file = backupWithMarker();
    db->ExecSql(u"delete from schema_version where Version=:V"_s, { Param(u"V"_s, TSchema::CurrentVersion + 1) });
    try {
        RestoreDatabase(*db, file);
        ADD_FAILURE() << "restored";
    } catch (const EZqError &e) {
        EXPECT_TRUE(e.Message().startsWith(u"备份文件的版本 (%1) 比本程序"_s.arg(TSchema::CurrentVersion + 1)))
            << e.Message().toStdString();
    }
    // A refused restore leaves both the data and the live schema version as they were.
    EXPECT_EQ(linkTitle(), u"备份之后"_s);
    EXPECT_EQ(TSchema::Version(*db), TSchema::CurrentVersion);
}

TEST_P(BackupTest, AFailedBackupLeavesNoFileAndTheDatabaseFileIsNeverReplaced)
{
    addLink(*db, 1, u"留着"_s);
    // a folder that does not exist
    EXPECT_THROW(BackupDatabase(*db, path(u"no/such/folder/x.bak"_s)), EZqError);
    // Checking that "no" is absent covers the whole missing path, since every other part lies
    // inside it.
    EXPECT_FALSE(QFileInfo::exists(path(u"no"_s)));
    // Only SQLite has a database file. Backing up onto it or restoring from it must each fail with
    // its own message, leaving the live file untouched.
    if (!IsPg()) {
        try {
            BackupDatabase(*db, db->DataSource());
            ADD_FAILURE() << "the database file was overwritten";
        } catch (const EZqError &e) {
            EXPECT_TRUE(e.Message().startsWith(u"备份文件不能是数据库文件本身"_s)) << e.Message().toStdString();
        }
        try {
            RestoreDatabase(*db, db->DataSource());
            ADD_FAILURE() << "restored from itself";
        } catch (const EZqError &e) {
            EXPECT_TRUE(e.Message().startsWith(u"备份文件就是当前的数据库文件"_s)) << e.Message().toStdString();
        }
    }
    EXPECT_EQ(linkTitle(), u"留着"_s);
    addLink(*db, 2, u"还能写"_s);
}

TEST_P(BackupTest, ARestoreWhileAnotherWorkstationHoldsTheFileFailsWithTheConnectionWorking)
{
    if (IsPg())
        GTEST_SKIP() << "on the server the restore waits until the other transaction ends";
    const QString file = backupWithMarker();
    // a short wait, for the connections opened from here on
    TDatabase::SetLockWait(300);
    // The main connection reconnects so that it also uses the short wait.
    ASSERT_TRUE(db->Connect(test->ConnectionString()));
    TDatabase other;
    ASSERT_TRUE(other.Connect(test->ConnectionString()));
    // another workstation in the middle of its transaction holds the file
    other.BeginTrans();
    try {
        RestoreDatabase(*db, file);
        ADD_FAILURE() << "restored under a reader";
    } catch (const EZqError &e) {
        // The first line of the message is fixed and ends in CR LF; any detail follows after it.
        EXPECT_TRUE(e.Message().startsWith(u"恢复时,复制文件失败,请检查数据文件是否正在使用.\r\n"_s))
            << e.Message().toStdString();
    }
    // Once the reader rolls back, the data is unchanged and writable, and the same file then
    // restores the marker title.
    other.RollbackTrans();
    EXPECT_EQ(linkTitle(), u"备份之后"_s);
    db->ExecSql(u"update link set Title='仍可写入' where Id=1"_s);
    // once the reader is gone the same restore goes through
    RestoreDatabase(*db, file);
    EXPECT_EQ(linkTitle(), u"备份时的链接"_s);
}

ZQ_INSTANTIATE_ENGINES(BackupTest);

// ---------------------------------------------------------------------------
// The plan

TEST(BackupPlan, WhenAPlannedBackupIsDue)
{
    const auto at = [](const char *text) { return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate); };
    using P = TBackupPlan;
    using M = TPlanMoment;
    struct Case
    {
        P plan;
        M moment;
        const char *last; // empty: never
        const char *now;
        bool due;
    };
    // 2026-12-07 is a Monday
    const Case cases[] = {
        { P::None, M::Start, "", "2026-12-07T08:00:00", false },
        { P::None, M::Exit, "", "2026-12-07T08:00:00", false },
        { P::AtExit, M::Exit, "2026-12-07T07:00:00", "2026-12-07T08:00:00", true },
        { P::AtExit, M::Start, "", "2026-12-07T08:00:00", false },
        { P::Weekly, M::Start, "", "2026-12-09T08:00:00", true },
        { P::Weekly, M::Exit, "", "2026-12-09T08:00:00", false },
        // Monday's first start, after last week's backup
        { P::Weekly, M::Start, "2026-11-30T08:00:00", "2026-12-07T08:00:00", true },
        // Sunday still belongs to the week that began on Monday
        { P::Weekly, M::Start, "2026-11-30T08:00:00", "2026-12-06T23:59:00", false },
        // a second start on Monday, or later in the week
        { P::Weekly, M::Start, "2026-12-07T08:00:00", "2026-12-07T09:00:00", false },
        { P::Weekly, M::Start, "2026-12-07T08:00:00", "2026-12-13T18:00:00", false },
        // nobody started on Monday: the first start of the week makes it good
        { P::Weekly, M::Start, "2026-11-30T08:00:00", "2026-12-10T08:00:00", true },
        { P::Weekly, M::Start, "2026-10-01T08:00:00", "2026-12-08T08:00:00", true },
        { P::Monthly, M::Start, "", "2026-12-15T08:00:00", true },
        { P::Monthly, M::Start, "2026-11-30T08:00:00", "2026-12-01T08:00:00", true },
        { P::Monthly, M::Start, "2026-12-01T08:00:00", "2026-12-31T23:00:00", false },
        { P::Monthly, M::Start, "2026-11-01T08:00:00", "2026-12-04T08:00:00", true },
        { P::Monthly, M::Start, "2025-12-20T08:00:00", "2026-12-01T08:00:00", true },
        { P::Monthly, M::Exit, "", "2026-12-01T08:00:00", false },
        // a time recorded by a clock that ran ahead does not stop the plan
        { P::Weekly, M::Start, "2027-03-01T08:00:00", "2026-12-08T08:00:00", true },
        { P::Monthly, M::Start, "2027-03-01T08:00:00", "2026-12-08T08:00:00", true },
    };
    // The cases fix these rules. AtExit fires only at exit, Weekly and Monthly only at start. A
    // weekly backup is due once a Monday-based week has begun since the last one, a monthly one
    // once a new calendar month has begun, and a last time later than now never blocks the plan.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.last) + " -> " + c.now + " plan " + std::to_string(int(c.plan)));
        // *c.last is false for a "" literal, so those cases pass a default QDateTime, meaning no
        // earlier backup.
        EXPECT_EQ(PlannedBackupDue(c.plan, c.moment, *c.last ? at(c.last) : QDateTime(), at(c.now)), c.due);
    }
    // The name is the fixed prefix, a dash, the time as yyyyMMdd, a dash, hhmmss and the .bak
    // suffix.
    EXPECT_EQ(PlannedBackupName(at("2026-12-07T08:05:09")), u"chengheng-20261207-080509.bak"_s);
    // Below, Monthly is stored as TypeId 3 and AtExit as 1, the same positions they take in this
    // list.
    EXPECT_EQ(BackupPlanNames(),
              (QStringList { u"不备份"_s, u"每次系统退出时备份"_s, u"每周星期一备份"_s, u"每月一号备份"_s }));
}

// The inherited temporary folder serves as the plan's backup folder.
class BackupPlanRun : public BackupTest
{
protected:
    // Stores the plan's integer value and the folder as the single backup settings row.
    void SetPlan(TBackupPlan plan, const QString &folder) { SaveBackupSettings(*db, { int(plan), folder }); }
    // Only .bak files are listed, sorted by name, so expected lists follow file-name order, not
    // creation order.
    QStringList Backups() const { return QDir(dir.path()).entryList({ u"*.bak"_s }, QDir::Files, QDir::Name); }
    // Returns the stored text the tests below find set to the last planned backup's time, or an
    // empty string when the row is missing, since value(0) of an empty list is empty.
    QString Stamp() { return rowsOf(*db, u"select Vstr from keyvalue where KeyId=10"_s).value(0); }
};

TEST_P(BackupPlanRun, SettingsKeepTheFolderWithATrailingSeparator)
{
    // A folder saved without a trailing separator gets one, an existing one is not doubled, and
    // two saves still leave a single settings row.
    SetPlan(TBackupPlan::Monthly, u"/srv/备份"_s);
    TBackupSettings s = LoadBackupSettings(*db);
    EXPECT_EQ(s.TypeId, 3);
    EXPECT_EQ(s.BackDir, u"/srv/备份/"_s);
    SetPlan(TBackupPlan::AtExit, u"/srv/备份/"_s);
    s = LoadBackupSettings(*db);
    EXPECT_EQ(s.TypeId, 1);
    EXPECT_EQ(s.BackDir, u"/srv/备份/"_s);
    EXPECT_EQ(Scalar(u"select count(*) from [backup]"_s).toInt(), 1);
}

TEST_P(BackupPlanRun, AWeeklyBackupRunsOnceAWeekOnOneWorkstation)
{
    const auto at = [](const char *text) { return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate); };
    SetPlan(TBackupPlan::Weekly, dir.path());
    // exit does nothing for this plan
    EXPECT_EQ(RunPlannedBackup(*db, TPlanMoment::Exit, at("2026-12-07T08:00:00")), QString());

    // The run returns the written path, named from the given time, and stores that time in
    // yyyy-MM-dd hh:mm:ss form as the stamp.
    const QString first = RunPlannedBackup(*db, TPlanMoment::Start, at("2026-12-08T08:00:00"));
    EXPECT_EQ(first, dir.filePath(u"chengheng-20261208-080000.bak"_s));
    EXPECT_EQ(Stamp(), u"2026-12-08 08:00:00"_s);
    // the backup is one of this system's
    EXPECT_NO_THROW(CheckBackupFile(*db, first));

    // a second workstation starting the same week finds it done
    TDatabase other;
    ASSERT_TRUE(other.Connect(test->ConnectionString()));
    // The stamp lives in the database, so a second connection in the same week finds the backup
    // done. So does the first connection at the week's end.
    EXPECT_EQ(RunPlannedBackup(other, TPlanMoment::Start, at("2026-12-08T08:01:00")), QString());
    EXPECT_EQ(RunPlannedBackup(*db, TPlanMoment::Start, at("2026-12-13T20:00:00")), QString());
    // next week, the first start backs up, whichever workstation it is
    EXPECT_EQ(RunPlannedBackup(other, TPlanMoment::Start, at("2026-12-15T09:00:00")),
              dir.filePath(u"chengheng-20261215-090000.bak"_s));
    // Thirty seconds after the other workstation's backup of the new week, this one finds the week
    // already covered.
    EXPECT_EQ(RunPlannedBackup(*db, TPlanMoment::Start, at("2026-12-15T09:00:30")), QString());
    EXPECT_EQ(Backups(), (QStringList { u"chengheng-20261208-080000.bak"_s, u"chengheng-20261215-090000.bak"_s }));
}

TEST_P(BackupPlanRun, AFailedPlannedBackupIsReportedAndTriedAgainAtTheNextStart)
{
    const auto at = [](const char *text) { return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate); };
    // The folder does not exist, so the run throws and the stamp stays empty, leaving the next
    // start to try again.
    SetPlan(TBackupPlan::Monthly, dir.filePath(u"gone"_s));
    try {
        RunPlannedBackup(*db, TPlanMoment::Start, at("2026-12-01T08:00:00"));
        ADD_FAILURE() << "no failure";
    } catch (const EZqError &e) {
        EXPECT_TRUE(e.Message().startsWith(u"备份目录不存在: "_s)) << e.Message().toStdString();
    }
    EXPECT_EQ(Stamp(), QString());

    // the program shows the failure and goes on
    prompter->ClearEntries();
    // RunBackupPlan, unlike RunPlannedBackup, catches the failure and shows it once through the
    // prompter. The text starts with a line break and a heading, followed by the same folder
    // message.
    RunBackupPlan(*db, TPlanMoment::Start);
    ASSERT_EQ(prompter->Texts().size(), 1);
    EXPECT_TRUE(prompter->LastText().startsWith(u"\r\n按备份计划备份数据库失败:\r\n备份目录不存在: "_s))
        << prompter->LastText().toStdString();

    SetPlan(TBackupPlan::Monthly, dir.path());
    // With the folder fixed, the next day's start backs up, because no monthly backup has
    // succeeded yet.
    EXPECT_EQ(RunPlannedBackup(*db, TPlanMoment::Start, at("2026-12-02T08:00:00")),
              dir.filePath(u"chengheng-20261202-080000.bak"_s));
    // no folder chosen at all
    SetPlan(TBackupPlan::AtExit, QString());
    // An empty folder setting makes the exit run throw instead of writing anywhere.
    EXPECT_THROW(RunPlannedBackup(*db, TPlanMoment::Exit, at("2026-12-02T18:00:00")), EZqError);
    // every exit backs up, two in the same second included
    SetPlan(TBackupPlan::AtExit, dir.path());
    RunPlannedBackup(*db, TPlanMoment::Exit, at("2026-12-02T18:00:00"));
    RunPlannedBackup(*db, TPlanMoment::Exit, at("2026-12-02T18:00:00"));
    // Two exits in the same second get distinct files: the second takes -2 before the suffix. In
    // name order it comes before the plain file, since '-' sorts before '.'.
    EXPECT_EQ(Backups(),
              (QStringList { u"chengheng-20261202-080000.bak"_s, u"chengheng-20261202-180000-2.bak"_s,
                             u"chengheng-20261202-180000.bak"_s }));
}

ZQ_INSTANTIATE_ENGINES(BackupPlanRun);

// ---------------------------------------------------------------------------
// The server's programs get the password through a private file only

namespace {

// A stand-in for pg_dump and pg_restore that writes down its arguments, its
// environment and the password file it was given.
void writeFakeTool(const QString &folder, const QString &name, const QString &log)
{
    // The script writes its arguments one per line and its whole environment to log files. When
    // PGPASSFILE is set, it also logs that file's content and octal mode. For --file=path it
    // writes a short marker into path, for --list it prints one TABLE entry per schema table, and
    // for --data-only a schema_version COPY block with 1 and the current version. The first arg
    // fills the log folder, tool name and lower-case table list, the second the version.
    const QString script = uR"(#!/bin/sh
log=%1/%2
printf '%s\n' "$@" > "$log.args"
env > "$log.env"
if [ -n "$PGPASSFILE" ]; then cat "$PGPASSFILE" > "$log.pass"; stat -c %a "$PGPASSFILE" > "$log.mode"; fi
for a in "$@"; do
  case "$a" in
    --file=-) ;;
    --file=*) printf 'PGDMP-fake' > "${a#--file=}" ;;
    --list) for t in %3; do echo "1; 1259 1 TABLE public $t owner"; done ;;
    --data-only) printf 'COPY public.schema_version (version) FROM stdin;\n1\n%4\n\\.\n' ;;
  esac
done
exit 0
)"_s.arg(log, name, TSchema::TableNames().join(u' ').toLower())
                               .arg(TSchema::CurrentVersion);
    const QString path = QDir(folder).filePath(name);
    writeBytes(path, script.toUtf8());
    // Owner-only read, write and execute, so the script can be run as the tool.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

TEST(BackupPostgres, ThePasswordNeverAppearsInTheArgumentsOrTheEnvironment)
{
    ScriptedPrompter prompter;
    QTemporaryDir tools, log, out;
    writeFakeTool(tools.path(), u"pg_dump"_s, log.path());
    writeFakeTool(tools.path(), u"pg_restore"_s, log.path());
    // Makes the backup code run the scripts in this folder; it is reset to empty before the
    // checks.
    SetPgToolFolder(tools.path());
    // The password holds a colon, a backslash and non-ASCII text, which the password file format
    // must escape or carry intact.
    const QString password = u"s3cr:et\\口令"_s;
    // a password in the program's own environment is not handed on either
    qputenv("PGPASSWORD", "from-the-environment");
    TDatabase db;
    // nothing listens there: the connection fails, its settings stay
    db.Connect(
        u"Provider=PostgreSQL;Data Source=127.0.0.1;Port=1;Initial Catalog=zq;User ID=admin;Password=\"%1\";"_s.arg(
            password));

    const QString file = QDir(out.path()).filePath(u"net.bak"_s);
    // Both calls run the scripts, which always exit with status 0 and so count as successes.
    BackupDatabase(db, file);
    RestoreDatabase(db, file);
    qunsetenv("PGPASSWORD");
    SetPgToolFolder(QString());
    EXPECT_EQ(fileBytes(file), QByteArray("PGDMP-fake"));

    for (const QString &tool : { u"pg_dump"_s, u"pg_restore"_s }) {
        SCOPED_TRACE(tool.toStdString());
        const QString base = QDir(log.path()).filePath(tool);
        const QString args = QString::fromUtf8(fileBytes(base + u".args"_s));
        const QString env = QString::fromUtf8(fileBytes(base + u".env"_s));
        ASSERT_FALSE(args.isEmpty());
        // The part before the colon and the inherited environment value must not appear either, so
        // partial or inherited leaks also fail.
        for (const QString &secret : { password, u"s3cr"_s, u"from-the-environment"_s }) {
            EXPECT_FALSE(args.contains(secret)) << args.toStdString();
            EXPECT_FALSE(env.contains(secret)) << env.toStdString();
        }
        EXPECT_FALSE(env.contains(u"PGPASSWORD="_s));
        // Database and user reach the tool as quoted connection-string values in the arguments.
        EXPECT_TRUE(args.contains(u"dbname='zq'"_s) && args.contains(u"user='admin'"_s)) << args.toStdString();
        // the password file, owner-only, gone afterwards
        EXPECT_EQ(fileBytes(base + u".pass"_s), u"*:*:*:*:s3cr\\:et\\\\口令\n"_s.toUtf8());
        // The single line matches any host, port, database and user, with ':' and '\' in the
        // password escaped by a backslash. Mode 600 is read and write for the owner only.
        EXPECT_EQ(fileBytes(base + u".mode"_s).trimmed(), QByteArray("600"));
        const qsizetype at = env.indexOf(u"PGPASSFILE="_s);
        ASSERT_GE(at, 0);
        // "PGPASSFILE=" is 11 characters long, so the path starts right after it and runs to the
        // end of that environment line.
        const QString passFile = env.mid(at + 11).section(u'\n', 0, 0);
        EXPECT_FALSE(QFileInfo::exists(passFile)) << passFile.toStdString();
    }
    const QStringList restoreArgs = QString::fromUtf8(fileBytes(QDir(log.path()).filePath(u"pg_restore.args"_s)))
                                        .split(u'\n', Qt::SkipEmptyParts);
    for (const QString &option : { u"--clean"_s, u"--if-exists"_s, u"--single-transaction"_s })
        EXPECT_TRUE(restoreArgs.contains(option)) << option.toStdString();
    // The restore must be a single transaction that drops existing objects first, with the backup
    // file as the last argument.
    EXPECT_EQ(restoreArgs.last(), file);
}

TEST(BackupPostgres, AMissingProgramIsNamed)
{
    ScriptedPrompter prompter;
    QTemporaryDir empty;
    SetPgToolFolder(empty.path());
    TDatabase db;
    db.Connect(u"Provider=PostgreSQL;Data Source=127.0.0.1;Port=1;Initial Catalog=zq;User ID=admin;"_s);
    try {
        BackupDatabase(db, QDir(empty.path()).filePath(u"x.bak"_s));
        ADD_FAILURE() << "no failure";
    } catch (const EZqError &e) {
        EXPECT_TRUE(e.Message().startsWith(u"找不到 PostgreSQL 的 pg_dump 程序"_s)) << e.Message().toStdString();
    }
    SetPgToolFolder(QString());
    // The refusal leaves nothing in the folder, not even an empty backup file.
    EXPECT_EQ(QDir(empty.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

TEST(BackupPostgres, PasswordFilesOfProcessesThatNoLongerRunAreRemovedAtTheStart)
{
    QTemporaryDir tmp;
    const QByteArray previous = qgetenv("TMPDIR");
    // TMPDIR moves the private temporary folder into a fresh directory for this test.
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    // nothing to do, and no folder made, where there is none
    EXPECT_EQ(RemoveStalePasswordFiles(), 0);
    // The per-user folder name is the prefix and the effective user id. The cleanup must not
    // create it when it is missing.
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath(u"chengheng-%1"_s.arg(::geteuid()))));

    const QString folder = SafeFiles::TempFolder();
    // A child that exits at once and is reaped leaves a process id that no longer runs, used to
    // name the stale file.
    const pid_t dead = ::fork();
    if (dead == 0)
        ::_exit(0);
    ::waitpid(dead, nullptr, 0);
    // the file of a killed process, the one of a process that runs, and
    // names this program does not make
    const QString stale = folder + u"/pgpass-%1-1a2b"_s.arg(dead);
    const QString inUse = folder + u"/pgpass-%1-3c4d"_s.arg(::getpid());
    const QString others[] = { folder + u"/pgpass-5e6f"_s, folder + u"/pgpass-x-1"_s, folder + u"/export.xlsx"_s };
    for (const QString &path : { stale, inUse })
        writeBytes(path, "*:*:*:*:secret\n");
    for (const QString &path : others)
        writeBytes(path, "x");
    // Only pgpass-<pid>-<suffix> files whose numeric pid no longer runs are removed. Files with no
    // pid, a non-numeric pid or another name stay, and the result counts removed files.
    EXPECT_EQ(RemoveStalePasswordFiles(), 1);
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_TRUE(QFileInfo::exists(inUse));
    for (const QString &path : others)
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    qputenv("TMPDIR", previous);
}
