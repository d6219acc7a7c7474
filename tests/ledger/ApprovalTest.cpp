/*
 * Tests the transfer, status-change and discard requests and their sets: save, load, seek, delete,
 * approval and revoke through Check, rights, list limits, and races between processes. SetUp logs
 * in as sa and inserts four departments and three items; the third item has Null department,
 * place, operator and status. Transfer and Change save pending requests whose before values are
 * read from the item as it is now. Saved and Check let one test body run for either Kind. Item,
 * Dump, Snapshot and Version read the database back so tests can compare before and after. The
 * race tests start a separate worker executable per workstation and parse what it prints.
 */
#include "changes/DiscardSet.h"
#include "changes/MoveSet.h"
#include "changes/StateSet.h"
#include "data/Errors.h"
#include "data/RecordSet.h"
#include "ledger/CodeRight.h"
#include "proj/Operator.h"
#include "support/TestDb.h"

#include <QDateTime>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The prompt expected when the item no longer holds a request's before values, on approval and on
// revoke alike; the CR-LF and tab are part of the text the prompter records.
const QString OutOfStep = u"\r\n审核失败,无法更新,台账信息与调拨记录不同步\t"_s;
// The prompt expected when anyone other than the recorded approver tries to revoke.
const QString NotApprover = u"\r\n您不是审核人不能进行反审核\t"_s;

// Selects which request type a shared test body saves and checks; only transfers and status
// changes are covered.
enum class Kind { Move, State };

// Gives SCOPED_TRACE a readable label for the Kind.
const char *KindName(Kind kind)
{
    return kind == Kind::Move ? "transfer" : "status change";
}

} // namespace

// Three items: two with a department, place, operator and status, the third
// with none of them (Null, as an import leaves columns it did not map).
class ApprovalTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // Saved before LogIn points the globals at this fixture's operator, so that TearDown can
        // restore them.
        m_savedOperator = CurrentOperator;
        m_savedRight = CurrentCodeRight;
        // sa has no listed rights, yet the tests expect it to save, approve and delete, and its
        // name to appear as the approver.
        LogIn(u"sa"_s, u"系统管理员"_s);
        // Departments 01 to 04 are all top level, with PrtId 0. Department 4 is where every
        // transfer goes, and department 02 is the one the limit cases use.
        for (int id = 1; id <= 4; ++id)
            db->ExecSql(
                u"insert into department(Id, Code, Name, SlfId, PrtId) values (:Id, :Code, :Name, :Id, 0)"_s,
                { Param(u"Id"_s, id), Param(u"Code"_s, u"0%1"_s.arg(id)), Param(u"Name"_s, u"部门%1"_s.arg(id)) });
        // Items 1 and 2 sit in the department with their own key, have place 厂房N and operator
        // 操作员N, and have status 1.
        for (int id = 1; id <= 2; ++id)
            db->ExecSql(u"insert into equipments(Id, Code, EqiName, UseDeptId, Fixplace, Functionary, StatusId) "
                        u"values (:Id, :Code, :EqiName, :Dept, :Fixplace, :Functionary, 1)"_s,
                        { Param(u"Id"_s, id), Param(u"Code"_s, u"JX-00%1"_s.arg(id)),
                          Param(u"EqiName"_s, u"车床%1"_s.arg(id)), Param(u"Dept"_s, id),
                          Param(u"Fixplace"_s, u"厂房%1"_s.arg(id)), Param(u"Functionary"_s, u"操作员%1"_s.arg(id)) });
        // Only the code and name are given, so the department, place, operator and status of item
        // 3 stay Null.
        db->ExecSql(u"insert into equipments(Id, Code, EqiName) values (3, 'DR-003', '导入设备')"_s);
    }
    void TearDown() override
    {
        // CurrentOperator may point at the member op, which dies with the fixture, so the saved
        // pointers go back before the base TearDown.
        CurrentOperator = m_savedOperator;
        CurrentCodeRight = m_savedRight;
        DbTest::TearDown();
    }

    void LogIn(const QString &loginId, const QString &name, const QList<int> &rights = {})
    {
        // Resets op, so rights from a previous LogIn never carry over.
        op = TOperator();
        op.LoginId = loginId;
        op.Name = name;
        // RightsText turns the list of right numbers into the operator's rights text; an empty
        // list gives an operator without rights.
        op.Rights = RightsText(rights);
        CurrentOperator = &op;
    }

    // A pending transfer of the item from its values now to department 4,
    // the given place and operator.
    TMoveData Transfer(int asset, const QString &place)
    {
        // The before values come from the item as it is now, so that approving the request right
        // away applies it.
        const TItem item = Item(asset);
        TMoveData m;
        m.AssetId = asset;
        m.MoveDate = QDateTime(QDate(2024, 5, 1), QTime());
        // A Null department stays Null here, which the empty-columns test relies on for item 3.
        m.UseDeptId1 = item.dept;
        m.Fixplace1 = item.place.toString();
        m.Functionary1 = item.functionary.toString();
        m.UseDeptId2 = 4;
        m.Fixplace2 = place;
        m.Functionary2 = u"接收人"_s;
        m.Billman = op.Name;
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(TMoveSet::SaveData(m));
        return m;
    }
    // A pending status change of the item from its status now to status.
    TStateData Change(int asset, int status)
    {
        TStateData s;
        s.AssetId = asset;
        // A Null status converts to 0, so for item 3 the request starts from status 0.
        s.StateId1 = Item(asset).status.toInt();
        s.StateId2 = status;
        s.Billman = op.Name;
        EXPECT_TRUE(TStateSet::SaveData(s));
        return s;
    }
    // Keeps the request in the member move or state, so the returned base pointer stays valid
    // after the call; a status change always goes to status 2.
    TRequestData *Saved(Kind kind, int asset)
    {
        if (kind == Kind::Move) {
            move = Transfer(asset, u"新厂房"_s);
            return &move;
        }
        state = Change(asset, 2);
        return &state;
    }
    bool Check(Kind kind, TRequestData &d)
    {
        // The downcast is sound only when kind is the same one that Saved used to create the
        // request.
        return kind == Kind::Move ? TMove::Check(static_cast<TMoveData &>(d))
                                  : TState::Check(static_cast<TStateData &>(d));
    }

    struct TItem
    {
        // Raw QVariants, so that callers can tell a Null column from 0 or an empty text.
        QVariant dept, place, functionary, status;
    };
    TItem Item(int id)
    {
        // Each call opens a new record set, so it reads the row as stored at that moment.
        TRecordSet set;
        set.OpenSql(u"select UseDeptId, Fixplace, Functionary, StatusId from equipments where Id=:Id"_s,
                    { Param(u"Id"_s, id) });
        const TDataSet *ds = set.DataSet();
        return { ds->Field(0)->Value(), ds->Field(1)->Value(), ds->Field(2)->Value(), ds->Field(3)->Value() };
    }
    // Every row of the table, as text, in key order.
    QString Dump(const QString &table)
    {
        TRecordSet set;
        // Sorted by key so that two dumps compare equal whatever order the engine returns rows in.
        set.OpenSql(u"select * from %1 order by Id"_s.arg(table));
        const TDataSet *ds = set.DataSet();
        QStringList rows;
        for (int r = 0; r < ds->RecordCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < ds->FieldCount(); ++c) {
                const QVariant v = ds->CellValue(r, c);
                // Null is written as <null> so that it differs from an empty text in the
                // comparison.
                cells << (v.isNull() ? u"<null>"_s : v.toString());
            }
            rows << cells.join(u'|');
        }
        return rows.join(u'\n');
    }
    // The item table plus both request tables; a refused approval or revoke must leave all of it
    // unchanged.
    QString Snapshot() { return Dump(u"equipments"_s) + u"\n--\n"_s + Dump(u"moves"_s) + Dump(u"states"_s); }
    // The version the row of the table with the key holds now (0 when gone).
    int Version(const QString &table, int id = 1)
    {
        // A missing row makes the scalar Null, and toInt turns it into 0.
        return Scalar(u"select RowVer from %1 where Id=:Id"_s.arg(table), { Param(u"Id"_s, id) }).toInt();
    }

    TOperator op;
    // Members, so that Saved can return pointers to them.
    TMoveData move;
    TStateData state;

