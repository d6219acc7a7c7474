/*
 * Edits the field definitions of one data table (table fields) in a query set ordered by FldIndex.
 * Changes go to the database first, in a transaction, and are then mirrored into the set through
 * putIntoSet or a row delete. A user field owns a data-table column named "fld" plus its id, which
 * Save adds and Delete drops; system fields keep the name given and get no column here. The tick
 * column is calculated from m_checkedIds, a text of comma-framed ids, and system rows always count
 * as ticked. Every statement uses m_table, so the table must be set before Open or any write.
 */
#include "FieldSet.h"

#include "data/Database.h"
#include "data/Errors.h"
#include "data/Field.h"
#include "data/NewKeys.h"
#include "data/SqlDialect.h"

#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QStringView>
#include <QVariant>
#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// A ticked id as it stands in the ticked-ids text.
QString idToken(int id)
{
    // The commas on both sides keep ids from matching inside longer ones: in ",3,,11," the token
    // ",1," is not found.
    return u","_s + QString::number(id) + u","_s;
}

int toInt(const QVariant &v)
{
    // Null reads as 0 here and, in toBool, as false, so a column left empty gives the RField
    // default.
    return v.isNull() ? 0 : v.toInt();
}

bool toBool(const QVariant &v)
{
    return !v.isNull() && v.toBool();
}

} // namespace

TFieldSet::TFieldSet(TDatabase *db)
    : TQuerySet(db)
{
    // Not a stored column: each row's value is worked out from rowChecked whenever a view asks for
    // it.
    m_checkBox = DeclareCalcField(
        TFieldType::Boolean, u"CheckBox"_s, [this](std::size_t row) { return QVariant(rowChecked(qint64(row))); }, true,
        u"选择"_s);
    m_checkBox->SetDisplayValues(u"√;"_s);
    m_id = DeclareField(TFieldType::Integer, u"Id"_s, -1, false);
    m_tabId = DeclareField(TFieldType::Integer, u"TabId"_s, -1, false);
    m_fldName = DeclareField(TFieldType::WideString, u"FldName"_s, 30, false, u"字段名"_s);
    m_fldType = DeclareField(TFieldType::Integer, u"FldType"_s, -1, false, u"字段类型"_s);
    m_fldLabel = DeclareField(TFieldType::WideString, u"FldLabel"_s, 50, true, u"项目名称"_s);
    m_fldIndex = DeclareField(TFieldType::Integer, u"FldIndex"_s, -1, true, u"顺序"_s);
    m_fldNote = DeclareField(TFieldType::Memo, u"FldNote"_s, -1, true, u"备注"_s);
    m_isSystem = DeclareField(TFieldType::Boolean, u"IsSystem"_s, -1, false);
    m_isPhysic = DeclareField(TFieldType::Boolean, u"IsPhysic"_s, -1, false);
    m_isVisible = DeclareField(TFieldType::Boolean, u"IsVisible"_s, -1, false);
    m_pickId = DeclareField(TFieldType::Integer, u"PickId"_s, -1, false);
    m_decimals = DeclareField(TFieldType::Integer, u"Decimals"_s, -1, false, u"小数位"_s);
    m_pickOnly = DeclareField(TFieldType::Boolean, u"PickOnly"_s, -1, false, u"只能选择"_s);
}

int TFieldSet::Open()
{
    // Ordering by Id after FldIndex gives fields with equal indexes a fixed order.
    return OpenSql(u"select f.* from fields f where f.TabId=:TabId order by f.FldIndex, f.Id"_s,
                   { Param(u"TabId"_s, m_table.Id) });
}

// ---------------------------------------------------------------------------
// Rows and records

RField TFieldSet::rowData(qint64 row) const
{
    const TDataSet *ds = DataSet();
    // Reads by physical row, so the cursor does not move.
    auto value = [ds, row](const TField *f) { return ds->RowValue(row, f->Index()); };
    RField r;
    r.Id = toInt(value(m_id));
    r.FldName = value(m_fldName).toString();
    r.FldType = toInt(value(m_fldType));
    r.FldLabel = value(m_fldLabel).toString();
    r.FldNote = value(m_fldNote).toString();
    r.FldIndex = toInt(value(m_fldIndex));
    r.IsSystem = toBool(value(m_isSystem));
    r.IsPhysic = toBool(value(m_isPhysic));
    r.IsVisible = toBool(value(m_isVisible));
    r.PickId = toInt(value(m_pickId));
    r.Decimals = toInt(value(m_decimals));
    r.PickOnly = toBool(value(m_pickOnly));
    return r;
}

