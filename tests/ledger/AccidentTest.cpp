/*
 * Tests the accident-report classes against a test database, with each test run once per engine
 * through TEST_P and ZQ_INSTANTIATE_ENGINES. SetUp adds a category tree and assigns the existing
 * items to it. AddReports inserts four reports and a repair order for the second, so the save
 * test, which skips it, starts from an empty table. Listed opens a TAccidentSet, optionally with a
 * row limit, and returns its keys in the set's order; Sorted makes that list independent of engine
 * order. The tests cover numbering on save, each filter criterion, the limit, the operator's code
 * rights, deletion when repair orders exist, and how TAccidentList follows its editor.
 */
#include "MaintenanceTest.h"
#include "maintenance/AccidentSet.h"
#include "maintenance/RepairSet.h"

#include <QRegularExpression>
#include <algorithm>

using namespace Qt::StringLiterals;

// Categories 01 with its sub-category 0101, and 02: item 1 is of 0101, item 2
// of 01, item 3 of 02. Four reports, the second with a repair order.
class AccidentTest : public MaintenanceTest
{
protected:
    // The base SetUp runs first so that db and the items it creates exist before their categories
    // are set.
    void SetUp() override
    {
        MaintenanceTest::SetUp();
        // Code 0101 starts with 01; the "category with its sub-categories" case expects a filter
        // on 01 to also reach items of 0101.
        db->ExecSql(u"insert into equicatas(Id, Code, Name) values (1, '01', '机床'), (2, '0101', '车床类'), "
                    u"(3, '02', '电气')"_s);
        // Puts item 1 under category row 2 (0101), item 2 under row 1 (01), and every other item
        // under row 3 (02).
        db->ExecSql(u"update equipments set CataId=case Id when 1 then 2 when 2 then 1 else 3 end"_s);
    }

    // Kept out of SetUp so that the save test starts with no reports and can expect its first save
    // to get key 1.
    void AddReports()
    {
        const struct
        {
            int id, asset;
            QDateTime date;
            int dept;
            const char16_t *level, *nature;
            QVariant money;
            // Each report carries at most one of the texts brief, investigation and summary, so
            // each keyword case is expected to find exactly one report.
            const char16_t *brief, *invests, *summary;
        } reports[] = {
            { 1, 1, At(2024, 5, 1, 8), 1, u"一般", u"责任事故", 500.0, u"主轴断裂", u"", u"" },
            { 2, 2, At(2024, 5, 3, 23, 30), 2, u"重大", u"设备事故", 12000.0, u"", u"润滑不足", u"" },
            { 3, 3, At(2024, 5, 4), 3, u"一般", u"责任事故", QVariant(), u"", u"", u"加强巡检" },
            { 4, 1, At(2024, 6, 10, 10), 4, u"轻微", u"自然灾害", 80.5, u"", u"", u"" },
        };
        for (const auto &r : reports)
            db->ExecSql(
                u"insert into accidents(Id, Code, AssetId, AccDate, AccDeptId, AccClass, AccProp, AccMoney, "
                u"AccBrief, Invests, Summery) values (:Id, :Code, :AssetId, :AccDate, :Dept, :Level, "
                u":Nature, :Money, :Brief, :Invests, :Summary)"_s,
                { Param(u"Id"_s, r.id), Param(u"Code"_s, u"SG-%1"_s.arg(r.id)), Param(u"AssetId"_s, r.asset),
                  Param(u"AccDate"_s, r.date), Param(u"Dept"_s, r.dept), Param(u"Level"_s, QString::fromUtf16(r.level)),
                  Param(u"Nature"_s, QString::fromUtf16(r.nature)), Param(u"Money"_s, r.money),
                  Param(u"Brief"_s, QString::fromUtf16(r.brief)), Param(u"Invests"_s, QString::fromUtf16(r.invests)),
                  Param(u"Summary"_s, QString::fromUtf16(r.summary)) });
        // Repair order 1 points at report 2 through AccId; the IsRepaired cases and the delete
        // test rely on it.
        db->ExecSql(u"insert into repairs(Id, Code, AccId) values (1, 'WX-1', 2)"_s);
    }

