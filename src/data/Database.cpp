/*
 * Connects to either a SQLite file or a PostgreSQL server through Qt SQL, then runs statements and
 * tracks nested transactions on that one connection. Named parameters go through the dialect's
 * Prepare and BindParameters, which yield engine SQL and positional values to bind. A failed
 * statement is thrown as EDatabaseBusy when it met a lock or deadlock, and as EDatabaseError
 * otherwise. The connection state is shared by TDbCommand and TTransaction, and so are
 * m_transLevel and the m_failed queries. The lock wait and host resolver are process-wide, and
 * openConnection applies them only when a connection opens.
 */
#include "Database.h"

#include "DataSet.h"
#include "Errors.h"
#include "Paths.h"
#include "SafeFiles.h"
#include "SqlReader.h"
#include "ZqLib.h"

#include <QAtomicInteger>
#include <QFileInfo>
#include <QIODevice>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QtGlobal>
#include <algorithm>
#include <atomic>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

TDatabase *GDatabase = nullptr;

namespace {
TDatabase::HostResolver g_hostResolver;

// The variable gives seconds, and this returns milliseconds. For example "20" gives 20000, while
// "0", "-5" or "abc" give the 15000 default.
int initialLockWait()
{
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("CHENGHENG_LOCK_WAIT", &ok);
    return ok && seconds > 0 ? seconds * 1000 : 15000;
}

// The wait is atomic so SetLockWait and LockWait can run on different threads; only connections
// opened later read it.
std::atomic<int> g_lockWait { initialLockWait() };

enum class TLockTrouble { None, Busy, Deadlock };

// What a failed statement met: a lock held past the wait (SQLite: busy or
// locked, also as extended codes; PostgreSQL: lock_timeout), a deadlock the
// server broke by cancelling this transaction, or anything else.
TLockTrouble lockTrouble(const SqlDialect &dialect, const QSqlError &error)
{
    const QString code = error.nativeErrorCode();
    if (dialect.IsPostgres()) {
        if (code == u"55P03")
            return TLockTrouble::Busy;
        if (code == u"40P01")
            return TLockTrouble::Deadlock;
        return TLockTrouble::None;
    }
    bool ok = false;
    // A SQLite extended code carries its primary code in the low byte, so 261 & 0xff gives 5,
    // which is SQLITE_BUSY. A code that isn't a number leaves ok false and counts as no lock
    // trouble.
    const int primary = code.toInt(&ok) & 0xff;
    return ok && (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) ? TLockTrouble::Busy : TLockTrouble::None;
}

// A value as Qt SQL is to bind it. Qt's SQLite driver binds a text as
// UTF-16, and SQLite takes a leading U+FEFF of a UTF-16 text for its byte
// order mark and drops it; one more in front is dropped instead, so a text
// that begins with the mark is stored as it is.
QVariant qtBindValue(const SqlDialect &dialect, const QVariant &value)
{
    // Only SQLite texts get the extra mark; PostgreSQL values and non-text values pass through
    // unchanged.
    if (!dialect.IsPostgres() && value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        if (text.startsWith(QChar(0xFEFF)))
            return QVariant(QChar(0xFEFF) + text);
    }
    return value;
}

} // namespace

void TDatabase::SetLockWait(int milliseconds)
{
    g_lockWait = std::max(milliseconds, 0);
}

int TDatabase::LockWait()
{
    return g_lockWait;
}

EDatabaseBusy TDatabase::BusyError(bool write, const QString &detail)
{
    // With 'g' at 3 significant digits, a 15000 ms wait shows as "15" and 2500 shows as "2.5".
    const QString waited = QString::number(double(LockWait()) / 1000.0, 'g', 3);
    return EDatabaseBusy(
        write ? u"数据库正被其他工作站占用,等待 %1 秒后仍无法写入,这次的改动没有保存。请稍后再试。"_s.arg(waited)
              : u"数据库正被其他工作站占用,等待 %1 秒后仍无法读取。请稍后再试。"_s.arg(waited),
        detail);
}

void TDatabase::Fail(const QSqlQuery &query, const QString &sql, bool write)
{
    // The query is copied into m_failed only inside a PostgreSQL transaction. RollbackTrans, Close
    // or a failed commit clears the list.
    if (m_transLevel > 0 && m_dialect->IsPostgres())
        m_failed.append(query);
    Fail(query.lastError(), sql, write);
}

