/*
 * Holds helpers for sets of change requests. They collect the equipment id of each row, step the
 * cursor one row, drop a cached row once its database row is gone, and read nullable fields into
 * QVariant values. Each works on the data set behind a TSqlSet.
 */
#include "ChangeRequest.h"

TAssetIdArray RowAssetIds(const TSqlSet &set, const TField *assetIdFld)
{
    TAssetIdArray ids;
    const TDataSet *ds = set.DataSet();
    if (!ds->Active())
        return ids;
    const int count = ds->RecordCount();
    ids.reserve(count);
    // Cells are read by row and column index, so the cursor never moves.
    const int column = assetIdFld->Index();
    for (int i = 0; i < count; ++i)
        ids << ds->CellValue(i, column).toInt();
    return ids;
}

TAssetIdArray QueryAssetIds(const QString &sql, const TDBParameters &params)
{
    TRecordSet set;
    set.OpenSql(sql, params);
    // The first result column is taken as the id field, whatever its name.
    return RowAssetIds(set, set.DataSet()->Field(0));
}

bool StepRow(const TSqlSet &set, const TField *idFld, bool forward, int &id)
{
    TDataSet *ds = set.DataSet();
    if (!ds->Active() || ds->IsEmpty())
        return false;
    // Decided by the row number, not by the begin and end marks, which a
    // grid moving the cursor may leave as they were.
    const int recNo = ds->RecNo();
    // RecNo counts from 1. With 5 rows, forward from row 5 or back from row 1 stops, while forward
    // from row 3 moves to row 4.
    if (forward ? recNo >= ds->RecordCount() : recNo <= 1)
        return false;
    ds->SetRecNo(forward ? recNo + 1 : recNo - 1);
    id = idFld->AsInteger();
    return true;
}

bool RemoveCachedRow(const TSqlSet &set, const TField *idFld, int id, bool done)
{
    // A failed operation leaves the cache as it is. The flag is passed through unchanged, so a
    // caller can return this call's result directly.
    if (!done)
        return done;
    TDataSet *ds = set.DataSet();
    // A key not found in the cache leaves the rows as they are.
    if (ds->Active() && ds->Locate(idFld->FieldName(), QVariant(id)))
        ds->Delete();
    return done;
}

QVariant NullableInt(const TField *f)
{
    return f->IsNull() ? QVariant() : QVariant(f->AsInteger());
}

QVariant NullableFloat(const TField *f)
{
    return f->IsNull() ? QVariant() : QVariant(f->AsFloat());
}

QVariant NullableDateTime(const TField *f)
{
    if (f->IsNull())
        return QVariant();
    const QDateTime dt = f->AsDateTime();
    // A date that is not null but invalid also reads as Null.
    return dt.isValid() ? QVariant(dt) : QVariant();
}
