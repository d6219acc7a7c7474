/*
 * TChangeTable describes one kind of change request: its columns, key, list SQL and
 * department-code column. TChangeWhere is the filter record. TChangeSet declares one field per
 * table column, then looks up the key, equipment and row-version fields by name. Open combines the
 * filter's conditions with the code-right row limits into one builder and runs the table's list
 * SQL with them. The cursor-stepping, row-removal and id-reading members work like the free
 * helpers in ChangeRequest, but on the set's own fields.
 */
#include "ChangeSet.h"

#include "data/Errors.h"
#include "data/RowVersion.h"

using namespace Qt::StringLiterals;

// Keeps declaration order and includes only the columns whose Stored flag is set.
QStringList TChangeTable::StoredColumns() const
{
    QStringList names;
    for (const TChangeColumn &c : Columns)
        if (c.Stored)
            names << c.Name;
    return names;
}

// ---------------------------------------------------------------------------

TChangeWhere::TChangeWhere()
{
    // Id and AssetId are hidden integer filter fields; only the equipment code is visible, with a
    // length of 50.
    IdFld = AddField(TFieldType::Integer, u"Id"_s, false);
    AssetIdFld = AddField(TFieldType::Integer, u"AssetId"_s, false);
    AssetCodeFld = AddFieldDef(TFieldType::WideString, u"AssetCode"_s, 50, true, u"设备编号"_s);
}

TConditionBuilder TChangeWhere::Conditions()
{
    // Edits are flushed first, so the conditions are built from the field values as they stand
    // after that.
    FlushEdits();
    TConditionBuilder c;
    AddConditions(c);
    return c;
}

// ---------------------------------------------------------------------------

TChangeSet::TChangeSet(const TChangeTable &table, std::unique_ptr<TChangeWhere> where, TDatabase *db)
    : TQuerySet(db)
    , m_table(table)
    , m_where(std::move(where))
    , m_codeRight(CurrentCodeRight ? *CurrentCodeRight : UnrestrictedCodeRight())
{
    // Fields are declared in the table's column order. The table must contain the key, AssetId,
    // AssetCode, AssetName, AssetPartno and the row-version column, because Column looks each of
    // them up by name right after.
    for (const TChangeColumn &c : table.Columns)
        DeclareField(c.Type, c.Name, c.Size, c.Visible, c.Label);
    IdFld = Column(table.Key);
    AssetIdFld = Column(u"AssetId"_s);
    AssetCodeFld = Column(u"AssetCode"_s);
    AssetNameFld = Column(u"AssetName"_s);
    AssetPartnoFld = Column(u"AssetPartno"_s);
    RowVerFld = Column(RowVersion::Column);
}

TChangeSet::~TChangeSet() = default;

// The leading columns of every change table: the hidden key and equipment id, and three visible
// equipment columns passed through Joined.
TChangeColumns TChangeSet::AssetColumns()
{
    return {
        { TFieldType::Integer, u"Id"_s, -1, false, {} },
        { TFieldType::Integer, u"AssetId"_s, -1, false, {} },
        Joined({ TFieldType::WideString, u"AssetCode"_s, 50, true, u"设备编号"_s }),
        Joined({ TFieldType::WideString, u"AssetName"_s, 50, true, u"设备名称"_s }),
        Joined({ TFieldType::WideString, u"AssetPartno"_s, 50, true, u"型号规格"_s }),
    };
}

// The trailing bookkeeping columns, all hidden: the row version, the editor's name and the time.
TChangeColumns TChangeSet::VersionColumns()
{
    return {
        { TFieldType::Integer, RowVersion::Column, -1, false, {} },
        { TFieldType::WideString, u"RowMan"_s, 50, false, {} },
        { TFieldType::DateTime, u"RowTime"_s, -1, false, {} },
    };
}

int TChangeSet::Open()
{
    // ListSelect adds the operator's row limits to the same builder, so WhereText and Params below
    // include both the filter and those limits.
    TConditionBuilder c = m_where->Conditions();
    const QString select = ListSelect(c);
    return OpenSql(select + c.WhereText(), c.Params());
}

