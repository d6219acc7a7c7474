/*
 * Reads an .xlsx workbook straight from its zip container with minizip. The constructor indexes
 * every entry by a normalised part name, then follows the package and workbook relationships to
 * the workbook, styles, shared strings and worksheet parts. The first ReadSheet loads the cell
 * styles' number-format kinds and the shared strings, and each ReadSheet streams one worksheet
 * through withPart. withPart unpacks the entry into a size-capped device and turns parser failures
 * into messages. UTF-8 parts use TXmlScanner and UTF-16 ones QXmlStreamReader, and both paths end
 * in storeCell, which converts each cell by its type into the TSheetBuilder; each breach of the
 * limits throws through fail.
 */
#include "XlsxReader.h"

#include "DateUtils.h"
#include "Errors.h"
#include "XmlScanner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QXmlStreamReader>
#include <algorithm>
#include <climits>
#include <minizip/unzip.h>

using namespace Qt::StringLiterals;

namespace {

// Enough for any workbook a person makes; a container listing more is refused
// before its directory fills the memory.
constexpr int MaxEntries = 100000;

// Set by SetLimitsForTest and shared by every reader; each constructor copies it, or Limits when
// unset, so a change reaches only readers built afterwards.
std::optional<TXlsxReader::TLimits> testLimits;

// One part of the zip container as a device for the stream parser. Counts
// what it unpacks and stops at the ceiling, whatever the part declared.
class TZipPartDevice : public QIODevice
{
public:
    // Reads the zip entry currently open; that entry must stay open for the device's whole use,
    // which withPart's closer ensures.
    TZipPartDevice(unzFile zip, qint64 ceiling)
        : m_zip(zip)
        , m_ceiling(ceiling)
    { }
    bool TooLarge() const { return m_tooLarge; }
    bool Broken() const { return m_broken; }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // After one failure every later read fails too, so the parser cannot resume past the point
        // where the part went bad.
        if (m_tooLarge || m_broken)
            return -1;
        // The request is clamped to INT_MAX because minizip takes an unsigned count and returns an
        // int.
        const int n = unzReadCurrentFile(m_zip, data, unsigned(std::min<qint64>(maxSize, INT_MAX)));
        if (n < 0) {
            m_broken = true;
            return -1;
        }
        m_read += n;
        // The count is of bytes actually unpacked, so an entry whose directory size understates it
        // still stops here; the read that crosses the ceiling is not handed on.
        if (m_read > m_ceiling) {
            m_tooLarge = true;
            return -1;
        }
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    unzFile m_zip;
    qint64 m_ceiling;
    qint64 m_read = 0;
    bool m_tooLarge = false;
    bool m_broken = false;
};

// "/XL\Sheet1.xml" and "xl/sheet1.xml" both give "xl/sheet1.xml", the key m_entries uses.
QString partKey(QString name)
{
    name.replace(u'\\', u'/');
    while (name.startsWith(u'/'))
        name.remove(0, 1);
    return name.toLower();
}

// A relationship's target as a part name: relative to the folder of the part
// that holds the relationship, or from the root when it starts with "/".
QString resolveTarget(const QString &sourcePart, QString target)
{
    // From "xl/workbook.xml", "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml" and
    // "/xl/styles.xml" gives "xl/styles.xml"; from the package root, an empty source, the target
    // stands as it is.
    target.replace(u'\\', u'/');
    QString path;
    if (target.startsWith(u'/')) {
        path = target;
    } else {
        const qsizetype slash = sourcePart.lastIndexOf(u'/');
        path = (slash < 0 ? QString() : sourcePart.left(slash + 1)) + target;
    }
    QStringList kept;
    for (const QString &segment : path.split(u'/', Qt::SkipEmptyParts)) {
        if (segment == u".")
            continue;
        // A ".." drops the folder before it and is ignored at the root, so "../../a.xml" from
        // "xl/b.xml" gives "a.xml".
        if (segment == u"..") {
            if (!kept.isEmpty())
                kept.removeLast();
            continue;
        }
        kept.append(segment);
    }
    return kept.join(u'/');
}

// The relationships of a part live beside it: "xl/workbook.xml" has
// "xl/_rels/workbook.xml.rels".
QString relationsOf(const QString &part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    // For the package root, an empty part, there is no slash and the result is "_rels/.rels".
    return part.left(slash + 1) + u"_rels/"_s + part.mid(slash + 1) + u".rels"_s;
}

// Texts may carry characters XML cannot hold written as "_xHHHH_" (a
// carriage return as "_x000D_", an underscore before such a pattern as
// "_x005F_").
void decodeEscapes(QString &text)
{
    // Most texts hold no "_x" and return without a copy.
    if (!text.contains(u"_x"))
        return;
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A pattern needs an underscore, x, four characters and an underscore at i + 6; non-hex
        // characters stay literal. "_x005F_x000D_" decodes its first pattern to "_" and resumes at
        // "x000D_", which lacks its opening underscore, so the result is "_x000D_".
        if (text.at(i) == u'_' && i + 6 < n && text.at(i + 1) == u'x' && text.at(i + 6) == u'_') {
            bool ok = false;
            const ushort code = QStringView(text).mid(i + 2, 4).toUShort(&ok, 16);
            if (ok) {
                out.append(QChar(code));
                i += 6;
                continue;
            }
        }
        out.append(text.at(i));
    }
    text = std::move(out);
}