void TDatabase::Fail(const QSqlError &error, const QString &sql, bool write) const
{
    // The engine's text and the statement are joined with CRLF into the detail that every thrown
    // error carries.
    const QString detail = error.text() + u"\r\n"_s + sql;
    switch (lockTrouble(*m_dialect, error)) {
    case TLockTrouble::Busy:
        throw BusyError(write, detail);
    case TLockTrouble::Deadlock:
        // the server cancelled this transaction to let the other one go on;
        // what it changed is rolled back, the command can simply run again
        throw EDatabaseBusy(u"这次的改动与其他工作站同时进行的改动相互等待,已经撤销,没有保存。请再试一次。"_s, detail);
    case TLockTrouble::None:
        break;
    }
    throw EDatabaseError(detail);
}

void TDatabase::SetHostResolver(HostResolver resolver)
{
    g_hostResolver = std::move(resolver);
}
TDBParameter Param(const QString &name, const QVariant &value)
{
    return TDBParameter { name, value };
}

TxDBParameter BlobParam(const QString &name, const QByteArray &data)
{
    return TxDBParameter { name, data };
}

TxDBParameter BlobParam(const QString &name, QIODevice *stream)
{
    // A null stream gives an empty blob. A random-access device is read from its start and its
    // position is restored. A sequential one is read from where it is, and that data is consumed.
    QByteArray data;
    if (stream) {
        if (stream->isSequential())
            data = stream->readAll();
        else {
            const qint64 pos = stream->pos();
            stream->seek(0);
            data = stream->readAll();
            stream->seek(pos);
        }
    }
    return TxDBParameter { name, data };
}

// ---------------------------------------------------------------------------

TDbCommand::TDbCommand(TDatabase *db, const QString &sql)
    : m_db(db)
    , m_sql(sql)
{ }

TDbCommand::~TDbCommand() = default;

void TDbCommand::SetParam(const QString &name, const QVariant &value)
{
    // Names match case-insensitively, so SetParam("id") after SetParam("Id") replaces the value
    // instead of adding a second entry.
    for (auto &p : m_params)
        if (p.Name.compare(name, Qt::CaseInsensitive) == 0) {
            p.Value = value;
            return;
        }
    m_params << Param(name, value);
}

void TDbCommand::SetBlob(const QString &name, const QByteArray &data)
{
    for (auto &p : m_blobs)
        if (p.Name.compare(name, Qt::CaseInsensitive) == 0) {
            p.Stream = data;
            return;
        }
    m_blobs << BlobParam(name, data);
}

int TDbCommand::Execute()
{
    // While disconnected, the statement goes through TDatabase::Execute, which reconnects and runs
    // it unprepared. m_query stays null, so the next call tries to prepare again.
    if (!m_query) {
        if (!m_db->Connected())
            return m_db->Execute(m_sql, m_params, m_blobs);
        // Prepare turns the named statement into engine SQL plus the parameter names in bind
        // order; m_names keeps that order for every later binding.
        const SqlDialect::Prepared prep = m_db->Dialect().Prepare(m_sql);
        auto q = std::make_unique<QSqlQuery>(m_db->Connection());
        q->setForwardOnly(true);
        if (!q->prepare(prep.sql))
            m_db->Fail(*q, m_sql, true);
        m_names = prep.names;
        m_query = std::move(q);
    }
    // Every execution rebinds all values by position from the current m_params and m_blobs.
    const QVariantList values = BindParameters(m_db->Dialect(), m_sql, m_names, m_params, m_blobs);
    for (int i = 0; i < values.size(); ++i)
        m_query->bindValue(i, qtBindValue(m_db->Dialect(), values[i]));
    if (!m_query->exec()) {
        // prepared afresh next time: the failed one stays with the database (see Fail)
        const std::unique_ptr<QSqlQuery> failed = std::move(m_query);
        m_db->Fail(*failed, m_sql, true);
    }
    // A negative count, meaning the driver doesn't know, is reported as 0.
    const int rows = m_query->numRowsAffected();
    return rows < 0 ? 0 : rows;
}

// ---------------------------------------------------------------------------

TDatabase::TDatabase()
    : m_dialect(SqlDialect::Create(SqlDialect::Engine::SQLite))
{
    // The atomic counter gives each instance its own Qt connection name, such as zq_connection_0
    // and then zq_connection_1, so two databases never share one.
    static QAtomicInteger<int> counter;
    m_connectionName = u"zq_connection_%1"_s.arg(counter.fetchAndAddRelaxed(1));
}

