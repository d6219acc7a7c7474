#pragma once

#include "Errors.h"

#include <QList>
#include <QString>

// Texts are measured against the width of the column they are written to
// before anything is written: PostgreSQL would refuse a longer text with the
// engine's words halfway through a save, SQLite would keep it whole. Both
// count characters (code points), not UTF-16 units.
namespace ColumnWidth {

inline qsizetype Length(const QString &text)
{
    return text.toUcs4().size();
}

inline QString TooLongText(const QString &label, int width)
{
    return QStringLiteral("\"%1\" 不能超过 %2 个字.").arg(label).arg(width);
}

// Refuses (EZqError) a text longer than width, naming the field by label.
inline void Check(const QString &label, const QString &text, int width)
{
    if (Length(text) > width)
        throw EZqError(TooLongText(label, width));
}

} // namespace ColumnWidth