// Text of a shared or inline string: its own text, or the text of its runs
// joined; the phonetic guides are no part of the value.
// Stops gathering past maxChars; the caller refuses such a text.
QString readRichText(QXmlStreamReader &xml, qint64 maxChars)
{
    // Called just after the opening <si> or <is>; depth counts other elements opened, so the loop
    // ends at that element's own end tag. <si><r><t>ab</t></r><r><t>c</t></r></si> gives "abc".
    // The text can pass maxChars by at most one <t>.
    QString text;
    int depth = 0;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = xml.name();
            if (name == u"t" && text.size() <= maxChars)
                text += xml.readElementText();
            else if (name == u"t")
                xml.skipCurrentElement();
            else if (name == u"rPh" || name == u"phoneticPr")
                xml.skipCurrentElement();
            else
                ++depth;
        } else if (token == QXmlStreamReader::EndElement) {
            if (depth-- == 0)
                break;
        }
    }
    decodeEscapes(text);
    return text;
}

// The same for the sheet scanner.
QString readRichTextFast(TXmlScanner &xml, qint64 maxChars)
{
    // Unlike readRichText it also ends at the end of the document.
    QString text;
    int depth = 0;
    for (;;) {
        const TXmlScanner::Token token = xml.Next();
        if (token == TXmlScanner::Token::StartElement) {
            const QByteArrayView name = xml.Name();
            if (name == "t" && text.size() <= maxChars)
                text += xml.ReadElementText();
            else if (name == "t")
                xml.SkipElement();
            else if (name == "rPh" || name == "phoneticPr")
                xml.SkipElement();
            else
                ++depth;
        } else if (token == TXmlScanner::Token::EndElement) {
            if (depth-- == 0)
                break;
        } else if (token == TXmlScanner::Token::EndDocument) {
            break;
        }
    }
    decodeEscapes(text);
    return text;
}

// A cell reference such as "AB12": the 0-based column and the 1-based row;
// false when it is none.
bool parseReference(QStringView ref, int &column, int &row)
{
    // Letters count in base 26 from A = 1, digits in base 10, each checked against the limits as
    // it grows: "AB12" gives 1 * 26 + 2 = 28, so column 27, row 12. Only ASCII counts; no letters,
    // no digits, row 0 or trailing characters are refused.
    qsizetype i = 0;
    qint64 c = 0;
    while (i < ref.size() && ref.at(i).isLetter() && ref.at(i).unicode() < 128) {
        c = c * 26 + (ref.at(i).toUpper().unicode() - u'A' + 1);
        if (c > TSheetBuilder::MaxColumns)
            return false;
        ++i;
    }
    qint64 r = 0;
    const qsizetype digits = i;
    while (i < ref.size() && ref.at(i).isDigit() && ref.at(i).unicode() < 128) {
        r = r * 10 + (ref.at(i).unicode() - u'0');
        if (r > TSheetBuilder::MaxRows)
            return false;
        ++i;
    }
    if (i != ref.size() || c == 0 || i == digits || r == 0)
        return false;
    column = int(c - 1);
    row = int(r);
    return true;
}

// The inverse of parseReference: column 27 gives c = 28, so "B", then c = 1, so "A", and with row
// 12 "AB12".
QString cellName(int column, int row)
{
    QString letters;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row);
}

