/*
 * Tests optimistic concurrency on row versions, with a second connection `other` standing in for
 * another workstation. Elsewhere points GDatabase and the RowVersion writer name at that
 * connection for its lifetime and restores both afterwards. A save, rename or delete built from a
 * record read before another change throws EStaleRow and writes nothing; reading again lets the
 * same change through. Further tests cover versions moved by triggers, keys from TNewKeys that are
 * never reused, a schema step seeding keys above old references, and text length checked before
 * any write.
 */
#include "data/RowVersion.h"

#include "data/Errors.h"
#include "data/NewKeys.h"
#include "data/RecordSet.h"
#include "data/Schema.h"
#include "ledger/AssetSet.h"
#include "ledger/CodeRight.h"
#include "ledger/EquiStyleSet.h"
#include "ledger/EquipmentxSet.h"
#include "support/TestDb.h"

#include <QStringList>
#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

// Saves of rows read earlier between two workstations: the equipment card,
// its extension record, the versions every update moves, the keys that are
// never given out twice and the texts too long for their columns.
class RowVersionTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        ASSERT_TRUE(other.Connect(test->ConnectionString()));
        // The writer name recorded in RowMan for this connection's own saves.
        RowVersion::SetWriter(u"本站"_s);
    }
    void TearDown() override
    {
        RowVersion::SetWriter(QString());
        other.Close();
        DbTest::TearDown();
    }

    // GDatabase is the other workstation while one of these lives.
    struct Elsewhere
    {
        // Swaps the global database and the writer name, restoring both in the destructor, so an
        // ASSERT that returns early inside a lambda still leaves the fixture intact.
        explicit Elsewhere(TDatabase *db, const QString &writer = u"王工"_s)
            : saved(GDatabase)
            , savedWriter(RowVersion::Writer())
        {
            GDatabase = db;
            RowVersion::SetWriter(writer);
        }
        ~Elsewhere()
        {
            GDatabase = saved;
            RowVersion::SetWriter(savedWriter);
        }
        TDatabase *saved;
        QString savedWriter;
    };

    int AddItem(const QString &code)
    {
        // An equipment card whose fields the tests later change and compare.
        TAssetData d;
        d.Code = code;
        d.EqiName = u"车床"_s;
        d.PartNo = u"C6140"_s;
        d.FixPlace = u"一车间"_s;
        d.DurableYears = 10;
        EXPECT_TRUE(TAssetSet::SaveData(d));
        return d.Id;
    }
    TAssetData Load(int id)
    {
        TAssetData d;
        EXPECT_TRUE(TAssetSet::LoadData(id, d));
        return d;
    }
    QString Text(const QString &sql, int id) { return Scalar(sql, { Param(u"Id"_s, id) }).toString(); }

    TDatabase other;
};

TEST_P(RowVersionTest, ACardSavedOverARowChangedOrDeletedElsewhereChangesNothingAndSaysWho)
{
    struct Case
    {
        const char *what;
        std::function<void(TDatabase &other, int id)> change;
        QString place; // 安装地点 as the other writer left it; empty: the row is gone
        QString words; // the beginning of the refusal
    };
    // Each case changes the row from the other connection after the card was read. A program save
    // names its writer in the refusal; a plain statement leaves no writer, so the text starts
    // without a name; a delete gives the gone text and Gone().
    const Case cases[] = {
        { "another workstation's card",
          [](TDatabase &o, int id) {
              Elsewhere there(&o);
              TAssetData d;
              ASSERT_TRUE(TAssetSet::LoadData(id, d));
              d.FixPlace = u"二车间"_s;
              ASSERT_TRUE(TAssetSet::SaveData(d));
          },
          u"二车间"_s, u"该记录已被 王工 于 "_s },
        { "a statement in the SQL tool or psql",
          [](TDatabase &o, int id) {
              o.ExecSql(u"update equipments set Fixplace='三车间' where Id=:Id"_s, { Param(u"Id"_s, id) });
          },
          u"三车间"_s, u"该记录已于 "_s },
        { "a statement that writes the same values",
          [](TDatabase &o, int id) {
              // Writing the same values still moves the version, so even a no-op update
              // invalidates the card.
              o.ExecSql(u"update equipments set Fixplace=Fixplace where Id=:Id"_s, { Param(u"Id"_s, id) });
          },
          u"一车间"_s, u"该记录已于 "_s },
        { "a delete elsewhere",
          [](TDatabase &o, int id) { o.ExecSql(u"delete from equipments where Id=:Id"_s, { Param(u"Id"_s, id) }); },
          QString(), RowVersion::GoneText() },
    };
    int n = 0;
    for (const Case &c : cases) {
        // Each case works on its own new item.
        const int id = AddItem(u"E-%1"_s.arg(++n));
        TAssetData card = Load(id); // the card is opened here
        c.change(other, id);
        card.DurableYears = 15;
        try {
            TAssetSet::SaveData(card);
            ADD_FAILURE() << c.what << ": a stale card was saved";
        } catch (const EStaleRow &e) {
            EXPECT_TRUE(e.Message().startsWith(c.words)) << c.what << ": " << e.what();
            EXPECT_EQ(e.Gone(), c.place.isEmpty()) << c.what;
        }
        if (c.place.isEmpty()) {
            EXPECT_EQ(Scalar(u"select count(*) from equipments where Id=:Id"_s, { Param(u"Id"_s, id) }).toInt(), 0)
                << c.what;
            continue;
        }
        // The other side's change stands and this card's 15 years were not written.
        EXPECT_EQ(Text(u"select Fixplace from equipments where Id=:Id"_s, id), c.place) << c.what;
        EXPECT_EQ(Text(u"select DurableYears from equipments where Id=:Id"_s, id), u"10"_s) << c.what;
        // read again, the same change goes through
        card = Load(id);
        card.DurableYears = 15;
        EXPECT_TRUE(TAssetSet::SaveData(card)) << c.what;
        EXPECT_EQ(Text(u"select Fixplace from equipments where Id=:Id"_s, id), c.place) << c.what;
        EXPECT_EQ(Text(u"select DurableYears from equipments where Id=:Id"_s, id), u"15"_s) << c.what;
    }
}

