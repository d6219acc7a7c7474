/*
 * Reads, writes, deletes and approves repair orders of six kinds, each kind told apart by which
 * source column of repairs is set. TRepairWhere builds bound conditions and a restriction for each
 * kind. TRepairSet applies them, with the operator's limits, to one SELECT per kind joined by
 * union all, and copies rows to and from TRepairData. Its static methods insert inside a
 * transaction with new keys, while updates, deletes and approval stamps go through Approval with
 * the version as read. TRepair adds right checks, the need for an item and the confirmation before
 * calling them.
 */
#include "RepairSet.h"

#include "StampCode.h"
#include "data/Errors.h"
#include "data/NewKeys.h"
#include "data/Prompter.h"
#include "data/RowVersion.h"
#include "data/ZqLib.h"
#include "ledger/AssetAttach.h"
#include "proj/Operator.h"

using namespace Qt::StringLiterals;

namespace {

// The source column of each repair kind, in kind order.
const QString SourceColumns[TRepairSet::KindCount] = {
    u"DianId"_s, u"DingId"_s, u"HaulId"_s, u"AppId"_s, u"AccId"_s, u"EqiId"_s,
};

// The columns of an order that its editor writes, each saved from the
// parameter of the same name; the number, the source and the approval stamp
// are not among them.
const QStringList SavedColumns
    = { u"RepairDate"_s, u"FinishDate"_s,    u"Trouble"_s,    u"Handman"_s,       u"Acpman"_s,
        u"AcpDate"_s,    u"RepairFactory"_s, u"Repairmans"_s, u"RepairDetails"_s, u"RepairCost"_s,
        u"Partcost"_s,   u"RepairHours"_s,   u"Remark"_s,     u"Billman"_s,       u"BillTime"_s };

// One SELECT per repair kind, in kind order. Each ends in its own where
// clause (the order's source column is set), so the common conditions follow
// as they are. Only the first names its columns; the union takes its names.
const QString BranchSql[TRepairSet::KindCount] = {
    u"SELECT r.Id, r.Code, r.RepairDate, r.FinishDate, r.Trouble, r.Handman, r.Acpman, r.AcpDate, "
    u"r.RepairClass, r.RepairFactory, r.Repairmans, r.RepairDetails, r.RepairCost, r.Partcost, "
    u"r.RepairHours, r.Remark, r.Billman, r.BillTime, r.Checkman, r.CheckTime, r.CheckLogin, r.RowVer, e.Id as "
    u"AssetId, e.Code as "
    u"AssetCode, e.EqiName as AssetName, e.Partno as AssetPartno, e.Manufactory as AssetManufactory, "
    u"a.Name as AssetUseDept, e.Functionary as AssetFunctionary, e.Fixplace as AssetFixplace, 0 as "
    u"SourceKind, '点检问题' as SourceName, p.Code as SourceCode, r.DianId as SourceId from (((((repairs r "
    u"left join dianblems p on r.DianId=p.DianId) left join diancords d on p.DianId=d.Id) left join "
    u"dianitems i on i.Id=d.ItemId) left join equipments e on e.Id=i.AssetId) left join department a on "
    u"e.UseDeptId=a.Id) where not r.DianId is null"_s,
    u"SELECT r.Id, r.Code, r.RepairDate, r.FinishDate, r.Trouble, r.Handman, r.Acpman, r.AcpDate, "
    u"r.RepairClass, r.RepairFactory, r.Repairmans, r.RepairDetails, r.RepairCost, r.Partcost, "
    u"r.RepairHours, r.Remark, r.Billman, r.BillTime, r.Checkman, r.CheckTime, r.CheckLogin, r.RowVer, e.Id, "
    u"e.Code, e.EqiName, "
    u"e.Partno, e.Manufactory, a.Name, e.Functionary, e.Fixplace, 1, '定期保养', d.Code, r.DingId from "
    u"(((repairs r left join ding d on r.DingId=d.Id) left join equipments e on e.Id=d.AssetId) left join "
    u"department a on e.UseDeptId=a.Id) where not r.DingId is null "_s,
    u"SELECT r.Id, r.Code, r.RepairDate, r.FinishDate, r.Trouble, r.Handman, r.Acpman, r.AcpDate, "
    u"r.RepairClass, r.RepairFactory, r.Repairmans, r.RepairDetails, r.RepairCost, r.Partcost, "
    u"r.RepairHours, r.Remark, r.Billman, r.BillTime, r.Checkman, r.CheckTime, r.CheckLogin, r.RowVer, e.Id, "
    u"e.Code, e.EqiName, "
    u"e.Partno, e.Manufactory, a.Name, e.Functionary, e.Fixplace, 2, '检修计划', m.Code, r.HaulId from "
    u"((((repairs r left join overhauldl d on r.HaulId=d.dlId) left join overhaul m on m.Id=d.BillId) "
    u"left join equipments e on e.Id=d.AssetId) left join department a on e.UseDeptId=a.Id) where not "
    u"r.HaulId is null "_s,
    u"SELECT r.Id, r.Code, r.RepairDate, r.FinishDate, r.Trouble, r.Handman, r.Acpman, r.AcpDate, "
    u"r.RepairClass, r.RepairFactory, r.Repairmans, r.RepairDetails, r.RepairCost, r.Partcost, "
    u"r.RepairHours, r.Remark, r.Billman, r.BillTime, r.Checkman, r.CheckTime, r.CheckLogin, r.RowVer, e.Id, "
    u"e.Code, e.EqiName, "
    u"e.Partno, e.Manufactory, a.Name, e.Functionary, e.Fixplace, 3, '临修申请', d.Code, r.AppId from "
    u"(((repairs r left join repairapps d on r.AppId=d.Id) left join equipments e on e.Id=d.AssetId) left "
    u"join department a on e.UseDeptId=a.Id) where not r.AppId is null "_s,
    u"SELECT r.Id, r.Code, r.RepairDate, r.FinishDate, r.Trouble, r.Handman, r.Acpman, r.AcpDate, "
    u"r.RepairClass, r.RepairFactory, r.Repairmans, r.RepairDetails, r.RepairCost, r.Partcost, "
    u"r.RepairHours, r.Remark, r.Billman, r.BillTime, r.Checkman, r.CheckTime, r.CheckLogin, r.RowVer, e.Id, "
    u"e.Code, e.EqiName, "
    u"e.Partno, e.Manufactory, a.Name, e.Functionary, e.Fixplace, 4, '事故维修', case when d.Id is null then "
    u"'来源已删除' else d.Code end, "
    u"r.AccId from "
    u"(((repairs r left join accidents d on r.AccId=d.Id) left join equipments e on e.Id=d.AssetId) left "
    u"join department a on e.UseDeptId=a.Id) where not r.AccId is null "_s,
    u"SELECT r.Id, r.Code, r.RepairDate, r.FinishDate, r.Trouble, r.Handman, r.Acpman, r.AcpDate, "
    u"r.RepairClass, r.RepairFactory, r.Repairmans, r.RepairDetails, r.RepairCost, r.Partcost, "
    u"r.RepairHours, r.Remark, r.Billman, r.BillTime, r.Checkman, r.CheckTime, r.CheckLogin, r.RowVer, e.Id, "
    u"e.Code, e.EqiName, "
    u"e.Partno, e.Manufactory, a.Name, e.Functionary, e.Fixplace, 5, '其他维修', '', r.EqiId from ((repairs r "
    u"left join equipments e on r.EqiId=e.Id) left join department a on e.UseDeptId=a.Id) where not EqiId "
    u"is null "_s,
};

// Writes a value of a record into a field of the row being edited; an
// invalid or null value leaves the field Null.
void setNullable(TField *f, const QVariant &v)
{
    // Both an empty QVariant and one that QVariant itself reports as null clear the field.
    if (!v.isValid() || v.isNull())
        f->Clear();
    else
        f->SetValue(v);
}

} // namespace

