/*
 * Keeps the accessory records of equipment items. A query set lists accessories joined to columns
 * of their equipment, and static SaveData and DeleteData write the accessories table. Model and
 * maker are masked by the operator's code rights, both in the SQL and on the fields. Saving does
 * not reopen the list: PutRow copies the saved record into the local data set and looks up the
 * equipment columns when needed. TAssetAcsList ties these together for one equipment item, with
 * rights checks and a delete prompt.
 */
#include "AccessoriesSet.h"

#include "AssetAttach.h"
#include "CodeRight.h"
#include "data/ColumnWidth.h"
#include "data/NewKeys.h"
#include "data/Prompter.h"
#include "data/RowVersion.h"
#include "proj/Operator.h"
#include "proj/OptionLabels.h"

using namespace Qt::StringLiterals;

namespace {

// Left joins keep accessories whose equipment, status or department row is missing, with those
// columns null. The text ends in an always-true where, so Open can append the condition text and
// the order.
const QString ListSql
    = u"select r.*, e.Id as AssetId, e.Code as AssetCode, e.EqiName as AssetName, e.Partno as AssetPartno, "
      u"e.Manufactory as AssetManufactory, d.Name as AssetUseDept, e.Fixplace as AssetFixplace, e.Functionary as "
      u"AssetFunctionary, a.Name as AssetStatus, e.Chkacpt as AssetChkacpt from (((accessories r left join "
      u"equipments e on r.EqiId=e.Id) left join equistatus a on e.StatusId=a.Id) left join department d on "
      u"e.UseDeptId=d.Id) where 1=1 "_s;

// Selects the same aliases as the list, so setAssetColumns can copy each one by field name.
const QString AssetSql
    = u"select e.Code as AssetCode, e.EqiName as AssetName, e.Partno as AssetPartno, e.Manufactory as "
      u"AssetManufactory, d.Name as AssetUseDept, e.Fixplace as AssetFixplace, e.Functionary as AssetFunctionary, "
      u"a.Name as AssetStatus, e.Chkacpt as AssetChkacpt from ((equipments e left join equistatus a on "
      u"e.StatusId=a.Id) left join department d on e.UseDeptId=d.Id) where e.Id=:Id"_s;

// Id is not set here; it is the key passed to RowVersion::Update.
const QString UpdateColumns = u"EqiId=:EqiId, ProductName=:ProductName, PartNo=:PartNo, Unit=:Unit, "
                              u"Madein=:Madein, ClassA=:ClassA, S1=:S1, S2=:S2, S3=:S3, F1=:F1, F2=:F2, F3=:F3, "
                              u"Remark=:Remark"_s;
// Ends in an open where that ExistsSql completes, so the select yields a row to insert only while
// that condition holds.
const QString InsertSql
    = u"insert into accessories(EqiId, ProductName, PartNo, Madein, Unit, ClassA, S1, S2, S3, F1, F2, F3, "
      u"Remark, Id) select :EqiId, :ProductName,:PartNo,:Madein,:Unit,:ClassA,:S1,:S2,:S3,:F1,:F2,:F3,:Remark, "
      u":Id where "_s;

// The item's model and maker as the operator may see them: a hidden value is
// read as the mask, as in the equipment ledger.
QString concealed(QString sql, const TCodeRightData &right)
{
    // The expression before " as" becomes the quoted mask, so the column keeps its alias but every
    // row carries the mask text.
    const QString hidden = u"'"_s + HiddenValueText() + u"'"_s;
    if (!right.PartnoVisible)
        sql.replace(u"e.Partno as"_s, hidden + u" as"_s);
    if (!right.FactoryVisible)
        sql.replace(u"e.Manufactory as"_s, hidden + u" as"_s);
    return sql;
}

QVariant nullable(const TField *f)
{
    return f->IsNull() ? QVariant() : f->Value();
}

// An empty variant or one that holds no number is stored as null.
QVariant numberOrNull(const QVariant &v)
{
    // A string such as "12.5" becomes 12.5; "abc" or an empty variant becomes null.
    if (v.isNull() || !v.isValid())
        return QVariant();
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? QVariant(d) : QVariant();
}

// The names match both UpdateColumns and InsertSql; the insert adds Id afterwards.
TDBParameters saveParams(const TAccessoryData &d)
{
    return { Param(u"EqiId"_s, d.EqiId),
             Param(u"ProductName"_s, d.ProductName),
             Param(u"PartNo"_s, d.PartNo),
             Param(u"Madein"_s, d.Madein),
             Param(u"Unit"_s, d.Unit),
             Param(u"ClassA"_s, d.ClassA),
             Param(u"S1"_s, d.S1),
             Param(u"S2"_s, d.S2),
             Param(u"S3"_s, d.S3),
             Param(u"F1"_s, numberOrNull(d.F1)),
             Param(u"F2"_s, numberOrNull(d.F2)),
             Param(u"F3"_s, numberOrNull(d.F3)),
             Param(u"Remark"_s, d.Remark) };
}

} // namespace

