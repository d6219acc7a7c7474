/*
 * Checks the status and kind lists on a test database: saving an edited list back to its table,
 * the rollback of a failed save, choosing rows by id or name, and cutting texts longer than their
 * column. SaveAll compares an edited list with the rows that were read earlier and writes only the
 * differences. New rows get ids above the largest one read, and those ids are written back into
 * the list. Choosing marks rows by id in a comma-delimited text without moving the cursor, while
 * Checkeds and CheckedIds return them in row order. Messages go to the prompter, which lets the
 * tests count them.
 */
#include "data/Errors.h"
#include "data/RecordSet.h"
#include "data/RowVersion.h"
#include "ledger/EquiKind.h"
#include "ledger/EquiStatus.h"
#include "support/TestDb.h"

using namespace Qt::StringLiterals;

namespace {

// Status ids are held as QVariant, so IdValue turns them into ints for comparison.
QList<int> IdsOf(const REquiStatus &list)
{
    QList<int> ids;
    for (const TEquiStateData &s : list)
        ids << s.IdValue();
    return ids;
}

// Kind ids are plain ints, and 0 or a negative number marks a row that has not been saved.
QList<int> IdsOf(const TEquikindDatas &list)
{
    QList<int> ids;
    for (const TEquikindData &k : list)
        ids << k.Id;
    return ids;
}

QStringList NamesOf(const TEquikindDatas &list)
{
    QStringList names;
    for (const TEquikindData &k : list)
        names << k.KindName;
    return names;
}

} // namespace

class StatusKindTest : public DbTest
{
protected:
    // Every row of a query, cells joined by "|".
    QStringList Rows(const QString &sql, const TDBParameters &params = {})
    {
        TRecordSet set(db);
        set.OpenSql(sql, params);
        const TDataSet *ds = set.DataSet();
        QStringList rows;
        // Cells are read through CellText by row index, so they compare as the dataset shows them.
        for (int i = 0; i < ds->RecordCount(); ++i) {
            QStringList cells;
            for (int f = 0; f < ds->FieldCount(); ++f)
                cells << ds->CellText(i, f);
            rows << cells.join(u'|');
        }
        return rows;
    }
    QStringList Statuses()
    {
        // Comparing against a bound true keeps the query free of boolean literals for a particular
        // engine.
        return Rows(u"select Id, Name, case when IsGood=:Yes then 'Y' else 'N' end as Good, ForceColor "
                    u"from equistatus order by Id"_s,
                    { Param(u"Yes"_s, true) });
    }
    QStringList Kinds() { return Rows(u"select Id, KindName, KindNote from equikinds order by Id"_s); }

    void AddKind(int id, const QString &name, const QString &note = QString())
    {
        db->ExecSql(u"insert into equikinds(Id, KindName, KindNote) values (:Id, :KindName, :KindNote)"_s,
                    { Param(u"Id"_s, id), Param(u"KindName"_s, name), Param(u"KindNote"_s, note) });
    }
    void AddEquipment(int id, int statusId, const QString &kinds)
    {
        // The code is built from the id, so each inserted equipment gets a distinct code.
        db->ExecSql(u"insert into equipments(Id, Code, StatusId, Kinds) values (:Id, :Code, :StatusId, :Kinds)"_s,
                    { Param(u"Id"_s, id), Param(u"Code"_s, u"SB-%1"_s.arg(id)), Param(u"StatusId"_s, statusId),
                      Param(u"Kinds"_s, kinds) });
    }
    // From now on the table refuses a new row named "refused" with a
    // statement error.
    void RefuseName(const QString &table, const QString &column)
    {
        // PostgreSQL gets a check constraint and the other engine an insert trigger that aborts.
        // Either one stays in place for the rest of the test.
        if (IsPg())
            db->ExecSql(u"alter table %1 add constraint refuse_name check (%2 <> 'refused')"_s.arg(table, column));
        else
            db->ExecSql(u"create trigger refuse_name before insert on %1 when new.%2 = 'refused' "
                        u"begin select raise(abort, 'refused'); end"_s.arg(table, column));
    }
};

// ---------------------------------------------------------------------------
// Statuses

