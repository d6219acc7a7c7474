/*
 * Prints every shipped report template to PDF over demo data and checks the text pulled back out
 * of the pages. Each case's build function fills a Printout with the data sets its print command
 * would hand over: d0 first, then any filter or criteria set, with their owners kept alive. The
 * template, read from the report table, is expanded with fixed standard variables and those sets,
 * rendered, and checked for the company name, the title, the operator, the page count, repeated
 * headings, every code of d0 and the total line. A second test uses layout text to check money
 * formatting and yes/no criteria.
 */
#include "changes/DiscardSet.h"
#include "changes/MoveSet.h"
#include "changes/RentSet.h"
#include "changes/StateSet.h"
#include "data/RecordSet.h"
#include "data/Schema.h"
#include "forms/ReportRenderer.h"
#include "ledger/AssetSet.h"
#include "ledger/AssetStatusCountSet.h"
#include "ledger/CodeRight.h"
#include "ledger/EqiCountSet.h"
#include "maintenance/AccidentCountSet.h"
#include "maintenance/AccidentSet.h"
#include "maintenance/RepairSet.h"
#include "proj/Company.h"
#include "proj/DemoData.h"
#include "proj/ReportTemplate.h"
#include "support/PdfText.h"
#include "support/TestDb.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

int pdfPages(const QString &file)
{
    return PdfText::Pages(file);
}

QStringList pdfText(const QString &file)
{
    // One string per page, so its size can be checked against the renderer's page count.
    return PdfText::PageTexts(file);
}

QString noSpace(QString text)
{
    // Static, so the pattern is compiled once. Only the expected strings are stripped, so a match
    // needs the page text to carry them without whitespace as well.
    static const QRegularExpression space(u"\\s+"_s);
    return text.remove(space);
}

// The texts of a column over the rows in view.
QStringList columnTexts(const TDataSet *ds, const QString &field)
{
    QStringList texts;
    const TField *f = ds->FieldByName(field);
    // r walks positions in view and PhysicalRow maps each to its stored row, so the texts follow
    // the order the template prints.
    for (int r = 0; r < ds->RecordCount(); ++r)
        texts << ds->RowText(ds->PhysicalRow(r), f->Index());
    return texts;
}

// The total of a numeric column as a template shows it: an amount of money
// with two decimals and separators, a count or hours as the field shows them.
QString columnTotal(const TDataSet *ds, const QString &field)
{
    const TField *f = ds->FieldByName(field);
    // The sum runs in double and is formatted by the field itself, so it matches the field's own
    // display; an empty set gives the formatted zero.
    double sum = 0;
    for (int r = 0; r < ds->RecordCount(); ++r)
        sum += ds->RowValue(ds->PhysicalRow(r), f->Index()).toDouble();
    const QString total = f->FormatValue(QVariant(sum));
    // Every field other than RepairHours and Cnt counts as money, so Fnd, DisCost or TotalFund all
    // pass through MoneyText.
    const bool money = field != u"RepairHours"_s && field != u"Cnt"_s;
    return money ? TReportTemplate::MoneyText(total) : total;
}

// The last row of a list: the number of rows, then the totals of the summed
// columns.
QString totalLine(const TDataSet *ds, const QString &unit, const QStringList &summed)
{
    // With 3 rows and unit 台 this starts 合计：共3台, and each summed total is appended with no
    // separator; callers strip whitespace before comparing.
    QString line = u"合计：共%1%2"_s.arg(ds->RecordCount()).arg(unit);
    for (const QString &field : summed)
        line += columnTotal(ds, field);
    return line;
}

// The data sets of one print command, kept alive while it prints.
struct Printout
{
    // shared_ptr<void> keeps the deleter of each concrete type, so sets of different classes are
    // destroyed properly when the Printout goes.
    std::vector<std::shared_ptr<void>> keep;
    // Handed to AddDataSets in this order: index 0 is d0, the set the checks read.
    QList<const TDataSet *> sets;

    template<class T> T *Add(std::shared_ptr<T> set)
    {
        keep.push_back(set);
        return set.get();
    }
};

