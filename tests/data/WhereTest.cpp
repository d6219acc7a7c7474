/*
 * Tests how the criteria of a list window's filter record become a where fragment with bound
 * parameters, on each engine the fixture is instantiated for. ProbeWhere declares its criterion
 * fields and opens its data set. Build flushes pending edits, then hands each field to a condition
 * builder in a fixed order. WhereTest::Run appends the builder's where text and parameters to a
 * select over a four-row probe table and returns the Ids in order. Each test sets fields, then
 * checks the fragment text, the parameter count or the rows found.
 */
#include "data/CustomWhere.h"
#include "data/RecordSet.h"
#include "support/TestDb.h"

using namespace Qt::StringLiterals;

namespace {

// A filter like those of the list windows: a date range, a text, a keyword,
// a hidden key and a three-state flag.
class ProbeWhere : public TCustomWhere
{
public:
    ProbeWhere()
    {
        IdFld = AddField(TFieldType::Integer, u"Id"_s, false);
        Date1Fld = AddField(TFieldType::DateTime, u"ChgDate1"_s, true, u"从"_s);
        Date2Fld = AddField(TFieldType::DateTime, u"ChgDate2"_s, true, u"到"_s);
        CodeFld = AddFieldDef(TFieldType::WideString, u"Code"_s, 30, true, u"编号"_s);
        KeywordFld = AddFieldDef(TFieldType::WideString, u"Keyword"_s, 50, true, u"关键字"_s);
        CheckedFld = AddField(TFieldType::Boolean, u"Checked"_s, true, u"已审核"_s);
        // Open comes after every field is declared, so the opened record carries all six criteria.
        Open();
    }
    TConditionBuilder Build()
    {
        // Flushing first pulls values still held by bound controls into the fields before they are
        // read; BoundControlsAreFlushedBeforeTheQuery depends on this.
        FlushEdits();
        TConditionBuilder c;
        // The order of these calls is the order of the fragments in the text, as
        // ClearEmptiesEveryCriterionAndFragmentsKeepTheirOrder checks.
        c.Equal(u"a.Id"_s, IdFld);
        c.DateFrom(u"a.ChgDate"_s, Date1Fld);
        c.DateTo(u"a.ChgDate"_s, Date2Fld);
        c.Contains(u"a.Code"_s, CodeFld);
        c.Keyword({ u"a.Code"_s, u"a.Reason"_s }, KeywordFld);
        // True adds "not ... is null", false adds "is null", and Null adds nothing.
        c.Flag(u"a.CheckTime"_s, CheckedFld);
        return c;
    }
    TField *IdFld, *Date1Fld, *Date2Fld, *CodeFld, *KeywordFld, *CheckedFld;
};

} // namespace

class WhereTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        db->ExecCommand(
            IsPg()
                ? u"create table probe (Id integer primary key, Code varchar(30), Reason text, ChgDate timestamp(0), CheckTime timestamp(0))"_s
                : u"create table probe (Id integer primary key, Code varchar(30), Reason text, ChgDate datetime, CheckTime datetime)"_s);
        const struct
        {
            int id;
            const char16_t *code;
            const char16_t *reason;
            QDateTime date;
            // A checked row stores its date in CheckTime and an unchecked one stores Null, so rows
            // 1 and 4 count as checked.
            bool checked;
        } rows[] = {
            { 1, u"JX-001", u"调拨到一车间", QDateTime(QDate(2024, 5, 1), QTime(0, 0)), true },
            { 2, u"JX-002", u"维修后调回", QDateTime(QDate(2024, 5, 1), QTime(10, 30)), false },
            { 3, u"DQ-010", u"O'Brien 的设备", QDateTime(QDate(2024, 4, 30), QTime(23, 0)), false },
            { 4, u"DQ-011", u"备用", QDateTime(QDate(2024, 5, 2), QTime(0, 0)), true },
        };
        for (const auto &r : rows)
            db->ExecSql(u"insert into probe values (:Id, :Code, :Reason, :ChgDate, :CheckTime)"_s,
                        { Param(u"Id"_s, r.id), Param(u"Code"_s, QString::fromUtf16(r.code)),
                          Param(u"Reason"_s, QString::fromUtf16(r.reason)), Param(u"ChgDate"_s, r.date),
                          Param(u"CheckTime"_s, r.checked ? QVariant(r.date) : QVariant()) });
    }
    QList<int> Run(ProbeWhere &w)
    {
        const TConditionBuilder c = w.Build();
        TQuerySet set(db);
        // WhereText is empty when no criterion is set and starts with " where" otherwise, so it
        // can follow the table alias directly.
        set.OpenSql(u"select Id from probe a"_s + c.WhereText() + u" order by Id"_s, c.Params());
        QList<int> ids;
        for (int i = 0; i < set.RecordCount(); ++i)
            ids << set.DataSet()->CellValue(i, 0).toInt();
        return ids;
    }
};