RField TFieldSet::AsData() const
{
    const TDataSet *ds = DataSet();
    // With no current row the answer is a default RField, whose Id is 0.
    if (!ds->Active() || ds->CurrentRow() < 0)
        return RField();
    return rowData(ds->CurrentRow());
}

void TFieldSet::SetAsData(const RField &field)
{
    m_id->SetAsInteger(field.Id);
    // TabId always comes from the set's table, never from the record passed in.
    m_tabId->SetAsInteger(m_table.Id);
    m_fldName->SetAsString(field.FldName);
    m_fldType->SetAsInteger(field.FldType);
    m_fldLabel->SetAsString(field.FldLabel);
    m_fldIndex->SetAsInteger(field.FldIndex);
    m_fldNote->SetAsString(field.FldNote);
    m_isSystem->SetAsBoolean(field.IsSystem);
    m_isPhysic->SetAsBoolean(field.IsPhysic);
    m_isVisible->SetAsBoolean(field.IsVisible);
    // An id below 1 is stored as null, meaning no drop-down list.
    if (field.PickId < 1)
        m_pickId->Clear();
    else
        m_pickId->SetAsInteger(field.PickId);
    m_decimals->SetAsInteger(field.Decimals);
    m_pickOnly->SetAsBoolean(field.PickOnly);
}

void TFieldSet::putIntoSet(const RField &field)
{
    TDataSet *ds = DataSet();
    if (!ds->Active())
        return;
    // Locate and Edit start from browse mode, so any pending edit is ended first.
    ds->CheckBrowseMode();
    // An existing definition is updated in place; a new one is appended, so the set matches the
    // table without being read again.
    if (ds->Locate(u"Id"_s, field.Id))
        ds->Edit();
    else
        ds->Append();
    SetAsData(field);
    ds->Post();
}

// ---------------------------------------------------------------------------
// Column names and types

QString TFieldSet::ColumnNameOf(int fieldId)
{
    if (fieldId < 1)
        throw EZqError(u"字段编号 %1 无效, 不能生成字段的列名"_s.arg(fieldId));
    // Example: field 7 gives "fld7"; any id below 1 throws above.
    return u"fld"_s + QString::number(fieldId);
}

QString TFieldSet::CheckColumnName(const QString &name)
{
    // The length test rejects "fld" on its own, and any name failing these checks throws rather
    // than reaching a schema statement.
    if (name.size() > 3 && name.startsWith(u"fld"_s)) {
        bool ok = false;
        const int id = QStringView(name).mid(3).toInt(&ok);
        // only the exact text the name maker gives ("fld7", not "fld07" or "fld+7")
        if (ok && id > 0 && ColumnNameOf(id) == name)
            return name;
    }
    throw EZqError(u"\"%1\" 不是自定义字段的列名, 不能修改表结构: "
                   u"自定义字段的列名只能是 fld 加字段编号"_s.arg(name));
}

QString TFieldSet::CheckIdentifier(const QString &name)
{
    // A letter or underscore, then up to 62 more, so names run from 1 to 63 characters.
    static const QRegularExpression plain(u"^[A-Za-z_][A-Za-z0-9_]{0,62}$"_s);
    if (!plain.match(name).hasMatch())
        throw EZqError(u"\"%1\" 不是有效的表名或列名"_s.arg(name));
    return name;
}

QString TFieldSet::ColumnType(int typeCode)
{
    switch (typeCode) {
    case FieldTypes::Number:
        return u"double"_s;
    case FieldTypes::Text:
        return u"varchar(50)"_s;
    case FieldTypes::Date:
        return u"datetime"_s;
    case FieldTypes::Memo:
        return u"text"_s;
    case FieldTypes::Boolean:
        return u"boolean"_s;
    case FieldTypes::Integer:
        return u"integer"_s;
    default:
        // An unknown type code throws, so no column is ever added without a type.
        throw EZqError(u"zq: 不能识别的字段类型, 没有实现该字段应用."_s);
    }
}

