/*
 * Tests the pick lists: texts stored one per keyvalue slot, split into entries by line, and read
 * and saved in groups through a TKeyValue2 store. A save writes only the slots that were read and
 * changed, checks each slot's row version against the one read, and on any failure writes nothing
 * and rereads the store's cache. The last tests cover TPickListSet on the options table. It reads
 * nothing until it is first asked, and appends rows with new keys when its count grows.
 */
#include "data/Errors.h"
#include "data/RecordSet.h"
#include "data/RowVersion.h"
#include "proj/KeyValue.h"
#include "proj/PickListSet.h"
#include "support/TestDb.h"

using namespace Qt::StringLiterals;

TEST(PickLists, EveryLineIsAnEntryButATrailingBreakAddsNone)
{
    const struct
    {
        QString text;
        QStringList entries;
    } cases[] = {
        { QString(), {} },
        { u"自有资金"_s, { u"自有资金"_s } },
        { u"甲\r\n乙\r\n"_s, { u"甲"_s, u"乙"_s } },
        { u"甲\n\n乙"_s, { u"甲"_s, QString(), u"乙"_s } },
        { u"甲\r乙"_s, { u"甲"_s, u"乙"_s } },
        { u"\r\n"_s, { QString() } },
        { u" 甲 \r\n\r\n"_s, { u" 甲 "_s, QString() } },
    };
    for (const auto &c : cases)
        EXPECT_EQ(PickListLines(c.text), c.entries) << c.text.toStdString();
}

TEST(PickLists, TheDialogShowsElevenListsInTwoGroups)
{
    const QList<TPickListItem> &items = PickListItems();
    QList<int> keys;
    for (const TPickListItem &item : items)
        keys << item.Key;
    // The dialog's order is not key order: 122 comes second.
    EXPECT_EQ(keys, (QList<int> { 101, 122, 102, 103, 108, 104, 105, 110, 111, 106, 114 }));
    EXPECT_EQ(items.front().Name, u"资金来源"_s);
    EXPECT_EQ(items.back().Group, u"公共"_s);
    EXPECT_EQ(items.back().Name, u"职工"_s);
    EXPECT_EQ(PickListGroups(), (QStringList { u"设备台账"_s, u"公共"_s }));
    EXPECT_FALSE(keys.contains(PickListSlot::InspectionType));
}

class PickListTest : public DbTest
{
protected:
    // Every slot as "key|int|text|float|flag", in key order.
    QStringList Slots()
    {
        TRecordSet set(db);
        // The bool is compared with a bound true and turned into Y or N, so the rows read the same
        // on every engine.
        set.OpenSql(u"select KeyId, Vint, Vstr, Vfloat, case when Vbool=:Yes then 'Y' else 'N' end as Flag "
                    u"from keyvalue order by KeyId"_s,
                    { Param(u"Yes"_s, true) });
        const TDataSet *ds = set.DataSet();
        QStringList rows;
        for (int i = 0; i < ds->RecordCount(); ++i) {
            QStringList cells;
            for (int f = 0; f < ds->FieldCount(); ++f)
                cells << ds->CellText(i, f);
            rows << cells.join(u'|');
        }
        return rows;
    }
};

TEST_P(PickListTest, OnlyTheGivenSlotsAreWritten)
{
    TKeyValue2 store(db);
    const QString fundsBefore = store.GetStr(PickListSlot::FundSource);
    // ReadPickLists returns one entry per slot in the order asked, which makes lists[0] the
    // employees and lists[1] the units below.
    TPickListTexts lists = ReadPickLists(store, { PickListSlot::Employee, PickListSlot::Unit });
    QStringList expected = Slots();
    // another workstation changes a list meanwhile; it must survive
    db->ExecSql(u"update keyvalue set Vstr=:Vstr where KeyId=101"_s, { Param(u"Vstr"_s, u"别处改的"_s) });
    ASSERT_EQ(store.GetStr(PickListSlot::FundSource), fundsBefore) << "the store reads from its cache";

    lists[0].Text = u"张三\n\n李四"_s;
    lists[1].Text = u"台"_s;
    // Only 114 and 106 are written, each ending with int 0, float 0 and flag Y. Slot 101 keeps the
    // text written elsewhere, not the stale text in the cache.
    ASSERT_TRUE(SavePickLists(store, lists));
    const QStringList after = Slots();
    ASSERT_EQ(after.size(), expected.size());
    for (int i = 0; i < after.size(); ++i) {
        const int key = after[i].section(u'|', 0, 0).toInt();
        if (key == PickListSlot::Employee)
            EXPECT_EQ(after[i], u"114|0|张三\n\n李四|0|Y"_s);
        else if (key == PickListSlot::Unit)
            EXPECT_EQ(after[i], u"106|0|台|0|Y"_s);
        else if (key == PickListSlot::FundSource)
            EXPECT_EQ(after[i], u"101|0|别处改的|0|Y"_s);
        else
            EXPECT_EQ(after[i], expected[i]);
    }
    // PickListOf reads through the global GKeyValue, so the test swaps in a fresh store that sees
    // the saved text, and then puts the global back for later tests.
    TKeyValue2 *saved = GKeyValue;
    TKeyValue2 other(db);
    GKeyValue = &other;
    EXPECT_EQ(PickListOf(PickListSlot::Employee), (QStringList { u"张三"_s, QString(), u"李四"_s }));
    GKeyValue = nullptr;
    EXPECT_TRUE(PickListOf(PickListSlot::Employee).isEmpty()) << "no store, no entries";
    GKeyValue = saved;
}

