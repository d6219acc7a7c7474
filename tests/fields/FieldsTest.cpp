/*
 * Tests, against a database, the layer that defines the extension fields of table 1 (equipmentsx).
 * TEquiFieldSet and TFieldSet add, change, delete and reorder user fields, and each user field
 * adds or drops a matching fldN column. TEquiFieldSet also inserts the system fields, which have
 * no columns of their own. TBoxSet and TBoxFieldSet create boxes, lay fields out in them and write
 * record values, and TPickItemSet stores pick lists. Opening a TEquiFieldSet on a fresh database
 * gives three definitions, and many expected ids count on from them. Most tests also check that a
 * failure leaves no row, no column and no open transaction behind.
 */
#include "data/DateUtils.h"
#include "data/Errors.h"
#include "data/RecordSet.h"
#include "data/RowVersion.h"
#include "fields/BoxFieldSet.h"
#include "fields/BoxSet.h"
#include "fields/EquiFieldSet.h"
#include "fields/PickItemSet.h"
#include "support/TestDb.h"

#include <QDateTime>
#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <iterator>

using namespace Qt::StringLiterals;

namespace {

// Builds a visible, physical user definition with only a label and a type; Save fills in Id,
// FldName and FldIndex.
RField UserField(const QString &label, int type)
{
    RField f;
    f.FldLabel = label;
    f.FldType = type;
    f.IsPhysic = true;
    f.IsVisible = true;
    return f;
}

// A value as text, dates in the system's fixed format, for comparing what
// went in with what came back.
QString Normal(const QVariant &v)
{
    // Dates are turned to text in the fixed long format, so a value read back compares equal to
    // the one written whatever QVariant's own date text would be.
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(ZqDate::LongDateFormat);
    return v.toString();
}

} // namespace

class FieldsTest : public DbTest
{
protected:
    // Reads the live column list of the extension table, so it sees columns that schema statements
    // on the same connection have just added or dropped.
    bool HasColumn(const QString &name) const { return db->Connection().record(u"equipmentsx"_s).indexOf(name) >= 0; }
    int ColumnCount() const { return db->Connection().record(u"equipmentsx"_s).count(); }
    int Count(const QString &sql, const TDBParameters &params = {}) { return Scalar(sql, params).toInt(); }
    // Ids of the extension's fields in their order.
    QList<int> FieldOrder()
    {
        TRecordSet set(db);
        // Ordering by Id after FldIndex keeps the result stable if two rows share an index.
        set.OpenSql(u"select Id from fields where TabId=1 order by FldIndex, Id"_s);
        QList<int> ids;
        for (int i = 0; i < set.RecordCount(); ++i)
            ids << set.DataSet()->CellValue(i, 0).toInt();
        return ids;
    }
    RField SystemField(TEquiFieldSet &set, const QString &name)
    {
        // Moves the set's cursor to the named system field and returns its data; when the name is
        // absent it throws instead of returning whatever row is current.
        if (!set.DataSet()->Locate(u"FldName"_s, name))
            throw EZqError(u"no system field "_s + name);
        return set.AsData();
    }
};

TEST_P(FieldsTest, AddingAUserFieldCreatesAColumnOfItsKind)
{
    struct Case
    {
        int type;
        QVariant value;
        int readType; // what the column's values read back as
    };
    // Each kind is written through a parameter and read back, checking both the type it reads as
    // and the value; the memo keeps its CRLF and the date keeps its seconds.
    const QList<Case> cases {
        { FieldTypes::Number, 12.5, QMetaType::Double },
        { FieldTypes::Text, u"东区机房"_s, QMetaType::QString },
        { FieldTypes::Date, QDateTime(QDate(2024, 3, 5), QTime(8, 9, 10)), QMetaType::QDateTime },
        { FieldTypes::Memo, u"第一行\r\n第二行"_s, QMetaType::QString },
        { FieldTypes::Boolean, true, QMetaType::Bool },
        { FieldTypes::Integer, 42, QMetaType::Int },
    };
    TEquiFieldSet set(db);
    ASSERT_EQ(set.Open(), 3);
    for (int i = 0; i < cases.size(); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.type);
        RField f = UserField(u"项目%1"_s.arg(i), c.type);
        ASSERT_TRUE(set.Save(f));
        // With three definitions already there, case i gets Id and FldIndex 4 + i; the third case
        // (i = 2), for example, becomes Id 6 with column fld6.
        EXPECT_EQ(f.Id, 4 + i);
        EXPECT_EQ(f.FldIndex, 4 + i);
        EXPECT_EQ(f.FldName, u"fld%1"_s.arg(f.Id));
        ASSERT_TRUE(HasColumn(f.FldName));
        // the open set shows the new definition
        ASSERT_TRUE(set.DataSet()->Locate(u"Id"_s, f.Id));
        EXPECT_EQ(set.AsData().FldName, f.FldName);
        EXPECT_EQ(set.AsData().FldIndex, f.FldIndex);

        // Each case writes its own extension row, so the reads never see another case's value.
        const TDBParameters key { Param(u"AssetId"_s, 100 + i) };
        db->ExecSql(u"insert into equipmentsx (AssetId, %1) values (:AssetId, :Value)"_s.arg(f.FldName),
                    { Param(u"AssetId"_s, 100 + i), Param(u"Value"_s, c.value) });
        const QVariant back = Scalar(u"select %1 from equipmentsx where AssetId=:AssetId"_s.arg(f.FldName), key);
        EXPECT_EQ(back.typeId(), c.readType);
        EXPECT_EQ(Normal(back), Normal(c.value));
    }
    // Save also appends the new definition to the open set, so its count grows by one per case.
    EXPECT_EQ(set.RecordCount(), 3 + int(cases.size()));
    EXPECT_EQ(
        Count(u"select count(*) from fields where TabId=1 and IsSystem=:IsSystem"_s, { Param(u"IsSystem"_s, false) }),
        int(cases.size()));
}