bool TFieldSet::ColumnExists(const QString &tableName, const QString &columnName) const
{
    // The table name is checked before use; a table the connection does not know gives an empty
    // record, and so false.
    const QSqlRecord record = Database()->Connection().record(CheckIdentifier(tableName));
    return record.indexOf(columnName) >= 0;
}

bool TFieldSet::AddColumn(const QString &tableName, const QString &columnName, int type)
{
    const QString table = CheckIdentifier(tableName);
    const QString column = CheckColumnName(columnName);
    // Names cannot be bound in a schema statement, so both are checked before they are put into
    // the text.
    const QString portable = u"alter table %1 add %2 %3"_s.arg(table, column, ColumnType(type));
    TDatabase *db = Database();
    db->ExecSql(db->Dialect().RenderSchema(portable));
    // a schema statement reports no rows; getting here means the column exists
    return true;
}

void TFieldSet::dropColumn(const QString &tableName, const QString &columnName)
{
    const QString table = CheckIdentifier(tableName);
    const QString column = CheckColumnName(columnName);
    TDatabase *db = Database();
    db->ExecSql(db->Dialect().RenderSchema(u"alter table %1 drop column %2"_s.arg(table, column)));
}

// ---------------------------------------------------------------------------
// Writing definitions

bool TFieldSet::Save(RField &field)
{
    TDatabase *db = Database();
    RField data = field;
    // Example: 15 decimals are stored as 12 and -1 as 0.
    data.Decimals = std::clamp(data.Decimals, 0, RField::MaxDecimals);
    TTransaction transaction(db);
    std::optional<TNewKeys> keys;
    int rows = 0;
    if (data.Id != 0) {
        // the column name and the system flag stay as stored: they tie the
        // definition to its column
        TRecordSet stored(db);
        stored.OpenSql(u"select FldName, FldType, IsSystem from fields where Id=:Id"_s, { Param(u"Id"_s, data.Id) });
        // When no row has this id, the values are kept as given and the update below writes no
        // row, which ends in a rollback.
        if (!stored.DataSet()->IsEmpty()) {
            const bool system = stored.FieldByName(u"IsSystem"_s)->AsBoolean();
            // Only a user field's type is locked, since its column was made with that type; a
            // system field may change its type.
            if (!system && stored.FieldByName(u"FldType"_s)->AsInteger() != data.FldType)
                throw EZqError(u"字段 \"%1\" 已经建立, 不能修改它的类型"_s.arg(data.FldLabel));
            data.IsSystem = system;
            data.FldName = stored.FieldByName(u"FldName"_s)->AsString();
        }
    } else {
        keys.emplace(db, u"fields"_s);
        data.Id = keys->Next();
        TRecordSet maxIndex(db);
        maxIndex.OpenSql(u"select max(FldIndex) from fields where TabId=:TabId"_s, { Param(u"TabId"_s, m_table.Id) });
        // The new field goes after the last one of the table: one more than the largest index.
        data.FldIndex = maxIndex.DataSet()->Field(0)->AsInteger() + 1;
        if (!data.IsSystem) {
            // A user field's name is always made from its id, so a caller's FldName is replaced.
            data.FldName = ColumnNameOf(data.Id);
            AddColumn(m_table.Name, data.FldName, data.FldType);
        }
    }
    const TDBParameters params {
        Param(u"TabId"_s, m_table.Id),
        Param(u"FldName"_s, data.FldName),
        Param(u"FldType"_s, data.FldType),
        Param(u"FldLabel"_s, data.FldLabel),
        Param(u"FldIndex"_s, data.FldIndex),
        Param(u"FldNote"_s, data.FldNote),
        Param(u"IsSystem"_s, data.IsSystem),
        Param(u"IsPhysic"_s, data.IsPhysic),
        Param(u"IsVisible"_s, data.IsVisible),
        Param(u"PickId"_s, data.PickId < 1 ? QVariant() : QVariant(data.PickId)),
        Param(u"Decimals"_s, data.Decimals),
        Param(u"PickOnly"_s, data.PickOnly),
        Param(u"Id"_s, data.Id),
    };
    // The caller's id decides update or insert; data.Id already holds the new key at this point.
    if (field.Id != 0)
        rows = db->ExecSql(
            u"update fields set TabId=:TabId, FldName=:FldName, FldType=:FldType, "
            u"FldLabel=:FldLabel, FldIndex=:FldIndex, FldNote=:FldNote, IsSystem=:IsSystem, "
            u"IsPhysic=:IsPhysic, IsVisible=:IsVisible, PickId=:PickId, Decimals=:Decimals, PickOnly=:PickOnly "
            u"where Id=:Id"_s,
            params);
    else
        rows = db->ExecSql(u"insert into fields(TabId, FldName, FldType, FldLabel, FldIndex, FldNote, IsSystem, "
                           u"IsPhysic, IsVisible, PickId, Decimals, PickOnly, Id)values(:TabId, :FldName, "
                           u":FldType, :FldLabel, :FldIndex, :FldNote, :IsSystem, :IsPhysic, :IsVisible, :PickId, "
                           u":Decimals, :PickOnly, :Id)"_s,
                           params);
    if (rows != 1) {
        // nothing half done stays behind (a new column goes with the rollback)
        transaction.Rollback();
        return false;
    }
    transaction.Commit();
    // Brings the record to the RField convention of 0 for no list, after null was written to the
    // table.
    if (data.PickId < 1)
        data.PickId = 0;
    // The caller gets back what was stored: the new id, the stored name and the new index.
    field = data;
    putIntoSet(field);
    return true;
}

