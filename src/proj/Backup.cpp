#include "Backup.h"

#include "data/Database.h"
#include "data/Errors.h"
#include "data/RecordSet.h"
#include "data/SafeFiles.h"
#include "data/Schema.h"
#include "data/ZqLib.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QVersionNumber>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <memory>
#include <sqlite3.h>
#include <unistd.h>
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

using namespace Qt::StringLiterals;

namespace {

QString g_pgToolFolder;

QString nativePath(const QString &file)
{
    return QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath());
}

EZqError notOurs(const QString &file, const QString &detail = QString())
{
    QString text = u"不是本系统的备份文件: %1"_s.arg(nativePath(file));
    if (!detail.isEmpty())
        text += u"\r\n"_s + detail;
    return EZqError(text);
}

EZqError damaged(const QString &file, const QString &detail = QString())
{
    QString text = u"备份文件已损坏或不完整: %1"_s.arg(nativePath(file));
    if (!detail.isEmpty())
        text += u"\r\n"_s + detail;
    return EZqError(text);
}

// The versions a backup may have: made by this program or an older one.
void checkVersion(int version, const QString &file)
{
    if (version < 1)
        throw notOurs(file, u"其中没有数据库的版本记录。"_s);
    if (version > TSchema::CurrentVersion)
        throw EZqError(u"备份文件的版本 (%1) 比本程序 (版本 %2) 新,请使用新版本的程序恢复它: %3"_s.arg(version)
                           .arg(TSchema::CurrentVersion)
                           .arg(nativePath(file)));
}

// Whether every table of the system is among the names (any letter case).
QStringList missingTables(const QStringList &names)
{
    QSet<QString> have;
    for (const QString &n : names)
        have.insert(n.toLower());
    QStringList missing;
    for (const QString &t : TSchema::TableNames())
        if (!have.contains(t.toLower()))
            missing << t;
    return missing;
}

// --- SQLite -----------------------------------------------------------------

// A connection of the engine's own, closed with the object.
class TSqliteConnection
{
public:
    TSqliteConnection(const QString &path, bool readOnly)
    {
        const int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
        const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_handle, flags, nullptr);
        if (rc != SQLITE_OK) {
            const QString error
                = m_handle ? QString::fromUtf8(sqlite3_errmsg(m_handle)) : QString::fromUtf8(sqlite3_errstr(rc));
            sqlite3_close_v2(m_handle);
            m_handle = nullptr;
            throw EZqError(error);
        }
        sqlite3_busy_timeout(m_handle, TDatabase::LockWait());
    }
    ~TSqliteConnection() { sqlite3_close_v2(m_handle); }
    TSqliteConnection(const TSqliteConnection &) = delete;
    TSqliteConnection &operator=(const TSqliteConnection &) = delete;

    sqlite3 *Handle() const { return m_handle; }
    QString Error() const { return QString::fromUtf8(sqlite3_errmsg(m_handle)); }

    // The first column of every row of a query; throws the engine's message.
    QStringList Column(const char *sql) const
    {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(m_handle, sql, -1, &stmt, nullptr) != SQLITE_OK)
            throw EZqError(Error());
        QStringList values;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
            values << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE)
            throw EZqError(QString::fromUtf8(sqlite3_errstr(rc)));
        return values;
    }

private:
    sqlite3 *m_handle = nullptr;
};

// Copies every page of the source database into the destination in one step,
// under the source's read lock, so the copy holds exactly what was committed
// when it was taken. A lock another connection holds is waited for as long as
// a statement would wait. Throws the reason; on failure the destination is
// as it was.
void copyPages(sqlite3 *destination, sqlite3 *source, bool write)
{
    sqlite3_backup *backup = sqlite3_backup_init(destination, "main", source, "main");
    if (!backup)
        throw EZqError(QString::fromUtf8(sqlite3_errmsg(destination)));
    QElapsedTimer waited;
    waited.start();
    int rc;
    for (;;) {
        rc = sqlite3_backup_step(backup, -1);
        if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && waited.elapsed() < TDatabase::LockWait()) {
            sqlite3_sleep(50);
            continue;
        }
        break;
    }
    sqlite3_backup_finish(backup);
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
        throw TDatabase::BusyError(write, QString::fromUtf8(sqlite3_errstr(rc)));
    if (rc != SQLITE_DONE)
        throw EZqError(QString::fromUtf8(sqlite3_errstr(rc)));
}