TEST_P(StatusKindTest, StatusSaveWritesTheChangesOfTheList)
{
    // The equipment uses status 7, which is deleted below, to show what happens to its reference.
    AddEquipment(1, 7, QString());
    TEquiStatusSet set;
    ASSERT_EQ(set.Open(), 7);
    REquiStatus list = set.AllRows();
    ASSERT_EQ(IdsOf(list), (QList<int> { 1, 2, 3, 4, 5, 6, 7 }));
    // The higher index is removed first, so that index 3 still points at id 4.
    list.removeAt(6); // 报废, the largest id
    list.removeAt(3); // 封存
    list[1].Name = u"备用机"_s;
    list[1].IsGood = false;
    list[1].ForceColor = u"$00FF0000"_s;
    // A null id and an id of 0 both count as new rows.
    list << TEquiStateData { QVariant(), u"外借"_s, true, u"clPurple"_s }
         << TEquiStateData { QVariant(0), u"送检"_s, false, u"clNavy"_s };

    // The second argument is the rows as read. Rows missing from the list are deleted, changed
    // rows are updated and new rows are inserted.
    ASSERT_TRUE(TEquiStatusSet::SaveAll(list, set.ReadRows()));
    const QStringList expected { u"1|在用|Y|clGreen"_s,   u"2|备用机|N|$00FF0000"_s, u"3|闲置|Y|clTeal"_s,
                                 u"5|维修|N|$000080FF"_s, u"6|待报废|N|clMaroon"_s,  u"8|外借|Y|clPurple"_s,
                                 u"9|送检|N|clNavy"_s };
    // The new rows get ids 8 and 9 even though 7 was deleted, because the largest id read was 7.
    EXPECT_EQ(Statuses(), expected);
    // new ids follow the largest one read before anything was deleted, and
    // come back in the list
    EXPECT_EQ(IdsOf(list), (QList<int> { 1, 2, 3, 5, 6, 8, 9 }));
    // equipment of a removed status loses it: the freed id may be taken by a
    // new status later
    EXPECT_TRUE(Scalar(u"select StatusId from equipments where Id=1"_s).isNull());
    // A save with nothing to cut shows no message.
    EXPECT_TRUE(prompter->Entries().isEmpty()) << prompter->LastText().toStdString();

    // saving the returned list again changes nothing
    const REquiStatus saved = list;
    // Once the returned list is also the read state, the diff is empty.
    ASSERT_TRUE(TEquiStatusSet::SaveAll(list, saved));
    EXPECT_EQ(Statuses(), expected);
}

TEST_P(StatusKindTest, FailedStatusSaveLeavesTableAndListAsTheyWere)
{
    TEquiStatusSet set;
    set.Open();
    const QStringList before = Statuses();
    const struct
    {
        const char *what;
        bool statementError;
    } cases[] = { { "a listed row that was never read", false }, { "the engine refuses a row", true } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The constraint added here also stays for the final save after the loop, which inserts
        // nothing named refused.
        if (c.statementError)
            RefuseName(u"equistatus"_s, u"Name"_s);
        REquiStatus list = set.AllRows();
        list[0].Name = u"改名"_s;
        // Had the save gone through, this would have deleted id 7.
        list.removeLast();
        list << TEquiStateData { QVariant(), c.statementError ? u"refused"_s : u"新状态"_s, true, u"clRed"_s };
        if (!c.statementError)
            list << TEquiStateData { QVariant(99), u"别处删掉的"_s, true, u"clRed"_s };
        const REquiStatus sent = list;
        if (c.statementError)
            EXPECT_THROW(TEquiStatusSet::SaveAll(list, set.ReadRows()), EDatabaseError);
        else
            EXPECT_THROW(TEquiStatusSet::SaveAll(list, set.ReadRows()), EStaleRow);
        // The rename and the delete are undone along with the failed insert, so the whole save is
        // rolled back.
        EXPECT_EQ(Statuses(), before);
        EXPECT_EQ(IdsOf(list), IdsOf(sent));
        // Index 6 is the row added above. It keeps its null id because the save failed.
        EXPECT_TRUE(list[6].Id.isNull()) << "no id for a row that was not saved";
    }
    // the connection is fine afterwards
    REquiStatus list = set.AllRows();
    // After the last removal only six of the seven statuses are left.
    list.removeLast();
    ASSERT_TRUE(TEquiStatusSet::SaveAll(list, set.ReadRows()));
    EXPECT_EQ(Statuses().size(), 6);
}