// The value of a cell of type "d": an ISO 8601 date or date and time.
QVariant isoDate(const QString &text)
{
    // A trailing Z is dropped; ten characters or fewer, the length of YYYY-MM-DD, give a date
    // only, longer ones a date and time. Text that does not parse returns as it came, untrimmed.
    QString t = text.trimmed();
    if (t.endsWith(u'Z'))
        t.chop(1);
    const QByteArray utf8 = t.toUtf8();
    ZqDate::Packed packed;
    if (!ZqDate::ParsePacked(utf8.constData(), std::size_t(utf8.size()), packed))
        return text;
    if (t.size() <= 10)
        return ZqDate::PackedDate(packed);
    return ZqDate::Unpack(packed);
}

} // namespace

// An absent or unknown t attribute counts as a number.
TXlsxReader::TCellType TXlsxReader::typeOf(QStringView type)
{
    if (type == u"s")
        return TCellType::Shared;
    if (type == u"str")
        return TCellType::Text;
    if (type == u"e")
        return TCellType::Error;
    if (type == u"inlineStr")
        return TCellType::Inline;
    if (type == u"b")
        return TCellType::Bool;
    if (type == u"d")
        return TCellType::Date;
    return TCellType::Number;
}

TXlsxReader::TXlsxReader(const QString &path)
    : m_path(path)
{
    // The limits are fixed first because indexEntries and every later read check against them.
    m_limits = testLimits.value_or(Limits);
    m_zip = unzOpen64(QFile::encodeName(path).constData());
    // A null handle throws at once, so a constructed reader always holds an open zip.
    if (!m_zip)
        fail(u"文件已损坏或不完整, 不是可以读取的 Excel 工作簿."_s);
    indexEntries();
    readWorkbook();
}

TXlsxReader::~TXlsxReader()
{
    if (m_zip)
        unzClose(static_cast<unzFile>(m_zip));
}

void TXlsxReader::fail(const QString &reason) const
{
    throw EZqError(u"无法读取文件 %1:\r\n%2"_s.arg(QDir::toNativeSeparators(m_path), reason));
}

// Walks the zip directory once, keeping each part's position so withPart can jump to it, with its
// size, method and flags.
void TXlsxReader::indexEntries()
{
    unzFile zip = static_cast<unzFile>(m_zip);
    int status = unzGoToFirstFile(zip);
    while (status == UNZ_OK) {
        // Checked before each entry, so at most MaxEntries are kept.
        if (m_entries.size() >= MaxEntries)
            fail(u"工作簿中的部件过多."_s);
        unz_file_info64 info {};
        char name[1024];
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
            fail(u"文件已损坏或不完整."_s);
        unz64_file_pos pos {};
        unzGetFilePos64(zip, &pos);
        TEntry entry;
        entry.posInDir = pos.pos_in_zip_directory;
        entry.numFile = pos.num_of_file;
        entry.size = info.uncompressed_size;
        entry.method = info.compression_method;
        entry.flag = info.flag;
        // A name filling the 1024-byte buffer ends where the buffer ends; strnlen stops there even
        // without a NUL.
        const QString partName = QString::fromUtf8(name, qsizetype(strnlen(name, sizeof name)));
        const QString key = partKey(partName);
        // part names ignore case; two entries of one name leave it open which
        // one the workbook means, and other programs may well read the other
        if (m_entries.contains(key))
            fail(
                u"工作簿中有两个名为 %1 的部件, 无法确定该读哪一个; 文件可能被改动过, 请在 Excel 中另存后再导入."_s.arg(
                    partName.left(200)));
        m_entries.insert(key, entry);
        status = unzGoToNextFile(zip);
    }
    // The walk must end at the list's end; any other status means a broken directory.
    if (status != UNZ_END_OF_LIST_OF_FILE)
        fail(u"文件已损坏或不完整."_s);
}

const TXlsxReader::TEntry *TXlsxReader::find(const QString &part) const
{
    // The pointer stays valid while m_entries is unchanged; here only indexEntries inserts.
    const auto it = m_entries.constFind(partKey(part));
    return it == m_entries.constEnd() ? nullptr : &it.value();
}

void TXlsxReader::SetLimitsForTest(const std::optional<TLimits> &limits)
{
    // std::nullopt restores Limits for readers built afterwards.
    testLimits = limits;
}