// Whether the file is the database's own (a name for the same file).
bool isDatabaseFile(TDatabase &db, const QString &file)
{
    const QFileInfo a(file), b(db.DataSource());
    return a.exists() && b.exists() && a.canonicalFilePath() == b.canonicalFilePath();
}

void backupSqlite(TDatabase &db, const QString &file)
{
    const QString source = db.DataSource();
    if (!QFileInfo(source).isFile())
        throw EZqError(u"数据库文件不存在: %1"_s.arg(source));
    // the open database must never be replaced under its connections
    if (isDatabaseFile(db, file))
        throw EZqError(u"备份文件不能是数据库文件本身: %1"_s.arg(nativePath(file)));
    try {
        SafeFiles::TReplacement copy(file);
        {
            // a connection of its own sees only what is committed, also while
            // this program's connection is inside a transaction
            const TSqliteConnection from(source, true);
            const TSqliteConnection to(copy.Path(), false);
            copyPages(to.Handle(), from.Handle(), false);
        }
        copy.Commit();
    } catch (const EDatabaseBusy &) {
        throw;
    } catch (const EZqError &e) {
        throw EZqError(u"备份时,复制文件失败,请检查备份路径是否正确,或者目标文件已存在.\r\n"_s + e.Message());
    }
}

quint32 bigEndian(const QByteArray &bytes, int at, int size)
{
    quint32 v = 0;
    for (int i = 0; i < size; ++i)
        v = (v << 8) | quint8(bytes[at + i]);
    return v;
}

