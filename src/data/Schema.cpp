/*
 * Creates the system's tables in an empty database and brings older databases up to date, from SQL
 * scripts and report templates compiled in as Qt resources. Create splits the schema and
 * initial-rows scripts with Statements and runs them in one transaction; then it runs every
 * numbered step above version 1 through runSteps. Upgrade reads the largest version in
 * schema_version, checks it with VersionProblem, and runs the steps above it in the same way,
 * reading the version again inside the transaction. Each step records a schema_version row once it
 * has run. tableList parses the schema script once into table names, columns and varchar widths,
 * which TableNames, Columns, TextWidth and CheckTextWidths answer from.
 */
#include "Schema.h"

#include "ColumnWidth.h"
#include "Database.h"
#include "Errors.h"
#include "NewKeys.h"
#include "RecordSet.h"
#include "RowVersion.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <algorithm>

using namespace Qt::StringLiterals;

// Registers the schema and reports resource collections. readResourceBytes calls this before every
// open, so any resource read works without a separate setup call.
static void initSchemaResources()
{
    Q_INIT_RESOURCE(schema);
    Q_INIT_RESOURCE(reports);
}

namespace {

// A resource that cannot be opened throws EZqError naming its path, so creating or upgrading stops
// instead of running an empty script.
QByteArray readResourceBytes(const QString &path)
{
    initSchemaResources();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw EZqError(u"无法读取 %1"_s.arg(path));
    return f.readAll();
}

// Scripts and the report index are decoded as UTF-8.
QString readResource(const QString &path)
{
    return QString::fromUtf8(readResourceBytes(path));
}

// Step 2: the shipped report templates, each added unless the database has a
// template of the same group and title (the users' own templates stay as they
// are, and nothing is added twice).
void installShippedReports(TDatabase &db)
{
    // ShippedReports throws on a bad index line before any row is inserted here.
    const QList<TSchema::TShippedReport> reports = TSchema::ShippedReports();
    // Report Ids are drawn from this key source with Next, and Commit is called once after the
    // loop.
    TNewKeys keys(&db, u"report"_s);
    TRecordSet existing(&db);
    for (const TSchema::TShippedReport &r : reports) {
        const TDBParameters key { Param(u"GrpId"_s, r.Group), Param(u"Title"_s, r.Title) };
        // The same record set is reopened for each template, with its group and title bound as
        // parameters.
        existing.OpenSql(u"select count(*) from report where GrpId=:GrpId and Title=:Title"_s, key);
        if (existing.DataSet()->Field(0)->AsInteger() > 0)
            continue;
        // The Id parameter is joined to the group and title parameters, and the template bytes go
        // in as a blob parameter.
        db.ExecSql(u"insert into report (Id, GrpId, Title, Fr3File) values (:Id, :GrpId, :Title, :Fr3File)"_s,
                   TDBParameters { Param(u"Id"_s, keys.Next()) } + key, { BlobParam(u"Fr3File"_s, r.Text) });
    }
    keys.Commit();
}

// Step 3: the decimal places and the pick-only flag of user fields, two
// columns of fields. A database made by the scripts of this program has them
// already; the step then only records itself.
void addFieldEditorColumns(TDatabase &db)
{
    const struct
    {
        QString Name;
        QString Type;
    } columns[] = {
        { u"Decimals"_s, u"integer"_s },
        { u"PickOnly"_s, u"boolean"_s },
    };
    for (const auto &c : columns) {
        // The driver reads the live column list of fields. A column that is already there is
        // skipped, so running the step again adds nothing.
        if (db.Connection().record(u"fields"_s).indexOf(c.Name) >= 0)
            continue;
        // RenderSchema turns the portable type name into the engine's own, as Create does for the
        // schema script.
        db.ExecSql(db.Dialect().RenderSchema(u"alter table fields add %1 %2"_s.arg(c.Name, c.Type)));
    }
}

// The tables of records that are approved: step 4 gives them the approver's login.
const QStringList &ApprovedTables()
{
    // These names are lower case, and tableList compares lower-cased table names against them.
    static const QStringList tables { u"moves"_s, u"states"_s, u"discards"_s, u"repairs"_s };
    return tables;
}

// The columns that point at the keys of another table: a key any of them
// still holds was given out, even when its own row is gone.
struct TKeyReference
{
    // The fields are UTF-16 literals so the array can be constexpr. They are turned into QString
    // with fromUtf16 where they are used.
    const char16_t *Table;
    const char16_t *Column;
    const char16_t *Parent;
};
constexpr TKeyReference KeyReferences[] = {
    { u"equipmentsx", u"AssetId", u"equipments" }, { u"accessories", u"EqiId", u"equipments" },
    { u"eqimages", u"EqiId", u"equipments" },      { u"eqifile", u"EqiId", u"equipments" },
    { u"eqievents", u"EqiId", u"equipments" },     { u"equiplogs", u"EquipId", u"equipments" },
    { u"moves", u"AssetId", u"equipments" },       { u"states", u"AssetId", u"equipments" },
    { u"discards", u"AssetId", u"equipments" },    { u"rents", u"AssetId", u"equipments" },
    { u"repairs", u"EqiId", u"equipments" },       { u"repairapps", u"AssetId", u"equipments" },
    { u"dianitems", u"AssetId", u"equipments" },   { u"ding", u"AssetId", u"equipments" },
    { u"overhauldl", u"AssetId", u"equipments" },  { u"runs", u"AssetId", u"equipments" },
    { u"oilitems", u"AssetId", u"equipments" },    { u"accidents", u"AssetId", u"equipments" },
    { u"checkups", u"AssetId", u"equipments" },    { u"tezhongs", u"AssetId", u"equipments" },
    { u"equiparts", u"AssetId", u"equipments" },   { u"equipments", u"UseDeptId", u"department" },
    { u"deptrights", u"DeptId", u"department" },   { u"accidents", u"AccDeptId", u"department" },
    { u"moves", u"UseDeptId1", u"department" },    { u"moves", u"UseDeptId2", u"department" },
    { u"department", u"PrtId", u"department" },    { u"equipments", u"CataId", u"equicatas" },
    { u"equicatas", u"PrtId", u"equicatas" },      { u"equipments", u"StatusId", u"equistatus" },
    { u"states", u"StateId1", u"equistatus" },     { u"states", u"StateId2", u"equistatus" },
    { u"boxfields", u"BoxId", u"editbox" },        { u"equicatas", u"BoxId", u"editbox" },
    { u"equistyles", u"BoxId", u"editbox" },       { u"boxfields", u"FldId", u"fields" },
    { u"equipmentsx", u"StyleId", u"equistyles" }, { u"repairspt", u"RepairId", u"repairs" },
    { u"repairs", u"AccId", u"accidents" },        { u"tezhongs", u"LastChkId", u"checkups" },
    { u"tezhongs", u"DaysUnitId", u"careunits" },  { u"equiplogsdl", u"LogId", u"equiplogs" },
    { u"fields", u"PickId", u"pickitems" },
};

// Step 4: a version on every row (see RowVersion), the approver's login on
// the records that are approved, and the marks of the keys given out, which
// start at the largest key a table and every column pointing at it hold.
void addRowVersionsAndKeyMarks(TDatabase &db)
{
    RowVersion::Install(db);
    for (const QString &table : ApprovedTables()) {
        // A table that already has CheckLogin is skipped, so the backfill below runs only once,
        // right after the column is added.
        if (db.Connection().record(table).indexOf(u"CheckLogin"_s) >= 0)
            continue;
        // Width 50 matches the width that tableList records for checklogin.
        db.ExecCommand(u"alter table %1 add CheckLogin varchar(50)"_s.arg(table));
        // an approval made before: its approver's login, where his name is his alone
        db.ExecCommand(u"update %1 set CheckLogin=(select min(o.LoginId) from operator o where o.Name=%1.Checkman) "
                       u"where CheckTime is not null and (select count(*) from operator o where "
                       u"o.Name=%1.Checkman)=1"_s.arg(table));
    }
    // keyseq holds one LastKey per table name. It is created only when missing.
    if (!db.TableExists(u"keyseq"_s))
        db.ExecCommand(u"create table keyseq (TableName varchar(50) not null primary key, LastKey integer)"_s);
    QHash<QString, QStringList> sources; // parent -> "select max(...) from ..." of every holder
    // For example, equistatus collects "select max(StatusId) as K from equipments" and two selects
    // on states, one for StateId1 and one for StateId2.
    for (const TKeyReference &r : KeyReferences)
        sources[QString::fromUtf16(r.Parent)]
            << u"select max(%1) as K from %2"_s.arg(QString::fromUtf16(r.Column), QString::fromUtf16(r.Table));
    // Each parent's own max(Id) is put in a union with every holder's max, and the outer max takes
    // the largest. If equistatus Ids reach 40 but states.StateId2 holds 57, the mark is raised to
    // 57. Parents are independent, so the hash's order does not matter.
    for (auto it = sources.cbegin(); it != sources.cend(); ++it) {
        TRecordSet largest(&db);
        largest.OpenSql(u"select max(K) from (select max(Id) as K from %1 union all %2) m"_s.arg(
            it.key(), it.value().join(u" union all "_s)));
        const int key = largest.DataSet()->Field(0)->AsInteger();
        // The mark is raised only for a positive largest key.
        if (key > 0)
            TNewKeys::RaiseMark(db, it.key(), key);
    }
}

// Takes the steps above version FROM, recording each, inside the caller's
// transaction.
// Step 5: the system fields of the equipment extension (table 1 of fields:
// StyleId, a column of equipmentsx; StyleName and BoxId, read through the
// style) defined and placed in every box of a style or a category. Boxes made
// by older programs lack them, and the extension editor could not save into
// them. A box that has them already is left as it is.
void addExtensionSystemFields(TDatabase &db)
{
    constexpr int ExtensionTable = 1;
    constexpr int TextType = 1;
    constexpr int IntegerType = 5;
    const struct
    {
        QString Name;
        int Type;
        bool Physic;
    } system[] = {
        { u"StyleId"_s, IntegerType, true },
        { u"StyleName"_s, TextType, false },
        { u"BoxId"_s, IntegerType, false },
    };
    // Only StyleId is physical and needs a real column in equipmentsx. StyleName and BoxId get
    // only rows in fields.
    if (db.Connection().record(u"equipmentsx"_s).indexOf(u"StyleId"_s) < 0)
        db.ExecCommand(u"alter table equipmentsx add StyleId integer"_s);

    // This holds one field Id per entry of system, in order, whether the field was found or
    // inserted.
    QList<int> fieldIds;
    TNewKeys fieldKeys(&db, u"fields"_s);
    for (const auto &f : system) {
        TRecordSet found(&db);
        // Names match in any letter case. min(Id) picks one row when the name occurs twice, and
        // gives null when there is none.
        found.OpenSql(u"select min(Id) from fields where TabId=:TabId and upper(FldName)=upper(:Name)"_s,
                      { Param(u"TabId"_s, ExtensionTable), Param(u"Name"_s, f.Name) });
        const TField *id = found.DataSet()->Field(0);
        if (!id->IsNull()) {
            fieldIds << id->AsInteger();
            continue;
        }
        TRecordSet last(&db);
        // The new FldIndex is one past the largest index of table 1. A largest index of 12 gives
        // 13.
        last.OpenSql(u"select max(FldIndex) from fields where TabId=:TabId"_s, { Param(u"TabId"_s, ExtensionTable) });
        const int newId = fieldKeys.Next();
        // FldLabel is bound to the same Name parameter, so the label equals the field name. The
        // field is also marked system and not visible.
        db.ExecSql(u"insert into fields(Id, TabId, FldName, FldType, FldLabel, FldIndex, IsSystem, IsPhysic, "
                   u"IsVisible)values(:Id, :TabId, :Name, :Type, :Name, :FldIndex, :IsSystem, :IsPhysic, "
                   u":IsVisible)"_s,
                   { Param(u"Id"_s, newId), Param(u"TabId"_s, ExtensionTable), Param(u"Name"_s, f.Name),
                     Param(u"Type"_s, f.Type), Param(u"FldIndex"_s, last.DataSet()->Field(0)->AsInteger() + 1),
                     Param(u"IsSystem"_s, true), Param(u"IsPhysic"_s, f.Physic), Param(u"IsVisible"_s, false) });
        fieldIds << newId;
    }

    TRecordSet boxes(&db);
    // This lists the boxes used by any style or category. Each box appears once because the outer
    // query selects editbox Ids.
    boxes.OpenSql(u"select Id from editbox where Id in (select BoxId from equistyles) or Id in (select BoxId from "
                  u"equicatas) order by Id"_s);
    TNewKeys placeKeys(&db, u"boxfields"_s);
    const TDataSet *ds = boxes.DataSet();
    for (int i = 0; i < ds->RecordCount(); ++i) {
        // Every pair of box and system field is checked. Only missing placements are inserted, all
        // at the 10, 10 positions.
        const int box = ds->CellValue(i, 0).toInt();
        for (const int field : std::as_const(fieldIds)) {
            TRecordSet placed(&db);
            placed.OpenSql(u"select count(*) from boxfields where BoxId=:BoxId and FldId=:FldId"_s,
                           { Param(u"BoxId"_s, box), Param(u"FldId"_s, field) });
            if (placed.DataSet()->Field(0)->AsInteger() > 0)
                continue;
            db.ExecSql(u"insert into boxfields(Id, BoxId, FldId, PosLeft, PosTop, LabelLeft, LabelTop)values(:Id, "
                       u":BoxId, :FldId, 10, 10, 10, 10)"_s,
                       { Param(u"Id"_s, placeKeys.Next()), Param(u"BoxId"_s, box), Param(u"FldId"_s, field) });
        }
    }
    // Both key sources are committed only after every insert of the step.
    placeKeys.Commit();
    fieldKeys.Commit();
}

// Steps run in list order, and those at or below from are skipped. Each step gets its version row
// right after it runs, so one that throws writes no row. For example, from = 3 with steps 2 to 5
// runs 4 and 5 and inserts rows 4 and 5.
void runSteps(TDatabase &db, const QList<TSchema::TStep> &steps, int from)
{
    for (const TSchema::TStep &step : steps) {
        if (step.Version <= from)
            continue;
        step.Run(db);
        db.ExecSql(u"insert into schema_version (Version) values (:Version)"_s, { Param(u"Version"_s, step.Version) });
    }
}

// A version this program cannot bring up to date raises the reason.
void checkUpgradable(int version, int current)
{
    const QString problem = TSchema::VersionProblem(version, current);
    if (!problem.isEmpty())
        throw EZqError(problem);
}

// The tables of the schema script and their columns, read once.
struct TTableList
{
    QStringList Names;
    QHash<QString, QStringList> Columns; // by the lower-case table name
    QHash<QString, int> Widths; // "table.column" in lower case -> N of varchar(N)
};

// The column names of a "create table" body: the first word of every item
// between top-level commas.
QStringList columnsOf(const QString &body)
{
    // depth counts parentheses, so commas inside numeric(10,2) or inside a constraint's list do
    // not split items. For example, "Id integer, Price numeric(10,2), primary key (Id)" gives
    // three items and the columns Id and Price.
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
    // Items that begin with a constraint keyword are table constraints, not columns.
    static const QRegularExpression constraint(u"^(primary|unique|constraint|foreign|check)\\b"_s,
                                               QRegularExpression::CaseInsensitiveOption);
    QStringList columns;
    for (const QString &item : items) {
        const QString text = item.trimmed();
        if (text.isEmpty() || constraint.match(text).hasMatch())
            continue;
        // The name is the first word separated by whitespace. A bracketed [name] loses its
        // brackets.
        QString name = text.section(QRegularExpression(u"\\s"_s), 0, 0, QString::SectionSkipEmpty);
        if (name.startsWith(u'[') && name.endsWith(u']'))
            name = name.mid(1, name.size() - 2);
        columns << name;
    }
    return columns;
}

const TTableList &tableList()
{
    // The static lambda parses the script once, on first use. If reading the resource throws, the
    // exception leaves the initializer, and the next call tries again.
    static const TTableList list = [] {
        TTableList l;
        // This matches a whole statement and captures the table name and the body between the
        // first "(" and the last ")". Statements of other kinds, such as indexes or inserts, are
        // skipped.
        static const QRegularExpression create(u"^create\\s+table\\s+(\\w+)\\s*\\((.*)\\)$"_s,
                                               QRegularExpression::CaseInsensitiveOption
                                                   | QRegularExpression::DotMatchesEverythingOption);
        for (const QString &s : TSchema::Statements(TSchema::SchemaScript())) {
            const QRegularExpressionMatch m = create.match(s);
            if (!m.hasMatch())
                continue;
            l.Names << m.captured(1);
            QStringList columns = columnsOf(m.captured(2));
            // every table but the versions of the schema carries the version of its rows
            if (m.captured(1).compare(u"schema_version"_s, Qt::CaseInsensitive) != 0)
                columns << RowVersion::Column << u"RowMan"_s << u"RowTime"_s;
            // CheckLogin gets width 50, the same as the alter statement of step 4.
            if (ApprovedTables().contains(m.captured(1).toLower())) {
                columns << u"CheckLogin"_s;
                l.Widths.insert(m.captured(1).toLower() + u".checklogin"_s, 50);
            }
            l.Columns.insert(m.captured(1).toLower(), columns);
            // MultilineOption makes ^ match at each line start, so only column definitions that
            // begin a line of the body get a width. For example, "  Name varchar(50)," in table t
            // records "t.name" as 50.
            static const QRegularExpression varchar(u"^\\s*\\[?(\\w+)\\]?\\s+varchar\\((\\d+)\\)"_s,
                                                    QRegularExpression::CaseInsensitiveOption
                                                        | QRegularExpression::MultilineOption);
            for (auto it = varchar.globalMatch(m.captured(2)); it.hasNext();) {
                const QRegularExpressionMatch c = it.next();
                l.Widths.insert(m.captured(1).toLower() + u'.' + c.captured(1).toLower(), c.captured(2).toInt());
            }
            // RowMan's width is recorded for every table the script creates.
            l.Widths.insert(m.captured(1).toLower() + u".rowman"_s, 50);
        }
        return l;
    }();
    return list;
}

} // namespace