TEST_P(FieldsTest, SystemFieldsAreAddedWithoutColumnsAndTheFirstUserFieldIsFirst)
{
    // keys once given out are not given out again: numbers go on after them
    const int given = Count(u"select max(Id) from fields"_s);
    // Deleting all definitions empties the table but does not reset the id counter, so the first
    // new field gets given + 1; if given is 3, for example, it gets Id 4 and column fld4.
    db->ExecSql(u"delete from fields"_s);
    TFieldSet plain(db);
    // A plain TFieldSet pointed at the table adds no system fields, so it opens with none.
    plain.SetTable(RTable { 1, u"equipmentsx"_s, {} });
    ASSERT_EQ(plain.Open(), 0);
    RField first = UserField(u"出厂编号"_s, FieldTypes::Text);
    ASSERT_TRUE(plain.Save(first));
    EXPECT_EQ(first.Id, given + 1);
    EXPECT_EQ(first.FldIndex, 1);
    EXPECT_TRUE(HasColumn(u"fld%1"_s.arg(given + 1)));

    const int columns = ColumnCount();
    TEquiFieldSet set(db);
    // Opening a TEquiFieldSet adds the three missing system fields after the user field, with ids
    // from given + 2 and indexes 2 to 4; the column count stays the same because none of them gets
    // a new column.
    ASSERT_EQ(set.Open(), 4);
    EXPECT_EQ(ColumnCount(), columns);
    EXPECT_FALSE(HasColumn(u"StyleName"_s));
    struct Expected
    {
        QString name;
        int type;
        bool physic;
    };
    const QList<Expected> expected { { u"StyleId"_s, FieldTypes::Integer, true },
                                     { u"StyleName"_s, FieldTypes::Text, false },
                                     { u"BoxId"_s, FieldTypes::Integer, false } };
    for (int i = 0; i < expected.size(); ++i) {
        const RField f = SystemField(set, expected[i].name);
        EXPECT_EQ(f.Id, given + 2 + i);
        EXPECT_EQ(f.FldIndex, 2 + i);
        EXPECT_EQ(f.FldLabel, expected[i].name);
        EXPECT_EQ(f.FldType, expected[i].type);
        EXPECT_TRUE(f.IsSystem);
        EXPECT_EQ(f.IsPhysic, expected[i].physic);
        EXPECT_FALSE(f.IsVisible);
    }
    // opening again adds nothing
    TEquiFieldSet again(db);
    EXPECT_EQ(again.Open(), 4);
}

TEST_P(FieldsTest, ChangingAFieldKeepsItsColumnAndRefusesANewType)
{
    TEquiFieldSet set(db);
    set.Open();
    RField f = UserField(u"功率"_s, FieldTypes::Text);
    ASSERT_TRUE(set.Save(f));

    RField changed = f;
    changed.FldLabel = u"额定功率"_s;
    changed.FldName = u"StyleId"_s; // a definition stays tied to its own column
    // A negative pick id is stored as null, as the check below shows.
    changed.PickId = -1;
    ASSERT_TRUE(set.Save(changed));
    EXPECT_EQ(changed.FldName, f.FldName);
    EXPECT_EQ(Scalar(u"select FldLabel from fields where Id=:Id"_s, { Param(u"Id"_s, f.Id) }).toString(),
              u"额定功率"_s);
    EXPECT_EQ(Scalar(u"select FldName from fields where Id=:Id"_s, { Param(u"Id"_s, f.Id) }).toString(), f.FldName);
    EXPECT_TRUE(Scalar(u"select PickId from fields where Id=:Id"_s, { Param(u"Id"_s, f.Id) }).isNull());

    changed.FldType = FieldTypes::Number;
    // Changing the type of an existing field throws instead of altering its column; the stored
    // type stays Text and no transaction is left open.
    EXPECT_THROW(set.Save(changed), EZqError);
    EXPECT_EQ(Count(u"select FldType from fields where Id=:Id"_s, { Param(u"Id"_s, f.Id) }), FieldTypes::Text);
    EXPECT_FALSE(db->InTransaction());

    RField missing = UserField(u"不存在"_s, FieldTypes::Text);
    missing.Id = 77;
    // Saving a definition whose id has no row returns false; the count of 4 is the three system
    // rows plus f.
    EXPECT_FALSE(set.Save(missing));
    EXPECT_EQ(Count(u"select count(*) from fields"_s), 4);
}

