#include "CsvReader.h"

#include "Errors.h"
#include "SheetBuilder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

TCsvReader::TCsvReader(const QString &path)
    : m_path(path)
    , m_name(QFileInfo(path).completeBaseName())
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(file.errorString());
    if (file.size() > MaxBytes)
        fail(u"文件超过 %1 MB, 过大."_s.arg(MaxBytes >> 20));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        fail(file.errorString());
    if (bytes.isEmpty())
        fail(u"文件是空的."_s);
    if (bytes.contains('\0') || !Decode(bytes, m_text))
        fail(u"文件不是 Excel 工作簿, 也不是 CSV 文本文件."_s);
}

bool TCsvReader::Decode(const QByteArray &bytes, QString &text)
{
    QByteArrayView view(bytes);
    if (view.startsWith("\xEF\xBB\xBF"))
        view = view.sliced(3);
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    text = utf8.decode(view);
    if (!utf8.hasError())
        return true;
    QStringDecoder gb18030("GB18030", QStringConverter::Flag::Stateless);
    if (!gb18030.isValid())
        return false;
    text = gb18030.decode(bytes);
    return !gb18030.hasError();
}

void TCsvReader::fail(const QString &reason) const
{
    throw EZqError(u"无法读取文件 %1:\r\n%2"_s.arg(QDir::toNativeSeparators(m_path), reason));
}

QStringList TCsvReader::SheetNames() const
{
    return { m_name };
}

TSheetData TCsvReader::ReadSheet(int index, const std::function<bool(int, int)> &progress)
{
    if (index != 0)
        fail(u"工作表 %1 不存在."_s.arg(index + 1));
    TSheetBuilder builder(progress, 0, [this](const QString &reason) { fail(reason); });
    const QChar *p = m_text.constData();
    const QChar *const end = p + m_text.size();
    int row = 1;
    QString field;
    while (p < end) {
        if (row > TSheetBuilder::MaxRows)
            fail(u"文件超过 %1 行."_s.arg(TSheetBuilder::MaxRows));
        builder.BeginRow(row);
        int column = 0;
        for (;;) {
            field.clear();
            if (p < end && *p == u'"') {
                ++p;
                for (;;) {
                    const QChar *start = p;
                    while (p < end && *p != u'"')
                        ++p;
                    field.append(start, p - start);
                    if (p + 1 < end && p[1] == u'"') {
                        field.append(u'"');
                        p += 2;
                        continue;
                    }
                    if (p < end)
                        ++p; // the closing quote
                    break;
                }
            }
            // an unquoted field, or what follows a closing quote, up to the next separator
            const QChar *start = p;
            while (p < end && *p != u',' && *p != u'\n' && *p != u'\r')
                ++p;
            field.append(start, p - start);
            if (column >= TSheetBuilder::MaxColumns)
                fail(u"第 %1 行超过 %2 列."_s.arg(row).arg(TSheetBuilder::MaxColumns));
            if (!field.isEmpty())
                builder.SetCell(column, field);
            ++column;
            if (p < end && *p == u',') {
                ++p;
                continue;
            }
            break;
        }
        if (p < end && *p == u'\r')
            ++p;
        if (p < end && *p == u'\n')
            ++p;
        builder.EndRow();
        ++row; // a record is one row, even when a quoted field spans lines
    }
    return builder.Finish();
}
