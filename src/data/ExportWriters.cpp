#include "data/ExportWriters.h"

#include "data/ControlsGuard.h"
#include "data/DataSet.h"
#include "data/Database.h"
#include "data/Errors.h"
#include "data/Field.h"
#include "data/RecordSet.h"
#include "data/SafeFiles.h"
#include "data/Schema.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <functional>
#include <utility>
#include <xlsxwriter.h>

using namespace Qt::StringLiterals;

namespace Export {

namespace {

[[noreturn]] void failWrite(const QString &path, const QString &reason)
{
    throw EZqError(u"无法写入文件 %1:\r\n%2"_s.arg(QDir::toNativeSeparators(path), reason));
}

using TLineFunc = std::function<void(const QStringList &values)>;

// Hands the captions and then, when rows is set, the texts of every row in
// view order to the format's writer.
void walkRows(TDataSet &ds, const QList<TColumn> &columns, bool rows, const TLineFunc &line)
{
    QStringList values;
    values.reserve(columns.size());
    for (const TColumn &c : columns)
        values << c.Caption;
    line(values);
    if (!rows || !ds.Active())
        return;
    // the views stay quiet and the cursor goes back to the user's row, whatever happens
    TControlsGuard quiet(ds, TControlsGuard::RestoreCursor);
    for (ds.First(); !ds.Eof(); ds.Next()) {
        const int viewRow = ds.RecNo() - 1;
        values.clear();
        for (const TColumn &c : columns)
            values << CellText(ds, viewRow, c.FieldIndex);
        line(values);
    }
}

QString quoted(const QString &text)
{
    QString inner = text;
    inner.replace(u"\""_s, u"\"\""_s);
    return u"\""_s + inner + u"\""_s;
}

// A field of delimited text: quoted when it holds the separator, a quote or
// a line break, and for CSV also when spaces at its ends would be trimmed by
// the reader.
QString delimitedField(const QString &text, QChar separator, bool guardEdgeSpaces)
{
    bool quote = text.contains(separator) || text.contains(u'"') || text.contains(u'\r') || text.contains(u'\n');
    if (!quote && guardEdgeSpaces && !text.isEmpty())
        quote = text.front().isSpace() || text.back().isSpace();
    return quote ? quoted(text) : text;
}

void writeDelimited(TDataSet &ds, const QList<TColumn> &columns, const QString &path, bool rows, QChar separator,
                    bool csv)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        failWrite(path, file.errorString());
    // The byte order mark tells spreadsheet programs that the file is UTF-8,
    // without it they read the Chinese texts in the local code page.
    if (csv)
        file.write("\xEF\xBB\xBF");
    walkRows(ds, columns, rows, [&](const QStringList &values) {
        QString line;
        for (qsizetype i = 0; i < values.size(); ++i) {
            if (i > 0)
                line += separator;
            line += delimitedField(values[i], separator, csv);
        }
        line += u"\r\n"_s;
        file.write(line.toUtf8());
    });
    if (!file.commit())
        failWrite(path, file.errorString());
}

// One cell of the HTML table. The page is kept well-formed so that any XML
// reader can take it apart: "&#160;" stands for "&nbsp;" (the same character,
// but the named entity is unknown to XML), nowrap carries a value and line
// breaks are written as <br/>.
QString htmlCell(const QString &text)
{
    QString escaped = text.toHtmlEscaped();
    escaped.replace(u"\r\n"_s, u"<br/>"_s);
    escaped.replace(u"\r"_s, u"<br/>"_s);
    escaped.replace(u"\n"_s, u"<br/>"_s);
    return u"<td nowrap=\"nowrap\">"_s + escaped + u"&#160;</td>\r\n"_s;
}

void writeHtml(TDataSet &ds, const QList<TColumn> &columns, const QString &path, bool rows)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        failWrite(path, file.errorString());
    file.write("<html>\r\n<head>\r\n<meta charset=\"utf-8\"/>\r\n<title></title>\r\n</head>\r\n<body>\r\n<table>\r\n");
    walkRows(ds, columns, rows, [&](const QStringList &values) {
        QString row = u"<tr>\r\n"_s;
        for (const QString &v : values)
            row += htmlCell(v);
        row += u"</tr>\r\n"_s;
        file.write(row.toUtf8());
    });
    file.write("</table>\r\n</body>\r\n</html>\r\n");
    if (!file.commit())
        failWrite(path, file.errorString());
}

QString lxwReason(lxw_error error)
{
    return QString::fromUtf8(lxw_strerror(error));
}