void checkSqliteBackup(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw EZqError(u"无法读取备份文件: %1\r\n%2"_s.arg(nativePath(file), f.errorString()));
    const QByteArray header = f.read(100);
    const qint64 size = f.size();
    f.close();
    if (header.size() < 100 || !header.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        throw notOurs(file);
    // the header knows how many pages a complete file has, as long as the
    // count was written by the same change as the rest of the header
    quint32 pageSize = bigEndian(header, 16, 2);
    if (pageSize == 1)
        pageSize = 65536;
    const quint32 pages = bigEndian(header, 28, 4);
    if (pages > 0 && bigEndian(header, 24, 4) == bigEndian(header, 92, 4) && size < qint64(pageSize) * pages)
        throw damaged(file);

    QStringList check, tables, versions;
    try {
        const TSqliteConnection backup(file, true);
        check = backup.Column("pragma quick_check");
        if (check == QStringList { u"ok"_s })
            tables = backup.Column("select name from sqlite_master where type='table'");
        if (!tables.isEmpty() && missingTables(tables).isEmpty())
            versions = backup.Column("select max(Version) from schema_version");
    } catch (const EZqError &e) {
        throw damaged(file, e.Message());
    }
    if (check != QStringList { u"ok"_s })
        throw damaged(file, check.mid(0, 3).join(u"\r\n"_s));
    if (!missingTables(tables).isEmpty())
        throw notOurs(file);
    checkVersion(versions.value(0).toInt(), file);
}

void restoreSqlite(TDatabase &db, const QString &file)
{
    if (isDatabaseFile(db, file))
        throw EZqError(u"备份文件就是当前的数据库文件,无需恢复: %1"_s.arg(nativePath(file)));
    auto *live = static_cast<sqlite3 *>(db.SqliteHandle());
    if (!live)
        throw EZqError(u"数据库没有连接"_s);
    try {
        const TSqliteConnection backup(file, true);
        copyPages(live, backup.Handle(), true);
    } catch (const EZqError &e) {
        throw EZqError(u"恢复时,复制文件失败,请检查数据文件是否正在使用.\r\n"_s + e.Message());
    }
}

// --- PostgreSQL ---------------------------------------------------------------

struct TRun
{
    int Code = -1;
    QString Out;
    QString Err;
};

// One value of a libpq connection string, quoted.
QString conninfoValue(const QString &value)
{
    QString v = value;
    v.replace(u'\\', u"\\\\"_s).replace(u'\'', u"\\'"_s);
    return u'\'' + v + u'\'';
}

// Where the programs connect to, without the password.
QString conninfoOf(TDatabase &db)
{
    const QSqlDatabase &c = db.Connection();
    QStringList parts;
    if (!c.hostName().isEmpty())
        parts << u"host="_s + conninfoValue(c.hostName());
    if (c.port() > 0)
        parts << u"port="_s + conninfoValue(QString::number(c.port()));
    parts << u"dbname="_s + conninfoValue(c.databaseName());
    if (!c.userName().isEmpty())
        parts << u"user="_s + conninfoValue(c.userName());
    parts << u"connect_timeout='10'"_s << u"application_name='chengheng'"_s;
    return parts.join(u' ');
}

// The password files are named "pgpass-<pid>-<random>" after the process
// that made them, so that the file of a process that was killed (and could
// not remove it) is known for a leftover at the next start.
const QString PassFilePrefix = u"pgpass-"_s;

// Whether a process of that id still runs (a zombie no longer does).
bool processRuns(qint64 pid)
{
    if (pid <= 0 || (::kill(pid_t(pid), 0) != 0 && errno == ESRCH))
        return false;
    QFile stat(u"/proc/%1/stat"_s.arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || line.mid(close + 2, 1) != "Z";
}

// The password for one run of a program, in a file only this user may read,
// removed afterwards. Every field but the password matches any connection.
class TPgPassFile
{
public:
    explicit TPgPassFile(const QString &password)
    {
        if (password.isEmpty())
            return;
        QString escaped = password;
        escaped.replace(u'\\', u"\\\\"_s).replace(u':', u"\\:"_s);
        for (int attempt = 0; m_path.isEmpty(); ++attempt) {
            const QString path
                = SafeFiles::TempFile(PassFilePrefix + QString::number(QCoreApplication::applicationPid()) + u'-'
                                      + QString::number(QRandomGenerator::system()->generate(), 16));
            if (SafeFiles::WriteNewFile(path, (u"*:*:*:*:"_s + escaped + u'\n').toUtf8()))
                m_path = path;
            else if (attempt > 100)
                throw EZqError(u"无法创建临时文件: %1"_s.arg(path));
        }
    }
    ~TPgPassFile()
    {
        if (!m_path.isEmpty())
            QFile::remove(m_path);
    }
    TPgPassFile(const TPgPassFile &) = delete;
    TPgPassFile &operator=(const TPgPassFile &) = delete;
    const QString &Path() const { return m_path; }

private:
    QString m_path;
};

// Runs a PostgreSQL program to its end. The environment is the program's own
// less any password; the password file, when given, is named by PGPASSFILE.
TRun runPg(const QString &name, const QStringList &args, const QString &passFile = QString())
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(u"PGPASSWORD"_s);
    env.remove(u"PGPASSFILE"_s);
    if (!passFile.isEmpty())
        env.insert(u"PGPASSFILE"_s, passFile);
    env.insert(u"PGCLIENTENCODING"_s, u"UTF8"_s);
    p.setProcessEnvironment(env);
    p.setProgram(PgToolPath(name));
    p.setArguments(args);
#ifdef Q_OS_LINUX
    // the program ends with ours: a restore must not go on changing the
    // database after the program that started it was killed
    const pid_t parent = ::getpid();
    p.setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) // died before the line above
            ::_exit(127);
    });
#endif
    p.start();
    if (!p.waitForStarted())
        throw EZqError(u"无法运行 %1: %2"_s.arg(p.program(), p.errorString()));
    p.closeWriteChannel();
    p.waitForFinished(-1);
    TRun r;
    r.Code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.Out = QString::fromUtf8(p.readAllStandardOutput());
    r.Err = QString::fromUtf8(p.readAllStandardError()).trimmed();
    return r;
}

const QString BackupCopyFailed = u"备份时,复制文件失败,请检查备份路径是否正确,或者目标文件已存在.\r\n"_s;

// The file beside the target that the archive is written into.
std::unique_ptr<SafeFiles::TReplacement> archiveFile(const QString &file)
{
    try {
        return std::make_unique<SafeFiles::TReplacement>(file);
    } catch (const EZqError &e) {
        throw EZqError(BackupCopyFailed + e.Message());
    }
}