bool TFieldSet::Delete(const RField &field)
{
    TDataSet *ds = DataSet();
    if (!ds->Active())
        return false;
    ds->CheckBrowseMode();
    // A field not in the set is left alone, in the set and in the table.
    if (!ds->Locate(u"Id"_s, field.Id))
        return false;
    // The checks below use the definition as the set holds it, not the record passed in.
    const RField stored = AsData();
    if (stored.IsSystem)
        throw EZqError(u"\"%1\" 是系统字段, 系统需要它, 不能删除"_s.arg(stored.FldLabel));
    // a user field's column is always its own "fld<Id>"; never drop another one
    const QString column = ColumnNameOf(stored.Id);
    if (stored.FldName != column)
        throw EZqError(u"字段 \"%1\" 的列名 \"%2\" 与它的编号不符, 不能删除"_s.arg(stored.FldLabel, stored.FldName));

    TDatabase *db = Database();
    TTransaction transaction(db);
    // The column is dropped only if it exists, so a definition whose column is missing can still
    // be removed.
    if (ColumnExists(m_table.Name, column))
        dropColumn(m_table.Name, column);
    // Placements in field boxes go with the definition, so no box keeps a field that no longer
    // exists.
    db->ExecSql(u"delete from boxfields where FldId=:FldId"_s, { Param(u"FldId"_s, stored.Id) });
    db->ExecSql(u"delete from fields where Id=:Id"_s, { Param(u"Id"_s, stored.Id) });
    transaction.Commit();

    // The set's row is removed only after the commit, so the set changes only once the table has.
    if (ds->Locate(u"Id"_s, stored.Id))
        ds->Delete();
    return true;
}

void TFieldSet::EnsureSystemField(int type, const QString &name, bool visible, bool physical)
{
    const TDataSet *ds = DataSet();
    if (ds->Active()) {
        // Only loaded rows are searched, case-insensitively, so Open must come first or the field
        // is saved again.
        for (int i = 0; i < ds->RecordCount(); ++i)
            if (ds->CellValue(i, m_fldName->Index()).toString().compare(name, Qt::CaseInsensitive) == 0)
                return;
    }
    RField f;
    f.Id = 0;
    f.FldName = name;
    f.FldLabel = name;
    f.FldType = type;
    f.IsSystem = true;
    f.IsPhysic = physical;
    f.IsVisible = visible;
    f.PickId = 0;
    // Id 0 makes Save insert it, and IsSystem keeps its name and adds no column.
    Save(f);
}

// ---------------------------------------------------------------------------
// Order

bool TFieldSet::MoveUp(const RField &field)
{
    return moveField(field, -1);
}

bool TFieldSet::MoveDown(const RField &field)
{
    return moveField(field, 1);
}