TEST_P(FieldsTest, AFailedSaveLeavesNeitherRowNorColumn)
{
    TEquiFieldSet set(db);
    set.Open();
    const int columns = ColumnCount();

    // the insert of the definition fails after its column was added
    db->ExecSql(u"create unique index ux_fields_label on fields (FldLabel)"_s);
    // StyleId is already a label, so the unique index makes the definition insert fail after its
    // column was added; the checks below expect that column to be gone again.
    RField duplicate = UserField(u"StyleId"_s, FieldTypes::Number);
    EXPECT_THROW(set.Save(duplicate), EDatabaseError);
    // a type the system does not know
    RField unknown = UserField(u"未知"_s, 9);
    // A type value of 9 is refused with EZqError.
    EXPECT_THROW(set.Save(unknown), EZqError);

    EXPECT_FALSE(db->InTransaction());
    EXPECT_FALSE(HasColumn(u"fld4"_s));
    EXPECT_EQ(ColumnCount(), columns);
    EXPECT_EQ(Count(u"select count(*) from fields"_s), 3);
    EXPECT_EQ(set.RecordCount(), 3);
    // The id Save gave the failed definition is set back to 0, so the caller's copy does not name
    // a row that was rolled back.
    EXPECT_EQ(duplicate.Id, 0);
}

TEST_P(FieldsTest, DeletingAUserFieldDropsItsColumnWithTheValues)
{
    TEquiFieldSet set(db);
    set.Open();
    RField f = UserField(u"功率"_s, FieldTypes::Number);
    ASSERT_TRUE(set.Save(f));
    // A value in the column and a box entry naming the field show what the delete takes with it.
    db->ExecSql(u"insert into equipmentsx (AssetId, StyleId, fld4) values (1, 2, :V)"_s, { Param(u"V"_s, 12.5) });
    db->ExecSql(u"insert into boxfields (Id, BoxId, FldId, PosTop, PosLeft, LabelTop, LabelLeft) "
                u"values (1, 101, 4, 10, 10, 10, 10)"_s);

    // Delete removes the definition, its column with the value and the box entries that name it,
    // and drops the row from the open set.
    ASSERT_TRUE(set.Delete(f));
    EXPECT_FALSE(HasColumn(u"fld4"_s));
    EXPECT_EQ(Count(u"select count(*) from fields where Id=4"_s), 0);
    EXPECT_EQ(Count(u"select count(*) from boxfields where FldId=4"_s), 0);
    EXPECT_EQ(set.RecordCount(), 3);
    EXPECT_FALSE(set.DataSet()->Locate(u"Id"_s, 4));
    // the extension row stays; a new field takes a number never given out
    // before (a box or a layout may still name the old one) and starts empty
    EXPECT_EQ(Count(u"select StyleId from equipmentsx where AssetId=1"_s), 2);
    RField next = UserField(u"备用"_s, FieldTypes::Text);
    ASSERT_TRUE(set.Save(next));
    // The new field gets fld5 rather than fld4, because the counter has moved past the deleted id.
    ASSERT_EQ(next.FldName, u"fld5"_s);
    EXPECT_FALSE(HasColumn(u"fld4"_s));
    EXPECT_TRUE(Scalar(u"select fld5 from equipmentsx where AssetId=1"_s).isNull());

    RField stranger = UserField(u"别的"_s, FieldTypes::Text);
    stranger.Id = 99;
    // Deleting an id the table does not have returns false rather than throwing.
    EXPECT_FALSE(set.Delete(stranger));
}

TEST_P(FieldsTest, ASystemFieldCannotBeDeleted)
{
    TEquiFieldSet set(db);
    set.Open();
    const RField style = SystemField(set, u"StyleId"_s);
    const int columns = ColumnCount();
    // A try block is used instead of EXPECT_THROW so that the message text can be checked.
    try {
        set.Delete(style);
        FAIL() << "a system field was deleted";
    } catch (const EZqError &e) {
        EXPECT_TRUE(e.Message().contains(u"系统字段"_s));
        EXPECT_TRUE(e.Message().contains(u"不能删除"_s));
    }
    // The refusal changes nothing: the column, the row and the open set stay, and no transaction
    // is left open.
    EXPECT_TRUE(HasColumn(u"StyleId"_s));
    EXPECT_EQ(ColumnCount(), columns);
    EXPECT_EQ(Count(u"select count(*) from fields"_s), 3);
    EXPECT_EQ(set.RecordCount(), 3);
    EXPECT_FALSE(db->InTransaction());
}