void TRepairData::SetStamp(const Approval::TStamp &stamp)
{
    // Only the three approval fields are copied. RowVer is left to the caller, which sets it from
    // the write of the stamp, as CheckData does.
    Checkman = stamp.Checkman;
    CheckLogin = stamp.CheckLogin;
    CheckTime = stamp.CheckTime;
}

TRepairWhere::TRepairWhere()
{
    IdFld = AddField(TFieldType::Integer, u"Id"_s, false);
    AssetIdFld = AddField(TFieldType::Integer, u"AssetId"_s, false);
    AssetCodeFld = AddFieldDef(TFieldType::WideString, u"AssetCode"_s, 50, true, u"设备编号"_s);
    AssetUseDeptIdFld = AddField(TFieldType::Integer, u"AssetUseDeptId"_s, false);
    AssetUseDeptCodeFld = AddFieldDef(TFieldType::WideString, u"AssetUseDeptCode"_s, 50, false);
    RepairDate1Fld = AddField(TFieldType::DateTime, u"RepairDate1"_s, true, u"维修日期"_s);
    RepairDate2Fld = AddField(TFieldType::DateTime, u"RepairDate2"_s, true, u"至"_s);
    FinishDate1Fld = AddField(TFieldType::DateTime, u"FinishDate1"_s, true, u"完工日期"_s);
    FinishDate2Fld = AddField(TFieldType::DateTime, u"FinishDate2"_s, true, u"至"_s);
    RepairFactoryFld = AddFieldDef(TFieldType::WideString, u"RepairFactory"_s, 50, true, u"维修厂商"_s);
    PartIdFld = AddField(TFieldType::Integer, u"PartId"_s, false);
    HandmanFld = AddFieldDef(TFieldType::WideString, u"Handman"_s, 50, true, u"报修人"_s);
    AcpmanFld = AddFieldDef(TFieldType::WideString, u"Acpman"_s, 50, true, u"验收人"_s);
    KeywordFld = AddFieldDef(TFieldType::WideString, u"Keyword"_s, 250, true, u"关键描述"_s);
    IsFinishFld = AddFieldDef(TFieldType::WideString, u"IsFinish"_s, 50, true, u"维修状态"_s);
    SourceKindFld = AddField(TFieldType::Integer, u"SourceKind"_s, false);
    CheckmanFld = AddFieldDef(TFieldType::WideString, u"Checkman"_s, 50, true, u"批准人"_s);
    Open();
}