private:
    TOperator *m_savedOperator = nullptr;
    TCodeRightData *m_savedRight = nullptr;
};

TEST_P(ApprovalTest, SavesLoadsSeeksAndDeletesEachKind)
{
    // An empty table gives key 1, the next save 2; the stamp stays empty.
    TMoveData m = Transfer(1, u"新厂房"_s);
    // The second transfer gets key 2 and each other table starts again at 1, so every table
    // numbers on its own.
    EXPECT_EQ(m.Id, 1);
    EXPECT_EQ(Transfer(2, u"二号"_s).Id, 2);
    TStateData s = Change(1, 3);
    EXPECT_EQ(s.Id, 1);
    TDiscardData d;
    d.AssetId = 2;
    d.DisKind = u"变卖"_s;
    d.DisCost = 12.5;
    ASSERT_TRUE(TDiscardSet::SaveData(d));
    EXPECT_EQ(d.Id, 1);

    TMoveData loaded;
    ASSERT_TRUE(TMoveSet::LoadData(1, loaded));
    EXPECT_EQ(loaded.AssetCode, u"JX-001"_s);
    EXPECT_EQ(loaded.UseDeptName1, u"部门1"_s);
    EXPECT_EQ(loaded.UseDeptName2, u"部门4"_s);
    EXPECT_EQ(loaded.Fixplace2, u"新厂房"_s);
    EXPECT_TRUE(loaded.CheckTime.isNull());
    TStateData loadedState;
    ASSERT_TRUE(TStateSet::LoadData(1, loadedState));
    EXPECT_EQ(loadedState.StateId1, 1);
    EXPECT_EQ(loadedState.StateId2, 3);
    TDiscardData loadedDiscard;
    ASSERT_TRUE(TDiscardSet::LoadData(1, loadedDiscard));
    EXPECT_EQ(loadedDiscard.DisKind, u"变卖"_s);
    EXPECT_DOUBLE_EQ(loadedDiscard.DisCost.toDouble(), 12.5);
    // A key that is not found returns false and resets the data to Id 0.
    EXPECT_FALSE(TMoveSet::LoadData(9, loaded));
    EXPECT_EQ(loaded.Id, 0);

    // An update keeps the key, never writes the stamp and moves the version.
    db->ExecSql(u"update moves set Checkman='某人' where Id=1"_s);
    // Reloaded so that the data carries the stamp set in the table and the current RowVer.
    ASSERT_TRUE(TMoveSet::LoadData(1, m));
    const int version = m.RowVer;
    m.Fixplace2 = u"改过的厂房"_s;
    ASSERT_TRUE(TMoveSet::SaveData(m));
    EXPECT_EQ(m.Id, 1);
    // Each save raises RowVer by exactly one, both in the data and in the row.
    EXPECT_EQ(m.RowVer, version + 1);
    EXPECT_EQ(Scalar(u"select RowVer from moves where Id=1"_s).toInt(), version + 1);
    EXPECT_EQ(Scalar(u"select Fixplace2 from moves where Id=1"_s).toString(), u"改过的厂房"_s);
    EXPECT_EQ(Scalar(u"select Checkman from moves where Id=1"_s).toString(), u"某人"_s);

    // Each entry gives a start key, a direction and the key expected. Going past the last key
    // still returns true, with the key set to 0.
    const struct
    {
        int from, direction, found;
    } seeks[] = { { 0, TMoveSet::SeekFirst, 1 },
                  { 2, TMoveSet::SeekPrior, 1 },
                  { 1, TMoveSet::SeekNext, 2 },
                  { 2, TMoveSet::SeekNext, 0 },
                  { 0, TMoveSet::SeekLast, 2 } };
    for (const auto &c : seeks) {
        int id = c.from;
        EXPECT_TRUE(TMoveSet::SeekId(id, c.direction));
        EXPECT_EQ(id, c.found) << "from " << c.from << " direction " << c.direction;
    }

    // Deleting requests must leave the item rows exactly as they were.
    const QString items = Dump(u"equipments"_s);
    // Transfer 2 is still pending; the call passes 0 as the version and is expected to succeed,
    // and the repeat finds nothing.
    EXPECT_TRUE(TMoveSet::DeleteData(2, 0));
    EXPECT_FALSE(TMoveSet::DeleteData(2, 0));
    EXPECT_TRUE(TStateSet::DeleteData(1, s.RowVer));
    EXPECT_TRUE(TDiscardSet::DeleteData(1, d.RowVer));
    EXPECT_EQ(Dump(u"equipments"_s), items);
    EXPECT_EQ(Scalar(u"select count(*) from moves"_s).toInt(), 1);
}

