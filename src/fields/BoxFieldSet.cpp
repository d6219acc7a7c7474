/*
 * A query set over a table's box layout, in which each boxfields row places a field and its label
 * in a box, joined to the field's definition and its pick items. Open loads every row of the
 * table, SelectBox filters them in memory to one box, and GetFields copies the filtered rows into
 * RBoxFields; LoadBox runs all three. SaveBoxFields and AddSystemFields write boxfields rows
 * inside one transaction and roll back on the first statement that does not touch exactly one row.
 * InsertValues and UpdateValues turn the values of RBoxFields into statements on a data table;
 * identifiers pass through TFieldSet::CheckIdentifier and values are bound as parameters.
 */
#include "BoxFieldSet.h"

#include "FieldSet.h"
#include "data/Database.h"
#include "data/Errors.h"
#include "data/Field.h"
#include "data/NewKeys.h"
#include "data/RowVersion.h"
#include "data/SqlDialect.h"

#include <QSet>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

int toInt(const QVariant &v)
{
    // A null value reads as 0 here and as false in toBool, so GetFields never yields a null.
    return v.isNull() ? 0 : v.toInt();
}

bool toBool(const QVariant &v)
{
    return !v.isNull() && v.toBool();
}

} // namespace

TBoxFieldSet::TBoxFieldSet(TDatabase *db)
    : TQuerySet(db)
{
    // The declared names match the columns and aliases that the query in Open returns; PickItem,
    // for example, is the alias of p.Items.
    m_id = DeclareField(TFieldType::Integer, u"Id"_s, -1, false);
    m_boxId = DeclareField(TFieldType::Integer, u"BoxId"_s, -1, false);
    m_fldId = DeclareField(TFieldType::Integer, u"FldId"_s, -1, false);
    m_fldName = DeclareField(TFieldType::WideString, u"FldName"_s, 30, true, u"字段名称"_s);
    m_fldType = DeclareField(TFieldType::Integer, u"FldType"_s, -1, false, u"字段类型"_s);
    m_fldLabel = DeclareField(TFieldType::WideString, u"FldLabel"_s, 50, true, u"项目名称"_s);
    m_fldIndex = DeclareField(TFieldType::Integer, u"FldIndex"_s, -1, true, u"顺序"_s);
    m_fldNote = DeclareField(TFieldType::Memo, u"FldNote"_s, -1, true, u"备注"_s);
    m_isSystem = DeclareField(TFieldType::Boolean, u"IsSystem"_s, -1, true);
    m_isPhysic = DeclareField(TFieldType::Boolean, u"IsPhysic"_s, -1, true);
    m_isVisible = DeclareField(TFieldType::Boolean, u"IsVisible"_s, -1, true);
    m_pickId = DeclareField(TFieldType::Integer, u"PickId"_s, -1, true);
    m_pickItem = DeclareField(TFieldType::Memo, u"PickItem"_s, -1, true);
    m_posTop = DeclareField(TFieldType::Integer, u"PosTop"_s, -1, true);
    m_posLeft = DeclareField(TFieldType::Integer, u"PosLeft"_s, -1, true);
    m_labelTop = DeclareField(TFieldType::Integer, u"LabelTop"_s, -1, true);
    m_labelLeft = DeclareField(TFieldType::Integer, u"LabelLeft"_s, -1, true);
    m_decimals = DeclareField(TFieldType::Integer, u"Decimals"_s, -1, false);
    m_pickOnly = DeclareField(TFieldType::Boolean, u"PickOnly"_s, -1, false);
}

int TBoxFieldSet::Open(int tableId)
{
    // The left joins keep box rows that have no pick list. The TabId condition, however, drops
    // rows whose field is missing. Ordering by BoxId and then Id fixes the order that GetFields
    // returns.
    return OpenSql(
        u"select k.FldId, k.Id, k.BoxId, f.FldName, f.FldType, f.FldLabel, f.FldIndex, f.FldNote, "
        u"f.IsSystem, f.IsPhysic, f.IsVisible, f.PickId, p.Items as PickItem, k.PosTop, k.PosLeft, "
        u"k.LabelTop, k.LabelLeft, f.Decimals, f.PickOnly from boxfields k left join fields f on k.FldId=f.Id "
        u"left join pickitems p on f.PickId=p.Id where f.TabId=:TabId order by k.BoxId, k.Id"_s,
        { Param(u"TabId"_s, tableId) });
}