TConditionBuilder TRepairWhere::Conditions()
{
    // This posts the edits still pending in bound controls, so the query uses the values shown on
    // screen.
    FlushEdits();
    TConditionBuilder c;
    c.Equal(u"r.Id"_s, IdFld);
    c.DateFrom(u"r.RepairDate"_s, RepairDate1Fld);
    c.DateTo(u"r.RepairDate"_s, RepairDate2Fld);
    c.DateFrom(u"r.FinishDate"_s, FinishDate1Fld);
    c.DateTo(u"r.FinishDate"_s, FinishDate2Fld);
    c.Contains(u"r.RepairFactory"_s, RepairFactoryFld);
    c.Contains(u"r.Handman"_s, HandmanFld);
    c.Contains(u"r.Acpman"_s, AcpmanFld);
    c.Keyword({ u"r.Trouble"_s, u"r.RepairDetails"_s, u"r.Remark"_s }, KeywordFld);
    // One status text keeps only orders with a finish date, and the other keeps only orders
    // without one. Any other text, the empty one included, adds nothing.
    const QString finish = IsFinishFld->AsString();
    if (finish == u"已完成"_s)
        c.Raw(u" and (not r.FinishDate is null)"_s);
    else if (finish == u"未完成"_s)
        c.Raw(u" and (r.FinishDate is null)"_s);
    // A department id of 0 or less adds nothing, as Null does. A positive id binds as a parameter
    // and compares with the item's current using department.
    if (!AssetUseDeptIdFld->IsNull() && AssetUseDeptIdFld->AsInteger() > 0) {
        const QString dept = c.Bind(QVariant(AssetUseDeptIdFld->AsInteger()));
        c.Raw(u" and e.UseDeptId = "_s + dept);
    }
    // The department code matches by prefix on a.Code, the alias the operator's limits also use in
    // Open. Both the id and the code may apply at once.
    const QString deptCode = AssetUseDeptCodeFld->AsString();
    if (!deptCode.isEmpty())
        c.StartsWith(u"a.Code"_s, deptCode);
    // The item conditions apply to e, which each kind reaches through its own source. An order
    // whose source is gone has Null e columns, so it drops out as soon as one of them is set.
    c.Equal(u"e.Id"_s, AssetIdFld);
    c.Contains(u"e.Code"_s, AssetCodeFld);
    c.Contains(u"r.Checkman"_s, CheckmanFld);
    return c;
}