TAccessoriesSet::TAccessoriesSet(TDatabase *db)
    : TQuerySet(db)
    , m_where(std::make_unique<TAccessoriesWhere>())
    , m_codeRight(CurrentCodeRight ? *CurrentCodeRight : UnrestrictedCodeRight())
    , Where(m_where.get())
{
    using T = TFieldType;
    IdFld = DeclareField(T::Integer, u"Id"_s, -1, false, u"Id"_s);
    AssetIdFld = DeclareField(T::Integer, u"EqiId"_s, -1, false, u"EqiId"_s);
    // The equipment columns come from the joins and setAssetColumns only; they are not among the
    // saved parameters.
    m_assetCode = DeclareField(T::WideString, u"AssetCode"_s, 50, true, u"设备编号"_s);
    m_assetName = DeclareField(T::WideString, u"AssetName"_s, 50, true, u"设备名称"_s);
    m_assetPartno = DeclareField(T::WideString, u"AssetPartno"_s, 50, true, u"型号规格"_s);
    m_assetManufactory = DeclareField(T::WideString, u"AssetManufactory"_s, 50, true, u"制造厂家"_s);
    m_assetUseDept = DeclareField(T::WideString, u"AssetUseDept"_s, 50, true, u"使用部门"_s);
    m_assetFixplace = DeclareField(T::WideString, u"AssetFixplace"_s, 50, true, u"安装地点"_s);
    m_assetFunctionary = DeclareField(T::WideString, u"AssetFunctionary"_s, 50, true, u"操作员"_s);
    m_assetStatus = DeclareField(T::WideString, u"AssetStatus"_s, 50, true, u"设备状况"_s);
    m_assetChkacpt = DeclareField(T::WideString, u"AssetChkacpt"_s, 50, true, u"验收情况"_s);
    // The text sizes 50, 20 and 30 are the same widths CheckWidths checks before saving.
    ProductNameFld = DeclareField(T::WideString, u"ProductName"_s, 50, true, u"附件名称"_s);
    PartNoFld = DeclareField(T::WideString, u"PartNo"_s, 50, true, u"型号规格"_s);
    MadeinFld = DeclareField(T::WideString, u"Madein"_s, 50, true, u"产地"_s);
    UnitFld = DeclareField(T::WideString, u"Unit"_s, 20, true, u"单位"_s);
    ClassAFld = DeclareField(T::WideString, u"ClassA"_s, 30, true, u"分类"_s);
    S1Fld = DeclareField(T::WideString, u"S1"_s, 50, true, AccessoryStrLabel(1));
    S2Fld = DeclareField(T::WideString, u"S2"_s, 50, true, AccessoryStrLabel(2));
    S3Fld = DeclareField(T::WideString, u"S3"_s, 50, true, AccessoryStrLabel(3));
    F1Fld = DeclareField(T::Float, u"F1"_s, -1, true, AccessoryFloatLabel(1));
    F2Fld = DeclareField(T::Float, u"F2"_s, -1, true, AccessoryFloatLabel(2));
    F3Fld = DeclareField(T::Float, u"F3"_s, -1, true, AccessoryFloatLabel(3));
    RemarkFld = DeclareField(T::WideString, u"Remark"_s, 50, true, u"备注"_s);
    m_rowVer = DeclareField(T::Integer, RowVersion::Column, -1, false);
    // These flags mirror the masking that concealed applies in the SQL.
    m_assetPartno->SetConcealed(!m_codeRight.PartnoVisible);
    m_assetManufactory->SetConcealed(!m_codeRight.FactoryVisible);
}

