/*
 * Checks the repair statistics over seven orders seeded in SetUp, per item with TRepairAssetStat
 * and per department with TRepairDeptStat. Each bucket (month, quarter named as a season, weekday,
 * year, total) has an A column for the count, a B column for the cost sum and an X column for the
 * cost with the count in brackets. Calculate rebuilds the result dataset, and Row reads chosen
 * columns of one row by key. Code rights and the Where source kind narrow which orders count.
 */
#include "maintenance/RepairStat.h"

#include "MaintenanceTest.h"
#include "maintenance/RepairSet.h"

using namespace Qt::StringLiterals;

// Orders of the items themselves: item 1 (一车间) in January 2023 and
// February 2024 at 1.004 each, item 2 (机加班) twice in April 2024 at 5 and
// 7.5, item 4 without a department in December 2024 without a cost, item 3
// (二车间设备组) once in March 2024 and once without a repair date.
class RepairStatTest : public MaintenanceTest
{
protected:
    void SetUp() override
    {
        MaintenanceTest::SetUp();
        // Item 4 is given no department, so it falls under department key 0.
        db->ExecSql(u"insert into equipments(Id, Code, EqiName, StatusId) values (4, 'JX-004', '钻床', 1)"_s);
        const struct
        {
            int id, item;
            QVariant date, cost;
        } orders[] = {
            { 1, 1, At(2023, 1, 10, 9), 1.004 }, { 2, 1, At(2024, 2, 5), 1.004 },        { 3, 2, At(2024, 4, 6), 5.0 },
            { 4, 2, At(2024, 4, 20, 16), 7.5 },  { 5, 4, At(2024, 12, 31), QVariant() }, { 6, 3, QVariant(), 100.0 },
            { 7, 3, At(2024, 3, 1), 3.0 },
        };
        // Codes WX-1 to WX-7 follow the order keys; a null date or cost is inserted as null.
        for (const auto &o : orders)
            db->ExecSql(u"insert into repairs(Id, Code, EqiId, RepairDate, RepairCost) values (:Id, :Code, :EqiId, "
                        u":RepairDate, :RepairCost)"_s,
                        { Param(u"Id"_s, o.id), Param(u"Code"_s, u"WX-%1"_s.arg(o.id)), Param(u"EqiId"_s, o.item),
                          Param(u"RepairDate"_s, o.date), Param(u"RepairCost"_s, o.cost) });
    }

    // The named columns of the row with the key, "|" between them.
    static QString Row(TRepairStat &stat, const QString &key, const QVariant &value, const QStringList &columns)
    {
        TDataSet *ds = stat.DataSet();
        if (!ds->Locate(key, value))
            return u"<none>"_s;
        QStringList cells;
        for (const QString &c : columns)
            cells << ds->FieldByName(c)->AsString();
        // Empty cells stay as empty fields between the "|" separators, so a missing count shows as
        // "||".
        return cells.join(u'|');
    }
};

TEST_P(RepairStatTest, OrdersFallIntoMonthQuarterWeekdayYearAndTotal)
{
    TRepairAssetStat stat;
    int progressCalls = 0;
    // Each progress report must have a position within its count.
    stat.OnProgress = [&](int count, int position) {
        ++progressCalls;
        EXPECT_LE(position, count);
    };
    stat.Calculate();
    // Six calls, as many as the orders with a repair date.
    EXPECT_EQ(progressCalls, 6);
    // the order without a date gives no year and is counted nowhere
    EXPECT_EQ(stat.Years(), (QList<int> { 2023, 2024 }));
    // One row per item that has a dated order: items 1 to 4.
    EXPECT_EQ(stat.DataSet()->RecordCount(), 4);
    EXPECT_EQ(stat.DataSet()->FieldByName(u"YearX2024"_s)->DisplayLabel(), u"2024年"_s);
    EXPECT_EQ(stat.DataSet()->FieldByName(u"JanA"_s)->DisplayLabel(), u"1月"_s);
    const QStringList columns { u"AssetCode"_s, u"AssetName"_s, u"AssetUseDept"_s, u"JanA"_s,      u"FebA"_s,
                                u"SpringA"_s,   u"TuesdayA"_s,  u"MondayA"_s,      u"YearA2023"_s, u"YearA2024"_s,
                                u"TotalA"_s,    u"TotalB"_s,    u"TotalX"_s };
    const struct
    {
        int item;
        QString expected;
    } cases[] = {
        // each cost is rounded to cents before it is added: 2.00, not 2.01
        { 1, u"JX-001|车床|一车间|1|1|2|1|1|1|1|2|2|2.00(2)"_s },
        { 2, u"JX-002|铣床|机加班|||||||2|2|12.5|12.50(2)"_s },
        { 3, u"DQ-010|变压器|二车间设备组|||1||||1|1|3|3.00(1)"_s },
        { 4, u"JX-004|钻床|||||1|||1|1|0|0.00(1)"_s },
    };
    for (const auto &c : cases)
        EXPECT_EQ(Row(stat, u"AssetId"_s, c.item, columns), c.expected) << c.item;
    // Both item 2 orders fall on Saturdays in April 2024: count 2, cost 5 + 7.5 = 12.5, and the
    // same figure under the April, second-quarter and Saturday X columns.
    EXPECT_EQ(Row(stat, u"AssetId"_s, 2, { u"AprA"_s, u"AprB"_s, u"AprX"_s, u"SummerX"_s, u"SaturdayX"_s }),
              u"2|12.5|12.50(2)|12.50(2)|12.50(2)"_s);
    // A null cost counts as 0.00 but still counts as one order.
    EXPECT_EQ(Row(stat, u"AssetId"_s, 4, { u"DecX"_s, u"WinterX"_s, u"TuesdayX"_s }), u"0.00(1)|0.00(1)|0.00(1)"_s);
}