TEST_P(ApprovalTest, SaveRefusesRequestWithoutItsTarget)
{
    TMoveData m;
    m.AssetId = 1;
    m.UseDeptId1 = 1;
    // A Null target and a target of 0 both count as no target department.
    for (const QVariant &none : { QVariant(), QVariant(0) }) {
        m.UseDeptId2 = none;
        // Cleared each round, so LastText can only come from this round's Save.
        prompter->ClearEntries();
        EXPECT_FALSE(TMove::Save(m));
        EXPECT_EQ(prompter->LastText(), u"\r\n请选择调入部门.\t"_s);
        // SaveData refuses the incomplete request by returning false.
        EXPECT_FALSE(TMoveSet::SaveData(m));
    }
    TStateData s;
    s.AssetId = 1;
    s.StateId1 = 1;
    EXPECT_FALSE(TState::Save(s));
    EXPECT_EQ(prompter->LastText(), u"\r\n请选择现状态.\t"_s);
    EXPECT_FALSE(TStateSet::SaveData(s));
    // Neither refusal inserted a row.
    EXPECT_EQ(Scalar(u"select count(*) from moves"_s).toInt(), 0);
    EXPECT_EQ(Scalar(u"select count(*) from states"_s).toInt(), 0);
}

TEST_P(ApprovalTest, ApproveAppliesAndRevokeRestores)
{
    TMoveData m = Transfer(1, u"新厂房"_s);
    // The first Check on a pending request approves it: the stamp is set and the item takes the
    // after values.
    ASSERT_TRUE(TMove::Check(m));
    EXPECT_EQ(m.Checkman, u"系统管理员"_s);
    EXPECT_FALSE(m.CheckTime.isNull());
    TItem item = Item(1);
    EXPECT_EQ(item.dept.toInt(), 4);
    EXPECT_EQ(item.place.toString(), u"新厂房"_s);
    EXPECT_EQ(item.functionary.toString(), u"接收人"_s);
    EXPECT_EQ(Scalar(u"select Checkman from moves where Id=1"_s).toString(), u"系统管理员"_s);
    EXPECT_FALSE(Scalar(u"select CheckTime from moves where Id=1"_s).isNull());

    // A second Check by the same operator revokes: the stamp is cleared and the item gets back the
    // before values.
    ASSERT_TRUE(TMove::Check(m));
    EXPECT_TRUE(m.CheckTime.isNull());
    item = Item(1);
    EXPECT_EQ(item.dept.toInt(), 1);
    EXPECT_EQ(item.place.toString(), u"厂房1"_s);
    EXPECT_EQ(item.functionary.toString(), u"操作员1"_s);
    EXPECT_TRUE(Scalar(u"select CheckTime from moves where Id=1"_s).isNull());

    TStateData s = Change(2, 5);
    ASSERT_TRUE(TState::Check(s));
    EXPECT_EQ(Item(2).status.toInt(), 5);
    ASSERT_TRUE(TState::Check(s));
    EXPECT_EQ(Item(2).status.toInt(), 1);
    // Neither approval nor revoke showed any prompt.
    EXPECT_TRUE(prompter->Texts().isEmpty()) << prompter->Texts().join(u'|').toStdString();
}

// The item no longer holds what the request expects: another approved
// request moved it, someone edited it, or it was deleted. The approval fails
// with the message and neither table changes.
TEST_P(ApprovalTest, ApprovalFailsWhenItemChangedMeanwhile)
{
    // The three ways the item can stop matching the late request before that request is approved.
    enum class Meanwhile { OtherApproved, Edited, Deleted };
    for (Kind kind : { Kind::Move, Kind::State }) {
        for (Meanwhile what : { Meanwhile::OtherApproved, Meanwhile::Edited, Meanwhile::Deleted }) {
            SCOPED_TRACE(testing::Message() << KindName(kind) << " case " << int(what));
            // Each round clears both request tables and resets item 2, because an earlier round
            // may have moved, edited or deleted it.
            db->ExecSql(u"delete from moves"_s);
            db->ExecSql(u"delete from states"_s);
            db->ExecSql(u"update equipments set UseDeptId=2, Fixplace='厂房2', Functionary='操作员2', StatusId=1 "
                        u"where Id=2"_s);
            // The late request is saved while the item still matches it; the change in between
            // comes afterwards.
            TRequestData *late = Saved(kind, 2);
            switch (what) {
            case Meanwhile::OtherApproved: {
                // Both other requests are saved, but only the one of this kind is approved; the
                // other stays pending and is part of the snapshot.
                TMoveData otherMove = Transfer(2, u"先到的厂房"_s);
                TStateData otherState = Change(2, 3);
                ASSERT_TRUE(kind == Kind::Move ? TMove::Check(otherMove) : TState::Check(otherState));
                break;
            }
            case Meanwhile::Edited:
                // Edits a column that this kind checks: the operator for a transfer, the status
                // for a status change.
                db->ExecSql(kind == Kind::Move ? u"update equipments set Functionary='别人' where Id=2"_s
                                               : u"update equipments set StatusId=4 where Id=2"_s);
                break;
            case Meanwhile::Deleted:
                db->ExecSql(u"delete from equipments where Id=2"_s);
                break;
            }
            // Taken after the change in between, so it captures what the refused approval must
            // leave alone.
            const QString before = Snapshot();
            prompter->ClearEntries();
            EXPECT_FALSE(Check(kind, *late));
            EXPECT_EQ(prompter->LastText(), OutOfStep);
            EXPECT_EQ(Snapshot(), before);
            // the record is left as it was shown
            EXPECT_TRUE(late->CheckTime.isNull());
            EXPECT_TRUE(late->Checkman.isEmpty());
            // Puts item 2 back so that the next round's reset update has a row to change.
            if (what == Meanwhile::Deleted)
                db->ExecSql(u"insert into equipments(Id, Code) values (2, 'JX-002')"_s);
        }
    }
}

