/*
 * A streaming pull parser that reads XML through a read callback in 256 KiB chunks and hands out
 * one token per call of Next. Next looks at the byte at m_pos and either scans text up to the next
 * '<', passes a tag to readTag, or passes a comment, processing instruction or CDATA section to
 * readSpecial. It uses fill and ensure to top up m_buf. Name, attributes and text are views into
 * m_buf, and they stay valid only until the next fill, which drops the bytes already consumed.
 * Open elements are kept as a stack of qualified names, and a self-closing tag is reported as a
 * start followed by a stored end on the next call. Every error goes through fail, which works out
 * a line and column and throws EBadXml; ErrorOf builds the same exception from a QXmlStreamReader.
 */
#include "XmlScanner.h"

#include <QXmlStreamReader>
#include <algorithm>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// Bytes asked of the read callback per fill; the buffer grows by this much before it is shrunk to
// what actually arrived.
constexpr qint64 Chunk = 256 * 1024;

// Shared by fail and ErrorOf, because fail sets the premature flag by comparing the reason with
// this exact text.
const QString PrematureEnd = QStringLiteral("文档在结束之前中断");

bool isSpace(char c)
{
    // Only XML's four white-space bytes count; other control or Unicode spaces are treated as
    // content.
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// UTF-8 to text, keeping a byte order mark at the start: inside a document
// it is a character of the text like any other.
QString fromUtf8(QByteArrayView raw)
{
    // If the conversion has not kept the leading mark, the check below puts it back, so a mark at
    // the start of a text piece survives.
    QString text = QString::fromUtf8(raw);
    if (raw.startsWith("\xEF\xBB\xBF") && !text.startsWith(QChar(0xFEFF)))
        text.prepend(QChar(0xFEFF));
    return text;
}

QByteArrayView localName(QByteArrayView qualified)
{
    // Everything after the first colon: "x:row" gives "row", and "row" is returned as it stands.
    const qsizetype colon = qualified.indexOf(':');
    return colon < 0 ? qualified : qualified.sliced(colon + 1);
}

} // namespace

TXmlScanner::TXmlScanner(std::function<qint64(char *, qint64)> read)
    : m_read(std::move(read))
{ }

TXmlScanner::EBadXml TXmlScanner::ErrorOf(const QXmlStreamReader &xml)
{
    // the general parser's reasons, told in the user's language
    static const std::pair<const char *, const char *> known[] = {
        { "Encountered incorrectly encoded content.", "含有编码不正确的字符" },
        { "Premature end of document.", "文档在结束之前中断" },
        { "Opening and ending tag mismatch.", "开始标签与结束标签不匹配" },
        { "Extra content at end of document.", "根元素之后有多余的内容" },
        { "Invalid XML character.", "含有 XML 不允许的字符" },
        { "Invalid entity value.", "实体引用无效" },
        { "Invalid character reference.", "字符引用无效" },
        { "Invalid attribute.", "属性无效" },
        { "Invalid document.", "文档无效" },
        { "Unsupported XML version.", "不支持的 XML 版本" },
    };
    // Custom errors pass through unchanged and a premature end gets the shared text. Other errors
    // are matched against the reader's exact English wording, so a reworded message falls through
    // to one of the two general reasons below.
    QString reason;
    if (xml.error() == QXmlStreamReader::CustomError) {
        reason = xml.errorString(); // raised by this system, already in its words
    } else if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError) {
        reason = PrematureEnd;
    } else {
        const QString english = xml.errorString();
        for (const auto &[from, to] : known)
            if (english == QLatin1StringView(from))
                reason = QString::fromUtf8(to);
        if (reason.isEmpty())
            reason = english.startsWith(u"Entity '"_s) ? u"未声明的实体"_s : u"XML 格式不正确"_s;
    }
    return EBadXml { reason, xml.lineNumber(), xml.columnNumber(),
                     xml.error() == QXmlStreamReader::PrematureEndOfDocumentError };
}