TEST_P(FieldsTest, SchemaStatementsRefuseAnyNameButTheFieldsOwn)
{
    TEquiFieldSet set(db);
    set.Open();
    const int columns = ColumnCount();
    // Only a lower-case fld followed by a positive number without a leading zero passes; each
    // entry breaks one of these rules, some by appending more SQL.
    const QStringList badColumns { u"StyleId"_s,
                                   u"fld"_s,
                                   u"fld0"_s,
                                   u"fld07"_s,
                                   u"fld+7"_s,
                                   u"FLD7"_s,
                                   u" fld7"_s,
                                   u"fld-1"_s,
                                   u"fld7x"_s,
                                   u"fld7 integer, AssetId2"_s,
                                   u"fld7; drop table fields"_s };
    for (const QString &name : badColumns)
        EXPECT_THROW(set.AddColumn(u"equipmentsx"_s, name, FieldTypes::Integer), EZqError) << name.toStdString();
    // The table name is checked as well, and a type value of 6 is refused.
    EXPECT_THROW(set.AddColumn(u"equipmentsx; drop table fields"_s, u"fld7"_s, FieldTypes::Integer), EZqError);
    EXPECT_THROW(set.AddColumn(u"equipmentsx"_s, u"fld7"_s, 6), EZqError);
    // ColumnNameOf refuses id 0.
    EXPECT_THROW(TFieldSet::ColumnNameOf(0), EZqError);
    EXPECT_EQ(ColumnCount(), columns);
    EXPECT_EQ(Count(u"select count(*) from fields"_s), 3);

    EXPECT_EQ(TFieldSet::CheckColumnName(u"fld12"_s), u"fld12"_s);
    // A well-formed name that no definition uses is accepted by AddColumn directly.
    EXPECT_TRUE(set.AddColumn(u"equipmentsx"_s, u"fld7"_s, FieldTypes::Integer));
    EXPECT_TRUE(HasColumn(u"fld7"_s));

    // a definition naming another field's column never drops that column
    db->ExecSql(u"insert into fields (Id, TabId, FldName, FldType, FldLabel, FldIndex, IsSystem, IsPhysic, IsVisible) "
                u"values (9, 1, 'fld7', 5, '冒名', 9, :No, :Yes, :Yes)"_s,
                { Param(u"No"_s, false), Param(u"Yes"_s, true) });
    // Reopening loads row 9, whose FldName is fld7 rather than fld9; Delete compares the name with
    // the id, throws, and leaves both the column and the row.
    set.Open();
    RField impostor;
    impostor.Id = 9;
    EXPECT_THROW(set.Delete(impostor), EZqError);
    EXPECT_TRUE(HasColumn(u"fld7"_s));
    EXPECT_EQ(Count(u"select count(*) from fields where Id=9"_s), 1);
}

TEST_P(FieldsTest, MovingSwapsWithTheNeighbourAndStopsAtTheEnds)
{
    TEquiFieldSet set(db);
    set.Open();
    RField a = UserField(u"甲"_s, FieldTypes::Text), b = UserField(u"乙"_s, FieldTypes::Text);
    ASSERT_TRUE(set.Save(a));
    ASSERT_TRUE(set.Save(b));
    // Ids 1 to 3 are the system fields, so a and b get 4 and 5.
    ASSERT_EQ(b.Id, 5);

    struct Case
    {
        bool up;
        int id;
        bool moved;
        QList<int> order;
    };
    const QList<Case> cases {
        { true, 1, false, { 1, 2, 3, 4, 5 } }, // the first cannot go up
        { false, 5, false, { 1, 2, 3, 4, 5 } }, // the last cannot go down
        { true, 5, true, { 1, 2, 3, 5, 4 } },   { false, 1, true, { 2, 1, 3, 4, 5 } },
        { false, 3, true, { 1, 2, 4, 3, 5 } },  { true, 42, false, { 1, 2, 3, 4, 5 } }, // not a field of the table
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        // Each case starts from FldIndex equal to Id, so each expected order is the ids with at
        // most one neighbouring pair swapped.
        db->ExecSql(u"update fields set FldIndex=Id"_s);
        RField f;
        f.Id = c.id;
        EXPECT_EQ(c.up ? set.MoveUp(f) : set.MoveDown(f), c.moved);
        EXPECT_EQ(FieldOrder(), c.order);
        // After any move the indexes stay distinct and within 1..5, so a move exchanges two values
        // rather than renumbering.
        EXPECT_EQ(Count(u"select count(distinct FldIndex) from fields"_s), 5);
        EXPECT_EQ(Count(u"select max(FldIndex) from fields"_s), 5);
    }

    // a deleted field leaves a gap; the neighbour across it still swaps
    db->ExecSql(u"update fields set FldIndex=Id"_s);
    set.Open();
    // With a's row (4) gone, b at 5 swaps with 3, the nearest lower index, which gives the order
    // 1, 2, 5, 3.
    ASSERT_TRUE(set.Delete(a));
    ASSERT_TRUE(set.MoveUp(b));
    EXPECT_EQ(FieldOrder(), (QList<int> { 1, 2, 5, 3 }));
    // RefreshAt reloads the open set; its last row is now id 3, so the swap reached the set as
    // well.
    set.RefreshAt(set.IdFld());
    set.DataSet()->Last();
    EXPECT_EQ(set.IdFld()->AsInteger(), 3);
}

TEST_P(FieldsTest, TicksToggleAndSystemFieldsStayTicked)
{
    TEquiFieldSet set(db);
    set.Open();
    RField f = UserField(u"颜色"_s, FieldTypes::Text);
    ASSERT_TRUE(set.Save(f));

    ASSERT_TRUE(set.DataSet()->Locate(u"Id"_s, f.Id));
    EXPECT_FALSE(set.RowChecked());
    // Ticking twice stores the id only once, framed by commas as ,4,.
    set.SetRowChecked(true);
    set.SetRowChecked(true);
    EXPECT_EQ(set.CheckedIds(), u",4,"_s);
    EXPECT_TRUE(set.RowChecked());
    EXPECT_EQ(set.CheckBoxFld()->DisplayText(), u"√"_s);
    set.SetRowChecked(false);
    EXPECT_FALSE(set.RowChecked());
    EXPECT_EQ(set.CheckBoxFld()->DisplayText(), QString());
    set.SetRowChecked(true);
    set.SetRowChecked(false);
    EXPECT_FALSE(set.RowChecked());

    // On a system field the row reads as ticked, and unticking it has no effect.
    SystemField(set, u"StyleName"_s);
    EXPECT_TRUE(set.RowChecked());
    set.SetRowChecked(false);
    EXPECT_TRUE(set.RowChecked());
}