void TBoxFieldSet::SelectBox(int boxId, bool allFields)
{
    TDataSet *ds = DataSet();
    // The column indexes are looked up once and captured, so the filter does no name lookup per
    // row.
    const int box = m_boxId->Index();
    const int visible = m_isVisible->Index();
    ds->SetFilter([ds, boxId, allFields, box, visible](qint64 row) {
        const QVariant b = ds->RowValue(row, box);
        if (b.isNull() || b.toInt() != boxId)
            return false;
        // With allFields false, only visible fields pass; a null IsVisible counts as hidden.
        return allFields || toBool(ds->RowValue(row, visible));
    });
    ds->SetFiltered(true);
}

RBoxFields TBoxFieldSet::GetFields() const
{
    RBoxFields out;
    const TDataSet *ds = DataSet();
    // A set that was never opened gives an empty list rather than an error.
    if (!ds->Active())
        return out;
    for (int i = 0; i < ds->RecordCount(); ++i) {
        // The loop runs over the records the filter lets through, mapped to their rows in the data
        // set.
        const qint64 row = ds->PhysicalRow(i);
        auto value = [ds, row](const TField *f) { return ds->RowValue(row, f->Index()); };
        RBoxField e;
        e.Id = toInt(value(m_id));
        e.Field.Id = toInt(value(m_fldId));
        e.Field.FldName = value(m_fldName).toString();
        e.Field.FldType = toInt(value(m_fldType));
        e.Field.FldLabel = value(m_fldLabel).toString();
        e.Field.FldNote = value(m_fldNote).toString();
        e.Field.FldIndex = toInt(value(m_fldIndex));
        e.Field.IsSystem = toBool(value(m_isSystem));
        e.Field.IsPhysic = toBool(value(m_isPhysic));
        e.Field.IsVisible = toBool(value(m_isVisible));
        e.Field.PickId = toInt(value(m_pickId));
        e.Field.PickItem = value(m_pickItem).toString();
        e.Field.Decimals = toInt(value(m_decimals));
        e.Field.PickOnly = toBool(value(m_pickOnly));
        e.PosTop = toInt(value(m_posTop));
        e.PosLeft = toInt(value(m_posLeft));
        e.LabelTop = toInt(value(m_labelTop));
        e.LabelLeft = toInt(value(m_labelLeft));
        out << e;
    }
    return out;
}

RBoxFields TBoxFieldSet::LoadBox(int tableId, int boxId, bool allFields)
{
    // A new set and query on every call; nothing is cached between calls.
    TBoxFieldSet set;
    set.Open(tableId);
    set.SelectBox(boxId, allFields);
    return set.GetFields();
}

// ---------------------------------------------------------------------------
// Storing boxes

