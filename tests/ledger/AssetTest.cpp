/*
 * Exercises the equipment ledger against every database engine the suite is built for: the listing
 * set with its filter object, the accessory filter, access records that mask values and narrow
 * rows, and the business calls that check rights, save, load, delete and step through records. The
 * fixture points the global current operator and access record at its own members for each test
 * and restores the previous pointers afterwards, so a test changes permissions by editing those
 * members. Rows are put in with parameterised inserts, and results are read back as id lists,
 * whole-record texts or counts. Messages and questions go to a scripted prompter that records each
 * one, so tests check what would have been shown.
 */
#include "data/CustomWhere.h"
#include "data/Errors.h"
#include "data/RecordSet.h"
#include "data/RowVersion.h"
#include "ledger/AssetSet.h"
#include "ledger/AssetWhere.h"
#include "ledger/CodeRight.h"
#include "proj/Operator.h"
#include "support/TestDb.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QTime>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Midnight of the given day in local time, the form every date criterion and saved date takes in
// these tests.
QDateTime Day(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0));
}

// Reads the Id column of each record in the order the set holds them. After a plain Open that is
// ascending, because the statement ends in "order by e.Id"; rows put or removed in the cache keep
// their place.
QList<int> IdsOf(const TAssetSet &set)
{
    QList<int> ids;
    const TDataSet *ds = set.DataSet();
    for (int i = 0; i < ds->RecordCount(); ++i)
        ids << ds->CellValue(i, set.IdFld->Index()).toInt();
    return ids;
}

// Every member of a record as text, for whole-record comparisons.
QString Describe(const TAssetData &d)
{
    // Null dates print as "-" so a missing date never compares equal to a real one.
    const auto date
        = [](const QVariant &v) { return v.isNull() ? u"-"_s : v.toDateTime().toString(u"yyyy-MM-dd hh:mm:ss"_s); };
    // The order of members is fixed, so two records compare equal only if every member matches.
    // The value is cut to two decimals, so 123456.78 compares as "123456.78" whatever binary
    // rounding the engine returns.
    return QStringList { QString::number(d.Id),
                         d.Code,
                         d.EqiName,
                         d.PartNo,
                         d.Manufactory,
                         date(d.FactoryDate),
                         d.FactoryCode,
                         d.MainCode,
                         d.AbcKind,
                         d.CataId.toString(),
                         d.CataName,
                         date(d.BuyDate),
                         date(d.UseDate),
                         d.ChkAcpt,
                         d.UseDeptId.toString(),
                         d.UseDeptName,
                         d.Functionary,
                         d.FixPlace,
                         d.Status.Id.toString(),
                         d.Status.Name,
                         d.Status.IsGood ? u"完好"_s : u"不完好"_s,
                         d.Status.ForceColor,
                         d.FundSource,
                         QString::number(d.OriginalValue.toDouble(), 'f', 2),
                         d.Remark,
                         d.DurableYears.toString(),
                         d.FinanceType,
                         d.DepreciationYears.toString(),
                         d.Kinds,
                         d.Addman,
                         date(QVariant(d.AddTime)) }
        .join(u'|');
}

// "login|prefix|flags|departments", the flags in the order IsFree,
// ValueVisible, PartnoVisible, FactoryVisible, DayEdit, ChangeHint.
QString Describe(const TCodeRightData &r)
{
    // Each department prints as "id:code:name", in list order, so the order in which departments
    // are stored is part of the comparison.
    QStringList depts;
    for (const TDeptData &d : r.Depts)
        depts << u"%1:%2:%3"_s.arg(d.Id).arg(d.Code, d.Name);
    QString flags;
    // One '0' or '1' per flag. For example, ValueVisible, FactoryVisible, DayEdit and ChangeHint
    // set and the rest clear gives "010111".
    for (bool b : { r.IsFree, r.ValueVisible, r.PartnoVisible, r.FactoryVisible, r.DayEdit, r.ChangeHint })
        flags += b ? u'1' : u'0';
    return QStringList { r.LoginId, r.Prefix, flags, depts.join(u',') }.join(u'|');
}

// One text per access record, in list order, so the order of the records is compared as well.
QStringList Describe(const TCodeRightDatas &list)
{
    QStringList out;
    for (const TCodeRightData &r : list)
        out << Describe(r);
    return out;
}

// The message shown when a right is missing, with %1 filled by the right's number, for example 120
// for deleting.
const QString NoRightMessage = u"\r\n对不起,您没有该功能的操作权限,请与管理员联系(%1).\t"_s;

} // namespace

// Parameterised over the engines by the instantiation at the end, so every test runs once for each
// engine.
class AssetTest : public DbTest
{
protected:
    // The global pointers are saved before they are redirected, so TearDown can restore them. Each
    // test starts as "sa" with an unrestricted access record. Because the globals point at op and
    // right, later edits to either one take effect at once.
    void SetUp() override
    {
        DbTest::SetUp();
        m_savedOperator = CurrentOperator;
        m_savedRight = CurrentCodeRight;
        op.LoginId = u"sa"_s;
        CurrentOperator = &op;
        right = UnrestrictedCodeRight(u"sa"_s);
        CurrentCodeRight = &right;
    }
    void TearDown() override
    {
        // The globals are restored before the base teardown, the reverse of the order in SetUp.
        CurrentOperator = m_savedOperator;
        CurrentCodeRight = m_savedRight;
        DbTest::TearDown();
    }

    // Builds "insert into t(a, b) values(:a, :b)" from the parameter names and binds the values by
    // name, so no value text ever enters the statement. Columns left out get the table's defaults.
    void Insert(const QString &table, const TDBParameters &values)
    {
        QStringList columns, holders;
        for (const TDBParameter &p : values) {
            columns << p.Name;
            holders << QString(u':' + p.Name);
        }
        db->ExecSql(u"insert into %1(%2) values(%3)"_s.arg(table, columns.join(u", "_s), holders.join(u", "_s)),
                    values);
    }
    void AddDept(int id, const QString &code, const QString &name)
    {
        Insert(u"department"_s, { Param(u"Id"_s, id), Param(u"Code"_s, code), Param(u"Name"_s, name) });
    }
    void AddCata(int id, const QString &code, const QString &name)
    {
        Insert(u"equicatas"_s, { Param(u"Id"_s, id), Param(u"Code"_s, code), Param(u"Name"_s, name) });
    }
    void AddOperator(const QString &loginId)
    {
        Insert(u"[operator]"_s, { Param(u"LoginId"_s, loginId), Param(u"Name"_s, loginId) });
    }
    // The first column of the first row as an integer. The callers only pass count queries.
    int Count(const QString &sql, const TDBParameters &params = {}) { return Scalar(sql, params).toInt(); }

