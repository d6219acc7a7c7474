/*
 * Checks the ledger statistics on a ledger of six items: the cross table, the first-occurrence
 * groups, the dimensions and value fields read from the tables, and what a user barred from values
 * sees. Each cross-table test hands a source ledger to a TAssetStatusCountSet with SetSourceSet,
 * calls Compute with the row and column pairs and key fields, then reads the rows back as text.
 * Cell texts have the form value(count), and an empty cell means no item fell there. TEqiCountSet
 * follows the same order, SetSourceSet and then CountBy, and every call works only on the rows of
 * the ledger that are in view.
 */
#include "MaintenanceTest.h"
#include "data/Errors.h"
#include "ledger/AssetSet.h"
#include "ledger/AssetStatusCountSet.h"
#include "ledger/EqiCountSet.h"

using namespace Qt::StringLiterals;

// Besides the three items of the fixture (01, 0101 and 0201, all 在用):
// item 4 in 01 (在用), item 5 without a department (备用), item 6 in 02 with
// a status that is not listed. Values 100, 30, 20, 50, 7 and 9.
class StatisticsTest : public MaintenanceTest
{
protected:
    void SetUp() override
    {
        MaintenanceTest::SetUp();
        // Department Id 1 is the 01 row and Id 4 the 02 row, as the expected tables show. Status
        // 99 matches no listed status, so item 6 can only land in the 此外 column.
        db->ExecSql(u"insert into equipments(Id, Code, EqiName, UseDeptId, StatusId, FundSource) values "
                    u"(4, 'JX-004', '钻床', 1, 1, '自筹'), (5, 'JX-005', '磨床', null, 2, ''), "
                    u"(6, 'DQ-011', '电机', 4, 99, '自筹')"_s);
        // DurableYears equals Id, so the group sums can be checked by eye: 一车间 holds items 1 and
        // 4, which gives 1+4=5.
        db->ExecSql(u"update equipments set OriginalValue=case Id when 1 then 100 when 2 then 30 when 3 then 20 "
                    u"when 4 then 50 when 5 then 7 else 9 end, DurableYears=Id"_s);
    }

    // The expected figures place 0101 under 01 and 0201 under 02 once descendants are included.
    // The rows come out in this order.
    static RStats Depts()
    {
        return { { u"01"_s, u"一车间"_s },
                 { u"0101"_s, u"机加班"_s },
                 { u"02"_s, u"二车间"_s },
                 { u"0201"_s, u"二车间设备组"_s } };
    }
    // Only statuses 1 and 2 are listed, so status 99 has no column of its own.
    static RStats Statuses() { return { { u"1"_s, u"在用"_s }, { u"2"_s, u"备用"_s } }; }

    // Departments as rows, statuses as columns, summing the shown value.
    void ComputeDeptsByStatus(TAssetStatusCountSet &table, TAssetSet &ledger)
    {
        // The source has to be set before Compute, which reads the rows that the ledger shows at
        // that moment.
        table.SetSourceSet(&ledger);
        // The second pairs and the fourth field give the rows, and the first pairs and the fifth
        // field give the columns. The status test swaps them to make statuses the rows.
        table.Compute(Statuses(), Depts(), u"OriginalValue1"_s, u"UseDeptCode"_s, u"StatusId"_s);
    }

    // Row per row: the name and the visible texts of 此外, 合计 and each status.
    static QStringList Texts(TAssetStatusCountSet &table)
    {
        QStringList rows;
        TDataSet *ds = table.DataSet();
        // The rows come in the order of Depts(), followed by 此外 for items without a department and
        // 合计 last.
        for (ds->First(); !ds->Eof(); ds->Next()) {
            QStringList cells { table.ItemNameFld->AsString(), ds->FieldValues(u"Others"_s).toString(),
                                ds->FieldValues(u"Totals"_s).toString() };
            // j follows the order of Statuses(): column 0 is 在用 and column 1 is 备用.
            for (int j = 0; j < 2; ++j)
                cells << table.TextField(j)->AsString();
            rows << cells.join(u'|');
        }
        return rows;
    }
};

TEST_P(StatisticsTest, CrossTableCountsEveryShownRowOnce)
{
    TAssetSet ledger;
    ledger.Open();
    TAssetStatusCountSet table;
    ComputeDeptsByStatus(table, ledger);
    // 一车间 is items 1 and 4, 100+50=150(2). Item 6 is in 02 with an unlisted status, so it gives
    // 9(1) in 此外. Item 5 has no department and goes to 此外 as 备用 7(1). 合计 adds up to 216(6), with
    // 在用 at 100+30+20+50=200(4).
    EXPECT_EQ(
        Texts(table),
        (QStringList { u"一车间||150(2)|150(2)|"_s, u"机加班||30(1)|30(1)|"_s, u"二车间|9(1)|9(1)||"_s,
                       u"二车间设备组||20(1)|20(1)|"_s, u"此外||7(1)||7(1)"_s, u"合计|9(1)|216(6)|200(4)|7(1)"_s }));
    // the hidden count and sum columns carry the figures
    TDataSet *ds = table.DataSet();
    // The first row is 一车间, whose hidden count and sum for status column 0 are 2 and 150.
    ds->First();
    EXPECT_EQ(table.CountField(0)->AsInteger(), 2);
    EXPECT_DOUBLE_EQ(table.SumField(0)->AsFloat(), 150.0);
    EXPECT_EQ(table.ItemCodeFld->AsString(), u"01"_s);
    // On the 合计 row the hidden total count equals the six ledger rows, so no item is counted
    // twice.
    ds->Last();
    EXPECT_EQ(ds->FieldValues(u"cTotals"_s).toInt(), ledger.RecordCount());
}