QString TRepairWhere::KindRestriction(int kind) const
{
    // A Null kind keeps every branch. A set kind keeps its own branch and gives each other branch
    // " and 1=2"; kind 4, for example, empties branches 0 to 3 and 5, while the union keeps its
    // shape.
    if (SourceKindFld->IsNull() || SourceKindFld->AsInteger() == kind)
        return QString();
    return u" and 1=2"_s;
}

// ---------------------------------------------------------------------------

QStringList TRepairSet::SourceKindNames()
{
    // The names follow kind order and are the same texts the branches select as SourceName.
    // SaveData takes OtherKind's name from this list.
    return { u"点检问题"_s, u"定期保养"_s, u"检修计划"_s, u"临修申请"_s, u"事故维修"_s, u"其他维修"_s };
}

TRepairSet::TRepairSet(TDatabase *db)
    : TQuerySet(db)
    , m_where(std::make_unique<TRepairWhere>())
    , m_codeRight(CurrentCodeRight ? *CurrentCodeRight : UnrestrictedCodeRight())
    , Where(m_where.get())
{
    // The fields are declared under the names the first branch gives its columns, since the union
    // takes its column names from that branch.
    IdFld = DeclareField(TFieldType::Integer, u"Id"_s, -1, true);
    m_codeFld = DeclareField(TFieldType::WideString, u"Code"_s, 20, true, u"NO"_s);
    AssetIdFld = DeclareField(TFieldType::Integer, u"AssetId"_s, -1, false);
    m_assetCodeFld = DeclareField(TFieldType::WideString, u"AssetCode"_s, 50, true, u"设备编号"_s);
    m_assetNameFld = DeclareField(TFieldType::WideString, u"AssetName"_s, 50, true, u"设备名称"_s);
    m_assetPartnoFld = DeclareField(TFieldType::WideString, u"AssetPartno"_s, 50, true, u"型号规格"_s);
    m_assetManufactoryFld = DeclareField(TFieldType::WideString, u"AssetManufactory"_s, 50, true, u"制造厂家"_s);
    m_assetUseDeptFld = DeclareField(TFieldType::WideString, u"AssetUseDept"_s, 50, true, u"使用部门"_s);
    m_assetFixplaceFld = DeclareField(TFieldType::WideString, u"AssetFixplace"_s, 50, true, u"安装地点"_s);
    m_assetFunctionaryFld = DeclareField(TFieldType::WideString, u"AssetFunctionary"_s, 50, true, u"操作员"_s);
    RepairDateFld = DeclareField(TFieldType::DateTime, u"RepairDate"_s, -1, true, u"维修日期"_s);
    RepairTroubleFld = DeclareField(TFieldType::Memo, u"Trouble"_s, -1, true, u"故障描述"_s);
    FinishDateFld = DeclareField(TFieldType::DateTime, u"FinishDate"_s, -1, true, u"完工日期"_s);
    RepairFactoryFld = DeclareField(TFieldType::WideString, u"RepairFactory"_s, 50, true, u"维修厂商"_s);
    RepairmansFld = DeclareField(TFieldType::WideString, u"Repairmans"_s, 50, true, u"维修人员"_s);
    RepairDetailsFld = DeclareField(TFieldType::Memo, u"RepairDetails"_s, -1, true, u"维修描述"_s);
    RepairCostFld = DeclareField(TFieldType::Float, u"RepairCost"_s, -1, true, u"维修费用"_s);
    PartcostFld = DeclareField(TFieldType::Float, u"Partcost"_s, -1, true, u"备件费用"_s);
    RepairHoursFld = DeclareField(TFieldType::Float, u"RepairHours"_s, -1, true, u"维修工时"_s);
    RepairHandmanFld = DeclareField(TFieldType::WideString, u"Handman"_s, 20, true, u"申请人"_s);
    AcpmanFld = DeclareField(TFieldType::WideString, u"Acpman"_s, 20, true, u"验收人"_s);
    AcpDateFld = DeclareField(TFieldType::DateTime, u"AcpDate"_s, -1, true, u"验收时间"_s);
    RepairRemarkFld = DeclareField(TFieldType::WideString, u"Remark"_s, 250, true, u"维修备注"_s);
    m_billmanFld = DeclareField(TFieldType::WideString, u"Billman"_s, 20, true, u"制单人"_s);
    m_billTimeFld = DeclareField(TFieldType::DateTime, u"BillTime"_s, -1, true, u"制单时间"_s);
    m_checkmanFld = DeclareField(TFieldType::WideString, u"Checkman"_s, 20, true, u"审核人"_s);
    m_checkTimeFld = DeclareField(TFieldType::DateTime, u"CheckTime"_s, -1, true, u"审核时间"_s);
    m_checkLoginFld = DeclareField(TFieldType::WideString, u"CheckLogin"_s, 50, false);
    m_rowVerFld = DeclareField(TFieldType::Integer, RowVersion::Column, -1, false);
    m_sourceKindFld = DeclareField(TFieldType::Integer, u"SourceKind"_s, -1, false);
    m_sourceNameFld = DeclareField(TFieldType::WideString, u"SourceName"_s, 30, true, u"维修类别"_s);
    m_sourceCodeFld = DeclareField(TFieldType::WideString, u"SourceCode"_s, 30, true, u"相关单号"_s);
    m_sourceIdFld = DeclareField(TFieldType::Integer, u"SourceId"_s, -1, false);
}

