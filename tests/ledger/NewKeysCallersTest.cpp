#include "data/Errors.h"
#include "data/NewKeys.h"
#include "ledger/AccessoriesSet.h"
#include "ledger/AssetSet.h"
#include "ledger/EqiEventSet.h"
#include "ledger/EquiStatus.h"
#include "support/KeyRace.h"
#include "support/TestDb.h"

#include <functional>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Another workstation adds one row to the table under the next new key.
KeyRace::Insert AddOneRow(const QString &table)
{
    return [table](TDatabase &other) {
        TNewKeys keys(&other, table);
        other.ExecSql(u"insert into %1(Id)values(:Id)"_s.arg(table), { Param(u"Id"_s, keys.Next()) });
        keys.Commit();
    };
}

QList<int> SaveAnAsset()
{
    TAssetData data;
    data.Code = u"CK-001"_s;
    data.EqiName = u"数控车床"_s;
    EXPECT_TRUE(TAssetSet::SaveData(data));
    return { data.Id };
}

// Accessories and notes are attached only to equipment that exists.
void AddAssetOne()
{
    GDatabase->ExecSql(u"insert into equipments(Id, Code)values(1, 'CK-001')"_s);
}

QList<int> SaveAnAccessory()
{
    AddAssetOne();
    TAccessoryData data;
    data.EqiId = 1;
    data.ProductName = u"卡盘"_s;
    EXPECT_TRUE(TAccessoriesSet::SaveData(data));
    return { data.Id };
}

QList<int> SaveANote()
{
    AddAssetOne();
    TEqiEventData data;
    data.EqiId = 1;
    data.Details = u"更换主轴轴承"_s;
    EXPECT_TRUE(TEqiEventSet::SaveData(data));
    return { data.Id };
}

QList<int> SaveTwoNewStatuses()
{
    TEquiStatusSet set;
    set.Open();
    REquiStatus list = set.AllRows();
    list << TEquiStateData { QVariant(), u"外借"_s, true, u"clPurple"_s }
         << TEquiStateData { QVariant(), u"送检"_s, false, u"clNavy"_s };
    EXPECT_TRUE(TEquiStatusSet::SaveAll(list, set.ReadRows()));
    return { list.at(list.size() - 2).IdValue(), list.last().IdValue() };
}

} // namespace

class NewKeysCallersTest : public DbTest
{
protected:
    void TearDown() override
    {
        TNewKeys::SetProtected(true);
        DbTest::TearDown();
    }
};

// Another workstation adds a row to the same table at the moment the save has
// read the largest key. Held, it waits until the save has committed and takes
// the key after the save's; without the protection it takes the save's key
// and the save fails.
TEST_P(NewKeysCallersTest, ASaveAndAnotherWorkstationAddingAtTheSameMomentBothGetTheirRows)
{
    struct Case
    {
        const char *what;
        QString table;
        bool protect;
        std::function<QList<int>()> save; // answers the new keys of the save
        QList<int> mine; // empty: the save fails
        int theirs;
    };
    const Case cases[] = {
        { "an asset alone", u"equipments"_s, true, SaveAnAsset, { 1 }, 2 },
        { "statuses in their transaction", u"equistatus"_s, true, SaveTwoNewStatuses, { 8, 9 }, 10 },
        { "an accessory", u"accessories"_s, true, SaveAnAccessory, { 1 }, 2 },
        { "an event note", u"eqievents"_s, true, SaveANote, { 1 }, 2 },
        { "an asset without the protection", u"equipments"_s, false, SaveAnAsset, {}, 1 },
    };
    for (const Case &c : cases) {
        db->ExecSql(u"delete from equipments"_s);
        TNewKeys::SetProtected(c.protect);
        KeyRace race(*db, test->ConnectionString(), c.table, AddOneRow(c.table), c.protect ? 500ms : 10s);
        QList<int> mine;
        try {
            mine = c.save();
        } catch (const EDatabaseError &) { }
        const QString theirError = race.Finish();
        EXPECT_TRUE(theirError.isEmpty()) << c.what << ": " << theirError.toStdString();
        EXPECT_TRUE(race.Started()) << c.what;
        EXPECT_EQ(race.OtherFirst(), !c.protect) << c.what;
        EXPECT_EQ(mine, c.mine) << c.what;
        // every row once: those there before, the save's and the other's
        EXPECT_EQ(Scalar(u"select max(Id) from %1"_s.arg(c.table)).toInt(), c.theirs) << c.what;
        EXPECT_EQ(Scalar(u"select count(*) from %1"_s.arg(c.table)).toInt(), c.theirs) << c.what;
        EXPECT_FALSE(db->InTransaction()) << c.what;
    }
}

ZQ_INSTANTIATE_ENGINES(NewKeysCallersTest);
