#include "WorkbookReader.h"

#include "CsvReader.h"
#include "Errors.h"
#include "XlsReader.h"
#include "XlsxReader.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

std::unique_ptr<TWorkbookReader> TWorkbookReader::Open(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EZqError(u"无法读取文件 %1:\r\n%2"_s.arg(QDir::toNativeSeparators(path), file.errorString()));
    const QByteArray head = file.read(8);
    file.close();
    // told by the first bytes: a zip container, an OLE compound file, else text
    if (head.startsWith("PK\x03\x04"))
        return std::make_unique<TXlsxReader>(path);
    if (head.startsWith("\xD0\xCF\x11\xE0"))
        return std::make_unique<TXlsReader>(path);
    return std::make_unique<TCsvReader>(path);
}

namespace Workbook {

QVariant ErrorCell(const QString &code)
{
    // shown as its text wherever a cell is shown (a preview, a title)
    static const bool converts
        = QMetaType::registerConverter<TCellError, QString>([](const TCellError &error) { return error.Code; });
    Q_UNUSED(converts);
    return QVariant::fromValue(TCellError { code });
}

bool IsErrorCell(const QVariant &cell)
{
    return cell.metaType() == QMetaType::fromType<TCellError>();
}

QString ErrorCode(const QVariant &cell)
{
    return IsErrorCell(cell) ? cell.value<TCellError>().Code : QString();
}

} // namespace Workbook
