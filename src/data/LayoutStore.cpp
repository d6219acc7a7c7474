/*
 * Keeps grid layouts: Load and Save read and write one text per key, Parse and Write convert that
 * text to lines and back, and Apply turns the lines into visibility, width and order for a list of
 * column names. VisibleFields and KeywordFields pick a data set's fields for the grids and the
 * export, VisibleFields by running Apply over the visible fields' names.
 */
#include "LayoutStore.h"

#include "DataSet.h"
#include "Database.h"
#include "RecordSet.h"

#include <algorithm>

using namespace Qt::StringLiterals;

TLayoutStore::TLayoutStore(TDatabase *db)
    : m_db(db)
{ }

bool TLayoutStore::Load(int key, QString &text) const
{
    TRecordSet set(m_db);
    set.OpenSql(u"select F06 from syscols where F02=:KeyId"_s, { Param(u"KeyId"_s, key) });
    // Any row for the key counts as saved; its first column holds the text.
    const bool found = set.RecordCount() > 0;
    text = found ? set.DataSet()->Field(0)->AsString() : QString();
    return found;
}

QString TLayoutStore::Text(int key) const
{
    QString text;
    Load(key, text);
    return text;
}

bool TLayoutStore::Save(int key, const QString &text) const
{
    // one statement, so that two workstations saving a new key at once do
    // not collide: the last save wins, as for a key saved before
    TDatabase *db = m_db ? m_db : GDatabase;
    return db->ExecSql(u"insert into syscols (F02,F06) values (:KeyId, :Value) on conflict (F02) do update set "
                       u"F06=excluded.F06"_s,
                       { Param(u"KeyId"_s, key), Param(u"Value"_s, text) })
        == 1;
}

QList<TLayoutStore::TLine> TLayoutStore::Parse(const QString &text)
{
    QList<TLine> lines;
    for (QString line : text.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const qsizetype eq = line.indexOf(u'=');
        const QString value = eq < 0 ? QString() : line.mid(eq + 1);
        TLine l;
        l.FieldName = eq < 0 ? line : line.left(eq);
        // The flag is looked for case-sensitively anywhere in the value, while both flags are
        // stripped in any case before the width is read: "Name=True75" gives visible with width
        // 75, "Name=false" hidden with width -1.
        l.Visible = value.contains(u"True"_s);
        QString rest = value;
        rest.remove(u"True"_s, Qt::CaseInsensitive);
        rest.remove(u"False"_s, Qt::CaseInsensitive);
        bool ok = false;
        const int width = rest.trimmed().toInt(&ok);
        l.Width = ok && width >= 0 ? width : -1;
        lines.append(l);
    }
    return lines;
}

QString TLayoutStore::Write(const QList<TLine> &lines)
{
    QString out;
    for (const TLine &l : lines)
        out += l.FieldName + u'=' + (l.Visible ? u"True"_s : u"False"_s) + QString::number(l.Width) + u"\r\n"_s;
    return out;
}

QList<int> TLayoutStore::TColumns::Shown() const
{
    QList<int> out;
    for (int c : Order)
        if (Columns[c].Visible)
            out << c;
    return out;
}

TLayoutStore::TColumns TLayoutStore::Apply(const QStringList &columnNames, const QString &text, bool hideUnnamed)
{
    const bool empty = text.trimmed().isEmpty();
    TColumns out;
    out.UnnamedVisible = empty || !hideUnnamed;
    for (qsizetype c = 0; c < columnNames.size(); ++c) {
        // Every column starts unnamed, showing as unnamed ones do, with its own width.
        out.Columns.append({ false, out.UnnamedVisible, -1 });
        out.Order << int(c);
    }
    if (empty)
        return out;
    const QList<TLine> lines = Parse(text);
    const auto columnOf = [&columnNames](const QString &name) {
        for (qsizetype c = 0; c < columnNames.size(); ++c)
            if (columnNames[c].compare(name, Qt::CaseInsensitive) == 0)
                return int(c);
        return -1;
    };
    for (qsizetype c = 0; c < columnNames.size(); ++c) {
        const auto line = std::find_if(lines.begin(), lines.end(), [&](const TLine &l) {
            return l.FieldName.compare(columnNames[c], Qt::CaseInsensitive) == 0;
        });
        if (line == lines.end())
            continue;
        TColumn &column = out.Columns[c];
        column.Named = true;
        column.Visible = line->Visible;
        // Stopping here keeps the order in field order and leaves this and later columns with
        // width -1.
        if (line->Width < 0)
            return out;
        column.Width = line->Width;
    }
    // the lines give the order: each named column moves to its line's place,
    // the first line last so that it wins
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const int column = columnOf(lines[i].FieldName);
        if (column < 0)
            continue;
        // E.g. columns A,B,C and lines "C=True10","A=True10": A moves to place 1 giving B,A,C,
        // then C to place 0 giving C,B,A.
        out.Order.move(out.Order.indexOf(column), std::min<qsizetype>(i, out.Order.size() - 1));
    }
    return out;
}

QList<int> TLayoutStore::VisibleFields(const TDataSet &ds, const QString &text, bool hideUnnamed)
{
    // Hidden fields are left out before Apply, so column numbers count visible fields only and
    // fields maps them back.
    QList<int> fields; // column -> field
    QStringList names;
    for (int i = 0; i < ds.FieldCount(); ++i)
        if (ds.Field(i)->Visible()) {
            fields << i;
            names << ds.Field(i)->FieldName();
        }
    QList<int> out;
    for (int c : Apply(names, text, hideUnnamed).Shown())
        out << fields[c];
    return out;
}

QList<int> TLayoutStore::KeywordFields(const TDataSet &ds)
{
    QList<int> fields;
    for (int i = 0; i < ds.FieldCount(); ++i) {
        const TField *f = ds.Field(i);
        // Only the two single-line text classes qualify; Memo is text too but is left out.
        if (!f->Calculated() && !f->Concealed()
            && (f->DataType() == TFieldType::WideString || f->DataType() == TFieldType::String))
            fields << i;
    }
    return fields;
}