TEST_P(ApprovalTest, RevokeRestoresOnlyWhileNewValuesHold)
{
    for (Kind kind : { Kind::Move, Kind::State }) {
        SCOPED_TRACE(KindName(kind));
        TRequestData *d = Saved(kind, 1);
        ASSERT_TRUE(Check(kind, *d));
        // Changes a value that the approval wrote, so the item no longer holds the request's after
        // values.
        db->ExecSql(kind == Kind::Move ? u"update equipments set Fixplace='又搬了' where Id=1"_s
                                       : u"update equipments set StatusId=4 where Id=1"_s);
        const QString before = Snapshot();
        const QString approver = d->Checkman;
        prompter->ClearEntries();
        EXPECT_FALSE(Check(kind, *d));
        EXPECT_EQ(prompter->LastText(), OutOfStep);
        EXPECT_EQ(Snapshot(), before);
        // A refused revoke leaves the approver and the stamp in the data as they were.
        EXPECT_EQ(d->Checkman, approver);
        EXPECT_FALSE(d->CheckTime.isNull());
    }
}

// An item without department, place, operator or status can be changed: an
// empty value before the change matches the item's empty column.
TEST_P(ApprovalTest, EmptyColumnsMatchAsEqual)
{
    TMoveData m = Transfer(3, u"新厂房"_s);
    // Item 3 has a Null department, so the transfer's before department is Null as well.
    EXPECT_TRUE(m.UseDeptId1.isNull());
    ASSERT_TRUE(TMove::Check(m));
    EXPECT_EQ(Item(3).dept.toInt(), 4);
    EXPECT_EQ(Item(3).place.toString(), u"新厂房"_s);
    // The revoke puts Null back into the department; the place may come back Null or empty, since
    // both read as empty text.
    ASSERT_TRUE(TMove::Check(m));
    EXPECT_TRUE(Item(3).dept.isNull());
    EXPECT_TRUE(Item(3).place.toString().isEmpty());

    // a status of 0 stands for none and matches the item's Null
    TStateData s;
    s.AssetId = 3;
    s.StateId1 = 0;
    s.StateId2 = 2;
    // Saved directly instead of through Change, so that before status 0 is set explicitly.
    ASSERT_TRUE(TStateSet::SaveData(s));
    ASSERT_TRUE(TState::Check(s));
    EXPECT_EQ(Item(3).status.toInt(), 2);
    ASSERT_TRUE(TState::Check(s));
    EXPECT_TRUE(Item(3).status.isNull());
}

// Only the approver revokes; "sa" is no exception. Nothing is written for
// anyone else.
TEST_P(ApprovalTest, OnlyTheApproverRevokes)
{
    // zhang, who holds all three check rights, approves one transfer and one discard.
    LogIn(u"zhang"_s, u"张三"_s, { Rights::MoveCheck, Rights::StateCheck, Rights::DiscardCheck });
    TMoveData m = Transfer(1, u"新厂房"_s);
    ASSERT_TRUE(TMove::Check(m));
    TDiscardData d;
    d.AssetId = 2;
    ASSERT_TRUE(TDiscardSet::SaveData(d));
    ASSERT_TRUE(TDiscard::Check(d));

    // sa and li both hold the check rights and are still refused with NotApprover.
    for (const auto &[login, name] : { std::pair(u"sa"_s, u"系统管理员"_s), std::pair(u"li"_s, u"李四"_s) }) {
        SCOPED_TRACE(login.toStdString());
        LogIn(login, name, { Rights::MoveCheck, Rights::DiscardCheck });
        const QString before = Snapshot() + Dump(u"discards"_s);
        prompter->ClearEntries();
        // Copies, so that m and d keep zhang's stamp for the revoke at the end.
        TMoveData mm = m;
        TDiscardData dd = d;
        EXPECT_FALSE(TMove::Check(mm));
        EXPECT_EQ(prompter->LastText(), NotApprover);
        EXPECT_FALSE(TDiscard::Check(dd));
        EXPECT_EQ(prompter->LastText(), NotApprover);
        EXPECT_EQ(Snapshot() + Dump(u"discards"_s), before);
        EXPECT_EQ(mm.Checkman, u"张三"_s);
    }
    // without the right nothing happens at all
    LogIn(u"wang"_s, u"王五"_s);
    // An operator without the check right is stopped with EAbort before any approver test.
    EXPECT_THROW(TMove::Check(m), EAbort);

    LogIn(u"zhang"_s, u"张三"_s, { Rights::MoveCheck, Rights::DiscardCheck });
    // zhang revokes both, and item 1 returns to department 1.
    EXPECT_TRUE(TMove::Check(m));
    EXPECT_TRUE(TDiscard::Check(d));
    EXPECT_EQ(Item(1).dept.toInt(), 1);
}