TEST_P(PickListTest, AFailedSaveWritesNoSlotAndRereadsTheCache)
{
    // Each engine gets its own way to refuse the text "refused" on update: a check constraint on
    // PostgreSQL, a trigger otherwise.
    if (IsPg())
        db->ExecSql(u"alter table keyvalue add constraint refuse_text check (Vstr <> 'refused')"_s);
    else
        db->ExecSql(u"create trigger refuse_text before update on keyvalue when new.Vstr = 'refused' "
                    u"begin select raise(abort, 'refused'); end"_s);
    TKeyValue2 store(db);
    const QString employees = store.GetStr(PickListSlot::Employee);
    TPickListTexts lists = ReadPickLists(store, { PickListSlot::Employee, PickListSlot::Unit });
    const QStringList before = Slots();
    lists[0].Text = u"王五"_s;
    // The employees come first and write without error, then the units fail. An unchanged table
    // therefore shows the first write was taken back.
    lists[1].Text = u"refused"_s;
    const TPickListTexts sent = lists;
    EXPECT_THROW(SavePickLists(store, lists), EDatabaseError);
    EXPECT_EQ(Slots(), before);
    // The cache is reread after the failure and shows the stored employees, not the unsaved text.
    EXPECT_EQ(store.GetStr(PickListSlot::Employee), employees);
    EXPECT_EQ(lists[0].RowVer, sent[0].RowVer) << "the versions stay those read";
}

TEST_P(PickListTest, AListChangedElsewhereSinceItWasReadRefusesTheWholeSave)
{
    TKeyValue2 store(db);
    TDatabase other;
    // A second connection stands for another workstation with its own store.
    ASSERT_TRUE(other.Connect(test->ConnectionString()));
    TKeyValue2 theirs(&other);
    const struct
    {
        const char *what;
        QString text;
        bool statement;
    } cases[] = { { "by the program", u"套"_s, false }, { "by a typed statement", u"件"_s, true } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TPickListTexts lists = ReadPickLists(store, { PickListSlot::Employee, PickListSlot::Unit });
        // The plain statement leaves RowVer alone, yet the save below is still refused, so the
        // staleness check catches this as well as a save by the program.
        if (c.statement) {
            other.ExecSql(u"update keyvalue set Vstr=:Vstr where KeyId=:KeyId"_s,
                          { Param(u"Vstr"_s, c.text), Param(u"KeyId"_s, PickListSlot::Unit) });
        } else {
            TPickListTexts there = ReadPickLists(theirs, { PickListSlot::Unit });
            there[0].Text = c.text;
            ASSERT_TRUE(SavePickLists(theirs, there));
        }
        const QStringList before = Slots();
        const QVariant version = Scalar(u"select RowVer from keyvalue where KeyId=114"_s);
        lists[0].Text = u"王五"_s; // written first, then taken back
        lists[1].Text = u"台"_s;
        const TPickListTexts sent = lists;
        try {
            SavePickLists(store, lists);
            ADD_FAILURE() << "the stale list was saved";
        } catch (const EStaleRow &e) {
            // The message begins with the quoted name of the stale list.
            EXPECT_TRUE(e.Message().startsWith(u"\"计量单位\" "_s)) << e.Message().toStdString();
        }
        EXPECT_EQ(Slots(), before);
        // The employee row's version is unchanged, although that row was written before the units
        // were found stale.
        EXPECT_EQ(Scalar(u"select RowVer from keyvalue where KeyId=114"_s), version);
        EXPECT_EQ(lists[0].RowVer, sent[0].RowVer);
        EXPECT_EQ(store.GetStr(PickListSlot::Unit), c.text) << "the cache shows what is stored";
    }
}

