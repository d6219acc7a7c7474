#include "EquipmentxSet.h"

#include "CodeRight.h"
#include "data/Database.h"
#include "data/Errors.h"
#include "data/Field.h"
#include "data/NewKeys.h"
#include "data/ZqLib.h"
#include "fields/BoxFieldSet.h"
#include "fields/BoxSet.h"
#include "fields/EquiFieldSet.h"

#include <QSet>

using namespace Qt::StringLiterals;

TEquipmentxSet::TEquipmentxSet(TDatabase *db)
    : TQuerySet(db)
{
    const bool partNoVisible = !CurrentCodeRight || CurrentCodeRight->PartnoVisible;
    DeclareField(TFieldType::Integer, u"Id"_s, -1, false, u"AssetID"_s);
    DeclareField(TFieldType::WideString, u"AssetCode"_s, 30, true, u"设备编号"_s);
    DeclareField(TFieldType::WideString, u"AssetName"_s, 50, true, u"设备名称"_s);
    DeclareField(TFieldType::WideString, u"AssetPartNo"_s, 50, partNoVisible, u"型号规格"_s);
    DeclareField(TFieldType::Integer, TEquiFieldSet::StyleIdName, -1, false);
    DeclareField(TFieldType::WideString, TEquiFieldSet::StyleNameName, 50, false, u"类别"_s);
    DeclareField(TFieldType::Integer, TEquiFieldSet::BoxIdName, -1, false);
    DeclareField(TFieldType::WideString, u"Addman"_s, 30, false, u"添加人"_s);
    DeclareField(TFieldType::DateTime, u"AddTime"_s, -1, false, u"添加时间"_s);

    TBoxFieldSet boxFields(Database());
    boxFields.Open(TEquiFieldSet::TableId);
    const TDataSet *ds = boxFields.DataSet();
    const int name = boxFields.FieldByName(u"FldName"_s)->Index();
    const int type = boxFields.FieldByName(u"FldType"_s)->Index();
    const int label = boxFields.FieldByName(u"FldLabel"_s)->Index();
    for (int row = 0; row < ds->RecordCount(); ++row) {
        const QString fieldName = ds->CellValue(row, name).toString();
        if (fieldName.isEmpty() || DataSet()->FindField(fieldName))
            continue;
        DeclareField(fieldClass(ds->CellValue(row, type).toInt()), fieldName,
                     ds->CellValue(row, type).toInt() == FieldTypes::Text ? 50 : -1, true,
                     ds->CellValue(row, label).toString());
    }
}

TFieldType TEquipmentxSet::fieldClass(int typeCode)
{
    switch (typeCode) {
    case FieldTypes::Number:
        return TFieldType::Float;
    case FieldTypes::Text:
        return TFieldType::WideString;
    case FieldTypes::Date:
        return TFieldType::DateTime;
    case FieldTypes::Memo:
        return TFieldType::Memo;
    case FieldTypes::Boolean:
        return TFieldType::Boolean;
    case FieldTypes::Integer:
        return TFieldType::Integer;
    default:
        throw EZqError(u"zq: 不能识别的字段类型, 没有实现该字段应用."_s);
    }
}

bool TEquipmentxSet::OpenExtension(int assetId)
{
    const int rows
        = OpenSql(u"select x.*, e.Id, e.Code as AssetCode, e.EqiName as AssetName, e.PartNo as AssetPartNo, e.Addman, "
                  u"e.AddTime, e.CataId, "
                  u"e.Manufactory, e.FactoryDate, e.UseDate, k.Code as CataCode, k.Name as CataName, t.BoxId, "
                  u"t.Name as StyleName, z.Checktype, z.UseCode, z.Designer, z.Installer, z.Checkdays, z.DaysUnitId, "
                  u"us.Code as DaysUnitCode, us.Name as DaysUnitName, z.Careman, cs.ChkCode as LastChkcode, "
                  u"cs.ChkDate as LastChkdate from equipments e left join equipmentsx x on e.Id=x.AssetId "
                  u"left join equicatas k on k.Id=e.CataId left join equistyles t on t.Id=x.StyleId "
                  u"left join tezhongs z on z.AssetId=e.Id left join careunits us on us.Id=z.DaysUnitId "
                  u"left join checkups cs on cs.Id=z.LastChkId where e.Id=:Id"_s,
                  { Param(u"Id"_s, assetId) });
    return rows == 1;
}