TEST_P(RowVersionTest, AnUnchangedRowSavesAgainAndAgainAndItsVersionAndWriterMove)
{
    const int id = AddItem(u"E-1"_s);
    TAssetData card = Load(id);
    // A freshly added row is at version 0.
    EXPECT_EQ(card.RowVer, 0);
    for (int round = 1; round <= 2; ++round) {
        card.Remark = u"第%1次"_s.arg(round);
        // SaveData writes the new version back into the card, so the same card keeps saving
        // without a reload.
        ASSERT_TRUE(TAssetSet::SaveData(card));
        EXPECT_EQ(card.RowVer, round);
        EXPECT_EQ(Scalar(u"select RowVer from equipments where Id=:Id"_s, { Param(u"Id"_s, id) }).toInt(), round);
    }
    EXPECT_EQ(Text(u"select RowMan from equipments where Id=:Id"_s, id), u"本站"_s);
    EXPECT_FALSE(Scalar(u"select RowTime from equipments where Id=:Id"_s, { Param(u"Id"_s, id) }).isNull());
    EXPECT_EQ(Load(id).RowVer, 2);
}

TEST_P(RowVersionTest, EveryUpdateMovesTheVersionOnceWhateverItsPath)
{
    // rows of tables with number and text keys, as a new database has them
    const struct
    {
        QString table;
        QString key;
        QVariant value;
        QString set;
    } rows[] = {
        { u"equistatus"_s, u"Id"_s, 1, u"Name=Name"_s },
        { u"operator"_s, u"LoginId"_s, u"sa"_s, u"Note='x'"_s },
        { u"report"_s, u"Id"_s, 1, u"Title=Title"_s },
        { u"keyvalue"_s, u"KeyId"_s, 101, u"Vint=1"_s },
    };
    for (const auto &r : rows) {
        const TDBParameters key { Param(u"K"_s, r.value) };
        const QString where = u" from %1 where %2=:K"_s.arg(r.table, r.key);
        // The version before the statements, read through the table's own key column (number or
        // text).
        const int before = Scalar(u"select RowVer"_s + where, key).toInt();
        ASSERT_EQ(Scalar(u"select count(*)"_s + where, key).toInt(), 1) << r.table.toStdString();
        // a statement that does not know the versions
        db->ExecSql(u"update %1 set %2 where %3=:K"_s.arg(r.table, r.set, r.key), key);
        EXPECT_EQ(Scalar(u"select RowVer"_s + where, key).toInt(), before + 1) << r.table.toStdString();
        EXPECT_TRUE(Scalar(u"select RowMan"_s + where, key).isNull()) << r.table.toStdString();
        // the program's own update moves it once, not twice, and names the writer
        EXPECT_EQ(RowVersion::Touch(db, r.table, r.key, r.value, before + 1), before + 2) << r.table.toStdString();
        EXPECT_EQ(Scalar(u"select RowVer"_s + where, key).toInt(), before + 2) << r.table.toStdString();
        EXPECT_EQ(Scalar(u"select RowMan"_s + where, key).toString(), u"本站"_s) << r.table.toStdString();
    }
}

