/*
 * Works out which of a data set's visible fields a grid shows under a layout text, and in what
 * order. It keeps three lists indexed by column: the field each column holds, whether it shows,
 * and the view order. The text's lines first set each named column's visibility, then reorder the
 * columns, and result builds the answer from whatever the lists hold when it is called.
 */
#include "GridLayout.h"

#include "DataSet.h"

using namespace Qt::StringLiterals;

QList<int> LayoutVisibleFields(const TDataSet &ds, const QString &layout, bool hideUnnamed)
{
    QList<int> order; // field index per column, in view order
    QList<bool> shown; // by column (field order)
    QList<int> fields; // column -> field
    for (int i = 0; i < ds.FieldCount(); ++i)
        if (ds.Field(i)->Visible())
            fields << i;
    const bool empty = layout.trimmed().isEmpty();
    for (qsizetype c = 0; c < fields.size(); ++c) {
        order << int(c);
        shown << (empty || !hideUnnamed);
    }
    const auto result = [&] {
        QList<int> out;
        for (int c : order)
            if (shown[c])
                out << fields[c];
        return out;
    };
    if (empty)
        return result();
    QList<std::pair<QString, QString>> lines;
    for (QString line : layout.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const qsizetype eq = line.indexOf(u'=');
        lines.append(eq < 0 ? std::pair { line, QString() } : std::pair { line.left(eq), line.mid(eq + 1) });
    }
    const auto columnOf = [&](const QString &name) {
        for (qsizetype c = 0; c < fields.size(); ++c)
            if (ds.Field(fields[c])->FieldName().compare(name, Qt::CaseInsensitive) == 0)
                return int(c);
        return -1;
    };
    for (qsizetype c = 0; c < fields.size(); ++c) {
        const QString name = ds.Field(fields[c])->FieldName();
        const auto it = std::find_if(lines.begin(), lines.end(),
                                     [&](const auto &l) { return l.first.compare(name, Qt::CaseInsensitive) == 0; });
        if (it == lines.end())
            continue;
        // "Name=True75" shows the column with width 75; "Name=True", or a line without "=", leaves
        // no number after the flags, so reading stops here with the order not applied.
        shown[c] = it->second.contains(u"True"_s);
        QString rest = it->second;
        rest.remove(u"True"_s, Qt::CaseInsensitive);
        rest.remove(u"False"_s, Qt::CaseInsensitive);
        bool ok = false;
        const int width = rest.trimmed().toInt(&ok);
        if (!ok || width < 0)
            return result();
    }
    // Lines are applied last to first, each moving its column to the line's index, so the first
    // line wins: columns A,B,C with lines "C=True10","A=True10" become B,A,C and then C,B,A.
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const int column = columnOf(lines[i].first);
        if (column < 0)
            continue;
        const qsizetype from = order.indexOf(column);
        const qsizetype to = std::min<qsizetype>(i, order.size() - 1);
        order.move(from, to);
    }
    return result();
}