void TXmlScanner::fail(const QString &reason) const
{
    qint64 line = m_linesBefore + 1;
    qint64 column = m_columnBefore;
    for (qsizetype i = 0; i < m_pos && i < m_buf.size(); ++i) {
        if (m_buf.at(i) == '\n') {
            ++line;
            column = 0;
        } else {
            ++column;
        }
    }
    // Adding 1 makes the column 1-based; the line already is, because counting starts at
    // m_linesBefore + 1.
    throw EBadXml { reason, line, column + 1, reason == PrematureEnd };
}

// Drops what was consumed and appends the next chunk; false at the end.
bool TXmlScanner::fill()
{
    // Once the callback has answered 0 or less it is never called again.
    if (m_eof)
        return false;
    // The line and column of the consumed bytes are carried forward before the bytes go. Example:
    // consumed "a\nbc" (m_pos 4) adds one line, and the column becomes 4 - 1 - 1 = 2 bytes after
    // that newline.
    if (m_pos > 0) {
        const char *begin = m_buf.constData();
        const qint64 lines = std::count(begin, begin + m_pos, '\n');
        if (lines == 0) {
            m_columnBefore += m_pos;
        } else {
            m_linesBefore += lines;
            const char *last = static_cast<const char *>(memrchr(begin, '\n', std::size_t(m_pos)));
            m_columnBefore = begin + m_pos - last - 1;
        }
        m_buf.remove(0, m_pos);
        m_pos = 0;
        // the views into the buffer are gone with the bytes they showed
        m_name = {};
        m_text = {};
        m_attributes.clear();
    }
    // what is left is one piece not yet complete
    if (m_buf.size() > m_maxToken)
        fail(u"一段文本或标记超过 %1 字节, 过长"_s.arg(m_maxToken));
    const qsizetype old = m_buf.size();
    m_buf.resize(old + Chunk);
    const qint64 n = m_read(m_buf.data() + old, Chunk);
    // A negative answer is treated as zero bytes for the resize and then thrown as a premature
    // end; 0 simply marks the end of input.
    m_buf.resize(old + (n > 0 ? n : 0));
    if (n <= 0) {
        m_eof = true;
        if (n < 0)
            fail(PrematureEnd);
        return false;
    }
    return true;
}

bool TXmlScanner::ensure(qsizetype bytes)
{
    // It may take several fills to get the requested bytes; the answer is false only when the
    // input ends first.
    while (m_buf.size() - m_pos < bytes)
        if (!fill())
            return false;
    return true;
}

