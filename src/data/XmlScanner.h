#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>

class QXmlStreamReader;
#include <vector>

// A small pull parser for the large UTF-8 XML parts of a workbook (the
// sheets), several times faster than QXmlStreamReader on them. It reads its
// input in chunks, never holding the whole document, and checks what a sheet
// needs to be sound: tags that nest and close, quoted attributes, known
// entities, a complete document. Names lose their namespace prefix. A DTD
// is refused (a sheet has none, and entity declarations are a way to blow up
// memory). Errors are thrown as TXmlScanner::EBadXml.
class TXmlScanner
{
public:
    enum class Token { StartElement, EndElement, Text, EndDocument };

    struct EBadXml
    {
        QString reason;
        qint64 line;
        qint64 column;
        bool premature = false; // the input ended inside the document
    };

    // read fills a buffer and answers the bytes it put there, 0 at the end
    // of the input and -1 when the input broke off.
    explicit TXmlScanner(std::function<qint64(char *, qint64)> read);

    // The most bytes one piece of the input (a text, a tag, a comment) may
    // take; a longer one is an error, before it fills the memory.
    void SetMaxTokenBytes(qint64 bytes) { m_maxToken = bytes; }

    // The error of a QXmlStreamReader, its reason in Chinese like this
    // parser's own.
    static EBadXml ErrorOf(const QXmlStreamReader &xml);

    Token Next();
    // The element's local name for StartElement and EndElement.
    QByteArrayView Name() const { return m_name; }
    // A start tag's attribute by its local name, entities decoded; empty when
    // it is missing.
    QByteArray Attribute(QByteArrayView name) const;
    // The text of a Text token.
    QString Text() const;
    // After StartElement: the element's text up to its end tag; an element
    // inside it is an error.
    QString ReadElementText();
    // After StartElement: passes over the element and all it holds.
    void SkipElement();

private:
    [[noreturn]] void fail(const QString &reason) const;
    bool fill();
    bool ensure(qsizetype bytes);
    void readTag();
    void readSpecial();
    QString decode(QByteArrayView raw) const;

    std::function<qint64(char *, qint64)> m_read;
    qint64 m_maxToken = qint64(16) << 20;
    QByteArray m_buf;
    qsizetype m_pos = 0;
    bool m_eof = false;
    qint64 m_linesBefore = 0; // newlines in the input dropped from the buffer
    qint64 m_columnBefore = 0; // bytes since the last of them
    std::string m_open; // names of the open elements, each followed by '\0'
    std::vector<std::size_t> m_openStarts;
    bool m_pendingEnd = false; // after a self-closing tag
    bool m_sawRoot = false;
    bool m_started = false;
    QByteArrayView m_name;
    QByteArray m_pendingName;
    std::vector<std::pair<QByteArrayView, QByteArrayView>> m_attributes;
    QByteArrayView m_text;
    bool m_textIsCdata = false;
};