void TXlsxReader::withPart(const QString &part, const QString &what, qint64 ceiling,
                           const std::function<void(QIODevice &)> &body)
{
    // Checked before unpacking: present, not encrypted (flag bit 0), stored or deflated, and
    // declaring no more than ceiling bytes.
    const TEntry *entry = find(part);
    if (!entry)
        fail(u"工作簿缺少 %1."_s.arg(part));
    if (entry->flag & 1)
        fail(u"工作簿受密码保护, 请先在 Excel 中取消密码再导入."_s);
    if (entry->method != 0 && entry->method != Z_DEFLATED)
        fail(u"%1 使用了无法识别的压缩方式."_s.arg(what));
    const auto tooLarge = [&] {
        fail(u"%1 解压后超过 %2, 过大; 文件可能是恶意构造的."_s.arg(
            what, ceiling >= (1 << 20) ? u"%1 MB"_s.arg(ceiling >> 20) : u"%1 字节"_s.arg(ceiling)));
    };
    if (entry->size > quint64(ceiling))
        tooLarge();
    unzFile zip = static_cast<unzFile>(m_zip);
    unz64_file_pos pos { entry->posInDir, entry->numFile };
    if (unzGoToFilePos64(zip, &pos) != UNZ_OK || unzOpenCurrentFile(zip) != UNZ_OK)
        fail(u"文件已损坏或不完整."_s);
    // Closes the current entry on every way out, including a fail that throws from body.
    struct TCloser
    {
        unzFile zip;
        ~TCloser() { unzCloseCurrentFile(zip); }
    } closer { zip };
    TZipPartDevice device(zip, ceiling);
    device.open(QIODevice::ReadOnly);
    // what the device saw tells more than the parser's complaint about it
    const auto checkDevice = [&] {
        if (device.TooLarge())
            tooLarge();
        if (device.Broken())
            fail(u"文件已损坏或不完整 (%1 无法解压)."_s.arg(what));
    };
    try {
        body(device);
    } catch (const TXmlScanner::EBadXml &e) {
        // A ceiling or inflate failure looks to the parser like a short or broken document, so the
        // device's state is checked and reported first.
        checkDevice();
        // the part ended before its XML did: cut short, or larger than it says
        if (e.premature)
            fail(u"文件已损坏或不完整 (%1 不完整)."_s.arg(what));
        fail(u"%1 的内容有误 (XML 第 %2 行第 %3 列: %4)."_s.arg(what).arg(e.line).arg(e.column).arg(e.reason));
    }
    // Checked again after a body that ended without complaint, since a parser may stop quietly at
    // a failed read.
    checkDevice();
}

void TXlsxReader::parse(const QString &part, const QString &what, qint64 ceiling,
                        const std::function<void(QXmlStreamReader &)> &body)
{
    withPart(part, what, ceiling, [&](QIODevice &device) {
        QXmlStreamReader xml(&device);
        body(xml);
        // The stream reader records errors instead of throwing; they become EBadXml so withPart
        // reports both parsers alike.
        if (xml.hasError())
            throw TXmlScanner::ErrorOf(xml);
    });
}

QHash<QString, TXlsxReader::TRelation> TXlsxReader::readRelations(const QString &part)
{
    QHash<QString, TRelation> relations;
    const QString relsPart = relationsOf(part);
    // A part without relationships gives an empty hash, not an error.
    if (!has(relsPart))
        return relations;
    parse(relsPart, relsPart, m_limits.OtherPart, [&](QXmlStreamReader &xml) {
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"Relationship")
                continue;
            const QXmlStreamAttributes a = xml.attributes();
            if (a.value("TargetMode"_L1).compare(u"External", Qt::CaseInsensitive) == 0)
                continue;
            const QStringView type = a.value("Type"_L1);
            TRelation relation;
            // Only the type's last segment is kept, so ".../relationships/worksheet" becomes
            // "worksheet"; an Id given twice keeps the later one.
            relation.type = type.mid(type.lastIndexOf(u'/') + 1).toString();
            relation.target = resolveTarget(part, a.value("Target"_L1).toString());
            relations.insert(a.value("Id"_L1).toString(), relation);
        }
    });
    return relations;
}

