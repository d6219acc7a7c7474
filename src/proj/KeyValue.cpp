/*
 * Keeps the keyvalue table open as a cached record set and reads or writes one key at a time.
 * EnsureKey moves the cursor to the key's row and creates the row when it is missing, and every
 * getter and setter calls it first. Setters write all four value columns in the database, then
 * copy them into the cached row so that later reads need no reload. GKeyValue starts null.
 */
#include "KeyValue.h"

using namespace Qt::StringLiterals;

TKeyValue2 *GKeyValue = nullptr;

TKeyValue2::TKeyValue2(TDatabase *db)
    : TRecordSet(db)
{
    KeyIdField = DeclareField(TFieldType::Integer, u"KeyId"_s, -1, true);
    VintField = DeclareField(TFieldType::Integer, u"Vint"_s, -1, true);
    VstrField = DeclareField(TFieldType::Memo, u"Vstr"_s, -1, true);
    VfloatField = DeclareField(TFieldType::Float, u"Vfloat"_s, -1, true);
    VboolField = DeclareField(TFieldType::Boolean, u"Vbool"_s, -1, true);
}

void TKeyValue2::openCache()
{
    OpenSql(u"select * from keyvalue"_s);
}

void TKeyValue2::EnsureKey(int key)
{
    // At most two passes: the first finds the key or inserts it and closes the cache, and the
    // second reopens the cache and looks again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!Active())
            openCache();
        if (DataSet()->Locate(u"KeyId"_s, key))
            return;
        // Closed before the insert so that the next pass reloads and sees the new row.
        Close();
        Database()->ExecSql(u"insert into keyvalue(KeyId) values (:KeyId)"_s, { Param(u"KeyId"_s, key) });
    }
    // the insert went through, so the row is there after a reload
    openCache();
    DataSet()->Locate(u"KeyId"_s, key);
}

int TKeyValue2::GetInt(int key)
{
    EnsureKey(key);
    return VintField->AsInteger();
}

QString TKeyValue2::GetStr(int key)
{
    EnsureKey(key);
    return VstrField->AsString();
}

int TKeyValue2::DocumentLimitMB()
{
    const int mb = GetInt(DocumentLimitKey);
    // A stored value of 0 or less gives the default: 0 gives 100, and 20 gives 20.
    return mb > 0 ? mb : DefaultDocumentLimitMB;
}

bool TKeyValue2::GetBool(int key)
{
    EnsureKey(key);
    return VboolField->AsBoolean();
}

bool TKeyValue2::SetInt(int key, int value)
{
    // The other slots are overwritten too, with an empty text, 0 and true.
    return WriteValues(key, QString(), value, 0, true);
}

bool TKeyValue2::SetStr(int key, const QString &value)
{
    return WriteValues(key, value, 0, 0, true);
}

bool TKeyValue2::SetBool(int key, bool value)
{
    return WriteValues(key, QString(), 0, 0, value);
}

bool TKeyValue2::WriteValues(int key, const QString &text, int i, double f, bool b)
{
    // Makes the key's row current in the cache, which the Edit and Post below change.
    EnsureKey(key);
    const TDBParameters params { Param(u"Vstr"_s, text), Param(u"Vint"_s, i), Param(u"Vfloat"_s, f),
                                 Param(u"Vbool"_s, b), Param(u"KeyId"_s, key) };
    bool ok
        = Database()->ExecSql(
              u"update keyvalue set Vstr=:Vstr, Vint=:Vint, Vfloat=:Vfloat, Vbool=:Vbool where KeyId=:KeyId"_s, params)
        == 1;
    // When no row was updated, for example because the row vanished after EnsureKey, the values
    // are inserted instead.
    if (!ok)
        ok = Database()->ExecSql(u"insert into keyvalue(Vstr, Vint, Vfloat, Vbool, KeyId)values(:Vstr, :Vint, "
                                 u":Vfloat, :Vbool, :KeyId)"_s,
                                 params)
            == 1;
    // The cache changes only after the database accepted the values, so a failed write leaves the
    // cache as it was.
    if (ok) {
        TDataSet *ds = DataSet();
        ds->Edit();
        VstrField->SetAsString(text);
        VintField->SetAsInteger(i);
        VfloatField->SetAsFloat(f);
        VboolField->SetAsBoolean(b);
        ds->Post();
    }
    return ok;
}