TEST_P(FieldsTest, CheckedFieldsAreTheTickedRowsInRowOrder)
{
    TEquiFieldSet set(db);
    set.Open();
    RFields user;
    for (const QString &label : { u"甲"_s, u"乙"_s, u"丙"_s }) {
        RField f = UserField(label, FieldTypes::Text);
        ASSERT_TRUE(set.Save(f));
        user << f;
    }
    RField outsider;
    outsider.Id = 99;
    // The outsider id 99 and the repeated field are dropped, and the remaining ids are stored in
    // the order given, each framed by commas.
    set.SetCheckedFields({ user[2], user[0], outsider, user[2] });
    EXPECT_EQ(set.CheckedIds(), u",6,,4,"_s);

    ASSERT_TRUE(set.DataSet()->Locate(u"Id"_s, 5));
    // CheckedFields returns the system fields and the ticked rows in row order, not in ticking
    // order, and leaves the cursor where it was.
    const RFields checked = set.CheckedFields();
    QList<int> ids;
    for (const RField &f : checked)
        ids << f.Id;
    EXPECT_EQ(ids, (QList<int> { 1, 2, 3, 4, 6 }));
    EXPECT_EQ(checked[3].FldLabel, u"甲"_s);
    EXPECT_EQ(set.IdFld()->AsInteger(), 5); // the cursor stays

    // An empty list clears the ticks, but the three system fields still come back.
    set.SetCheckedFields({});
    EXPECT_EQ(set.CheckedFields().size(), 3);
}

TEST_P(FieldsTest, BoxesGetIdsFrom101AndTheSystemFields)
{
    // A box id below 101 already exists, yet the new boxes still get 101 and 102.
    db->ExecSql(u"insert into editbox (Id) values (5)"_s);
    int first = 0, second = 0;
    ASSERT_TRUE(TBoxSet::CreateBox(1, first));
    ASSERT_TRUE(TBoxSet::CreateBox(1, second));
    EXPECT_EQ(first, 101);
    EXPECT_EQ(second, 102);
    EXPECT_FALSE(db->InTransaction());
    for (int box : { first, second }) {
        // Each new box holds one entry per system field, with field and label both placed at
        // 10,10.
        EXPECT_EQ(Count(u"select count(*) from boxfields where BoxId=:B and PosTop=10 and PosLeft=10 "
                        u"and LabelTop=10 and LabelLeft=10"_s,
                        { Param(u"B"_s, box) }),
                  3);
    }
    const RBoxFields fields = TBoxFieldSet::LoadBox(1, first, true);
    ASSERT_EQ(fields.size(), 3);
    EXPECT_EQ(fields[0].Field.FldName, u"StyleId"_s);
    EXPECT_TRUE(fields[0].Field.IsSystem);
    EXPECT_FALSE(fields[0].Value.isValid());
    // LoadBox with false returns only visible fields, and none of the system fields is visible, so
    // the result is empty.
    EXPECT_TRUE(TBoxFieldSet::LoadBox(1, first, false).isEmpty()); // none of them is shown

    ASSERT_TRUE(TBoxSet::DeleteBox(first));
    EXPECT_EQ(Count(u"select count(*) from editbox where Id=101"_s), 0);
    EXPECT_EQ(Count(u"select count(*) from boxfields where BoxId=101"_s), 0);
    EXPECT_EQ(Count(u"select count(*) from boxfields where BoxId=102"_s), 3);
    // Deleting a box that is already gone returns false.
    EXPECT_FALSE(TBoxSet::DeleteBox(first));
    EXPECT_FALSE(db->InTransaction());
}

TEST_P(FieldsTest, ABoxMadeInsideATransactionGoesWithIt)
{
    struct Case
    {
        bool commit;
        int expectedRows;
    };
    for (const Case &c : { Case { false, 0 }, Case { true, 1 } }) {
        SCOPED_TRACE(c.commit);
        db->BeginTrans();
        int box = 0;
        ASSERT_TRUE(TBoxSet::CreateBox(1, box));
        EXPECT_EQ(box, 101);
        // CreateBox leaves the caller's single transaction level open, and its rows then follow
        // the caller's commit or rollback, as the counts after it show.
        EXPECT_EQ(db->TransLevel(), 1); // the caller's transaction is still open
        EXPECT_EQ(Count(u"select count(*) from editbox where Id=101"_s), 1);
        if (c.commit)
            db->CommitTrans();
        else
            db->RollbackTrans();
        EXPECT_EQ(Count(u"select count(*) from editbox where Id=101"_s), c.expectedRows);
        EXPECT_EQ(Count(u"select count(*) from boxfields where BoxId=101"_s), 3 * c.expectedRows);
    }
}

