/*
 * Tests the request lists of transfers, status changes and discards (TMoveSet, TStateSet,
 * TDiscardSet, used directly and through their TChangeSet base) and the repair order list
 * TRepairSet. LedgerRowsTest seeds four departments and three items. ChangeSetsTest and
 * RepairSetTest each add their own requests on top. A list is tested by setting criteria by field
 * name on the set's Where dataset, opening it, and collecting the keys it returns together with
 * the statement's conditions. In those conditions every named parameter is reduced to "?", so the
 * tests check both the rows found and the exact shape of the SQL, on every engine.
 */
#include "changes/DiscardSet.h"
#include "changes/MoveSet.h"
#include "changes/StateSet.h"
#include "data/CustomWhere.h"
#include "data/Errors.h"
#include "data/RecordSet.h"
#include "ledger/CodeRight.h"
#include "maintenance/RepairSet.h"
#include "support/TestDb.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

QVariant At(int year, int month, int day, int hour = 0, int minute = 0)
{
    // Without hour and minute the value is midnight of that day, the form the date-bound cases
    // rely on.
    return QVariant(QDateTime(QDate(year, month, day), QTime(hour, minute)));
}

QVariant Text(const char16_t *text)
{
    // A null pointer becomes a null QVariant, so a row or criterion can leave a column Null.
    return text ? QVariant(QString::fromUtf16(text)) : QVariant();
}

// One criterion of a filter, set on the filter's field of that name.
struct TCriterion
{
    QString Name;
    QVariant Value;
};
using TCriteria = QList<TCriterion>;

void SetCriteria(TCustomWhere &where, const TCriteria &criteria)
{
    // Criteria are applied in list order, so a later value for the same field overwrites an
    // earlier one. The Checked case relies on this to end up with Null.
    for (const TCriterion &c : criteria)
        where.DataSet()->FieldByName(c.Name)->SetValue(c.Value);
}

// The statement after its FROM part, every parameter written as "?".
QString ConditionsOf(const QString &sql)
{
    // Everything before " where " (select list, joins) is dropped, and a statement without it
    // yields an empty string, meaning no condition at all.
    const qsizetype at = sql.indexOf(u" where "_s);
    if (at < 0)
        return QString();
    // The pattern is built once. A statement ending in " where m.Id=:X" becomes " where m.Id=?",
    // so tests compare the shape whatever the parameters are called.
    static const QRegularExpression param(u":[A-Za-z_][A-Za-z0-9_]*"_s);
    return QString(sql.mid(at)).replace(param, u"?"_s);
}

enum class Kind { Move, State, Discard };

const char *KindName(Kind kind)
{
    // Used only to label traces of failing cases.
    switch (kind) {
    case Kind::Move:
        return "transfers";
    case Kind::State:
        return "status changes";
    case Kind::Discard:
        return "discards";
    }
    return "?";
}

// The alias the list statement of a kind gives its own table.
QString Alias(Kind kind)
{
    // The transfer statement aliases its table m, and the status-change and discard statements
    // alias theirs a, as the expected conditions show.
    return kind == Kind::Move ? u"m"_s : u"a"_s;
}

// What a list of requests showed: its keys (sorted), the equipment of its
// rows and the conditions of its statement.
struct TListing
{
    QList<int> Ids;
    QSet<int> Assets;
    QSet<QString> Names;
    QString Conditions;
};

template<class TSet> TListing ListWith(const TCriteria &criteria)
{
    // A fresh set per call, so no criterion or cached row carries over between cases.
    TSet set;
    SetCriteria(*set.Where, criteria);
    set.Open();
    TListing out;
    out.Conditions = ConditionsOf(set.SqlText());
    TDataSet *ds = set.DataSet();
    // Walks every row from the first. Assets and Names collect into sets, so a one-element set
    // proves every row belongs to that one item.
    for (ds->First(); !ds->Eof(); ds->Next()) {
        out.Ids << set.IdFld->AsInteger();
        out.Assets << set.AssetIdFld->AsInteger();
        out.Names << set.AssetNameFld->AsString();
    }
    // Keys are sorted so the expected lists do not depend on the order the statement returns.
    std::sort(out.Ids.begin(), out.Ids.end());
    return out;
}

TListing List(Kind kind, const TCriteria &criteria = {})
{
    // With no criteria every request of the kind is listed.
    switch (kind) {
    case Kind::Move:
        return ListWith<TMoveSet>(criteria);
    case Kind::State:
        return ListWith<TStateSet>(criteria);
    case Kind::Discard:
        return ListWith<TDiscardSet>(criteria);
    }
    return {};
}

// A set of the kind, seen through its base.
std::unique_ptr<TChangeSet> MakeSet(Kind kind)
{
    // Returned through the base so tests call Open, NextId, PriorId and RemoveRow the way shared
    // code does.
    switch (kind) {
    case Kind::Move:
        return std::make_unique<TMoveSet>();
    case Kind::State:
        return std::make_unique<TStateSet>();
    case Kind::Discard:
        return std::make_unique<TDiscardSet>();
    }
    return {};
}