bool TFieldSet::moveField(const RField &field, int step)
{
    TDatabase *db = Database();
    TTransaction transaction(db);
    TRecordSet rows(db);
    rows.OpenSql(u"select Id, FldIndex from fields where TabId=:TabId order by FldIndex, Id"_s,
                 { Param(u"TabId"_s, m_table.Id) });
    // The order is read from the table, not the set, so the move works on what is stored.
    const TDataSet *ds = rows.DataSet();
    QList<int> ids;
    QHash<int, int> oldIndex;
    for (int i = 0; i < ds->RecordCount(); ++i) {
        const int id = toInt(ds->CellValue(i, 0));
        ids << id;
        oldIndex.insert(id, toInt(ds->CellValue(i, 1)));
    }
    const qsizetype at = ids.indexOf(field.Id);
    const qsizetype neighbour = at + step;
    // A field not found, the first moved up or the last moved down answers false and writes
    // nothing.
    if (at < 0 || neighbour < 0 || neighbour >= ids.size())
        return false;
    ids.swapItemsAt(at, neighbour);
    // the order is written as 1, 2, 3 ...: gaps left by deleted fields and
    // equal numbers cannot keep the two from trading places
    for (qsizetype i = 0; i < ids.size(); ++i) {
        const int index = int(i) + 1;
        // Only rows whose number changes are written. Example: A, B and C at 1, 3, 3; moving C up
        // gives A, C, B, numbered 1, 2, 3, so only C is written.
        if (oldIndex.value(ids[i]) != index)
            db->ExecSql(u"update fields set FldIndex=:FldIndex where Id=:Id"_s,
                        { Param(u"FldIndex"_s, index), Param(u"Id"_s, ids[i]) });
    }
    transaction.Commit();
    return true;
}

// ---------------------------------------------------------------------------
// Ticks

bool TFieldSet::rowChecked(qint64 row) const
{
    const TDataSet *ds = DataSet();
    if (row < 0)
        return false;
    // System fields always count as ticked, whatever m_checkedIds holds.
    if (toBool(ds->RowValue(row, m_isSystem->Index())))
        return true;
    const QVariant id = ds->RowValue(row, m_id->Index());
    if (id.isNull())
        return false;
    return m_checkedIds.contains(idToken(id.toInt()));
}

bool TFieldSet::RowChecked() const
{
    const TDataSet *ds = DataSet();
    if (!ds->Active())
        return false;
    return rowChecked(ds->CurrentRow());
}

void TFieldSet::SetRowChecked(bool checked)
{
    const TDataSet *ds = DataSet();
    if (!ds->Active() || ds->CurrentRow() < 0)
        return;
    const QString token = idToken(m_id->AsInteger());
    if (checked) {
        // Checking for the token first keeps an id from being added twice.
        if (!m_checkedIds.contains(token))
            m_checkedIds += token;
    } else {
        const qsizetype at = m_checkedIds.indexOf(token);
        // The token is replaced by a single comma, so its neighbours keep their framing: ",3,,7,"
        // without ",3," becomes ",,7,".
        if (at >= 0)
            m_checkedIds.replace(at, token.size(), u","_s);
    }
}

RFields TFieldSet::CheckedFields() const
{
    RFields out;
    const TDataSet *ds = DataSet();
    if (!ds->Active())
        return out;
    // read by row, so the cursor and the views stay where they are
    for (int i = 0; i < ds->RecordCount(); ++i) {
        const qint64 row = ds->PhysicalRow(i);
        if (rowChecked(row))
            out << rowData(row);
    }
    return out;
}

void TFieldSet::SetCheckedFields(const RFields &fields)
{
    // Ticks are replaced, not added to; with the set closed, none remain.
    m_checkedIds.clear();
    TDataSet *ds = DataSet();
    if (!ds->Active())
        return;
    for (const RField &f : fields) {
        const QString token = idToken(f.Id);
        if (m_checkedIds.contains(token))
            continue;
        for (int i = 0; i < ds->RecordCount(); ++i) {
            // The null check keeps a row without an id, which toInt reads as 0, from matching a
            // field whose Id is 0.
            if (toInt(ds->CellValue(i, m_id->Index())) == f.Id && !ds->CellIsNull(i, m_id->Index())) {
                m_checkedIds += token;
                break;
            }
        }
    }
    // views recalculate the tick column
    RefreshAt(m_id);
}
