#pragma once

#include "ConnectionString.h"
#include "Errors.h"
#include "SqlDialect.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QIODevice;
class QSqlError;
class TDataSet;

// One named value of a statement; the name is written without the colon.
struct TDBParameter
{
    QString Name;
    QVariant Value;
};
using TDBParameters = QList<TDBParameter>;

// One named binary value; the whole content becomes the parameter.
struct TxDBParameter
{
    QString Name;
    QByteArray Stream;
};
using TxDBParameters = QList<TxDBParameter>;

TDBParameter Param(const QString &name, const QVariant &value);
TxDBParameter BlobParam(const QString &name, const QByteArray &data);
TxDBParameter BlobParam(const QString &name, QIODevice *stream);

class TDatabase;

// A statement kept for repeated execution with changing parameter values; it
// is prepared once, at its first execution.
class TDbCommand
{
public:
    TDbCommand(TDatabase *db, const QString &sql);
    ~TDbCommand();
    const QString &CommandText() const { return m_sql; }
    void SetParam(const QString &name, const QVariant &value);
    void SetBlob(const QString &name, const QByteArray &data);
    // Runs the statement; the result is the rows affected.
    int Execute();

private:
    TDatabase *m_db;
    QString m_sql;
    TDBParameters m_params;
    TxDBParameters m_blobs;
    std::unique_ptr<QSqlQuery> m_query;
    QStringList m_names;
};

// The one database connection of the process: statements with named
// parameters, transactions, and what differs between the engines.
//
// The connection string names the engine and the database (see
// TConnectionString): Provider=SQLite or Provider=PostgreSQL, Data Source,
// and for the server Port, Initial Catalog, User ID and Password.
class TDatabase
{
public:
    static inline const QString SQLiteProvider = QStringLiteral("SQLite");
    static inline const QString PostgresProvider = QStringLiteral("PostgreSQL");

    TDatabase();
    ~TDatabase();
    TDatabase(const TDatabase &) = delete;
    TDatabase &operator=(const TDatabase &) = delete;

    // Opens the connection; on failure shows "连接时失败,提示如下:..." and
    // answers false. A SQLite file must exist unless createIfMissing is set.
    bool Connect(const QString &connectionString, bool createIfMissing = false);
    bool Connected() const;
    void SetConnected(bool on);
    void Close();

    int ExecSql(const QString &sql, const TDBParameters &params = {}, const TxDBParameters &blobs = {});
    void ExecCommand(const QString &sql, const TDBParameters &params = {}, const TxDBParameters &blobs = {});
    std::unique_ptr<TDbCommand> CreateCommand(const QString &sql);

    // Transactions nest: the outer level is the engine's transaction, inner
    // levels are savepoints. BeginTrans answers the new nesting level. On
    // SQLite the outer level takes the write lock at once (begin immediate).
    int BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    bool InTransaction() const { return m_transLevel > 0; }
    int TransLevel() const { return m_transLevel; }

    const QString &ConnectionString() const { return m_connectionString; }
    QString ConnectionValue(const QString &key) const { return m_connection.Value(key); }
    static QString ConnectionValueOf(const QString &connectionString, const QString &key);
    QString Provider() const { return ConnectionValue(QStringLiteral("Provider")); }
    QString DataSource() const { return ConnectionValue(QStringLiteral("Data Source")); }
    // True for every provider except the embedded SQLite file.
    bool IsSqlServer() const { return Provider() != SQLiteProvider; }

    QString DateLiteral(const QDateTime &dt) const;
    QDateTime ServerNow();

    const SqlDialect &Dialect() const { return *m_dialect; }
    QSqlDatabase &Connection() { return m_db; }
    // The engine's own handle for the fast readers (sqlite3*), or nullptr.
    void *SqliteHandle() const;

    // A server name may be an alias for a host and port (kept with the
    // connection settings); the resolver answers them, or nothing for a
    // plain host name. An explicit Port in the connection string wins.
    using HostResolver = std::function<std::optional<std::pair<QString, int>>(const QString &host)>;
    static void SetHostResolver(HostResolver resolver);

    // Largest key of a table plus one (1 for an empty table), as it is at this
    // moment. An insert takes its key from TNewKeys instead, which holds it.
    int NextId(const QString &table, const QString &keyColumn = QStringLiteral("Id"));
    QStringList Tables() const;
    bool TableExists(const QString &table) const;

    // Runs a statement and fills a data set with its rows. With declared
    // fields, every data field must come back by name; without, the fields are
    // made from the result's columns.
    void Query(const QString &sql, const TDBParameters &params, TDataSet &into);

    // Internal: binds and runs a writing statement, answering the rows affected.
    int Execute(const QString &sql, const TDBParameters &params, const TxDBParameters &blobs);

    // How long a statement waits for a lock another workstation holds (the
    // SQLite file's write lock, a row or a new-key lock on the server) before
    // it gives up with EDatabaseBusy. Applies to connections opened
    // afterwards. The default is 15 seconds, or CHENGHENG_LOCK_WAIT seconds
    // when that is set.
    static void SetLockWait(int milliseconds);
    static int LockWait();
    // Throws the error of a failed statement: EDatabaseBusy when another
    // workstation held the lock past the wait (write: the statement was to
    // change data, so the change is lost), else EDatabaseError with the
    // engine's text and the statement.
    [[noreturn]] void Fail(const QSqlError &error, const QString &sql, bool write) const;
    // The same for a failed query. On the server a failed statement leaves
    // the transaction unusable until it is rolled back, and a query freed
    // before that cannot release its prepared statement: it is kept until
    // the rollback.
    [[noreturn]] void Fail(const QSqlQuery &query, const QString &sql, bool write);
    // The error for a lock held past the wait, with the engine's text and the
    // statement kept as its detail.
    static EDatabaseBusy BusyError(bool write, const QString &detail);

private:
    bool openConnection(bool createIfMissing, QString &error);
    void ensureConnected();

    QString m_connectionName;
    QString m_connectionString;
    TConnectionString m_connection;
    QSqlDatabase m_db;
    std::unique_ptr<SqlDialect> m_dialect;
    int m_transLevel = 0;
    QList<QSqlQuery> m_failed; // see Fail
};

// Rolls the transaction back when it goes out of scope without Commit.
class TTransaction
{
public:
    explicit TTransaction(TDatabase *db = nullptr);
    ~TTransaction();
    TTransaction(const TTransaction &) = delete;
    TTransaction &operator=(const TTransaction &) = delete;
    void Commit();
    void Rollback();

private:
    TDatabase *m_db;
    bool m_open = true;
};

// The process-wide connection (created by InitDataUnit, see RecordSet.h).
extern TDatabase *GDatabase;
