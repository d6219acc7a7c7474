// Importing a workbook of 100,000 pieces of equipment into a new SQLite
// database with chengheng-tool, the whole process timed: reading the sheet,
// converting and checking every row, storing them in one transaction. The
// workbook has every column of the import, numbers and dates as Excel keeps
// them. Lines read
//   import-xlsx 100000 rows: X s, peak P MiB
// Budget: 10 s.

#include "BenchSupport.h"
#include "data/Database.h"
#include "data/RecordSet.h"
#include "data/Schema.h"
#include "ledger/AssetImporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdlib>
#include <xlsxwriter.h>

using namespace Qt::StringLiterals;
using namespace Bench;

namespace {

// These names are cycled through the sheet's department, category and status columns. newDatabase
// stores the departments and categories under these same names.
const QStringList Depts { u"生产部"_s, u"一车间"_s, u"二车间"_s, u"设备科"_s, u"行政部"_s };
const QStringList Catas { u"机床"_s, u"车床"_s, u"铣床"_s, u"钻床"_s, u"车辆"_s, u"动力"_s, u"仪表"_s };
const QStringList Statuses { u"在用"_s, u"备用"_s, u"闲置"_s, u"维修"_s };

// The workbook at PATH with ROWS rows, written under a temporary name and
// renamed when complete.
bool ensureWorkbook(const QString &path, int rows)
{
    // An existing file is reused as is. A half-written one only ever has the temporary name, so it
    // is never taken for a finished workbook.
    if (QFile::exists(path))
        return true;
    say(u"writing %1 with %2 rows ..."_s.arg(path).arg(rows));
    const QByteArray tmp = (path + u".new.xlsx"_s).toUtf8();
    lxw_workbook_options options {};
    // libxlsxwriter's constant-memory mode flushes each row as it is written, which needs rows in
    // increasing order, as the loop below gives them.
    options.constant_memory = LXW_TRUE;
    lxw_workbook *book = workbook_new_opt(tmp.constData(), &options);
    if (!book)
        return false;
    lxw_worksheet *sheet = workbook_add_worksheet(book, "设备");
    lxw_format *dateFormat = workbook_add_format(book);
    format_set_num_format(dateFormat, "yyyy-mm-dd");
    const QList<TAssetImporter::TTarget> &targets = TAssetImporter::Targets();
    // The header row holds the import's own labels, in the order of its targets, so every column
    // maps to a target.
    for (int c = 0; c < targets.size(); ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), targets[c].Label.toUtf8().constData(), nullptr);
    const auto text = [&](int r, int c, const QString &s) {
        worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), s.toUtf8().constData(), nullptr);
    };
    const auto date = [&](int r, int c, int y, int m, int d) {
        lxw_datetime dt { y, m, d, 0, 0, 0 };
        worksheet_write_datetime(sheet, lxw_row_t(r), lxw_col_t(c), &dt, dateFormat);
    };
    // Values follow the targets' order by the running column index c. A target that is added or
    // moved needs its value added or moved here at the same place.
    for (int i = 1; i <= rows; ++i) {
        int c = 0;
        text(i, c++, u"EQ%1"_s.arg(i, 6, 10, QChar(u'0')));
        text(i, c++, u"数控车床%1型"_s.arg(i % 40));
        text(i, c++, u"CK61%1"_s.arg(i % 90));
        text(i, c++, u"沈阳第%1机床厂"_s.arg(i % 7 + 1));
        // Day i % 28 + 1 is valid in every month; row 1 gives 2001-02-02.
        date(i, c++, 2000 + i % 20, i % 12 + 1, i % 28 + 1);
        text(i, c++, u"SN-%1"_s.arg(i * 7));
        // This is a numeric cell in a code column, so the import has to turn a number into text;
        // row 1 stores 3.
        worksheet_write_number(sheet, lxw_row_t(i), lxw_col_t(c++), double(i * 3), nullptr); // a number as a code
        text(i, c++, Depts[i % Depts.size()]);
        text(i, c++, Statuses[i % Statuses.size()]);
        text(i, c++, Catas[i % Catas.size()]);
        // Cycles A, B, C.
        text(i, c++, QString(QChar(u'A' + i % 3)));
        text(i, c++, u"数控"_s);
        date(i, c++, 2010 + i % 14, i % 12 + 1, i % 28 + 1);
        // A date held as unpadded text; row 1 gives "2012-2-2".
        text(i, c++, u"%1-%2-%3"_s.arg(2011 + i % 13).arg(i % 12 + 1).arg(i % 28 + 1)); // a date as text
        text(i, c++, u"合格"_s);
        text(i, c++, u"王工"_s);
        text(i, c++, u"%1号厂房"_s.arg(i % 9 + 1));
        text(i, c++, u"自有资金"_s);
        // Row 4 holds 1005.
        worksheet_write_number(sheet, lxw_row_t(i), lxw_col_t(c++), 1000.0 + i * 1.25, nullptr);
        text(i, c++, i % 5 == 0 ? u"主轴需定期润滑"_s : QString());
        worksheet_write_number(sheet, lxw_row_t(i), lxw_col_t(c++), double(5 + i % 15), nullptr);
        text(i, c++, u"固定资产"_s);
        text(i, c++, u"%1年"_s.arg(5 + i % 10));
    }
    // Only a complete close leads to the rename. On failure the temporary file stays behind, and
    // the next run writes the workbook again.
    if (workbook_close(book) != LXW_NO_ERROR)
        return false;
    return QFile::rename(QString::fromUtf8(tmp), path);
}