void backupPg(TDatabase &db, const QString &file)
{
    const std::unique_ptr<SafeFiles::TReplacement> archive = archiveFile(file);
    const TPgPassFile password(db.Connection().password());
    const TRun r = runPg(u"pg_dump"_s,
                         { u"--format=custom"_s, u"--no-password"_s,
                           u"--lock-wait-timeout=%1"_s.arg(std::max(TDatabase::LockWait(), 1)),
                           u"--file="_s + archive->Path(), u"--dbname="_s + conninfoOf(db) },
                         password.Path());
    if (r.Code != 0)
        throw EZqError(u"pg_dump 出错,没有生成备份文件:\r\n"_s + (r.Err.isEmpty() ? u"pg_dump 异常结束"_s : r.Err));
    archive->Commit();
}

void checkPgBackup(const QString &file)
{
    if (!QFileInfo(file).isFile())
        throw EZqError(u"无法读取备份文件: %1"_s.arg(nativePath(file)));
    const TRun list = runPg(u"pg_restore"_s, { u"--list"_s, file });
    if (list.Code != 0)
        throw notOurs(file, list.Err);
    // "123; 1259 16385 TABLE public backup owner"
    static const QRegularExpression entry(u"^\\d+; \\d+ \\d+ TABLE \\S+ (\\S+) "_s);
    QStringList tables;
    for (const QString &line : list.Out.split(u'\n')) {
        const QRegularExpressionMatch m = entry.match(line);
        if (m.hasMatch())
            tables << m.captured(1);
    }
    if (!missingTables(tables).isEmpty())
        throw notOurs(file);
    const TRun data = runPg(u"pg_restore"_s, { u"--data-only"_s, u"--table=schema_version"_s, u"--file=-"_s, file });
    if (data.Code != 0)
        throw damaged(file, data.Err);
    int version = 0;
    bool inCopy = false;
    for (const QString &line : data.Out.split(u'\n')) {
        if (line.startsWith(u"COPY "_s) && line.contains(u"schema_version"_s))
            inCopy = true;
        else if (inCopy && line == u"\\.")
            inCopy = false;
        else if (inCopy)
            version = std::max(version, line.trimmed().toInt());
    }
    checkVersion(version, file);
}

void restorePg(TDatabase &db, const QString &file)
{
    const QString conninfo = conninfoOf(db);
    const TPgPassFile password(db.Connection().password());
    // no statement of this program holds a lock on what is replaced; the
    // connection is opened again however the restore ends
    struct TReopen
    {
        TDatabase &db;
        ~TReopen()
        {
            try {
                db.SetConnected(true);
            } catch (...) { }
        }
    } reopen { db };
    db.Close();
    const TRun r = runPg(u"pg_restore"_s,
                         { u"--clean"_s, u"--if-exists"_s, u"--single-transaction"_s, u"--no-owner"_s,
                           u"--no-password"_s, u"--dbname="_s + conninfo, file },
                         password.Path());
    if (r.Code != 0)
        throw EZqError(u"pg_restore 出错,数据库没有改动:\r\n"_s + (r.Err.isEmpty() ? u"pg_restore 异常结束"_s : r.Err));
}

} // namespace

void SetPgToolFolder(const QString &folder)
{
    g_pgToolFolder = folder;
}

int RemoveStalePasswordFiles()
{
    // only a folder that is there already (a start makes none) and ours
    const QString expected = QDir::cleanPath(QDir::tempPath()) + u"/chengheng-"_s + QString::number(::geteuid());
    if (!QFileInfo(expected).isDir())
        return 0;
    QString folder;
    try {
        folder = SafeFiles::TempFolder();
    } catch (const EZqError &) {
        return 0;
    }
    int removed = 0;
    const QDir dir(folder);
    for (const QString &name : dir.entryList({ PassFilePrefix + u'*' }, QDir::Files | QDir::Hidden | QDir::System)) {
        // "pgpass-<pid>-<random>"; other names are not ours to judge
        const QStringList parts = name.split(u'-');
        bool isPid = false;
        const qint64 pid = parts.size() == 3 ? parts[1].toLongLong(&isPid) : 0;
        if (isPid && !processRuns(pid) && QFile::remove(dir.filePath(name)))
            ++removed;
    }
    return removed;
}

