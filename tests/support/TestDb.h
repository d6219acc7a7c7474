#pragma once

#include "data/Database.h"
#include "support/ScriptedPrompter.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// The engines the tests run on: SQLite always, PostgreSQL when CHENGHENG_PG
// holds a connection string of a server the tests may create databases on.
enum class Engine { SQLite, PostgreSQL };
std::vector<Engine> TestEngines();
std::string EngineName(const testing::TestParamInfo<Engine> &info);

// A fresh database of its own: a SQLite file in a temporary folder, or a new
// PostgreSQL database (dropped afterwards). With schema set it holds the
// system's tables and initial rows.
class TestDatabase
{
public:
    TestDatabase(Engine engine, bool schema = true);
    ~TestDatabase();
    TDatabase &Db() { return *m_db; }
    const QString &ConnectionString() const { return m_connection; }
    Engine Kind() const { return m_engine; }

private:
    Engine m_engine;
    QString m_connection;
    QString m_pgName;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TDatabase> m_db;
};

// A test on a fresh database per engine, installed as GDatabase, with a
// scripted prompter recording every box.
class DbTest : public testing::TestWithParam<Engine>
{
protected:
    void SetUp() override;
    void TearDown() override;
    bool IsPg() const { return GetParam() == Engine::PostgreSQL; }
    // Runs a scalar query on the test database.
    QVariant Scalar(const QString &sql, const TDBParameters &params = {});

    std::unique_ptr<ScriptedPrompter> prompter;
    std::unique_ptr<TestDatabase> test;
    TDatabase *db = nullptr;

private:
    TDatabase *m_savedDb = nullptr;
};

#define ZQ_INSTANTIATE_ENGINES(Suite)                                                                                  \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite, testing::ValuesIn(TestEngines()), EngineName)
