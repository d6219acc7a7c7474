#include "MaintenanceTest.h"
#include "data/Errors.h"
#include "maintenance/AccidentCountSet.h"

#include <algorithm>

using namespace Qt::StringLiterals;

// Four reports: item 1 in 一车间 on 1 May 2024 (一般, 责任事故, 500), item 2 in
// 机加班 late on 3 May (重大, 设备事故, 12000), item 3 in 二车间设备组 on 4 May
// (一般, 责任事故, no loss) and item 1 in 二车间 on 10 June (轻微, 自然灾害, 80.5).
class AccidentCountTest : public MaintenanceTest
{
protected:
    void SetUp() override
    {
        MaintenanceTest::SetUp();
        const struct
        {
            int id, asset;
            QDateTime date;
            int dept;
            const char16_t *level, *nature;
            QVariant money;
        } reports[] = {
            { 1, 1, At(2024, 5, 1, 8), 1, u"一般", u"责任事故", 500.0 },
            { 2, 2, At(2024, 5, 3, 23, 30), 2, u"重大", u"设备事故", 12000.0 },
            { 3, 3, At(2024, 5, 4), 3, u"一般", u"责任事故", QVariant() },
            { 4, 1, At(2024, 6, 10, 10), 4, u"轻微", u"自然灾害", 80.5 },
        };
        for (const auto &r : reports)
            db->ExecSql(u"insert into accidents(Id, Code, AssetId, AccDate, AccDeptId, AccClass, AccProp, AccMoney) "
                        u"values (:Id, :Code, :AssetId, :AccDate, :Dept, :Level, :Nature, :Money)"_s,
                        { Param(u"Id"_s, r.id), Param(u"Code"_s, u"SG-%1"_s.arg(r.id)), Param(u"AssetId"_s, r.asset),
                          Param(u"AccDate"_s, r.date), Param(u"Dept"_s, r.dept),
                          Param(u"Level"_s, QString::fromUtf16(r.level)),
                          Param(u"Nature"_s, QString::fromUtf16(r.nature)), Param(u"Money"_s, r.money) });
    }

    // Every row as "Catalog|Object|Tqty|Tqrate|Tfund|Tfrate"; within each
    // heading the groups are sorted, as the engines order texts differently.
    static QStringList Rows(TAccidentCountSet &set, const QDate &from, const QDate &to)
    {
        TDataSet *w = set.Where->DataSet();
        w->Edit();
        set.Where->AccDate1Fld->SetValue(from.isValid() ? QVariant(from.startOfDay()) : QVariant());
        set.Where->AccDate2Fld->SetValue(to.isValid() ? QVariant(to.startOfDay()) : QVariant());
        w->Post();
        set.Open();
        QStringList rows;
        qsizetype section = 0;
        TDataSet *ds = set.DataSet();
        for (ds->First(); !ds->Eof(); ds->Next()) {
            if (!set.CatalogFld->AsString().isEmpty()) {
                std::sort(rows.begin() + section, rows.end());
                section = rows.size() + 1;
            }
            rows << QStringList { set.CatalogFld->AsString(), set.ObjectFld->AsString(), set.TqtyFld->AsString(),
                                  set.TqrateFld->AsString(),  set.TfundFld->AsString(),  set.TfrateFld->AsString() }
                        .join(u'|');
        }
        return rows;
    }
};

TEST_P(AccidentCountTest, GroupsWithTheirSharesOverTheWholeRange)
{
    TAccidentCountSet set;
    EXPECT_EQ(set.TqrateFld->DisplayLabel(), u"事故次数|百分比(%)"_s);
    // the end day counts whole: the accident late on 3 May is in
    EXPECT_EQ(Rows(set, QDate(2024, 5, 1), QDate(2024, 5, 3)),
              (QStringList { u"事故部门|||||"_s, u"|一车间|1|50|500|4"_s, u"|机加班|1|50|12000|96"_s,
                             u"事故级别|||||"_s, u"|一般|1|50|500|4"_s, u"|重大|1|50|12000|96"_s, u"事故性质|||||"_s,
                             u"|设备事故|1|50|12000|96"_s, u"|责任事故|1|50|500|4"_s, u"合计||2||12500|"_s }));
    // an accident without a loss counts, with a loss share of 0
    EXPECT_EQ(Rows(set, QDate(2024, 1, 1), QDate()),
              (QStringList { u"事故部门|||||"_s, u"|一车间|1|25|500|3.97"_s, u"|二车间|1|25|80.5|0.64"_s,
                             u"|二车间设备组|1|25||0"_s, u"|机加班|1|25|12000|95.39"_s, u"事故级别|||||"_s,
                             u"|一般|2|50|500|3.97"_s, u"|轻微|1|25|80.5|0.64"_s, u"|重大|1|25|12000|95.39"_s,
                             u"事故性质|||||"_s, u"|自然灾害|1|25|80.5|0.64"_s, u"|设备事故|1|25|12000|95.39"_s,
                             u"|责任事故|2|50|500|3.97"_s, u"合计||4||12580.5|"_s }));
    // nothing in the range: the headings and a total of 0 without a loss
    EXPECT_EQ(Rows(set, QDate(2030, 1, 1), QDate(2030, 12, 31)),
              (QStringList { u"事故部门|||||"_s, u"事故级别|||||"_s, u"事故性质|||||"_s, u"合计||0|||"_s }));
}

TEST_P(AccidentCountTest, OnlyTheOperatorsEquipmentCounts)
{
    TCodeRightData right = Limited();
    right.Depts = { Dept(4, u"02"_s) };
    TAccidentCountSet set;
    set.SetCodeRight(right);
    // one accident without a loss: no loss shares at all
    EXPECT_EQ(Rows(set, QDate(), QDate()),
              (QStringList { u"事故部门|||||"_s, u"|二车间设备组|1|100||"_s, u"事故级别|||||"_s, u"|一般|1|100||"_s,
                             u"事故性质|||||"_s, u"|责任事故|1|100||"_s, u"合计||1|||"_s }));
}

// A statement that fails while the rows are built leaves the grid working:
// the next query shows its rows.
TEST_P(AccidentCountTest, AFailedQueryLeavesTheGridEnabled)
{
    TAccidentCountSet set;
    db->ExecSql(u"alter table accidents rename column AccClass to AccLevel"_s);
    EXPECT_THROW(Rows(set, QDate(), QDate()), EDatabaseError);
    EXPECT_FALSE(set.DataSet()->ControlsDisabled());
    db->ExecSql(u"alter table accidents rename column AccLevel to AccClass"_s);
    EXPECT_EQ(Rows(set, QDate(2030, 1, 1), QDate(2030, 12, 31)),
              (QStringList { u"事故部门|||||"_s, u"事故级别|||||"_s, u"事故性质|||||"_s, u"合计||0|||"_s }));
    EXPECT_FALSE(set.DataSet()->ControlsDisabled());
}

ZQ_INSTANTIATE_ENGINES(AccidentCountTest);