TEST_P(FieldsTest, SavingABoxKeepsInsertsAndRemovesItsRows)
{
    RPickItems lists { { 0, u"颜色"_s, u"红\r\n绿"_s } };
    ASSERT_TRUE(TPickItemSet::SaveAll(lists, {}));
    TEquiFieldSet set(db);
    set.Open();
    RField colour = UserField(u"颜色"_s, FieldTypes::Text);
    colour.PickId = lists[0].Id;
    ASSERT_TRUE(set.Save(colour));

    int box = 0, other = 0;
    ASSERT_TRUE(TBoxSet::CreateBox(1, box));
    ASSERT_TRUE(TBoxSet::CreateBox(1, other));
    const RBoxFields stored = TBoxFieldSet::LoadBox(1, box, true);
    ASSERT_EQ(stored.size(), 3);

    RBoxField kept = stored[0]; // StyleId, moved
    kept.PosTop = 20;
    kept.PosLeft = 30;
    kept.LabelTop = 40;
    kept.LabelLeft = 50;
    RBoxField added;
    added.Field = colour;
    added.PosTop = added.PosLeft = added.LabelTop = added.LabelLeft = 10;
    // SaveBoxFields makes the box hold exactly the given entries: the entry with an Id updates
    // that row, the one without is inserted, and the unlisted system entries are deleted.
    ASSERT_TRUE(TBoxFieldSet::SaveBoxFields(box, { kept, added }));

    EXPECT_EQ(Count(u"select count(*) from boxfields where BoxId=:B"_s, { Param(u"B"_s, box) }), 2);
    EXPECT_EQ(Count(u"select Id from boxfields where BoxId=:B and FldId=1"_s, { Param(u"B"_s, box) }), kept.Id);
    // The sum packs the four positions into one number, 20 + 30*10 + 40*100 + 50*1000 = 74320, so
    // one query checks them all.
    EXPECT_EQ(Count(u"select PosTop + PosLeft * 10 + LabelTop * 100 + LabelLeft * 1000 "
                    u"from boxfields where Id=:Id"_s,
                    { Param(u"Id"_s, kept.Id) }),
              20 + 300 + 4000 + 50000);
    EXPECT_EQ(Count(u"select Id from boxfields where BoxId=:B and FldId=:F"_s,
                    { Param(u"B"_s, box), Param(u"F"_s, colour.Id) }),
              7); // six rows of two boxes before it
    const RBoxFields shown = TBoxFieldSet::LoadBox(1, box, false);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].Field.Id, colour.Id);
    EXPECT_EQ(shown[0].Field.FldLabel, u"颜色"_s);
    // The loaded field carries the item text of the pick list named by its PickId.
    EXPECT_EQ(shown[0].Field.PickItem, u"红\r\n绿"_s);

    // an entry whose row is gone: nothing of the save stays
    RBoxField lost = kept;
    lost.Id = 500;
    // An entry whose Id has no row fails the whole save, so the two rows saved before are
    // untouched.
    EXPECT_FALSE(TBoxFieldSet::SaveBoxFields(box, { lost }));
    EXPECT_EQ(Count(u"select count(*) from boxfields where BoxId=:B"_s, { Param(u"B"_s, box) }), 2);

    // An empty list deletes every row of this box, and only of this box.
    ASSERT_TRUE(TBoxFieldSet::SaveBoxFields(box, {}));
    EXPECT_EQ(Count(u"select count(*) from boxfields where BoxId=:B"_s, { Param(u"B"_s, box) }), 0);
    EXPECT_EQ(Count(u"select count(*) from boxfields where BoxId=:B"_s, { Param(u"B"_s, other) }), 3);
    EXPECT_FALSE(db->InTransaction());
}

TEST(BoxFieldValues, EmptyTextsBecomeNullExceptForTexts)
{
    struct Case
    {
        int type;
        QVariant value;
        bool null;
    };
    // For every type but Text and Memo, an empty string becomes null; a null stays null for all
    // types, while 0, false and a padded number pass through unchanged.
    const QList<Case> cases {
        { FieldTypes::Number, u""_s, true },     { FieldTypes::Date, u""_s, true },
        { FieldTypes::Boolean, u""_s, true },    { FieldTypes::Integer, u""_s, true },
        { FieldTypes::Text, u""_s, false },      { FieldTypes::Memo, u""_s, false },
        { FieldTypes::Date, QDateTime(), true }, { FieldTypes::Number, QVariant(), true },
        { FieldTypes::Number, 0, false },        { FieldTypes::Boolean, false, false },
        { FieldTypes::Integer, u" 5"_s, false }, { FieldTypes::Text, QVariant(), true },
    };
    for (const Case &c : cases) {
        RBoxField e;
        e.Field.FldType = c.type;
        e.Value = c.value;
        const QVariant v = TBoxFieldSet::ParamValue(e);
        EXPECT_EQ(v.isNull(), c.null) << c.type << " " << c.value.toString().toStdString();
        if (!c.null) {
            EXPECT_EQ(v, c.value);
        }
    }
}