void TXlsxReader::readWorkbook()
{
    QString workbookPart;
    // The package relationships name the workbook part; without one, xl/workbook.xml is tried.
    for (const TRelation &r : readRelations(QString()))
        if (r.type == u"officeDocument")
            workbookPart = r.target;
    if (workbookPart.isEmpty() && has(u"xl/workbook.xml"_s))
        workbookPart = u"xl/workbook.xml"_s;
    if (workbookPart.isEmpty() || !has(workbookPart))
        fail(u"文件不是 Excel 工作簿."_s);

    const QHash<QString, TRelation> relations = readRelations(workbookPart);
    for (const TRelation &r : relations) {
        if (r.type == u"styles")
            m_stylesPart = r.target;
        else if (r.type == u"sharedStrings")
            m_stringsPart = r.target;
    }

    parse(workbookPart, u"工作簿目录"_s, m_limits.OtherPart, [&](QXmlStreamReader &xml) {
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            const QStringView name = xml.name();
            if (name == u"workbookPr") {
                const QXmlStreamAttributes a = xml.attributes();
                const QStringView v = a.value("date1904"_L1);
                // m_date1904 is passed to FromSerial for every number cell.
                m_date1904 = v == u"1" || v.compare(u"true", Qt::CaseInsensitive) == 0;
            } else if (name == u"sheet") {
                const QXmlStreamAttributes attributes = xml.attributes();
                QString id;
                // The relationship id is the attribute named id in any namespace; an unnamespaced
                // id is not taken.
                for (const QXmlStreamAttribute &a : attributes)
                    if (a.name() == u"id" && !a.namespaceUri().isEmpty())
                        id = a.value().toString();
                const auto it = relations.constFind(id);
                // chart and dialog sheets hold no rows to import
                if (it == relations.constEnd() || it->type != u"worksheet")
                    continue;
                // Sheets keep the workbook's order, so positions here are the indices of
                // SheetNames and ReadSheet; chart and dialog sheets leave no gaps.
                m_sheets.push_back(TSheet { attributes.value("name"_L1).toString(), it->target });
            }
        }
    });
    if (m_sheets.empty())
        fail(u"工作簿中没有工作表."_s);
}

// Each xf inside cellXfs is a cell style in order, so style index 2 is the third xf; its kind
// comes from a custom numFmt of that id, which wins, else from the built-in id.
void TXlsxReader::readStyles(const QString &part)
{
    QHash<int, ZqCellFormat::Kind> customKinds;
    std::vector<int> formatIds;
    parse(part, u"样式表"_s, m_limits.OtherPart, [&](QXmlStreamReader &xml) {
        bool inCellXfs = false;
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            // The end of cellXfs is caught before the start-element filter, so xf elements of
            // other lists are not taken.
            if (token == QXmlStreamReader::EndElement && xml.name() == u"cellXfs")
                inCellXfs = false;
            if (token != QXmlStreamReader::StartElement)
                continue;
            const QStringView name = xml.name();
            if (name == u"cellXfs") {
                inCellXfs = true;
            } else if (name == u"numFmt") {
                const QXmlStreamAttributes a = xml.attributes();
                customKinds.insert(a.value("numFmtId"_L1).toInt(), ZqCellFormat::OfCode(a.value("formatCode"_L1)));
            } else if (name == u"xf" && inCellXfs) {
                formatIds.push_back(xml.attributes().value("numFmtId"_L1).toInt());
                xml.skipCurrentElement();
            }
        }
    });
    m_styleKinds.reserve(formatIds.size());
    for (int id : formatIds) {
        const auto custom = customKinds.constFind(id);
        m_styleKinds.push_back(custom != customKinds.constEnd() ? *custom : ZqCellFormat::OfBuiltIn(id));
    }
}

void TXlsxReader::readSharedStrings(const QString &part)
{
    const QString what = u"共享文本表"_s;
    withPart(part, what, m_limits.SharedStringsPart, [&](QIODevice &device) {
        const QByteArray head = device.peek(2);
        // peek leaves the bytes in the device, so the parser still sees the byte-order mark.
        if (head == "\xFF\xFE" || head == "\xFE\xFF") { // UTF-16, which only the general parser reads
            QXmlStreamReader xml(&device);
            while (!xml.atEnd())
                if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"si")
                    addSharedString(readRichText(xml, m_limits.TextChars));
            if (xml.hasError())
                throw TXmlScanner::ErrorOf(xml);
            return;
        }
        TXmlScanner xml([&device](char *data, qint64 size) { return device.read(data, size); });
        xml.SetMaxTokenBytes(m_limits.TokenBytes);
        for (;;) {
            const TXmlScanner::Token token = xml.Next();
            if (token == TXmlScanner::Token::EndDocument)
                break;
            if (token != TXmlScanner::Token::StartElement)
                continue;
            const QByteArrayView name = xml.Name();
            if (name == "sst") {
                // a hint only, and bounded: the count may lie
                const qint64 count = xml.Attribute("uniqueCount").toLongLong();
                m_strings.reserve(
                    std::size_t(std::clamp<qint64>(count, 0, std::min<qint64>(m_limits.SharedCount, 1000000))));
            } else if (name == "si") {
                addSharedString(readRichTextFast(xml, m_limits.TextChars));
            }
        }
    });
}