QString PgToolPath(const QString &name)
{
    QString found;
    if (!g_pgToolFolder.isEmpty()) {
        const QString candidate = QDir(g_pgToolFolder).filePath(name);
        if (QFileInfo(candidate).isExecutable())
            found = candidate;
    } else {
        found = QStandardPaths::findExecutable(name);
    }
    if (found.isEmpty() && g_pgToolFolder.isEmpty()) {
        // the newest of the versions installed side by side
        QVersionNumber best;
        const QDir lib(u"/usr/lib/postgresql"_s);
        for (const QString &version : lib.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QString candidate = lib.filePath(version + u"/bin/"_s + name);
            const QVersionNumber number = QVersionNumber::fromString(version);
            if (QFileInfo(candidate).isExecutable() && (found.isEmpty() || number > best)) {
                found = candidate;
                best = number;
            }
        }
    }
    if (found.isEmpty())
        throw EZqError(u"找不到 PostgreSQL 的 %1 程序,无法备份或恢复网络版的数据库。"
                       u"请在本机安装 PostgreSQL 的客户端程序 (postgresql-client)。"_s.arg(name));
    return found;
}

void BackupDatabase(TDatabase &db, const QString &file)
{
    if (file.trimmed().isEmpty())
        throw EZqError(u"没有指定备份文件"_s);
    if (db.IsSqlServer())
        backupPg(db, file);
    else
        backupSqlite(db, file);
}

void CheckBackupFile(TDatabase &db, const QString &file)
{
    if (file.trimmed().isEmpty())
        throw EZqError(u"没有指定备份文件"_s);
    if (db.IsSqlServer())
        checkPgBackup(file);
    else
        checkSqliteBackup(file);
}

void RestoreDatabase(TDatabase &db, const QString &file)
{
    if (db.InTransaction())
        throw EZqError(u"事务进行中,不能恢复数据库"_s);
    CheckBackupFile(db, file);
    if (db.IsSqlServer())
        restorePg(db, file);
    else
        restoreSqlite(db, file);
}

// ---------------------------------------------------------------------------

const QStringList &BackupPlanNames()
{
    static const QStringList names { u"不备份"_s, u"每次系统退出时备份"_s, u"每周星期一备份"_s, u"每月一号备份"_s };
    return names;
}

TBackupSettings LoadBackupSettings(TDatabase &db)
{
    TRecordSet set(&db);
    set.OpenSql(u"select * from [backup]"_s);
    TBackupSettings s;
    if (set.DataSet()->RecordCount() > 0) {
        s.TypeId = set.DataSet()->FieldByName(u"TypeId"_s)->AsInteger();
        s.BackDir = set.DataSet()->FieldByName(u"BackDir"_s)->AsString();
    }
    return s;
}

QString BackupFolderText(const QString &folder)
{
    if (folder.isEmpty() || folder.endsWith(u'/'))
        return folder;
    return folder + u'/';
}

void SaveBackupSettings(TDatabase &db, const TBackupSettings &settings)
{
    const TDBParameters params { Param(u"TypeId"_s, settings.TypeId),
                                 Param(u"BackDir"_s, BackupFolderText(settings.BackDir)) };
    TTransaction t(&db);
    if (db.ExecSql(u"update [backup] set TypeId=:TypeId, BackDir=:BackDir"_s, params) == 0)
        db.ExecSql(u"insert into [backup] (TypeId, BackDir) values (:TypeId, :BackDir)"_s, params);
    t.Commit();
}

bool PlannedBackupDue(TBackupPlan plan, TPlanMoment moment, const QDateTime &last, const QDateTime &now)
{
    const QDate today = now.date();
    switch (plan) {
    case TBackupPlan::AtExit:
        return moment == TPlanMoment::Exit;
    case TBackupPlan::Weekly:
        return moment == TPlanMoment::Start
            && (!last.isValid() || last.date() < today.addDays(1 - today.dayOfWeek()) || last.date() > today);
    case TBackupPlan::Monthly:
        return moment == TPlanMoment::Start
            && (!last.isValid() || last.date() < QDate(today.year(), today.month(), 1) || last.date() > today);
    case TBackupPlan::None:
        break;
    }
    return false;
}