// Each operation of the business classes checks its own right first: without
// it the message names the right and nothing is written. A delete asks first.
TEST_P(ApprovalTest, OperationsCheckTheirRightAndDeleteAsks)
{
    TMoveData m = Transfer(1, u"新厂房"_s);
    TStateData s = Change(1, 2);
    TDiscardData d;
    d.AssetId = 1;
    ASSERT_TRUE(TDiscardSet::SaveData(d));
    // Each operation paired with the right it needs. The delete cases are reused below by index
    // (1, 4 and 7), so the order matters.
    const struct
    {
        const char *name;
        int right;
        std::function<bool()> run;
    } cases[] = {
        { "save transfer", Rights::MoveEdit, [&] { return TMove::Save(m); } },
        { "delete transfer", Rights::MoveEdit, [&] { return TMove::Delete(m); } },
        { "approve transfer", Rights::MoveCheck, [&] { return TMove::Check(m); } },
        { "save status change", Rights::StateEdit, [&] { return TState::Save(s); } },
        { "delete status change", Rights::StateEdit, [&] { return TState::Delete(s); } },
        { "approve status change", Rights::StateCheck, [&] { return TState::Check(s); } },
        { "save discard", Rights::DiscardEdit, [&] { return TDiscard::Save(d); } },
        { "delete discard", Rights::DiscardEdit, [&] { return TDiscard::Delete(d); } },
        { "approve discard", Rights::DiscardCheck, [&] { return TDiscard::Check(d); } },
    };
    const QString before = Snapshot() + Dump(u"discards"_s);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // wang holds only view rights, so every operation throws EAbort and the single prompt
        // carries that case's right number.
        LogIn(u"wang"_s, u"王五"_s, { Rights::MoveView, Rights::StateView, Rights::DiscardView });
        prompter->ClearEntries();
        EXPECT_THROW(c.run(), EAbort);
        EXPECT_EQ(prompter->Texts(),
                  QStringList { u"\r\n对不起,您没有该功能的操作权限,请与管理员联系(%1).\t"_s.arg(c.right) });
        // Nothing in the three request tables or the items changed after any refusal.
        EXPECT_EQ(Snapshot() + Dump(u"discards"_s), before);
    }

    LogIn(u"wang"_s, u"王五"_s, { Rights::MoveEdit, Rights::StateEdit, Rights::DiscardEdit });
    // Takes the three delete cases by their index in cases.
    for (const auto &[remove, table] : { std::pair(cases[1].run, u"moves"_s), std::pair(cases[4].run, u"states"_s),
                                         std::pair(cases[7].run, u"discards"_s) }) {
        SCOPED_TRACE(table.toStdString());
        prompter->ClearEntries();
        // Answering "no" to the confirmation leaves the row, and Delete returns false.
        prompter->QueueOk(false);
        EXPECT_FALSE(remove());
        EXPECT_EQ(prompter->Texts(), QStringList { u"\r\n确定要删除记录吗?\t"_s });
        EXPECT_EQ(Scalar(u"select count(*) from %1"_s.arg(table)).toInt(), 1);
        prompter->QueueOk(true);
        EXPECT_TRUE(remove());
        EXPECT_EQ(Scalar(u"select count(*) from %1"_s.arg(table)).toInt(), 0);
    }
}

TEST_P(ApprovalTest, DiscardApprovalStampsOnly)
{
    TDiscardData d;
    d.AssetId = 1;
    d.DisReason = u"老化"_s;
    ASSERT_TRUE(TDiscardSet::SaveData(d));
    const QString items = Dump(u"equipments"_s);
    // Approving a discard only stamps the request; the item rows stay the same.
    ASSERT_TRUE(TDiscard::Check(d));
    EXPECT_EQ(Scalar(u"select Checkman from discards where Id=1"_s).toString(), u"系统管理员"_s);
    EXPECT_EQ(Dump(u"equipments"_s), items);
    // approved meanwhile at another workstation: not stamped twice
    TDiscardData stale;
    // A copy with its stamp cleared looks pending, but the stored row is already approved, so
    // Check refuses it instead of stamping a second time.
    ASSERT_TRUE(TDiscardSet::LoadData(1, stale));
    stale.CheckTime = QVariant();
    stale.Checkman.clear();
    EXPECT_FALSE(TDiscard::Check(stale));
    // d still holds sa's stamp, so this Check revokes it, and the item rows are still untouched.
    ASSERT_TRUE(TDiscard::Check(d));
    EXPECT_TRUE(Scalar(u"select CheckTime from discards where Id=1"_s).isNull());
    EXPECT_EQ(Dump(u"equipments"_s), items);

    int found = 0;
    // Finds the discard of item 1; item 2 has none.
    EXPECT_TRUE(TDiscardSet::FindByAsset(1, found));
    EXPECT_EQ(found, 1);
    EXPECT_FALSE(TDiscardSet::FindByAsset(2, found));
    TDiscardData second;
    second.AssetId = 1;
    ASSERT_TRUE(TDiscardSet::SaveData(second));
    // Once item 1 has two discards, FindByAsset is expected to return false.
    EXPECT_FALSE(TDiscardSet::FindByAsset(1, found));
}

// Workstations approve, at the same moment, different requests that all
// start from the item's present values: exactly one of them wins.
TEST_P(ApprovalTest, ConflictingApprovalsAtOnceExactlyOneWins)
{
    for (Kind kind : { Kind::Move, Kind::State }) {
        SCOPED_TRACE(KindName(kind));
        QList<int> ids;
        // Four requests on item 2, all from its present values; each has a different place (厂房-0
        // to 厂房-3) or status (2 to 5).
        for (int i = 0; i < 4; ++i)
            ids << (kind == Kind::Move ? Transfer(2, u"厂房-%1"_s.arg(i)).Id : Change(2, 2 + i).Id);
        const QString kindArg = kind == Kind::Move ? u"move"_s : u"state"_s;
        std::vector<std::unique_ptr<QProcess>> running;
        for (int id : ids) {
            auto p = std::make_unique<QProcess>();
            // CHENGHENG_APPROVE_WORKER is the worker's path; it gets the connection string, the
            // command, the kind and the request key. All four are started before any is waited on,
            // so their approvals overlap.
            p->start(QString::fromUtf8(CHENGHENG_APPROVE_WORKER),
                     { test->ConnectionString(), u"approve"_s, kindArg, QString::number(id) });
            running.push_back(std::move(p));
        }
        int applied = 0, refused = 0;
        for (auto &p : running) {
            // Allows each worker two minutes.
            ASSERT_TRUE(p->waitForFinished(120000));
            const QString out = QString::fromUtf8(p->readAllStandardOutput()).trimmed();
            EXPECT_EQ(p->exitCode(), 0) << out.toStdString();
            // Each worker's output must end in " applied" or " refused".
            applied += out.endsWith(u" applied"_s);
            refused += out.endsWith(u" refused"_s);
        }
        EXPECT_EQ(applied, 1);
        EXPECT_EQ(refused, 3);
        const QString table = kind == Kind::Move ? u"moves"_s : u"states"_s;
        EXPECT_EQ(Scalar(u"select count(*) from %1 where CheckTime is not null"_s.arg(table)).toInt(), 1);
        // the item holds the winner's values
        const int winner = Scalar(u"select Id from %1 where CheckTime is not null"_s.arg(table)).toInt();
        if (kind == Kind::Move)
            EXPECT_EQ(Item(2).place.toString(), u"厂房-%1"_s.arg(ids.indexOf(winner)));
        else
            EXPECT_EQ(Item(2).status.toInt(), 2 + ids.indexOf(winner));
    }
}