void TXlsxReader::addSharedString(QString text)
{
    // Strings are numbered by their order in the part, which "s" cells refer to; each is checked
    // against the count, its own length, then the running total, in that order.
    const qint64 index = qint64(m_strings.size());
    if (index >= m_limits.SharedCount)
        fail(u"共享文本表中的文本超过 %1 条, 过多; 文件可能是恶意构造的."_s.arg(m_limits.SharedCount));
    checkText(text, u"共享文本表第 %1 条"_s.arg(index + 1));
    m_sharedChars += text.size();
    if (m_sharedChars > m_limits.SharedChars)
        fail(u"共享文本表的文本合计超过 %1 个字符 (到第 %2 条), 过大; 文件可能是恶意构造的."_s.arg(m_limits.SharedChars)
                 .arg(index + 1));
    m_strings.push_back(std::move(text));
}

void TXlsxReader::checkText(const QString &text, const QString &where) const
{
    if (text.size() > m_limits.TextChars)
        fail(u"%1 的文本超过 %2 个字符, 过长."_s.arg(where).arg(m_limits.TextChars));
}

QStringList TXlsxReader::SheetNames() const
{
    QStringList names;
    for (const TSheet &sheet : m_sheets)
        names.append(sheet.name);
    return names;
}

TSheetData TXlsxReader::ReadSheet(int index, const std::function<bool(int, int)> &progress)
{
    if (index < 0 || std::size_t(index) >= m_sheets.size())
        fail(u"工作表 %1 不存在."_s.arg(index + 1));
    // Styles and shared strings are read on the first ReadSheet and serve every sheet; the flag is
    // set only after both reads return.
    if (!m_sharedRead) {
        if (!m_stylesPart.isEmpty() && has(m_stylesPart))
            readStyles(m_stylesPart);
        if (!m_stringsPart.isEmpty() && has(m_stringsPart))
            readSharedStrings(m_stringsPart);
        m_sharedRead = true;
    }
    const TSheet &sheet = m_sheets[std::size_t(index)];
    // Made inside the parse, at sheetData or the first row, so it can take the row count from a
    // dimension element read before.
    std::optional<TSheetBuilder> builder;
    withPart(sheet.part, u"工作表 \"%1\""_s.arg(sheet.name), m_limits.SheetPart, [&](QIODevice &device) {
        const QByteArray head = device.peek(2);
        if (head == "\xFF\xFE" || head == "\xFE\xFF") { // UTF-16, which only the general parser reads
            QXmlStreamReader xml(&device);
            readSheetXml(xml, sheet, builder, progress);
            if (xml.hasError())
                throw TXmlScanner::ErrorOf(xml);
            return;
        }
        TXmlScanner xml([&device](char *data, qint64 size) { return device.read(data, size); });
        xml.SetMaxTokenBytes(m_limits.TokenBytes);
        readSheetFast(xml, sheet, builder, progress);
    });
    // A sheet without sheetData or rows still yields an empty result.
    if (!builder)
        builder.emplace(progress, 0, [this](const QString &reason) { fail(reason); });
    return builder->Finish();
}

void TXlsxReader::readSheetXml(QXmlStreamReader &xml, const TSheet &sheet, std::optional<TSheetBuilder> &builder,
                               const std::function<bool(int, int)> &progress)
{
    int total = 0;
    int row = 0;
    int column = 0;
    bool inRow = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::DTD) {
            // A document type declaration stops the parse; ReadSheet then finds the error and
            // throws.
            xml.raiseError(u"不允许文档类型声明 (DTD)"_s);
            break;
        }
        if (token == QXmlStreamReader::EndElement) {
            if (inRow && xml.name() == u"row") {
                builder->EndRow();
                inRow = false;
            }
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = xml.name();
        if (name == u"c") {
            // Cells outside a row are skipped whole; inRow is set only once the builder exists.
            if (inRow)
                readCell(xml, sheet, *builder, row, column);
            else
                xml.skipCurrentElement();
        } else if (name == u"row") {
            if (!builder)
                builder.emplace(progress, total, [this](const QString &reason) { fail(reason); });
            const QXmlStreamAttributes a = xml.attributes();
            const QStringView r = a.value("r"_L1);
            // A row without r follows the previous one, so such rows from the start count 1, 2, 3.
            if (r.isEmpty()) {
                ++row;
            } else {
                bool ok = false;
                row = r.toInt(&ok);
                if (!ok || row < 1 || row > TSheetBuilder::MaxRows)
                    fail(u"工作表 \"%1\" 的行号 %2 无效."_s.arg(sheet.name, r.left(20)));
            }
            // Cells without a reference count from column A in each row.
            column = 0;
            inRow = true;
            builder->BeginRow(row);
        } else if (name == u"dimension") {
            const QXmlStreamAttributes a = xml.attributes();
            const QStringView ref = a.value("ref"_L1);
            int firstColumn, firstRow, lastColumn, lastRow;
            const qsizetype colon = ref.indexOf(u':');
            // "A1:C10" gives 10 - 1 + 1 = 10 rows; a reference without a colon or an inverted
            // range leaves total at 0.
            if (colon > 0 && parseReference(ref.left(colon), firstColumn, firstRow)
                && parseReference(ref.mid(colon + 1), lastColumn, lastRow) && lastRow >= firstRow)
                total = lastRow - firstRow + 1;
        } else if (name == u"sheetData") {
            if (!builder)
                builder.emplace(progress, total, [this](const QString &reason) { fail(reason); });
        }
    }
}

