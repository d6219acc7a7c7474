#include "data/ExportWriters.h"

#include "data/ControlsGuard.h"
#include "data/DataSet.h"
#include "data/Database.h"
#include "data/DateUtils.h"
#include "data/Errors.h"
#include "data/Field.h"
#include "data/RecordSet.h"
#include "data/SafeFiles.h"
#include "data/Schema.h"
#include "data/XlsxWriter.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace Export {

namespace {

[[noreturn]] void failWrite(const QString &path, const QString &reason)
{
    throw EZqError(u"无法写入文件 %1:\r\n%2"_s.arg(QDir::toNativeSeparators(path), reason));
}

// Whether bytes are UTF-8 that QString reads back as they are: one- to
// three-byte sequences without surrogates, overlong forms, non-characters or
// a leading byte order mark. Anything else (also four-byte sequences, which
// are rare) takes the way through QString, so the file always holds what
// the cell's text is.
bool plainUtf8(const unsigned char *p, std::size_t n)
{
    if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
        return false;
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
        } else if (c >= 0xC2 && c <= 0xDF) {
            if (i + 1 >= n || (p[i + 1] & 0xC0) != 0x80)
                return false;
            i += 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            if (i + 2 >= n || (p[i + 1] & 0xC0) != 0x80 || (p[i + 2] & 0xC0) != 0x80)
                return false;
            const unsigned cp = (unsigned(c & 0x0F) << 12) | (unsigned(p[i + 1] & 0x3F) << 6) | (p[i + 2] & 0x3F);
            if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF) || (cp >= 0xFDD0 && cp <= 0xFDEF) || cp >= 0xFFFE)
                return false;
            i += 3;
        } else {
            return false;
        }
    }
    return true;
}

// The code point of a well-formed sequence, for the question whether it is
// a space; beyond the first plane (which holds no spaces) any such point.
char32_t decodeAt(const unsigned char *p)
{
    if (p[0] < 0x80)
        return p[0];
    if (p[0] >= 0xF0)
        return 0x10000;
    if (p[0] < 0xE0)
        return char32_t((p[0] & 0x1F) << 6 | (p[1] & 0x3F));
    return char32_t((p[0] & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F));
}

// The cells of the exported columns as UTF-8, straight from the data set's
// storage where the field allows it (stored texts as they are, dates and
// whole numbers formatted in place) and through the cell's text otherwise.
// Exports of a million cells spend their time here, so no QString is made
// for the common cells.
class TCellBytes
{
public:
    TCellBytes(const TDataSet &ds, const QList<TColumn> &columns)
        : m_ds(ds)
    {
        for (const TColumn &c : columns) {
            const TField *f = ds.Field(c.FieldIndex);
            TSource src { c.FieldIndex, TKind::Other, &ds.Column(c.FieldIndex) };
            if (!f->Calculated()) {
                if (IsTextType(f->DataType()))
                    src.kind = TKind::Text;
                else if (f->DataType() == TFieldType::DateTime)
                    src.kind = TKind::Date;
                else if (IsIntType(f->DataType()))
                    src.kind = TKind::Int;
            }
            m_sources.push_back(src);
        }
    }

    // The text of one cell; valid until the next call.
    QByteArrayView Cell(int viewRow, qsizetype column)
    {
        const TSource &src = m_sources[std::size_t(column)];
        const std::size_t row = std::size_t(m_ds.PhysicalRow(viewRow));
        switch (src.kind) {
        case TKind::Text: {
            const QByteArrayView b = src.column->Bytes(row);
            if (plainUtf8(reinterpret_cast<const unsigned char *>(b.data()), std::size_t(b.size())))
                return b;
            break;
        }
        case TKind::Date:
            if (src.column->IsNull(row))
                return QByteArrayView();
            if (const std::size_t n = ZqDate::PackedToUtf8(src.column->Packed(row), m_scratch))
                return QByteArrayView(m_scratch, qsizetype(n));
            break;
        case TKind::Int: {
            if (src.column->IsNull(row))
                return QByteArrayView();
            const auto r = std::to_chars(m_scratch, m_scratch + sizeof m_scratch, src.column->Int(row));
            return QByteArrayView(m_scratch, r.ptr - m_scratch);
        }
        case TKind::Other:
            break;
        }
        m_other = m_ds.CellText(viewRow, src.field).toUtf8();
        return QByteArrayView(m_other);
    }

private:
    enum class TKind { Text, Date, Int, Other };
    struct TSource
    {
        int field;
        TKind kind;
        const ::TColumn *column;
    };
    const TDataSet &m_ds;
    std::vector<TSource> m_sources;
    char m_scratch[32];
    QByteArray m_other;
};