    // The keys of the listed reports, in the set's order.
    static QList<int> Listed(TAccidentSet &set, int limit = TAccidentSet::NoLimit)
    {
        // The limit goes to Open; with the default NoLimit every report that matches is listed.
        set.Open(limit);
        QList<int> ids;
        TDataSet *ds = set.DataSet();
        for (ds->First(); !ds->Eof(); ds->Next())
            ids << set.IdFld->AsInteger();
        return ids;
    }
    // Takes the list by value and sorts the copy, so a caller can sort a list it holds as const.
    static QList<int> Sorted(QList<int> ids)
    {
        std::sort(ids.begin(), ids.end());
        return ids;
    }
};

TEST_P(AccidentTest, SavesAReportWithItsNumberAndKeepsItOnUpdate)
{
    TAccidentData a;
    a.AssetId = 2;
    a.AccDate = At(2024, 5, 3, 14, 20);
    a.AccDeptId = 2;
    a.AccFixplace = u"厂房2"_s;
    a.AccClass = u"一般"_s;
    a.AccMoney = 1500.25;
    a.AccBrief = u"导轨划伤"_s;
    // Read from the server's clock, because the report number is expected to carry the server's
    // time.
    const QDateTime before = db->ServerNow();
    ASSERT_TRUE(TAccident::Save(a));
    EXPECT_EQ(a.Id, 1);
    // The number must be SGBG followed by 14 digits, which are parsed back as yyyyMMddhhmmss.
    static const QRegularExpression number(u"^SGBG(\\d{14})$"_s);
    const QRegularExpressionMatch m = number.match(a.Code);
    ASSERT_TRUE(m.hasMatch()) << a.Code.toStdString();
    // The number holds whole seconds while before keeps milliseconds. If before is 14:20:05.700
    // and the number says 14:20:05, the number is earlier than before, so the check allows one
    // second.
    EXPECT_GE(QDateTime::fromString(m.captured(1), u"yyyyMMddhhmmss"_s), before.addSecs(-1));

    TAccidentData loaded;
    ASSERT_TRUE(TAccident::Load(1, loaded));
    EXPECT_EQ(loaded.Code, a.Code);
    EXPECT_EQ(loaded.AssetCode, u"JX-002"_s);
    EXPECT_EQ(loaded.AssetManufactory, u"北京一机"_s);
    EXPECT_EQ(loaded.AccDeptName, u"机加班"_s);
    EXPECT_EQ(loaded.AccDeptCode, u"0101"_s);
    EXPECT_EQ(loaded.AccDate.toDateTime(), At(2024, 5, 3, 14, 20));
    EXPECT_DOUBLE_EQ(loaded.AccMoney.toDouble(), 1500.25);

    // Saved again: the key and the number stay; no department is stored as none.
    loaded.AccDeptId = 0;
    loaded.AccMoney = QVariant();
    loaded.Code = u"被改的编号"_s;
    ASSERT_TRUE(TAccidentSet::SaveData(loaded));
    EXPECT_EQ(loaded.Id, 1);
    EXPECT_EQ(Scalar(u"select Code from accidents where Id=1"_s).toString(), a.Code);
    EXPECT_TRUE(Scalar(u"select AccDeptId from accidents where Id=1"_s).isNull());
    EXPECT_TRUE(Scalar(u"select AccMoney from accidents where Id=1"_s).isNull());

    // A second report in the same second gets a number of its own.
    db->ExecSql(u"update accidents set Code=:Code"_s,
                { Param(u"Code"_s, QString(u"SGBG"_s + db->ServerNow().toString(u"yyyyMMddhhmmss"_s))) });
    // A copy of the first report with Id 0, so SaveData inserts it instead of updating.
    TAccidentData second = a;
    second.Id = 0;
    ASSERT_TRUE(TAccidentSet::SaveData(second));
    EXPECT_EQ(second.Id, 2);
    EXPECT_NE(second.Code, Scalar(u"select Code from accidents where Id=1"_s).toString());

    // From key 0 with direction 0, the seek is expected to land on report 1.
    int id = 0;
    ASSERT_TRUE(TAccident::Seek(id, 0));
    EXPECT_EQ(id, 1);
    // A key that is not found returns false and also resets the data, which leaves Id at 0.
    EXPECT_FALSE(TAccidentSet::LoadData(7, loaded));
    EXPECT_EQ(loaded.Id, 0);

    // An operator who holds only Rights::Accidents is refused by Save with EAbort, and the refusal
    // text goes to the prompter.
    LogIn(u"wang"_s, u"王五"_s, { Rights::Accidents });
    EXPECT_THROW(TAccident::Save(second), EAbort);
    EXPECT_EQ(prompter->LastText(), u"\r\n对不起,您没有该功能的操作权限,请与管理员联系(128).\t"_s);
}