TAccessoriesSet::~TAccessoriesSet() = default;

int TAccessoriesSet::Open()
{
    Where->FlushEdits();
    TConditionBuilder c;
    Where->AddConditions(c);
    return OpenSql(concealed(ListSql, m_codeRight) + c.Text() + u" order by r.Id"_s, c.Params());
}

TAccessoryData TAccessoriesSet::AsData() const
{
    TAccessoryData d;
    const TDataSet *ds = DataSet();
    // A closed or empty set yields a default TAccessoryData.
    if (!ds->Active() || ds->IsEmpty())
        return d;
    d.Id = IdFld->AsInteger();
    d.EqiId = AssetIdFld->AsInteger();
    d.ProductName = ProductNameFld->AsString();
    d.PartNo = PartNoFld->AsString();
    d.Madein = MadeinFld->AsString();
    d.Unit = UnitFld->AsString();
    d.ClassA = ClassAFld->AsString();
    d.S1 = S1Fld->AsString();
    d.S2 = S2Fld->AsString();
    d.S3 = S3Fld->AsString();
    // Null numbers stay invalid variants instead of becoming 0.
    d.F1 = nullable(F1Fld);
    d.F2 = nullable(F2Fld);
    d.F3 = nullable(F3Fld);
    d.Remark = RemarkFld->AsString();
    d.RowVer = m_rowVer->AsInteger();
    return d;
}

void TAccessoriesSet::setAssetColumns(int eqiId)
{
    TRecordSet asset(Database());
    asset.OpenSql(concealed(AssetSql, m_codeRight), { Param(u"Id"_s, eqiId) });
    // Anything but exactly one row, an unknown id included, clears all nine columns.
    const bool found = asset.RecordCount() == 1;
    for (TField *f : { m_assetCode, m_assetName, m_assetPartno, m_assetManufactory, m_assetUseDept, m_assetFixplace,
                       m_assetFunctionary, m_assetStatus, m_assetChkacpt }) {
        const TField *from = found ? asset.FieldByName(f->FieldName()) : nullptr;
        f->SetValue(from ? nullable(from) : QVariant());
    }
}

void TAccessoriesSet::PutRow(const TAccessoryData &data)
{
    TDataSet *ds = DataSet();
    if (!ds->Active())
        ds->CreateDataSet();
    // Locate moves to the row, so the EqiId compared next is that row's stored one, read before it
    // is overwritten. Changing only the remark of a row on the same equipment runs no lookup.
    const bool found = ds->Locate(IdFld->FieldName(), data.Id);
    const bool otherAsset = !found || AssetIdFld->AsInteger() != data.EqiId;
    if (found)
        ds->Edit();
    else
        ds->Append();
    IdFld->SetAsInteger(data.Id);
    AssetIdFld->SetAsInteger(data.EqiId);
    ProductNameFld->SetAsString(data.ProductName);
    PartNoFld->SetAsString(data.PartNo);
    MadeinFld->SetAsString(data.Madein);
    UnitFld->SetAsString(data.Unit);
    ClassAFld->SetAsString(data.ClassA);
    S1Fld->SetAsString(data.S1);
    S2Fld->SetAsString(data.S2);
    S3Fld->SetAsString(data.S3);
    F1Fld->SetValue(numberOrNull(data.F1));
    F2Fld->SetValue(numberOrNull(data.F2));
    F3Fld->SetValue(numberOrNull(data.F3));
    RemarkFld->SetAsString(data.Remark);
    m_rowVer->SetAsInteger(data.RowVer);
    // a new row shows its equipment as the list would
    if (otherAsset)
        setAssetColumns(data.EqiId);
    ds->Post();
}

// Only the local row goes and the database is untouched; an id that is not present does nothing.
void TAccessoriesSet::RemoveRow(int id)
{
    TDataSet *ds = DataSet();
    if (ds->Active() && ds->Locate(IdFld->FieldName(), id))
        ds->Delete();
}