TDatabase::~TDatabase()
{
    Close();
    // The member handle is released before removeDatabase; Qt's removal warns while a QSqlDatabase
    // copy still refers to the connection.
    m_db = QSqlDatabase();
    if (QSqlDatabase::contains(m_connectionName))
        QSqlDatabase::removeDatabase(m_connectionName);
}

QString TDatabase::ConnectionValueOf(const QString &connectionString, const QString &key)
{
    return TConnectionString(connectionString).Value(key);
}

bool TDatabase::openConnection(bool createIfMissing, QString &error)
{
    const QString provider = Provider();
    // Reopening reuses the connection name, so the old Qt connection must be removed before
    // addDatabase. A new connection has no open transaction, so the level resets too.
    if (m_db.isValid()) {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
    m_transLevel = 0;
    if (provider == SQLiteProvider) {
        const QString path = DataSource();
        if (path.isEmpty()) {
            error = u"没有指定数据库文件"_s;
            return false;
        }
        const QFileInfo fi(path);
        // A missing file is accepted only with createIfMissing; a folder at the path is refused in
        // either case.
        if (!fi.exists() && !createIfMissing) {
            error = u"数据库文件不存在: %1"_s.arg(path);
            return false;
        }
        if (fi.exists() && fi.isDir()) {
            error = u"数据库文件是一个文件夹: %1"_s.arg(path);
            return false;
        }
        // a new database of the data folder is its owner's alone, whatever
        // the umask (the engine gives its journals the same permissions)
        if (!fi.exists() && ZqPaths::InDataFolder(fi.absoluteFilePath())) {
            try {
                SafeFiles::WriteNewFile(fi.absoluteFilePath(), QByteArray());
            } catch (const EZqError &e) {
                error = e.Message();
                return false;
            }
        }
        m_dialect = SqlDialect::Create(SqlDialect::Engine::SQLite);
        m_db = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_connectionName);
        m_db.setDatabaseName(path);
        // a writer waits its turn while another workstation writes
        m_db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=%1"_s.arg(LockWait()));
        if (!m_db.open()) {
            error = m_db.lastError().text();
            return false;
        }
        // Qt opens any file lazily; make sure it really is a database.
        QSqlQuery probe(m_db);
        if (!probe.exec(u"select count(*) from sqlite_master"_s)) {
            // a file another workstation holds past the wait is no broken file
            error = lockTrouble(*m_dialect, probe.lastError()) == TLockTrouble::None ? probe.lastError().text()
                                                                                     : BusyError(false, {}).Message();
            // The probe is released before close so no active query outlives the connection.
            probe = QSqlQuery();
            m_db.close();
            return false;
        }
        probe.finish();
        probe = QSqlQuery();
        QSqlQuery pragma(m_db);
        // Foreign key enforcement is turned off on every SQLite open; the statement's result is
        // not checked.
        pragma.exec(u"pragma foreign_keys=off"_s);
        return true;
    }
    if (provider == PostgresProvider) {
        m_dialect = SqlDialect::Create(SqlDialect::Engine::PostgreSQL);
        m_db = QSqlDatabase::addDatabase(u"QPSQL"_s, m_connectionName);
        QString host = DataSource();
        // The alias's port is set first, and an explicit Port below overrides it. For example, an
        // alias that answers ("db1", 5433) with Port=5432 connects to db1 on 5432.
        if (g_hostResolver) {
            if (const auto alias = g_hostResolver(host)) {
                host = alias->first;
                if (alias->second > 0)
                    m_db.setPort(alias->second);
            }
        }
        m_db.setHostName(host);
        const QString port = ConnectionValue(u"Port"_s);
        if (!port.isEmpty()) {
            bool ok = false;
            const int p = port.toInt(&ok);
            // The port must be 1 to 65535, so "0", "70000" or "abc" end the open with an error.
            if (!ok || p <= 0 || p > 65535) {
                error = u"端口号无效: %1"_s.arg(port);
                return false;
            }
            m_db.setPort(p);
        }
        m_db.setDatabaseName(ConnectionValue(u"Initial Catalog"_s));
        m_db.setUserName(ConnectionValue(u"User ID"_s));
        m_db.setPassword(ConnectionValue(u"Password"_s));
        m_db.setConnectOptions(u"connect_timeout=10;application_name=chengheng"_s);
        if (!m_db.open()) {
            error = m_db.lastError().text();
            return false;
        }
        QSqlQuery q(m_db);
        // These session settings run on every server open, and their results are not checked.
        q.exec(u"set client_min_messages to warning"_s);
        q.exec(u"set datestyle to ISO, YMD"_s);
        // a row or new-key lock held past the wait ends the statement
        q.exec(u"set lock_timeout = %1"_s.arg(LockWait()));
        return true;
    }
    // An empty provider is shown as "(空)" so the message never ends blank.
    error = u"不支持的数据库类型: %1"_s.arg(provider.isEmpty() ? u"(空)"_s : provider);
    return false;
}