TEST_P(StatisticsTest, CrossTableCountsOnlyTheRowsInViewAndKeepsTheFilter)
{
    TAssetSet ledger;
    ledger.Open();
    TDataSet *rows = ledger.DataSet();
    // Only names containing 床 stay in view. The expected rows show items 3 and 6 dropping out,
    // which leaves 4 rows.
    rows->SetFilter(rows->MakeContainsFilter({ ledger.EqiNameFld->Index() }, u"床"_s));
    rows->SetFiltered(true);
    ASSERT_EQ(ledger.RecordCount(), 4);
    TAssetStatusCountSet table;
    ComputeDeptsByStatus(table, ledger);
    // 合计 is 100+50+30+7=187(4), and both 02 rows are empty because items 3 and 6 are filtered out.
    EXPECT_EQ(Texts(table),
              (QStringList { u"一车间||150(2)|150(2)|"_s, u"机加班||30(1)|30(1)|"_s, u"二车间||||"_s,
                             u"二车间设备组||||"_s, u"此外||7(1)||7(1)"_s, u"合计||187(4)|180(3)|7(1)"_s }));
    // Compute leaves the source filter switched on and the visible count unchanged.
    EXPECT_TRUE(rows->Filtered());
    EXPECT_EQ(ledger.RecordCount(), 4);
}

TEST_P(StatisticsTest, ParentRowsIncludeTheirSubTreeWhileTheBoxIsSet)
{
    TAssetSet ledger;
    ledger.Open();
    TAssetStatusCountSet table;
    // Including descendants before any Compute throws, because the table has no rows to fold yet.
    EXPECT_THROW(table.IncludeDescendants(true), EZqError);
    ComputeDeptsByStatus(table, ledger);
    table.IncludeDescendants(true);
    // 一车间 takes in 0101: 150+30=180(3). 二车间 takes in 0201: 9+20=29(2), with 在用 20(1). 合计 does not
    // change, so child rows are not counted a second time.
    EXPECT_EQ(
        Texts(table),
        (QStringList { u"一车间||180(3)|180(3)|"_s, u"机加班||30(1)|30(1)|"_s, u"二车间|9(1)|29(2)|20(1)|"_s,
                       u"二车间设备组||20(1)|20(1)|"_s, u"此外||7(1)||7(1)"_s, u"合计|9(1)|216(6)|200(4)|7(1)"_s }));
    table.DataSet()->First();
    EXPECT_EQ(table.CountField(0)->AsInteger(), 3);
    EXPECT_DOUBLE_EQ(table.SumField(0)->AsFloat(), 180.0);
    // cleared again: every row its own figures, however often it is set
    table.IncludeDescendants(true);
    table.IncludeDescendants(false);
    EXPECT_EQ(
        Texts(table),
        (QStringList { u"一车间||150(2)|150(2)|"_s, u"机加班||30(1)|30(1)|"_s, u"二车间|9(1)|9(1)||"_s,
                       u"二车间设备组||20(1)|20(1)|"_s, u"此外||7(1)||7(1)"_s, u"合计|9(1)|216(6)|200(4)|7(1)"_s }));
    table.DataSet()->First();
    EXPECT_EQ(table.CountField(0)->AsInteger(), 2);
}

TEST_P(StatisticsTest, StatusRowsNeverTakeInOtherStatusesWhateverTheirNumbers)
{
    // statuses 1 and 10: "1" begins "10", but a status has no statuses below it
    db->ExecSql(u"insert into equistatus(Id, Name, IsGood) values (10, '封存', :No)"_s, { Param(u"No"_s, false) });
    // Items 2 and 3 move to status 10, so each status row has two items.
    db->ExecSql(u"update equipments set StatusId=10 where Id in (2, 3)"_s);
    TAssetSet ledger;
    ledger.Open();
    TAssetStatusCountSet table;
    table.SetSourceSet(&ledger);
    const RStats statuses { { u"1"_s, u"在用"_s }, { u"10"_s, u"封存"_s } };
    // Statuses are the rows here and departments the columns.
    table.Compute(Depts(), statuses, u"OriginalValue1"_s, u"StatusId"_s, u"UseDeptCode"_s);
    const auto totals = [&table] {
        QStringList out;
        TDataSet *ds = table.DataSet();
        for (ds->First(); !ds->Eof(); ds->Next())
            out << table.ItemNameFld->AsString() + u'|' + ds->FieldValues(u"Totals"_s).toString();
        return out;
    };
    const QStringList own = totals();
    // 在用 now holds only items 1 and 4: 100+50=150(2). 封存 holds items 2 and 3: 30+20=50(2).
    EXPECT_EQ(own.value(0), u"在用|150(2)"_s);
    EXPECT_EQ(own.value(1), u"封存|50(2)"_s);
    table.IncludeDescendants(true);
    // Including descendants leaves status rows as they are, even though "1" begins "10".
    EXPECT_EQ(totals(), own);
}

