/*
 * Counts repair orders and sums their costs per key, either the equipment or the using department,
 * into 24 fixed buckets (twelve months, four quarters, seven weekdays, a total) plus one bucket
 * per year that has orders. Calculate reads the orders through TRepairCount under the stat's
 * filter and code right and groups them in one pass. It then rebuilds the table: the leading
 * columns from DeclareLeading, then three columns per bucket (count, cost, and the text
 * "cost(count)"). The rows are loaded straight into the columns; the subclass fills its
 * descriptive columns from a lookup that OpenLookup builds before the load and CloseLookup drops
 * after it.
 */
#include "RepairStat.h"

#include "RepairCount.h"
#include "RepairSet.h"
#include "data/DateUtils.h"
#include "ledger/AssetSet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Bucket layout: months at 0-11, quarters at 12-15, weekdays at 16-22 (Monday first), total at 23,
// and years from 24 on.
constexpr int MonthBuckets = 12, QuarterBuckets = 4, WeekdayBuckets = 7;
constexpr int FirstQuarter = MonthBuckets;
constexpr int FirstWeekday = FirstQuarter + QuarterBuckets;
constexpr int TotalBucket = FirstWeekday + WeekdayBuckets;
constexpr int FirstYear = TotalBucket + 1;

// Display labels in the same order as BucketNames. Calculate indexes both lists with one counter,
// so they must stay the same length.
QStringList bucketLabels()
{
    QStringList labels;
    for (int m = 1; m <= MonthBuckets; ++m)
        labels << u"%1月"_s.arg(m);
    labels << u"第一季度"_s << u"第二季度"_s << u"第三季度"_s << u"第四季度"_s;
    labels << u"星期一"_s << u"星期二"_s << u"星期三"_s << u"星期四"_s << u"星期五"_s << u"星期六"_s << u"星期日"_s;
    labels << u"合计"_s;
    return labels;
}

// The figures of one key: orders and costs in cents per bucket.
struct TFigures
{
    int key = 0;
    std::vector<qint64> counts;
    std::vector<qint64> cents;
};

// A cost rounded to cents, as "0.00" shows it.
qint64 centsOf(double cost)
{
    // Summing whole cents keeps totals over many orders free of floating drift; for example 12.3
    // becomes 1230.
    return std::llround(cost * 100.0);
}

} // namespace

// Without a logged-in operator's limits (CurrentCodeRight null), the stat counts with no code
// restriction.
TRepairStat::TRepairStat()
    : m_where(std::make_unique<TRepairWhere>())
    , Where(m_where.get())
    , m_codeRight(CurrentCodeRight ? *CurrentCodeRight : UnrestrictedCodeRight())
{ }

TRepairStat::~TRepairStat() = default;

// Field-name stems: each stem gets A (count), B (cost) and X (text) suffixes, so renaming one
// renames its columns.
QStringList TRepairStat::BucketNames()
{
    return { u"Jan"_s,       u"Feb"_s,      u"Mar"_s,    u"Apr"_s,      u"May"_s,    u"Jun"_s,
             u"Jul"_s,       u"Aug"_s,      u"Sep"_s,    u"Oct"_s,      u"Nov"_s,    u"Dec"_s,
             u"Spring"_s,    u"Summer"_s,   u"Autumn"_s, u"Winter"_s,   u"Monday"_s, u"Tuesday"_s,
             u"Wednesday"_s, u"Thursday"_s, u"Friday"_s, u"Saturday"_s, u"Sunday"_s, u"Total"_s };
}