void TEquipmentxSet::ReadStyle(REditStyle &style) const
{
    style.Key.Field.FldName = KeyColumn;
    style.Key.Value = FieldByName(u"Id"_s)->Value();
    if (style.Id <= 0)
        style.Id = FieldByName(TEquiFieldSet::BoxIdName)->AsInteger();
    style.Fields = TBoxFieldSet::LoadBox(TEquiFieldSet::TableId, style.Id, true);
    for (RBoxField &entry : style.Fields) {
        if (const TField *f = DataSet()->FindField(entry.Field.FldName))
            entry.Value = f->Value();
    }
}

bool TEquipmentxSet::SaveExtension(const REditStyle &style)
{
    if (TBoxFieldSet::UpdateValues(TEquiFieldSet::TableName, style.Fields, style.Key))
        return true;
    RBoxField key = style.Key;
    key.Field.FldName = KeyColumn;
    try {
        return TBoxFieldSet::InsertValues(TEquiFieldSet::TableName, style.Fields, key);
    } catch (const EAbort &) {
        throw;
    } catch (const EZqError &e) {
        ShowInfo(e.Message());
        return false;
    }
}

TEquiStyleDatas TEquiStyleSet::LoadStyles()
{
    TRecordSet set(GDatabase);
    set.OpenSql(u"select Id, Name, BoxId from equistyles order by Id"_s);
    TEquiStyleDatas out;
    const TDataSet *ds = set.DataSet();
    for (int row = 0; row < ds->RecordCount(); ++row)
        out << TEquiStyleData { ds->CellValue(row, 0).toInt(), ds->CellValue(row, 1).toString(),
                                ds->CellValue(row, 2).toInt() };
    return out;
}

bool TEquiStyleSet::AddStyle(TEquiStyleData &style)
{
    TDatabase *db = GDatabase;
    // the box gets the system fields of the extension, which must be defined
    TEquiFieldSet fields(db);
    fields.Open();
    TTransaction transaction(db);
    TNewKeys keys(db, u"equistyles"_s);
    const int id = keys.Next();
    int boxId = 0;
    const bool ok = TBoxSet::CreateBox(TEquiFieldSet::TableId, boxId)
        && db->ExecSql(u"insert into equistyles(Name, BoxId, Id)values(:Name,:BoxId,:Id)"_s,
                       { Param(u"Name"_s, style.Name), Param(u"BoxId"_s, boxId), Param(u"Id"_s, id) })
            == 1;
    if (!ok) {
        transaction.Rollback();
        return false;
    }
    keys.Commit();
    transaction.Commit();
    style.Id = id;
    style.BoxId = boxId;
    return true;
}

bool TEquiStyleSet::RenameStyle(const TEquiStyleData &style)
{
    return GDatabase->ExecSql(u"update equistyles set Name=:Name where Id=:Id"_s,
                              { Param(u"Name"_s, style.Name), Param(u"Id"_s, style.Id) })
        == 1;
}

int TEquiStyleSet::UseCount(int styleId)
{
    TRecordSet set(GDatabase);
    set.OpenSql(u"select count(*) from equipmentsx where StyleId=:Id"_s, { Param(u"Id"_s, styleId) });
    return set.DataSet()->CellValue(0, 0).toInt();
}

int TEquiStyleSet::DefaultStyleId(int exceptId)
{
    TRecordSet set(GDatabase);
    set.OpenSql(u"select min(Id) from equistyles where Id<>:Id"_s, { Param(u"Id"_s, exceptId) });
    const QVariant v = set.DataSet()->CellValue(0, 0);
    return v.isNull() ? 0 : v.toInt();
}

bool TEquiStyleSet::DeleteStyle(const TEquiStyleData &style)
{
    TDatabase *db = GDatabase;
    TTransaction transaction(db);
    if (UseCount(style.Id) > 0) {
        const int target = DefaultStyleId(style.Id);
        if (target <= 0) {
            transaction.Rollback();
            return false;
        }
        db->ExecSql(u"update equipmentsx set StyleId=:Target where StyleId=:Id"_s,
                    { Param(u"Target"_s, target), Param(u"Id"_s, style.Id) });
    }
    db->ExecSql(u"delete from boxfields where BoxId=:BoxId"_s, { Param(u"BoxId"_s, style.BoxId) });
    db->ExecSql(u"delete from editbox where Id=:BoxId"_s, { Param(u"BoxId"_s, style.BoxId) });
    if (db->ExecSql(u"delete from equistyles where Id=:Id"_s, { Param(u"Id"_s, style.Id) }) != 1) {
        transaction.Rollback();
        return false;
    }
    transaction.Commit();
    return true;
}