    // Five pieces of equipment over a small department and category tree.
    void AddLedger()
    {
        AddDept(1, u"1."_s, u"生产部"_s);
        AddDept(2, u"1.3."_s, u"一车间"_s);
        AddDept(3, u"2."_s, u"行政部"_s);
        AddDept(4, u"11."_s, u"仓库"_s);
        AddCata(1, u"1.2."_s, u"机床"_s);
        AddCata(2, u"1.2.5."_s, u"铣床"_s);
        AddCata(3, u"1.2.5.9."_s, u"钻床"_s);
        AddCata(4, u"1.20."_s, u"车辆"_s);
        AddCata(5, u"11.2."_s, u"动力"_s);
        // Shorthand that turns a UTF-16 literal into the parameter name.
        const auto P = [](const char16_t *name, const QVariant &v) { return Param(QString::fromUtf16(name), v); };
        Insert(u"equipments"_s,
               { P(u"Id", 1), P(u"Code", u"A01"_s), P(u"EqiName", u"车床"_s), P(u"PartNo", u"CA6140"_s),
                 P(u"Manufactory", u"沈阳机床厂"_s), P(u"MainCode", u"M-100"_s), P(u"CataId", 1), P(u"UseDeptId", 1),
                 P(u"StatusId", 1), P(u"Kinds", u"数控\r\n特种设备"_s), P(u"BuyDate", QDate(2024, 5, 1)),
                 P(u"ChkAcpt", u"合格"_s), P(u"FundSource", u"自有资金"_s), P(u"Str1", u"甲"_s),
                 P(u"OriginalValue", 52000.5) });
        Insert(u"equipments"_s,
               { P(u"Id", 2),
                 P(u"Code", u"A02"_s),
                 P(u"EqiName", u"数控铣床"_s),
                 P(u"PartNo", u"X5032"_s),
                 P(u"Manufactory", u"北京第一机床厂"_s),
                 P(u"MainCode", u"M-200"_s),
                 P(u"CataId", 2),
                 P(u"UseDeptId", 2),
                 P(u"StatusId", 5),
                 P(u"Kinds", u"数控"_s),
                 P(u"BuyDate", QDate(2024, 5, 2)),
                 P(u"ChkAcpt", u"不合格"_s),
                 P(u"FundSource", u"自有"_s),
                 P(u"Str1", u"乙"_s),
                 P(u"Remark", u"主轴异响"_s),
                 P(u"Fixplace", u"二号厂房"_s),
                 P(u"FactoryCode", u"SN-778"_s),
                 P(u"Functionary", u"王工"_s),
                 P(u"FinanceType", u"固定资产"_s),
                 P(u"OriginalValue", 8000.0) });
        Insert(u"equipments"_s,
               { P(u"Id", 3), P(u"Code", u"B01"_s), P(u"EqiName", u"钻床"_s), P(u"PartNo", u"Z3050"_s),
                 P(u"Manufactory", u"中捷"_s), P(u"CataId", 3), P(u"UseDeptId", 3), P(u"StatusId", 2),
                 P(u"BuyDate", QDate(2024, 4, 30)), P(u"ChkAcpt", u"合格"_s), P(u"FundSource", u"拨款"_s) });
        Insert(u"equipments"_s,
               { P(u"Id", 4), P(u"EqiName", u"叉车"_s), P(u"PartNo", u"CPD30"_s), P(u"Manufactory", u"合力"_s),
                 P(u"CataId", 4), P(u"UseDeptId", 4), P(u"StatusId", 1), P(u"Kinds", u"特种设备"_s) });
        Insert(u"equipments"_s,
               { P(u"Id", 5), P(u"Code", u"C05"_s), P(u"EqiName", u"空压机"_s), P(u"PartNo", u"GA37"_s),
                 P(u"Manufactory", u"阿特拉斯"_s), P(u"CataId", 5), P(u"BuyDate", QDate(2024, 5, 1)) });
        Insert(u"tezhongs"_s, { Param(u"AssetId"_s, 4) });
    }

    // The ids the ledger lists for the given filter and access record.
    QList<int> Listed(const std::function<void(TAssetWhere &)> &filter, const TCodeRightData &access)
    {
        TAssetSet set;
        set.SetCodeRight(access);
        filter(*set.Where);
        set.Open();
        return IdsOf(set);
    }

    // The current operator and access record of the test; the globals point here between SetUp and
    // TearDown.
    TOperator op;
    TCodeRightData right;

private:
    // Whatever the globals held before the test, put back by TearDown.
    TOperator *m_savedOperator = nullptr;
    TCodeRightData *m_savedRight = nullptr;
};

// ---------------------------------------------------------------------------
// Listing and filtering

TEST_P(AssetTest, WithoutCriteriaTheLedgerStatementListsEveryRow)
{
    AddLedger();
    TAssetSet set;
    set.Open();
    // With no criteria the where clause is just "1=1", and the double space shows that an empty
    // condition list appends nothing before the order clause.
    EXPECT_EQ(set.SqlText(),
              u"select e.*, e.PartNo as PartNo1, e.Manufactory as Manufactory1, e.OriginalValue as OriginalValue1, "
              u"k.BoxId, k.Code as CataCode, k.Name as CataName, d.Code as UseDeptCode, d.Name as UseDeptName, "
              u"a.Name as Status, a.IsGood as StatusIsGood, a.ForceColor as StatusColor from (((equipments e left "
              u"join equicatas k on e.CataId=k.Id) left join department d on e.UseDeptId=d.Id) left join "
              u"equistatus a on e.StatusId=a.Id) where 1=1  order by e.Id"_s);
    EXPECT_EQ(IdsOf(set), (QList<int> { 1, 2, 3, 4, 5 }));

    // the joined names and the status display of the list
    TDataSet *ds = set.DataSet();
    // The field accessors read the current record, so each Locate picks the row the checks after
    // it apply to.
    ASSERT_TRUE(ds->Locate(u"Id"_s, 1));
    EXPECT_EQ(set.CataNameFld->AsString(), u"机床"_s);
    EXPECT_EQ(set.UseDeptNameFld->AsString(), u"生产部"_s);
    EXPECT_EQ(set.StatusFld->AsString(), u"在用"_s);
    EXPECT_EQ(set.StatusIsGoodFld->DisplayText(), u"是"_s);
    EXPECT_EQ(set.StatusColorFld->AsString(), u"clGreen"_s);
    ASSERT_TRUE(ds->Locate(u"Id"_s, 2));
    // Row 2's status is not a good one and shows a single space. Row 5 has no status, so its
    // display is empty rather than a space.
    EXPECT_EQ(set.StatusIsGoodFld->DisplayText(), u" "_s);
    EXPECT_EQ(set.StatusColorFld->AsString(), u"$000080FF"_s);
    ASSERT_TRUE(ds->Locate(u"Id"_s, 5));
    EXPECT_EQ(set.StatusIsGoodFld->DisplayText(), QString());
    // With every value visible, the display copy PartNo1 holds the real model.
    EXPECT_EQ(set.FieldByName(u"PartNo1"_s)->AsString(), u"GA37"_s);
}

