#include "proj/ClearData.h"

#include "data/Errors.h"
#include "data/RecordSet.h"
#include "data/Schema.h"
#include "ledger/CodeRight.h"
#include "support/TestDb.h"

#include <QHash>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// What each choice empties, as the user is told: the business records; with
// "all" also the ledger, its attachments, categories, departments and parts.
const QStringList partialTables { u"discards"_s,  u"moves"_s,     u"rents"_s,   u"runs"_s,       u"states"_s,
                                  u"checkups"_s,  u"repairspt"_s, u"repairs"_s, u"repairapps"_s, u"accidents"_s,
                                  u"dianblems"_s, u"diancords"_s, u"dingdl"_s,  u"ding"_s,       u"oilcords"_s };
const QStringList allTables { u"accessories"_s, u"eqievents"_s,  u"eqifile"_s,    u"eqimages"_s,   u"equiparts"_s,
                              u"dianitems"_s,   u"oilitems"_s,   u"overhauldl"_s, u"overhaul"_s,   u"tezhongs"_s,
                              u"equipmentsx"_s, u"equipments"_s, u"equicatas"_s,  u"department"_s, u"partfixs"_s,
                              u"partrepairs"_s, u"partindl"_s,   u"partin"_s,     u"partappdl"_s,  u"partapp"_s,
                              u"partusedl"_s,   u"partuse"_s,    u"partoutdl"_s,  u"partout"_s,    u"partstock"_s,
                              u"partfiles"_s,   u"parts"_s };

} // namespace

class ClearDataTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // a row of its own in every table (beside the initial rows), an
        // inspection that names its last check, and department allowances:
        // clerk1 may see two departments, clerk2 only one that is gone
        // already, clerk3 every department
        for (const QString &table : TSchema::TableNames()) {
            if (table == u"schema_version"_s || table == u"deptrights"_s)
                continue;
            db->ExecSql(u"insert into %1 (%2) values (900001)"_s.arg(
                db->Dialect().QuoteIdentifier(table), db->Dialect().QuoteIdentifier(TSchema::Columns(table).first())));
        }
        db->ExecSql(u"update tezhongs set LastChkId=900001"_s);
        db->ExecSql(u"insert into department (Id, Code, Name) values (2, '02', '二车间')"_s);
        db->ExecSql(u"insert into deptrights (Id, OperatorId, DeptId) values (1, 'clerk1', 900001), "
                    u"(2, 'clerk1', 2), (3, 'clerk2', null)"_s);
        before = Counts();
    }

    QHash<QString, int> Counts()
    {
        QHash<QString, int> counts;
        for (const QString &table : TSchema::TableNames())
            counts.insert(table,
                          Scalar(u"select count(*) from %1"_s.arg(db->Dialect().QuoteIdentifier(table))).toInt());
        return counts;
    }

    // Every table the choice empties is empty; every other one is as it was.
    void ExpectCleared(const QStringList &emptied)
    {
        const QHash<QString, int> after = Counts();
        for (const QString &table : TSchema::TableNames()) {
            SCOPED_TRACE(table.toStdString());
            if (table == u"deptrights"_s)
                continue;
            ASSERT_GT(before.value(table), 0);
            EXPECT_EQ(after.value(table), emptied.contains(table) ? 0 : before.value(table));
        }
    }

    // The department each allowance names, by operator, in key order.
    QHash<QString, QList<QVariant>> Allowances()
    {
        TRecordSet set(db);
        set.OpenSql(u"select OperatorId, DeptId from deptrights order by Id"_s);
        QHash<QString, QList<QVariant>> rows;
        for (set.DataSet()->First(); !set.DataSet()->Eof(); set.DataSet()->Next()) {
            const QVariant dept = set.DataSet()->Field(1)->Value();
            rows[set.DataSet()->Field(0)->AsString()] << (dept.isNull() ? QVariant() : QVariant(dept.toInt()));
        }
        return rows;
    }

    QHash<QString, int> before;
};

TEST_P(ClearDataTest, PartialEmptiesTheBusinessRecordsAndKeepsTheLedger)
{
    const QHash<QString, QList<QVariant>> allowances = Allowances();
    ClearData(*db, TClearScope::Partial);
    ExpectCleared(partialTables);
    // the inspections stay, without their last check
    EXPECT_EQ(Scalar(u"select count(*) from tezhongs where LastChkId is null"_s).toInt(), before[u"tezhongs"_s]);
    EXPECT_EQ(Allowances(), allowances);
    EXPECT_FALSE(db->InTransaction());
}