bool TBoxFieldSet::SaveBoxFields(int boxId, const RBoxFields &fields)
{
    TDatabase *db = GDatabase;
    TTransaction transaction(db);
    TNewKeys keys(db, u"boxfields"_s);

    QSet<int> kept;
    // Entries with Id above 0 are stored rows to keep, and the rest are new. Example: entries with
    // Ids {5, 0, 7} and stored {5, 6, 7}: 6 is deleted, 5 and 7 are updated, and the 0 entry is
    // inserted under a new key.
    for (const RBoxField &e : fields)
        if (e.Id > 0)
            kept.insert(e.Id);
    // fields taken out of the box
    {
        TRecordSet stored(db);
        stored.OpenSql(u"select Id from boxfields where BoxId=:BoxId"_s, { Param(u"BoxId"_s, boxId) });
        const TDataSet *ds = stored.DataSet();
        for (int i = 0; i < ds->RecordCount(); ++i) {
            const int id = toInt(ds->CellValue(i, 0));
            if (!kept.contains(id))
                db->ExecSql(u"delete from boxfields where Id=:Id"_s, { Param(u"Id"_s, id) });
        }
    }
    for (const RBoxField &e : fields) {
        const bool isNew = e.Id < 1;
        const int id = isNew ? keys.Next() : e.Id;
        const TDBParameters params {
            Param(u"BoxId"_s, boxId),
            Param(u"FldId"_s, e.Field.Id),
            Param(u"PosTop"_s, e.PosTop),
            Param(u"PosLeft"_s, e.PosLeft),
            Param(u"LabelTop"_s, e.LabelTop),
            Param(u"LabelLeft"_s, e.LabelLeft),
            Param(u"Id"_s, id),
        };
        const int rows = isNew
            ? db->ExecSql(u"insert into boxfields(BoxId, FldId, PosTop, PosLeft, LabelTop, LabelLeft, Id)"
                          u"values(:BoxId, :FldId, :PosTop, :PosLeft, :LabelTop, :LabelLeft, :Id)"_s,
                          params)
            : db->ExecSql(u"update boxfields set BoxId=:BoxId, FldId=:FldId, PosTop=:PosTop, PosLeft=:PosLeft, "
                          u"LabelTop=:LabelTop, LabelLeft=:LabelLeft where Id=:Id"_s,
                          params);
        // Any insert or update that does not affect exactly one row undoes the whole save,
        // deletions included.
        if (rows != 1) {
            transaction.Rollback();
            return false;
        }
    }
    transaction.Commit();
    return true;
}

bool TBoxFieldSet::AddSystemFields(int tableId, int boxId)
{
    TDatabase *db = GDatabase;
    TTransaction transaction(db);
    TNewKeys keys(db, u"boxfields"_s);
    TRecordSet system(db);
    // System fields are inserted in FldIndex order (Id breaks ties), each with field and label
    // placed at 10, 10.
    system.OpenSql(u"select Id from fields where TabId=:TabId and IsSystem=:IsSystem order by FldIndex, Id"_s,
                   { Param(u"TabId"_s, tableId), Param(u"IsSystem"_s, true) });
    const TDataSet *ds = system.DataSet();
    for (int i = 0; i < ds->RecordCount(); ++i) {
        const int rows = db->ExecSql(u"insert into boxfields(BoxId, FldId, PosLeft, PosTop, LabelLeft, LabelTop, Id)"
                                     u"values(:BoxId, :FldId, :PosLeft, :PosTop, :LabelLeft, :LabelTop, :Id)"_s,
                                     { Param(u"BoxId"_s, boxId), Param(u"FldId"_s, toInt(ds->CellValue(i, 0))),
                                       Param(u"PosLeft"_s, 10), Param(u"PosTop"_s, 10), Param(u"LabelLeft"_s, 10),
                                       Param(u"LabelTop"_s, 10), Param(u"Id"_s, keys.Next()) });
        if (rows != 1) {
            transaction.Rollback();
            return false;
        }
    }
    transaction.Commit();
    return true;
}

// ---------------------------------------------------------------------------
// Values of a record

QVariant TBoxFieldSet::ParamValue(const RBoxField &entry)
{
    const QVariant &v = entry.Value;
    // The dialect's null marker becomes SQL NULL.
    if (SqlDialect::IsNullValue(v))
        return QVariant();
    switch (entry.Field.FldType) {
    case FieldTypes::Number:
    case FieldTypes::Date:
    case FieldTypes::Boolean:
    case FieldTypes::Integer:
        // For number, date, boolean and integer fields an empty text becomes NULL; text fields
        // keep an empty string.
        if (v.toString().isEmpty())
            return QVariant();
        break;
    default:
        break;
    }
    return v;
}

QString TBoxFieldSet::systemColumn(int fieldId)
{
    TRecordSet stored(GDatabase);
    // The lookup succeeds only for a field flagged as system; the name then goes through
    // CheckIdentifier because it is placed into the SQL text.
    stored.OpenSql(u"select FldName from fields where Id=:Id and IsSystem=:IsSystem"_s,
                   { Param(u"Id"_s, fieldId), Param(u"IsSystem"_s, true) });
    if (stored.DataSet()->IsEmpty())
        throw EZqError(u"编号为 %1 的字段不是系统字段, 不能按系统字段写入"_s.arg(fieldId));
    return TFieldSet::CheckIdentifier(stored.DataSet()->Field(0)->AsString());
}