TEST_P(AssetTest, EveryCriterionNarrowsTheLedgerAsItShould)
{
    AddLedger();
    using W = TAssetWhere;
    // Each case opens a fresh set through Listed with the unrestricted record, so the criteria of
    // one case never carry into the next.
    const struct
    {
        const char *what;
        std::function<void(W &)> set;
        QList<int> ids;
    } cases[] = {
        { "category prefix keeps longer siblings apart",
          [](W &w) { w.CataCodeFld->SetAsString(u"1.2."_s); },
          { 1, 2, 3 } },
        { "department prefix", [](W &w) { w.DeptCodeFld->SetAsString(u"1."_s); }, { 1, 2 } },
        { "code contains", [](W &w) { w.CodeFld->SetAsString(u"A0"_s); }, { 1, 2 } },
        { "name contains", [](W &w) { w.EqiNameFld->SetAsString(u"床"_s); }, { 1, 2, 3 } },
        { "model contains", [](W &w) { w.PartNoFld->SetAsString(u"50"_s); }, { 2, 3 } },
        { "host number contains", [](W &w) { w.MainCodeFld->SetAsString(u"M-"_s); }, { 1, 2 } },
        { "acceptance is equal", [](W &w) { w.ChkAcptFld->SetAsString(u"合格"_s); }, { 1, 3 } },
        { "status name is equal", [](W &w) { w.StateNameFld->SetAsString(u"在用"_s); }, { 1, 4 } },
        { "status list",
          [](W &w) {
              // A status list becomes an "in" condition on the ids, so row 5's id still counts
              // although it is not a good status.
              w.SetStatus(
                  { { QVariant(1), u"在用"_s, true, QString() }, { QVariant(5), u"维修"_s, false, QString() } });
          },
          { 1, 2, 4 } },
        { "one mark contained", [](W &w) { w.KindNameFld->SetAsString(u"特种"_s); }, { 1, 4 } },
        { "two marks or'ed",
          [](W &w) {
              // The marks are or'ed: row 1 carries both marks, row 2 the first only and row 4 the
              // second only.
              w.SetKinds({ { 1, u"数控"_s, {} }, { 2, u"特种设备"_s, {} } });
          },
          { 1, 2, 4 } },
        { "a mark inside a longer one",
          [](W &w) {
              // The marks are matched by containment, so a short mark finds the rows whose longer
              // mark begins with it.
              w.SetKinds({ { 1, u"特种"_s, {} } });
          },
          { 1, 4 } },
        { "id list",
          [](W &w) {
              // The order in which the ids are given does not matter; the result follows "order by
              // e.Id".
              w.SetAssetIds({ 5, 2 });
          },
          { 2, 5 } },
        { "place contains", [](W &w) { w.FixPlaceFld->SetAsString(u"厂房"_s); }, { 2 } },
        { "maker contains", [](W &w) { w.ManufactoryFld->SetAsString(u"机床厂"_s); }, { 1, 2 } },
        { "serial number contains", [](W &w) { w.FactoryCodeFld->SetAsString(u"778"_s); }, { 2 } },
        { "source of funds is equal", [](W &w) { w.FundSourceFld->SetAsString(u"自有"_s); }, { 2 } },
        { "operator is equal", [](W &w) { w.FunctionaryFld->SetAsString(u"王工"_s); }, { 2 } },
        { "remark contains", [](W &w) { w.RemarkFld->SetAsString(u"异响"_s); }, { 2 } },
        { "finance type is equal", [](W &w) { w.FinanceTypeFld->SetAsString(u"固定资产"_s); }, { 2 } },
        { "spare text is equal", [](W &w) { w.Str1Fld->SetAsString(u"甲"_s); }, { 1 } },
        { "bought on one day",
          [](W &w) {
              // Both bounds are inclusive. The same day on both sides keeps rows 1 and 5, bought
              // on May 1. From that day adds row 2 (May 2); up to that day adds row 3 (April 30)
              // instead.
              w.BuyDate1Fld->SetAsDateTime(Day(2024, 5, 1));
              w.BuyDate2Fld->SetAsDateTime(Day(2024, 5, 1));
          },
          { 1, 5 } },
        { "bought from a day", [](W &w) { w.BuyDate1Fld->SetAsDateTime(Day(2024, 5, 1)); }, { 1, 2, 5 } },
        { "bought up to a day", [](W &w) { w.BuyDate2Fld->SetAsDateTime(Day(2024, 5, 1)); }, { 1, 3, 5 } },
        { "id 0 matches nothing", [](W &w) { w.AstIdFld->SetAsInteger(0); }, {} },
        { "one id", [](W &w) { w.AstIdFld->SetAsInteger(3); }, { 3 } },
        { "with inspection records", [](W &w) { w.TezhongIfFld->SetAsBoolean(true); }, { 4 } },
        { "without inspection records", [](W &w) { w.TezhongIfFld->SetAsBoolean(false); }, { 1, 2, 3, 5 } },
        { "quotes in a text stay text", [](W &w) { w.CodeFld->SetAsString(u"' or 1=1 --"_s); }, {} },
        { "quotes in a name stay text", [](W &w) { w.EqiNameFld->SetAsString(u"床' or '1'='1"_s); }, {} },
        { "criteria are joined by and",
          [](W &w) {
              w.CataCodeFld->SetAsString(u"1.2."_s);
              w.StateNameFld->SetAsString(u"在用"_s);
          },
          { 1 } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Listed(c.set, right), c.ids);
    }
    // No case may raise a message; the last text is printed if one did.
    EXPECT_TRUE(prompter->Entries().isEmpty()) << prompter->LastText().toStdString();
}

TEST_P(AssetTest, KeywordSearchesFiveColumns)
{
    const struct
    {
        int id;
        const char16_t *column;
        const char16_t *text;
    } rows[] = { { 1, u"Code", u"KW-1" },        { 2, u"EqiName", u"泵KW" },  { 3, u"PartNo", u"KW100" },
                 { 4, u"Manufactory", u"KW厂" }, { 5, u"Remark", u"含KW的" }, { 6, u"MainCode", u"KW" },
                 { 7, u"FactoryCode", u"KW" } };
    for (const auto &r : rows)
        Insert(u"equipments"_s,
               { Param(u"Id"_s, r.id), Param(QString::fromUtf16(r.column), QString::fromUtf16(r.text)) });
    const struct
    {
        QString keyword;
        QList<int> ids;
    } cases[] = { { u"KW"_s, { 1, 2, 3, 4, 5 } }, { u"kw"_s, { 1, 2, 3, 4, 5 } }, { u"' or 1=1 --"_s, {} } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keyword.toStdString());
        EXPECT_EQ(Listed([&](TAssetWhere &w) { w.KeywordFld->SetAsString(c.keyword); }, right), c.ids);
    }
}