TEST_P(StatisticsTest, DimensionsAndValueFieldsComeFromTheTables)
{
    db->ExecSql(u"insert into equicatas(Id, Code, Name) values (1, '01', '机床'), (2, '0101', '车床类')"_s);
    // Three dimensions are expected: status, category (from equicatas) and department.
    const TStatDimensions dimensions = TAssetStatusCountSet::LoadDimensions();
    ASSERT_EQ(dimensions.size(), 3);
    QStringList read;
    for (const TStatDimension &d : dimensions) {
        QStringList pairs;
        for (const RStat &p : d.Pairs)
            pairs << p.Code + u'=' + p.Name;
        read << d.Name + u':' + d.KeyField + u':' + pairs.first() + u',' + pairs.last() + u':'
                + QString::number(pairs.size());
    }
    // Each entry reads name:key field:first pair,last pair:pair count, for example seven statuses
    // from 1=在用 to 7=报废.
    EXPECT_EQ(read,
              (QStringList { u"设备状态:StatusId:1=在用,7=报废:7"_s, u"设备分类:CataCode:01=机床,0101=车床类:2"_s,
                             u"使用部门:UseDeptCode:01=一车间,02=二车间:4"_s }));
    TAssetSet ledger;
    QStringList labels;
    // The value fields of the ledger are expected in this order, given by their display labels.
    for (const TField *f : TAssetStatusCountSet::ValueFields(ledger.DataSet()))
        labels << f->DisplayLabel();
    EXPECT_EQ(labels, (QStringList { u"ID"_s, u"耐用年限"_s, u"设备原值"_s }));
}

TEST_P(StatisticsTest, GroupsCountInTheOrderTheirValuesFirstOccur)
{
    TAssetSet ledger;
    ledger.Open();
    TEqiCountSet groups;
    groups.SetSourceSet(&ledger);
    // CountBy groups the visible rows on one field, and ItmFld takes the display label of that
    // field.
    groups.CountBy(u"UseDeptName"_s);
    EXPECT_EQ(groups.ItmFld->DisplayLabel(), u"使用部门"_s);
    QStringList rows;
    TDataSet *ds = groups.DataSet();
    for (ds->First(); !ds->Eof(); ds->Next())
        rows << u"%1|%2|%3|%4"_s.arg(groups.ItmFld->AsString(), groups.CntFld->AsString(), groups.FndFld->AsString(),
                                     groups.DurableYearsFld->AsString());
    // Groups follow the first item of each value: 一车间 (item 1, and item 4 joins it), 机加班 (2),
    // 二车间设备组 (3), no department (5) and 二车间 (6). Each row shows the count, the summed value and
    // the summed years.
    EXPECT_EQ(rows,
              (QStringList { u"一车间|2|150|5"_s, u"机加班|1|30|2"_s, u"二车间设备组|1|20|3"_s, u"|1|7|5"_s,
                             u"二车间|1|9|6"_s }));
    // a field the ledger does not have changes nothing
    groups.CountBy(u"NoSuchField"_s);
    // The unknown field leaves the five groups of the last count in place.
    EXPECT_EQ(groups.DataSet()->RecordCount(), 5);
    // an empty ledger gives an empty table
    ledger.DataSet()->SetFilter([](qint64) { return false; });
    ledger.DataSet()->SetFiltered(true);
    groups.CountBy(u"FundSource"_s);
    EXPECT_EQ(groups.DataSet()->RecordCount(), 0);
}

TEST_P(StatisticsTest, AnOperatorBarredFromValuesSeesNoValueTotals)
{
    TAssetSet ledger;
    // The limited code right has to be set before Open to shape the rows that are read.
    ledger.SetCodeRight(Limited());
    ledger.Open();
    TAssetStatusCountSet table;
    ComputeDeptsByStatus(table, ledger);
    // Counts are still shown, but every value cell reads 无权限.
    EXPECT_EQ(Texts(table).first(), u"一车间||无权限(2)|无权限(2)|"_s);
    TEqiCountSet groups;
    groups.SetSourceSet(&ledger);
    groups.CountBy(u"FundSource"_s);
    QStringList rows;
    TDataSet *ds = groups.DataSet();
    for (ds->First(); !ds->Eof(); ds->Next())
        rows << u"%1|%2|%3"_s.arg(groups.ItmFld->AsString(), groups.CntFld->AsString(), groups.FndFld->AsString());
    // The four items with an empty fund source come first because item 1 is among them, and 自筹
    // holds items 4 and 6.
    EXPECT_EQ(rows, (QStringList { u"|4|无权限"_s, u"自筹|2|无权限"_s }));
}

// TEST_P cases run only once they are instantiated, and this macro supplies the engine parameters.
ZQ_INSTANTIATE_ENGINES(StatisticsTest);