// One shipped template, the data its print command hands over and what the
// printed pages must show.
struct ShippedCase
{
    // Together with title, picks the one row of the report table holding the template.
    int group;
    QString title;
    std::function<void(Printout &)> build;
    // The field of d0 whose values every page set must show (a code).
    QString codeField;
    // The total line the last page ends with, from d0; empty: none.
    std::function<QString(const TDataSet *)> total;
    // A single record fits on one page; a list repeats its column headings.
    bool single;
    // Text that must appear on every page; empty skips the check.
    QString heading;
};

} // namespace

// Every shipped template printed to PDF on sample data, as the print commands
// hand their data sets over.
class ShippedReports : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        TDemoOptions options;
        options.Equipment = 150;
        FillDemoData(*db, options);
        // The name the first test looks for in the joined text of every printout.
        company.CompanyName = u"澄衡重工"_s;
    }

    // Used to pin single-record printouts to the first record; an empty table gives a null value,
    // which converts to 0.
    int firstId(const QString &table) { return Scalar(u"select min(Id) from %1"_s.arg(table)).toInt(); }

    QString templateText(int group, const QString &title)
    {
        TRecordSet set(db);
        set.OpenSql(u"select Fr3File from report where GrpId=:GrpId and Title=:Title"_s,
                    { Param(u"GrpId"_s, group), Param(u"Title"_s, title) });
        // Each group and title must name exactly one template.
        EXPECT_EQ(set.DataSet()->RecordCount(), 1);
        // Fr3File holds the template as UTF-8 bytes.
        return QString::fromUtf8(set.DataSet()->Field(0)->Value().toByteArray());
    }

    QTemporaryDir dir;
    TCompany company;
};