TEST_P(FieldsTest, RecordValuesAreWrittenByFieldIdWithEmptyTextsAsNull)
{
    TEquiFieldSet set(db);
    set.Open();
    const QList<int> types { FieldTypes::Number,  FieldTypes::Text,    FieldTypes::Date,
                             FieldTypes::Boolean, FieldTypes::Integer, FieldTypes::Memo };
    RBoxFields entries;
    for (int type : types) {
        RBoxField e;
        e.Field = UserField(u"值%1"_s.arg(type), type);
        ASSERT_TRUE(set.Save(e.Field));
        e.Value = u""_s;
        entries << e;
    }
    // fld4 number, fld5 text, fld6 date, fld7 Boolean, fld8 integer, fld9 memo
    entries[0].Field.FldName = u"AssetId=0, StyleId"_s; // names in the entries are not used
    RBoxField style;
    style.Field = SystemField(set, u"StyleId"_s);
    style.Value = u""_s;
    RBoxField styleName; // not physical: never written
    styleName.Field = SystemField(set, u"StyleName"_s);
    styleName.Value = u"样式一"_s;
    entries << style << styleName;
    RBoxField key;
    // The key names the record by column and value; its name is checked like any other, as the bad
    // key below shows.
    key.Field.FldName = u"AssetId"_s;
    key.Value = 7;

    // Empty text becomes null in the number, date, Boolean, integer and StyleId columns but stays
    // empty in the text and memo columns; StyleName is skipped because it is not physical.
    ASSERT_TRUE(TBoxFieldSet::InsertValues(u"equipmentsx"_s, entries, key));
    EXPECT_EQ(Count(u"select count(*) from equipmentsx where AssetId=7 and fld4 is null and fld6 is null "
                    u"and fld7 is null and fld8 is null and StyleId is null"_s),
              1);
    EXPECT_EQ(
        Count(u"select count(*) from equipmentsx where AssetId=7 and fld5=:E and fld9=:E"_s, { Param(u"E"_s, u""_s) }),
        1);

    const QDateTime when(QDate(2023, 12, 31), QTime(23, 59, 58));
    // Values line up with the entries by position: the six user fields, then StyleId and
    // StyleName; the text includes quotes that must survive the write.
    const QVariantList values { 12.5, u"它's \"引号\""_s, when, true, 3, u"第一行\r\n第二行"_s, 2, u"样式一"_s };
    for (int i = 0; i < entries.size(); ++i)
        entries[i].Value = values[i];
    ASSERT_TRUE(TBoxFieldSet::UpdateValues(u"equipmentsx"_s, entries, key));
    const QStringList columns { u"fld4"_s, u"fld5"_s, u"fld6"_s, u"fld7"_s, u"fld8"_s, u"fld9"_s, u"StyleId"_s };
    for (int i = 0; i < columns.size(); ++i) {
        SCOPED_TRACE(columns[i].toStdString());
        EXPECT_EQ(Normal(Scalar(u"select %1 from equipmentsx where AssetId=7"_s.arg(columns[i]))), Normal(values[i]));
    }

    key.Value = 8; // no such record
    // UpdateValues returns false when no record matches and when no entry is physical.
    EXPECT_FALSE(TBoxFieldSet::UpdateValues(u"equipmentsx"_s, entries, key));
    EXPECT_FALSE(TBoxFieldSet::UpdateValues(u"equipmentsx"_s, { styleName }, key)); // nothing physical

    RBoxField forged = entries[0]; // a user field passed off as a system field
    forged.Field.IsSystem = true;
    // An entry that claims to be a system field, a table name with extra SQL and a key name with
    // extra SQL all throw; the table still holds only its one row.
    EXPECT_THROW(TBoxFieldSet::UpdateValues(u"equipmentsx"_s, { forged }, key), EZqError);
    EXPECT_THROW(TBoxFieldSet::InsertValues(u"equipmentsx where 1=1"_s, entries, key), EZqError);
    RBoxField badKey = key;
    badKey.Field.FldName = u"AssetId=AssetId or 1"_s;
    EXPECT_THROW(TBoxFieldSet::UpdateValues(u"equipmentsx"_s, entries, badKey), EZqError);
    EXPECT_EQ(Count(u"select count(*) from equipmentsx"_s), 1);
}