TEST_P(RowVersionTest, AKeyIsNeverGivenOutTwiceAlsoAfterTheNewestRowIsDeleted)
{
    for (const QString &table : { u"equipments"_s, u"department"_s, u"equicatas"_s, u"equistatus"_s, u"repairs"_s,
                                  u"accidents"_s, u"moves"_s, u"report"_s, u"eqimages"_s, u"accessories"_s }) {
        int taken = 0;
        {
            TNewKeys keys(db, table);
            taken = keys.Next();
            // The key is used and committed, then its row is deleted below; the next key must
            // still be higher.
            db->ExecSql(u"insert into %1 (Id) values (:Id)"_s.arg(table), { Param(u"Id"_s, taken) });
            keys.Commit();
        }
        db->ExecSql(u"delete from %1 where Id=:Id"_s.arg(table), { Param(u"Id"_s, taken) });
        // also when the keys were taken inside a transaction of the caller's
        {
            // Keys taken inside the caller's transaction are kept when that transaction commits,
            // so the key after this one is taken + 2.
            TTransaction t(db);
            TNewKeys keys(db, table);
            EXPECT_EQ(keys.Next(), taken + 1) << table.toStdString();
            t.Commit();
        }
        TNewKeys keys(db, table);
        EXPECT_EQ(keys.Next(), taken + 2) << table.toStdString();
        keys.Commit();
    }
    // a transaction that rolls back gives its keys back: nothing points at them
    int last = 0;
    {
        // Commit is never called, so the key given out here is given out again by the next
        // TNewKeys.
        TNewKeys keys(db, u"equipments"_s);
        last = keys.Next() - 1;
    }
    TNewKeys keys(db, u"equipments"_s);
    EXPECT_EQ(keys.Next(), last + 1);
    keys.Commit();
}

TEST_P(RowVersionTest, AnOlderDatabaseStartsAboveEveryKeyItsRowsStillPointAt)
{
    // rows of an older program: item 5 is there, items up to 40 were deleted
    // while their repair orders, transfers and photos stayed
    db->ExecSql(u"insert into equipments (Id, Code) values (5, 'E-5')"_s);
    db->ExecSql(u"insert into repairs (Id, EqiId) values (1, 40)"_s);
    db->ExecSql(u"insert into moves (Id, AssetId, UseDeptId2) values (1, 33, 70)"_s);
    db->ExecSql(u"insert into eqimages (Id, EqiId) values (1, 12)"_s);
    // Emptying the key table makes step 4 derive the starting keys from the rows alone.
    db->ExecSql(u"delete from keyseq"_s);
    const QList<TSchema::TStep> steps = TSchema::Steps();
    const auto step4
        = std::find_if(steps.cbegin(), steps.cend(), [](const TSchema::TStep &s) { return s.Version == 4; });
    ASSERT_NE(step4, steps.cend());
    {
        TTransaction t(db);
        // Step 4 starts each table's keys above every key still pointed at. Equipment starts at 41
        // (repair 40 is higher than move 33, photo 12 and item 5), departments at 71 from the
        // transfer's UseDeptId2 70, and repairs at 2.
        step4->Run(*db);
        t.Commit();
    }
    const struct
    {
        QString table;
        int next;
    } expected[] = { { u"equipments"_s, 41 }, { u"department"_s, 71 }, { u"repairs"_s, 2 } };
    for (const auto &e : expected) {
        TNewKeys keys(db, e.table);
        EXPECT_EQ(keys.Next(), e.next) << e.table.toStdString();
        keys.Commit();
    }
    // the step can run again over its own columns and triggers
    TTransaction t(db);
    // The last step runs a second time over columns and triggers it already created.
    steps.back().Run(*db);
    t.Commit();
    db->ExecSql(u"update equipments set Code='E-05' where Id=5"_s);
    // After the rerun a single update moves the version from 0 to 1, so the trigger has not been
    // doubled.
    EXPECT_EQ(Scalar(u"select RowVer from equipments where Id=5"_s).toInt(), 1);
}