void TXlsxReader::readCell(QXmlStreamReader &xml, const TSheet &sheet, TSheetBuilder &builder, int row, int &column)
{
    const QXmlStreamAttributes attributes = xml.attributes();
    const QStringView ref = attributes.value("r"_L1);
    if (!ref.isEmpty()) {
        int refRow;
        // The reference's row is parsed but not used; the row element's number stands.
        if (!parseReference(ref, column, refRow))
            fail(u"工作表 \"%1\" 第 %2 行的单元格位置 %3 无效."_s.arg(sheet.name).arg(row).arg(ref.left(20)));
    } else if (column >= TSheetBuilder::MaxColumns) {
        fail(u"工作表 \"%1\" 第 %2 行的单元格过多."_s.arg(sheet.name).arg(row));
    }
    // column moves past this cell, so a following cell without r lands one column on.
    const int at = column++;
    const QStringView type = attributes.value("t"_L1);
    const QStringView style = attributes.value("s"_L1);

    QString value;
    bool haveValue = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        // The first end tag is the cell's own, since <v> and <is> are read through and every other
        // child skipped.
        if (token == QXmlStreamReader::EndElement)
            break;
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = xml.name();
        if (name == u"v") {
            value = xml.readElementText();
            haveValue = true;
        } else if (name == u"is") {
            value = readRichText(xml, m_limits.TextChars);
            haveValue = true;
        } else {
            xml.skipCurrentElement(); // the formula and extensions
        }
    }
    // A cell with no <v> or <is>, such as one with only a style, stores nothing; ignored columns
    // are read through first so the parser stays in step.
    if (!haveValue || xml.hasError() || builder.Ignores(at))
        return;
    // A style that is not a number gives 0 through toInt, so style 0.
    storeCell(sheet, builder, row, at, typeOf(type), style.isEmpty() ? -1 : style.toInt(), std::move(value));
}

void TXlsxReader::storeCell(const TSheet &sheet, TSheetBuilder &builder, int row, int at, TCellType type, int style,
                            QString value)
{
    // The length check covers every type, including a shared string's index text.
    checkText(value, u"工作表 \"%1\" 的单元格 %2"_s.arg(sheet.name, cellName(at, row)));
    switch (type) {
    case TCellType::Shared: {
        bool ok = false;
        const qint64 i = QStringView(value).trimmed().toLongLong(&ok);
        // The index must name an existing shared string: with 5 strings, 0 to 4.
        if (!ok || i < 0 || std::size_t(i) >= m_strings.size())
            fail(u"工作表 \"%1\" 的单元格 %2 引用的共享文本 %3 不存在."_s.arg(sheet.name, cellName(at, row),
                                                                              value.left(20)));
        builder.SetCell(at, m_strings[std::size_t(i)]);
        break;
    }
    case TCellType::Text:
        // Formula text is decoded here; inline text was already decoded by readRichText.
        decodeEscapes(value);
        builder.SetCell(at, std::move(value));
        break;
    case TCellType::Inline:
        builder.SetCell(at, std::move(value)); // decoded with its runs
        break;
    case TCellType::Error:
        builder.SetCell(at, Workbook::ErrorCell(value.trimmed()));
        break;
    case TCellType::Bool: {
        const QStringView v = QStringView(value).trimmed();
        builder.SetCell(at, v == u"1" || v.compare(u"true", Qt::CaseInsensitive) == 0);
        break;
    }
    case TCellType::Date:
        builder.SetCell(at, isoDate(value));
        break;
    case TCellType::Number: {
        bool ok = false;
        const double number = QStringView(value).trimmed().toDouble(&ok);
        if (!ok) {
            // A value that is not a number is kept as text, not refused.
            builder.SetCell(at, std::move(value));
            return;
        }
        ZqCellFormat::Kind kind = ZqCellFormat::Kind::Number;
        // A style outside the styles read, or none, treats the cell as a plain number.
        if (style >= 0 && std::size_t(style) < m_styleKinds.size())
            kind = m_styleKinds[std::size_t(style)];
        builder.SetCell(at, ZqCellFormat::FromSerial(number, kind, m_date1904));
        break;
    }
    }
}