TEST_P(FieldsTest, PickItemsRoundTrip)
{
    ASSERT_TRUE(TPickItemSet::LoadAll().isEmpty());
    RPickItems items { { 0, u"颜色"_s, u"红\r\n绿\r\n蓝"_s }, { 0, u"产地"_s, u"上海"_s } };
    ASSERT_TRUE(TPickItemSet::SaveAll(items, {}));
    // SaveAll writes the assigned ids into the caller's list, starting at 1 on the empty table.
    EXPECT_EQ(items[0].Id, 1);
    EXPECT_EQ(items[1].Id, 2);

    auto same = [](const RPickItems &a, const RPickItems &b) {
        if (a.size() != b.size())
            return false;
        for (int i = 0; i < a.size(); ++i)
            if (a[i].Id != b[i].Id || a[i].Label != b[i].Label || a[i].Items != b[i].Items)
                return false;
        return true;
    };
    EXPECT_TRUE(same(TPickItemSet::LoadAll(), items));

    // a field offering the list that goes away offers none afterwards
    TEquiFieldSet set(db);
    set.Open();
    RField colour = UserField(u"颜色"_s, FieldTypes::Text);
    colour.PickId = 1;
    ASSERT_TRUE(set.Save(colour));

    // SaveAll takes the new lists and the lists as last read; a list missing from the new ones is
    // deleted (here Id 1), and the added list gets Id 3.
    RPickItems next { items[1], { 0, u"品牌"_s, QString() } };
    next[0].Items = u"上海\r\n北京"_s;
    ASSERT_TRUE(TPickItemSet::SaveAll(next, items));
    EXPECT_EQ(next[1].Id, 3);
    EXPECT_TRUE(same(TPickItemSet::LoadAll(), next));
    // Deleting a list sets the PickId of the fields that used it to null.
    EXPECT_TRUE(Scalar(u"select PickId from fields where Id=:Id"_s, { Param(u"Id"_s, colour.Id) }).isNull());

    // an entry whose list was never read: nothing changes, no id is handed out
    RPickItems broken { { 0, u"新的项目"_s, QString() }, { 40, u"已删除"_s, QString() } };
    // Id 40 is not among the lists as read, so EStaleRow is raised and the whole save is undone;
    // the new entry's id stays 0.
    EXPECT_THROW(TPickItemSet::SaveAll(broken, next), EStaleRow);
    EXPECT_EQ(broken[0].Id, 0);
    EXPECT_TRUE(same(TPickItemSet::LoadAll(), next));

    RPickItems none;
    // Saving no lists against the previous ones deletes every list.
    ASSERT_TRUE(TPickItemSet::SaveAll(none, next));
    EXPECT_TRUE(TPickItemSet::LoadAll().isEmpty());
    EXPECT_FALSE(db->InTransaction());
}

TEST_P(FieldsTest, DecimalPlacesAndPickOnlyAreStoredWithTheField)
{
    // Decimals are clamped into 0..MaxDecimals on save, and the clamped value is written back into
    // the field; PickOnly is stored as given.
    const struct
    {
        const char *what;
        int decimals;
        bool pickOnly;
        int storedDecimals;
    } cases[] = {
        { "none", 0, false, 0 },
        { "two, pick only", 2, true, 2 },
        { "the most", RField::MaxDecimals, false, RField::MaxDecimals },
        { "too many", RField::MaxDecimals + 5, true, RField::MaxDecimals },
        { "below none", -3, false, 0 },
    };
    TEquiFieldSet set(db);
    set.Open();
    const int box = 101;
    RBoxFields inBox;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        RField f = UserField(QString::fromUtf8(c.what), FieldTypes::Number);
        f.Decimals = c.decimals;
        f.PickOnly = c.pickOnly;
        ASSERT_TRUE(set.Save(f));
        EXPECT_EQ(f.Decimals, c.storedDecimals);
        const TDBParameters id { Param(u"Id"_s, f.Id) };
        EXPECT_EQ(Count(u"select Decimals from fields where Id=:Id"_s, id), c.storedDecimals);
        EXPECT_EQ(Scalar(u"select PickOnly from fields where Id=:Id"_s, id).toBool(), c.pickOnly);
        RBoxField e;
        e.Field = f;
        inBox << e;

        // changing the caption keeps them; changing them stores the new values
        f.FldLabel += u" 改"_s;
        ASSERT_TRUE(set.Save(f));
        EXPECT_EQ(Count(u"select Decimals from fields where Id=:Id"_s, id), c.storedDecimals);
        f.Decimals = 1;
        f.PickOnly = !c.pickOnly;
        ASSERT_TRUE(set.Save(f));
        EXPECT_EQ(Count(u"select Decimals from fields where Id=:Id"_s, id), 1);
        EXPECT_EQ(Scalar(u"select PickOnly from fields where Id=:Id"_s, id).toBool(), !c.pickOnly);
        // The case's values are restored so that the box entries and the reread set match the case
        // again.
        f.Decimals = c.decimals;
        f.PickOnly = c.pickOnly;
        ASSERT_TRUE(set.Save(f));
    }

    // read back by the field set and by the box that holds the fields
    TEquiFieldSet reread(db);
    reread.Open();
    ASSERT_TRUE(TBoxFieldSet::SaveBoxFields(box, inBox));
    // The entries come back in the order they were saved, so index i lines up with cases[i].
    const RBoxFields loaded = TBoxFieldSet::LoadBox(TEquiFieldSet::TableId, box, true);
    ASSERT_EQ(loaded.size(), qsizetype(std::size(cases)));
    for (qsizetype i = 0; i < loaded.size(); ++i) {
        const auto &c = cases[i];
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(reread.DataSet()->Locate(u"Id"_s, inBox[i].Field.Id));
        EXPECT_EQ(reread.AsData().Decimals, c.storedDecimals);
        EXPECT_EQ(reread.AsData().PickOnly, c.pickOnly);
        EXPECT_EQ(loaded[i].Field.Decimals, c.storedDecimals);
        EXPECT_EQ(loaded[i].Field.PickOnly, c.pickOnly);
    }
    // the system fields have neither
    const RField styleId = SystemField(reread, u"StyleId"_s);
    EXPECT_EQ(styleId.Decimals, 0);
    EXPECT_FALSE(styleId.PickOnly);
}

// Instantiates every TEST_P of the fixture through the project's engine macro.
ZQ_INSTANTIATE_ENGINES(FieldsTest);