TEST_P(StatusKindTest, StatusChoiceMarksRowsByIdOnce)
{
    TEquiStatusSet set;
    set.Open();
    TDataSet *ds = set.DataSet();
    ASSERT_TRUE(ds->Locate(u"Id"_s, 5));
    // Checking the same row twice leaves a single mark.
    set.SetRowChecked(true);
    set.SetRowChecked(true);
    EXPECT_EQ(set.CheckedText(), u",5,"_s);
    EXPECT_EQ(set.CheckBoxFld->DisplayText(), u"√"_s);
    ASSERT_TRUE(ds->Locate(u"Id"_s, 2));
    // Taking out a row that was never chosen leaves the text as it was.
    set.SetRowChecked(false); // not chosen: nothing to take out
    EXPECT_EQ(set.CheckedText(), u",5,"_s);
    EXPECT_EQ(set.CheckBoxFld->DisplayText(), QString());
    set.SetRowChecked(true);
    // row order, not the order of choosing
    EXPECT_EQ(IdsOf(set.Checkeds()), (QList<int> { 2, 5 }));
    // Two toggles bring the row back to its starting state.
    for (int i = 0; i < 2; ++i)
        set.SetRowChecked(!set.RowChecked());
    EXPECT_TRUE(set.RowChecked());
    EXPECT_EQ(IdsOf(set.Checkeds()), (QList<int> { 2, 5 }));

    // writing the choice: ids without a row are dropped; an empty list
    // chooses nothing
    const struct
    {
        QList<int> given;
        QList<int> chosen;
    } cases[] = { { { 6, 42 }, { 6 } }, { {}, {} }, { { 7, 1 }, { 1, 7 } } };
    for (const auto &c : cases) {
        REquiStatus given;
        for (int id : c.given)
            given << TEquiStateData { QVariant(id), QString(), false, QString() };
        // SetCheckeds replaces the whole earlier choice: after {6} neither 2 nor 5 remains.
        set.SetCheckeds(given);
        EXPECT_EQ(IdsOf(set.Checkeds()), c.chosen);
    }
    // Id 2 was located last, and ids 1 to 7 are in row order, so the cursor is still on row 2.
    EXPECT_EQ(ds->RecNo(), 2) << "choosing does not move the cursor";
}

// ---------------------------------------------------------------------------
// Kinds

TEST_P(StatusKindTest, KindSaveWritesTheChangesAndLeavesEquipmentAlone)
{
    AddKind(1, u"进口"_s, u"国外采购"_s);
    AddKind(2, u"精密"_s);
    AddKind(3, u"大型"_s);
    // Equipment keeps its kinds as names joined by line breaks. It does not store kind ids.
    AddEquipment(1, 1, u"进口\r\n大型"_s);
    TEquikindSet set;
    ASSERT_EQ(set.Open(), 3);
    TEquikindDatas list = set.AllRows();
    list.removeAt(2);
    list[1].KindName = u"高精密"_s;
    list[1].KindNote = u"公差小于0.01"_s;
    // Ids 0 and -1 both mark new rows.
    list << TEquikindData { 0, u"特种"_s, u"需检验"_s } << TEquikindData { -1, u"租入"_s, QString() };

    ASSERT_TRUE(TEquikindSet::SaveAll(list, set.ReadRows()));
    EXPECT_EQ(Kinds(),
              (QStringList { u"1|进口|国外采购"_s, u"2|高精密|公差小于0.01"_s, u"4|特种|需检验"_s, u"5|租入|"_s }));
    // The new ids follow the largest id read, 3, and are written back into the list.
    EXPECT_EQ(IdsOf(list), (QList<int> { 1, 2, 4, 5 }));
    // Deleting 大型 leaves the kind text of the equipment untouched.
    EXPECT_EQ(Scalar(u"select Kinds from equipments where Id=1"_s).toString(), u"进口\r\n大型"_s);

    // an emptied list empties the table
    TEquikindDatas none;
    // The saved list now acts as the read state, so every row in it is deleted.
    ASSERT_TRUE(TEquikindSet::SaveAll(none, list));
    EXPECT_EQ(Scalar(u"select count(*) from equikinds"_s).toInt(), 0);
    EXPECT_TRUE(prompter->Entries().isEmpty()) << prompter->LastText().toStdString();
}

