// chengheng-tool print: a report template filled and laid out without a
// window, written to a PDF file.

#include "ToolCommands.h"
#include "changes/DiscardSet.h"
#include "changes/MoveSet.h"
#include "changes/RentSet.h"
#include "changes/StateSet.h"
#include "data/Database.h"
#include "data/Errors.h"
#include "data/RecordSet.h"
#include "data/Schema.h"
#include "forms/ReportRenderer.h"
#include "ledger/AssetSet.h"
#include "maintenance/AccidentSet.h"
#include "maintenance/RepairSet.h"
#include "proj/Company.h"
#include "proj/Operator.h"
#include "proj/ReportStore.h"
#include "proj/ReportTemplate.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace Tool {

namespace {

// The groups whose templates print a whole list: they get the list's filter
// as their second data set.
constexpr int ListGroups[] = { 100, 101, 116, 137, 161, 163 };

// What a template is filled from: the rows as d0 and, for a list, the
// filter's one row as d1.
struct TSource
{
    std::unique_ptr<TQuerySet> Rows;
    const TDataSet *Filter = nullptr;
};

// Every row of a kind's set for the logged-in operator (an empty filter).
template<class TSet> TSource kindRows()
{
    auto set = std::make_unique<TSet>();
    set->Open();
    const TDataSet *filter = set->Where->DataSet();
    return { std::move(set), filter };
}

// The tables that have a set of their own, which reads the display values
// beside the rows and applies the operator's masks and limits.
const QList<std::pair<QString, std::function<TSource()>>> &kindSets()
{
    static const QList<std::pair<QString, std::function<TSource()>>> sets {
        { u"equipments"_s, kindRows<TAssetSet> },   { u"moves"_s, kindRows<TMoveSet> },
        { u"states"_s, kindRows<TStateSet> },       { u"discards"_s, kindRows<TDiscardSet> },
        { u"rents"_s, kindRows<TRentSet> },         { u"repairs"_s, kindRows<TRepairSet> },
        { u"accidents"_s, kindRows<TAccidentSet> },
    };
    return sets;
}

// Every row of another of the system's tables, its columns named as the
// schema spells them on either engine. The name is the schema's own.
TSource tableRows(TDatabase &db, const QString &table)
{
    QStringList columns;
    for (const QString &c : TSchema::Columns(table))
        columns << db.Dialect().QuoteIdentifier(c) + u" as \""_s + c + u'"';
    auto set = std::make_unique<TQuerySet>(&db);
    set->OpenSql(u"select %1 from %2 order by 1"_s.arg(columns.join(u", "_s), db.Dialect().QuoteIdentifier(table)));
    return { std::move(set), nullptr };
}

// The template row the options name; a message and 0 when there is none or
// the title is not one template's.
int findTemplate(Context &ctx, int group, const QString &title, int id)
{
    if (id > 0) {
        TReportRow row;
        if (!TReportStore::Load(id, row)) {
            *ctx.err << u"没有编号为 %1 的报表。\n"_s.arg(id);
            return 0;
        }
        if (row.GroupId != group) {
            *ctx.err
                << u"报表 %1 (%2) 属于第 %3 组,不属于第 %4 组。\n"_s.arg(id).arg(row.Title).arg(row.GroupId).arg(group);
            return 0;
        }
        return id;
    }
    const QList<int> ids = TReportStore::FindByTitle(group, title);
    if (ids.isEmpty()) {
        *ctx.err << u"第 %1 组中没有名为 %2 的报表。\n"_s.arg(group).arg(title);
        return 0;
    }
    if (ids.size() > 1) {
        QStringList numbers;
        for (int n : ids)
            numbers << QString::number(n);
        *ctx.err << u"有多个名为%1的报表,请用 --template-id 指定其中一个: %2\n"_s.arg(title, numbers.join(u", "_s));
        return 0;
    }
    return ids.front();
}

// A whole number above 0; 0 for anything else.
int positive(const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok && n > 0 ? n : 0;
}

bool given(const QStringList &args, const QString &name)
{
    return std::any_of(args.cbegin(), args.cend(),
                       [&name](const QString &a) { return a == name || a.startsWith(name + u'='); });
}

// Whether a template names one of the data sets ({{#d0.rows}}, {{d1.Code}},
// {{d0.count}} ...): printed without rows it would come out empty.
bool usesDataSet(const QString &text)
{
    static const QRegularExpression tag(u"\\{\\{\\{?\\s*[#^/&]?\\s*d\\d+\\s*(\\.|\\}\\})"_s);
    return tag.match(text).hasMatch();
}

// Keeps in view only the one record asked for: the row whose key (the
// table's first column) or whose equipment code is the value given.
bool keepOneRecord(Context &ctx, TDataSet &ds, const QString &table, const QString &field, const QString &value)
{
    const TField *f = ds.FindField(field);
    const int index = f ? f->Index() : -1;
    if (index >= 0) {
        ds.SetFilter([&ds, index, value](qint64 row) { return ds.RowValue(row, index).toString() == value; });
        ds.SetFiltered(true);
    }
    if (index < 0 || ds.IsEmpty()) {
        *ctx.err << u"数据表 %1 中没有 %2 为 %3 的记录,或操作员 %4 不能查看它。\n"_s.arg(table, field, value,
                                                                                         CurrentOperator->LoginId);
        return false;
    }
    ds.First();
    return true;
}

} // namespace