TEST_P(AccidentTest, TheFilterTakesTheWholeEndDayAndItsCriteriaLiterally)
{
    AddReports();
    // Each case sets one Where field on a fresh set, names it for SCOPED_TRACE, and lists the keys
    // expected. The date cases show that the time part of both the start day and the end day is
    // ignored: an end of 3 May 09:00 still finds the 23:30 report.
    const struct
    {
        const char *what;
        QString field;
        QVariant value;
        QList<int> ids;
    } cases[] = {
        { "end day taken whole", u"AccDate2"_s, At(2024, 5, 3), { 1, 2 } },
        { "end day with a time of its own", u"AccDate2"_s, At(2024, 5, 3, 9), { 1, 2 } },
        { "start day", u"AccDate1"_s, At(2024, 5, 4, 12), { 3, 4 } },
        { "level by equality", u"AccClass"_s, u"一般"_s, { 1, 3 } },
        { "part of a level matches nothing", u"AccClass"_s, u"一"_s, {} },
        { "nature", u"AccProp"_s, u"责任事故"_s, { 1, 3 } },
        { "loss from", u"AccMoney1"_s, 500.0, { 1, 2 } },
        { "loss up to", u"AccMoney2"_s, 500.0, { 1, 4 } },
        { "keyword in the description", u"Keyword"_s, u"主轴"_s, { 1 } },
        { "keyword in the investigation", u"Keyword"_s, u"润滑"_s, { 2 } },
        { "keyword in the summary", u"Keyword"_s, u"巡检"_s, { 3 } },
        { "keyword taken literally", u"Keyword"_s, u"' or 1=1 --"_s, {} },
        { "item", u"AssetId"_s, 1, { 1, 4 } },
        { "item code", u"AssetCode"_s, u"JX"_s, { 1, 2, 4 } },
        { "department with its sub-departments", u"AccDeptCode"_s, u"01"_s, { 1, 2 } },
        { "department 02", u"AccDeptCode"_s, u"02"_s, { 3, 4 } },
        { "category with its sub-categories", u"EquicataCode"_s, u"01"_s, { 1, 2, 4 } },
        { "sub-category", u"EquicataCode"_s, u"0101"_s, { 1, 4 } },
        { "category code taken literally", u"EquicataCode"_s, u"%"_s, {} },
        { "repaired", u"IsRepaired"_s, true, { 2 } },
        { "not repaired", u"IsRepaired"_s, false, { 1, 3, 4 } },
        { "repaired or not", u"IsRepaired"_s, QVariant(), { 1, 2, 3, 4 } },
        { "key", u"Id"_s, 3, { 3 } },
    };
    // A new set for each case keeps the criteria of earlier cases from adding up.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TAccidentSet set;
        // Criteria are set by field name so that one table can cover all of them; a null QVariant
        // leaves IsRepaired open.
        set.Where->DataSet()->FieldByName(c.field)->SetValue(c.value);
        EXPECT_EQ(Sorted(Listed(set)), c.ids);
    }
    // a range of both ends
    TAccidentSet set;
    // From 2 May to 4 May: report 2 (3 May 23:30) and report 3 (4 May 00:00) fall inside, while
    // reports 1 and 4 fall outside.
    set.Where->AccDate1Fld->SetAsDateTime(At(2024, 5, 2));
    set.Where->AccDate2Fld->SetAsDateTime(At(2024, 5, 4));
    EXPECT_EQ(Sorted(Listed(set)), (QList<int> { 2, 3 }));
    // Clears the date range so that only the loss range applies next.
    set.Where->Clear();
    // Only report 1 (500) falls between 100 and 1000. Report 4 (80.5) is below the range and
    // report 3, with no loss, is not expected either.
    set.Where->AccMoney1Fld->SetAsFloat(100);
    set.Where->AccMoney2Fld->SetAsFloat(1000);
    EXPECT_EQ(Sorted(Listed(set)), (QList<int> { 1 }));
}

