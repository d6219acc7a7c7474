// Printing the ledger through a list template to PDF, 10,000 and 100,000
// rows, each in a fresh process so that its peak memory is its own: the
// ledger's query, the template expanded over it and every page written.
// Lines read
//   print-ledger-pdf 10000 rows: 2.10 s, 213 pages, peak 150 MiB
// Budgets: 10 s at 10,000 rows; 90 s and 1 GiB at 100,000.

#include "BenchSupport.h"
#include "LedgerQuery.h"
#include "data/ConnectionString.h"
#include "data/Database.h"
#include "data/RecordSet.h"
#include "forms/ReportRenderer.h"
#include "proj/Company.h"
#include "proj/ReportTemplate.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <cstdio>

using namespace Qt::StringLiterals;
using namespace Bench;

namespace {

// A landscape list of the ledger's main columns with a total, as a shipped
// ledger template would print it.
QString ledgerTemplate()
{
    const QList<std::pair<QString, QString>> columns {
        { u"Code"_s, u"设备编号"_s },     { u"EqiName"_s, u"设备名称"_s },     { u"PartNo1"_s, u"型号规格"_s },
        { u"CataName"_s, u"设备类别"_s }, { u"UseDeptName"_s, u"使用部门"_s }, { u"Status"_s, u"状态"_s },
        { u"BuyDate"_s, u"购置日期"_s },  { u"OriginalValue1"_s, u"原值"_s },
    };
    QString head, row;
    for (const auto &[field, label] : columns) {
        head += u"<th>"_s + label + u"</th>"_s;
        row += u"<td>{{"_s + field + u"}}</td>"_s;
    }
    return u"<html><head><meta name=\"orientation\" content=\"landscape\">"
           "<meta name=\"header\" content=\"{{u_Company}} 设备台账\"></head><body>"
           "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\" width=\"100%\"><thead><tr>"_s
        + head + u"</tr></thead><tbody>{{#d0.rows}}<tr>"_s + row
        + u"</tr>{{/d0.rows}}</tbody></table><p>共 {{d0.count}} 台，原值合计 {{d0.sum_OriginalValue1}}</p>"
          "</body></html>"_s;
}

// The child: prints the ledger at PATH into PDF and answers the page count.
int measure(const QString &path, const QString &pdf)
{
    InitDataUnit();
    GDatabase->Connect(TConnectionString::SQLiteFile(path));
    LedgerBenchSet set(GDatabase);
    set.OpenSql(LedgerSelect());
    TCompany company;
    company.CompanyName = u"澄衡重工"_s;
    TReportTemplate rep;
    rep.AddStandardVariables(company, u"系统管理员"_s, u"sa"_s, QDateTime::currentDateTime());
    rep.AddDataSet(u"d0"_s, set.DataSet());
    TReportRenderer renderer(rep.Expand(ledgerTemplate()));
    renderer.PrintToPdf(pdf);
    std::printf("%d\n", renderer.PageCount());
    GDatabase->Close();
    DoneDataUnit();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == u"--measure")
        return measure(args[2], args[3]);
    QString out = u"bench/out"_s;
    for (int i = 1; i + 1 < args.size(); ++i)
        if (args[i] == u"--out")
            out = args[i + 1];
    QDir().mkpath(out);

    int failures = 0;
    for (const auto &[rows, seconds] : { std::pair { 10000, 10.0 }, std::pair { 100000, 90.0 } }) {
        const QString path = ledgerDatabasePath(out, rows);
        if (!ensureDatabase(path, rows)) {
            say(u"cannot build %1"_s.arg(path));
            return 1;
        }
        const QString pdf = out + u"/print-ledger-%1.pdf"_s.arg(rows);
        const QString pages = out + u"/print-ledger-%1.txt"_s.arg(rows);
        const Run r = runTimed({ args[0], u"--measure"_s, path, pdf }, pages);
        QFile f(pages);
        const int count = f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toInt() : 0;
        if (!r.ok || count <= 0) {
            say(u"print-ledger-pdf %1 rows: failed"_s.arg(rows));
            ++failures;
            continue;
        }
        if (r.seconds > seconds || r.peakMiB > 1024)
            ++failures;
        say(u"print-ledger-pdf %1 rows: %2 s, %3 pages, peak %4 MiB"_s.arg(rows)
                .arg(r.seconds, 0, 'f', 2)
                .arg(count)
                .arg(r.peakMiB, 0, 'f', 0));
    }
    return failures ? 3 : 0;
}