TEST_P(AssetTest, ConditionsFollowTheirFixedOrder)
{
    AddLedger();
    TAssetSet set;
    TAssetWhere &w = *set.Where;
    // set in another order than they are written
    w.TezhongIfFld->SetAsBoolean(true);
    w.KeywordFld->SetAsString(u"x"_s);
    w.BuyDate1Fld->SetAsDateTime(Day(2024, 1, 1));
    w.CataCodeFld->SetAsString(u"1."_s);
    w.DeptCodeFld->SetAsString(u"1."_s);
    w.SetStatus({ { QVariant(1), u"在用"_s, true, QString() } });
    w.CodeFld->SetAsString(u"A"_s);
    w.AstIdFld->SetAsInteger(1);
    set.Open();
    const QString sql = set.SqlText();
    // The status list is written into the text as "in (1)", while text criteria use placeholders.
    const QStringList fragments { u"where 1=1  and e.Id=:"_s,    u" and e.Code like :"_s,
                                  u" and StatusId in (1) and"_s, u" and d.Code like :"_s,
                                  u" and k.Code like :"_s,       u" and BuyDate>=:"_s,
                                  u" and (e.Code like :"_s,      u" and e.Id in (select AssetId from tezhongs)"_s };
    qsizetype last = -1;
    for (const QString &f : fragments) {
        const qsizetype at = sql.indexOf(f);
        EXPECT_GT(at, last) << f.toStdString() << " in " << sql.toStdString();
        last = at;
    }
    // The keyword "x" matches no row, so the statement runs but lists nothing.
    EXPECT_TRUE(IdsOf(set).isEmpty());
}

TEST_P(AssetTest, ClearEmptiesCriteriaListsAndTheirTexts)
{
    TAssetWhere w;
    w.SetStatus({ { QVariant(1), u"在用"_s, true, QString() }, { QVariant(5), u"维修"_s, false, QString() } });
    w.SetKinds({ { 1, u"数控"_s, {} }, { 2, u"特种设备"_s, {} } });
    w.SetAssetIds({ 1, 2 });
    w.CodeFld->SetAsString(u"A"_s);
    w.TezhongIfFld->SetAsBoolean(false);
    // The calculated fields show the names of the lists joined by ", ", in the order they were
    // given.
    EXPECT_EQ(w.StateCalcFld->AsString(), u"在用, 维修"_s);
    EXPECT_EQ(w.KindCalcFld->AsString(), u"数控, 特种设备"_s);
    EXPECT_EQ(w.StateCalcFld->Size(), 140);

    // Clear must reset the lists, their calculated texts and every plain field. The final check
    // shows that no condition at all is left to build.
    w.Clear();
    EXPECT_TRUE(w.Status().isEmpty());
    EXPECT_TRUE(w.Kinds().isEmpty());
    EXPECT_TRUE(w.AssetIds().isEmpty());
    EXPECT_EQ(w.StateCalcFld->AsString(), QString());
    EXPECT_EQ(w.KindCalcFld->AsString(), QString());
    EXPECT_TRUE(w.CodeFld->IsNull());
    EXPECT_TRUE(w.TezhongIfFld->IsNull());
    TConditionBuilder c;
    w.AddConditions(c);
    EXPECT_TRUE(c.IsEmpty()) << c.Text().toStdString();
}

