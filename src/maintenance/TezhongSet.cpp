/*
 * Reads, computes and writes the inspection settings of special equipment. TTezhongSet selects
 * tezhongs through ListSql and the builder's conditions, and adds two computed columns per row:
 * the period text and the due date from NextCheckDate. SaveData, DeleteData and AddCheckup write
 * through RowVersion, so a version that no longer matches throws and nothing is written. TTezhong
 * puts operator rights, the unit refusal and a delete confirmation in front of them. The code
 * right is copied when a set is created, and it masks model and maker both in the query and in the
 * fields.
 */
#include "TezhongSet.h"

#include "data/NewKeys.h"
#include "data/Prompter.h"
#include "data/RowVersion.h"
#include "data/ZqLib.h"
#include "ledger/AssetAttach.h"
#include "proj/Operator.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Every table but tezhongs is left-joined, so settings are listed even when their equipment,
// department, category, unit or latest checkup row is missing. Open edits the PartNo and
// Manufactory selections by matching their text, so that wording must stay as it is.
const QString ListSql
    = u"select k.Name as AssetCata, ci.AssetId, e.Code as AssetCode, e.EqiName as AssetName, e.PartNo as "
      u"AssetPartno, d.Name as AssetUseDept, e.Fixplace as AssetFixplace, e.Functionary as AssetFunctionary, "
      u"ci.Checktype, ci.UseCode, ci.Designer, e.Manufactory, e.FactoryDate, ci.Installer, e.UseDate, "
      u"ci.Checkdays, ci.DaysUnitId, us.Code as DaysUnitCode, us.Name as DaysUnitName, ci.LastChkId, "
      u"cs.ChkDate as LastChkdate, ci.Careman, ci.Remarks, ci.RowVer from (((((tezhongs ci left join equipments e on "
      u"ci.AssetId=e.Id) left join department d on e.UseDeptId=d.Id) left join equicatas k on e.CataId=k.Id) "
      u"left join careunits us on us.Id=ci.DaysUnitId) left join checkups cs on ci.LastChkId=cs.Id)"_s;

// A null field gives an empty QVariant, so dates and keys stay Null in TTezhongData.
QVariant nullable(const TField *f)
{
    return f->IsNull() ? QVariant() : f->Value();
}

// Count 2 with unit name "Week" gives "2Week"; a null count leaves just the name.
QString checkPeriod(const QVariant &count, const QVariant &unitName)
{
    return (count.isNull() ? QString() : QString::number(count.toInt())) + unitName.toString();
}

} // namespace

TCareUnitDatas TCareUnitSet::LoadAll()
{
    TRecordSet set;
    set.OpenSql(u"select Id, Code, Name from careunits"_s);
    TCareUnitDatas units;
    const TDataSet *ds = set.DataSet();
    for (int r = 0; r < ds->RecordCount(); ++r)
        units << TCareUnitData { ds->CellValue(r, 0).toInt(), ds->CellValue(r, 1).toString().trimmed(),
                                 ds->CellValue(r, 2).toString() };
    return units;
}

QVariant NextCheckDate(const QVariant &last, int count, const QString &unitCode)
{
    // A Null or unparsable last date gives Null, so rows without an inspection show no due date.
    if (SqlDialect::IsNullValue(last))
        return QVariant();
    const QDateTime at = last.toDateTime();
    if (!at.isValid())
        return QVariant();
    // QDate clamps a day past the end of the month to its last day.
    const QString unit = unitCode.trimmed().toLower();
    // Codes are compared trimmed and lower-cased, so "WW " matches "ww".
    if (unit == u"d"_s)
        return at.addDays(count);
    if (unit == u"ww"_s)
        return at.addDays(7 * qint64(count));
    if (unit == u"m"_s)
        return at.addMonths(count);
    if (unit == u"yyyy"_s)
        return at.addYears(count);
    // Any other code, the empty one included, gives Null.
    return QVariant();
}

// ---------------------------------------------------------------------------

TTezhongWhere::TTezhongWhere()
{
    // AssetId is the field LoadData fills to select a single item.
    AssetIdFld = AddField(TFieldType::Integer, u"AssetId"_s, false);
    AssetCodeFld = AddFieldDef(TFieldType::WideString, u"AssetCode"_s, 50, true, u"设备编号"_s);
    VldDate1Fld = AddField(TFieldType::DateTime, u"VldDate1"_s, true, u"有效日期"_s);
    VldDate2Fld = AddField(TFieldType::DateTime, u"VldDate2"_s, true, u"至"_s);
    VldaysFld = AddField(TFieldType::Integer, u"Vldays"_s, true);
    Open();
}

TConditionBuilder TTezhongWhere::Conditions()
{
    // Pending edits are flushed first, so the builder reads the current field values.
    FlushEdits();
    TConditionBuilder c;
    // Only the item key and a code fragment narrow the list.
    c.Equal(u"ci.AssetId"_s, AssetIdFld);
    c.Contains(u"e.Code"_s, AssetCodeFld);
    return c;
}