QString TChangeSet::AssetPartnoSql()
{
    return u"e.PartNo as AssetPartno"_s;
}

QString TChangeSet::ListSelect(TConditionBuilder &c)
{
    // The operator's limits follow the filter's conditions; an item without
    // a code passes the prefix, as in the equipment ledger.
    m_codeRight.AddRowLimits(c, m_table.DeptCode);

    QString sql = m_table.ListSql;
    // The replace matches AssetPartnoSql() literally, so ListSql has to contain that exact
    // expression for the hidden text to take the part number's place.
    if (!m_codeRight.PartnoVisible)
        sql.replace(AssetPartnoSql(), u"'"_s + HiddenValueText() + u"' as AssetPartno"_s);
    // The flag is set both ways, so a set reopened under other rights does not keep an earlier
    // setting.
    AssetPartnoFld->SetConcealed(!m_codeRight.PartnoVisible);
    return sql;
}

// The rights of the operator logged in, or unrestricted rights when nobody is, passed through
// MasksOnly.
TCodeRightData TChangeSet::SingleRecordRight()
{
    return (CurrentCodeRight ? *CurrentCodeRight : UnrestrictedCodeRight()).MasksOnly();
}

// Works like StepRow, with IdFld as the key: with 5 rows, forward from row 5 answers false and
// leaves id untouched.
bool TChangeSet::step(bool forward, int &id)
{
    TDataSet *ds = DataSet();
    if (!ds->Active() || ds->IsEmpty())
        return false;
    // Decided by the row number, not by the begin and end marks, which a
    // grid moving the cursor may leave as they were.
    const int recNo = ds->RecNo();
    if (forward ? recNo >= ds->RecordCount() : recNo <= 1)
        return false;
    ds->SetRecNo(forward ? recNo + 1 : recNo - 1);
    id = IdFld->AsInteger();
    return true;
}

// Works like RemoveCachedRow, using the set's own key field.
bool TChangeSet::RemoveRow(int id, bool done)
{
    if (!done)
        return done;
    TDataSet *ds = DataSet();
    if (ds->Active() && ds->Locate(IdFld->FieldName(), QVariant(id)))
        ds->Delete();
    return done;
}

// Answers false and leaves d untouched when the set is closed; otherwise copies the common fields
// of the current row.
bool TChangeSet::ReadChange(TChangeData &d) const
{
    if (!Active())
        return false;
    d.Id = IdFld->AsInteger();
    d.AssetId = AssetIdFld->AsInteger();
    d.AssetCode = AssetCodeFld->AsString();
    d.AssetName = AssetNameFld->AsString();
    d.AssetPartno = AssetPartnoFld->AsString();
    d.RowVer = RowVerFld->AsInteger();
    return true;
}

// One entry per row in row order, read by cell, so the cursor stays where it is.
TAssetIdArray TChangeSet::RowAssetIds() const
{
    TAssetIdArray ids;
    const TDataSet *ds = DataSet();
    if (!ds->Active())
        return ids;
    const int count = ds->RecordCount();
    ids.reserve(count);
    const int column = AssetIdFld->Index();
    for (int i = 0; i < count; ++i)
        ids << ds->CellValue(i, column).toInt();
    return ids;
}

QVariant TChangeSet::NullableInt(const TField *f)
{
    return f->IsNull() ? QVariant() : QVariant(f->AsInteger());
}

QVariant TChangeSet::NullableFloat(const TField *f)
{
    return f->IsNull() ? QVariant() : QVariant(f->AsFloat());
}

QVariant TChangeSet::NullableDateTime(const TField *f)
{
    if (f->IsNull())
        return QVariant();
    // A field that is not null but holds an invalid date also gives Null.
    const QDateTime dt = f->AsDateTime();
    return dt.isValid() ? QVariant(dt) : QVariant();
}