TEST_P(ShippedReports, EveryTemplatePrintsItsDataOnCleanPages)
{
    // A code right without restriction, so every demo row is in view.
    const TCodeRightData all = UnrestrictedCodeRight();
    const auto ledger = [all](Printout &p) {
        auto *set = p.Add(std::make_shared<TAssetSet>());
        set->SetCodeRight(all);
        set->Open();
        p.sets << set->DataSet();
    };
    // count makes a total-line function with no summed column; countAndTotal adds one money or
    // count column.
    const auto count
        = [](const QString &unit) { return [unit](const TDataSet *d0) { return totalLine(d0, unit, {}); }; };
    const auto countAndTotal = [](const QString &unit, const QString &field) {
        return [unit, field](const TDataSet *d0) { return totalLine(d0, unit, { field }); };
    };
    // a list of changes with its filter as d1, or the single record of the first key
    const auto changes = [all](auto make, bool single, const QString &table, TDatabase *db) {
        return [=](Printout &p) {
            auto set = make();
            set->SetCodeRight(all);
            if (single) {
                TRecordSet first(db);
                first.OpenSql(u"select min(Id) from %1"_s.arg(table));
                set->Filter()->IdFld->SetAsInteger(first.DataSet()->Field(0)->AsInteger());
            }
            set->Open();
            p.sets << set->DataSet();
            if (!single)
                p.sets << set->Filter()->DataSet();
            // Added last only for keeping alive; the local shared_ptr holds the set until then.
            p.Add(set);
        };
    };
    // Factories handed to changes as make.
    const auto moves = [] { return std::make_shared<TMoveSet>(); };
    const auto states = [] { return std::make_shared<TStateSet>(); };
    const auto discards = [] { return std::make_shared<TDiscardSet>(); };
    const auto rents = [] { return std::make_shared<TRentSet>(); };
    // Read before the case list, whose builders capture these by reference.
    const int firstRepair = firstId(u"repairs"_s);
    const int firstAccident = firstId(u"accidents"_s);
    const int firstAsset = firstId(u"equipments"_s);

    const QList<ShippedCase> cases {
        { 1, u"设备台账"_s, ledger, u"Code"_s, countAndTotal(u"台"_s, u"OriginalValue1"_s), false, u"设备编号"_s },
        { 1, u"设备标签"_s, ledger, u"Code"_s, {}, false, {} },
        { 141,
          u"设备卡片"_s,
          [&](Printout &p) {
              auto *set = p.Add(std::make_shared<TAssetSet>());
              set->SetCodeRight(all);
              set->Where->AstIdFld->SetAsInteger(firstAsset);
              set->Open();
              p.sets << set->DataSet();
          },
          u"Code"_s,
          {},
          true,
          {} },
        { 141, u"设备标签"_s, ledger, u"Code"_s, {}, false, {} },
        { 100, u"设备调拨清单"_s, changes(moves, false, u"moves"_s, db), u"AssetCode"_s, count(u"笔"_s), false,
          u"调入部门"_s },
        { 159, u"设备调拨单"_s, changes(moves, true, u"moves"_s, db), u"AssetCode"_s, {}, true, {} },
        { 161, u"设备状态变更清单"_s, changes(states, false, u"states"_s, db), u"AssetCode"_s, count(u"笔"_s), false,
          u"变更后"_s },
        { 160, u"设备状态变更单"_s, changes(states, true, u"states"_s, db), u"AssetCode"_s, {}, true, {} },
        { 163, u"设备报废清单"_s, changes(discards, false, u"discards"_s, db), u"AssetCode"_s,
          countAndTotal(u"台"_s, u"DisCost"_s), false, u"清理方式"_s },
        { 162, u"设备报废单"_s, changes(discards, true, u"discards"_s, db), u"AssetCode"_s, {}, true, {} },
        { 137, u"设备租赁清单"_s, changes(rents, false, u"rents"_s, db), u"AssetCode"_s,
          countAndTotal(u"笔"_s, u"TotalFund"_s), false, u"承租方"_s },
        { 136, u"设备租赁单"_s, changes(rents, true, u"rents"_s, db), u"AssetCode"_s, {}, true, {} },
        { 101, u"设备维修清单"_s,
          [&](Printout &p) {
              auto *set = p.Add(std::make_shared<TRepairSet>(db));
              set->SetCodeRight(all);
              // a criterion the printout names
              set->Where->IsFinishFld->SetAsString(u"已完成"_s);
              set->Open();
              // The criteria set goes in as d1 so the printout can name the finished criterion.
              p.sets << set->DataSet() << set->Where->DataSet();
          },
          u"AssetCode"_s,
          [](const TDataSet *d0) {
              return totalLine(d0, u"单"_s, { u"RepairHours"_s, u"RepairCost"_s, u"Partcost"_s });
          },
          false, u"维修厂商"_s },
        { 102,
          u"设备维修单"_s,
          [&](Printout &p) {
              auto *set = p.Add(std::make_shared<TRepairSet>(db));
              set->SetCodeRight(all);
              set->Where->IdFld->SetAsInteger(firstRepair);
              set->Open();
              p.sets << set->DataSet();
          },
          u"Code"_s,
          {},
          true,
          {} },
        { 116, u"设备事故清单"_s,
          [&](Printout &p) {
              auto *set = p.Add(std::make_shared<TAccidentSet>(db));
              set->SetCodeRight(all);
              set->Open();
              p.sets << set->DataSet() << set->Where->DataSet();
          },
          u"Code"_s, countAndTotal(u"起"_s, u"AccMoney"_s), false, u"事故性质"_s },
        { 135,
          u"设备事故报告"_s,
          [&](Printout &p) {
              auto *set = p.Add(std::make_shared<TAccidentSet>(db));
              set->SetCodeRight(all);
              set->Where->IdFld->SetAsInteger(firstAccident);
              set->Open();
              p.sets << set->DataSet();
          },
          u"Code"_s,
          {},
          true,
          {} },
        { 105, u"设备统计表"_s,
          [&](Printout &p) {
              auto *source = p.Add(std::make_shared<TAssetSet>());
              source->SetCodeRight(all);
              source->Open();
              auto *counts = p.Add(std::make_shared<TEqiCountSet>());
              // The counts are taken over the open ledger, grouped by the using department; d0 is
              // the count set, whose code column is Itm.
              counts->SetSourceSet(source);
              counts->CountBy(u"UseDeptName"_s);
              p.sets << counts->DataSet();
          },
          u"Itm"_s,
          [](const TDataSet *d0) {
              return totalLine(d0, u"项"_s, { u"Cnt"_s, u"Fnd"_s });
          },
          false, u"耐用年限"_s },
        { 122,
          u"事故统计表"_s,
          [&](Printout &p) {
              auto *counts = p.Add(std::make_shared<TAccidentCountSet>());
              counts->Open();
              p.sets << counts->DataSet() << counts->Where->DataSet();
          },
          u"Catalog"_s,
          {},
          false,
          u"统计对象"_s },
        { 132,
          u"设备状况统计表"_s,
          [&](Printout &p) {
              auto *source = p.Add(std::make_shared<TAssetSet>());
              source->SetCodeRight(all);
              source->Open();
              auto *counts = p.Add(std::make_shared<TAssetStatusCountSet>());
              counts->SetSourceSet(source);
              const TStatDimensions dims = TAssetStatusCountSet::LoadDimensions();
              // Counts over the first and third loaded dimensions, summing OriginalValue1.
              counts->Compute(dims[0].Pairs, dims[2].Pairs, u"OriginalValue1"_s, dims[2].KeyField, dims[0].KeyField);
              p.sets << counts->DataSet();
          },
          u"ItemName"_s,
          {},
          false,
          {} },
    };

    // every template of the database is among the cases
    EXPECT_EQ(cases.size(), TSchema::ShippedReports().size());
    // a folder to keep the PDFs in, for a look at them
    const QString keep = qEnvironmentVariable("CHENGHENG_REPORT_PDFS");
    for (const ShippedCase &c : cases) {
        // Names the group and title in any failure inside this case.
        SCOPED_TRACE(u"%1 %2"_s.arg(c.group).arg(c.title).toStdString());
        Printout p;
        c.build(p);
        // ASSERT failures return from the whole test, so one broken case stops the remaining ones.
        ASSERT_FALSE(p.sets.isEmpty());
        const TDataSet *d0 = p.sets[0];
        ASSERT_GT(d0->RecordCount(), 0); // the sample has rows of every kind

        TReportTemplate report;
        // A fixed operator and time keep the output repeatable; 制表人：张三 is checked below.
        report.AddStandardVariables(company, u"张三"_s, u"zhangsan"_s, QDateTime(QDate(2026, 5, 4), QTime(9, 0)));
        report.AddDataSets(p.sets);
        const QString html = report.Expand(templateText(c.group, c.title));
        // No placeholder may survive expansion.
        EXPECT_FALSE(html.contains(u"{{"_s));
        // The group is part of the name because 设备标签 ships under groups 1 and 141.
        const QString file = dir.filePath(u"%1-%2.pdf"_s.arg(c.group).arg(c.title));
        TReportRenderer renderer(html);
        renderer.PrintToPdf(file);
        // Setting CHENGHENG_REPORT_PDFS copies each PDF there for inspection.
        if (!keep.isEmpty())
            QFile::copy(file, QDir(keep).filePath(QFileInfo(file).fileName()));

        const QStringList pages = pdfText(file);
        // The PDF's own page count, the extracted pages and the renderer must all agree.
        ASSERT_EQ(pdfPages(file), renderer.PageCount());
        ASSERT_EQ(pages.size(), renderer.PageCount());
        // Checks that may fall on any page search the joined text.
        const QString all = pages.join(QString());
        EXPECT_TRUE(all.contains(u"澄衡重工"_s));
        EXPECT_TRUE(pages.first().contains(noSpace(c.title)));
        // a label carries no print date and operator
        if (c.title != u"设备标签"_s) {
            EXPECT_TRUE(pages.first().contains(u"制表人：张三"_s));
        }
        if (c.single) {
            EXPECT_EQ(pages.size(), 1);
        }
        if (!c.heading.isEmpty()) {
            for (int i = 0; i < pages.size(); ++i)
                EXPECT_TRUE(pages[i].contains(c.heading)) << "page " << i + 1;
        }
        if (!c.codeField.isEmpty()) {
            // Every code in d0 must reach the pages, so no row is cut off.
            for (const QString &code : columnTexts(d0, c.codeField))
                EXPECT_TRUE(all.contains(noSpace(code))) << code.toStdString();
        }
        if (c.total) {
            const QString total = noSpace(c.total(d0));
            // The total line must sit on the last page.
            EXPECT_TRUE(pages.back().contains(total)) << total.toStdString();
        }
    }
}