// ---------------------------------------------------------------------------

TTezhongSet::TTezhongSet(TDatabase *db)
    : TQuerySet(db)
    , m_where(std::make_unique<TTezhongWhere>())
    , m_codeRight(CurrentCodeRight ? *CurrentCodeRight : UnrestrictedCodeRight())
    , Where(m_where.get())
{
    // Fields are declared in the order of ListSql's select list, with each computed field placed
    // right after the columns it derives from. The row callbacks read the stored values through
    // each field's Index.
    m_assetCataFld = DeclareField(TFieldType::WideString, u"AssetCata"_s, 50, true, u"设备类别"_s);
    AssetIdFld = DeclareField(TFieldType::Integer, u"AssetId"_s, -1, false);
    m_assetCodeFld = DeclareField(TFieldType::WideString, u"AssetCode"_s, -1, true, u"设备编号"_s);
    m_assetNameFld = DeclareField(TFieldType::WideString, u"AssetName"_s, -1, true, u"设备名称"_s);
    m_assetPartnoFld = DeclareField(TFieldType::WideString, u"AssetPartno"_s, -1, true, u"型号规格"_s);
    m_assetUseDeptFld = DeclareField(TFieldType::WideString, u"AssetUseDept"_s, -1, true, u"使用部门"_s);
    m_assetFixplaceFld = DeclareField(TFieldType::WideString, u"AssetFixplace"_s, 50, true, u"安装地点"_s);
    m_assetFunctionaryFld = DeclareField(TFieldType::WideString, u"AssetFunctionary"_s, 50, true, u"操作员"_s);
    m_checktypeFld = DeclareField(TFieldType::WideString, u"Checktype"_s, 30, true, u"定检类别"_s);
    m_useCodeFld = DeclareField(TFieldType::WideString, u"UseCode"_s, 50, true, u"使用证编号"_s);
    m_designerFld = DeclareField(TFieldType::WideString, u"Designer"_s, 50, true, u"设计单位"_s);
    m_manufactoryFld = DeclareField(TFieldType::WideString, u"Manufactory"_s, 50, true, u"制造单位"_s);
    m_factoryDateFld = DeclareField(TFieldType::DateTime, u"FactoryDate"_s, -1, true, u"制造日期"_s);
    m_installerFld = DeclareField(TFieldType::WideString, u"Installer"_s, 50, true, u"安装单位"_s);
    m_useDateFld = DeclareField(TFieldType::DateTime, u"UseDate"_s, -1, true, u"投用日期"_s);
    m_checkdaysFld = DeclareField(TFieldType::Integer, u"Checkdays"_s, -1, false);
    m_daysUnitIdFld = DeclareField(TFieldType::Integer, u"DaysUnitId"_s, -1, false);
    m_daysUnitCodeFld = DeclareField(TFieldType::WideString, u"DaysUnitCode"_s, 2, false);
    m_daysUnitNameFld = DeclareField(TFieldType::WideString, u"DaysUnitName"_s, 50, false);
    // Computed per row from Checkdays and DaysUnitName, so it has no column in ListSql.
    CheckPeriodFld = DeclareCalcField(
        TFieldType::WideString, u"CheckPeriod"_s, [this](std::size_t row) { return rowCheckPeriod(qint64(row)); }, true,
        u"检定周期"_s);
    m_lastChkIdFld = DeclareField(TFieldType::Integer, u"LastChkId"_s, -1, false);
    LastChkdateFld = DeclareField(TFieldType::DateTime, u"LastChkdate"_s, -1, true, u"检定日期"_s);
    // Computed per row from LastChkdate, Checkdays and DaysUnitCode, so the query cannot filter on
    // it.
    NextChkdateFld = DeclareCalcField(
        TFieldType::DateTime, u"NextChkdate"_s, [this](std::size_t row) { return rowNextDate(qint64(row)); }, true,
        u"有效日期"_s);
    m_caremanFld = DeclareField(TFieldType::WideString, u"Careman"_s, 30, true, u"负责人"_s);
    m_remarksFld = DeclareField(TFieldType::WideString, u"Remarks"_s, 250, true, u"备注"_s);
    m_rowVerFld = DeclareField(TFieldType::Integer, RowVersion::Column, -1, false);
    // Concealing here pairs with Open, which stops selecting the real values.
    m_assetPartnoFld->SetConcealed(!m_codeRight.PartnoVisible);
    m_manufactoryFld->SetConcealed(!m_codeRight.FactoryVisible);
}

TTezhongSet::~TTezhongSet() = default;