TEST_P(PickListTest, ASaveWritesTheChangedListOnlyAndASecondSaveNothing)
{
    TKeyValue2 store(db);
    // The writer set here ends up in RowMan of each written row. It is cleared at the end so it
    // does not reach later tests.
    RowVersion::SetWriter(u"张三"_s);
    TPickListTexts lists = ReadPickLists(store, { PickListSlot::Employee, PickListSlot::Unit });
    const auto versions = [this] {
        return QList<int> { Scalar(u"select RowVer from keyvalue where KeyId=114"_s).toInt(),
                            Scalar(u"select RowVer from keyvalue where KeyId=106"_s).toInt() };
    };
    const QList<int> before = versions();
    // unchanged: nothing is written
    ASSERT_TRUE(SavePickLists(store, lists));
    EXPECT_EQ(versions(), before);
    lists[1].Text = u"台\r\n套"_s;
    ASSERT_TRUE(SavePickLists(store, lists));
    // Only the changed slot is written, its version rising by one, and the new version is copied
    // back into lists[1].
    EXPECT_EQ(versions(), (QList<int> { before[0], before[1] + 1 }));
    EXPECT_EQ(lists[1].RowVer, before[1] + 1);
    EXPECT_EQ(Scalar(u"select RowMan from keyvalue where KeyId=106"_s).toString(), u"张三"_s);
    // the returned lists saved again: nothing new
    ASSERT_TRUE(SavePickLists(store, lists));
    EXPECT_EQ(versions(), (QList<int> { before[0], before[1] + 1 }));
    EXPECT_EQ(store.GetStr(PickListSlot::Unit), u"台\r\n套"_s);
    RowVersion::SetWriter(QString());
}

TEST_P(PickListTest, CountAppendsRowsWithFreshKeys)
{
    const struct
    {
        const char *what;
        bool emptyTable;
        int start;
        QList<int> added;
    } cases[] = {
        { "the initial rows", false, 69, { 69, 70, 71 } },
        // the keys of the rows deleted before are not given out again
        { "empty table", true, 0, { 72, 73, 74 } },
    };
    // The first case adds to the 69 seeded rows. The second runs on an emptied table and still
    // gets 72 onward, because 69 to 71 were already given out and deleted.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.emptyTable)
            db->ExecSql(u"delete from options"_s);
        // The set is built without a database argument and opens on first use, as Active shows.
        TPickListSet set;
        EXPECT_FALSE(set.Active()) << "nothing is read before the count is asked";
        EXPECT_EQ(set.Count(), c.start);
        // Growing the count appends rows with a null List both in the table and at the end of the
        // cached rows.
        set.SetCount(c.start + 3);
        EXPECT_EQ(set.Count(), c.start + 3);
        for (int i = 0; i < 3; ++i) {
            const TDBParameters key { Param(u"Key"_s, c.added[i]) };
            EXPECT_EQ(Scalar(u"select count(*) from options where [Key]=:Key and List is null"_s, key).toInt(), 1)
                << c.added[i];
            // appended to the cached rows as well
            EXPECT_EQ(set.DataSet()->CellValue(c.start + i, set.KeyField->Index()).toInt(), c.added[i]);
        }
        // a count not above the current one changes nothing
        set.SetCount(2);
        set.SetCount(c.start + 3);
        EXPECT_EQ(Scalar(u"select count(*) from options"_s).toInt(), c.start + 3);
        EXPECT_EQ(TPickListSet(db).Count(), c.start + 3);
        // The added rows are removed, so the second case starts from the seeded table before
        // emptying it.
        db->ExecSql(u"delete from options where [Key] >= :First"_s, { Param(u"First"_s, c.added.front()) });
    }
}

TEST_P(PickListTest, TheGlobalSetWaitsForItsFirstUse)
{
    TDatabase *saved = GDatabase;
    // The set is built while GDatabase is null and used only after it is restored, so it must take
    // the database at first use rather than at construction.
    GDatabase = nullptr;
    auto *set = new TPickListSet();
    GDatabase = saved;
    EXPECT_FALSE(set->Active());
    EXPECT_GE(set->Count(), 69);
    delete set;
}

ZQ_INSTANTIATE_ENGINES(PickListTest);