TRepairSet::~TRepairSet() = default;

int TRepairSet::Open()
{
    // One builder for all six SELECTs: its parameters are named, and every
    // SELECT refers to the same names. The operator's limits follow the
    // filter's conditions; an item without a code passes the prefix, as in
    // the equipment ledger.
    TConditionBuilder c = Where->Conditions();
    m_codeRight.AddRowLimits(c, u"a.Code"_s);
    // The hidden text is quoted so that it can stand in SQL as a literal column value.
    const QString hidden = u"'"_s + HiddenValueText() + u"'"_s;
    // The concealed flags are set again on every Open, so a reopened set follows the rights it
    // holds now.
    m_assetPartnoFld->SetConcealed(!m_codeRight.PartnoVisible);
    m_assetManufactoryFld->SetConcealed(!m_codeRight.FactoryVisible);

    QStringList branches;
    for (int kind = 0; kind < KindCount; ++kind) {
        // Each branch is a copy, so masking leaves BranchSql itself unchanged. Replacing plain
        // "e.Partno" also catches the first branch's "e.Partno as AssetPartno" and leaves the
        // alias in place.
        QString branch = BranchSql[kind];
        if (!m_codeRight.PartnoVisible)
            branch.replace(u"e.Partno"_s, hidden);
        if (!m_codeRight.FactoryVisible)
            branch.replace(u"e.Manufactory"_s, hidden);
        // An order with two sources goes with the first of its kinds only.
        QString firstSource;
        // Kind 2's branch, for example, gets " and r.DianId is null and r.DingId is null", so an
        // order with both DingId and HaulId set lists once, as kind 1.
        for (int before = 0; before < kind; ++before)
            firstSource += u" and r."_s + SourceColumns[before] + u" is null"_s;
        // The pieces follow in order: the kind restriction, then the shared conditions, then the
        // first-source test. Each piece starts with " and ", so it appends to the branch's own
        // where clause.
        branches << branch + Where->KindRestriction(kind) + u' ' + c.Text() + firstSource;
    }
    // A union is ordered by an output column; its position serves both
    // engines (a table alias is refused there).
    return OpenSql(branches.join(u" union all "_s) + u" order by 1"_s, c.Params());
}