// A new database with the departments, categories and statuses the sheet names.
bool newDatabase(const QString &path)
{
    // Every run starts from an empty file, so rows imported by the previous run never add to this
    // one.
    QFile::remove(path);
    TDatabase db;
    if (!db.Connect(u"Provider=SQLite;Data Source="_s + path, true))
        return false;
    TSchema::Create(db);
    // Ids and codes count from 1: the first department gets Id 1, Code "1." and SlfId 1, the same
    // as its Id.
    for (int i = 0; i < Depts.size(); ++i)
        db.ExecSql(u"insert into department(Id, Code, Name, SlfId) values(:Id, :Code, :Name, :Id)"_s,
                   { Param(u"Id"_s, i + 1), Param(u"Code"_s, u"%1."_s.arg(i + 1)), Param(u"Name"_s, Depts[i]) });
    for (int i = 0; i < Catas.size(); ++i)
        db.ExecSql(u"insert into equicatas(Id, Code, Name, SlfId) values(:Id, :Code, :Name, :Id)"_s,
                   { Param(u"Id"_s, i + 1), Param(u"Code"_s, u"%1."_s.arg(i + 1)), Param(u"Name"_s, Catas[i]) });
    db.Close();
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString out = u"bench/out"_s;
    QString tool = QStringLiteral(CHENGHENG_TOOL);
    int rows = 100000;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == u"--out")
            out = args[++i];
        else if (args[i] == u"--rows")
            rows = args[++i].toInt();
        else if (args[i] == u"--tool")
            tool = args[++i];
    }
    QDir().mkpath(out);
    // Unset as a desktop session leaves it; the tool started below inherits this environment.
    unsetenv("TZ");
    InitDataUnit();
    const QString book = QDir(out).absoluteFilePath(u"import-%1.xlsx"_s.arg(rows));
    if (!ensureWorkbook(book, rows)) {
        say(u"cannot write %1"_s.arg(book));
        return 1;
    }
    const QString path = QDir(out).absoluteFilePath(u"import-target.db"_s);
    if (!newDatabase(path)) {
        say(u"cannot create %1"_s.arg(path));
        return 1;
    }
    // Setup ends here; the timing below covers only the child tool's process.
    DoneDataUnit();

    const QString log = QDir(out).absoluteFilePath(u"import-bench.log"_s);
    // The whole tool process is timed: opening the workbook, converting and checking rows, and
    // storing them. Its output goes to the log.
    const Run r = runTimed({ tool, u"--sqlite"_s, path, u"import"_s, book }, log);
    if (!r.ok) {
        say(u"import-xlsx %1 rows: failed (see %2)"_s.arg(rows).arg(log));
        return 3;
    }
    say(u"import-xlsx %1 rows: %2 s, peak %3 MiB"_s.arg(rows).arg(r.seconds, 0, 'f', 2).arg(r.peakMiB, 0, 'f', 0));
    // Exit 3 when the import fails or takes more than 10 s, 1 when setup fails, otherwise 0.
    return r.seconds > 10.0 ? 3 : 0;
}