// A file written in large pieces, committed only when complete.
class TOutFile
{
public:
    explicit TOutFile(const QString &path)
        : m_file(path)
        , m_path(path)
    {
        if (!m_file.open(QIODevice::WriteOnly))
            failWrite(m_path, m_file.errorString());
        m_buffer.reserve(Chunk + 4096);
    }
    QByteArray &Buffer() { return m_buffer; }
    // Writes the buffer out once it has grown past a chunk.
    void Flush(bool all = false)
    {
        if (m_buffer.size() < (all ? 1 : Chunk))
            return;
        if (m_file.write(m_buffer) != m_buffer.size())
            failWrite(m_path, m_file.errorString());
        m_buffer.clear();
    }
    void Commit()
    {
        Flush(true);
        if (!m_file.commit())
            failWrite(m_path, m_file.errorString());
    }

private:
    static constexpr qsizetype Chunk = 256 * 1024;
    QSaveFile m_file;
    QString m_path;
    QByteArray m_buffer;
};

// Hands the captions and then, when rows is set, every row in view order to
// the format's writer, which asks cells.Cell(viewRow, column) for the texts
// (viewRow -1 for the captions, given as UTF-8 in captions).
template<typename TLine>
void walkRows(TDataSet &ds, const QList<TColumn> &columns, bool rows, const std::vector<int> &order, TLine line)
{
    std::vector<QByteArray> captions;
    for (const TColumn &c : columns)
        captions.push_back(c.Caption.toUtf8());
    line([&](qsizetype column) { return QByteArrayView(captions[std::size_t(column)]); });
    if (!rows || !ds.Active())
        return;
    // the views stay quiet and the cursor goes back to the user's row, whatever happens
    TControlsGuard quiet(ds, TControlsGuard::RestoreCursor);
    ds.First(); // posts a pending edit first
    TCellBytes cells(ds, columns);
    // in the order the user sees them (a grid sorted by a title click), else the view's
    const int count = order.empty() ? ds.RecordCount() : int(order.size());
    for (int i = 0; i < count; ++i) {
        const int viewRow = order.empty() ? i : order[std::size_t(i)];
        line([&](qsizetype column) { return cells.Cell(viewRow, column); });
    }
}

// A field of delimited text: quoted when it holds the separator, a quote or
// a line break, and for CSV also when spaces at its ends would be trimmed by
// the reader.
void appendDelimited(QByteArray &out, QByteArrayView text, char separator, bool guardEdgeSpaces)
{
    const auto *p = reinterpret_cast<const unsigned char *>(text.data());
    const std::size_t n = std::size_t(text.size());
    bool quote = false;
    for (std::size_t i = 0; i < n && !quote; ++i)
        quote = p[i] == separator || p[i] == '"' || p[i] == '\r' || p[i] == '\n';
    if (!quote && guardEdgeSpaces && n > 0) {
        std::size_t last = n - 1;
        while (last > 0 && (p[last] & 0xC0) == 0x80)
            --last;
        quote = QChar::isSpace(decodeAt(p)) || QChar::isSpace(decodeAt(p + last));
    }
    if (!quote) {
        out.append(text);
        return;
    }
    out.append('"');
    for (std::size_t i = 0; i < n; ++i) {
        if (p[i] == '"')
            out.append('"');
        out.append(char(p[i]));
    }
    out.append('"');
}

// Whether a cell's text is a plain number: a sign, digits and at most one
// decimal point between digits, nothing else. A spreadsheet program reads
// such a cell as that number and can do nothing more with it, so -5 keeps
// its sign without a guard and a column of amounts stays numbers.
bool plainNumber(QByteArrayView text)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    if (i < n && (text[i] == '+' || text[i] == '-'))
        ++i;
    const auto digits = [&] {
        const qsizetype from = i;
        while (i < n && text[i] >= '0' && text[i] <= '9')
            ++i;
        return i > from;
    };
    if (!digits())
        return false;
    if (i < n && text[i] == '.') {
        ++i;
        if (!digits())
            return false;
    }
    return i == n;
}