// The same walk as readSheetXml over the scanner that reads UTF-8 parts; it ends at the scanner's
// end of document.
void TXlsxReader::readSheetFast(TXmlScanner &xml, const TSheet &sheet, std::optional<TSheetBuilder> &builder,
                                const std::function<bool(int, int)> &progress)
{
    int total = 0;
    int row = 0;
    int column = 0;
    bool inRow = false;
    for (;;) {
        const TXmlScanner::Token token = xml.Next();
        if (token == TXmlScanner::Token::EndDocument)
            break;
        if (token == TXmlScanner::Token::EndElement) {
            if (inRow && xml.Name() == "row") {
                builder->EndRow();
                inRow = false;
            }
            continue;
        }
        if (token != TXmlScanner::Token::StartElement)
            continue;
        const QByteArrayView name = xml.Name();
        if (name == "c") {
            if (inRow)
                readCellFast(xml, sheet, *builder, row, column);
            else
                xml.SkipElement();
        } else if (name == "row") {
            if (!builder)
                builder.emplace(progress, total, [this](const QString &reason) { fail(reason); });
            const QByteArray r = xml.Attribute("r");
            if (r.isEmpty()) {
                ++row;
            } else {
                bool ok = false;
                row = r.toInt(&ok);
                if (!ok || row < 1 || row > TSheetBuilder::MaxRows)
                    fail(u"工作表 \"%1\" 的行号 %2 无效."_s.arg(sheet.name, QString::fromUtf8(r.left(20))));
            }
            column = 0;
            inRow = true;
            builder->BeginRow(row);
        } else if (name == "dimension") {
            const QString ref = QString::fromUtf8(xml.Attribute("ref"));
            int firstColumn, firstRow, lastColumn, lastRow;
            const qsizetype colon = ref.indexOf(u':');
            if (colon > 0 && parseReference(QStringView(ref).left(colon), firstColumn, firstRow)
                && parseReference(QStringView(ref).mid(colon + 1), lastColumn, lastRow) && lastRow >= firstRow)
                total = lastRow - firstRow + 1;
        } else if (name == "sheetData") {
            if (!builder)
                builder.emplace(progress, total, [this](const QString &reason) { fail(reason); });
        }
    }
}

void TXlsxReader::readCellFast(TXmlScanner &xml, const TSheet &sheet, TSheetBuilder &builder, int row, int &column)
{
    const QByteArray ref = xml.Attribute("r");
    if (!ref.isEmpty()) {
        int refRow;
        // The bytes are read as Latin-1, so any non-ASCII byte becomes a character parseReference
        // refuses.
        if (!parseReference(QString::fromLatin1(ref), column, refRow))
            fail(u"工作表 \"%1\" 第 %2 行的单元格位置 %3 无效."_s.arg(sheet.name)
                     .arg(row)
                     .arg(QString::fromUtf8(ref.left(20))));
    } else if (column >= TSheetBuilder::MaxColumns) {
        fail(u"工作表 \"%1\" 第 %2 行的单元格过多."_s.arg(sheet.name).arg(row));
    }
    const int at = column++;
    const QByteArray type = xml.Attribute("t");
    const QByteArray style = xml.Attribute("s");

    QString value;
    bool haveValue = false;
    for (;;) {
        const TXmlScanner::Token token = xml.Next();
        if (token == TXmlScanner::Token::EndElement)
            break;
        if (token != TXmlScanner::Token::StartElement)
            continue;
        const QByteArrayView name = xml.Name();
        if (name == "v") {
            value = xml.ReadElementText();
            haveValue = true;
        } else if (name == "is") {
            value = readRichTextFast(xml, m_limits.TextChars);
            haveValue = true;
        } else {
            xml.SkipElement(); // the formula and extensions
        }
    }
    if (!haveValue || builder.Ignores(at))
        return;
    storeCell(sheet, builder, row, at, typeOf(QString::fromLatin1(type)), style.isEmpty() ? -1 : style.toInt(),
              std::move(value));
}
