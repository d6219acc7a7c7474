#include "Schema.h"

#include "Database.h"
#include "Errors.h"
#include "RecordSet.h"

#include <QFile>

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

void TSchema::Create(TDatabase &db)
{
    if (!IsEmpty(db))
        throw EZqError(u"数据库中已经有数据表,不能在其中创建新的数据库"_s);
    const QStringList schema = Statements(SchemaScript());
    const QStringList rows = Statements(InitialRowsScript());
    TTransaction t(&db);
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
