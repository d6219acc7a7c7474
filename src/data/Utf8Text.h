#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

// The text of stored UTF-8 bytes exactly as stored. QString::fromUtf8 drops
// a leading byte order mark (U+FEFF), which would change a value that begins
// with one between saving and reading it back; this keeps it.
inline QString Utf8Text(const char *utf8, qsizetype length)
{
    if (length >= 3 && static_cast<unsigned char>(utf8[0]) == 0xEF && static_cast<unsigned char>(utf8[1]) == 0xBB
        && static_cast<unsigned char>(utf8[2]) == 0xBF) {
        QStringDecoder decoder(QStringDecoder::Utf8,
                               QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        return decoder.decode(QByteArrayView(utf8, length));
    }
    return QString::fromUtf8(utf8, length);
}

inline QString Utf8Text(QByteArrayView utf8)
{
    return Utf8Text(utf8.data(), utf8.size());
}