TEST_P(StatusKindTest, FailedKindSaveLeavesTableAndListAsTheyWere)
{
    AddKind(1, u"进口"_s);
    AddKind(2, u"精密"_s);
    TEquikindSet set;
    set.Open();
    const QStringList before = Kinds();
    for (bool statementError : { false, true }) {
        SCOPED_TRACE(statementError ? "the engine refuses a row" : "a listed row that was never read");
        if (statementError)
            RefuseName(u"equikinds"_s, u"KindName"_s);
        TEquikindDatas list = set.AllRows();
        list[0].KindName = u"改名"_s;
        // In the stale case the list also holds id 99, which was never read.
        list << TEquikindData { 0, statementError ? u"refused"_s : u"新标识"_s, QString() };
        if (!statementError)
            list << TEquikindData { 99, u"别处删掉的"_s, QString() };
        const TEquikindDatas sent = list;
        if (statementError)
            EXPECT_THROW(TEquikindSet::SaveAll(list, set.ReadRows()), EDatabaseError);
        else
            EXPECT_THROW(TEquikindSet::SaveAll(list, set.ReadRows()), EStaleRow);
        EXPECT_EQ(Kinds(), before);
        EXPECT_EQ(IdsOf(list), IdsOf(sent));
        // A failed save also leaves the names in the list as they were sent.
        EXPECT_EQ(NamesOf(list), NamesOf(sent));
    }
}

TEST_P(StatusKindTest, KindChoiceTellsIdsApartAndTogglesBack)
{
    AddKind(3, u"进口"_s);
    AddKind(7, u"精密"_s);
    AddKind(13, u"大型"_s);
    TEquikindSet set;
    set.Open();
    TDataSet *ds = set.DataSet();
    ASSERT_TRUE(ds->Locate(u"Id"_s, 13));
    set.SetRowChecked(true);
    set.SetRowChecked(true);
    EXPECT_EQ(set.CheckedText(), u",13,"_s);
    ASSERT_TRUE(ds->Locate(u"Id"_s, 3));
    // Marks are delimited by commas on both sides, so ",13," holds no ",3,".
    EXPECT_FALSE(set.RowChecked()) << "a mark of 13 does not choose 3";
    set.SetRowChecked(false);
    EXPECT_EQ(set.CheckedText(), u",13,"_s);
    set.SetRowChecked(true);
    // The text keeps the order of choosing, while Checkeds below uses row order: 3 before 13.
    EXPECT_EQ(set.CheckedText(), u",13,,3,"_s);
    EXPECT_EQ(NamesOf(set.Checkeds()), (QStringList { u"进口"_s, u"大型"_s }));

    for (int id : { 3, 7 }) {
        // Id 3 starts checked and id 7 unchecked, so both directions get toggled.
        ASSERT_TRUE(ds->Locate(u"Id"_s, id));
        const bool was = set.RowChecked();
        set.SetRowChecked(!was);
        EXPECT_NE(set.RowChecked(), was);
        set.SetRowChecked(!set.RowChecked());
        EXPECT_EQ(set.RowChecked(), was) << id;
    }
    EXPECT_EQ(NamesOf(set.Checkeds()), (QStringList { u"进口"_s, u"大型"_s }));
    // UncheckAll clears every mark at once.
    set.UncheckAll();
    EXPECT_TRUE(set.Checkeds().isEmpty());
}