// The script is walked one character at a time. Quoted literals are copied whole, with a doubled
// quote as an escape. A "--" comment is dropped up to its line end but leaves a newline, so the
// words on either side stay apart. For example, "insert into t values ('a;b'); -- x;\nselect 1"
// gives "insert into t values ('a;b')" and "select 1".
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
            // For an unterminated literal, j reaches n, the copy is clamped to the script's end,
            // and i = n + 1 ends the loop.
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
        // Statements that are empty after trimming, such as ";;", are dropped.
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
    // A last statement without a closing semicolon is still kept.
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

// Tables that are not in the script are allowed. TableNames returns the same static list both
// times, so the two iterators belong to one container.
bool TSchema::IsOurs(TDatabase &db)
{
    const QStringList tables = db.Tables();
    return std::all_of(TableNames().cbegin(), TableNames().cend(),
                       [&tables](const QString &t) { return tables.contains(t, Qt::CaseInsensitive); });
}

void TSchema::Create(TDatabase &db)
{
    // Both scripts are read and split before the transaction begins, so a failed read throws
    // before anything starts.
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
    // the scripts make version 1
    runSteps(db, Steps(), 1);
    // Nothing is committed unless every statement and every step succeeded.
    t.Commit();
}

QList<TSchema::TStep> TSchema::Steps()
{
    // Versions must ascend, because runSteps records them in list order and Upgrade takes the last
    // one as the target. The last one, 5, equals CurrentVersion.
    return {
        { 2, installShippedReports },
        { 3, addFieldEditorColumns },
        { 4, addRowVersionsAndKeyMarks },
        { 5, addExtensionSystemFields },
    };
}