TRepairData TRepairSet::Repair() const
{
    TRepairData d;
    // A closed set answers a default record.
    if (!Active())
        return d;
    d.SourceKind = m_sourceKindFld->AsInteger();
    d.SourceName = m_sourceNameFld->AsString();
    d.SourceId = m_sourceIdFld->AsInteger();
    // For an accident order whose accident is gone, SourceCode reads the placeholder text that
    // branch 4 selects.
    d.SourceCode = m_sourceCodeFld->AsString();
    d.Id = IdFld->AsInteger();
    d.Code = m_codeFld->AsString();
    d.AssetId = AssetIdFld->AsInteger();
    d.AssetCode = m_assetCodeFld->AsString();
    d.AssetName = m_assetNameFld->AsString();
    d.AssetPartno = m_assetPartnoFld->AsString();
    d.AssetManufactory = m_assetManufactoryFld->AsString();
    d.AssetUseDept = m_assetUseDeptFld->AsString();
    d.AssetFixplace = m_assetFixplaceFld->AsString();
    d.AssetFunctionary = m_assetFunctionaryFld->AsString();
    // RepairDate travels as a QDateTime, invalid when Null, while the other dates and the numbers
    // travel as QVariants.
    d.RepairDate = RepairDateFld->IsNull() ? QDateTime() : RepairDateFld->AsDateTime();
    d.Trouble = RepairTroubleFld->AsString();
    d.Handman = RepairHandmanFld->AsString();
    d.Acpman = AcpmanFld->AsString();
    d.FinishDate = FinishDateFld->IsNull() ? QVariant() : QVariant(FinishDateFld->AsDateTime());
    d.AcpDate = AcpDateFld->IsNull() ? QVariant() : QVariant(AcpDateFld->AsDateTime());
    d.RepairFactory = RepairFactoryFld->AsString();
    d.Repairmans = RepairmansFld->AsString();
    d.RepairDetails = RepairDetailsFld->AsString();
    d.RepairCost = RepairCostFld->IsNull() ? QVariant() : QVariant(RepairCostFld->AsFloat());
    d.Partcost = PartcostFld->IsNull() ? QVariant() : QVariant(PartcostFld->AsFloat());
    d.RepairHours = RepairHoursFld->IsNull() ? QVariant() : QVariant(RepairHoursFld->AsFloat());
    d.Remark = RepairRemarkFld->AsString();
    d.Billman = m_billmanFld->AsString();
    d.Checkman = m_checkmanFld->AsString();
    d.BillTime = m_billTimeFld->IsNull() ? QVariant() : QVariant(m_billTimeFld->AsDateTime());
    d.CheckTime = m_checkTimeFld->IsNull() ? QVariant() : QVariant(m_checkTimeFld->AsDateTime());
    d.CheckLogin = m_checkLoginFld->AsString();
    d.RowVer = m_rowVerFld->AsInteger();
    return d;
}

void TRepairSet::SetRepair(const TRepairData &data)
{
    m_sourceKindFld->SetAsInteger(data.SourceKind);
    m_sourceNameFld->SetAsString(data.SourceName);
    m_sourceIdFld->SetAsInteger(data.SourceId);
    m_sourceCodeFld->SetAsString(data.SourceCode);
    IdFld->SetAsInteger(data.Id);
    m_codeFld->SetAsString(data.Code);
    AssetIdFld->SetAsInteger(data.AssetId);
    m_assetCodeFld->SetAsString(data.AssetCode);
    m_assetNameFld->SetAsString(data.AssetName);
    m_assetPartnoFld->SetAsString(data.AssetPartno);
    m_assetManufactoryFld->SetAsString(data.AssetManufactory);
    m_assetUseDeptFld->SetAsString(data.AssetUseDept);
    m_assetFixplaceFld->SetAsString(data.AssetFixplace);
    m_assetFunctionaryFld->SetAsString(data.AssetFunctionary);
    // An invalid RepairDate becomes an empty QVariant, so that setNullable clears the field.
    setNullable(RepairDateFld, data.RepairDate.isValid() ? QVariant(data.RepairDate) : QVariant());
    RepairTroubleFld->SetAsString(data.Trouble);
    RepairHandmanFld->SetAsString(data.Handman);
    AcpmanFld->SetAsString(data.Acpman);
    setNullable(FinishDateFld, data.FinishDate);
    setNullable(AcpDateFld, data.AcpDate);
    RepairFactoryFld->SetAsString(data.RepairFactory);
    RepairmansFld->SetAsString(data.Repairmans);
    RepairDetailsFld->SetAsString(data.RepairDetails);
    setNullable(RepairCostFld, data.RepairCost);
    setNullable(PartcostFld, data.Partcost);
    setNullable(RepairHoursFld, data.RepairHours);
    RepairRemarkFld->SetAsString(data.Remark);
    m_billmanFld->SetAsString(data.Billman);
    m_checkmanFld->SetAsString(data.Checkman);
    setNullable(m_billTimeFld, data.BillTime);
    setNullable(m_checkTimeFld, data.CheckTime);
    m_checkLoginFld->SetAsString(data.CheckLogin);
    m_rowVerFld->SetAsInteger(data.RowVer);
}