void TRepairStat::Calculate()
{
    // TEnable's destructor re-enables the controls however Calculate leaves, including when an
    // exception leaves it.
    m_dataSet->DisableControls();
    struct TEnable
    {
        TDataSet *ds;
        ~TEnable() { ds->EnableControls(); }
    } enable { m_dataSet.get() };

    TRepairCount orders;
    orders.SetCodeRight(m_codeRight);
    orders.Open(Where);
    TDataSet *rows = orders.DataSet();
    const TColumn &dates = rows->Column(orders.RepairDateFld->Index());
    const TColumn &costs = rows->Column(orders.RepairCostFld->Index());
    // The grouping key is the department or the equipment, depending on ByDepartment.
    const TColumn &keys = rows->Column((ByDepartment() ? orders.UseDeptIdFld : orders.AssetIdFld)->Index());
    const int count = rows->RecordCount();

    // The years that have orders, in ascending order, each with its columns.
    QList<int> years;
    // A first pass collects the years, so the bucket count is known before any figures are
    // allocated.
    for (int i = 0; i < count; ++i) {
        const std::size_t row = std::size_t(rows->PhysicalRow(i));
        if (!dates.IsNull(row)) {
            const int year = ZqDate::PackedDate(dates.Packed(row)).year();
            if (!years.contains(year))
                years << year;
        }
    }
    std::sort(years.begin(), years.end());
    m_years = years;
    std::unordered_map<int, int> yearBucket;
    for (int y = 0; y < years.size(); ++y)
        yearBucket.emplace(years[y], FirstYear + y);
    // For example, with orders in 2022 and 2023 there are 26 buckets, and 2023 lands in bucket 25.
    const std::size_t bucketCount = std::size_t(FirstYear + years.size());

    // One pass over the orders into the figures of each key.
    std::vector<TFigures> figures;
    std::unordered_map<int, std::size_t> index;
    for (int i = 0; i < count; ++i) {
        const std::size_t row = std::size_t(rows->PhysicalRow(i));
        DoProgress(count, i + 1);
        // An order without a repair date counts in no bucket, not even the total.
        if (dates.IsNull(row))
            continue;
        const QDate date = ZqDate::PackedDate(dates.Packed(row));
        // Orders with a Null key are grouped under key 0.
        const int key = keys.IsNull(row) ? 0 : int(keys.Int(row));
        auto it = index.find(key);
        if (it == index.end()) {
            it = index.emplace(key, figures.size()).first;
            figures.push_back({ key, std::vector<qint64>(bucketCount), std::vector<qint64>(bucketCount) });
        }
        TFigures &f = figures[it->second];
        const qint64 cents = costs.IsNull(row) ? 0 : centsOf(costs.Double(row));
        const int month = date.month();
        // Each order adds to exactly five buckets. A Sunday in May goes to bucket 4, quarter
        // 12+4/3=13, weekday 16+7-1=22, total 23, and its year.
        for (int bucket : { month - 1, FirstQuarter + (month - 1) / 3, FirstWeekday + date.dayOfWeek() - 1, TotalBucket,
                            yearBucket.at(date.year()) }) {
            ++f.counts[std::size_t(bucket)];
            f.cents[std::size_t(bucket)] += cents;
        }
    }

    // The table anew: the leading columns, the buckets, the years.
    m_dataSet->Close();
    ClearFields();
    DeclareLeading();
    // Bucket columns start right after the leading columns, in groups of three per bucket.
    const int firstBucketField = m_dataSet->FieldCount();
    const QStringList names = BucketNames();
    const QStringList labels = bucketLabels();
    for (int b = 0; b < names.size(); ++b) {
        AddField(TFieldType::Integer, names[b] + u'A', true, labels[b]);
        AddField(TFieldType::Float, names[b] + u'B', true, labels[b]);
        AddFieldDef(TFieldType::WideString, names[b] + u'X', 50, true, labels[b]);
    }
    for (int year : years) {
        const QString label = u"%1年"_s.arg(year);
        AddField(TFieldType::Integer, u"YearA%1"_s.arg(year), true, label);
        AddField(TFieldType::Float, u"YearB%1"_s.arg(year), true, label);
        AddFieldDef(TFieldType::WideString, u"YearX%1"_s.arg(year), 50, true, label);
    }
    CreateDataSet();

    // The rows go straight into the columns, as a reader fills them.
    OpenLookup();
    // Each row must append one value to every column in order: the key to column 0, the
    // descriptive columns through AppendDescription, then the three columns of each bucket.
    m_dataSet->BeginLoad(figures.size());
    char text[64];
    for (const TFigures &f : figures) {
        m_dataSet->Column(0).AppendInt(f.key);
        AppendDescription(f.key);
        for (std::size_t b = 0; b < bucketCount; ++b) {
            TColumn &a = m_dataSet->Column(firstBucketField + 3 * int(b));
            TColumn &sum = m_dataSet->Column(firstBucketField + 3 * int(b) + 1);
            TColumn &x = m_dataSet->Column(firstBucketField + 3 * int(b) + 2);
            // Empty buckets read Null rather than zero.
            if (f.counts[b] == 0) {
                a.AppendNull();
                sum.AppendNull();
                x.AppendNull();
                continue;
            }
            // Cents back to currency: 123456 cents over three orders gives 1234.56 and the text
            // "1234.56(3)".
            const double cost = double(f.cents[b]) / 100.0;
            a.AppendInt(f.counts[b]);
            sum.AppendDouble(cost);
            const int len = std::snprintf(text, sizeof text, "%.2f(%lld)", cost, static_cast<long long>(f.counts[b]));
            x.AppendText(text, std::size_t(len));
        }
    }
    m_dataSet->EndLoad();
    CloseLookup();
    m_dataSet->First();
}

// ---------------------------------------------------------------------------

struct TRepairAssetStat::TLookup
{
    // The equipment ledger read under the stat's code right. Equipment outside it is not found, so
    // its descriptive columns stay Null.
    TAssetSet set;
    std::unordered_map<qint64, qint64> rows; // equipment Id -> physical row
    QList<int> fields; // the ledger's fields shown in the descriptive columns
};

TRepairAssetStat::TRepairAssetStat()
{
    DeclareLeading();
    CreateDataSet();
}

TRepairAssetStat::~TRepairAssetStat() = default;