TEST_P(AccidentTest, ALimitGivesTheNewestReportsFirst)
{
    AddReports();
    // Eight more reports, keys 5 to 12, on item 3 with no date, so the keys alone decide which
    // reports are newest.
    for (int id = 5; id <= 12; ++id)
        db->ExecSql(u"insert into accidents(Id, Code, AssetId) values (:Id, 'SG', 3)"_s, { Param(u"Id"_s, id) });
    const struct
    {
        int limit;
        bool onlyUnrepaired;
        QList<int> ids;
    } cases[] = {
        { 10, false, { 12, 11, 10, 9, 8, 7, 6, 5, 4, 3 } },
        { 3, true, { 12, 11, 10 } },
        { 20, false, { 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1 } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.limit);
        TAccidentSet set;
        // Report 2 is the only one repaired, so with limit 3 the unrepaired filter still gives the
        // three highest keys.
        if (c.onlyUnrepaired)
            set.Where->IsRepairedFld->SetAsBoolean(false);
        EXPECT_EQ(Listed(set, c.limit), c.ids);
    }
    TAccidentSet all;
    EXPECT_EQ(Listed(all).size(), 12);
    // Without a limit the query has no order by, so only the count is compared here.
    EXPECT_FALSE(all.SqlText().contains(u"order by"_s));
}

