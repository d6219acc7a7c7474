/*
 * Builds a grid of accident statistics. TAccidentCountWhere holds an optional date range and turns
 * it into bound SQL conditions. TAccidentCountSet::Open adds the operator's code limits on the
 * using department, then reads the grand count and loss. It appends a heading row for each of
 * three groupings, then one row per group with its count, loss and their shares of the totals, and
 * ends with a total row. Every query uses the same where text and parameters, so the shares and
 * the total are taken over the same accidents.
 */
#include "AccidentCountSet.h"

#include "data/ControlsGuard.h"
#include "data/RecordSet.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The accidents with the equipment's department for the operator's limits
// and the department where they happened for its name.
const QString AccidentTables
    = u" from (((accidents a left join equipments e on a.AssetId=e.Id) left join department d on "
      u"a.AccDeptId=d.Id) left join department ud on e.UseDeptId=ud.Id) where 1=1"_s;

// A share in percent, rounded to two decimals as "0.00" shows it.
double percent(double part, double whole)
{
    // Example: percent(1, 3) is round(3333.33) / 100 = 33.33. Callers skip the call when whole is
    // 0.
    return std::round(part / whole * 100.0 * 100.0) / 100.0;
}

} // namespace

TAccidentCountWhere::TAccidentCountWhere()
{
    AccDate1Fld = AddField(TFieldType::DateTime, u"AccDate1"_s, true, u"事故日期"_s);
    AccDate2Fld = AddField(TFieldType::DateTime, u"AccDate2"_s, true, u"至"_s);
    Open();
}

TConditionBuilder TAccidentCountWhere::Conditions()
{
    // Pending edits are posted before the fields are read.
    FlushEdits();
    TConditionBuilder c;
    if (!AccDate1Fld->IsNull() && AccDate1Fld->AsDateTime().isValid())
        c.Raw(u" and a.AccDate>="_s + c.Bind(QVariant(AccDate1Fld->AsDateTime().date())));
    if (!AccDate2Fld->IsNull() && AccDate2Fld->AsDateTime().isValid())
        c.Raw(u" and a.AccDate<"_s + c.Bind(QVariant(AccDate2Fld->AsDateTime().date().addDays(1))));
    return c;
}

TAccidentCountSet::TAccidentCountSet()
    : m_where(std::make_unique<TAccidentCountWhere>())
    , m_codeRight(CurrentCodeRight ? *CurrentCodeRight : UnrestrictedCodeRight())
    , Where(m_where.get())
{
    CatalogFld = AddFieldDef(TFieldType::WideString, u"Catalog"_s, 50, true, u"统计类别"_s);
    ObjectFld = AddFieldDef(TFieldType::WideString, u"Object"_s, 50, true, u"统计对象"_s);
    TqtyFld = AddField(TFieldType::Integer, u"Tqty"_s, true, u"事故次数|数量"_s);
    TqrateFld = AddField(TFieldType::Float, u"Tqrate"_s, true, u"事故次数|百分比(%)"_s);
    TfundFld = AddField(TFieldType::Float, u"Tfund"_s, true, u"经济损失|金额"_s);
    TfrateFld = AddField(TFieldType::Float, u"Tfrate"_s, true, u"经济损失|百分比(%)"_s);
    CreateDataSet();
}

TAccidentCountSet::~TAccidentCountSet() = default;

void TAccidentCountSet::Open()
{
    TConditionBuilder c = Where->Conditions();
    // The limits act on the equipment's using department (ud), not on the department where the
    // accident happened.
    m_codeRight.AddRowLimits(c, u"ud.Code"_s);
    const QString where = AccidentTables + c.Text();

    TRecordSet totals;
    totals.OpenSql(u"select count(*), sum(a.AccMoney)"_s + where, c.Params());
    const TDataSet *t = totals.DataSet();
    // An empty result gives 0 accidents; a NULL sum (no accidents) gives a loss of 0.
    const qint64 n = t->RecordCount() ? t->CellValue(0, 0).toLongLong() : 0;
    const QVariant m = t->RecordCount() ? t->CellValue(0, 1) : QVariant();
    const double money = m.isNull() ? 0 : m.toDouble();

    // the grid is quiet while the rows are built and comes back also when a
    // statement fails on the way
    TControlsGuard quiet(*m_dataSet);
    // Closing and recreating the data set discards the rows of the previous Open.
    m_dataSet->Close();
    CreateDataSet();
    // The department shows by its name; accidents without one form a group
    // with an empty name.
    const struct
    {
        // Each select yields a key and a shown text, so count and sum are always columns 2 and 3;
        // level and nature group by the text itself, so they select it twice to keep that layout.
        const char16_t *heading, *select, *group;
    } groupings[] = {
        { u"事故部门", u"select a.AccDeptId, d.Name", u" group by a.AccDeptId, d.Name order by a.AccDeptId" },
        { u"事故级别", u"select a.AccClass, a.AccClass", u" group by a.AccClass order by a.AccClass" },
        { u"事故性质", u"select a.AccProp, a.AccProp", u" group by a.AccProp order by a.AccProp" },
    };
    for (const auto &g : groupings) {
        // A heading row carries only the category; its groups follow beneath it.
        m_dataSet->Append();
        CatalogFld->SetAsString(QString::fromUtf16(g.heading));
        m_dataSet->Post();
        TRecordSet groups;
        groups.OpenSql(QString::fromUtf16(g.select) + u", count(*), sum(a.AccMoney)"_s + where
                           + QString::fromUtf16(g.group),
                       c.Params());
        const TDataSet *rows = groups.DataSet();
        for (int r = 0; r < rows->RecordCount(); ++r) {
            const qint64 count = rows->CellValue(r, 2).toLongLong();
            const QVariant sum = rows->CellValue(r, 3);
            m_dataSet->Append();
            ObjectFld->SetAsString(rows->CellIsNull(r, 1) ? QString() : rows->CellValue(r, 1).toString());
            TqtyFld->SetValue(QVariant(count));
            if (!sum.isNull())
                TfundFld->SetAsFloat(sum.toDouble());
            // With no accidents or no loss in total, the shares are left empty rather than divided
            // by zero.
            if (n != 0)
                TqrateFld->SetAsFloat(percent(double(count), double(n)));
            if (money != 0)
                TfrateFld->SetAsFloat(percent(sum.isNull() ? 0 : sum.toDouble(), money));
            m_dataSet->Post();
        }
    }
    // The total row shows the count and the loss read at the start; its shares stay empty.
    m_dataSet->Append();
    CatalogFld->SetAsString(u"合计"_s);
    TqtyFld->SetValue(QVariant(n));
    if (!m.isNull())
        TfundFld->SetAsFloat(money);
    m_dataSet->Post();
    m_dataSet->First();
}
