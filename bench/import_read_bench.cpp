// Reading a workbook to import: a ledger of 100,000 rows and 23 columns (the
// import's target fields: codes, Chinese names, numbers, dates) written by
// libxlsxwriter, then read whole by TWorkbookReader in this process, best of
// three. With shared texts (as Excel writes them) and inline texts. Lines read
//   import-read-xlsx shared N rows x 23: X s, peak P MiB
// Budget: 5 s each (the import as a whole has 10 s).

#include "BenchSupport.h"
#include "data/WorkbookReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <sys/resource.h>
#include <xlsxwriter.h>

using namespace Qt::StringLiterals;
using namespace Bench;

namespace {

// Both the title list and the cells of each row below are written for exactly this many columns.
constexpr int Columns = 23;

bool writeLedger(const QString &path, int rows, bool inlineTexts)
{
    lxw_workbook_options options {};
    // In libxlsxwriter's constant-memory mode, strings go inline into the sheet instead of into
    // the shared-string table, so this one flag chooses which of the two kinds the reader meets.
    options.constant_memory = inlineTexts;
    // Encoded with the file-system encoding, as the path may hold non-ASCII characters.
    lxw_workbook *wb = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    if (!wb)
        return false;
    lxw_worksheet *ws = workbook_add_worksheet(wb, "设备");
    lxw_format *date = workbook_add_format(wb);
    format_set_num_format(date, "yyyy-mm-dd");
    const char *titles[Columns]
        = { "设备编号", "设备名称", "型号规格", "生产厂家", "出厂日期", "出厂编号", "主机编号", "使用部门",
            "设备状态", "设备类别", "ABC分类",  "设备种类", "购置日期", "启用日期", "验收情况", "负责人",
            "安装地点", "资金来源", "设备原值", "备注",     "使用年限", "财务分类", "折旧年限" };
    for (int c = 0; c < Columns; ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), titles[c], nullptr);
    const char *depts[] = { "机加工车间", "装配车间", "动力科", "质检科", "仓库" };
    for (int r = 1; r <= rows; ++r) {
        const lxw_row_t row = lxw_row_t(r);
        // Codes run from SB-100001 upward, unique per row.
        const QByteArray code = "SB-" + QByteArray::number(100000 + r);
        worksheet_write_string(ws, row, 0, code.constData(), nullptr);
        worksheet_write_string(ws, row, 1, r % 2 ? "数控车床" : "立式加工中心", nullptr);
        worksheet_write_string(ws, row, 2, QByteArray("CK61" + QByteArray::number(r % 97)).constData(), nullptr);
        worksheet_write_string(ws, row, 3, "沈阳机床厂", nullptr);
        // Dates are written as day numbers under the date format, as Excel stores them, so the
        // reader sees numbers carrying a date format rather than text.
        worksheet_write_number(ws, row, 4, 38000 + r % 5000, date);
        worksheet_write_string(ws, row, 5, QByteArray("F" + QByteArray::number(r * 7)).constData(), nullptr);
        worksheet_write_string(ws, row, 6, QByteArray("M" + QByteArray::number(r * 3)).constData(), nullptr);
        // Cycles the five departments by row.
        worksheet_write_string(ws, row, 7, depts[r % 5], nullptr);
        worksheet_write_string(ws, row, 8, "在用", nullptr);
        worksheet_write_string(ws, row, 9, "金属切削机床", nullptr);
        worksheet_write_string(ws, row, 10, "A", nullptr);
        worksheet_write_string(ws, row, 11, "生产设备", nullptr);
        worksheet_write_number(ws, row, 12, 40000 + r % 4000, date);
        worksheet_write_number(ws, row, 13, 40100 + r % 4000, date);
        worksheet_write_string(ws, row, 14, "合格", nullptr);
        worksheet_write_string(ws, row, 15, "张三", nullptr);
        worksheet_write_string(ws, row, 16, QByteArray("厂房" + QByteArray::number(r % 12) + "号").constData(),
                               nullptr);
        worksheet_write_string(ws, row, 17, "自筹", nullptr);
        // Row 4 gives 10005.
        worksheet_write_number(ws, row, 18, 10000 + r * 1.25, nullptr);
        worksheet_write_string(ws, row, 19, QByteArray("备注文字 " + QByteArray::number(r)).constData(), nullptr);
        worksheet_write_number(ws, row, 20, 10, nullptr);
        worksheet_write_string(ws, row, 21, "固定资产", nullptr);
        worksheet_write_number(ws, row, 22, 8, nullptr);
    }
    return workbook_close(wb) == LXW_NO_ERROR;
}

// getrusage gives the whole process's high-water mark so far, in kilobytes on Linux. Each line's
// figure therefore also covers the workbook writing and any earlier pass.
double peakMiB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString out = u"bench/out"_s;
    int rows = 100000;
    int repeats = 3;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == u"--out")
            out = args[++i];
        else if (args[i] == u"--rows")
            rows = args[++i].toInt();
        else if (args[i] == u"--repeats")
            repeats = std::max(1, args[++i].toInt());
    }
    QDir().mkpath(out);
    int status = 0;
    // The shared pass runs first, then the inline one. Each pass writes its own workbook, named by
    // kind and row count.
    for (const bool inlineTexts : { false, true }) {
        const QString kind = inlineTexts ? u"inline"_s : u"shared"_s;
        const QString path = QDir(out).absoluteFilePath(u"import-%1-%2.xlsx"_s.arg(kind).arg(rows));
        // A workbook already present is reused without being checked against the options.
        if (!QFileInfo::exists(path) && !writeLedger(path, rows, inlineTexts)) {
            say(u"cannot write %1"_s.arg(path));
            return 1;
        }
        double best = 1e30;
        std::size_t read = 0;
        // This is the best of the repeats; each one opens the file anew and reads sheet 0 whole.
        for (int i = 0; i < repeats; ++i) {
            QElapsedTimer timer;
            timer.start();
            try {
                // The reader throws on a file it cannot read, and that ends the benchmark with 1.
                const TSheetData sheet = TWorkbookReader::Open(path)->ReadSheet(0, [](int, int) { return true; });
                read = sheet.Rows.size();
            } catch (const std::exception &e) {
                say(QString::fromUtf8(e.what()));
                return 1;
            }
            best = std::min(best, timer.nsecsElapsed() / 1e9);
        }
        say(u"import-read-xlsx %1 %2 rows x %3: %4 s, peak %5 MiB"_s.arg(kind)
                .arg(read)
                .arg(Columns)
                .arg(best, 0, 'f', 2)
                .arg(peakMiB(), 0, 'f', 0));
        // Only the read time has a budget; peak memory is reported but never judged. Status 1
        // marks a miss, while the other pass still runs.
        if (best > 5.0)
            status = 1;
    }
    return status;
}