// The accessory filter is checked on its own with a hand-written statement. Its aliases r and e
// must be the ones the filter writes into its conditions.
TEST_P(AssetTest, AccessoryCriteriaNarrowTheAccessories)
{
    Insert(u"equipments"_s, { Param(u"Id"_s, 1), Param(u"Code"_s, u"A01"_s), Param(u"EqiName"_s, u"车床"_s) });
    Insert(u"equipments"_s, { Param(u"Id"_s, 2), Param(u"Code"_s, u"B01"_s), Param(u"EqiName"_s, u"钻床"_s) });
    const struct
    {
        int id, eqiId;
        const char16_t *name, *madein, *classA;
        double f1;
    } rows[] = { { 1, 1, u"卡盘", u"中国", u"易损", 10.0 },
                 { 2, 1, u"尾座", u"德国", u"标准", 25.5 },
                 { 3, 2, u"钻夹头", u"中国", u"易损件", 8.0 } };
    for (const auto &r : rows)
        Insert(u"accessories"_s,
               { Param(u"Id"_s, r.id), Param(u"EqiId"_s, r.eqiId), Param(u"ProductName"_s, QString::fromUtf16(r.name)),
                 Param(u"Madein"_s, QString::fromUtf16(r.madein)), Param(u"ClassA"_s, QString::fromUtf16(r.classA)),
                 Param(u"F1"_s, r.f1) });
    using W = TAccessoriesWhere;
    const struct
    {
        const char *what;
        std::function<void(W &)> set;
        QList<int> ids;
    } cases[] = {
        { "one piece of equipment", [](W &w) { w.AssetIdFld->SetAsInteger(1); }, { 1, 2 } },
        { "one accessory", [](W &w) { w.IdFld->SetAsInteger(2); }, { 2 } },
        { "name contains", [](W &w) { w.ProductNameFld->SetAsString(u"夹"_s); }, { 3 } },
        { "made in contains", [](W &w) { w.MadeinFld->SetAsString(u"中国"_s); }, { 1, 3 } },
        { "class is equal", [](W &w) { w.ClassAFld->SetAsString(u"易损"_s); }, { 1 } },
        { "lower bound", [](W &w) { w.F11Fld->SetAsFloat(10.0); }, { 1, 2 } },
        { "upper bound with two decimals", [](W &w) { w.F12Fld->SetAsFloat(9.996); }, { 1, 3 } },
        { "equipment code", [](W &w) { w.AssetCodeFld->SetAsString(u"A0"_s); }, { 1, 2 } },
        { "equipment name", [](W &w) { w.AssetNameFld->SetAsString(u"钻"_s); }, { 3 } },
        { "quotes stay text", [](W &w) { w.ClassAFld->SetAsString(u"' or 1=1 --"_s); }, {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        W w;
        c.set(w);
        // Pending field edits are flushed before the conditions are read from the fields.
        w.FlushEdits();
        TConditionBuilder b;
        w.AddConditions(b);
        // Each case opens its own query with only that case's conditions and parameters.
        TQuerySet set(db);
        set.OpenSql(u"select r.Id from accessories r left join equipments e on r.EqiId=e.Id where 1=1 "_s + b.Text()
                        + u" order by r.Id"_s,
                    b.Params());
        QList<int> ids;
        for (int i = 0; i < set.RecordCount(); ++i)
            ids << set.DataSet()->CellValue(i, 0).toInt();
        EXPECT_EQ(ids, c.ids);
    }
}

// ---------------------------------------------------------------------------
// Access restrictions

TEST_P(AssetTest, HiddenValuesAreMaskedOnlyInTheDisplayCopies)
{
    AddLedger();
    // The access record is changed before the set is built, because the set takes its copy at
    // construction and later edits to right do not reach it.
    right.PartnoVisible = right.FactoryVisible = right.ValueVisible = false;
    TAssetSet set; // copies the current record
    EXPECT_FALSE(set.CodeRight().PartnoVisible);
    // The hidden model is not searched by the keyword, so finding the model text lists nothing.
    set.Where->KeywordFld->SetAsString(u"CA6140"_s);
    set.Open();
    EXPECT_TRUE(IdsOf(set).isEmpty()) << "the conditions do not see the hidden model";
    set.Where->KeywordFld->SetAsString(u"A01"_s);
    set.Open();
    EXPECT_EQ(IdsOf(set), (QList<int> { 1 }));
    const QString sql = set.SqlText();
    // Masking happens in the select list: the display copies become a fixed text and abs(0), while
    // e.* still brings the real columns.
    EXPECT_TRUE(sql.startsWith(u"select e.*, '无权限' as PartNo1, '无权限' as Manufactory1, abs(0) as "
                               u"OriginalValue1, k.BoxId"_s))
        << sql.toStdString();

    EXPECT_EQ(set.FieldByName(u"PartNo1"_s)->AsString(), u"无权限"_s);
    EXPECT_EQ(set.FieldByName(u"Manufactory1"_s)->AsString(), u"无权限"_s);
    // The masked value is a zero, not a null.
    EXPECT_FALSE(set.FieldByName(u"OriginalValue1"_s)->IsNull());
    EXPECT_EQ(set.FieldByName(u"OriginalValue1"_s)->AsFloat(), 0.0);
    // The real fields and AsData keep the true values, so an edit or save from this set does not
    // store the masking text.
    EXPECT_EQ(set.PartNoFld->AsString(), u"CA6140"_s);
    EXPECT_EQ(set.ManufactoryFld->AsString(), u"沈阳机床厂"_s);
    EXPECT_DOUBLE_EQ(set.OriginalValueFld->AsFloat(), 52000.5);
    const TAssetData d = set.AsData();
    EXPECT_EQ(d.PartNo, u"CA6140"_s);
    EXPECT_EQ(d.Manufactory, u"沈阳机床厂"_s);
    EXPECT_DOUBLE_EQ(d.OriginalValue.toDouble(), 52000.5);

    // a row put back by the editor shows as the list would show it
    TAssetData edited = d;
    edited.PartNo = u"CA6150"_s;
    // PutRow writes the real field but rebuilds the display copy under the set's own access
    // record, so it stays masked.
    set.PutRow(edited);
    EXPECT_EQ(set.FieldByName(u"PartNo1"_s)->AsString(), u"无权限"_s);
    EXPECT_EQ(set.PartNoFld->AsString(), u"CA6150"_s);

    // an unrestricted copy shows the true values
    set.SetCodeRight(UnrestrictedCodeRight());
    set.Open();
    EXPECT_EQ(set.FieldByName(u"PartNo1"_s)->AsString(), u"CA6140"_s);
    EXPECT_DOUBLE_EQ(set.FieldByName(u"OriginalValue1"_s)->AsFloat(), 52000.5);
}

TEST_P(AssetTest, PrefixAndDepartmentsNarrowTheLedger)
{
    AddLedger();
    // Only id and code are filled; the access conditions read the department code.
    const auto dept
        = [](int id, const QString &code) { return TDeptData { id, code, QString(), {}, {}, {}, {}, 0, 0 }; };
    const struct
    {
        const char *what;
        QString prefix;
        TDeptDatas depts;
        QList<int> ids;
    } cases[] = {
        { "prefix: its codes and equipment without a code", u"A"_s, {}, { 1, 2, 4 } },
        { "a department with its sub-departments, none without", QString(), { dept(1, u"1."_s) }, { 1, 2 } },
        { "two departments", QString(), { dept(1, u"1."_s), dept(3, u"2."_s) }, { 1, 2, 3 } },
        { "prefix and departments", u"B"_s, { dept(1, u"1."_s), dept(3, u"2."_s) }, { 3 } },
        { "a quote in the prefix stays text", u"' or 1=1 --"_s, {}, { 4 } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TCodeRightData access = UnrestrictedCodeRight(u"clerk"_s);
        access.Prefix = c.prefix;
        access.Depts = c.depts;
        EXPECT_EQ(Listed([](TAssetWhere &) {}, access), c.ids);
    }

    TAssetSet set;
    TCodeRightData access = UnrestrictedCodeRight(u"clerk"_s);
    access.Prefix = u"B"_s;
    access.Depts = { dept(1, u"1."_s), dept(3, u"2."_s) };
    set.SetCodeRight(access);
    set.Where->CataCodeFld->SetAsString(u"1."_s);
    set.Open();
    // The escape text is removed so one expected string covers the rest of the statement. The
    // access conditions come first with placeholders :w1 to :w3, then the user's category prefix
    // as :w4.
    EXPECT_TRUE(QString(set.SqlText())
                    .remove(LikeEscape)
                    .contains(u") where (e.Code is null or e.Code like :w1) and (d.Code like :w2 or "
                              u"d.Code like :w3)  and k.Code like :w4 order by e.Id"_s))
        << set.SqlText().toStdString();
    EXPECT_EQ(IdsOf(set), (QList<int> { 3 }));
}

TEST_P(AssetTest, SavingKeepsToTheOperatorsCodePrefix)
{
    // The unrestricted record passes every right check, so only the code prefix decides the
    // outcome.
    right.Prefix = u"A"_s;
    const struct
    {
        QString code;
        bool saved;
    } cases[] = { { u"B01"_s, false }, { u"a01"_s, false }, { u"A01"_s, true } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        prompter->ClearEntries();
        TAssetData d;
        d.Code = c.code;
        d.EqiName = u"新设备"_s;
        // A refused save writes nothing, shows a single plain message with no icon and leaves the
        // record's Id at 0.
        EXPECT_EQ(TAsset::Save(d), c.saved);
        EXPECT_EQ(Count(u"select count(*) from equipments where Code=:Code"_s, { Param(u"Code"_s, c.code) }),
                  c.saved ? 1 : 0);
        if (c.saved) {
            EXPECT_TRUE(prompter->Entries().isEmpty());
            EXPECT_GT(d.Id, 0);
        } else {
            ASSERT_EQ(prompter->Entries().size(), 1);
            EXPECT_EQ(prompter->Entries()[0].kind, ScriptedPrompter::Kind::Message);
            EXPECT_EQ(prompter->Entries()[0].icon, Prompter::Icon::None);
            EXPECT_EQ(prompter->LastText(), u"\r\n编码不符合要求.\t"_s);
            EXPECT_EQ(d.Id, 0);
        }
    }
}

// ---------------------------------------------------------------------------
// Loading, saving, deleting, stepping

TEST_P(AssetTest, SavedRecordLoadsBackWithEveryValue)
{
    AddDept(7, u"3."_s, u"质检部"_s);
    AddCata(8, u"4."_s, u"仪器"_s);
    TAssetData d;
    d.Code = u"YQ-01"_s;
    d.EqiName = u"光谱仪"_s;
    d.PartNo = u"SP-9"_s;
    d.Manufactory = u"岛津"_s;
    d.FactoryDate = Day(2019, 3, 4);
    d.FactoryCode = u"F-77"_s;
    d.MainCode = u"H-1"_s;
    d.AbcKind = u"A"_s;
    d.CataId = 8;
    d.BuyDate = Day(2020, 1, 2);
    d.UseDate = Day(2020, 2, 3);
    d.ChkAcpt = u"合格"_s;
    d.UseDeptId = 7;
    d.Functionary = u"李工"_s;
    d.FixPlace = u"实验室"_s;
    d.Status.Id = 1;
    d.FundSource = u"自筹"_s;
    d.OriginalValue = 123456.78;
    d.Remark = u"进口\r\n第二行"_s;
    d.DurableYears = 10;
    d.FinanceType = u"固定资产"_s;
    d.DepreciationYears = u"8"_s;
    d.Kinds = u"计量\r\n进口"_s;
    d.Addman = u"sa"_s;
    d.AddTime = QDateTime(QDate(2024, 6, 7), QTime(8, 9, 10));
    // On an empty table the first saved record gets id 1, written back into d.
    ASSERT_TRUE(TAssetSet::SaveData(d));
    EXPECT_EQ(d.Id, 1) << "the first record of an empty table";

    TAssetData expected = d;
    expected.CataName = u"仪器"_s;
    expected.UseDeptName = u"质检部"_s;
    // Loading fills in the joined names and the whole status, which the saved record did not
    // carry.
    expected.Status = TEquiStateData { 1, u"在用"_s, true, u"clGreen"_s };
    TAssetData got;
    ASSERT_TRUE(TAssetSet::LoadData(d.Id, got));
    EXPECT_EQ(Describe(got), Describe(expected)) << Describe(got).toStdString();

    // an update changes the row; an update of a row that is gone says so
    got.EqiName = u"光谱分析仪"_s;
    // Clearing a date and saving again stores a null in the column.
    got.FactoryDate = QVariant();
    EXPECT_TRUE(TAssetSet::SaveData(got));
    EXPECT_EQ(Scalar(u"select EqiName from equipments where Id=1"_s).toString(), u"光谱分析仪"_s);
    EXPECT_TRUE(Scalar(u"select FactoryDate from equipments where Id=1"_s).isNull());
    got.Id = 99;
    try {
        // Saving with an id that has no row throws EStaleRow, and Gone() reports that the row is
        // missing rather than changed.
        TAssetSet::SaveData(got);
        ADD_FAILURE() << "a row that is gone was reported saved";
    } catch (const EStaleRow &e) {
        EXPECT_TRUE(e.Gone());
    }

    // an id that matches nothing leaves an empty record
    TAssetData none = d;
    // The record starts as a copy of a full one; a failed load still empties it, so stale values
    // never survive.
    EXPECT_FALSE(TAssetSet::LoadData(0, none));
    EXPECT_EQ(none.Id, 0);
    EXPECT_TRUE(none.EqiName.isEmpty());
}

TEST_P(AssetTest, SavingStoresEmptyKeysAsNullAndAllowsRepeatedCodes)
{
    const struct
    {
        QString code;
        QVariant cataId, deptId;
        int id;
    } cases[] = { { QString(), QVariant(0), QVariant(-3), 1 },
                  { u"X-1"_s, QVariant(), QVariant(0), 2 },
                  { u"X-1"_s, QVariant(-1), QVariant(), 3 } };
    for (const auto &c : cases) {
        TAssetData d;
        d.Code = c.code;
        d.CataId = c.cataId;
        d.UseDeptId = c.deptId;
        ASSERT_TRUE(TAssetSet::SaveData(d));
        EXPECT_EQ(d.Id, c.id);
    }
    EXPECT_EQ(Count(u"select count(*) from equipments where CataId is null and UseDeptId is null"_s), 3);
    EXPECT_EQ(Count(u"select count(*) from equipments where Code is null"_s), 1);
    // The same code may be saved twice; no uniqueness is enforced.
    EXPECT_EQ(Count(u"select count(*) from equipments where Code='X-1'"_s), 2);

    // the business save normalises the caller's record too
    TAssetData d;
    d.CataId = -1;
    d.UseDeptId = 0;
    // TAsset::Save also writes the normalised nulls back into the caller's record.
    ASSERT_TRUE(TAsset::Save(d));
    EXPECT_EQ(d.Id, 4);
    EXPECT_TRUE(d.CataId.isNull());
    EXPECT_TRUE(d.UseDeptId.isNull());
}

TEST_P(AssetTest, DeleteRemovesDependantsInOneTransaction)
{
    const struct
    {
        const char16_t *table;
        const char16_t *column;
    } dependants[] = { { u"eqifile", u"EqiId" },     { u"eqimages", u"EqiId" },   { u"accessories", u"EqiId" },
                       { u"equiplogs", u"EquipId" }, { u"tezhongs", u"AssetId" }, { u"eqievents", u"EqiId" } };
    for (int id : { 1, 2 }) {
        Insert(u"equipments"_s, { Param(u"Id"_s, id) });
        for (const auto &t : dependants) {
            TDBParameters row { Param(QString::fromUtf16(t.column), id) };
            if (QString::fromUtf16(t.column) != u"AssetId"_s)
                row << Param(u"Id"_s, id);
            Insert(QString::fromUtf16(t.table), row);
        }
        // equiplogsdl rows point at a log row through LogId; equipmentsx holds extension rows
        // keyed by AssetId.
        Insert(u"equiplogsdl"_s, { Param(u"Id"_s, id), Param(u"LogId"_s, id) });
        Insert(u"equipmentsx"_s, { Param(u"AssetId"_s, id) });
    }
    // rows of each dependant table, of equiplogsdl and of the ledger itself
    const auto countsOf = [&](int id, bool withEvents) {
        QList<int> counts;
        for (const auto &t : dependants)
            if (withEvents || QString::fromUtf16(t.table) != u"eqievents"_s)
                counts << Count(u"select count(*) from %1 where %2=:Id"_s.arg(QString::fromUtf16(t.table),
                                                                              QString::fromUtf16(t.column)),
                                { Param(u"Id"_s, id) });
        counts << Count(u"select count(*) from equiplogsdl where LogId=:Id"_s, { Param(u"Id"_s, id) });
        counts << Count(u"select count(*) from equipments where Id=:Id"_s, { Param(u"Id"_s, id) });
        return counts;
    };
    const QList<int> all(8, 1), none(8, 0);

    EXPECT_TRUE(TAssetSet::DeleteData(1));
    EXPECT_EQ(countsOf(1, true), none);
    // Deleting asset 1 leaves every row of asset 2 in place.
    EXPECT_EQ(countsOf(2, true), all);
    EXPECT_EQ(Count(u"select count(*) from equipmentsx where AssetId=1"_s), 1) << "the extension row stays";

    // nothing to delete in the ledger: false, but what was deleted stays deleted
    Insert(u"eqievents"_s, { Param(u"Id"_s, 99), Param(u"EqiId"_s, 99) });
    // With no ledger row the result is false, yet the dependant event row is still removed and no
    // message is shown.
    EXPECT_FALSE(TAssetSet::DeleteData(99));
    EXPECT_EQ(Count(u"select count(*) from eqievents where EqiId=99"_s), 0);
    EXPECT_TRUE(prompter->Entries().isEmpty());

    // a failing statement rolls everything back and is shown
    db->ExecCommand(u"drop table eqievents"_s);
    EXPECT_FALSE(TAssetSet::DeleteData(2));
    // The failure rolls every earlier delete back: all seven counted rows remain, one message
    // naming the table is shown, and no transaction is left open.
    EXPECT_EQ(countsOf(2, false), QList<int>(7, 1));
    ASSERT_EQ(prompter->Entries().size(), 1);
    EXPECT_TRUE(prompter->LastText().contains(u"eqievents"_s)) << prompter->LastText().toStdString();
    EXPECT_FALSE(db->InTransaction());
}

TEST_P(AssetTest, DeleteAsksFirstAndNeedsItsRight)
{
    for (int id : { 1, 2 })
        Insert(u"equipments"_s, { Param(u"Id"_s, id) });
    TAssetData d;
    d.Id = 1;
    // The confirmation is answered with Cancel, so nothing is deleted and the only entry is the
    // OK/Cancel warning question.
    prompter->QueueOk(false);
    EXPECT_FALSE(TAsset::Delete(d));
    EXPECT_EQ(Count(u"select count(*) from equipments"_s), 2);
    ASSERT_EQ(prompter->Entries().size(), 1);
    EXPECT_EQ(prompter->Entries()[0].kind, ScriptedPrompter::Kind::OkCancel);
    EXPECT_EQ(prompter->Entries()[0].icon, Prompter::Icon::Warning);
    EXPECT_EQ(prompter->LastText(), u"\r\n确定要删除记录吗?\t"_s);
    prompter->QueueOk(true);
    EXPECT_TRUE(TAsset::Delete(d));
    EXPECT_EQ(Count(u"select count(*) from equipments"_s), 1);

    op.LoginId = u"clerk"_s;
    // Rights are held as comma-wrapped numbers. Here the clerk has 118 and 119 but not 120, the
    // delete right.
    op.Rights = u",118,,119,"_s;
    d.Id = 2;
    // The right is checked before the question is asked, so the throw comes with only the
    // missing-right message and nothing is removed.
    EXPECT_THROW(TAsset::Delete(d), EAbort); // no question is queued: none may be asked
    EXPECT_EQ(prompter->LastText(), NoRightMessage.arg(120));
    EXPECT_EQ(Count(u"select count(*) from equipments"_s), 1);
}

TEST_P(AssetTest, RightsOfTheLedgerCommands)
{
    op.LoginId = u"clerk"_s;
    // Each case names the check, its right number and whether a missing right throws EAbort with a
    // message or just returns false without showing anything.
    const struct
    {
        const char *what;
        std::function<bool()> check;
        int number;
        bool aborts;
    } cases[] = {
        { "classify", [] { return TAsset::CanClassify(); }, 199, true },
        { "add", [] { return TAsset::CanAdd(); }, 118, true },
        { "edit, aborting", [] { return TAsset::CanEdit(true); }, 119, true },
        { "edit, answering", [] { return TAsset::CanEdit(false); }, 119, false },
        { "delete", [] { return TAsset::CanDelete(); }, 120, true },
        { "customize", [] { return TAsset::CanCustomize(); }, 216, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        op.Rights = QString();
        prompter->ClearEntries();
        if (c.aborts) {
            EXPECT_THROW(c.check(), EAbort);
        } else {
            EXPECT_FALSE(c.check());
        }
        // a check that only answers shows nothing
        EXPECT_EQ(prompter->LastText(), c.aborts ? NoRightMessage.arg(c.number) : QString());
        // Giving only that right number makes the same check pass silently.
        op.Rights = RightsText({ c.number });
        prompter->ClearEntries();
        EXPECT_TRUE(c.check());
        EXPECT_TRUE(prompter->Entries().isEmpty());
    }

    // saving checks the add right for a new record, the edit right for a saved one
    TAssetData d;
    // A record with no id needs the add right (118). Once it is saved, it has an id and the same
    // call needs the edit right (119).
    op.Rights = u",119,"_s;
    EXPECT_THROW(TAsset::Save(d), EAbort);
    EXPECT_EQ(prompter->LastText(), NoRightMessage.arg(118));
    op.Rights = u",118,"_s;
    ASSERT_TRUE(TAsset::Save(d));
    EXPECT_THROW(TAsset::Save(d), EAbort);
    EXPECT_EQ(prompter->LastText(), NoRightMessage.arg(119));
}

TEST_P(AssetTest, SeekStepsThroughTheWholeTable)
{
    // The ids have gaps, so stepping must go by the stored ids and not by id plus or minus one.
    for (int id : { 3, 7, 9 })
        Insert(u"equipments"_s, { Param(u"Id"_s, id) });
    const struct
    {
        int direction, from, to;
    } cases[] = { { TAssetSet::SeekFirst, 7, 3 }, { TAssetSet::SeekPrior, 7, 3 }, { TAssetSet::SeekNext, 7, 9 },
                  { TAssetSet::SeekLast, 3, 9 },  { TAssetSet::SeekNext, 8, 9 },  { TAssetSet::SeekNext, 9, 0 },
                  { TAssetSet::SeekPrior, 3, 0 } };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "direction " << c.direction << " from " << c.from);
        int id = c.from;
        // The table-level SeekId and the business Seek must agree on every case.
        EXPECT_TRUE(TAssetSet::SeekId(id, c.direction));
        EXPECT_EQ(id, c.to);
        id = c.from;
        EXPECT_TRUE(TAsset::Seek(id, c.direction));
        EXPECT_EQ(id, c.to);
    }
    int id = 7;
    // An unknown direction returns false and leaves the id as it was.
    EXPECT_FALSE(TAssetSet::SeekId(id, 4));
    EXPECT_EQ(id, 7);
}

TEST_P(AssetTest, CachedRowsFollowTheEditorWithoutTheDatabase)
{
    AddLedger();
    TAssetSet set;
    set.Open();
    TDataSet *ds = set.DataSet();

    TAssetData d;
    ASSERT_TRUE(TAssetSet::LoadData(2, d));
    d.EqiName = u"改名铣床"_s;
    // Putting back an existing id replaces its cached row in place and moves to it. The row count
    // stays 5, and the joined status name comes from the loaded record.
    EXPECT_TRUE(set.PutRow(d));
    EXPECT_EQ(ds->RecordCount(), 5);
    EXPECT_EQ(set.IdFld->AsInteger(), 2);
    EXPECT_EQ(set.EqiNameFld->AsString(), u"改名铣床"_s);
    EXPECT_EQ(set.StatusFld->AsString(), u"维修"_s);
    TAssetData added;
    added.Id = 10;
    added.EqiName = u"新增"_s;
    added.PartNo = u"P-1"_s;
    // An unknown id is added as a new cached row, and its display copy is filled from the record.
    EXPECT_TRUE(set.PutRow(added));
    EXPECT_EQ(ds->RecordCount(), 6);
    EXPECT_EQ(set.FieldByName(u"PartNo1"_s)->AsString(), u"P-1"_s);
    // Nothing reaches the database: row 2 keeps its stored name and the table still has five rows.
    EXPECT_EQ(Scalar(u"select EqiName from equipments where Id=2"_s).toString(), u"数控铣床"_s);
    EXPECT_EQ(Count(u"select count(*) from equipments"_s), 5);

    ds->First();
    QList<int> forward, backward;
    int id = -1;
    // NextId moves to the following row and returns its id. Starting at the first row it yields 2,
    // 3, 4, 5 and the added 10, and it fails on the last row without changing id. PriorId then
    // walks back down to 1.
    while (set.NextId(id))
        forward << id;
    EXPECT_EQ(id, 10) << "a failed step leaves the id alone";
    while (set.PriorId(id))
        backward << id;
    EXPECT_EQ(forward, (QList<int> { 2, 3, 4, 5, 10 }));
    EXPECT_EQ(backward, (QList<int> { 5, 4, 3, 2, 1 }));

    // Removing drops only the cached row. Removing an id that is not cached still returns true.
    EXPECT_TRUE(set.RemoveRow(3));
    EXPECT_TRUE(set.RemoveRow(77));
    EXPECT_EQ(IdsOf(set), (QList<int> { 1, 2, 4, 5, 10 }));
    EXPECT_EQ(Count(u"select count(*) from equipments"_s), 5);
}

// ---------------------------------------------------------------------------
// Stored access records

TEST_P(AssetTest, AccessRecordsRoundTripAndRenumberTheirDepartments)
{
    AddOperator(u"li"_s);
    AddOperator(u"clerk"_s);
    AddDept(1, u"1."_s, u"生产部"_s);
    AddDept(2, u"1.3."_s, u"一车间"_s);
    AddDept(3, u"2."_s, u"行政部"_s);
    const auto dept = [](int id) { return TDeptData { id, QString(), QString(), {}, {}, {}, {}, 0, 0 }; };
    const auto stored = [&] {
        QStringList rows;
        TQuerySet set(db);
        set.OpenSql(u"select Id, OperatorId, DeptId from deptrights order by Id"_s);
        for (int i = 0; i < set.RecordCount(); ++i)
            rows << u"%1|%2|%3"_s.arg(set.DataSet()->CellText(i, 0), set.DataSet()->CellText(i, 1),
                                      set.DataSet()->CellText(i, 2));
        return rows;
    };

    // Every operator except "sa" is listed, ordered by login, each with empty defaults.
    TCodeRightDatas list = LoadCodeRights();
    EXPECT_EQ(Describe(list), (QStringList { u"clerk||000000|"_s, u"li||000000|"_s })) << "sa is never listed";
    ASSERT_EQ(list.size(), 2);
    list[0].Prefix = u"A"_s;
    list[0].ValueVisible = list[0].FactoryVisible = list[0].DayEdit = list[0].ChangeHint = true;
    list[0].Depts = { dept(3), dept(1) };
    list[1].IsFree = list[1].PartnoVisible = true;
    list[1].Depts = { dept(2) };
    ASSERT_TRUE(SaveCodeRights(list));
    // Department rows are written in list order under new keys 1 to 3. Loading returns them in
    // that stored order, with the codes and names joined in.
    EXPECT_EQ(stored(), (QStringList { u"1|clerk|3"_s, u"2|clerk|1"_s, u"3|li|2"_s }));
    TCodeRightDatas back = LoadCodeRights();
    EXPECT_EQ(Describe(back),
              (QStringList { u"clerk|A|010111|3:2.:行政部,1:1.:生产部"_s, u"li||101000|2:1.3.:一车间"_s }));

    // a second save gives the department rows of the operators it writes new
    // keys: a key once given out is not given out again
    back[0].Depts = { dept(2) };
    ASSERT_TRUE(SaveCodeRights(back));
    // The second save replaces each operator's department rows under new keys 4 and 5, even for
    // li, whose departments did not change.
    EXPECT_EQ(stored(), (QStringList { u"4|clerk|2"_s, u"5|li|2"_s }));

    // an operator added later starts with nothing
    AddOperator(u"zhang"_s);
    const TCodeRightDatas three = LoadCodeRights();
    EXPECT_EQ(Describe(three),
              (QStringList { u"clerk|A|010111|2:1.3.:一车间"_s, u"li||101000|2:1.3.:一车间"_s, u"zhang||000000|"_s }));

    // a failing save keeps what was stored and says why
    // (the second record of the same operator was read before the first was written)
    TCodeRightDatas twice { three[0], three[0] };
    twice[0].Prefix = u"Z"_s;
    EXPECT_THROW(SaveCodeRights(twice), EStaleRow);
    EXPECT_EQ(Describe(LoadCodeRights()), Describe(three));
    EXPECT_EQ(stored(), (QStringList { u"4|clerk|2"_s, u"5|li|2"_s }));

    // an engine's refusal is shown and nothing is kept
    TCodeRightDatas tooLong = LoadCodeRights();
    // A prefix of 51 characters is refused by the engine. The save returns false, shows the
    // engine's text after a fixed heading, and keeps nothing.
    tooLong[0].Prefix = QString(51, u'A');
    EXPECT_FALSE(SaveCodeRights(tooLong));
    EXPECT_TRUE(prompter->LastText().startsWith(u"\r\n保存时出错,系统返回如下提示:\r\n\r\n"_s))
        << prompter->LastText().toStdString();
    EXPECT_EQ(Describe(LoadCodeRights()), Describe(three));
}

TEST_P(AssetTest, LoginSetsUpTheOperatorsAccessRecord)
{
    AddOperator(u"clerk"_s);
    AddOperator(u"zhang"_s);
    AddDept(1, u"1."_s, u"生产部"_s);
    TCodeRightDatas list = LoadCodeRights();
    list[0].Prefix = u"A"_s;
    list[0].ChangeHint = true;
    // Only the department id is given; loading fills in the code and name.
    list[0].Depts = { TDeptData { 1, QString(), QString(), {}, {}, {}, {}, 0, 0 } };
    ASSERT_TRUE(SaveCodeRights(list));

    const struct
    {
        QString login;
        QString expected;
    } cases[] = {
        { u"sa"_s, u"sa||111110|"_s },
        { u"zhang"_s, u"zhang||000000|"_s }, // no stored record
        { u"clerk"_s, u"clerk|A|000001|1:1.:生产部"_s }, // taken whole
        { u"CLERK"_s, u"CLERK||000000|"_s }, // names compare exactly
    };
    for (const auto &c : cases) {
        TOperator who;
        who.LoginId = c.login;
        // SetupCurrentCodeRight writes into the record the global already points at, so the
        // pointer still names the fixture's right afterwards.
        SetupCurrentCodeRight(who);
        ASSERT_EQ(CurrentCodeRight, &right);
        EXPECT_EQ(Describe(right), c.expected) << Describe(right).toStdString();
    }
}

// Creates one instance of every AssetTest test for each engine this macro covers.
ZQ_INSTANTIATE_ENGINES(AssetTest);