QString TSchema::VersionProblem(int version, int current)
{
    // Version returns 0 when schema_version is missing, which lands here. For example, version 6
    // with current 5 gives the "newer" text.
    if (version < 1)
        return u"数据库中没有版本记录,无法升级。"_s;
    if (version > current)
        return u"数据库的版本 (%1) 比本程序 (版本 %2) 新,请使用新版本的程序打开它。"_s.arg(version).arg(current);
    return QString();
}

bool TSchema::Upgrade(TDatabase &db)
{
    return Upgrade(db, Steps());
}

bool TSchema::Upgrade(TDatabase &db, const QList<TStep> &steps)
{
    // An empty step list means the scripts' version, 1.
    const int current = steps.isEmpty() ? 1 : steps.back().Version;
    int version = Version(db);
    checkUpgradable(version, current);
    // This first check is made outside any transaction, so an up-to-date database opens without
    // starting one.
    if (version == current)
        return false;
    TTransaction t(&db);
    // SQLite: the transaction holds the write lock already. The server: a
    // second workstation waits here until the first has committed its steps.
    if (db.Dialect().IsPostgres())
        db.ExecSql(u"lock table schema_version in exclusive mode"_s);
    // Read again after the lock, a version another workstation has just raised returns false or
    // runs only the remaining steps.
    version = Version(db);
    checkUpgradable(version, current);
    if (version == current)
        return false;
    runSteps(db, steps, version);
    t.Commit();
    return true;
}