TEST_P(ClearDataTest, AllEmptiesTheLedgerAndKeepsEveryLimitedOperatorLimited)
{
    ClearData(*db, TClearScope::All);
    QStringList emptied = partialTables + allTables;
    ExpectCleared(emptied);
    // no allowance names a removed department; a limited operator keeps one
    // for none, so a new department with a freed id is not his
    const QHash<QString, QList<QVariant>> allowances = Allowances();
    EXPECT_EQ(allowances.value(u"clerk1"_s), QList<QVariant> { QVariant() });
    EXPECT_EQ(allowances.value(u"clerk2"_s), QList<QVariant> { QVariant() });
    EXPECT_FALSE(allowances.contains(u"clerk3"_s));
    EXPECT_EQ(Scalar(u"select count(*) from deptrights where DeptId is not null"_s).toInt(), 0);
    for (const QString &clerk : { u"clerk1"_s, u"clerk2"_s, u"clerk3"_s }) {
        db->ExecSql(u"insert into operator (LoginId, Rights) values (:Id, '')"_s, { Param(u"Id"_s, clerk) });
        db->ExecSql(u"insert into coderight (LoginId) values (:Id)"_s, { Param(u"Id"_s, clerk) });
    }
    for (const TCodeRightData &r : LoadCodeRights()) {
        if (r.LoginId.startsWith(u"clerk"_s)) {
            EXPECT_EQ(r.DeptLimited(), r.LoginId != u"clerk3"_s) << r.LoginId.toStdString();
        }
    }
}

TEST_P(ClearDataTest, AFailingStatementLeavesEveryTableAsItWas)
{
    // a table missing late in each list: everything before it is undone
    const struct
    {
        TClearScope scope;
        QString missing;
    } cases[] = { { TClearScope::Partial, u"oilcords"_s }, { TClearScope::All, u"parts"_s } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.missing.toStdString());
        db->ExecSql(u"alter table %1 rename to %1_gone"_s.arg(c.missing));
        const QHash<QString, QList<QVariant>> allowances = Allowances();
        EXPECT_THROW(ClearData(*db, c.scope), EDatabaseError);
        EXPECT_FALSE(db->InTransaction());
        db->ExecSql(u"alter table %1_gone rename to %1"_s.arg(c.missing));
        EXPECT_EQ(Counts(), before);
        EXPECT_EQ(Scalar(u"select count(*) from tezhongs where LastChkId=900001"_s).toInt(), 1);
        EXPECT_EQ(Allowances(), allowances);
    }
}

TEST_P(ClearDataTest, StatementsFollowTheirOrderAndNoneClearsNothing)
{
    EXPECT_TRUE(ClearDataStatements(TClearScope::None).isEmpty());
    ClearData(*db, TClearScope::None);
    EXPECT_EQ(Counts(), before);

    const QStringList partial = ClearDataStatements(TClearScope::Partial);
    const QStringList all = ClearDataStatements(TClearScope::All);
    ASSERT_GT(all.size(), partial.size());
    EXPECT_EQ(all.mid(0, partial.size()), partial);
    EXPECT_EQ(partial.indexOf(u"update tezhongs set LastChkId=null"_s), 6);
    // children before their parents
    const std::pair<QString, QString> pairs[] = { { u"dingdl"_s, u"ding"_s },
                                                  { u"repairspt"_s, u"repairs"_s },
                                                  { u"equipmentsx"_s, u"equipments"_s },
                                                  { u"partindl"_s, u"partin"_s },
                                                  { u"partfiles"_s, u"parts"_s } };
    for (const auto &[child, parent] : pairs) {
        EXPECT_LT(all.indexOf(u"delete from "_s + child), all.indexOf(u"delete from "_s + parent))
            << child.toStdString();
    }
    // the allowances lose their departments before the departments go
    EXPECT_LT(all.indexOf(u"update deptrights set DeptId=null"_s), all.indexOf(u"delete from department"_s));
}

ZQ_INSTANTIATE_ENGINES(ClearDataTest);
