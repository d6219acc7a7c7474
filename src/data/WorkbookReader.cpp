#include "WorkbookReader.h"

#include "Errors.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace {

// Comma-separated values (RFC 4180): one sheet named after the file, every
// cell a text.
class TCsvReader : public TWorkbookReader
{
public:
    TCsvReader(const QString &name, QString text)
        : m_name(name)
        , m_text(std::move(text))
    { }

    QStringList SheetNames() const override { return { m_name }; }

    TSheetData ReadSheet(int index, const std::function<bool(int done, int total)> &progress) override
    {
        if (index != 0)
            throw EZqError(u"没有第%1个表."_s.arg(index + 1));
        TSheetData sheet;
        std::vector<QVariant> row;
        QString cell;
        bool quoted = false, cellStarted = false, any = false;
        int line = 1, rowLine = 1;
        const auto endCell = [&] {
            row.push_back(cell.isEmpty() ? QVariant() : QVariant(cell));
            cell.clear();
            cellStarted = false;
        };
        const auto endRow = [&] {
            endCell();
            if (!any) {
                for (const QVariant &v : row)
                    sheet.Titles << v.toString().trimmed();
                any = true;
            } else {
                while (!row.empty() && !row.back().isValid())
                    row.pop_back();
                if (row.size() > std::size_t(sheet.Titles.size()))
                    row.resize(std::size_t(sheet.Titles.size()));
                sheet.Rows.push_back(std::move(row));
                sheet.RowNumbers.push_back(rowLine);
                if (progress && sheet.Rows.size() % 1000 == 0 && !progress(int(sheet.Rows.size()), 0))
                    throw EZqError(u"已取消"_s);
            }
            row = {};
            rowLine = line;
        };
        const qsizetype n = m_text.size();
        for (qsizetype i = 0; i < n; ++i) {
            const QChar c = m_text[i];
            if (quoted) {
                if (c == u'"') {
                    if (i + 1 < n && m_text[i + 1] == u'"') {
                        cell += u'"';
                        ++i;
                    } else {
                        quoted = false;
                    }
                } else {
                    cell += c;
                }
            } else if (c == u'"' && !cellStarted) {
                quoted = true;
                cellStarted = true;
            } else if (c == u',') {
                endCell();
            } else if (c == u'\r' || c == u'\n') {
                if (c == u'\r' && i + 1 < n && m_text[i + 1] == u'\n')
                    ++i;
                ++line;
                endRow();
            } else {
                cell += c;
                cellStarted = true;
            }
        }
        if (cellStarted || !cell.isEmpty() || !row.empty())
            endRow();
        return sheet;
    }

private:
    QString m_name;
    QString m_text;
};

} // namespace

std::unique_ptr<TWorkbookReader> TWorkbookReader::Open(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EZqError(u"无法打开文件%1: %2"_s.arg(path, file.errorString()));
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("PK\x03\x04") || bytes.startsWith("\xD0\xCF\x11\xE0"))
        throw EZqError(u"无法读取文件%1: 只能读取 CSV 文件."_s.arg(path));
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        QStringDecoder gb("GB18030");
        text = gb.decode(bytes);
    }
    return std::make_unique<TCsvReader>(QFileInfo(path).completeBaseName(), std::move(text));
}