// Several workstations, each a process with its own connection, write and
// approve transfers and status changes of the same items at the same time.
// No request may be applied to an item that no longer held its values before
// the change: the approved requests of an item form one unbroken chain from
// its first values to its values now.
TEST_P(ApprovalTest, RacingWorkstationsApplyOnlyCurrentRequests)
{
    // Four workers, six rounds each, on items 1, 2 and 3.
    const int workers = 4, rounds = 6;
    std::vector<std::unique_ptr<QProcess>> running;
    for (int w = 1; w <= workers; ++w) {
        auto p = std::make_unique<QProcess>();
        p->start(QString::fromUtf8(CHENGHENG_APPROVE_WORKER),
                 { test->ConnectionString(), QString::number(w), QString::number(rounds), u"1"_s, u"2"_s, u"3"_s });
        running.push_back(std::move(p));
    }
    // kind -> ids the workstations reported; kind -> ids they applied
    QMap<QString, QList<int>> written;
    QMap<QString, QSet<int>> applied;
    int refused = 0;
    for (auto &p : running) {
        ASSERT_TRUE(p->waitForFinished(300000));
        const QString out = QString::fromUtf8(p->readAllStandardOutput());
        EXPECT_EQ(p->exitCode(), 0) << out.toStdString() << p->readAllStandardError().toStdString();
        // Each output line has four fields: the kind, the request key, a third field, and the
        // outcome.
        for (const QString &line : out.split(u'\n', Qt::SkipEmptyParts)) {
            const QStringList f = line.split(u' ');
            ASSERT_EQ(f.size(), 4) << line.toStdString();
            written[f[0]] << f[1].toInt();
            if (f[3] == u"applied")
                applied[f[0]] << f[1].toInt();
            else
                ++refused;
        }
    }
    // 4 × 6 × 3 / 2 = 36 requests of each kind, so workers and rounds must together write equal
    // numbers of transfers and status changes.
    const int perKind = workers * rounds * 3 / 2;
    for (const QString &kind : { u"move"_s, u"state"_s }) {
        SCOPED_TRACE(kind.toStdString());
        const QList<int> ids = written.value(kind);
        EXPECT_EQ(ids.size(), perKind);
        // Duplicate keys would make the set smaller than the list.
        EXPECT_EQ(QSet<int>(ids.begin(), ids.end()).size(), perKind) << "a key was handed out twice";
    }
    // At least one refusal shows that the workers actually raced.
    EXPECT_GT(refused, 0) << "the workstations never got in each other's way";

    // The chain of each item: start from its first values, follow the one
    // approved request whose values before are the values so far.
    const QString first[3][4] = { { u"1"_s, u"厂房1"_s, u"操作员1"_s, u"1"_s },
                                  { u"2"_s, u"厂房2"_s, u"操作员2"_s, u"1"_s },
                                  { u"0"_s, {}, {}, u"0"_s } };
    // Null reads as empty, so a Null place matches an empty one.
    auto text = [](const QVariant &v) { return v.isNull() ? QString() : v.toString(); };
    // Null reads as 0, so a Null department or status matches the value 0, as the approval treats
    // them.
    auto key = [](const QVariant &v) { return QString::number(v.isNull() ? 0 : v.toInt()); };
    for (int asset = 1; asset <= 3; ++asset) {
        SCOPED_TRACE(asset);
        struct TStep
        {
            int id;
            QString before, after;
        };
        QList<TStep> moves, states;
        TRecordSet set;
        // Each approved transfer of the item becomes a step, written as "dept|place|operator", for
        // example "1|厂房1|操作员1" to "4|厂房-…|接收人".
        set.OpenSql(u"select Id, UseDeptId1, Fixplace1, Functionary1, UseDeptId2, Fixplace2, Functionary2 from "
                    u"moves where AssetId=:A and CheckTime is not null"_s,
                    { Param(u"A"_s, asset) });
        const TDataSet *ds = set.DataSet();
        for (int r = 0; r < ds->RecordCount(); ++r)
            moves << TStep {
                ds->CellValue(r, 0).toInt(),
                QStringList { key(ds->CellValue(r, 1)), text(ds->CellValue(r, 2)), text(ds->CellValue(r, 3)) }.join(
                    u'|'),
                QStringList { key(ds->CellValue(r, 4)), text(ds->CellValue(r, 5)), text(ds->CellValue(r, 6)) }.join(
                    u'|')
            };
        set.OpenSql(u"select Id, StateId1, StateId2 from states where AssetId=:A and CheckTime is not null"_s,
                    { Param(u"A"_s, asset) });
        for (int r = 0; r < ds->RecordCount(); ++r)
            states << TStep { ds->CellValue(r, 0).toInt(), key(ds->CellValue(r, 1)), key(ds->CellValue(r, 2)) };
        const TItem now = Item(asset);
        const QString f0 = QStringList { first[asset - 1][0], first[asset - 1][1], first[asset - 1][2] }.join(u'|');
        const QString n0 = QStringList { key(now.dept), text(now.place), text(now.functionary) }.join(u'|');
        // Both chains, transfers and status changes, are checked by the same loop.
        for (const auto &[steps, start, end, kind] :
             { std::tuple(moves, f0, n0, u"move"_s),
               std::tuple(states, first[asset - 1][3], key(now.status), u"state"_s) }) {
            SCOPED_TRACE(kind.toStdString());
            // Every item is expected to have at least one approved request of each kind.
            EXPECT_FALSE(steps.isEmpty());
            QString at = start;
            QSet<int> followed;
            // Follows the one unfollowed step that starts from the current values. The followed
            // set stops the walk from taking the same step twice when the values return to an
            // earlier state.
            for (;;) {
                QList<TStep> next;
                for (const TStep &s : steps)
                    if (s.before == at && !followed.contains(s.id))
                        next << s;
                // Two approved requests starting from the same values would mean one of them was
                // applied to values that no longer held.
                ASSERT_LE(next.size(), 1) << "two approved requests from the same values " << at.toStdString();
                if (next.isEmpty())
                    break;
                followed << next[0].id;
                at = next[0].after;
            }
            // Any approved step left off the chain was applied to values the item no longer held.
            EXPECT_EQ(followed.size(), steps.size()) << "an approved request was applied to stale values";
            EXPECT_EQ(at, end) << "the item does not hold the last approved request's values";
            for (const TStep &s : steps)
                EXPECT_TRUE(applied.value(kind).contains(s.id)) << s.id;
        }
    }
    int approved = 0;
    for (const QSet<int> &ids : applied)
        approved += ids.size();
    // The number of stamped rows equals the number of distinct keys the workers reported as
    // applied.
    EXPECT_EQ(Scalar(u"select count(*) from moves where CheckTime is not null"_s).toInt()
                  + Scalar(u"select count(*) from states where CheckTime is not null"_s).toInt(),
              approved);
}

