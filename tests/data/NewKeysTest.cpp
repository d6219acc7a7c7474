/*
 * Tests TNewKeys on each engine the suite is instantiated for: new keys count up from the largest
 * key stored or given out before. SetUp makes a keyprobe table for every test, and AddRow spends
 * one key per inserted row. The keys and their rows stand once TNewKeys, or an enclosing
 * TTransaction, is committed. KeyRace runs another workstation's insert on a second connection
 * while this one holds its key, and a second test runs two threads with connections of their own.
 * TearDown turns protection back on, because one case switches it off.
 */
#include "data/NewKeys.h"

#include "data/Errors.h"
#include "data/RecordSet.h"
#include "support/KeyRace.h"
#include "support/TestDb.h"

#include <QStringList>
#include <latch>
#include <thread>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// One row under a new key, as the inserts of the system add theirs.
void AddRow(TDatabase &db, TNewKeys &keys, const QString &who)
{
    // Each call spends one key from keys, so two AddRow calls on the same TNewKeys give
    // consecutive keys, as in the "2 mine, 3 mine" rows the race test expects.
    db.ExecSql(u"insert into keyprobe(Id, Who)values(:Id, :Who)"_s,
               { Param(u"Id"_s, keys.Next()), Param(u"Who"_s, who) });
}

} // namespace

class NewKeysTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // Id is the primary key, so a second row under a key already taken makes the insert throw;
        // the unprotected race case relies on that.
        db->ExecCommand(u"create table keyprobe (Id integer not null primary key, Who varchar(20))"_s);
    }
    void TearDown() override
    {
        // One case switches protection off; restoring it here keeps later tests on the protected
        // path even when that case ended early on a failed assertion.
        TNewKeys::SetProtected(true);
        DbTest::TearDown();
    }
    // "Id Who" of every row, in key order.
    QStringList Rows()
    {
        TRecordSet set(db);
        set.OpenSql(u"select Id, Who from keyprobe order by Id"_s);
        QStringList rows;
        const TDataSet *ds = set.DataSet();
        for (int i = 0; i < ds->RecordCount(); ++i)
            rows << ds->CellValue(i, 0).toString() + u' ' + ds->CellValue(i, 1).toString();
        return rows;
    }
};

TEST_P(NewKeysTest, AWorkstationThatReadsTheLargestKeyHoldsTheNewKeysUntilItCommits)
{
    struct Case
    {
        const char *what;
        bool protect;
        bool outer; // two rows inside an open transaction, or one alone
        bool otherFirst; // the other workstation finished while this one held its key
        // Whether this workstation's own insert is expected to throw an EDatabaseError.
        bool mineFails;
        QStringList rows;
    };
    const Case cases[] = {
        { "one row alone", true, false, false, false, { u"1 seed"_s, u"2 mine"_s, u"3 theirs"_s } },
        { "two rows in an open transaction",
          true,
          true,
          false,
          false,
          { u"1 seed"_s, u"2 mine"_s, u"3 mine"_s, u"4 theirs"_s } },
        // without the protection both read 1 as the largest key: the other
        // workstation's row takes 2 and this one's insert fails
        { "unprotected", false, false, true, true, { u"1 seed"_s, u"2 theirs"_s } },
    };
    for (const Case &c : cases) {
        // every case starts from a table that never gave out a key
        db->ExecSql(u"delete from keyprobe"_s);
        // Clearing keyseq as well as the rows makes the seed row's key 1 the largest known, so the
        // first new key is 2 in every case.
        db->ExecSql(u"delete from keyseq"_s);
        db->ExecSql(u"insert into keyprobe(Id, Who)values(1, 'seed')"_s);
        TNewKeys::SetProtected(c.protect);
        // held, the other workstation is still waiting after half a second
        KeyRace race(
            *db, test->ConnectionString(), u"keyprobe"_s,
            [](TDatabase &other) {
                TNewKeys keys(&other, u"keyprobe"_s);
                AddRow(other, keys, u"theirs"_s);
                keys.Commit();
            },
            c.protect ? 500ms : 10s);
        QString mineError;
        try {
            // Here the enclosing transaction does the commit, not TNewKeys: both rows and their
            // keys stand only at transaction.Commit, so the other workstation's row gets key 4.
            if (c.outer) {
                TTransaction transaction(db);
                TNewKeys keys(db, u"keyprobe"_s);
                AddRow(*db, keys, u"mine"_s);
                AddRow(*db, keys, u"mine"_s);
                transaction.Commit();
            } else {
                TNewKeys keys(db, u"keyprobe"_s);
                AddRow(*db, keys, u"mine"_s);
                keys.Commit();
            }
        } catch (const EDatabaseError &e) {
            mineError = e.Message();
        }
        // Called only after this side's work has committed or failed; the returned text is the
        // other workstation's error, empty when its work went through.
        const QString theirError = race.Finish();
        EXPECT_TRUE(theirError.isEmpty()) << c.what << ": " << theirError.toStdString();
        EXPECT_TRUE(race.Started()) << c.what;
        EXPECT_EQ(race.OtherFirst(), c.otherFirst) << c.what;
        EXPECT_EQ(!mineError.isEmpty(), c.mineFails) << c.what << ": " << mineError.toStdString();
        EXPECT_EQ(Rows(), c.rows) << c.what << ": " << Rows().join(u", "_s).toStdString();
        // Neither a commit nor an exception may leave a transaction open on this connection, or
        // the next case would start inside it.
        EXPECT_FALSE(db->InTransaction()) << c.what;
    }
}