bool TDatabase::Connect(const QString &connectionString, bool createIfMissing)
{
    // The string is stored even if opening fails, so ensureConnected and SetConnected can try it
    // again later.
    Close();
    m_connectionString = connectionString;
    m_connection = TConnectionString(connectionString);
    QString error;
    if (!openConnection(createIfMissing, error)) {
        if (m_db.isValid())
            m_db.close();
        ShowInfo(u"连接时失败,提示如下:\r\n%1"_s.arg(error));
        return false;
    }
    return Connected();
}

bool TDatabase::Connected() const
{
    return m_db.isValid() && m_db.isOpen();
}

void TDatabase::SetConnected(bool on)
{
    // Turning it on reconnects with the stored string, without createIfMissing.
    if (on == Connected())
        return;
    if (on)
        Connect(m_connectionString);
    else
        Close();
}

void TDatabase::Close()
{
    if (m_db.isValid() && m_db.isOpen()) {
        // An open transaction is rolled back before close. The level is reset even when the
        // connection was already closed.
        if (m_transLevel > 0)
            m_db.rollback();
        m_failed.clear();
        m_db.close();
    }
    m_transLevel = 0;
}

void TDatabase::ensureConnected()
{
    if (Connected())
        return;
    QString error;
    // The lazy reopen never creates a SQLite file. With no stored string, the error is the plain
    // not-connected message.
    if (m_connectionString.isEmpty() || !openConnection(false, error))
        throw EDatabaseError(error.isEmpty() ? u"数据库没有连接"_s : error);
}

void *TDatabase::SqliteHandle() const
{
    if (!Connected() || m_dialect->IsPostgres())
        return nullptr;
    const QVariant h = m_db.driver()->handle();
    // The type name check guards the cast; any other driver handle gives nullptr.
    if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3 *const *>(h.data());
    return nullptr;
}

int TDatabase::Execute(const QString &sql, const TDBParameters &params, const TxDBParameters &blobs)
{
    ensureConnected();
    const SqlDialect::Prepared prep = m_dialect->Prepare(sql);
    const QVariantList values = BindParameters(*m_dialect, sql, prep.names, params, blobs);
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    // Whether the statement is prepared depends on the bound values, not on the SQL text. A
    // statement with no values runs directly.
    if (values.isEmpty()) {
        // statements without values run directly: schema statements cannot
        // be prepared on every engine
        if (!q.exec(prep.sql))
            Fail(q, sql, true);
    } else {
        if (!q.prepare(prep.sql))
            Fail(q, sql, true);
        for (const QVariant &v : values)
            q.addBindValue(qtBindValue(*m_dialect, v));
        if (!q.exec())
            Fail(q, sql, true);
    }
    // The count is read before finish releases the result, and a negative count becomes 0.
    const int rows = q.numRowsAffected();
    q.finish();
    return rows < 0 ? 0 : rows;
}

int TDatabase::ExecSql(const QString &sql, const TDBParameters &params, const TxDBParameters &blobs)
{
    return Execute(sql, params, blobs);
}

void TDatabase::ExecCommand(const QString &sql, const TDBParameters &params, const TxDBParameters &blobs)
{
    Execute(sql, params, blobs);
}

std::unique_ptr<TDbCommand> TDatabase::CreateCommand(const QString &sql)
{
    return std::make_unique<TDbCommand>(this, sql);
}

int TDatabase::BeginTrans()
{
    ensureConnected();
    // Only the outer level starts an engine transaction. Deeper levels are savepoints named by the
    // new level, so going from level 1 to 2 runs "savepoint zq_level2".
    if (m_transLevel == 0) {
        if (m_dialect->IsPostgres()) {
            if (!m_db.transaction())
                Fail(m_db.lastError(), u"begin transaction"_s, true);
        } else {
            // SQLite: with the write lock from the start. A transaction that
            // read first would be refused the lock at its first write while
            // another connection writes (no waiting then: it would deadlock),
            // and what it read could be stale; now a second writer waits here,
            // within the busy timeout, before it reads anything. Every
            // transaction of the system is there to write.
            QSqlQuery q(m_db);
            const QString sql = u"begin immediate"_s;
            if (!q.exec(sql))
                Fail(q.lastError(), sql, true);
        }
    } else {
        QSqlQuery q(m_db);
        const QString sql = u"savepoint zq_level%1"_s.arg(m_transLevel + 1);
        if (!q.exec(sql))
            throw EDatabaseError(q.lastError().text() + u"\r\n"_s + sql);
    }
    // The level rises only after the engine accepted the begin or savepoint.
    return ++m_transLevel;
}