QList<TSchema::TShippedReport> TSchema::ShippedReports()
{
    const QString folder = u":/db/reports/"_s;
    QList<TShippedReport> reports;
    // Each line of the index is "group TAB title TAB file". Blank lines and lines starting with
    // '#' are skipped.
    const QStringList lines = readResource(folder + u"index.txt"_s).split(u'\n');
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList parts = line.split(u'\t');
        bool ok = false;
        TShippedReport r;
        // ok stays false unless there are exactly three parts, and the || short-circuits, so
        // parts[1] and parts[2] are read only when they exist.
        if (parts.size() == 3)
            r.Group = parts[0].trimmed().toInt(&ok);
        if (!ok || parts[1].trimmed().isEmpty() || parts[2].trimmed().isEmpty())
            throw EZqError(u"报表模板清单有误: %1"_s.arg(line));
        r.Title = parts[1].trimmed();
        // A missing template file throws from readResourceBytes, naming its path.
        r.Text = readResourceBytes(folder + parts[2].trimmed());
        reports << r;
    }
    return reports;
}

int TSchema::Version(TDatabase &db)
{
    if (!db.TableExists(u"schema_version"_s))
        return 0;
    TRecordSet set(&db);
    set.OpenSql(u"select max(Version) from schema_version"_s);
    // This is the largest recorded version, not the count of rows.
    return set.DataSet()->Field(0)->AsInteger();
}

