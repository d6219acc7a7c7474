/*
 * Loads and saves the extension record of one piece of equipment. The constructor copies the
 * operator's code right and declares the fixed columns plus one per user field found in the
 * extension's boxes, concealing model and maker as the right requires. OpenExtension reads one
 * equipment row together with its extension, category, style and checkup data. ReadStyle copies
 * that row into a box's edit record, whose RowVer of -1 marks a missing extension row, and
 * SaveExtension then either updates on that version or inserts.
 */
#include "EquipmentxSet.h"

#include "AssetAttach.h"
#include "CodeRight.h"
#include "data/Database.h"
#include "data/Errors.h"
#include "data/Field.h"
#include "data/RowVersion.h"
#include "data/ZqLib.h"
#include "fields/BoxFieldSet.h"
#include "fields/EquiFieldSet.h"

using namespace Qt::StringLiterals;

TEquipmentxSet::TEquipmentxSet(TDatabase *db)
    : TQuerySet(db)
    , m_codeRight(CurrentCodeRight ? *CurrentCodeRight : UnrestrictedCodeRight())
{
    const bool partNoVisible = m_codeRight.PartnoVisible;
    DeclareField(TFieldType::Integer, u"Id"_s, -1, false, u"AssetID"_s);
    DeclareField(TFieldType::WideString, u"AssetCode"_s, 30, true, u"设备编号"_s);
    DeclareField(TFieldType::WideString, u"AssetName"_s, 50, true, u"设备名称"_s);
    DeclareField(TFieldType::WideString, u"AssetPartNo"_s, 50, partNoVisible, u"型号规格"_s)
        ->SetConcealed(!partNoVisible);
    DeclareField(TFieldType::Integer, TEquiFieldSet::StyleIdName, -1, false);
    DeclareField(TFieldType::WideString, TEquiFieldSet::StyleNameName, 50, false, u"类别"_s);
    DeclareField(TFieldType::Integer, TEquiFieldSet::BoxIdName, -1, false);
    DeclareField(TFieldType::WideString, u"Addman"_s, 30, false, u"添加人"_s);
    DeclareField(TFieldType::DateTime, u"AddTime"_s, -1, false, u"添加时间"_s);
    DeclareField(TFieldType::Integer, RowVersion::Column, -1, false);

    TBoxFieldSet boxFields(Database());
    boxFields.Open(TEquiFieldSet::TableId);
    const TDataSet *ds = boxFields.DataSet();
    const int name = boxFields.FieldByName(u"FldName"_s)->Index();
    const int type = boxFields.FieldByName(u"FldType"_s)->Index();
    const int label = boxFields.FieldByName(u"FldLabel"_s)->Index();
    for (int row = 0; row < ds->RecordCount(); ++row) {
        const QString fieldName = ds->CellValue(row, name).toString();
        // Skips nameless fields and names already declared, such as a fixed column or a field
        // placed in more than one box.
        if (fieldName.isEmpty() || DataSet()->FindField(fieldName))
            continue;
        // Text fields get width 50 and every other type -1; an unknown type code throws from
        // fieldClass.
        TField *f = DeclareField(fieldClass(ds->CellValue(row, type).toInt()), fieldName,
                                 ds->CellValue(row, type).toInt() == FieldTypes::Text ? 50 : -1, true,
                                 ds->CellValue(row, label).toString());
        if (fieldName.compare(u"Manufactory"_s, Qt::CaseInsensitive) == 0)
            f->SetConcealed(!m_codeRight.FactoryVisible);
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
    // the model and maker the operator may not see read as the mask
    const QString hidden = u"'"_s + HiddenValueText() + u"'"_s;
    const QString partNo = m_codeRight.PartnoVisible ? u"e.PartNo"_s : hidden;
    const QString maker = m_codeRight.FactoryVisible ? u"e.Manufactory"_s : hidden + u" as Manufactory"_s;
    // Equipments is the left side of every join, so a piece without an extension row still gives
    // one row with null extension columns; a join that matches several rows gives more than one
    // row, and the answer is then false.
    const int rows = OpenSql(
        u"select x.*, e.Id, e.Code as AssetCode, e.EqiName as AssetName, "_s + partNo
            + u" as AssetPartNo, e.Addman, e.AddTime, e.CataId, "_s + maker
            + u", e.FactoryDate, e.UseDate, k.Code as CataCode, k.Name as CataName, t.BoxId, "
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
    const TField *version = FieldByName(RowVersion::Column);
    // A null version means no extension row was read; -1 sends SaveExtension down its insert path.
    style.RowVer = version->IsNull() ? -1 : version->AsInteger();
    // An Id already set keeps its box; otherwise the stored style's box is used.
    if (style.Id <= 0)
        style.Id = FieldByName(TEquiFieldSet::BoxIdName)->AsInteger();
    style.Fields = TBoxFieldSet::LoadBox(TEquiFieldSet::TableId, style.Id, true);
    for (RBoxField &entry : style.Fields) {
        // Box fields without a column in the set keep the value they had.
        if (const TField *f = DataSet()->FindField(entry.Field.FldName))
            entry.Value = f->Value();
    }
}

bool TEquipmentxSet::SaveExtension(REditStyle &style)
{
    TDatabase *db = GDatabase;
    RBoxField key = style.Key;
    key.Field.FldName = KeyColumn;
    try {
        TTransaction transaction(db);
        // the equipment row is held until the end, so that it cannot go
        // between the check and the write
        AssetAttach::HoldAsset(db, key.Value.toInt());
        int version = 0;
        // On the insert path version stays 0, the version a new row starts at.
        if (style.RowVer >= 0) {
            version = TBoxFieldSet::UpdateValues(TEquiFieldSet::TableName, style.Fields, key, style.RowVer);
        } else {
            // read without a row: one added meanwhile elsewhere is not overwritten
            if (RowVersion::Current(db, TEquiFieldSet::TableName, KeyColumn, key.Value) >= 0)
                throw EStaleRow(RowVersion::StaleText(db, TEquiFieldSet::TableName, KeyColumn, key.Value), false);
            // A failed insert returns false without committing.
            if (!TBoxFieldSet::InsertValues(TEquiFieldSet::TableName, style.Fields, key))
                return false;
        }
        transaction.Commit();
        style.RowVer = version;
        return true;
    } catch (const EAbort &) {
        throw;
    } catch (const EStaleRow &) {
        throw;
    } catch (const EZqError &e) {
        ShowInfo(e.Message());
        return false;
    }
}