QString PlannedBackupName(const QDateTime &now)
{
    return u"chengheng-%1.bak"_s.arg(now.toString(u"yyyyMMdd-HHmmss"_s));
}

namespace {

const QString StampFormat = u"yyyy-MM-dd HH:mm:ss"_s;

QString readStamp(TDatabase &db)
{
    TRecordSet set(&db);
    set.OpenSql(u"select Vstr from keyvalue where KeyId=:KeyId"_s, { Param(u"KeyId"_s, PlannedBackupSlot) });
    if (set.DataSet()->RecordCount() == 0) {
        // another workstation may add the row at the same moment: either
        // insert makes it
        try {
            db.ExecSql(u"insert into keyvalue (KeyId, Vstr) values (:KeyId, '')"_s,
                       { Param(u"KeyId"_s, PlannedBackupSlot) });
        } catch (const EDatabaseError &) {
            if (db.InTransaction())
                throw;
        }
        return QString();
    }
    return set.DataSet()->Field(0)->AsString();
}

// Moves the recorded time from one value to another; answers whether this
// workstation was the one that moved it.
bool moveStamp(TDatabase &db, const QString &from, const QString &to)
{
    TDBParameters params { Param(u"New"_s, to), Param(u"KeyId"_s, PlannedBackupSlot) };
    QString sql = u"update keyvalue set Vstr=:New where KeyId=:KeyId and "_s;
    if (from.isEmpty()) {
        sql += u"(Vstr is null or Vstr='')"_s;
    } else {
        sql += u"Vstr=:Old"_s;
        params << Param(u"Old"_s, from);
    }
    return db.ExecSql(sql, params) == 1;
}

} // namespace

QString RunPlannedBackup(TDatabase &db, TPlanMoment moment, const QDateTime &now)
{
    const TBackupSettings settings = LoadBackupSettings(db);
    const auto plan = static_cast<TBackupPlan>(settings.TypeId);
    if (plan == TBackupPlan::None || (moment == TPlanMoment::Exit) != (plan == TBackupPlan::AtExit))
        return QString();
    const QDateTime at = now.isValid() ? now : db.ServerNow();
    const QString old = readStamp(db);
    if (!PlannedBackupDue(plan, moment, QDateTime::fromString(old, StampFormat), at))
        return QString();
    const QString stamp = at.toString(StampFormat);
    // of several workstations only the one that moves the time runs it; at
    // exit every workstation backs up
    if (plan == TBackupPlan::AtExit)
        db.ExecSql(u"update keyvalue set Vstr=:New where KeyId=:KeyId"_s,
                   { Param(u"New"_s, stamp), Param(u"KeyId"_s, PlannedBackupSlot) });
    else if (!moveStamp(db, old, stamp))
        return QString();
    try {
        if (settings.BackDir.trimmed().isEmpty())
            throw EZqError(u"没有设置备份目录。"_s);
        const QDir folder(settings.BackDir);
        if (!folder.exists())
            throw EZqError(u"备份目录不存在: %1"_s.arg(QDir::toNativeSeparators(settings.BackDir)));
        QString file = folder.filePath(PlannedBackupName(at));
        for (int n = 2; QFileInfo::exists(file); ++n)
            file = folder.filePath(PlannedBackupName(at).replace(u".bak"_s, u"-%1.bak"_s.arg(n)));
        BackupDatabase(db, file);
        return file;
    } catch (...) {
        // the next start tries again
        if (plan != TBackupPlan::AtExit)
            try {
                moveStamp(db, stamp, old);
            } catch (...) { }
        throw;
    }
}

void RunBackupPlan(TDatabase &db, TPlanMoment moment)
{
    try {
        RunPlannedBackup(db, moment);
    } catch (const std::exception &e) {
        const QString reason = dynamic_cast<const EZqError *>(&e) ? static_cast<const EZqError &>(e).Message()
                                                                  : QString::fromUtf8(e.what());
        ShowInfo(u"按备份计划备份数据库失败:\r\n"_s + reason);
    }
}