TXmlScanner::Token TXmlScanner::Next()
{
    // Attributes are cleared on every call, so Attribute answers only until the next call of Next.
    m_attributes.clear();
    if (!m_started) {
        m_started = true;
        // A byte order mark is skipped only at the very start of the input; on input shorter than
        // 3 bytes, ensure fails and nothing is skipped.
        if (ensure(3) && m_buf.startsWith("\xEF\xBB\xBF"))
            m_pos += 3;
    }
    // This is the second half of a self-closing tag: no bytes are read, and the name comes from
    // the stored copy.
    if (m_pendingEnd) {
        m_pendingEnd = false;
        m_name = m_pendingName;
        return Token::EndElement;
    }
    for (;;) {
        if (!ensure(1)) {
            // Input that ends with elements still open, or before any root element, is incomplete;
            // empty input fails here too.
            if (!m_openStarts.empty() || !m_sawRoot)
                fail(PrematureEnd);
            return Token::EndDocument;
        }
        if (m_buf.at(m_pos) != '<') {
            // text up to the next tag
            qsizetype searched = m_pos;
            const char *lt = nullptr;
            for (;;) {
                lt = static_cast<const char *>(
                    std::memchr(m_buf.constData() + searched, '<', std::size_t(m_buf.size() - searched)));
                if (lt)
                    break;
                searched = m_buf.size() - m_pos; // relative, the buffer moves
                if (!fill()) {
                    // Input that ends inside text is complete only outside the root, and then only
                    // if the rest is white space.
                    if (!m_openStarts.empty())
                        fail(PrematureEnd);
                    for (qsizetype i = m_pos; i < m_buf.size(); ++i)
                        if (!isSpace(m_buf.at(i)))
                            fail(u"根元素之外有文本"_s);
                    m_pos = m_buf.size(); // white space after the root
                    return Token::EndDocument;
                }
                searched += m_pos;
            }
            const qsizetype end = lt - m_buf.constData();
            m_text = QByteArrayView(m_buf.constData() + m_pos, end - m_pos);
            m_textIsCdata = false;
            m_pos = end;
            // Text outside the root (before it or after it) must be white space and is never
            // reported as a token.
            if (m_openStarts.empty()) {
                for (char c : m_text)
                    if (!isSpace(c))
                        fail(u"根元素之外有文本"_s);
                continue;
            }
            return Token::Text;
        }
        // A '<' that is the last byte of the input is an incomplete tag.
        if (!ensure(2))
            fail(PrematureEnd);
        const char second = m_buf.at(m_pos + 1);
        if (second == '!' || second == '?') {
            // A CDATA section comes back as a Text token; comments and processing instructions are
            // consumed without producing a token.
            readSpecial();
            if (m_textIsCdata)
                return Token::Text;
            continue;
        }
        readTag();
        return second == '/' ? Token::EndElement : Token::StartElement;
    }
}

// A comment, a processing instruction or a CDATA section; a DTD is refused.
void TXmlScanner::readSpecial()
{
    m_textIsCdata = false;
    // The lambda answers the marker's offset from m_pos. After a miss it resumes end.size() bytes
    // before the end of the data, so a marker split across two chunks is still found, and it never
    // searches before from. The offsets stay valid because fill rebases m_pos to 0.
    const auto until = [&](QByteArrayView end, qsizetype from) {
        qsizetype at = from;
        for (;;) {
            const qsizetype found = QByteArrayView(m_buf).sliced(m_pos).indexOf(end, at);
            if (found >= 0)
                return found;
            at = std::max<qsizetype>(from, m_buf.size() - m_pos - end.size());
            if (!fill())
                fail(PrematureEnd);
        }
    };
    // Nine bytes is the length of "<![CDATA["; near the end of the input fewer bytes may be there,
    // and the prefix tests below then fail.
    ensure(9);
    const QByteArrayView head = QByteArrayView(m_buf).sliced(m_pos);
    if (head.startsWith("<?")) {
        // Skips past the "?>". Example: "<?xml version='1.0'?>" finds the marker at 19, so m_pos
        // advances by 21.
        m_pos += until("?>", 2) + 2;
    } else if (head.startsWith("<!--")) {
        // The search starts after "<!--", so the dashes of the opener cannot also count as part of
        // the closing "-->".
        m_pos += until("-->", 4) + 3;
    } else if (head.startsWith("<![CDATA[")) {
        if (m_openStarts.empty())
            fail(u"CDATA outside the document's element."_s);
        const qsizetype end = until("]]>", 9);
        // The text is the raw bytes between the 9-byte opener and "]]>"; it is neither
        // entity-decoded nor line-end converted.
        m_text = QByteArrayView(m_buf.constData() + m_pos + 9, end - 9);
        m_textIsCdata = true;
        m_pos += end + 3;
    } else if (head.startsWith("<!DOCTYPE")) {
        fail(u"不允许文档类型声明 (DTD)"_s);
    } else {
        fail(u"无法识别的标记"_s);
    }
}