QVariant TTezhongSet::rowCheckPeriod(qint64 row) const
{
    const TDataSet *ds = DataSet();
    return checkPeriod(ds->RowValue(row, m_checkdaysFld->Index()), ds->RowValue(row, m_daysUnitNameFld->Index()));
}

QVariant TTezhongSet::rowNextDate(qint64 row) const
{
    const TDataSet *ds = DataSet();
    return NextCheckDate(ds->RowValue(row, LastChkdateFld->Index()), ds->RowValue(row, m_checkdaysFld->Index()).toInt(),
                         ds->RowValue(row, m_daysUnitCodeFld->Index()).toString());
}

int TTezhongSet::Open()
{
    const TConditionBuilder c = Where->Conditions();
    QString sql = ListSql;
    // The mask becomes a quoted SQL literal, so every row shows the same text.
    const QString hidden = u"'"_s + HiddenValueText() + u"'"_s;
    if (!m_codeRight.PartnoVisible)
        sql.replace(u"e.PartNo as"_s, hidden + u" as"_s);
    if (!m_codeRight.FactoryVisible)
        sql.replace(u"e.Manufactory,"_s, hidden + u" as Manufactory,"_s);
    return OpenSql(sql + c.WhereText() + u" order by ci.AssetId"_s, c.Params());
}

TTezhongData TTezhongSet::AsData() const
{
    TTezhongData d;
    // A closed set gives the defaults, including RowVer -1.
    if (!Active())
        return d;
    d.AssetId = AssetIdFld->AsInteger();
    d.AssetCode = m_assetCodeFld->AsString();
    d.AssetName = m_assetNameFld->AsString();
    d.AssetPartno = m_assetPartnoFld->AsString();
    d.AssetUseDept = m_assetUseDeptFld->AsString();
    d.AssetFixplace = m_assetFixplaceFld->AsString();
    d.AssetFunctionary = m_assetFunctionaryFld->AsString();
    d.Checktype = m_checktypeFld->AsString();
    d.UseCode = m_useCodeFld->AsString();
    d.Designer = m_designerFld->AsString();
    d.Manufactory = m_manufactoryFld->AsString();
    d.Installer = m_installerFld->AsString();
    d.FactoryDate = nullable(m_factoryDateFld);
    d.UseDate = nullable(m_useDateFld);
    d.Checkdays = m_checkdaysFld->AsInteger();
    // The unit code is trimmed, as LoadAll trims it.
    d.DaysUnit
        = { m_daysUnitIdFld->AsInteger(), m_daysUnitCodeFld->AsString().trimmed(), m_daysUnitNameFld->AsString() };
    d.Careman = m_caremanFld->AsString();
    d.Remarks = m_remarksFld->AsString();
    d.CheckPeriod = CheckPeriodFld->AsString();
    d.LastChkId = nullable(m_lastChkIdFld);
    d.LastChkdate = nullable(LastChkdateFld);
    // The due date is recomputed from the values just read rather than taken from the computed
    // field.
    d.NextChkdate = NextCheckDate(d.LastChkdate, d.Checkdays, d.DaysUnit.Code);
    d.RowVer = m_rowVerFld->AsInteger();
    return d;
}

bool TTezhongSet::LoadData(int assetId, TTezhongData &d)
{
    // A fresh set on the default database takes the current operator's code right, so the model
    // and maker returned follow that operator.
    TTezhongSet set;
    set.Where->AssetIdFld->SetAsInteger(assetId);
    set.Open();
    // Any count other than one resets d to defaults with RowVer -1, which makes a later SaveData
    // insert.
    const bool found = set.RecordCount() == 1;
    d = found ? set.AsData() : TTezhongData();
    return found;
}