// Whether a spreadsheet program opening the file would take the cell for a
// formula (or the start of one): its first character is =, +, -, @, a tab or
// a carriage return, and it is not a plain number.
bool formulaLike(QByteArrayView text)
{
    if (text.isEmpty())
        return false;
    switch (text.front()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
        return !plainNumber(text);
    default:
        return false;
    }
}

void writeDelimited(TDataSet &ds, const QList<TColumn> &columns, const QString &path, bool rows, char separator,
                    bool csv, const std::vector<int> &order, bool raw)
{
    TOutFile file(path);
    // The byte order mark tells spreadsheet programs that the file is UTF-8,
    // without it they read the Chinese texts in the local code page.
    if (csv)
        file.Buffer().append("\xEF\xBB\xBF");
    const qsizetype count = columns.size();
    QByteArray guarded;
    walkRows(ds, columns, rows, order, [&](auto cell) {
        QByteArray &out = file.Buffer();
        for (qsizetype i = 0; i < count; ++i) {
            if (i > 0)
                out.append(separator);
            QByteArrayView text = cell(i);
            if (!raw && formulaLike(text)) {
                // shown as text by the spreadsheet, never evaluated
                guarded.truncate(0);
                guarded.append('\'');
                guarded.append(text);
                text = guarded;
            }
            appendDelimited(out, text, separator, csv);
        }
        out.append("\r\n");
        file.Flush();
    });
    file.Commit();
}

// One cell of the HTML table. The page is kept well-formed so that any XML
// reader can take it apart: "&#160;" stands for "&nbsp;" (the same character,
// but the named entity is unknown to XML), nowrap carries a value, line
// breaks are written as <br/> and other control characters as U+FFFD.
void appendHtmlCell(QByteArray &out, QByteArrayView text)
{
    out.append("<td nowrap=\"nowrap\">");
    const char *p = text.data();
    const qsizetype n = text.size();
    qsizetype plain = 0; // start of the bytes not yet copied
    for (qsizetype i = 0; i < n; ++i) {
        const char *with = nullptr;
        switch (p[i]) {
        case '<':
            with = "&lt;";
            break;
        case '>':
            with = "&gt;";
            break;
        case '&':
            with = "&amp;";
            break;
        case '"':
            with = "&quot;";
            break;
        case '\r':
        case '\n':
            with = "<br/>";
            break;
        case '\t':
            continue;
        default:
            // a control character has no place in an XML page: the
            // replacement character stands for it
            if (static_cast<unsigned char>(p[i]) >= 0x20)
                continue;
            with = "\xEF\xBF\xBD";
            break;
        }
        out.append(p + plain, i - plain);
        out.append(with);
        if (p[i] == '\r' && i + 1 < n && p[i + 1] == '\n')
            ++i;
        plain = i + 1;
    }
    out.append(p + plain, n - plain);
    out.append("&#160;</td>\r\n");
}

void writeHtml(TDataSet &ds, const QList<TColumn> &columns, const QString &path, bool rows,
               const std::vector<int> &order)
{
    TOutFile file(path);
    file.Buffer().append(
        "<html>\r\n<head>\r\n<meta charset=\"utf-8\"/>\r\n<title></title>\r\n</head>\r\n<body>\r\n<table>\r\n");
    const qsizetype count = columns.size();
    walkRows(ds, columns, rows, order, [&](auto cell) {
        QByteArray &out = file.Buffer();
        out.append("<tr>\r\n");
        for (qsizetype i = 0; i < count; ++i)
            appendHtmlCell(out, cell(i));
        out.append("</tr>\r\n");
        file.Flush();
    });
    file.Buffer().append("</table>\r\n</body>\r\n</html>\r\n");
    file.Commit();
}

// A text longer than a workbook cell holds, cut so that with the marker it
// fills the cell to the limit, never inside a character.
QByteArray cutToCell(QByteArrayView utf8)
{
    const QByteArray marker = QStringView(CutMarker).toUtf8();
    const qsizetype keep = TXlsxWriter::MaxCellChars - TXlsxWriter::Characters(marker);
    qsizetype seen = 0, end = 0;
    for (; end < utf8.size(); ++end) {
        if ((static_cast<unsigned char>(utf8[end]) & 0xC0) != 0x80 && seen++ == keep)
            break;
    }
    QByteArray out = utf8.first(end).toByteArray();
    out.append(marker);
    return out;
}