bool TRepairSet::LoadData(int id, TRepairData &d)
{
    TRepairSet set;
    set.SetCodeRight(set.CodeRight().MasksOnly());
    set.Where->IdFld->SetAsInteger(id);
    set.Open();
    // Only exactly one row counts as found. An order with two sources still gives a single row,
    // because of the first-source test in Open.
    const bool found = set.RecordCount() == 1;
    d = found ? set.Repair() : TRepairData();
    return found;
}

bool TRepairSet::SaveData(TRepairData &d)
{
    TDatabase *db = GDatabase;
    // An invalid RepairDate binds as Null. The parameter names equal SavedColumns.
    TDBParameters params {
        Param(u"RepairDate"_s, d.RepairDate.isValid() ? QVariant(d.RepairDate) : QVariant()),
        Param(u"FinishDate"_s, d.FinishDate),
        Param(u"Trouble"_s, d.Trouble),
        Param(u"Handman"_s, d.Handman),
        Param(u"Acpman"_s, d.Acpman),
        Param(u"AcpDate"_s, d.AcpDate),
        Param(u"RepairFactory"_s, d.RepairFactory),
        Param(u"Repairmans"_s, d.Repairmans),
        Param(u"RepairDetails"_s, d.RepairDetails),
        Param(u"RepairCost"_s, d.RepairCost),
        Param(u"Partcost"_s, d.Partcost),
        Param(u"RepairHours"_s, d.RepairHours),
        Param(u"Remark"_s, d.Remark),
        Param(u"Billman"_s, d.Billman),
        Param(u"BillTime"_s, d.BillTime),
    };
    // The SET list is built before the branch, but only the update uses it.
    QStringList sets;
    for (const QString &c : SavedColumns)
        sets << c + u"=:"_s + c;
    if (d.Id > 0) {
        // An order of the item itself follows its item; the source of any
        // other order stays (its kind is as read, the version holds it).
        if (d.SourceKind == OtherKind && d.AssetId > 0) {
            // Only an OtherKind order with a positive item is re-pointed: one moved to item 7 gets
            // "EqiId=:EqiId", bound to 7. The sources of other kinds are not written.
            sets << u"EqiId=:EqiId"_s;
            params << Param(u"EqiId"_s, d.AssetId);
        }
        // Approval::UpdatePending makes the versioned update and answers the new version.
        d.RowVer = Approval::UpdatePending(db, u"repairs"_s, sets.join(u", "_s), params, d.Id, d.RowVer);
        return true;
    }
    // A new order is raised from an accident (its source the accident) or
    // for the item itself.
    const bool fromAccident = d.SourceKind == AccidentKind && d.SourceId > 0;
    // A new order that is neither from an accident nor for an item has no source to write. It
    // answers false before any transaction starts or any key is drawn.
    if (!fromAccident && d.AssetId <= 0)
        return false;
    RowVersion::CheckWidths(u"repairs"_s, params);
    // Only this one source column is filled, so the new order falls in the accident kind or in
    // OtherKind when the union reads it.
    const QString source = fromAccident ? u"AccId"_s : u"EqiId"_s;
    // The number is chosen while the table's new keys are held, so that two
    // orders saved in the same second get different numbers.
    TTransaction transaction(db);
    if (fromAccident) {
        // The accident's row, or otherwise the item's row, is held inside the transaction so that
        // it cannot be deleted before the insert.
        if (!AssetAttach::HoldRow(db, u"accidents"_s, u"Id"_s, d.SourceId))
            throw EZqError(AccidentGoneText());
    } else
        AssetAttach::HoldAsset(db, d.AssetId);
    TNewKeys keys(db, u"repairs"_s);
    const int id = keys.Next();
    // The number is made from the prefix and the server's clock.
    const QString code = NewStampCode(db, u"repairs"_s, u"WX"_s, db->ServerNow());
    // Source takes the accident's id or the item's id, to match the column named by source.
    params << Param(u"Id"_s, id) << Param(u"Code"_s, code) << Param(u"Source"_s, fromAccident ? d.SourceId : d.AssetId);
    // Checkman and CheckTime are inserted as Null, so a new order starts without approval. From an
    // accident the column list reads "Id, Code, AccId, RepairDate, ..., Checkman, CheckTime".
    const QString sql = u"insert into repairs(Id, Code, %1, %2, Checkman, CheckTime)values(:Id, :Code, :Source, "
                        u":%3, null, null)"_s.arg(source, SavedColumns.join(u", "_s), SavedColumns.join(u", :"_s));
    // Anything other than exactly one written row rolls back and returns false before the keys are
    // committed, and d keeps Id 0.
    if (db->ExecSql(sql, params) != 1) {
        transaction.Rollback();
        return false;
    }
    keys.Commit();
    transaction.Commit();
    d.Id = id;
    d.Code = code;
    d.RowVer = 0;
    // An order for the item itself is given what the list would read for it: OtherKind, that
    // kind's name, the item's id as source and an empty source code, as branch 5 selects. An
    // accident order keeps the caller's values.
    if (!fromAccident) {
        d.SourceKind = OtherKind;
        d.SourceName = SourceKindNames().at(OtherKind);
        d.SourceId = d.AssetId;
        d.SourceCode.clear();
    }
    return true;
}