TEST_P(WhereTest, NoCriterionGivesNoCondition)
{
    ProbeWhere w;
    EXPECT_TRUE(w.Build().IsEmpty());
    EXPECT_EQ(Run(w), (QList<int> { 1, 2, 3, 4 }));
}

TEST_P(WhereTest, OnlyAnUpperDateBoundStartsWithWhereAndIncludesOnlyMidnight)
{
    ProbeWhere w;
    // The bound compares against the start of the day: 2024-05-01 15:00 keeps row 1 (00:00) and
    // row 3 (April 30) but not row 2 (10:30).
    w.Date2Fld->SetAsDateTime(QDateTime(QDate(2024, 5, 1), QTime(15, 0)));
    const TConditionBuilder c = w.Build();
    EXPECT_TRUE(c.WhereText().startsWith(u" where a.ChgDate<=:"_s)) << c.WhereText().toStdString();
    EXPECT_EQ(c.Params().size(), 1);
    EXPECT_EQ(Run(w), (QList<int> { 1, 3 }));
    // The lower bound also counts from its day's start: 08:00 on 2024-05-01 still admits row 1 at
    // midnight, while row 3 of April 30 drops out.
    w.Date1Fld->SetAsDateTime(QDateTime(QDate(2024, 5, 1), QTime(8, 0)));
    EXPECT_EQ(Run(w), (QList<int> { 1 }));
}

TEST_P(WhereTest, AThreeStateFlagSetBackToNullRemovesItsCondition)
{
    ProbeWhere w;
    w.CheckedFld->SetAsBoolean(true);
    EXPECT_EQ(w.Build().Text(), u" and (not a.CheckTime is null)"_s);
    EXPECT_EQ(Run(w), (QList<int> { 1, 4 }));
    w.CheckedFld->SetAsBoolean(false);
    EXPECT_EQ(w.Build().Text(), u" and a.CheckTime is null"_s);
    EXPECT_EQ(Run(w), (QList<int> { 2, 3 }));
    w.CheckedFld->Clear();
    EXPECT_TRUE(w.Build().IsEmpty());
}

TEST_P(WhereTest, TextsAreBoundNeverSpliced)
{
    ProbeWhere w;
    w.CodeFld->SetAsString(u"' or 1=1 --"_s);
    const TConditionBuilder c = w.Build();
    // The typed text goes in as parameter w1, and the escape clause lets wildcards be matched
    // literally.
    EXPECT_EQ(c.Text(), u" and a.Code like :w1 escape '\\'"_s);
    EXPECT_FALSE(c.Text().contains(u"1=1"_s));
    EXPECT_TRUE(Run(w).isEmpty());
    // An empty prompter shows that the statement ran without a database error.
    EXPECT_TRUE(prompter->Entries().isEmpty());

    // wildcard characters typed by the user match only themselves
    for (const QString &literal : { u"_"_s, u"%"_s, u"JX_0"_s, u"\\"_s }) {
        w.Clear();
        w.CodeFld->SetAsString(literal);
        EXPECT_TRUE(Run(w).isEmpty()) << literal.toStdString();
    }
    w.Clear();
    w.KeywordFld->SetAsString(u"X-00"_s);
    EXPECT_EQ(Run(w), (QList<int> { 1, 2 }));

    w.Clear();
    w.KeywordFld->SetAsString(u"O'Brien"_s);
    EXPECT_EQ(Run(w), (QList<int> { 3 }));
    // The keyword searches both Code and Reason.
    w.KeywordFld->SetAsString(u"jx"_s); // case does not matter
    EXPECT_EQ(Run(w), (QList<int> { 1, 2 }));
}

TEST_P(WhereTest, ClearEmptiesEveryCriterionAndFragmentsKeepTheirOrder)
{
    ProbeWhere w;
    w.IdFld->SetAsInteger(2);
    w.CodeFld->SetAsString(u"JX"_s);
    w.Date1Fld->SetAsDateTime(QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
    const QString text = w.Build().Text();
    EXPECT_LT(text.indexOf(u"a.Id="_s), text.indexOf(u"a.ChgDate>="_s));
    EXPECT_LT(text.indexOf(u"a.ChgDate>="_s), text.indexOf(u"a.Code like"_s));
    EXPECT_EQ(Run(w), (QList<int> { 2 }));
    w.Clear();
    EXPECT_TRUE(w.IdFld->IsNull());
    EXPECT_TRUE(w.Build().IsEmpty());
    // After Clear the set is still in insert state, ready for new input.
    EXPECT_EQ(w.DataSet()->State(), TDataSet::dsInsert);
}

TEST_P(WhereTest, BoundControlsAreFlushedBeforeTheQuery)
{
    ProbeWhere w;
    // The handler runs during the flush and sets Code, so the query filters on DQ and finds rows 3
    // and 4.
    QObject::connect(w.DataSet(), &TDataSet::updateRecordRequested, [&] { w.CodeFld->SetAsString(u"DQ"_s); });
    EXPECT_EQ(Run(w), (QList<int> { 3, 4 }));
}

ZQ_INSTANTIATE_ENGINES(WhereTest);