QList<TBoxFieldSet::TValueColumn> TBoxFieldSet::valueColumns(const RBoxFields &fields, const QString &keyColumn)
{
    QList<TValueColumn> out;
    // The key column is seeded so that it is never assigned as a value. Names compare
    // case-insensitively and the first one wins. Example: key "Id" and fields "Name", "name", "ID"
    // give only Name.
    QSet<QString> seen { keyColumn.toLower() };
    for (const RBoxField &e : fields) {
        if (!e.Field.IsPhysic)
            continue;
        // System fields are stored under their own name, and all other fields under the column
        // name derived from their Id.
        const QString name = e.Field.IsSystem ? systemColumn(e.Field.Id) : TFieldSet::ColumnNameOf(e.Field.Id);
        // a column named twice (or the key again) would make the statement fail
        if (seen.contains(name.toLower()))
            continue;
        seen.insert(name.toLower());
        out << TValueColumn { name, ParamValue(e) };
    }
    return out;
}

bool TBoxFieldSet::InsertValues(const QString &tableName, const RBoxFields &fields, const RBoxField &key)
{
    const QString table = TFieldSet::CheckIdentifier(tableName);
    const QString keyColumn = TFieldSet::CheckIdentifier(key.Field.FldName);
    const QList<TValueColumn> columns = valueColumns(fields, keyColumn);
    // The key comes first, and every parameter is named after its column. Example: table t, key
    // Id, columns A and B give "insert into t (Id, A, B)values(:Id, :A, :B)".
    QString names = keyColumn;
    QString values = u":"_s + keyColumn;
    TDBParameters params { Param(keyColumn, key.Value) };
    for (const TValueColumn &c : columns) {
        names += u", "_s + c.Name;
        values += u", :"_s + c.Name;
        params << Param(c.Name, c.Value);
    }
    return GDatabase->ExecSql(u"insert into %1 (%2)values(%3)"_s.arg(table, names, values), params) == 1;
}

bool TBoxFieldSet::UpdateValues(const QString &tableName, const RBoxFields &fields, const RBoxField &key)
{
    const QString table = TFieldSet::CheckIdentifier(tableName);
    const QString keyColumn = TFieldSet::CheckIdentifier(key.Field.FldName);
    const QList<TValueColumn> columns = valueColumns(fields, keyColumn);
    // With nothing to set, no statement is run and the answer is false.
    if (columns.isEmpty())
        return false;
    QStringList assignments;
    TDBParameters params;
    for (const TValueColumn &c : columns) {
        assignments << QString(c.Name + u"=:"_s + c.Name);
        params << Param(c.Name, c.Value);
    }
    // The key's parameter is added after the assignments. Example: "update t set A=:A, B=:B where
    // Id=:Id", which is true only when exactly one row changes.
    params << Param(keyColumn, key.Value);
    const QString sql = u"update %1 set %2 where %3=:%3"_s.arg(table, assignments.join(u", "_s), keyColumn);
    return GDatabase->ExecSql(sql, params) == 1;
}

int TBoxFieldSet::UpdateValues(const QString &tableName, const RBoxFields &fields, const RBoxField &key, int version)
{
    const QString table = TFieldSet::CheckIdentifier(tableName);
    const QString keyColumn = TFieldSet::CheckIdentifier(key.Field.FldName);
    QStringList assignments;
    TDBParameters params;
    for (const TValueColumn &c : valueColumns(fields, keyColumn)) {
        assignments << QString(c.Name + u"=:"_s + c.Name);
        params << Param(c.Name, c.Value);
    }
    // There is no check for an empty list in this overload. The assignments and parameters are
    // passed to RowVersion::Update together with the key and the version, and its count is
    // returned unchanged.
    return RowVersion::Update(GDatabase, table, assignments.join(u", "_s), params, keyColumn, key.Value, version);
}