bool TRepairSet::DeleteData(int id, int version)
{
    return Approval::DeletePending(GDatabase, u"repairs"_s, id, version);
}

bool TRepairSet::CheckData(TRepairData &d, const Approval::TStamp &next)
{
    TDatabase *db = GDatabase;
    TTransaction transaction(db);
    // Hold is asked with the version and the stamp as read. A false answer returns here before the
    // stamp is written, and d stays as it was.
    if (!Approval::Hold(db, u"repairs"_s, d.Id, d.RowVer, d.Stamp()))
        return false;
    // WriteStamp answers the new version. d takes the new stamp and version only after the commit,
    // so a throw before it leaves d as read.
    const int version = Approval::WriteStamp(db, u"repairs"_s, d.Id, d.RowVer, d.Stamp(), next);
    transaction.Commit();
    d.SetStamp(next);
    d.RowVer = version;
    return true;
}

QString TRepairSet::AccidentGoneText()
{
    return u"该事故报告已被删除(可能是在其他工作站上),工单没有保存。"_s;
}

bool TRepairSet::SeekId(int &id, int direction)
{
    return SeekTableId(u"repairs"_s, id, direction);
}

// ---------------------------------------------------------------------------

bool TRepair::Save(TRepairData &d)
{
    CurrentOperator->CheckRight(Rights::RepairWrite);
    // Here every new order must name an item, accident orders included, although SaveData on its
    // own would accept an accident order without one.
    if (d.Id <= 0 && d.AssetId <= 0) {
        ShowInfo(u"请选择设备."_s);
        return false;
    }
    return TRepairSet::SaveData(d);
}

bool TRepair::Delete(const TRepairData &d)
{
    CurrentOperator->CheckRight(Rights::RepairWrite);
    // An order that has an approval time is refused with an exception before the question is
    // asked.
    if (!SqlDialect::IsNullValue(d.CheckTime))
        throw EZqError(Approval::ApprovedDeleteText());
    // Cancel answers false without touching the database.
    return GPrompter().OkCancel(Prompter::Icon::Warning, u"\r\n确定要删除记录吗?\t"_s)
        && TRepairSet::DeleteData(d.Id, d.RowVer);
}

bool TRepair::Check(TRepairData &d)
{
    CurrentOperator->CheckRight(Rights::RepairCheck);
    // The stamp starts as a copy of the order's current one. A false answer from Approval::Stamp
    // skips CheckData, so nothing is written.
    Approval::TStamp next = d.Stamp();
    return Approval::Stamp(next) && TRepairSet::CheckData(d, next);
}

bool TRepair::CanOpen()
{
    return CurrentOperator->CheckRight(Rights::RepairView);
}

bool TRepair::CanPrint()
{
    return CurrentOperator->CheckRight(Rights::RepairPrint);
}