TEST_P(RepairStatTest, DepartmentsOfTheEquipmentNowWithKeyZeroUnknown)
{
    TRepairDeptStat stat;
    stat.Calculate();
    const QStringList columns { u"DeptName"_s, u"TotalA"_s, u"TotalX"_s };
    EXPECT_EQ(Row(stat, u"DeptId"_s, 1, columns), u"一车间|2|2.00(2)"_s);
    EXPECT_EQ(Row(stat, u"DeptId"_s, 2, columns), u"机加班|2|12.50(2)"_s);
    EXPECT_EQ(Row(stat, u"DeptId"_s, 3, columns), u"二车间设备组|1|3.00(1)"_s);
    // Item 4 has no department and is reported under key 0 with a generated name.
    EXPECT_EQ(Row(stat, u"DeptId"_s, 0, columns), u"未知0|1|0.00(1)"_s);
    EXPECT_EQ(stat.DataSet()->RecordCount(), 4);
    // the department now, not at the time of the repair
    db->ExecSql(u"update equipments set UseDeptId=4 where Id=2"_s);
    stat.Calculate();
    EXPECT_EQ(Row(stat, u"DeptId"_s, 4, columns), u"二车间|2|12.50(2)"_s);
    EXPECT_EQ(Row(stat, u"DeptId"_s, 2, columns), u"<none>"_s);
}

TEST_P(RepairStatTest, OnlyTheOperatorsEquipmentAndTheChosenKindCount)
{
    TCodeRightData right = Limited();
    // Only department 4 with code 02 is allowed, so only item 3's department under it passes.
    right.Depts = { Dept(4, u"02"_s) };
    TRepairAssetStat stat;
    stat.SetCodeRight(right);
    stat.Calculate();
    ASSERT_EQ(stat.DataSet()->RecordCount(), 1);
    // the model reads masked for an operator who may not see it
    EXPECT_EQ(Row(stat, u"AssetId"_s, 3, { u"AssetPartno"_s, u"TotalA"_s }), HiddenValueText() + u"|1"_s);
    TRepairDeptStat depts;
    right.Depts.clear();
    right.Prefix = u"JX"_s;
    // With the JX prefix, items 1, 2 and 4 count, giving departments 1, 2 and 0 and no row for
    // department 3.
    depts.SetCodeRight(right);
    depts.Calculate();
    EXPECT_EQ(depts.DataSet()->RecordCount(), 3);
    EXPECT_EQ(Row(depts, u"DeptId"_s, 3, { u"TotalA"_s }), u"<none>"_s);
    // The Where dataset is edited and posted so the accident kind takes effect. No seeded order is
    // an accident repair, so the result and the year list are empty.
    depts.Where->DataSet()->Edit();
    depts.Where->SourceKindFld->SetAsInteger(TRepairSet::AccidentKind);
    depts.Where->DataSet()->Post();
    depts.Calculate();
    EXPECT_EQ(depts.DataSet()->RecordCount(), 0);
    EXPECT_TRUE(depts.Years().isEmpty());
}

ZQ_INSTANTIATE_ENGINES(RepairStatTest);