void TDatabase::CommitTrans()
{
    if (m_transLevel <= 0)
        throw EDatabaseError(u"没有活动的事务,无法提交"_s);
    if (m_transLevel == 1) {
        // After a failed commit, the transaction is rolled back and the level returns to 0 before
        // Fail throws, so the caller is never left inside a dead transaction.
        if (!m_db.commit()) {
            const QSqlError error = m_db.lastError();
            m_db.rollback();
            m_failed.clear();
            m_transLevel = 0;
            Fail(error, u"commit"_s, true);
        }
    } else {
        QSqlQuery q(m_db);
        // Releasing zq_levelN, where N is the current level, merges that savepoint's work into the
        // enclosing level.
        const QString sql = u"release savepoint zq_level%1"_s.arg(m_transLevel);
        if (!q.exec(sql))
            throw EDatabaseError(q.lastError().text() + u"\r\n"_s + sql);
    }
    --m_transLevel;
}

void TDatabase::RollbackTrans()
{
    // Rolling back with no transaction does nothing. At inner levels, rolling back to the
    // savepoint and then releasing it undoes only that level and keeps the outer transaction
    // alive; errors of both statements are ignored.
    if (m_transLevel <= 0)
        return;
    if (m_transLevel == 1) {
        m_db.rollback();
    } else {
        QSqlQuery q(m_db);
        q.exec(u"rollback to savepoint zq_level%1"_s.arg(m_transLevel));
        q.exec(u"release savepoint zq_level%1"_s.arg(m_transLevel));
    }
    m_failed.clear();
    --m_transLevel;
}

QString TDatabase::DateLiteral(const QDateTime &dt) const
{
    // Only the date goes into the literal; the time of day is dropped.
    return m_dialect->DateLiteral(dt.date());
}

QDateTime TDatabase::ServerNow()
{
    TDataSet result;
    // The answer is the first field of the result that the dialect's NowSql produces.
    Query(m_dialect->NowSql(), {}, result);
    return ZqDate::ToDateTime(result.Field(0)->Value());
}

int TDatabase::NextId(const QString &table, const QString &keyColumn)
{
    TDataSet result;
    // The table and column names are placed into the statement text as given, not bound. The
    // answer is only the current maximum plus one and reserves nothing.
    Query(u"select max(%1) from %2"_s.arg(keyColumn, table), {}, result);
    return result.Field(0)->AsInteger() + 1;
}

QStringList TDatabase::Tables() const
{
    if (!Connected())
        return {};
    return m_db.tables(QSql::Tables);
}

bool TDatabase::TableExists(const QString &table) const
{
    // Names compare case-insensitively; with no connection, Tables is empty and the answer is
    // false.
    for (const QString &t : Tables())
        if (t.compare(table, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void TDatabase::Query(const QString &sql, const TDBParameters &params, TDataSet &into)
{
    ensureConnected();
    FillDataSet(*this, sql, params, into);
}

// ---------------------------------------------------------------------------

TTransaction::TTransaction(TDatabase *db)
    : m_db(db ? db : GDatabase)
{
    // With no database given, the transaction uses GDatabase, and it begins as soon as it is
    // constructed.
    m_db->BeginTrans();
}

TTransaction::~TTransaction()
{
    // A transaction that was neither committed nor rolled back is undone here. Errors are
    // swallowed because a destructor must not throw.
    if (m_open) {
        try {
            m_db->RollbackTrans();
        } catch (...) { }
    }
}

void TTransaction::Commit()
{
    if (!m_open)
        return;
    // m_open is cleared before committing. If the commit throws, the destructor doesn't roll back
    // a second time; at the outer level CommitTrans has already rolled back itself.
    m_open = false;
    m_db->CommitTrans();
}

void TTransaction::Rollback()
{
    if (!m_open)
        return;
    // m_open is cleared first, so the destructor never rolls back a second time after this call.
    m_open = false;
    m_db->RollbackTrans();
}