ZQ_INSTANTIATE_ENGINES(ApprovalTest);

namespace {

// The items of a change list's rows, in order of the items.
QList<int> ListedAssets(TChangeSet &set)
{
    // The item keys are sorted, so cases compare independently of the order each set lists its
    // rows in.
    QList<int> ids;
    set.Open();
    TDataSet *ds = set.DataSet();
    for (ds->First(); !ds->Eof(); ds->Next())
        ids << set.AssetIdFld->AsInteger();
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace

// One request of each kind for each item; the operator's limits narrow the
// three lists alike, and the model reads masked in the lists and in a loaded
// request, which loads whatever its item.
TEST_P(ApprovalTest, RequestListsKeepToTheOperatorsLimits)
{
    // A part number on every item, so that masking is visible.
    db->ExecSql(u"update equipments set PartNo='C6140'"_s);
    for (int asset = 1; asset <= 3; ++asset) {
        Transfer(asset, u"新厂房"_s);
        TStateData s;
        s.AssetId = asset;
        // Saved without StateId1, because only the list and masking are tested here.
        s.StateId2 = 2;
        ASSERT_TRUE(TStateSet::SaveData(s));
        TDiscardData d;
        d.AssetId = asset;
        ASSERT_TRUE(TDiscardSet::SaveData(d));
    }

    const TCodeRightData open = UnrestrictedCodeRight(u"op"_s);
    TCodeRightData prefix = open;
    prefix.Prefix = u"JX"_s;
    // The _ would match JX-001 if the prefix were used as a pattern; the expected empty result
    // shows it is taken literally.
    TCodeRightData wildPrefix = open;
    wildPrefix.Prefix = u"_X"_s;
    TCodeRightData dept = open;
    TDeptData dept02;
    dept02.Id = 2;
    dept02.Code = u"02"_s;
    dept.Depts = { dept02 };
    // Department 02 together with prefix DR. Item 3 has code DR-003 but no department, and item 2
    // does not start with DR, so the case is expected to list nothing.
    TCodeRightData both = dept;
    both.Prefix = u"DR"_s;
    const struct
    {
        const char *name;
        TCodeRightData right;
        QList<int> expected;
    } cases[] = {
        { "unrestricted", open, { 1, 2, 3 } },          { "code prefix", prefix, { 1, 2 } },
        { "prefix taken literally", wildPrefix, {} },   { "department", dept, { 2 } },
        { "prefix and department together", both, {} },
    };
    for (const auto &c : cases) {
        TMoveSet moves;
        TStateSet states;
        TDiscardSet discards;
        // The three request sets are used through their common base and must apply the same
        // limits.
        for (TChangeSet *set : std::initializer_list<TChangeSet *> { &moves, &states, &discards }) {
            SCOPED_TRACE(set->Table().Name.toStdString());
            set->SetCodeRight(c.right);
            EXPECT_EQ(ListedAssets(*set), c.expected) << c.name;
            EXPECT_FALSE(set->AssetPartnoFld->Concealed()) << c.name;
        }
    }

    TCodeRightData hidden = dept;
    hidden.PartnoVisible = false;
    // The sets below get no SetCodeRight, so the global right decides both what is listed and what
    // is masked.
    CurrentCodeRight = &hidden;
    {
        TMoveSet moves;
        TStateSet states;
        TDiscardSet discards;
        for (TChangeSet *set : std::initializer_list<TChangeSet *> { &moves, &states, &discards }) {
            SCOPED_TRACE(set->Table().Name.toStdString());
            EXPECT_EQ(ListedAssets(*set), QList<int> { 2 });
            EXPECT_EQ(set->AssetPartnoFld->AsString(), HiddenValueText());
            EXPECT_TRUE(set->AssetPartnoFld->Concealed());
        }
    }
    // Request 1 is of item 1, outside the department: it loads, masked.
    TMoveData m;
    TStateData s;
    TDiscardData d;
    ASSERT_TRUE(TMoveSet::LoadData(1, m));
    ASSERT_TRUE(TStateSet::LoadData(1, s));
    ASSERT_TRUE(TDiscardSet::LoadData(1, d));
    for (const TRequestData *loaded : std::initializer_list<const TRequestData *> { &m, &s, &d }) {
        EXPECT_EQ(loaded->AssetCode, u"JX-001"_s);
        EXPECT_EQ(loaded->AssetPartno, HiddenValueText());
    }

    // This changes the object that CurrentCodeRight points at; the next load then shows the real
    // part number.
    hidden.PartnoVisible = true;
    ASSERT_TRUE(TDiscardSet::LoadData(1, d));
    EXPECT_EQ(d.AssetPartno, u"C6140"_s);
}

// An approved request stays: deleting it would leave its changes in the
// equipment row with nothing left to revoke them.
TEST_P(ApprovalTest, DeleteRefusesAnApprovedRequest)
{
    // The text expected in the EZqError when an approved request is deleted.
    const QString refusal = u"该记录已审核,不能删除,请先反审核"_s;
    Transfer(1, u"新厂房"_s);
    Change(1, 2);
    TDiscardData discard;
    discard.AssetId = 1;
    ASSERT_TRUE(TDiscardSet::SaveData(discard));
    // wang holds the edit rights, so any refusal comes from the approval and not from rights.
    LogIn(u"wang"_s, u"王五"_s, { Rights::MoveEdit, Rights::StateEdit, Rights::DiscardEdit });
    TMoveData m;
    TStateData s;
    TDiscardData d;
    const struct
    {
        QString table;
        // Deletes with the row's current version, so a refusal cannot be put down to a stale
        // version.
        std::function<bool()> remove;
        // Loads the request and deletes it as the editor does.
        std::function<bool()> command;
    } cases[] = {
        { u"moves"_s, [&] { return TMoveSet::DeleteData(1, Version(u"moves"_s)); },
          [&] { return TMoveSet::LoadData(1, m) && TMove::Delete(m); } },
        { u"states"_s, [&] { return TStateSet::DeleteData(1, Version(u"states"_s)); },
          [&] { return TStateSet::LoadData(1, s) && TState::Delete(s); } },
        { u"discards"_s, [&] { return TDiscardSet::DeleteData(1, Version(u"discards"_s)); },
          [&] { return TDiscardSet::LoadData(1, d) && TDiscard::Delete(d); } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.table.toStdString());
        // Stamps the request as approved directly in the table, without touching the item.
        db->ExecSql(u"update %1 set Checkman='系统管理员', CheckTime=:Now"_s.arg(c.table),
                    { Param(u"Now"_s, QDateTime(QDate(2024, 5, 2), QTime(9, 0))) });
        const QString before = Snapshot() + Dump(u"discards"_s);
        // remove must throw; if it returns at all, the test fails.
        try {
            c.remove();
            ADD_FAILURE() << "an approved request was deleted";
        } catch (const EZqError &e) {
            EXPECT_EQ(e.Message(), refusal);
        }
        EXPECT_EQ(Snapshot() + Dump(u"discards"_s), before);
        // The command refuses before it asks.
        prompter->ClearEntries();
        try {
            c.command();
            ADD_FAILURE() << "an approved request was deleted";
        } catch (const EZqError &e) {
            EXPECT_EQ(e.Message(), refusal);
        }
        // No confirmation prompt was shown before the refusal.
        EXPECT_TRUE(prompter->Texts().isEmpty());
        EXPECT_EQ(Snapshot() + Dump(u"discards"_s), before);

        // Revoked, it goes; then there is nothing left to delete.
        db->ExecSql(u"update %1 set Checkman=null, CheckTime=null"_s.arg(c.table));
        // Once revoked, the request deletes, and a second attempt finds nothing.
        EXPECT_TRUE(c.remove());
        EXPECT_FALSE(c.remove());
    }
}

// The way of disposal and the reason match anywhere in the text, their
// criteria taken literally: quotes, % and _ match only themselves.
TEST_P(ApprovalTest, DiscardTextsMatchContainedLiterally)
{
    // Five discards, keys 1 to 5 in this order, whose texts contain a quote, %, _ and a backslash.
    const struct
    {
        const char16_t *kind, *reason;
    } rows[] = {
        { u"公开变卖", u"老化" },   { u"拆解'回收", u"损坏100%" }, { u"a_b", u"x\\y" },
        { u"axb", u"超过50%年限" }, { u"捐赠", u"O'Brien" },
    };
    for (const auto &r : rows) {
        TDiscardData d;
        d.AssetId = 1;
        d.DisKind = QString::fromUtf16(r.kind);
        d.DisReason = QString::fromUtf16(r.reason);
        ASSERT_TRUE(TDiscardSet::SaveData(d));
    }
    const struct
    {
        const char16_t *kind, *reason;
        QList<int> expected;
    } cases[] = {
        { u"变卖", u"", { 1 } },
        { u"'", u"", { 2 } },
        { u"_", u"", { 3 } },
        { u"%", u"", {} },
        { u"", u"%", { 2, 4 } },
        { u"", u"0%", { 2, 4 } },
        { u"", u"'", { 5 } },
        { u"", u"\\", { 3 } },
        { u"回收", u"100%", { 2 } },
        { u"回收", u"老化", {} },
        { u"", u"", { 1, 2, 3, 4, 5 } },
    };
    for (const auto &c : cases) {
        const QString kind = QString::fromUtf16(c.kind), reason = QString::fromUtf16(c.reason);
        SCOPED_TRACE(QString(kind + u" / "_s + reason).toStdString());
        TDiscardSet set;
        // Only non-empty texts are set, so an empty text leaves its criterion open.
        if (!kind.isEmpty())
            set.Where->DisKindFld->SetAsString(kind);
        if (!reason.isEmpty())
            set.Where->DisReasonFld->SetAsString(reason);
        QList<int> ids;
        set.Open();
        TDataSet *ds = set.DataSet();
        for (ds->First(); !ds->Eof(); ds->Next())
            ids << set.IdFld->AsInteger();
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, c.expected);
    }
}