TEST_P(NewKeysTest, TwoWorkstationsAddingManyRowsAtOnceLoseAndDuplicateNothing)
{
    // every round: one row alone, then two in one transaction
    constexpr int Rounds = 15;
    const QString connection = test->ConnectionString();
    QString errors[2];
    std::latch connected(2); // both start adding together
    const auto work = [&](int n) {
        const QString who = u"ws%1"_s.arg(n);
        try {
            TDatabase ws;
            const bool ok = ws.Connect(connection);
            // Both threads reach the latch even when their connection failed, so neither waits at
            // it forever; the failure is thrown only afterwards and ends up in errors.
            connected.arrive_and_wait();
            if (!ok)
                throw EZqError(u"no connection"_s);
            for (int round = 0; round < Rounds; ++round) {
                {
                    TNewKeys keys(&ws, u"keyprobe"_s);
                    AddRow(ws, keys, who);
                    // The inner block ends this TNewKeys before the transaction's own TNewKeys is
                    // made on the same connection.
                    keys.Commit();
                }
                TTransaction transaction(&ws);
                TNewKeys keys(&ws, u"keyprobe"_s);
                AddRow(ws, keys, who);
                AddRow(ws, keys, who);
                transaction.Commit();
            }
        } catch (const EZqError &e) {
            errors[n] = e.Message();
        }
    };
    std::thread first(work, 0);
    std::thread second(work, 1);
    first.join();
    second.join();

    for (const QString &error : errors)
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    // every row once, under the keys 1 to 90 without a gap
    EXPECT_EQ(Scalar(u"select count(*) from keyprobe"_s).toInt(), 6 * Rounds);
    EXPECT_EQ(Scalar(u"select min(Id) from keyprobe"_s).toInt(), 1);
    EXPECT_EQ(Scalar(u"select max(Id) from keyprobe"_s).toInt(), 6 * Rounds);
    // Each thread adds one row alone and two in a transaction per round, so 3 × 15 = 45 rows carry
    // its name.
    for (const QString &who : { u"ws0"_s, u"ws1"_s })
        EXPECT_EQ(Scalar(u"select count(*) from keyprobe where Who=:Who"_s, { Param(u"Who"_s, who) }).toInt(),
                  3 * Rounds);
}

TEST_P(NewKeysTest, KeysCountUpFromTheLargestOrFromTheFirstAllowed)
{
    struct Case
    {
        const char *what;
        QList<int> stored;
        int first;
        QList<int> next;
    };
    // For example {1, 7, 3} with first 1: the largest is 7, so the keys are 8 and 9, and 2 and 4
    // to 6 are not reused; {1, 7} with first 101 gives 101 because 7 is below it; {1, 150} with
    // first 101 gives 151.
    const Case cases[] = {
        { "empty table", {}, 1, { 1, 2 } },
        { "after the largest, gaps stay", { 1, 7, 3 }, 1, { 8, 9 } },
        { "from the first allowed", { 1, 7 }, 101, { 101, 102 } },
        { "after the largest above the first", { 1, 150 }, 101, { 151, 152 } },
    };
    for (const Case &c : cases) {
        db->ExecSql(u"delete from keyprobe"_s);
        db->ExecSql(u"delete from keyseq"_s);
        for (int id : c.stored)
            db->ExecSql(u"insert into keyprobe(Id, Who)values(:Id, 'seed')"_s, { Param(u"Id"_s, id) });
        // Unlike the two-argument form used elsewhere, this one also gives the key column and the
        // smallest key allowed.
        TNewKeys keys(db, u"keyprobe"_s, u"Id"_s, c.first);
        EXPECT_TRUE(db->InTransaction()) << c.what; // a transaction of its own
        const QList<int> next { keys.Next(), keys.Next() };
        EXPECT_EQ(next, c.next) << c.what;
        keys.Commit();
        EXPECT_FALSE(db->InTransaction()) << c.what;
    }
    // keys taken and their rows deleted: the next key is above them
    db->ExecSql(u"delete from keyprobe"_s);
    {
        TNewKeys keys(db, u"keyprobe"_s);
        AddRow(*db, keys, u"gone"_s);
        AddRow(*db, keys, u"gone"_s);
        keys.Commit();
    }
    // The larger of the two keys just spent; deleting the rows below does not lower the next key,
    // which must still be largest + 1 and not 1.
    const int largest = Scalar(u"select max(Id) from keyprobe"_s).toInt();
    db->ExecSql(u"delete from keyprobe"_s);
    {
        TNewKeys keys(db, u"keyprobe"_s);
        EXPECT_EQ(keys.Next(), largest + 1);
        keys.Commit();
    }
    // without Commit its own transaction is rolled back
    {
        TNewKeys keys(db, u"keyprobe"_s);
        AddRow(*db, keys, u"gone"_s);
    }
    // The row inserted under the uncommitted TNewKeys was undone along with its own transaction.
    EXPECT_EQ(Scalar(u"select count(*) from keyprobe where Who='gone'"_s).toInt(), 0);
    EXPECT_FALSE(db->InTransaction());
}

ZQ_INSTANTIATE_ENGINES(NewKeysTest);
