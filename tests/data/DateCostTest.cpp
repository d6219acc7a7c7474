#include "data/ClientDataSet.h"
#include "data/ExportWriters.h"
#include "data/RecordSet.h"
#include "support/TestDb.h"
#include "support/ZoneLookups.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The system's dates are wall-clock values without a time zone: reading them
// into the columns, turning them into texts, sorting, filtering, locating
// and exporting them must not ask the C library for the local time once per
// value. Each step below handles 10,000 dates and may make a handful of such
// calls in all (opening a file, starting a workbook), never one per date.

namespace {

constexpr int Rows = 10000;
constexpr int Handful = 5;

// 10,000 rows from the SQLite reader: a date, a date-time, a text.
class DateRows
{
public:
    DateRows()
        : m_test(Engine::SQLite, false)
        , m_set(&m_test.Db())
    {
        Id = m_set.DeclareField(TFieldType::Integer, u"Id"_s, -1, true);
        Day = m_set.DeclareField(TFieldType::DateTime, u"Day"_s, -1, true, u"日期"_s);
        Stamp = m_set.DeclareField(TFieldType::DateTime, u"Stamp"_s, -1, true, u"时间"_s);
        Name = m_set.DeclareField(TFieldType::WideString, u"Name"_s, 30, true, u"名称"_s);
    }
    void Open()
    {
        m_set.OpenSql(u"with recursive n(i) as (select 0 union all select i + 1 from n where i < :Last) "
                      "select i as Id, date('2020-01-01', '+' || i || ' days') as Day, "
                      "datetime('2020-01-01 08:30:00', '+' || (i * 7) || ' minutes') as Stamp, "
                      "'设备' || i as Name from n order by i"_s,
                      { Param(u"Last"_s, Rows - 1) });
    }
    TDataSet &Ds() const { return *m_set.DataSet(); }
    TField *Id, *Day, *Stamp, *Name;

private:
    TestDatabase m_test;
    TQuerySet m_set;
};

// Lookups made by the step.
int LookupsOf(const std::function<void()> &step)
{
    const int before = ZoneLookups();
    step();
    return ZoneLookups() - before;
}

} // namespace

TEST(DateCost, TheCounterSeesEveryLocalDateTime)
{
    // what every step below must avoid: one local date-time per value
    const int n = LookupsOf([] {
        for (int i = 0; i < 100; ++i)
            EXPECT_TRUE(QDateTime(QDate(2020, 1, 1).addDays(i), QTime(8, 0)).isValid());
    });
    EXPECT_GE(n, 100);
}

TEST(DateCost, DatesTravelWithoutATimeZoneLookupPerValue)
{
    DateRows rows;
    EXPECT_LE(LookupsOf([&] { rows.Open(); }), Handful) << "the SQLite reader";
    TDataSet &ds = rows.Ds();
    ASSERT_EQ(ds.RecordCount(), Rows);
    EXPECT_EQ(ds.CellText(0, rows.Day->Index()), u"2020-01-01"_s);
    EXPECT_EQ(ds.CellText(1, rows.Stamp->Index()), u"2020-01-01 08:37:00"_s);

    // what a reader through Qt SQL hands over: date-times, dates and texts
    QVariantList values;
    for (int i = 0; i < Rows; ++i) {
        const QDate day = QDate(2020, 1, 1).addDays(i);
        values << (i % 3 == 0       ? QVariant(QDateTime(day, QTime(9, 15)))
                       : i % 3 == 1 ? QVariant(day)
                                    : QVariant(day.toString(Qt::ISODate)));
    }
    TZqClientDataSet copy;
    TField *copied = copy.AddField(TFieldType::DateTime, u"Day"_s, true);
    copy.CreateDataSet();

    const struct
    {
        const char *what;
        std::function<void()> step;
    } steps[] = {
        { "appending variants to a column",
          [&] {
              copy.DataSet()->BeginLoad(Rows);
              for (const QVariant &v : values)
                  copy.DataSet()->Column(0).AppendVariant(v);
              copy.DataSet()->EndLoad();
          } },
        { "texts of the cells",
          [&] {
              for (int r = 0; r < Rows; ++r) {
                  EXPECT_FALSE(ds.CellText(r, rows.Day->Index()).isEmpty());
                  EXPECT_FALSE(ds.CellText(r, rows.Stamp->Index()).isEmpty());
              }
          } },
        { "a field's text along the cursor",
          [&] {
              for (ds.First(); !ds.Eof(); ds.Next())
                  EXPECT_EQ(rows.Day->AsString().size(), 10);
          } },
        { "sorting by dates",
          [&] {
              ds.SetSortText(u"Stamp DESC"_s);
              EXPECT_EQ(ds.CellValue(0, rows.Id->Index()).toInt(), Rows - 1);
              ds.SetSortText(QString());
          } },
        { "the keyword filter over a date field",
          [&] {
              ds.SetFilter(ds.MakeContainsFilter({ rows.Name->Index(), rows.Day->Index() }, u"2021-02-0"_s));
              ds.SetFiltered(true);
              EXPECT_EQ(ds.RecordCount(), 9);
              ds.SetFiltered(false);
          } },
        { "locating a date by text and by value",
          [&] {
              EXPECT_TRUE(ds.Locate(u"Stamp"_s, u"2020-01-25 15:50:00"_s));
              EXPECT_EQ(rows.Id->AsInteger(), 5000);
              EXPECT_TRUE(ds.Locate(u"Day"_s, QDate(2047, 5, 18)));
              EXPECT_EQ(rows.Id->AsInteger(), Rows - 1);
              EXPECT_FALSE(ds.Locate(u"Day"_s, u"2099-01-01"_s));
          } },
        { "exports in every format",
          [&] {
              QTemporaryDir dir;
              const QList<Export::TColumn> columns { { u"日期"_s, rows.Day->Index() },
                                                     { u"时间"_s, rows.Stamp->Index() } };
              for (const auto &[format, name] :
                   { std::pair { Export::TFormat::Csv, "a.csv" }, std::pair { Export::TFormat::Text, "a.txt" },
                     std::pair { Export::TFormat::Html, "a.html" }, std::pair { Export::TFormat::Excel, "a.xlsx" } })
                  Export::WriteDataSet(ds, columns, format, dir.filePath(QString::fromLatin1(name)));
          } },
    };
    for (const auto &s : steps)
        EXPECT_LE(LookupsOf(s.step), Handful) << s.what;

    // and the dates arrived as they were sent
    EXPECT_EQ(copy.DataSet()->RecordCount(), Rows);
    copy.DataSet()->First();
    EXPECT_EQ(copied->AsString(), u"2020-01-01 09:15:00"_s);
    copy.DataSet()->Next();
    EXPECT_EQ(copied->AsString(), u"2020-01-02"_s);
    copy.DataSet()->Next();
    EXPECT_EQ(copied->AsString(), u"2020-01-03"_s);
}