// The workbook is written to a hidden file beside the target and renamed over
// it only when complete, so a failed export never damages an existing file.
// The hidden files of exports that were interrupted (closed by force, the
// machine switched off) are removed first.
void writeXlsx(TDataSet &ds, const QList<TColumn> &columns, const QString &path, bool rows)
{
    if (columns.size() > LXW_COL_MAX)
        failWrite(path, lxwReason(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE));
    const QFileInfo target(path);
    if (target.isDir())
        failWrite(path, u"该路径是一个文件夹"_s);
    const QDir folder = target.absoluteDir();
    if (!folder.exists())
        failWrite(path, u"文件夹 %1 不存在"_s.arg(QDir::toNativeSeparators(folder.path())));
    SafeFiles::RemoveStaleTemps(folder.path());
    // made as the user's programs make documents; locked while it is written
    SafeFiles::TReplacement temp(target.absoluteFilePath(), SafeFiles::TReplacement::TAccess::AsUmask);

    struct TBook
    {
        lxw_workbook *book = nullptr;
        ~TBook()
        {
            if (book)
                lxw_workbook_free(book);
        }
    } workbook;

    workbook.book = workbook_new(QFile::encodeName(temp.Path()).constData());
    if (!workbook.book)
        failWrite(path, lxwReason(LXW_ERROR_MEMORY_MALLOC_FAILED));
    lxw_worksheet *sheet = workbook_add_worksheet(workbook.book, nullptr);
    if (!sheet)
        failWrite(path, lxwReason(LXW_ERROR_MEMORY_MALLOC_FAILED));

    // Every cell is written as a string, so numbers keep their text and a
    // value starting with "=" never becomes a formula. Empty texts leave the
    // cell empty.
    lxw_row_t row = 0;
    walkRows(ds, columns, rows, [&](const QStringList &values) {
        for (qsizetype c = 0; c < values.size(); ++c) {
            if (values[c].isEmpty())
                continue;
            const QByteArray utf8 = values[c].toUtf8();
            const lxw_error err = worksheet_write_string(sheet, row, lxw_col_t(c), utf8.constData(), nullptr);
            if (err != LXW_NO_ERROR)
                failWrite(path, lxwReason(err));
        }
        ++row;
    });

    const lxw_error closed = workbook_close(std::exchange(workbook.book, nullptr));
    if (closed != LXW_NO_ERROR)
        failWrite(path, lxwReason(closed));
    if (target.exists())
        QFile::setPermissions(temp.Path(), QFile::permissions(path));
    temp.Commit();
}

} // namespace

QString CellText(const TDataSet &ds, int viewRow, int fieldIndex)
{
    return ds.CellText(viewRow, fieldIndex);
}

void WriteDataSet(TDataSet &ds, const QList<TColumn> &columns, TFormat format, const QString &path, bool rows)
{
    for (const TColumn &c : columns)
        if (c.FieldIndex < 0 || c.FieldIndex >= ds.FieldCount())
            throw EZqError(u"导出的列 %1 没有对应的字段"_s.arg(c.Caption));
    switch (format) {
    case TFormat::Text:
        writeDelimited(ds, columns, path, rows, u'\t', false);
        break;
    case TFormat::Csv:
        writeDelimited(ds, columns, path, rows, u',', true);
        break;
    case TFormat::Html:
        writeHtml(ds, columns, path, rows);
        break;
    case TFormat::Excel:
        writeXlsx(ds, columns, path, rows);
        break;
    }
}

int WriteTable(TDatabase &db, const QString &table, TFormat format, const QString &path)
{
    const QString name = TSchema::TableName(table);
    if (name.isEmpty())
        throw EZqError(u"没有名为 \"%1\" 的数据表"_s.arg(table));
    TRecordSet set(&db);
    set.OpenSql(u"select * from %1 order by 1"_s.arg(db.Dialect().QuoteIdentifier(name)));
    TDataSet &ds = *set.DataSet();
    // the schema's spelling of each column (PostgreSQL answers lower case)
    const QStringList declared = TSchema::Columns(name);
    QList<TColumn> columns;
    for (int f = 0; f < ds.FieldCount(); ++f) {
        QString caption = ds.Field(f)->FieldName();
        for (const QString &c : declared)
            if (c.compare(caption, Qt::CaseInsensitive) == 0)
                caption = c;
        columns.append({ caption, f });
    }
    WriteDataSet(ds, columns, format, path);
    return ds.RecordCount();
}

} // namespace Export