int Print(Context &ctx)
{
    QStringList args = ctx.args;
    const bool byTitle = given(args, u"--template"_s);
    const bool byId = given(args, u"--template-id"_s);
    const bool byTable = given(args, u"--table"_s);
    const bool byKey = given(args, u"--id"_s);
    const bool byCode = given(args, u"--code"_s);
    const QString groupText = TakeOption(args, u"--group"_s);
    const QString title = TakeOption(args, u"--template"_s);
    const QString idText = TakeOption(args, u"--template-id"_s);
    const QString pdf = TakeOption(args, u"--pdf"_s);
    const QString table = TakeOption(args, u"--table"_s);
    const QString keyText = TakeOption(args, u"--id"_s);
    const QString code = TakeOption(args, u"--code"_s).trimmed();
    QString login = TakeOption(args, u"--operator"_s);
    const bool ledger = args.removeAll(u"--ledger"_s) > 0;
    const int group = positive(groupText);
    const int id = positive(idText);
    const QString wrong = groupText.isEmpty() ? u"请用 --group 指定报表组。"_s
        : group == 0                          ? u"报表组无效: %1"_s.arg(groupText)
        : byTitle == byId ? u"请用 --template 标题 或 --template-id 编号 指定一个报表。"_s
        : byTitle && title.trimmed().isEmpty()     ? u"--template 后面缺少报表标题。"_s
        : byId && id == 0                          ? u"报表编号无效: %1"_s.arg(idText)
        : pdf.isEmpty()                            ? u"请用 --pdf 指定输出的 PDF 文件。"_s
        : ledger && byTable                        ? u"--ledger 与 --table 只能选一个。"_s
        : byTable && table.isEmpty()               ? u"--table 后面缺少数据表名。"_s
        : byKey && byCode                          ? u"--id 与 --code 只能选一个。"_s
        : byKey && positive(keyText) == 0          ? u"记录的编号无效: %1"_s.arg(keyText)
        : byCode && code.isEmpty()                 ? u"--code 后面缺少设备编号。"_s
        : (byKey || byCode) && !ledger && !byTable ? u"--id 与 --code 只用于 --ledger 或 --table。"_s
        : !args.isEmpty()                          ? u"无法识别的参数: %1"_s.arg(args.join(u' '))
                                                   : QString();
    if (!wrong.isEmpty()) {
        *ctx.err << wrong << u"\n"_s;
        return 2;
    }
    // only the system's own tables: the name is checked before any connection
    const QString tableName = byTable ? TSchema::TableName(table) : QString();
    if (byTable && tableName.isEmpty()) {
        *ctx.err << u"没有名为 \"%1\" 的数据表,只能打印本系统的数据表: %2\n"_s.arg(table,
                                                                                   TSchema::TableNames().join(u' '));
        return 2;
    }
    if (byCode && byTable && tableName.compare(u"equipments"_s, Qt::CaseInsensitive) != 0) {
        *ctx.err << u"--code 只用于设备台账 (--ledger 或 --table equipments)。\n"_s;
        return 2;
    }
    if (login.isEmpty())
        login = u"sa"_s;
    OpenDataFolder(ctx);
    if (!ConnectOurs(ctx, *GDatabase))
        return 1;
    try {
        // what that operator may see, and his name on the report; printing
        // needs the right the print window asks for
        if (!ActAs(ctx, login) || !CurrentOperator->CheckRight(Rights::Print, false))
            return 1;
        const int reportId = findTemplate(ctx, group, title.trimmed(), id);
        if (reportId == 0)
            return 1;
        const TReportRow report = TReportStore::LoadForPrinting(reportId);
        if (!ledger && !byTable && usesDataSet(report.Text)) {
            *ctx.err << u"报表 %1 要打印数据: 请用 --ledger (设备台账) 或 --table 数据表 指定打印什么。\n"_s.arg(
                report.Title);
            return 2;
        }

        TSource source;
        if (ledger) {
            // the ledger as the main window opens it, every row
            source = kindRows<TAssetSet>();
        } else if (byTable) {
            const auto kind = std::find_if(kindSets().cbegin(), kindSets().cend(), [&tableName](const auto &k) {
                return k.first.compare(tableName, Qt::CaseInsensitive) == 0;
            });
            source = kind != kindSets().cend() ? kind->second() : tableRows(*GDatabase, tableName);
        }
        // a single record: the one asked for, not the first row
        const QString recordTable = ledger ? u"equipments"_s : tableName;
        if (source.Rows && (byKey || byCode)
            && !keepOneRecord(ctx, *source.Rows->DataSet(), recordTable,
                              byCode ? u"Code"_s : TSchema::Columns(recordTable).value(0),
                              byCode ? code : QString::number(positive(keyText))))
            return 1;
        QList<const TDataSet *> dataSets;
        if (source.Rows) {
            dataSets << source.Rows->DataSet();
            if (source.Filter && std::find(std::begin(ListGroups), std::end(ListGroups), group) != std::end(ListGroups))
                dataSets << source.Filter;
        }

        TCompany company;
        LoadCompany(company);
        TReportTemplate expander;
        expander.AddStandardVariables(company, CurrentOperator->Name, CurrentOperator->LoginId,
                                      QDateTime::currentDateTime());
        expander.AddDataSets(dataSets);
        TReportRenderer renderer(expander.Expand(report.Text));
        renderer.PrintToPdf(pdf);
        if (!QFileInfo(pdf).isFile()) {
            *ctx.err << u"无法写入 PDF 文件: %1\n"_s.arg(pdf);
            return 1;
        }
        *ctx.out << u"已把报表 %1 (%2 页) 写入 %3 (操作员 %4)。\n"_s.arg(report.Title)
                        .arg(renderer.PageCount())
                        .arg(pdf, CurrentOperator->LoginId);
    } catch (const EZqError &e) {
        *ctx.err << u"打印失败: "_s << OneLine(e.Message()) << u"\n"_s;
        return 1;
    }
    return 0;
}

} // namespace Tool