void TXmlScanner::readTag()
{
    // find the tag's end, past '>' inside quoted values
    qsizetype i = 1;
    char quote = 0;
    for (;;) {
        if (m_pos + i >= m_buf.size() && !fill())
            fail(PrematureEnd);
        const char c = m_buf.at(m_pos + i);
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            break;
        } else if (c == '<') {
            fail(u"标签中出现了 '<'"_s);
        }
        ++i;
    }
    // tag, and the name and attribute views taken from it, point into m_buf and live only until
    // the next fill.
    const char *tag = m_buf.constData() + m_pos;
    const qsizetype length = i + 1;
    m_pos += length;

    const bool closing = tag[1] == '/';
    qsizetype p = closing ? 2 : 1;
    const qsizetype nameStart = p;
    // The name ends at white space, '/' or '>'.
    while (p < length - 1 && !isSpace(tag[p]) && tag[p] != '/' && tag[p] != '>')
        ++p;
    const QByteArrayView qualified(tag + nameStart, p - nameStart);
    if (qualified.isEmpty())
        fail(u"缺少元素名"_s);
    m_name = localName(qualified);

    if (closing) {
        // An end tag may hold only white space after its name.
        while (p < length - 1 && isSpace(tag[p]))
            ++p;
        if (p != length - 1)
            fail(u"结束标签无效"_s);
        if (m_openStarts.empty())
            fail(u"多余的结束标签 </%1>"_s.arg(QString::fromUtf8(qualified)));
        // The open names are stored back to back, each starting at its offset in m_openStarts.
        // Example: "<a:x><y>" leaves m_open "a:xy" with starts {0, 3}. The comparison uses the
        // qualified name, prefix included, even though Name reports only the local part.
        const std::size_t start = m_openStarts.back();
        const std::string_view open(m_open.data() + start, m_open.size() - start);
        if (open != std::string_view(qualified.data(), std::size_t(qualified.size())))
            fail(u"开始标签 <%1> 与结束标签 </%2> 不匹配"_s.arg(QString::fromUtf8(open.data(), qsizetype(open.size())),
                                                                QString::fromUtf8(qualified)));
        m_open.resize(start);
        m_openStarts.pop_back();
        return;
    }
    // A start tag at depth 0 after the root has been seen is a second root element.
    if (m_openStarts.empty() && m_sawRoot)
        fail(u"根元素之后有多余的内容"_s);
    m_sawRoot = true;

    // attributes: name="value" or name='value'
    for (;;) {
        while (p < length - 1 && isSpace(tag[p]))
            ++p;
        if (p >= length - 1 || tag[p] == '/')
            break;
        const qsizetype attrStart = p;
        while (p < length - 1 && tag[p] != '=' && !isSpace(tag[p]) && tag[p] != '/')
            ++p;
        const QByteArrayView attrName(tag + attrStart, p - attrStart);
        while (p < length - 1 && isSpace(tag[p]))
            ++p;
        if (attrName.isEmpty() || p >= length - 1 || tag[p] != '=')
            fail(u"属性无效"_s);
        ++p;
        while (p < length - 1 && isSpace(tag[p]))
            ++p;
        const char q = tag[p];
        if (q != '"' && q != '\'')
            fail(u"属性值没有加引号"_s);
        const qsizetype valueStart = ++p;
        while (p < length - 1 && tag[p] != q)
            ++p;
        if (p >= length - 1)
            fail(u"属性无效"_s);
        m_attributes.emplace_back(localName(attrName), QByteArrayView(tag + valueStart, p - valueStart));
        ++p;
    }
    // The '/' must directly follow the last attribute or name (p at length - 2), so only white
    // space may come before it.
    const bool selfClosing = tag[length - 2] == '/';
    if (selfClosing) {
        if (p != length - 2)
            fail(u"开始标签无效"_s);
        // A self-closing tag is not pushed on the open stack; the next Next reports its end.
        m_pendingEnd = true;
        m_pendingName = m_name.toByteArray();
    } else {
        m_openStarts.push_back(m_open.size());
        m_open.append(qualified.data(), std::size_t(qualified.size()));
    }
}