TEST_P(StatusKindTest, BothListsChooseRowsByIdAlike)
{
    AddKind(3, u"进口"_s);
    AddKind(7, u"精密"_s);
    AddKind(13, u"大型"_s);
    TEquiStatusSet statuses; // ids 1 to 7
    ASSERT_EQ(statuses.Open(), 7);
    TEquikindSet kinds;
    ASSERT_EQ(kinds.Open(), 3);
    const struct
    {
        const char *what;
        TChoiceSet *set;
        QList<int> given;
        QString text; // each id once, in the order given, ids without a row left out
        QList<int> chosen; // in row order
    } cases[] = {
        { "statuses", &statuses, { 6, 42, 2, 6 }, u",6,,2,"_s, { 2, 6 } },
        { "kinds", &kinds, { 13, 1, 3 }, u",13,,3,"_s, { 3, 13 } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TDataSet *ds = c.set->DataSet();
        // A cursor on row 2 before choosing must still be on row 2 afterwards.
        ds->SetRecNo(2);
        c.set->SetCheckedIds(c.given);
        EXPECT_EQ(c.set->CheckedText(), c.text);
        EXPECT_EQ(c.set->CheckedIds(), c.chosen);
        EXPECT_EQ(ds->RecNo(), 2) << "choosing does not move the cursor";
        // Every row is checked, so each mark must match exactly one chosen id.
        for (int row = 1; row <= ds->RecordCount(); ++row) {
            ds->SetRecNo(row);
            const bool chosen = c.chosen.contains(c.set->IdFld->AsInteger());
            EXPECT_EQ(c.set->RowChecked(), chosen) << row;
            EXPECT_EQ(c.set->CheckBoxFld->DisplayText(), chosen ? u"√"_s : QString()) << row;
        }
        c.set->UncheckAll();
        EXPECT_TRUE(c.set->CheckedText().isEmpty());
        EXPECT_TRUE(c.set->CheckedIds().isEmpty());
    }
}

TEST_P(StatusKindTest, NamesWithQuotesSurviveSaveAndChoiceByName)
{
    // The names hold quotes, a comma and statement-like text, and they must come back unchanged.
    const QStringList names { u"O'Brien"_s, u"\"双引号\""_s, u"a,b"_s, u"x' or '1'='1"_s, u"普通"_s };
    TEquikindDatas list;
    for (const QString &name : names)
        list << TEquikindData { 0, name, u"'; drop table equikinds; --"_s };
    // With no rows read, every listed row is inserted.
    ASSERT_TRUE(TEquikindSet::SaveAll(list, {}));
    TEquikindSet set;
    ASSERT_EQ(set.Open(), 5);
    // Reopening returns the names in the order they were inserted.
    EXPECT_EQ(NamesOf(set.AllRows()), names);
    EXPECT_EQ(set.AllRows().front().KindNote, u"'; drop table equikinds; --"_s);

    // a line taken from a memo may keep its line break; unknown names are
    // passed over
    set.CheckByNames({ u"x' or '1'='1"_s, u"O'Brien\r"_s, u"不存在"_s, u"\"双引号\""_s, QString() });
    const QStringList chosen = NamesOf(set.Checkeds());
    // The result comes in row order, not in the order the names were given.
    EXPECT_EQ(chosen, (QStringList { u"O'Brien"_s, u"\"双引号\""_s, u"x' or '1'='1"_s }));

    TEquikindSet other;
    other.Open();
    // Names read from one set choose the same rows in a second set.
    other.CheckByNames(chosen);
    EXPECT_EQ(NamesOf(other.Checkeds()), chosen);
}

TEST_P(StatusKindTest, LongTextsAreCutToTheColumnWithAMessage)
{
    const QString fifty(50, u'设');
    const QString emoji = u"😀"_s; // one character, two UTF-16 units
    const struct
    {
        QString name;
        QString stored;
        bool cut;
    } cases[] = {
        { QString(60, u'设'), fifty, true },
        { fifty, fifty, false },
        { QString(49, u'a') + emoji + u"b"_s, QString(49, u'a') + emoji, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        prompter->ClearEntries();
        // The note has 51 characters, so every kind save cuts it to 50.
        TEquikindDatas kinds { TEquikindData { 0, c.name, QString(51, u'注') } };
        ASSERT_TRUE(TEquikindSet::SaveAll(kinds, {}));
        // The id written back into the list by the save finds the stored row.
        const TDBParameters id { Param(u"Id"_s, kinds.front().Id) };
        EXPECT_EQ(Scalar(u"select KindName from equikinds where Id=:Id"_s, id).toString(), c.stored);
        EXPECT_EQ(Scalar(u"select KindNote from equikinds where Id=:Id"_s, id).toString(), QString(50, u'注'));
        EXPECT_EQ(kinds.front().KindName, c.stored);
        // Each save gives exactly one Information message, even when the name and the note are
        // both cut.
        ASSERT_EQ(prompter->Entries().size(), 1);
        EXPECT_EQ(prompter->Entries().front().icon, Prompter::Icon::Information);
        // The message shows the cut name only when the name itself was cut.
        EXPECT_EQ(prompter->LastText().contains(c.stored), c.cut);

        prompter->ClearEntries();
        REquiStatus statuses { TEquiStateData { QVariant(), c.name, true, u"clRed"_s } };
        ASSERT_TRUE(TEquiStatusSet::SaveAll(statuses, {}));
        EXPECT_EQ(Scalar(u"select Name from equistatus where Id=:Id"_s, { Param(u"Id"_s, statuses.front().IdValue()) })
                      .toString(),
                  c.stored);
        // Statuses have no note here, so a message appears only when the name is cut.
        EXPECT_EQ(prompter->Entries().size(), c.cut ? 1 : 0);
    }
}

// This macro supplies the engine parameters, so each test runs once per database engine.
ZQ_INSTANTIATE_ENGINES(StatusKindTest);
