#include "Schema.h"

#include "Database.h"
#include "Errors.h"
#include "RecordSet.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>

using namespace Qt::StringLiterals;

static void initSchemaResources()
{
    Q_INIT_RESOURCE(schema);
}

namespace {

QString readResource(const QString &path)
{
    initSchemaResources();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw EZqError(u"无法读取 %1"_s.arg(path));
    return QString::fromUtf8(f.readAll());
}

// The tables of the schema script and their columns, read once.
struct TTableList
{
    QStringList Names;
    QHash<QString, QStringList> Columns; // by the lower-case table name
};

// The column names of a "create table" body: the first word of every item
// between top-level commas.
QStringList columnsOf(const QString &body)
{
    QStringList items;
    QString current;
    int depth = 0;
    for (const QChar c : body) {
        if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        if (c == u',' && depth == 0) {
            items << current;
            current.clear();
        } else {
            current += c;
        }
    }
    items << current;
    static const QRegularExpression constraint(u"^(primary|unique|constraint|foreign|check)\\b"_s,
                                               QRegularExpression::CaseInsensitiveOption);
    QStringList columns;
    for (const QString &item : items) {
        const QString text = item.trimmed();
        if (text.isEmpty() || constraint.match(text).hasMatch())
            continue;
        QString name = text.section(QRegularExpression(u"\\s"_s), 0, 0, QString::SectionSkipEmpty);
        if (name.startsWith(u'[') && name.endsWith(u']'))
            name = name.mid(1, name.size() - 2);
        columns << name;
    }
    return columns;
}

const TTableList &tableList()
{
    static const TTableList list = [] {
        TTableList l;
        static const QRegularExpression create(u"^create\\s+table\\s+(\\w+)\\s*\\((.*)\\)$"_s,
                                               QRegularExpression::CaseInsensitiveOption
                                                   | QRegularExpression::DotMatchesEverythingOption);
        for (const QString &s : TSchema::Statements(TSchema::SchemaScript())) {
            const QRegularExpressionMatch m = create.match(s);
            if (!m.hasMatch())
                continue;
            l.Names << m.captured(1);
            l.Columns.insert(m.captured(1).toLower(), columnsOf(m.captured(2)));
        }
        return l;
    }();
    return list;
}

} // namespace

QStringList TSchema::Statements(const QString &script)
{
    QStringList out;
    QString current;
    const qsizetype n = script.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = script[i];
        if (c == u'\'' || c == u'"') {
            qsizetype j = i + 1;
            while (j < n) {
                if (script[j] == c) {
                    if (j + 1 < n && script[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            current += QStringView(script).mid(i, std::min(j + 1, n) - i);
            i = j + 1;
            continue;
        }
        if (c == u'-' && i + 1 < n && script[i + 1] == u'-') {
            const qsizetype e = script.indexOf(u'\n', i);
            i = e < 0 ? n : e + 1;
            current += u'\n';
            continue;
        }
        if (c == u';') {
            const QString s = current.trimmed();
            if (!s.isEmpty())
                out << s;
            current.clear();
            ++i;
            continue;
        }
        current += c;
        ++i;
    }
    const QString s = current.trimmed();
    if (!s.isEmpty())
        out << s;
    return out;
}

QString TSchema::SchemaScript()
{
    return readResource(u":/db/schema.sql"_s);
}

QString TSchema::InitialRowsScript()
{
    return readResource(u":/db/initial.sql"_s);
}

bool TSchema::IsEmpty(TDatabase &db)
{
    return db.Tables().isEmpty();
}

bool TSchema::IsOurs(TDatabase &db)
{
    const QStringList tables = db.Tables();
    return std::all_of(TableNames().cbegin(), TableNames().cend(),
                       [&tables](const QString &t) { return tables.contains(t, Qt::CaseInsensitive); });
}

void TSchema::Create(TDatabase &db)
{
    if (!IsEmpty(db))
        throw EZqError(u"数据库中已经有数据表,不能在其中创建新的数据库"_s);
    const QStringList schema = Statements(SchemaScript());
    const QStringList rows = Statements(InitialRowsScript());
    TTransaction t(&db);
    // another workstation may have created them while this one waited
    if (!IsEmpty(db))
        throw EZqError(u"数据库中已经有数据表,不能在其中创建新的数据库"_s);
    for (const QString &s : schema)
        db.ExecCommand(db.Dialect().RenderSchema(s));
    for (const QString &s : rows)
        db.ExecCommand(s);
    t.Commit();
}

int TSchema::Version(TDatabase &db)
{
    if (!db.TableExists(u"schema_version"_s))
        return 0;
    TRecordSet set(&db);
    set.OpenSql(u"select max(Version) from schema_version"_s);
    return set.DataSet()->Field(0)->AsInteger();
}

const QStringList &TSchema::TableNames()
{
    return tableList().Names;
}

QString TSchema::TableName(const QString &name)
{
    for (const QString &t : TableNames())
        if (t.compare(name, Qt::CaseInsensitive) == 0)
            return t;
    return QString();
}

QStringList TSchema::Columns(const QString &table)
{
    return tableList().Columns.value(TableName(table).toLower());
}