void TRepairAssetStat::DeclareLeading()
{
    AddField(TFieldType::Integer, u"AssetId"_s, false);
    const struct
    {
        const char16_t *name, *label;
    } columns[]
        = { { u"AssetCode", u"设备编号" },        { u"AssetName", u"设备名称" },    { u"AssetPartno", u"型号规格" },
            { u"AssetManufactory", u"制造厂家" }, { u"AssetUseDept", u"使用部门" }, { u"AssetFixplace", u"安装地点" },
            { u"AssetFunctionary", u"操作员" } };
    for (const auto &c : columns)
        AddFieldDef(TFieldType::WideString, QString::fromUtf16(c.name), 50, true, QString::fromUtf16(c.label));
}

void TRepairAssetStat::OpenLookup()
{
    m_lookup = std::make_unique<TLookup>();
    TAssetSet &set = m_lookup->set;
    set.SetCodeRight(m_codeRight);
    set.Open();
    // The display copies: the model and the maker read masked where the
    // operator may not see them.
    for (const char16_t *name :
         { u"Code", u"EqiName", u"PartNo1", u"Manufactory1", u"UseDeptName", u"FixPlace", u"Functionary" })
        m_lookup->fields << set.FieldByName(QString::fromUtf16(name))->Index();
    TDataSet *ds = set.DataSet();
    const TColumn &ids = ds->Column(set.IdFld->Index());
    for (int i = 0; i < ds->RecordCount(); ++i) {
        const qint64 row = ds->PhysicalRow(i);
        // On a duplicate Id, emplace keeps the first row.
        m_lookup->rows.emplace(ids.Int(std::size_t(row)), row);
    }
}

void TRepairAssetStat::AppendDescription(int key)
{
    const auto it = m_lookup->rows.find(key);
    const TDataSet *ds = m_lookup->set.DataSet();
    for (int c = 0; c < m_lookup->fields.size(); ++c) {
        TColumn &column = m_dataSet->Column(1 + c);
        const TColumn &source = ds->Column(m_lookup->fields[c]);
        // An unknown key or a Null source value appends Null, so every column still gets one value
        // for the row.
        if (it == m_lookup->rows.end() || source.IsNull(std::size_t(it->second))) {
            column.AppendNull();
            continue;
        }
        // The stored bytes are copied unchanged, so masked values stay masked.
        const QByteArrayView bytes = source.Bytes(std::size_t(it->second));
        column.AppendText(bytes.data(), std::size_t(bytes.size()));
    }
}

void TRepairAssetStat::CloseLookup()
{
    m_lookup.reset();
}

// ---------------------------------------------------------------------------

struct TRepairDeptStat::TLookup
{
    TRecordSet set;
    std::unordered_map<qint64, qint64> rows; // department Id -> physical row
};

TRepairDeptStat::TRepairDeptStat()
{
    DeclareLeading();
    CreateDataSet();
}

TRepairDeptStat::~TRepairDeptStat() = default;

void TRepairDeptStat::DeclareLeading()
{
    AddField(TFieldType::Integer, u"DeptId"_s, false);
    AddFieldDef(TFieldType::WideString, u"DeptName"_s, 50, true, u"使用部门"_s);
    AddFieldDef(TFieldType::WideString, u"Linkman"_s, 50, true, u"联系人"_s);
    AddFieldDef(TFieldType::WideString, u"Linktel"_s, 50, true, u"联系电话"_s);
}

void TRepairDeptStat::OpenLookup()
{
    m_lookup = std::make_unique<TLookup>();
    // Every department is read, with no code-right narrowing.
    m_lookup->set.OpenSql(u"select Id, Name, Linkman, LinkTel from department"_s);
    TDataSet *ds = m_lookup->set.DataSet();
    for (int i = 0; i < ds->RecordCount(); ++i) {
        const qint64 row = ds->PhysicalRow(i);
        // Column 0 is Id, the key the orders carry.
        m_lookup->rows.emplace(ds->RowValue(row, 0).toLongLong(), row);
    }
}

void TRepairDeptStat::AppendDescription(int key)
{
    const auto it = m_lookup->rows.find(key);
    const TDataSet *ds = m_lookup->set.DataSet();
    // Lookup columns 1-3 (Name, Linkman, LinkTel) fill table columns 1-3 (DeptName, Linkman,
    // Linktel).
    for (int c = 1; c <= 3; ++c) {
        QByteArray text;
        if (it != m_lookup->rows.end())
            text = ds->RowText(it->second, c).toUtf8();
        else if (c == 1)
            text = u"未知%1"_s.arg(key).toUtf8();
        // Empty text, including an empty contact, is stored as Null.
        if (text.isEmpty())
            m_dataSet->Column(c).AppendNull();
        else
            m_dataSet->Column(c).AppendText(text.constData(), std::size_t(text.size()));
    }
}

void TRepairDeptStat::CloseLookup()
{
    m_lookup.reset();
}
