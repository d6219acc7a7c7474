/*
 * Gives each test a database of its own built from a per-process template made with
 * TSchema::Create on first use. For SQLite the template file is copied into a temporary folder;
 * for PostgreSQL a new database is created from a template database. The server comes from
 * CHENGHENG_PG, and adminExec opens a fresh connection to it for every create or drop. DbTest
 * makes a TestDatabase per test, sets GDatabase to it and puts the earlier value back in TearDown.
 */
#include "TestDb.h"

#include "data/ConnectionString.h"
#include "data/RecordSet.h"
#include "data/Schema.h"

#include <QCoreApplication>
#include <QFile>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace {

QString pgServer()
{
    return qEnvironmentVariable("CHENGHENG_PG");
}

// Connection string of another database on the same server.
QString pgConnection(const QString &database)
{
    // Changes only the Initial Catalog entry of the server's connection string to the given
    // database name.
    return TConnectionString(pgServer()).Set(u"Initial Catalog"_s, database).ToString();
}

// Template databases (one per engine and process) copied for every test.
QString g_sqliteTemplate;
QString g_pgTemplate;
std::unique_ptr<QTemporaryDir> g_templateDir;

void adminExec(const QString &sql)
{
    TDatabase admin;
    if (!admin.Connect(pgServer()))
        throw std::runtime_error("cannot connect to the PostgreSQL test server");
    admin.ExecCommand(sql);
}

const QString &sqliteTemplate()
{
    // An empty path means not yet built. g_templateDir keeps the temporary folder, and so the
    // file, alive until the process ends.
    if (g_sqliteTemplate.isEmpty()) {
        g_templateDir = std::make_unique<QTemporaryDir>();
        const QString path = g_templateDir->filePath(u"template.db"_s);
        TDatabase db;
        if (!db.Connect(TConnectionString::SQLiteFile(path), true))
            throw std::runtime_error("cannot create the SQLite template");
        TSchema::Create(db);
        db.Close();
        g_sqliteTemplate = path;
    }
    return g_sqliteTemplate;
}

const QString &pgTemplate()
{
    if (g_pgTemplate.isEmpty()) {
        // The process id in the name keeps test processes sharing one server from dropping each
        // other's template.
        const QString name = u"zqtmpl_%1"_s.arg(QCoreApplication::applicationPid());
        adminExec(u"drop database if exists %1"_s.arg(name));
        adminExec(u"create database %1"_s.arg(name));
        {
            TDatabase db;
            if (!db.Connect(pgConnection(name)))
                throw std::runtime_error("cannot connect to the PostgreSQL template");
            TSchema::Create(db);
        }
        g_pgTemplate = name;
        // Registered once, with the template. Errors at exit are swallowed because no test can
        // report them by then.
        std::atexit([] {
            try {
                adminExec(u"drop database if exists %1"_s.arg(g_pgTemplate));
            } catch (...) { }
        });
    }
    return g_pgTemplate;
}

} // namespace

std::vector<Engine> TestEngines()
{
    std::vector<Engine> e { Engine::SQLite };
    // PostgreSQL is added only when CHENGHENG_PG is set.
    if (!pgServer().isEmpty())
        e.push_back(Engine::PostgreSQL);
    return e;
}

std::string EngineName(const testing::TestParamInfo<Engine> &info)
{
    return info.param == Engine::SQLite ? "SQLite" : "PostgreSQL";
}

TestDatabase::TestDatabase(Engine engine, bool schema)
    : m_engine(engine)
    , m_db(std::make_unique<TDatabase>())
{
    if (engine == Engine::SQLite) {
        m_dir = std::make_unique<QTemporaryDir>();
        const QString path = m_dir->filePath(u"test.db"_s);
        // Without schema nothing is copied to the path before connecting.
        if (schema)
            QFile::copy(sqliteTemplate(), path);
        m_connection = TConnectionString::SQLiteFile(path);
        if (!m_db->Connect(m_connection, true))
            throw std::runtime_error("cannot open the SQLite test database");
        return;
    }
    static int counter = 0;
    // Process id plus a counter keeps names distinct within and across processes, e.g.
    // zqtest_4321_1 then zqtest_4321_2.
    m_pgName = u"zqtest_%1_%2"_s.arg(QCoreApplication::applicationPid()).arg(++counter);
    // Clears a database left behind by an earlier process that had the same pid.
    adminExec(u"drop database if exists %1"_s.arg(m_pgName));
    if (schema)
        adminExec(u"create database %1 template %2"_s.arg(m_pgName, pgTemplate()));
    else
        adminExec(u"create database %1"_s.arg(m_pgName));
    m_connection = pgConnection(m_pgName);
    if (!m_db->Connect(m_connection))
        throw std::runtime_error("cannot connect to the PostgreSQL test database");
}

TestDatabase::~TestDatabase()
{
    // The test's connection is closed first, since PostgreSQL will not drop a database that still
    // has sessions on it.
    m_db.reset();
    if (!m_pgName.isEmpty()) {
        try {
            adminExec(u"drop database if exists %1"_s.arg(m_pgName));
        } catch (...) { }
    }
}

void DbTest::SetUp()
{
    prompter = std::make_unique<ScriptedPrompter>();
    test = std::make_unique<TestDatabase>(GetParam());
    db = &test->Db();
    m_savedDb = GDatabase;
    GDatabase = db;
    // GRecordSet is created on the first SetUp and kept for all later tests.
    if (!GRecordSet)
        GRecordSet = new TRecordSet();
}

void DbTest::TearDown()
{
    GDatabase = m_savedDb;
    test.reset();
    prompter.reset();
}

// Gives the first field of the first row, or an invalid QVariant when the query returns no rows.
QVariant DbTest::Scalar(const QString &sql, const TDBParameters &params)
{
    TRecordSet set(db);
    set.OpenSql(sql, params);
    if (set.DataSet()->IsEmpty())
        return QVariant();
    return set.DataSet()->Field(0)->Value();
}