void TAccessoriesSet::CheckWidths(const TAccessoryData &d)
{
    const struct
    {
        QString label;
        // A reference into d that lives as long as the call; the float fields are not checked.
        const QString &text;
        int width;
    } texts[] = {
        { u"名称"_s, d.ProductName, 50 },   { u"规格"_s, d.PartNo, 50 },        { u"产地"_s, d.Madein, 50 },
        { u"单位"_s, d.Unit, 20 },          { u"分类"_s, d.ClassA, 30 },        { AccessoryStrLabel(1), d.S1, 50 },
        { AccessoryStrLabel(2), d.S2, 50 }, { AccessoryStrLabel(3), d.S3, 50 }, { u"备注"_s, d.Remark, 50 },
    };
    for (const auto &t : texts)
        ColumnWidth::Check(t.label, t.text, t.width);
}

bool TAccessoriesSet::SaveData(TAccessoryData &data)
{
    CheckWidths(data);
    TDatabase *db = GDatabase;
    if (data.Id > 0) {
        // The returned version replaces the one sent, so the next save sends the new value.
        data.RowVer
            = RowVersion::Update(db, u"accessories"_s, UpdateColumns, saveParams(data), u"Id"_s, data.Id, data.RowVer);
        return true;
    }
    TNewKeys keys(db, u"accessories"_s);
    // The key is taken before the insert and committed only after it.
    const int id = keys.Next();
    // nothing is attached to equipment deleted meanwhile (rolled back with
    // the keys)
    AssetAttach::Insert(db, InsertSql + AssetAttach::ExistsSql(*db), saveParams(data) << Param(u"Id"_s, id));
    keys.Commit();
    data.Id = id;
    // A new row starts at version 0, which PutRow then stores.
    data.RowVer = 0;
    return true;
}

bool TAccessoriesSet::DeleteData(int id, int version)
{
    // Returns what RowVersion::Delete reports, given the version read with the row.
    return RowVersion::Delete(GDatabase, u"accessories"_s, u"Id"_s, id, version);
}

// ---------------------------------------------------------------------------

TAssetAcsList::TAssetAcsList()
    : m_set(std::make_unique<TAccessoriesSet>())
{ }

TAssetAcsList::~TAssetAcsList() = default;

int TAssetAcsList::OpenFor(int assetId)
{
    // Drops earlier conditions, so only the asset id filters the list.
    m_set->Where->Clear();
    m_set->Where->AssetIdFld->SetAsInteger(assetId);
    return m_set->Open();
}

bool TAssetAcsList::Save(TAccessoryData &data)
{
    CurrentOperator->CheckRight(data.Id > 0 ? Rights::AssetEdit : Rights::AssetAdd);
    if (!TAccessoriesSet::SaveData(data))
        return false;
    // The saved record, with its new Id and version, is copied into the list instead of reopening
    // it.
    m_set->PutRow(data);
    return true;
}

bool TAssetAcsList::Delete()
{
    TDataSet *ds = m_set->DataSet();
    if (!ds->Active() || ds->IsEmpty())
        return false;
    CurrentOperator->CheckRight(Rights::AssetDelete);
    if (!GPrompter().OkCancel(Prompter::Icon::Warning, u"\r\n确定要删除记录吗?\t"_s))
        return false;
    // Id and version are read before RemoveRow moves the cursor.
    const int id = m_set->IdFld->AsInteger();
    const bool deleted = TAccessoriesSet::DeleteData(id, m_set->AsData().RowVer);
    // The local row is removed whether or not the database delete succeeded; on failure the
    // GoneText warning follows.
    m_set->RemoveRow(id);
    if (!deleted)
        GPrompter().Message(Prompter::Icon::Warning, RowVersion::GoneText());
    return deleted;
}

// Returns CheckRight's own result.
bool TAssetAcsList::CanAdd()
{
    return CurrentOperator->CheckRight(Rights::AssetAdd);
}

bool TAssetAcsList::CanEdit()
{
    return CurrentOperator->CheckRight(Rights::AssetEdit);
}