TEST_P(RowVersionTest, ATextLongerThanItsColumnIsRefusedBeforeAnythingIsWritten)
{
    const int id = AddItem(u"E-1"_s);
    TAssetData card = Load(id);
    // One character over the column's 20.
    card.Functionary = QString(21, u'张'); // the column holds 20
    card.Remark = u"改过"_s;
    try {
        TAssetSet::SaveData(card);
        ADD_FAILURE() << "a text too long was written";
    } catch (const EStaleRow &) {
        ADD_FAILURE() << "refused as stale";
    } catch (const EZqError &e) {
        EXPECT_EQ(e.Message(), TSchema::TooLongText(u"Functionary"_s, 20));
    }
    EXPECT_EQ(Text(u"select Remark from equipments where Id=:Id"_s, id), QString());
    EXPECT_EQ(Scalar(u"select RowVer from equipments where Id=:Id"_s, { Param(u"Id"_s, id) }).toInt(), 0);

    TAssetData fresh;
    // A new row with a 31-character code is refused too, leaving only the first item.
    fresh.Code = QString(31, u'A');
    fresh.EqiName = u"钻床"_s;
    EXPECT_THROW(TAssetSet::SaveData(fresh), EZqError);
    EXPECT_EQ(Scalar(u"select count(*) from equipments"_s).toInt(), 1);

    card.Functionary = QString(20, u'张');
    // Twenty characters fit. The card's version is still 0, matching the row, so it saves.
    EXPECT_TRUE(TAssetSet::SaveData(card));
    EXPECT_EQ(Text(u"select Functionary from equipments where Id=:Id"_s, id), QString(20, u'张'));
}

TEST_P(RowVersionTest, TheExtensionRecordIsSavedOnlyOverTheRowItWasReadFrom)
{
    const int id = AddItem(u"E-1"_s);
    // Reads the item's extension style through a set on the given connection.
    const auto read = [id](TDatabase *on) {
        TEquipmentxSet set(on);
        set.OpenExtension(id);
        REditStyle style;
        set.ReadStyle(style);
        return style;
    };
    // two workstations read the item without an extension row: the first
    // save adds it, the second is refused rather than failing on the key
    REditStyle mine = read(db);
    REditStyle theirs = read(&other);
    // -1 marks a record read while no extension row existed.
    EXPECT_EQ(mine.RowVer, -1);
    {
        Elsewhere there(&other);
        ASSERT_TRUE(TEquipmentxSet::SaveExtension(theirs));
    }
    // The other side's save creates the row at version 0, so this side's -1 no longer matches and
    // its insert is refused as stale.
    EXPECT_EQ(theirs.RowVer, 0);
    EXPECT_THROW(TEquipmentxSet::SaveExtension(mine), EStaleRow);

    // read with the row, changed by a statement, saved: refused; read again: saved
    mine = read(db);
    EXPECT_EQ(mine.RowVer, 0);
    // A plain statement moves the row to version 1, past the 0 this record was read at.
    other.ExecSql(u"update equipmentsx set StyleId=7 where AssetId=:Id"_s, { Param(u"Id"_s, id) });
    EXPECT_THROW(TEquipmentxSet::SaveExtension(mine), EStaleRow);
    mine = read(db);
    EXPECT_TRUE(TEquipmentxSet::SaveExtension(mine));
    // Read at 1 and saved, the row is at version 2.
    EXPECT_EQ(mine.RowVer, 2);

    // the item deleted elsewhere: no extension row is added for it
    const int gone = AddItem(u"E-2"_s);
    TEquipmentxSet set(db);
    set.OpenExtension(gone);
    REditStyle orphan;
    set.ReadStyle(orphan);
    // The item is deleted after its empty extension was read; the save reports Gone() and adds no
    // row.
    other.ExecSql(u"delete from equipments where Id=:Id"_s, { Param(u"Id"_s, gone) });
    try {
        TEquipmentxSet::SaveExtension(orphan);
        ADD_FAILURE() << "an extension row was added for a deleted item";
    } catch (const EStaleRow &e) {
        EXPECT_TRUE(e.Gone());
    }
    EXPECT_EQ(Scalar(u"select count(*) from equipmentsx where AssetId=:Id"_s, { Param(u"Id"_s, gone) }).toInt(), 0);
}

