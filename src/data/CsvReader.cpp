/*
 * Loads a comma-separated text file into memory once and turns it into a single sheet of text
 * cells. The constructor reads all the bytes and rejects a file that cannot be read, is too large,
 * is empty or contains a NUL byte. It then decodes the bytes with Decode, which tries UTF-8 first
 * and GB18030 second. ReadSheet walks the decoded characters record by record, splits quoted and
 * unquoted fields, and hands each non-empty field to a TSheetBuilder. Every failure goes through
 * fail, which throws with the file path in front of the reason.
 */
#include "CsvReader.h"

#include "Errors.h"
#include "SheetBuilder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace {

// The offset of the first byte that is no part of well-formed UTF-8 (an
// overlong form, a surrogate or past U+10FFFF included); the size when all
// of it is.
qsizetype firstBadUtf8(QByteArrayView bytes)
{
    // Bytes are read as unsigned so that the lead-byte masks below work on values 0x80 to 0xFF
    // rather than on negative chars.
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        int more = 0;
        char32_t code = 0, least = 0;
        // An ASCII byte stands alone. A lead byte of the form 110xxxxx, 1110xxxx or 11110xxx
        // announces one, two or three continuation bytes. `least` is the smallest code point that
        // length may encode, so any shorter form counts as overlong.
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            more = 1, code = c & 0x1F, least = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2, code = c & 0x0F, least = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3, code = c & 0x07, least = 0x10000;
        } else {
            // A continuation byte (10xxxxxx) without a lead, or a 11111xxx byte, can start no
            // sequence.
            return i;
        }
        for (int k = 1; k <= more; ++k) {
            // A sequence cut off by the end of the data, or broken by a byte that is not a
            // continuation, is reported at its lead byte. Each continuation byte adds six bits:
            // for E4 B8 AD the code goes 0x4, then 0x138, then 0x4E2D.
            if (i + k >= n || (p[i + k] & 0xC0) != 0x80)
                return i;
            code = (code << 6) | (p[i + k] & 0x3F);
        }
        // C0 80 decodes to 0, which is below least 0x80, so it is rejected as overlong. ED A0 80
        // decodes to 0xD800, a surrogate, and is rejected too.
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return i;
        i += more + 1;
    }
    return n;
}

} // namespace

TCsvReader::TCsvReader(const QString &path)
    : m_path(path)
    , m_name(QFileInfo(path).completeBaseName())
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(file.errorString());
    // The size is checked before readAll, so an oversized file is never loaded. MaxBytes >> 20
    // gives the limit in megabytes.
    if (file.size() > MaxBytes)
        fail(u"文件超过 %1 MB, 过大."_s.arg(MaxBytes >> 20));
    const QByteArray bytes = file.readAll();
    // readAll can stop early on a read error, so the device error is checked after it as well.
    if (file.error() != QFileDevice::NoError)
        fail(file.errorString());
    if (bytes.isEmpty())
        fail(u"文件是空的."_s);
    // where a byte shows the file is no text: its line and its place
    const auto where = [&](qsizetype at) {
        const qsizetype lineStart = bytes.lastIndexOf('\n', at) + 1;
        return u"第 %1 行第 %2 字节 (文件第 %3 字节)"_s.arg(QByteArrayView(bytes).first(at).count('\n') + 1)
            .arg(at - lineStart + 1)
            .arg(at + 1);
    };
    // Any NUL byte makes the file count as binary before decoding is even tried.
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        fail(u"文件不是 Excel 工作簿, 也不是 CSV 文本文件: %1 是空字符."_s.arg(where(nul)));
    // When decoding fails, the position reported is the first byte that is not valid UTF-8, even
    // though GB18030 was also tried.
    if (!Decode(bytes, m_text))
        fail(u"文件不是 Excel 工作簿, 也不是 CSV 文本文件: %1 起的内容既不是 UTF-8 也不是 GB18030 编码的文本."_s.arg(
            where(firstBadUtf8(bytes))));
}

// Answers true with the UTF-8 text when the bytes after an optional EF BB BF mark decode without
// error. Otherwise it decodes again as GB18030 and answers whether that worked. It answers false
// when the GB18030 converter is unavailable.
bool TCsvReader::Decode(const QByteArray &bytes, QString &text)
{
    QByteArrayView view(bytes);
    if (view.startsWith("\xEF\xBB\xBF"))
        view = view.sliced(3);
    // With Stateless, an incomplete sequence at the end of the input is an error, so a truncated
    // last character makes UTF-8 fail.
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
    // Every error names the file with native separators, then a line break, then the reason.
    throw EZqError(u"无法读取文件 %1:\r\n%2"_s.arg(QDir::toNativeSeparators(m_path), reason));
}

QStringList TCsvReader::SheetNames() const
{
    return { m_name };
}

// Only index 0 exists. One pointer p moves over the decoded text: each pass of the outer loop
// reads one record, and each pass of the inner loop reads one field.
TSheetData TCsvReader::ReadSheet(int index, const std::function<bool(int, int)> &progress)
{
    if (index != 0)
        fail(u"工作表 %1 不存在."_s.arg(index + 1));
    // The builder reports its own errors through fail, so those errors carry the file path too.
    TSheetBuilder builder(progress, 0, [this](const QString &reason) { fail(reason); });
    const QChar *p = m_text.constData();
    const QChar *const end = p + m_text.size();
    int row = 1;
    QString field;
    while (p < end) {
        // The check comes before BeginRow, so exactly MaxRows records are accepted and one more
        // fails.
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
                    // Two quotes in a row are an escaped quote: one is kept and both are skipped.
                    // An unclosed quote runs to the end of the text and takes commas and line
                    // breaks with it.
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
            // Text after a closing quote joins the same field, so "ab"c reads as abc. The scan
            // stops at CR as well as LF, so both CRLF and a lone CR end the field.
            while (p < end && *p != u',' && *p != u'\n' && *p != u'\r')
                ++p;
            field.append(start, p - start);
            // The check comes before storing, so at most MaxColumns fields are kept and a row with
            // one more field fails.
            if (column >= TSheetBuilder::MaxColumns)
                fail(u"第 %1 行超过 %2 列."_s.arg(row).arg(TSheetBuilder::MaxColumns));
            // An empty field only advances the column and leaves its cell unset.
            if (!field.isEmpty())
                builder.SetCell(column, field);
            ++column;
            if (p < end && *p == u',') {
                ++p;
                continue;
            }
            break;
        }
        // CR, LF or CRLF ends a record. A final line break yields no extra row, because the outer
        // loop stops once p reaches end, but an empty line in the middle gives an empty row.
        if (p < end && *p == u'\r')
            ++p;
        if (p < end && *p == u'\n')
            ++p;
        builder.EndRow();
        ++row; // a record is one row, even when a quoted field spans lines
    }
    return builder.Finish();
}