bool TTezhongSet::SaveData(TTezhongData &d)
{
    TDatabase *db = GDatabase;
    // Every failure path returns or throws before Commit.
    TTransaction transaction(db);
    TRecordSet unit;
    // The unit is checked again inside the transaction, even though TTezhong::Save checked it
    // against the full list.
    unit.OpenSql(u"select count(*) from careunits where Id=:Id"_s, { Param(u"Id"_s, d.DaysUnit.Id) });
    if (unit.DataSet()->Field(0)->AsInteger() != 1)
        return false;
    // Both the update and the insert use these parameters; only the insert adds AssetId.
    TDBParameters params {
        Param(u"Checktype"_s, d.Checktype), Param(u"UseCode"_s, d.UseCode),     Param(u"Designer"_s, d.Designer),
        Param(u"Installer"_s, d.Installer), Param(u"Checkdays"_s, d.Checkdays), Param(u"DaysUnitId"_s, d.DaysUnit.Id),
        Param(u"Careman"_s, d.Careman),     Param(u"Remarks"_s, d.Remarks),
    };
    int version = 0;
    // RowVer 0 or more means the row was read, so it is updated only while it is still at that
    // version.
    if (d.RowVer >= 0) {
        version = RowVersion::Update(db, u"tezhongs"_s,
                                     u"Checktype=:Checktype, UseCode=:UseCode, Designer=:Designer, "
                                     u"Installer=:Installer, Checkdays=:Checkdays, DaysUnitId=:DaysUnitId, "
                                     u"Careman=:Careman, Remarks=:Remarks"_s,
                                     params, u"AssetId"_s, d.AssetId, d.RowVer);
    } else {
        RowVersion::CheckWidths(u"tezhongs"_s, params);
        // The item is held before the settings row is looked up and inserted.
        AssetAttach::HoldAsset(db, d.AssetId);
        // settings another workstation wrote meanwhile are not overwritten
        if (RowVersion::Current(db, u"tezhongs"_s, u"AssetId"_s, d.AssetId) >= 0)
            throw EStaleRow(RowVersion::StaleText(db, u"tezhongs"_s, u"AssetId"_s, d.AssetId), false);
        params << Param(u"AssetId"_s, d.AssetId);
        // Anything other than one inserted row refuses the save.
        if (db->ExecSql(u"insert into tezhongs(Checktype, UseCode, Designer, Installer, Checkdays, DaysUnitId, "
                        u"Careman, Remarks, AssetId)values(:Checktype, :UseCode, :Designer, :Installer, "
                        u":Checkdays, :DaysUnitId, :Careman, :Remarks, :AssetId)"_s,
                        params)
            != 1)
            return false;
    }
    transaction.Commit();
    // On the insert path version stays 0, so a new row is reported as version 0.
    d.RowVer = version;
    return true;
}

bool TTezhongSet::DeleteData(int assetId, int version)
{
    return RowVersion::Delete(GDatabase, u"tezhongs"_s, u"AssetId"_s, assetId, version);
}

bool TTezhongSet::AddCheckup(int assetId, int &version, const QString &chkCode, const QVariant &chkDate,
                             const QString &chkman, int &checkupId)
{
    // An item without settings has nothing to link the inspection to, so no transaction is opened.
    if (version < 0)
        return false;
    TDatabase *db = GDatabase;
    TTransaction transaction(db);
    AssetAttach::HoldAsset(db, assetId);
    TNewKeys keys(db, u"checkups"_s);
    const int id = keys.Next();
    db->ExecSql(u"insert into checkups(Id, AssetId, ChkCode, ChkDate, Chkman)values(:Id, :AssetId, :ChkCode, "
                u":ChkDate, :Chkman)"_s,
                { Param(u"Id"_s, id), Param(u"AssetId"_s, assetId), Param(u"ChkCode"_s, chkCode),
                  Param(u"ChkDate"_s, chkDate), Param(u"Chkman"_s, chkman) });
    // settings changed or deleted meanwhile throw, and the inspection goes
    // back with them
    const int next = RowVersion::Update(db, u"tezhongs"_s, u"LastChkId=:Id"_s, { Param(u"Id"_s, id) }, u"AssetId"_s,
                                        assetId, version);
    // Keys and the transaction are committed only after the version check passes. A throw
    // therefore leaves version and checkupId untouched.
    keys.Commit();
    transaction.Commit();
    version = next;
    checkupId = id;
    return true;
}

// ---------------------------------------------------------------------------

bool TTezhong::Save(TTezhongData &d)
{
    // The right is checked first, so the unit list is read only for an operator allowed to save.
    CurrentOperator->CheckRight(Rights::TezhongSave);
    const TCareUnitDatas units = TCareUnitSet::LoadAll();
    // Id 0, which an unset DaysUnit holds, is refused unless careunits has such a row.
    const bool known
        = std::any_of(units.begin(), units.end(), [&d](const TCareUnitData &u) { return u.Id == d.DaysUnit.Id; });
    if (!known) {
        ShowInfo(NoUnitText());
        return false;
    }
    return TTezhongSet::SaveData(d);
}

bool TTezhong::Delete(int assetId, int version)
{
    CurrentOperator->CheckRight(Rights::TezhongDelete);
    // Without confirmation nothing is deleted and false is returned.
    return GPrompter().OkCancel(Prompter::Icon::Warning, u"\r\n确定要删除记录吗?\t"_s)
        && TTezhongSet::DeleteData(assetId, version);
}

bool TTezhong::AddCheckup(int assetId, int &version, const QString &chkCode, const QVariant &chkDate,
                          const QString &chkman, int &checkupId)
{
    CurrentOperator->CheckRight(Rights::TezhongSave);
    return TTezhongSet::AddCheckup(assetId, version, chkCode, chkDate, chkman, checkupId);
}

bool TTezhong::CanOpen()
{
    return CurrentOperator->CheckRight(Rights::TezhongOpen);
}

QString TTezhong::NoUnitText()
{
    return u"请选择检定周期的单位,没有单位的周期不能保存."_s;
}