// Amounts print as money, a total on one line of its column, and a yes/no
// criterion of a list as 是 or 否.
TEST_P(ShippedReports, MoneyTotalsStayWholeAndYesNoCriteriaPrint)
{
    const TCodeRightData all = UnrestrictedCodeRight();
    const auto layoutText = [](const QString &file) {
        // -layout keeps each printed line's columns together, so a total or value split across
        // lines fails to match; "-" writes the text to standard output.
        return PdfText::Run(u"pdftotext"_s, { u"-layout"_s, file, u"-"_s });
    };
    const auto print = [&](int group, const QString &title, const QList<const TDataSet *> &sets) {
        TReportTemplate report;
        report.AddStandardVariables(company, u"张三"_s, u"zhangsan"_s, QDateTime(QDate(2026, 5, 4), QTime(9, 0)));
        report.AddDataSets(sets);
        const QString file = dir.filePath(u"%1.pdf"_s.arg(group));
        TReportRenderer(report.Expand(templateText(group, title))).PrintToPdf(file);
        return file;
    };

    TAssetSet ledger;
    ledger.SetCodeRight(all);
    ledger.Open();
    const QString ledgerText = layoutText(print(1, u"设备台账"_s, { ledger.DataSet() }));
    // the grand total and every value whole on their lines
    const QString total = columnTotal(ledger.DataSet(), u"OriginalValue1"_s);
    // Requires at least one thousands separator and two decimals, e.g. 1,234,567.89, so the ledger
    // total must reach 1,000 or more.
    EXPECT_TRUE(QRegularExpression(u"^\\d{1,3}(,\\d{3})+\\.\\d\\d$"_s).match(total).hasMatch()) << total.toStdString();
    EXPECT_TRUE(ledgerText.contains(total)) << total.toStdString();
    const TField *value = ledger.DataSet()->FieldByName(u"OriginalValue1"_s);
    for (int r = 0; r < ledger.DataSet()->RecordCount(); ++r) {
        // Each row's value as the template shows money, which must appear whole in the layout
        // text.
        const QString shown
            = TReportTemplate::MoneyText(ledger.DataSet()->RowText(ledger.DataSet()->PhysicalRow(r), value->Index()));
        ASSERT_TRUE(shown.contains(u'.'));
        EXPECT_TRUE(ledgerText.contains(shown)) << shown.toStdString();
    }

    TRentSet rents;
    rents.SetCodeRight(all);
    // The cast reaches the rent filter's IsReturnFld; a false criterion should print as 否 right
    // after its label.
    static_cast<TRentWhere *>(rents.Filter())->IsReturnFld->SetAsBoolean(false);
    rents.Open();
    EXPECT_TRUE(pdfText(print(137, u"设备租赁清单"_s, { rents.DataSet(), rents.Filter()->DataSet() }))
                    .join(QString())
                    .contains(u"已归还否"_s));

    TMoveSet moves;
    moves.SetCodeRight(all);
    // A true criterion on the move filter should print 是 after 已审核.
    static_cast<TRequestWhere *>(moves.Filter())->CheckedFld->SetAsBoolean(true);
    moves.Open();
    EXPECT_TRUE(pdfText(print(100, u"设备调拨清单"_s, { moves.DataSet(), moves.Filter()->DataSet() }))
                    .join(QString())
                    .contains(u"已审核是"_s));

    TAccidentSet accidents(db);
    accidents.SetCodeRight(all);
    // TAccidentSet exposes its criteria as Where; false should print 否 after 是否维修.
    accidents.Where->IsRepairedFld->SetAsBoolean(false);
    accidents.Open();
    EXPECT_TRUE(pdfText(print(116, u"设备事故清单"_s, { accidents.DataSet(), accidents.Where->DataSet() }))
                    .join(QString())
                    .contains(u"是否维修否"_s));
}

// TEST_P cases run only once the parameterized fixture is instantiated; this macro does that for
// ShippedReports.
ZQ_INSTANTIATE_ENGINES(ShippedReports);