QByteArray TXmlScanner::Attribute(QByteArrayView name) const
{
    // Lookup is by local name. A value without '&' is returned as its stored bytes; any other
    // value goes through decode and back to UTF-8.
    for (const auto &[n, v] : m_attributes) {
        if (n == name) {
            if (!v.contains('&'))
                return v.toByteArray();
            return decode(v).toUtf8();
        }
    }
    return QByteArray();
}

QString TXmlScanner::Text() const
{
    // CDATA skips decode, so its UTF-8 check is made here.
    if (m_textIsCdata && !m_text.isValidUtf8())
        fail(u"含有编码不正确的字符 (不是 UTF-8)"_s);
    return m_textIsCdata ? fromUtf8(m_text) : decode(m_text);
}

// Text with its entities and character references replaced; XML's line
// ends (CR LF, a lone CR) become LF.
QString TXmlScanner::decode(QByteArrayView raw) const
{
    if (!raw.isValidUtf8())
        fail(u"含有编码不正确的字符 (不是 UTF-8)"_s);
    // Without '&' or CR there is nothing to replace, and the bytes convert directly.
    if (!raw.contains('&') && !raw.contains('\r'))
        return fromUtf8(raw);
    QByteArray out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw.at(i);
        if (c == '\r') {
            out.append('\n');
            if (i + 1 < raw.size() && raw.at(i + 1) == '\n')
                ++i;
            continue;
        }
        if (c != '&') {
            out.append(c);
            continue;
        }
        // The ';' must lie within 12 bytes of the '&'. Example: "&#65;" decodes to "A", and
        // "&#x4E2D;" becomes that code point in UTF-8.
        const qsizetype semi = raw.indexOf(';', i);
        if (semi < 0 || semi - i > 12)
            fail(u"实体引用无效"_s);
        const QByteArrayView entity = raw.sliced(i + 1, semi - i - 1);
        if (entity == "lt") {
            out.append('<');
        } else if (entity == "gt") {
            out.append('>');
        } else if (entity == "amp") {
            out.append('&');
        } else if (entity == "quot") {
            out.append('"');
        } else if (entity == "apos") {
            out.append('\'');
        } else if (entity.startsWith('#')) {
            bool ok = false;
            const uint code = entity.startsWith("#x") ? entity.sliced(2).toUInt(&ok, 16) : entity.sliced(1).toUInt(&ok);
            // Zero, values above U+10FFFF and surrogate halves are refused, since none of them is
            // a character.
            if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
                fail(u"字符引用无效"_s);
            const char32_t ch = code;
            out.append(QString::fromUcs4(&ch, 1).toUtf8());
        } else {
            fail(u"未声明的实体 '%1'"_s.arg(QString::fromUtf8(entity)));
        }
        // The loop's ++i then moves past the ';'.
        i = semi;
    }
    return fromUtf8(out);
}

QString TXmlScanner::ReadElementText()
{
    QString text;
    for (;;) {
        const Token token = Next();
        // The limit is checked against the text gathered so far, counted in QString units, before
        // the next piece is added.
        if (token == Token::Text && text.size() > m_maxToken)
            fail(u"一段文本超过 %1 字节, 过长"_s.arg(m_maxToken));
        // Adjacent Text tokens (chunks of plain text and CDATA sections) are concatenated. The
        // matching end tag is consumed, and any start tag or end of document is an error.
        if (token == Token::Text)
            text += Text();
        else if (token == Token::EndElement)
            return text;
        else
            fail(u"此处应为文本, 却出现了元素"_s);
    }
}

void TXmlScanner::SkipElement()
{
    // The depth counts the elements nested inside. Example: after <a>, the stream <b/></a> goes 1
    // at b's start, back to 0 at b's end, and returns at a's end.
    int depth = 0;
    for (;;) {
        const Token token = Next();
        if (token == Token::StartElement)
            ++depth;
        else if (token == Token::EndElement && depth-- == 0)
            return;
        else if (token == Token::EndDocument)
            fail(PrematureEnd);
    }
}
