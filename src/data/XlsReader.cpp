#include "XlsReader.h"

#include "DateUtils.h"
#include "Errors.h"
#include "SheetBuilder.h"

#include <QDir>
#include <QFile>
#include <QTime>
#include <cstring>
#include <freexl.h>

using namespace Qt::StringLiterals;

namespace {

QString reasonOf(int status)
{
    switch (status) {
    case FREEXL_INSUFFICIENT_MEMORY:
        return u"内存不足."_s;
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
        return u"文件中没有 Excel 工作簿."_s;
    case FREEXL_CRAFTED_FILE:
        return u"文件已严重损坏, 可能是恶意构造的."_s;
    case FREEXL_UNSUPPORTED_CHARSET:
    case FREEXL_INVALID_CHARACTER:
        return u"文件中的文字编码无法识别."_s;
    default:
        return u"文件已损坏或不完整, 不是可以读取的 Excel 工作簿 (错误 %1)."_s.arg(status);
    }
}

// FreeXL gives dates as "YYYY-MM-DD", date-times as "YYYY-MM-DD HH:MM:SS"
// and times as "HH:MM:SS".
QVariant dateValue(const char *text)
{
    ZqDate::Packed packed;
    if (!ZqDate::ParsePacked(text, std::strlen(text), packed))
        return QString::fromUtf8(text);
    return ZqDate::PackedDate(packed);
}

QVariant dateTimeValue(const char *text)
{
    ZqDate::Packed packed;
    if (!ZqDate::ParsePacked(text, std::strlen(text), packed))
        return QString::fromUtf8(text);
    return ZqDate::Unpack(packed);
}

QVariant timeValue(const char *text)
{
    const QTime t = QTime::fromString(QString::fromLatin1(text), u"HH:mm:ss"_s);
    if (!t.isValid())
        return QString::fromUtf8(text);
    return t.msecsSinceStartOfDay() / double(ZqDate::MsecsPerDay);
}

} // namespace

TXlsReader::TXlsReader(const QString &path)
    : m_path(path)
{
    const int status = freexl_open(QFile::encodeName(path).constData(), &m_handle);
    if (status != FREEXL_OK) {
        if (m_handle)
            freexl_close(m_handle);
        m_handle = nullptr;
        fail(reasonOf(status));
    }
    unsigned int password = 0;
    if (freexl_get_info(m_handle, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK && password == FREEXL_BIFF_OBFUSCATED)
        fail(u"工作簿受密码保护, 请先在 Excel 中取消密码再导入."_s);
    unsigned int count = 0;
    if (freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK || count == 0)
        fail(u"工作簿中没有工作表."_s);
    for (unsigned short i = 0; i < count; ++i) {
        const char *name = nullptr;
        if (freexl_get_worksheet_name(m_handle, i, &name) != FREEXL_OK || !name)
            fail(reasonOf(FREEXL_BIFF_ILLEGAL_SHEET_INDEX));
        m_names.append(QString::fromUtf8(name));
    }
}

TXlsReader::~TXlsReader()
{
    if (m_handle)
        freexl_close(m_handle);
}

void TXlsReader::fail(const QString &reason) const
{
    throw EZqError(u"无法读取文件 %1:\r\n%2"_s.arg(QDir::toNativeSeparators(m_path), reason));
}

QStringList TXlsReader::SheetNames() const
{
    return m_names;
}

TSheetData TXlsReader::ReadSheet(int index, const std::function<bool(int, int)> &progress)
{
    if (index < 0 || index >= m_names.size())
        fail(u"工作表 %1 不存在."_s.arg(index + 1));
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(m_handle, unsigned(index)) != FREEXL_OK
        || freexl_worksheet_dimensions(m_handle, &rows, &columns) != FREEXL_OK)
        fail(reasonOf(FREEXL_BIFF_ILLEGAL_SHEET_INDEX));
    if (rows > unsigned(TSheetBuilder::MaxRows))
        rows = TSheetBuilder::MaxRows;
    TSheetBuilder builder(progress, int(rows));
    for (unsigned int r = 0; r < rows; ++r) {
        builder.BeginRow(int(r) + 1);
        for (unsigned short c = 0; c < columns && !builder.Ignores(c); ++c) {
            FreeXL_CellValue cell;
            const int status = freexl_get_cell_value(m_handle, r, c, &cell);
            if (status != FREEXL_OK)
                fail(u"工作表 \"%1\" 的第 %2 行无法读取: %3"_s.arg(m_names[index]).arg(r + 1).arg(reasonOf(status)));
            switch (cell.type) {
            case FREEXL_CELL_INT:
                builder.SetCell(c, double(cell.value.int_value));
                break;
            case FREEXL_CELL_DOUBLE:
                builder.SetCell(c, cell.value.double_value);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                builder.SetCell(c, QString::fromUtf8(cell.value.text_value));
                break;
            case FREEXL_CELL_DATE:
                builder.SetCell(c, dateValue(cell.value.text_value));
                break;
            case FREEXL_CELL_DATETIME:
                builder.SetCell(c, dateTimeValue(cell.value.text_value));
                break;
            case FREEXL_CELL_TIME:
                builder.SetCell(c, timeValue(cell.value.text_value));
                break;
            default:
                break;
            }
        }
        builder.EndRow();
    }
    return builder.Finish();
}