const QStringList &TSchema::TableNames()
{
    return tableList().Names;
}

QString TSchema::TableName(const QString &name)
{
    // This is a linear, case-insensitive search over the script's names, returning the script's
    // spelling.
    for (const QString &t : TableNames())
        if (t.compare(name, Qt::CaseInsensitive) == 0)
            return t;
    return QString();
}

int TSchema::TextWidth(const QString &table, const QString &column)
{
    // The key is built in lower case, like the keys of tableList. -1 covers columns without
    // varchar and unknown names.
    return tableList().Widths.value(table.toLower() + u'.' + column.toLower(), -1);
}

void TSchema::CheckTextWidths(const QString &table, const QList<std::pair<QString, QVariant>> &values)
{
    for (const auto &[column, value] : values) {
        // Only text values are measured. Numbers, dates and nulls pass.
        if (value.typeId() != QMetaType::QString)
            continue;
        const int width = TextWidth(table, column);
        if (width < 0)
            continue;
        // the engines count characters, not UTF-16 units
        const qsizetype length = ColumnWidth::Length(value.toString());
        // The first value that is too long throws, and later values are not checked.
        if (length > width)
            throw EZqError(TooLongText(column, width));
    }
}

QString TSchema::TooLongText(const QString &column, int width)
{
    return ColumnWidth::TooLongText(column, width);
}

QStringList TSchema::Columns(const QString &table)
{
    // An unknown name gives an empty TableName, whose lookup yields an empty list.
    return tableList().Columns.value(TableName(table).toLower());
}