TEST_P(RowVersionTest, AStyleRenamedOrDeletedElsewhereIsNeitherRenamedNorDeletedHere)
{
    db->ExecSql(u"insert into equistyles (Id, Name, BoxId) values (1, '通用', 0)"_s);
    TEquiStyleData mine = TEquiStyleSet::LoadStyles().value(0);
    ASSERT_EQ(mine.Id, 1);
    other.ExecSql(u"update equistyles set Name='车辆' where Id=1"_s);
    mine.Name = u"机床"_s;
    // Both rename and delete check the version read; after the other connection's rename, each
    // throws and the name stays as that connection left it.
    EXPECT_THROW(TEquiStyleSet::RenameStyle(mine), EStaleRow);
    EXPECT_THROW(TEquiStyleSet::DeleteStyle(mine), EStaleRow);
    EXPECT_EQ(Scalar(u"select Name from equistyles where Id=1"_s).toString(), u"车辆"_s);

    mine = TEquiStyleSet::LoadStyles().value(0);
    mine.Name = u"机床"_s;
    ASSERT_TRUE(TEquiStyleSet::RenameStyle(mine));
    EXPECT_EQ(Scalar(u"select Name from equistyles where Id=1"_s).toString(), u"机床"_s);
    // RenameStyle moved the record's version along with the row's, so deleting right after
    // renaming passes the check.
    EXPECT_TRUE(TEquiStyleSet::DeleteStyle(mine)) << "the version moved on in the record";
    EXPECT_EQ(Scalar(u"select count(*) from equistyles"_s).toInt(), 0);
}

TEST_P(RowVersionTest, TheAccessSettingsOfOperatorsSaveOnlyWhatChangedOverWhatWasRead)
{
    for (const QString &login : { u"li"_s, u"wang"_s })
        db->ExecSql(u"insert into operator (LoginId, Name) values (:L, :L)"_s, { Param(u"L"_s, login) });
    // Returns a reference into the list, so assignments edit that list; an unknown login throws.
    const auto find = [](TCodeRightDatas &list, const QString &login) -> TCodeRightData & {
        for (TCodeRightData &r : list)
            if (r.LoginId == login)
                return r;
        throw EZqError(login);
    };
    const auto prefixOf = [this](const QString &login) {
        return Scalar(u"select Prefix from coderight where LoginId=:L"_s, { Param(u"L"_s, login) }).toString();
    };
    // both workstations open the window
    const TCodeRightDatas hereRead = LoadCodeRights();
    TCodeRightDatas here = hereRead;
    TCodeRightDatas there;
    TCodeRightDatas thereRead;
    {
        Elsewhere ws(&other);
        thereRead = LoadCodeRights();
        there = thereRead;
        find(there, u"li"_s).Prefix = u"L"_s;
        // The other workstation changes only li's prefix and saves against what it read.
        ASSERT_TRUE(SaveCodeRights(there, thereRead));
    }
    // here another operator changes: saved, and li keeps what was saved there
    find(here, u"wang"_s).Prefix = u"W"_s;
    TCodeRightDatas onlyWang = here;
    // SaveCodeRights writes only the entries that differ from what was read. Only wang changed
    // here, so li keeps the prefix saved on the other side.
    ASSERT_TRUE(SaveCodeRights(onlyWang, hereRead));
    EXPECT_EQ(prefixOf(u"li"_s), u"L"_s);
    EXPECT_EQ(prefixOf(u"wang"_s), u"W"_s);
    // here li changes too, from the settings read before: refused, nothing written
    find(here, u"li"_s).Prefix = u"X"_s;
    find(here, u"wang"_s).Prefix = u"W2"_s;
    // li was changed here from a stale read, so the whole save is refused: wang stays W rather
    // than W2.
    EXPECT_THROW(SaveCodeRights(here, hereRead), EStaleRow);
    EXPECT_EQ(prefixOf(u"li"_s), u"L"_s);
    EXPECT_EQ(prefixOf(u"wang"_s), u"W"_s);
}

TEST_P(RowVersionTest, AnItemChangedElsewhereIsNotDeletedFromAListReadBefore)
{
    const int id = AddItem(u"E-1"_s);
    const TAssetData listed = Load(id);
    other.ExecSql(u"update equipments set Fixplace='二车间' where Id=:Id"_s, { Param(u"Id"_s, id) });
    // DeleteData takes the version the list was read at; after the other change it is stale and
    // the item stays.
    EXPECT_THROW(TAssetSet::DeleteData(id, listed.RowVer), EStaleRow);
    EXPECT_EQ(Scalar(u"select count(*) from equipments"_s).toInt(), 1);
    // With the current version the delete goes through.
    EXPECT_TRUE(TAssetSet::DeleteData(id, Load(id).RowVer));
    EXPECT_EQ(Scalar(u"select count(*) from equipments"_s).toInt(), 0);
}

// Instantiates the parameterized fixture for the engines the macro supplies.
ZQ_INSTANTIATE_ENGINES(RowVersionTest);