TAssetIdArray Sorted(TAssetIdArray ids)
{
    // The order of UncheckedAssetIds is not relied on, but duplicates are kept: three pending
    // status changes of item 2 give {2, 2, 2}.
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace

// Four departments (一车间 with its sub-department 机加班, 二车间 and a
// department of 二车间 whose code holds "01" inside) and three items.
class LedgerRowsTest : public DbTest
{
protected:
    // Code 0101 begins with 01, so 机加班 belongs to 一车间. Code 0201 contains "01" but does not begin
    // with it, which tells a prefix match from a contained-text match. Each department is its own
    // SlfId with PrtId 0.
    void SetUp() override
    {
        DbTest::SetUp();
        const struct
        {
            int id;
            const char16_t *code;
            const char16_t *name;
        } depts[] = {
            { 1, u"01", u"一车间" }, { 2, u"0101", u"机加班" }, { 3, u"0201", u"二车间设备组" }, { 4, u"02", u"二车间" }
        };
        for (const auto &d : depts)
            db->ExecSql(u"insert into department(Id, Code, Name, SlfId, PrtId) values (:Id, :Code, :Name, :Id, 0)"_s,
                        { Param(u"Id"_s, d.id), Param(u"Code"_s, Text(d.code)), Param(u"Name"_s, Text(d.name)) });
        // Item 1 is used by department 1, item 2 by 2 and item 3 by 3, so department filters can
        // be traced to items.
        const struct
        {
            int id;
            const char16_t *code;
            const char16_t *name;
            const char16_t *partNo;
            int dept;
        } items[] = { { 1, u"JX-001", u"车床", u"C6140", 1 },
                      { 2, u"JX-002", u"铣床", u"X5032", 2 },
                      { 3, u"DQ-010", u"变压器", u"S11-500", 3 } };
        for (const auto &e : items)
            db->ExecSql(
                u"insert into equipments(Id, Code, EqiName, PartNo, UseDeptId, Fixplace, Functionary, StatusId) "
                u"values (:Id, :Code, :EqiName, :PartNo, :UseDeptId, :Fixplace, :Functionary, 1)"_s,
                { Param(u"Id"_s, e.id), Param(u"Code"_s, Text(e.code)), Param(u"EqiName"_s, Text(e.name)),
                  Param(u"PartNo"_s, Text(e.partNo)), Param(u"UseDeptId"_s, e.dept),
                  Param(u"Fixplace"_s, u"厂房%1"_s.arg(e.id)), Param(u"Functionary"_s, u"操作员%1"_s.arg(e.id)) });
    }
};

// Transfers, status changes and discards of the three items; approved ones
// carry their approver and time, pending ones Null.
class ChangeSetsTest : public LedgerRowsTest
{
protected:
    // Approved rows (transfers 1 and 6, status changes 1 and 5, discard 1) get Checkman and a
    // CheckTime one day after their date. All others stay Null and count as pending. Transfer 3 is
    // stored at 10:30 and its reason holds an apostrophe, which the date and quoting cases use.
    void SetUp() override
    {
        LedgerRowsTest::SetUp();
        const struct
        {
            int id, asset;
            QVariant date;
            int dept1, dept2;
            const char16_t *reason;
            bool approved;
        } moves[] = {
            { 1, 1, At(2024, 3, 1), 1, 4, u"车间调整", true },
            { 2, 1, At(2024, 5, 1), 4, 1, u"维修后调回", false },
            { 3, 2, At(2024, 5, 1, 10, 30), 2, 4, u"O'Brien 借用", false },
            { 4, 2, At(2024, 5, 2), 4, 2, u"归还", false },
            { 5, 2, At(2024, 5, 3), 2, 3, u"再调", false },
            { 6, 3, At(2024, 6, 10), 3, 1, u"调入一车间", true },
        };
        // Only the outgoing place and operator are filled, copied from the item, so the incoming
        // ones read back empty. BillTime equals the request date.
        for (const auto &m : moves)
            db->ExecSql(u"insert into moves(Id, AssetId, MoveDate, MoveReason, UseDeptId1, UseDeptId2, Fixplace1, "
                        u"Functionary1, Handman, Billman, BillTime, Checkman, CheckTime) values (:Id, :AssetId, "
                        u":MoveDate, :MoveReason, :UseDeptId1, :UseDeptId2, :Fixplace1, :Functionary1, :Handman, "
                        u":Billman, :BillTime, :Checkman, :CheckTime)"_s,
                        { Param(u"Id"_s, m.id), Param(u"AssetId"_s, m.asset), Param(u"MoveDate"_s, m.date),
                          Param(u"MoveReason"_s, Text(m.reason)), Param(u"UseDeptId1"_s, m.dept1),
                          Param(u"UseDeptId2"_s, m.dept2), Param(u"Fixplace1"_s, u"厂房%1"_s.arg(m.asset)),
                          Param(u"Functionary1"_s, u"操作员%1"_s.arg(m.asset)), Param(u"Handman"_s, u"经办甲"_s),
                          Param(u"Billman"_s, u"制单乙"_s), Param(u"BillTime"_s, m.date),
                          Param(u"Checkman"_s, m.approved ? Text(u"李审核") : QVariant()),
                          Param(u"CheckTime"_s, m.approved ? QVariant(m.date.toDateTime().addDays(1)) : QVariant()) });
        // statuses of the initial rows: 1 在用, 3 闲置, 5 维修, 6 待报废
        const struct
        {
            int id, asset;
            QVariant date;
            int state1, state2;
            bool approved;
        } states[] = {
            { 1, 1, At(2024, 3, 1), 1, 5, true },          { 2, 2, At(2024, 5, 1), 1, 5, false },
            { 3, 2, At(2024, 5, 1, 10, 30), 5, 1, false }, { 4, 2, At(2024, 5, 2), 1, 3, false },
            { 5, 3, At(2024, 6, 10), 1, 6, true },
        };
        for (const auto &s : states)
            db->ExecSql(u"insert into states(Id, AssetId, ChgDate, StateId1, StateId2, Remarks, Billman, BillTime, "
                        u"Checkman, CheckTime) values (:Id, :AssetId, :ChgDate, :StateId1, :StateId2, :Remarks, "
                        u":Billman, :BillTime, :Checkman, :CheckTime)"_s,
                        { Param(u"Id"_s, s.id), Param(u"AssetId"_s, s.asset), Param(u"ChgDate"_s, s.date),
                          Param(u"StateId1"_s, s.state1), Param(u"StateId2"_s, s.state2),
                          Param(u"Remarks"_s, u"变更%1"_s.arg(s.id)), Param(u"Billman"_s, u"制单乙"_s),
                          Param(u"BillTime"_s, s.date), Param(u"Checkman"_s, s.approved ? Text(u"李审核") : QVariant()),
                          Param(u"CheckTime"_s, s.approved ? QVariant(s.date.toDateTime().addDays(1)) : QVariant()) });
        const struct
        {
            int id, asset;
            QVariant date;
            const char16_t *kind;
            double cost;
            const char16_t *reason;
            bool approved;
        } discards[] = {
            { 1, 3, At(2024, 6, 20), u"变卖", 1200.5, u"老化", true },
            { 2, 1, At(2024, 5, 1), u"拆解", 300.0, u"损坏", false },
        };
        // Discard 1 is approved on item 3. Discard 2 waits on item 1, so item 2 has no discard.
        for (const auto &d : discards)
            db->ExecSql(u"insert into discards(Id, AssetId, DisDate, DisKind, DisCost, DisReason, Handman, Billman, "
                        u"BillTime, Checkman, CheckTime) values (:Id, :AssetId, :DisDate, :DisKind, :DisCost, "
                        u":DisReason, :Handman, :Billman, :BillTime, :Checkman, :CheckTime)"_s,
                        { Param(u"Id"_s, d.id), Param(u"AssetId"_s, d.asset), Param(u"DisDate"_s, d.date),
                          Param(u"DisKind"_s, Text(d.kind)), Param(u"DisCost"_s, d.cost),
                          Param(u"DisReason"_s, Text(d.reason)), Param(u"Handman"_s, u"经办甲"_s),
                          Param(u"Billman"_s, u"制单乙"_s), Param(u"BillTime"_s, d.date),
                          Param(u"Checkman"_s, d.approved ? Text(u"李审核") : QVariant()),
                          Param(u"CheckTime"_s, d.approved ? QVariant(d.date.toDateTime().addDays(1)) : QVariant()) });
    }
};

TEST_P(ChangeSetsTest, AnEquipmentFilterListsExactlyThatItemsRequests)
{
    const struct
    {
        Kind kind;
        int asset;
        QList<int> ids;
        const char16_t *name;
    } cases[] = {
        { Kind::Move, 1, { 1, 2 }, u"车床" },     { Kind::Move, 2, { 3, 4, 5 }, u"铣床" },
        { Kind::Move, 3, { 6 }, u"变压器" },      { Kind::State, 1, { 1 }, u"车床" },
        { Kind::State, 2, { 2, 3, 4 }, u"铣床" }, { Kind::State, 3, { 5 }, u"变压器" },
        { Kind::Discard, 1, { 2 }, u"车床" },     { Kind::Discard, 2, {}, nullptr },
        { Kind::Discard, 3, { 1 }, u"变压器" },
    };
    for (const auto &c : cases) {
        // Each failing case is labelled with its kind and item.
        SCOPED_TRACE(testing::Message() << KindName(c.kind) << " of item " << c.asset);
        const TListing l = List(c.kind, { { u"AssetId"_s, c.asset } });
        EXPECT_EQ(l.Ids, c.ids);
        // The equipment filter adds exactly one condition, qualified by the kind's alias.
        EXPECT_EQ(l.Conditions, QString(u" where "_s + Alias(c.kind) + u".AssetId=?"_s));
        // An empty result has nothing to compare, so the item and name checks are made only when
        // rows are expected.
        if (c.name) {
            EXPECT_EQ(l.Assets, QSet<int> { c.asset });
            EXPECT_EQ(l.Names, QSet<QString> { QString::fromUtf16(c.name) });
        }
    }
}

TEST_P(ChangeSetsTest, DateBoundsDropTheTimeOfDayAndALoneUpperBoundStartsWithWhere)
{
    const struct
    {
        Kind kind;
        TCriteria criteria;
        QString conditions;
        QList<int> ids;
    } cases[] = {
        // the upper bound keeps only what was stored at midnight of its day
        { Kind::Move, { { u"MoveDate2"_s, At(2024, 5, 1, 15) } }, u" where m.MoveDate<=?"_s, { 1, 2 } },
        { Kind::State, { { u"ChgDate2"_s, At(2024, 5, 1, 15) } }, u" where a.ChgDate<=?"_s, { 1, 2 } },
        { Kind::Discard, { { u"DisDate2"_s, At(2024, 5, 1, 15) } }, u" where a.DisDate<=?"_s, { 2 } },
        { Kind::Move,
          { { u"MoveDate1"_s, At(2024, 5, 1, 15) }, { u"MoveDate2"_s, At(2024, 5, 2) } },
          u" where m.MoveDate>=? and m.MoveDate<=?"_s,
          { 2, 3, 4 } },
        { Kind::State, { { u"ChgDate1"_s, At(2024, 5, 2) } }, u" where a.ChgDate>=?"_s, { 4, 5 } },
        { Kind::Discard, { { u"DisDate1"_s, At(2024, 6, 1) } }, u" where a.DisDate>=?"_s, { 1 } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << KindName(c.kind) << " " << c.conditions.toStdString());
        const TListing l = List(c.kind, c.criteria);
        // like-patterns name their escape character; the shape is compared without it
        EXPECT_EQ(QString(l.Conditions).remove(LikeEscape), c.conditions);
        EXPECT_EQ(l.Ids, c.ids);
    }
}

TEST_P(ChangeSetsTest, TheCheckedFlagHasThreeStates)
{
    const struct
    {
        Kind kind;
        QList<int> all, approved, pending;
        QString column;
    } cases[] = {
        { Kind::Move, { 1, 2, 3, 4, 5, 6 }, { 1, 6 }, { 2, 3, 4, 5 }, u"m.CheckTime"_s },
        { Kind::State, { 1, 2, 3, 4, 5 }, { 1, 5 }, { 2, 3, 4 }, u"CheckTime"_s },
        { Kind::Discard, { 1, 2 }, { 1 }, { 2 }, u"CheckTime"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(KindName(c.kind));
        // True lists approved rows with a negated null test on the check time. Transfers qualify
        // the column with m, while the other kinds name it bare.
        const TListing approved = List(c.kind, { { u"Checked"_s, true } });
        EXPECT_EQ(approved.Ids, c.approved);
        EXPECT_EQ(approved.Conditions, QString(u" where (not "_s + c.column + u" is null)"_s));
        const TListing pending = List(c.kind, { { u"Checked"_s, false } });
        EXPECT_EQ(pending.Ids, c.pending);
        EXPECT_EQ(pending.Conditions, QString(u" where "_s + c.column + u" is null"_s));
        // The Null set after true overwrites it, and a Null flag adds no condition, so every row
        // is listed.
        const TListing both = List(c.kind, { { u"Checked"_s, true }, { u"Checked"_s, QVariant() } });
        EXPECT_EQ(both.Ids, c.all);
        EXPECT_TRUE(both.Conditions.isEmpty());
    }
}

TEST_P(ChangeSetsTest, TextCriteriaAreContainedAndNeverBecomeStatementText)
{
    // The text closes a quote and comments out the rest. Matching it as contained text finds
    // nothing, and the absence of "1=1" in the conditions shows it went in as a parameter.
    const QVariant attack = Text(u"' or 1=1 --");
    const struct
    {
        Kind kind;
        QString field;
        QVariant value;
        QList<int> ids;
    } cases[] = {
        { Kind::Move, u"AssetCode"_s, attack, {} },
        { Kind::Move, u"AssetName"_s, attack, {} },
        { Kind::Move, u"MoveReason"_s, attack, {} },
        { Kind::Move, u"UseDeptCode1"_s, attack, {} },
        { Kind::State, u"AssetCode"_s, attack, {} },
        { Kind::Discard, u"AssetCode"_s, attack, {} },
        { Kind::Move, u"AssetCode"_s, Text(u"X-00"), { 1, 2, 3, 4, 5 } },
        { Kind::Move, u"AssetName"_s, Text(u"铣"), { 3, 4, 5 } },
        { Kind::Move, u"MoveReason"_s, Text(u"O'Brien"), { 3 } },
        { Kind::State, u"AssetCode"_s, Text(u"010"), { 5 } },
        { Kind::Discard, u"AssetCode"_s, Text(u"jx"), { 2 } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << KindName(c.kind) << " " << c.field.toStdString() << " "
                                        << c.value.toString().toStdString());
        const TListing l = List(c.kind, { { c.field, c.value } });
        EXPECT_EQ(l.Ids, c.ids);
        EXPECT_FALSE(l.Conditions.contains(u"1=1"_s));
    }
    // No case may show a message, which would mean a statement failed.
    EXPECT_TRUE(prompter->Entries().isEmpty());
}

TEST_P(ChangeSetsTest, TransferDepartmentsMatchByIdAboveZeroOrByCodeWithSubDepartments)
{
    const struct
    {
        TCriteria criteria;
        QList<int> ids;
    } cases[] = {
        // 一车间 (01) takes in 机加班 (0101) but not 二车间设备组 (0201)
        { { { u"UseDeptCode1"_s, Text(u"01") } }, { 1, 3, 5 } },
        { { { u"UseDeptCode2"_s, Text(u"0101") } }, { 4 } },
        { { { u"UseDeptCode2"_s, Text(u"02") } }, { 1, 3, 5 } },
        { { { u"UseDeptId1"_s, 4 } }, { 2, 4 } },
        { { { u"UseDeptId2"_s, 1 } }, { 2, 6 } },
        { { { u"UseDeptId1"_s, 0 }, { u"UseDeptId2"_s, -1 } }, { 1, 2, 3, 4, 5, 6 } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.criteria.first().Name.toStdString());
        EXPECT_EQ(List(Kind::Move, c.criteria).Ids, c.ids);
    }
    // Key 0 adds no condition text at all, not a condition that matches everything.
    EXPECT_TRUE(List(Kind::Move, { { u"UseDeptId1"_s, 0 } }).Conditions.isEmpty());
}

TEST_P(ChangeSetsTest, EveryCriterionAddsItsConditionInTheFixedOrder)
{
    const struct
    {
        Kind kind;
        TCriteria criteria;
        QString conditions;
        QList<int> ids;
    } cases[] = {
        { Kind::Move,
          { { u"Checked"_s, false },
            { u"UseDeptCode2"_s, Text(u"02") },
            { u"UseDeptCode1"_s, Text(u"01") },
            { u"UseDeptId2"_s, 4 },
            { u"UseDeptId1"_s, 2 },
            { u"MoveReason"_s, Text(u"Brien") },
            { u"MoveDate2"_s, At(2024, 5, 2) },
            { u"MoveDate1"_s, At(2024, 5, 1) },
            { u"AssetName"_s, Text(u"铣") },
            { u"AssetCode"_s, Text(u"JX") },
            { u"AssetId"_s, 2 },
            { u"Id"_s, 3 } },
          u" where m.Id=? and m.AssetId=? and e.Code like ? and e.EqiName like ? and m.MoveDate>=? and "
          u"m.MoveDate<=? and m.MoveReason like ? and m.UseDeptId1=? and m.UseDeptId2=? and d1.Code like ? and "
          u"d2.Code like ? and m.CheckTime is null"_s,
          { 3 } },
        { Kind::State,
          { { u"Checked"_s, false },
            { u"StateId2"_s, 1 },
            { u"StateId1"_s, 5 },
            { u"ChgDate2"_s, At(2024, 5, 2) },
            { u"ChgDate1"_s, At(2024, 5, 1) },
            { u"AssetCode"_s, Text(u"JX") },
            { u"AssetId"_s, 2 },
            { u"Id"_s, 3 } },
          u" where a.Id=? and a.AssetId=? and e.Code like ? and a.ChgDate>=? and a.ChgDate<=? and a.StateId1=? and "
          u"a.StateId2=? and CheckTime is null"_s,
          { 3 } },
        // way of disposal and reason match contained text; costs and person
        // in charge narrow nothing
        { Kind::Discard,
          { { u"Checked"_s, false },
            { u"Handman"_s, Text(u"无此人") },
            { u"DisReason"_s, Text(u"坏") },
            { u"DisCost2"_s, 1.0 },
            { u"DisCost1"_s, 99999.0 },
            { u"DisKind"_s, Text(u"解") },
            { u"DisDate2"_s, At(2024, 5, 1) },
            { u"DisDate1"_s, At(2024, 5, 1) },
            { u"AssetCode"_s, Text(u"JX") },
            { u"AssetId"_s, 1 },
            { u"Id"_s, 2 } },
          u" where a.Id=? and a.AssetId=? and e.Code like ? and a.DisDate>=? and a.DisDate<=? and a.DisKind like ? "
          u"and a.DisReason like ? and CheckTime is null"_s,
          { 2 } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(KindName(c.kind));
        const TListing l = List(c.kind, c.criteria);
        // like-patterns name their escape character; the shape is compared without it
        EXPECT_EQ(QString(l.Conditions).remove(LikeEscape), c.conditions);
        EXPECT_EQ(l.Ids, c.ids);
    }
}

TEST_P(ChangeSetsTest, PendingListsCountStatusChangesAndDiscardsPerRequestTransfersPerItem)
{
    const struct
    {
        const char *kind;
        TAssetIdArray (*unchecked)();
        QString table;
        TAssetIdArray ids;
    } cases[] = {
        { "status changes", &TStateSet::UncheckedAssetIds, u"states"_s, { 2, 2, 2 } },
        { "discards", &TDiscardSet::UncheckedAssetIds, u"discards"_s, { 1 } },
        // item 2 waits for three transfers and item 1 for one: each counts once
        { "transfers", &TMoveSet::UncheckedAssetIds, u"moves"_s, { 1, 2 } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        // Status changes and discards give one entry per pending request, while transfers give
        // each item once. The update then approves every pending row of that table, after which
        // the list is empty.
        EXPECT_EQ(Sorted(c.unchecked()), c.ids);
        // Only the case's own table is updated, so later cases still see their pending rows.
        db->ExecSql(u"update %1 set Checkman=:Checkman, CheckTime=:CheckTime where CheckTime is null"_s.arg(c.table),
                    { Param(u"Checkman"_s, u"李审核"_s), Param(u"CheckTime"_s, At(2024, 7, 1)) });
        EXPECT_TRUE(c.unchecked().isEmpty());
    }
}

// The pending tree of the main window counts what the operator's lists show:
// a limited operator counts only the requests of items he may see.
TEST_P(ChangeSetsTest, PendingCountsApplyTheOperatorsLimits)
{
    // Each case starts from UnrestrictedCodeRight and narrows one thing: a code prefix or a
    // department list.
    TDeptData firstShop;
    firstShop.Id = 1;
    firstShop.Code = u"01"_s;
    TCodeRightData byPrefix = UnrestrictedCodeRight(u"li"_s);
    byPrefix.Prefix = u"JX-002"_s;
    TCodeRightData byDept = UnrestrictedCodeRight(u"li"_s);
    byDept.Depts << firstShop;
    TCodeRightData outside = UnrestrictedCodeRight(u"li"_s);
    outside.Prefix = u"DQ"_s;
    const struct
    {
        const char *who;
        const TCodeRightData *right;
        TAssetIdArray states, discards, moves;
    } cases[] = {
        { "code prefix of item 2", &byPrefix, { 2, 2, 2 }, {}, { 2 } },
        { "一车间 with 机加班: items 1 and 2", &byDept, { 2, 2, 2 }, { 1 }, { 1, 2 } },
        { "prefix of item 3, which waits for nothing", &outside, {}, {}, {} },
    };
    TCodeRightData *const saved = CurrentCodeRight;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.who);
        // Each case uses a copy, so no case changes the shared TCodeRightData values.
        TCodeRightData right = *c.right;
        CurrentCodeRight = &right;
        EXPECT_EQ(Sorted(TStateSet::UncheckedAssetIds()), c.states);
        EXPECT_EQ(Sorted(TDiscardSet::UncheckedAssetIds()), c.discards);
        EXPECT_EQ(Sorted(TMoveSet::UncheckedAssetIds()), c.moves);
    }
    // The loop uses EXPECT only, so this restore is reached even when a case fails and later tests
    // see the original rights.
    CurrentCodeRight = saved;
}

TEST_P(ChangeSetsTest, AsDataReadsTheCurrentRowWithItsDisplayValues)
{
    TMoveSet moves;
    EXPECT_EQ(moves.AsData().Id, 0); // not open yet
    // Filtering on the key makes transfer 3 the only row, so AsData reads it.
    moves.Where->IdFld->SetAsInteger(3);
    ASSERT_EQ(moves.Open(), 1);
    const TMoveData m = moves.AsData();
    EXPECT_EQ(m.Id, 3);
    EXPECT_EQ(m.AssetId, 2);
    // Code, name, part number and department names come from joined tables, not from the moves
    // row.
    EXPECT_EQ(m.AssetCode, u"JX-002"_s);
    EXPECT_EQ(m.AssetName, u"铣床"_s);
    EXPECT_EQ(m.AssetPartno, u"X5032"_s);
    EXPECT_EQ(m.MoveDate.toDateTime(), QDateTime(QDate(2024, 5, 1), QTime(10, 30)));
    EXPECT_EQ(m.MoveReason, u"O'Brien 借用"_s);
    EXPECT_EQ(m.UseDeptId1, QVariant(2));
    EXPECT_EQ(m.UseDeptId2, QVariant(4));
    EXPECT_EQ(m.UseDeptName1, u"机加班"_s);
    EXPECT_EQ(m.UseDeptName2, u"二车间"_s);
    EXPECT_EQ(m.Fixplace1, u"厂房2"_s);
    // The incoming place was never inserted and reads back as an empty string. A Null Checkman
    // reads back the same way, while CheckTime stays a null QVariant.
    EXPECT_TRUE(m.Fixplace2.isEmpty());
    EXPECT_EQ(m.Functionary1, u"操作员2"_s);
    EXPECT_EQ(m.Handman, u"经办甲"_s);
    EXPECT_EQ(m.Billman, u"制单乙"_s);
    EXPECT_TRUE(m.Checkman.isEmpty());
    EXPECT_TRUE(m.CheckTime.isNull());
    EXPECT_TRUE(m.Remarks.isEmpty());

    TStateSet states;
    states.Where->IdFld->SetAsInteger(1);
    ASSERT_EQ(states.Open(), 1);
    const TStateData s = states.AsData();
    EXPECT_EQ(s.AssetId, 1);
    EXPECT_EQ(s.ChgDate.toDateTime(), QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    EXPECT_EQ(s.StateId1, 1);
    EXPECT_EQ(s.StateId2, 5);
    EXPECT_EQ(s.StateName1, u"在用"_s);
    EXPECT_EQ(s.StateName2, u"维修"_s);
    EXPECT_EQ(s.Remarks, u"变更1"_s);
    EXPECT_EQ(s.Checkman, u"李审核"_s);
    // Approved rows were stamped one day after their date, so 2024-03-01 gives 2024-03-02.
    EXPECT_EQ(s.CheckTime.toDateTime(), QDateTime(QDate(2024, 3, 2), QTime(0, 0)));

    TDiscardSet discards;
    discards.Where->IdFld->SetAsInteger(1);
    ASSERT_EQ(discards.Open(), 1);
    const TDiscardData d = discards.AsData();
    EXPECT_EQ(d.AssetCode, u"DQ-010"_s);
    EXPECT_EQ(d.DisKind, u"变卖"_s);
    EXPECT_DOUBLE_EQ(d.DisCost.toDouble(), 1200.5);
    EXPECT_EQ(d.DisReason, u"老化"_s);
    EXPECT_EQ(d.BillTime.toDateTime(), QDateTime(QDate(2024, 6, 20), QTime(0, 0)));
    EXPECT_FALSE(d.CheckTime.isNull());
}

TEST_P(ChangeSetsTest, StepsStopAtTheEndsAndRemoveRowDropsOnlyWhenDone)
{
    TMoveSet set;
    set.Where->AssetIdFld->SetAsInteger(2);
    ASSERT_EQ(set.Open(), 3);
    set.DataSet()->First();
    // The walk starts from the first row's key. NextId then moves on and writes each following key
    // into id until the last row.
    QList<int> seen { set.IdFld->AsInteger() };
    int id = 0;
    while (set.NextId(id))
        seen << id;
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (QList<int> { 3, 4, 5 }));
    // At the last row NextId fails and leaves id untouched. Two PriorId steps reach the first row,
    // whose key they leave in id, and a third fails.
    id = -1;
    EXPECT_FALSE(set.NextId(id));
    EXPECT_EQ(id, -1);
    EXPECT_TRUE(set.PriorId(id));
    EXPECT_TRUE(set.PriorId(id));
    EXPECT_EQ(id, set.IdFld->AsInteger());
    EXPECT_FALSE(set.PriorId(id));

    // With false nothing is dropped and the result is false. With true the row leaves the cached
    // list, yet the table keeps it.
    EXPECT_FALSE(set.RemoveRow(4, false));
    EXPECT_EQ(set.RecordCount(), 3);
    EXPECT_TRUE(set.RemoveRow(4, true));
    EXPECT_EQ(set.RecordCount(), 2);
    EXPECT_FALSE(set.DataSet()->Locate(u"Id"_s, 4));
    EXPECT_EQ(Scalar(u"select count(*) from moves where Id=4"_s).toInt(), 1); // the cache only

    TMoveSet closed;
    // A set never opened has no row to step to. Its RemoveRow with true still reports success.
    EXPECT_FALSE(closed.NextId(id));
    EXPECT_TRUE(closed.RemoveRow(4, true));
}

TEST_P(ChangeSetsTest, EachKindsColumnListHoldsItsTablesColumnsAndItsGridsColumns)
{
    const struct
    {
        Kind kind;
        QString table;
        QStringList hidden;
        QStringList labels; // of the shown columns, in order
    } cases[] = {
        { Kind::Move,
          u"moves"_s,
          { u"Id"_s, u"AssetId"_s, u"UseDeptId1"_s, u"UseDeptId2"_s, u"RowVer"_s, u"RowMan"_s, u"RowTime"_s,
            u"CheckLogin"_s },
          { u"设备编号"_s, u"设备名称"_s, u"型号规格"_s, u"调拨日期"_s, u"调拨原因"_s, u"调出部门"_s, u"调入部门"_s,
            u"原安装地点"_s, u"现安装地点"_s, u"原操作员"_s, u"现操作员"_s, u"经办人"_s, u"制单人"_s, u"制单时间"_s,
            u"审核人"_s, u"审核时间"_s, u"备注"_s } },
        { Kind::State,
          u"states"_s,
          { u"Id"_s, u"AssetId"_s, u"StateId1"_s, u"StateId2"_s, u"RowVer"_s, u"RowMan"_s, u"RowTime"_s,
            u"CheckLogin"_s },
          { u"设备编号"_s, u"设备名称"_s, u"型号规格"_s, u"变动日期"_s, u"变更前"_s, u"变更后"_s, u"备注"_s,
            u"制单人"_s, u"制单时间"_s, u"审核人"_s, u"审核时间"_s } },
        { Kind::Discard,
          u"discards"_s,
          { u"Id"_s, u"AssetId"_s, u"RowVer"_s, u"RowMan"_s, u"RowTime"_s, u"CheckLogin"_s },
          { u"设备编号"_s, u"设备名称"_s, u"型号规格"_s, u"报废日期"_s, u"清理方式"_s, u"清理费用"_s, u"报废原因"_s,
            u"经办人"_s, u"备注"_s, u"制单人"_s, u"制单时间"_s, u"审核人"_s, u"审核时间"_s } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(KindName(c.kind));
        const std::unique_ptr<TChangeSet> set = MakeSet(c.kind);
        // Table() describes the kind's table: its name, key column and column list. IdFld has to
        // be the field of that key.
        const TChangeTable &table = set->Table();
        EXPECT_EQ(table.Name, c.table);
        EXPECT_EQ(set->IdFld, set->FieldByName(table.Key));

        // the stored columns are exactly the table's, in its order: display
        // values read through joins are not among them
        TRecordSet columns(db);
        // "where 1=0" returns no rows but still gives the table's columns in their order.
        columns.OpenSql(u"select * from %1 where 1=0"_s.arg(table.Name));
        QStringList inTable;
        for (int f = 0; f < columns.DataSet()->FieldCount(); ++f)
            inTable << columns.DataSet()->Field(f)->FieldName().toLower();
        QStringList stored;
        for (const QString &name : table.StoredColumns())
            stored << name.toLower();
        EXPECT_EQ(stored, inTable);

        // the hidden keys and, in order, the columns a grid shows
        QStringList hidden;
        QStringList labels;
        const TDataSet *ds = set->DataSet();
        // The dataset's fields follow Columns one for one. Hidden fields are the keys and
        // bookkeeping columns; visible ones give the grid labels in order.
        ASSERT_EQ(ds->FieldCount(), table.Columns.size());
        for (int f = 0; f < ds->FieldCount(); ++f) {
            const TField *field = ds->Field(f);
            EXPECT_EQ(field->FieldName(), table.Columns.at(f).Name);
            if (field->Visible())
                labels << field->DisplayLabel();
            else
                hidden << field->FieldName();
        }
        EXPECT_EQ(hidden, c.hidden);
        EXPECT_EQ(labels, c.labels);
    }
}

TEST_P(ChangeSetsTest, EveryKindFiltersStepsAndDropsRowsThroughItsBase)
{
    const struct
    {
        Kind kind;
        int asset;
        QList<int> ids;
    } cases[] = {
        { Kind::Move, 2, { 3, 4, 5 } },
        { Kind::State, 2, { 2, 3, 4 } },
        { Kind::Discard, 1, { 2 } },
        { Kind::Discard, 2, {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << KindName(c.kind) << " of item " << c.asset);
        const std::unique_ptr<TChangeSet> owned = MakeSet(c.kind);
        TChangeSet &set = *owned;
        // The filter is reached through the base, so the same criterion works for every kind.
        set.Filter()->AssetIdFld->SetAsInteger(c.asset);
        ASSERT_EQ(set.Open(), c.ids.size());
        EXPECT_EQ(ConditionsOf(set.SqlText()), QString(u" where "_s + Alias(c.kind) + u".AssetId=?"_s));

        TDataSet *ds = set.DataSet();
        ds->First();
        QList<int> seen;
        // An empty list has no current row to read a key from.
        if (!ds->IsEmpty())
            seen << set.IdFld->AsInteger();
        int id = -1;
        while (set.NextId(id))
            seen << id;
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(seen, c.ids);
        int back = 0;
        while (set.PriorId(id))
            ++back;
        // Stepping back from the last row visits every earlier one: two steps for three rows, and
        // none for one or zero rows.
        EXPECT_EQ(back, std::max<qsizetype>(c.ids.size() - 1, 0));

        // Removing every key empties the cache, after which neither direction can step.
        for (const int each : c.ids)
            EXPECT_TRUE(set.RemoveRow(each, true));
        EXPECT_EQ(set.RecordCount(), 0);
        EXPECT_FALSE(set.NextId(id));
        EXPECT_FALSE(set.PriorId(id));
    }
}

ZQ_INSTANTIATE_ENGINES(ChangeSetsTest);

// ---------------------------------------------------------------------------

// One repair order per source kind, raised on the three items, and one whose
// repair application was deleted. Orders 1 to 3 are finished.
class RepairSetTest : public LedgerRowsTest
{
protected:
    // Three chained inspection rows give problem DJ-1 on item 1. BY-1 is on item 2, overhaul JC-1
    // has a line on item 3, application LX-1 is on item 1 and accident SG-1 is on item 2. Each
    // order fills one source column. Order 3 names item 3 directly, and order 7 points at
    // application 99, which does not exist. Orders 1 to 3 carry a finish date; each order has
    // repair date 2024-05-id and cost 100 times its key.
    void SetUp() override
    {
        LedgerRowsTest::SetUp();
        const QString sources[] = {
            u"insert into dianitems(Id, AssetId) values (1, 1)"_s,
            u"insert into diancords(Id, ItemId) values (1, 1)"_s,
            u"insert into dianblems(DianId, Code) values (1, 'DJ-1')"_s,
            u"insert into ding(Id, Code, AssetId) values (1, 'BY-1', 2)"_s,
            u"insert into overhaul(Id, Code) values (1, 'JC-1')"_s,
            u"insert into overhauldl(dlId, BillId, AssetId) values (1, 1, 3)"_s,
            u"insert into repairapps(Id, Code, AssetId) values (1, 'LX-1', 1)"_s,
            u"insert into accidents(Id, Code, AssetId) values (1, 'SG-1', 2)"_s,
        };
        for (const QString &sql : sources)
            db->ExecSql(sql);
        const struct
        {
            int id;
            const char16_t *source;
            int sourceId;
            const char16_t *trouble, *details, *remark, *handman, *factory;
        } orders[] = {
            { 1, u"AppId", 1, u"液压泄漏", u"更换密封圈", nullptr, u"张三", u"华通机修" },
            { 2, u"DingId", 1, u"主轴异响", nullptr, nullptr, u"李四", nullptr },
            { 3, u"EqiId", 3, u"绝缘老化", nullptr, nullptr, u"张三", u"华通机修" },
            { 4, u"HaulId", 1, u"年度检修", u"更换主轴轴承", nullptr, u"李四", nullptr },
            { 5, u"AccId", 1, u"碰撞", nullptr, u"主轴待观察", u"赵六", nullptr },
            { 6, u"DianId", 1, u"电机过热", nullptr, nullptr, u"王五", nullptr },
            { 7, u"AppId", 99, u"来源已删", nullptr, nullptr, u"张三", nullptr },
        };
        for (const auto &o : orders)
            db->ExecSql(u"insert into repairs(Id, Code, RepairDate, FinishDate, Trouble, RepairDetails, Remark, "
                        u"Handman, RepairFactory, RepairCost, Billman, BillTime, %1) values (:Id, :Code, "
                        u":RepairDate, :FinishDate, :Trouble, :RepairDetails, :Remark, :Handman, :RepairFactory, "
                        u":RepairCost, :Billman, :BillTime, :SourceId)"_s.arg(QString::fromUtf16(o.source)),
                        { Param(u"Id"_s, o.id), Param(u"Code"_s, u"WX%1"_s.arg(o.id)),
                          Param(u"RepairDate"_s, At(2024, 5, o.id)),
                          Param(u"FinishDate"_s, o.id <= 3 ? At(2024, 5, 10) : QVariant()),
                          Param(u"Trouble"_s, Text(o.trouble)), Param(u"RepairDetails"_s, Text(o.details)),
                          Param(u"Remark"_s, Text(o.remark)), Param(u"Handman"_s, Text(o.handman)),
                          Param(u"RepairFactory"_s, Text(o.factory)), Param(u"RepairCost"_s, 100.0 * o.id),
                          Param(u"Billman"_s, u"制单乙"_s), Param(u"BillTime"_s, At(2024, 5, o.id, 9)),
                          Param(u"SourceId"_s, o.sourceId) });
    }

    // The keys of the orders the filter lets through, in the set's order.
    QList<int> Ids(const TCriteria &criteria, QString *sql = nullptr)
    {
        TRepairSet set;
        SetCriteria(*set.Where, criteria);
        set.Open();
        if (sql)
            *sql = set.SqlText();
        QList<int> ids;
        TDataSet *ds = set.DataSet();
        for (ds->First(); !ds->Eof(); ds->Next())
            ids << set.IdFld->AsInteger();
        return ids;
    }
};

TEST_P(RepairSetTest, EveryOrderIsListedOnceWithTheEquipmentOfItsSourceInKeyOrder)
{
    const struct
    {
        // kind is the source kind number these rows show: 0 inspection problem, 1 BY, 2 overhaul
        // line, 3 application, 4 accident, 5 the equipment itself.
        int id, kind, sourceId, asset;
        const char16_t *sourceCode, *name, *dept;
    } expected[] = {
        { 1, 3, 1, 1, u"LX-1", u"车床", u"一车间" },
        { 2, 1, 1, 2, u"BY-1", u"铣床", u"机加班" },
        { 3, 5, 3, 3, u"", u"变压器", u"二车间设备组" },
        { 4, 2, 1, 3, u"JC-1", u"变压器", u"二车间设备组" },
        { 5, 4, 1, 2, u"SG-1", u"铣床", u"机加班" },
        { 6, 0, 1, 1, u"DJ-1", u"车床", u"一车间" },
        { 7, 3, 99, 0, u"", u"", u"" }, // its application is gone: no equipment
    };
    TRepairSet set;
    ASSERT_EQ(set.Open(), 7);
    TDataSet *ds = set.DataSet();
    ds->First();
    for (const auto &e : expected) {
        SCOPED_TRACE(testing::Message() << "order " << e.id);
        ASSERT_FALSE(ds->Eof());
        const TRepairData r = set.Repair();
        EXPECT_EQ(r.Id, e.id);
        EXPECT_EQ(r.Code, u"WX%1"_s.arg(e.id));
        EXPECT_EQ(r.SourceKind, e.kind);
        // The source name is read from SourceKindNames indexed by the kind number.
        EXPECT_EQ(r.SourceName, TRepairSet::SourceKindNames().at(e.kind));
        EXPECT_EQ(r.SourceId, e.sourceId);
        EXPECT_EQ(r.SourceCode, QString::fromUtf16(e.sourceCode));
        EXPECT_EQ(r.AssetId, e.asset);
        EXPECT_EQ(r.AssetName, QString::fromUtf16(e.name));
        EXPECT_EQ(r.AssetUseDept, QString::fromUtf16(e.dept));
        EXPECT_EQ(r.RepairDate, QDateTime(QDate(2024, 5, e.id), QTime(0, 0)));
        EXPECT_EQ(r.FinishDate.isNull(), e.id > 3);
        EXPECT_DOUBLE_EQ(r.RepairCost.toDouble(), 100.0 * e.id);
        ds->Next();
    }
    EXPECT_TRUE(ds->Eof());
    // One order over the whole combined statement puts the orders in key order.
    EXPECT_TRUE(set.SqlText().endsWith(u" order by 1"_s));
}

TEST_P(RepairSetTest, CriteriaApplyToEverySourceKind)
{
    const QList<int> all { 1, 2, 3, 4, 5, 6, 7 };
    const struct
    {
        const char *what;
        TCriteria criteria;
        QList<int> ids;
    } cases[] = {
        { "item through its source", { { u"AssetId"_s, 1 } }, { 1, 6 } },
        { "item of an overhaul line and of itself", { { u"AssetId"_s, 3 } }, { 3, 4 } },
        { "equipment code", { { u"AssetCode"_s, Text(u"JX") } }, { 1, 2, 5, 6 } },
        { "department without its sub-departments", { { u"AssetUseDeptId"_s, 1 } }, { 1, 6 } },
        { "sub-department", { { u"AssetUseDeptId"_s, 2 } }, { 2, 5 } },
        { "department 0", { { u"AssetUseDeptId"_s, 0 } }, all },
        { "accidents only", { { u"SourceKind"_s, 4 } }, { 5 } },
        { "applications only", { { u"SourceKind"_s, 3 } }, { 1, 7 } },
        { "inspection problems only", { { u"SourceKind"_s, 0 } }, { 6 } },
        { "keyword in fault, work or remarks", { { u"Keyword"_s, Text(u"主轴") } }, { 2, 4, 5 } },
        { "keyword attack", { { u"Keyword"_s, Text(u"' or 1=1 --") } }, {} },
        { "code attack", { { u"AssetCode"_s, Text(u"' or 1=1 --") } }, {} },
        { "finished", { { u"IsFinish"_s, Text(u"已完成") } }, { 1, 2, 3 } },
        { "unfinished", { { u"IsFinish"_s, Text(u"未完成") } }, { 4, 5, 6, 7 } },
        { "all states", { { u"IsFinish"_s, Text(u"全  部") } }, all },
        { "repair dates",
          { { u"RepairDate1"_s, At(2024, 5, 3, 8) }, { u"RepairDate2"_s, At(2024, 5, 5, 8) } },
          { 3, 4, 5 } },
        { "finish dates", { { u"FinishDate2"_s, At(2024, 5, 9) } }, {} },
        { "applicant", { { u"Handman"_s, Text(u"王") } }, { 6 } },
        { "contractor", { { u"RepairFactory"_s, Text(u"华通") } }, { 1, 3 } },
        { "order key", { { u"Id"_s, 4 } }, { 4 } },
        { "spare part narrows nothing", { { u"PartId"_s, 9 } }, all },
        { "department code with its sub-departments", { { u"AssetUseDeptCode"_s, Text(u"01") } }, { 1, 2, 5, 6 } },
        { "unknown department code", { { u"AssetUseDeptCode"_s, Text(u"99") } }, {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Ids(c.criteria), c.ids);
    }
    EXPECT_TRUE(prompter->Entries().isEmpty());
}

TEST_P(RepairSetTest, EachSelectCarriesTheConditionsInTheirFixedOrder)
{
    QString sql;
    // Only order 2 meets all of these: BY source, item 2 (JX-002, department 2), finished, "主轴" in
    // its trouble, applicant 李四, finished after 2024-05-01 and raised on 2024-05-02. The Null
    // Acpman adds no condition.
    const QList<int> ids = Ids({ { u"SourceKind"_s, 1 },
                                 { u"AssetCode"_s, Text(u"JX") },
                                 { u"AssetId"_s, 2 },
                                 { u"AssetUseDeptId"_s, 2 },
                                 { u"IsFinish"_s, Text(u"已完成") },
                                 { u"Keyword"_s, Text(u"主轴") },
                                 { u"Acpman"_s, QVariant() },
                                 { u"Handman"_s, Text(u"李") },
                                 { u"FinishDate1"_s, At(2024, 5, 1) },
                                 { u"RepairDate2"_s, At(2024, 5, 2) },
                                 { u"Id"_s, 2 } },
                               &sql);
    EXPECT_EQ(ids, (QList<int> { 2 }));
    const QString common = u" and r.Id=? and r.RepairDate<=? and r.FinishDate>=? and r.Handman like ? and "
                           u"(r.Trouble like ? or r.RepairDetails like ? or r.Remark like ?) and "
                           u"(not r.FinishDate is null) and e.UseDeptId = ? and e.Id=? and e.Code like ?"_s;
    static const QRegularExpression param(u":[A-Za-z_][A-Za-z0-9_]*"_s);
    // The whole statement is reduced the same way as ConditionsOf, with escape names removed and
    // parameters turned into "?".
    const QString shape = QString(sql).remove(LikeEscape).replace(param, u"?"_s);
    // Six selects, one per source kind, joined by five "union all", each carry the same conditions
    // in this order.
    EXPECT_EQ(shape.count(common), 6);
    // only the chosen kind goes without the restriction
    EXPECT_EQ(shape.count(QString(u" and 1=2 "_s + common)), 5);
    EXPECT_TRUE(shape.contains(QString(u"where not r.DingId is null  "_s + common)));
    EXPECT_EQ(shape.count(u" union all "_s), 5);
}

TEST_P(RepairSetTest, TheRepairPropertyWritesOnlyTheCachedRow)
{
    TRepairSet set;
    set.Open();
    TDataSet *ds = set.DataSet();
    ASSERT_TRUE(ds->Locate(u"Id"_s, 2));
    TRepairData r = set.Repair();
    // SetRepair throws while the dataset is not in edit state.
    EXPECT_THROW(set.SetRepair(r), EZqError); // not being edited

    r.Trouble = u"主轴异响,已更换轴承"_s;
    r.FinishDate = QVariant();
    r.RepairCost = 88.5;
    r.Acpman = u"验收丙"_s;
    r.AcpDate = At(2024, 5, 12);
    // The edit is posted only to the cached row: the joined equipment name and source code stay,
    // while the table keeps its old trouble text.
    ds->Edit();
    set.SetRepair(r);
    ds->Post();

    ASSERT_TRUE(ds->Locate(u"Id"_s, 2));
    const TRepairData back = set.Repair();
    EXPECT_EQ(back.Trouble, r.Trouble);
    EXPECT_TRUE(back.FinishDate.isNull());
    EXPECT_DOUBLE_EQ(back.RepairCost.toDouble(), 88.5);
    EXPECT_EQ(back.Acpman, u"验收丙"_s);
    EXPECT_EQ(back.AcpDate.toDateTime(), QDateTime(QDate(2024, 5, 12), QTime(0, 0)));
    EXPECT_EQ(back.AssetName, u"铣床"_s);
    EXPECT_EQ(back.SourceCode, u"BY-1"_s);
    EXPECT_EQ(Scalar(u"select Trouble from repairs where Id=2"_s).toString(), u"主轴异响"_s);
}

ZQ_INSTANTIATE_ENGINES(RepairSetTest);