// The workbook is written to a hidden file beside the target and renamed over
// it only when complete, so a failed export never damages an existing file.
// The hidden files of exports that were interrupted (closed by force, the
// machine switched off) are removed first.
void writeXlsx(TDataSet &ds, const QList<TColumn> &columns, const QString &path, bool rows,
               const std::vector<int> &order, TResult &result)
{
    if (columns.size() > TXlsxWriter::MaxColumns)
        failWrite(path, u"列数 %1 超过 Excel 工作表的上限 %2 列"_s.arg(columns.size()).arg(TXlsxWriter::MaxColumns));
    const QFileInfo target(path);
    if (target.isDir())
        failWrite(path, u"该路径是一个文件夹"_s);
    const QDir folder = target.absoluteDir();
    if (!folder.exists())
        failWrite(path, u"文件夹 %1 不存在"_s.arg(QDir::toNativeSeparators(folder.path())));
    SafeFiles::RemoveStaleTemps(folder.path());
    // made as the user's programs make documents; locked while it is written
    SafeFiles::TReplacement temp(target.absoluteFilePath(), SafeFiles::TReplacement::TAccess::AsUmask);

    // Every cell is written as a text, so numbers keep their text and a
    // value starting with "=" never becomes a formula. Empty texts leave the
    // cell empty.
    // declared after the hidden file, so closed before it is removed
    TXlsxWriter book;
    const qsizetype count = columns.size();
    const int sheetRows = 1 + (rows && ds.Active() ? (order.empty() ? ds.RecordCount() : int(order.size())) : 0);
    if (!book.Open(temp.Path(), sheetRows, int(count)))
        failWrite(path, book.ErrorString());
    int sheetRow = 0;
    QByteArray cut;
    walkRows(ds, columns, rows, order, [&](auto cell) {
        if (!book.BeginRow())
            failWrite(path, book.ErrorString());
        ++sheetRow;
        for (qsizetype c = 0; c < count; ++c) {
            QByteArrayView value = cell(c);
            // a text too long for a cell (a long memo) is cut rather than
            // failing the whole export; the row is named to the user
            if (TXlsxWriter::Characters(value) > TXlsxWriter::MaxCellChars) {
                cut = cutToCell(value);
                value = cut;
                if (result.CutRows.isEmpty() || result.CutRows.back() != sheetRow)
                    result.CutRows.append(sheetRow);
            }
            if (!value.isEmpty() && !book.AddText(int(c), value))
                failWrite(path, book.ErrorString());
        }
        if (!book.EndRow())
            failWrite(path, book.ErrorString());
    });
    if (!book.Close())
        failWrite(path, book.ErrorString());
    if (target.exists())
        QFile::setPermissions(temp.Path(), QFile::permissions(path));
    temp.Commit();
}

} // namespace

QString CellText(const TDataSet &ds, int viewRow, int fieldIndex)
{
    return ds.CellText(viewRow, fieldIndex);
}

QString CutRowsMessage(const TResult &result)
{
    if (result.CutRows.isEmpty())
        return {};
    QStringList rows;
    for (int r : result.CutRows)
        rows << QString::number(r);
    return u"以下行有文字超过 Excel 单元格的上限 %1 个字符,已截断并以\"%2\"结尾 (工作表行号,标题为第 1 行): %3"_s.arg(
        QString::number(TXlsxWriter::MaxCellChars), QStringView(CutMarker), rows.join(u"、"_s));
}

TResult WriteDataSet(TDataSet &ds, const QList<TColumn> &columns, TFormat format, const QString &path, bool rows,
                     const std::vector<int> &order, const TOptions &options)
{
    for (const TColumn &c : columns)
        if (c.FieldIndex < 0 || c.FieldIndex >= ds.FieldCount())
            throw EZqError(u"导出的列 %1 没有对应的字段"_s.arg(c.Caption));
    TResult result;
    switch (format) {
    case TFormat::Text:
        writeDelimited(ds, columns, path, rows, '\t', false, order, options.Raw);
        break;
    case TFormat::Csv:
        writeDelimited(ds, columns, path, rows, ',', true, order, options.Raw);
        break;
    case TFormat::Html:
        writeHtml(ds, columns, path, rows, order);
        break;
    case TFormat::Excel:
        writeXlsx(ds, columns, path, rows, order, result);
        break;
    }
    result.Rows = rows && ds.Active() ? (order.empty() ? ds.RecordCount() : int(order.size())) : 0;
    return result;
}

TResult WriteTable(TDatabase &db, const QString &table, TFormat format, const QString &path, const TOptions &options)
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
    return WriteDataSet(ds, columns, format, path, true, {}, options);
}

} // namespace Export
