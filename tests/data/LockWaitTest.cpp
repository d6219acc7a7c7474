#include "data/Errors.h"
#include "data/NewKeys.h"
#include "data/RecordSet.h"
#include "support/TestDb.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <functional>

using namespace Qt::StringLiterals;

// Two workstations on one database: this test's connection holds a lock,
// another one, opened with a short wait, tries to write past it.
class LockWaitTest : public DbTest
{
protected:
    static constexpr int Wait = 400;

    void SetUp() override
    {
        DbTest::SetUp();
        m_savedWait = TDatabase::LockWait();
        TDatabase::SetLockWait(Wait);
        other = std::make_unique<TDatabase>();
        ASSERT_TRUE(other->Connect(test->ConnectionString()));
    }
    void TearDown() override
    {
        other.reset();
        TDatabase::SetLockWait(m_savedWait);
        DbTest::TearDown();
    }
    // The other workstation's work: the error it ends with and how long it took.
    template<typename Error> std::optional<Error> Attempt(const std::function<void()> &work, qint64 &elapsed)
    {
        QElapsedTimer timer;
        timer.start();
        try {
            work();
        } catch (const Error &e) {
            elapsed = timer.elapsed();
            return e;
        }
        elapsed = timer.elapsed();
        return std::nullopt;
    }

    std::unique_ptr<TDatabase> other;

private:
    int m_savedWait = 0;
};

TEST_P(LockWaitTest, AWriterWaitsThenGetsOneClearMessageAndNothingIsWritten)
{
    const QString update = u"update options set List=:List where [Key]=25"_s;
    TTransaction held(db);
    // SQLite: the open transaction holds the file's write lock; PostgreSQL: a
    // changed row and the new keys of the department table
    db->ExecSql(update, { Param(u"List"_s, u"held"_s) });
    TNewKeys heldKeys(db, u"department"_s);
    heldKeys.Next();

    const struct
    {
        const char *what;
        std::function<void()> work;
    } cases[] = {
        { "a statement on its own", [&] { other->ExecSql(update, { Param(u"List"_s, u"other"_s) }); } },
        { "a transaction",
          [&] {
              TTransaction t(other.get());
              other->ExecSql(update, { Param(u"List"_s, u"other"_s) });
              t.Commit();
          } },
        { "a new key",
          [&] {
              TNewKeys keys(other.get(), u"department"_s);
              other->ExecSql(u"insert into department(Id, Name) values (:Id, 'x')"_s, { Param(u"Id"_s, keys.Next()) });
              keys.Commit();
          } },
    };
    const QString message = u"数据库正被其他工作站占用,等待 0.4 秒后仍无法写入,这次的改动没有保存。请稍后再试。"_s;
    for (const auto &c : cases) {
        qint64 elapsed = 0;
        const std::optional<EDatabaseBusy> e = Attempt<EDatabaseBusy>(c.work, elapsed);
        ASSERT_TRUE(e.has_value()) << c.what;
        EXPECT_EQ(e->Message(), message) << c.what;
        // the engine's text and the statement are kept for a report, not shown
        EXPECT_FALSE(e->Detail().isEmpty()) << c.what;
        EXPECT_GE(elapsed, Wait - 50) << c.what << ": the message comes only after the wait";
        EXPECT_FALSE(other->InTransaction()) << c.what;
    }
    held.Rollback();
    heldKeys.Commit();

    // the lock gone, the same work goes through
    for (const auto &c : cases) {
        qint64 elapsed = 0;
        EXPECT_FALSE(Attempt<EZqError>(c.work, elapsed).has_value()) << c.what;
    }
    TRecordSet check(db);
    check.OpenSql(u"select List from options where [Key]=25"_s);
    EXPECT_EQ(check.DataSet()->Field(0)->AsString(), u"other"_s);
    check.OpenSql(u"select count(*) from department where Name='x'"_s);
    EXPECT_EQ(check.DataSet()->Field(0)->AsInteger(), 1);
}

TEST_P(LockWaitTest, AReaderKeptOutPastTheWaitSeesNoStatementBox)
{
    if (IsPg())
        GTEST_SKIP() << "readers never wait for writers on the server";
    // an exclusive lock, as a large transaction takes when it spills its pages
    QSqlQuery exclusive(db->Connection());
    ASSERT_TRUE(exclusive.exec(u"begin exclusive"_s));
    ASSERT_TRUE(exclusive.exec(u"update options set List='held' where [Key]=25"_s));
    prompter->ClearEntries();
    TRecordSet set(other.get());
    qint64 elapsed = 0;
    const auto e = Attempt<EDatabaseBusy>(
        [&] { set.OpenSql(u"select List from options where [Key]=:Key"_s, { Param(u"Key"_s, 25) }); }, elapsed);
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->Message(), u"数据库正被其他工作站占用,等待 0.4 秒后仍无法读取。请稍后再试。"_s);
    EXPECT_GE(elapsed, Wait - 50);
    EXPECT_TRUE(prompter->Entries().isEmpty()) << prompter->LastText().toStdString();
    // nor does a connection opened meanwhile report a broken file
    TDatabase third;
    EXPECT_FALSE(third.Connect(test->ConnectionString()));
    EXPECT_EQ(prompter->LastText(),
              u"\r\n连接时失败,提示如下:\r\n数据库正被其他工作站占用,等待 0.4 秒后仍无法读取。请稍后再试。\t"_s);
    ASSERT_TRUE(exclusive.exec(u"rollback"_s));
}

ZQ_INSTANTIATE_ENGINES(LockWaitTest);