TEST_P(AccidentTest, TheListKeepsToTheOperatorsLimits)
{
    AddReports();
    // Each case starts from an unrestricted right and changes one restriction.
    const TCodeRightData open = UnrestrictedCodeRight();
    TCodeRightData prefix = open;
    prefix.Prefix = u"DQ"_s;
    TCodeRightData dept = open;
    dept.Depts = { Dept(1, u"01"_s) }; // the items' departments, not the accidents'
    const struct
    {
        const char *what;
        TCodeRightData right;
        QList<int> ids;
    } cases[] = {
        { "unrestricted", open, { 1, 2, 3, 4 } },
        { "code prefix", prefix, { 3 } },
        { "department of the item", dept, { 1, 2, 4 } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TAccidentSet set;
        set.SetCodeRight(c.right);
        EXPECT_EQ(Sorted(Listed(set)), c.ids);
    }

    // The set below gets no SetCodeRight call, so it is expected to use the global
    // CurrentCodeRight. Only department 02 (key 4) is allowed, and the part number is hidden while
    // the manufacturer is shown.
    TCodeRightData hidden = Limited();
    hidden.FactoryVisible = true;
    hidden.Depts = { Dept(4, u"02"_s) };
    CurrentCodeRight = &hidden;
    TAccidentSet set;
    EXPECT_EQ(Listed(set), QList<int> { 3 });
    // A hidden value reads as HiddenValueText and Concealed reports it; the factory field stays
    // readable because FactoryVisible is set.
    EXPECT_EQ(set.AssetPartnoFld->AsString(), HiddenValueText());
    EXPECT_EQ(set.AssetManufactoryFld->AsString(), u"特变电工"_s);
    EXPECT_TRUE(set.AssetPartnoFld->Concealed());
    EXPECT_FALSE(set.AssetManufactoryFld->Concealed());
    TAccidentData outside;
    ASSERT_TRUE(TAccidentSet::LoadData(1, outside)); // outside the departments: loads, masked
    EXPECT_EQ(outside.AssetPartno, HiddenValueText());
}

// The repair orders of a deleted report stay, without their source.
TEST_P(AccidentTest, DeletingAReportWithRepairOrdersAsksFirstAndKeepsThem)
{
    AddReports();
    // The confirmation is queued through the prompter, which the editing right lets the delete
    // reach.
    LogIn(u"wang"_s, u"王五"_s, { Rights::AccidentEdit });
    TAccidentData repaired;
    ASSERT_TRUE(TAccidentSet::LoadData(2, repaired));
    // Answers the next confirmation with "no", so Delete returns false and all four reports stay.
    prompter->QueueOk(false);
    EXPECT_FALSE(TAccident::Delete(repaired));
    EXPECT_EQ(prompter->LastText(), u"\r\n该事故已有1张维修工单,删除事故后工单保留.\r\n确定要删除记录吗?\t"_s);
    EXPECT_EQ(Scalar(u"select count(*) from accidents"_s).toInt(), 4);
    prompter->QueueOk();
    EXPECT_TRUE(TAccident::Delete(repaired));
    EXPECT_EQ(Scalar(u"select count(*) from accidents where Id=2"_s).toInt(), 0);
    TRepairData order;
    ASSERT_TRUE(TRepairSet::LoadData(1, order));
    // The order keeps SourceKind and SourceId, its source code is replaced by a notice text, and
    // AssetId is expected to be 0.
    EXPECT_EQ(order.SourceKind, 4);
    EXPECT_EQ(order.SourceId, 2);
    EXPECT_EQ(order.SourceCode, u"来源已删除"_s);
    EXPECT_EQ(order.AssetId, 0);

    TAccidentData plain;
    ASSERT_TRUE(TAccidentSet::LoadData(1, plain));
    prompter->QueueOk();
    // Report 1 has no repair order, so only the plain confirmation is shown.
    EXPECT_TRUE(TAccident::Delete(plain));
    EXPECT_EQ(prompter->LastText(), u"\r\n确定要删除记录吗?\t"_s);
    // The report is already gone, so deleting it again with its old version returns false.
    EXPECT_FALSE(TAccidentSet::DeleteData(1, plain.RowVer));
    // An operator with no rights makes Delete throw EAbort.
    LogIn(u"zhao"_s, u"赵六"_s);
    EXPECT_THROW(TAccident::Delete(plain), EAbort);
}

// The list follows its editor without reading the database again.
TEST_P(AccidentTest, TheListKeepsItsRowsInStepWithItsEditor)
{
    AddReports();
    TAccidentList list;
    // Department code 01 together with its sub-departments gives reports 1 and 2, as the filter
    // test shows.
    list.Where->AccDeptCodeFld->SetAsString(u"01"_s);
    ASSERT_EQ(list.Open(), 2);
    TDataSet *ds = list.DataSet();
    ds->First();
    const int first = list.IdFld->AsInteger();
    int id = first;
    // At the first row PriorId returns false and leaves the key unchanged; NextId moves on once
    // and then fails at the end.
    EXPECT_FALSE(list.PriorId(id));
    EXPECT_EQ(id, first);
    ASSERT_TRUE(list.NextId(id));
    EXPECT_NE(id, first);
    EXPECT_FALSE(list.NextId(id));

    TAccidentData changed;
    ASSERT_TRUE(TAccidentSet::LoadData(first, changed));
    changed.AccClass = u"特大"_s;
    ASSERT_TRUE(TAccidentSet::SaveData(changed));
    // Changes the row behind the list after the save. The list still shows 特大 afterwards, which
    // proves Saved used the saved data and did not read the row again.
    db->ExecSql(u"update accidents set AccClass='库中' where Id=:Id"_s, { Param(u"Id"_s, first) });
    list.Saved(changed);
    EXPECT_EQ(list.RecordCount(), 2);
    ASSERT_TRUE(ds->Locate(u"Id"_s, first));
    EXPECT_EQ(list.AccClassFld->AsString(), u"特大"_s);

    TAccidentData added;
    added.AssetId = 3;
    added.AccBrief = u"新报告"_s;
    ASSERT_TRUE(TAccidentSet::SaveData(added));
    // A new record goes in as the last row, even though its department is not under 01, and AsData
    // reads it back with its number.
    list.Saved(added);
    EXPECT_EQ(list.RecordCount(), 3);
    ds->Last();
    EXPECT_EQ(list.IdFld->AsInteger(), added.Id);
    EXPECT_EQ(list.AsData().Code, added.Code);

    // Deleted drops the row with that key, and the count falls back to 2.
    list.Deleted(first);
    EXPECT_EQ(list.RecordCount(), 2);
    EXPECT_FALSE(ds->Locate(u"Id"_s, first));
}

ZQ_INSTANTIATE_ENGINES(AccidentTest);
