/*
 * Reads, writes and deletes accident reports. TAccidentWhere turns the filter's fields into bound
 * SQL conditions, and TAccidentSet puts them, with the operator's code limits, after a fixed
 * SELECT. TAccidentSet also masks the model and maker columns where they may not be seen and
 * copies the current row to and from a TAccidentData record. Its static methods save inside a
 * transaction, drawing new keys and checking row versions, and TAccidentList mirrors those saves
 * and deletes in its cached rows without a new query. TAccident checks the operator's rights, and
 * asks for confirmation before a delete, before calling those static methods.
 */
#include "AccidentSet.h"

#include "StampCode.h"
#include "data/NewKeys.h"
#include "data/Prompter.h"
#include "data/RowVersion.h"
#include "ledger/AssetAttach.h"
#include "proj/Operator.h"

using namespace Qt::StringLiterals;

namespace {

// The list's SELECT up to its conditions. The item's own department (ud)
// serves the operator's department limit, the accident's (d) the filter.
const QString ListSql
    = u"a.Id, a.Code, a.AssetId, e.Code as AssetCode, e.EqiName as AssetName, e.Partno as AssetPartno, "
      u"e.Manufactory as AssetManufactory, a.AccDeptId, d.Code as AccDeptCode, d.Name as AccDeptName, "
      u"a.AccFixplace, a.AccFunctionary, a.Reportman, a.AccStatus, a.AccDate, a.AccClass, a.AccBrief, a.Invests, "
      u"a.AccProp, a.AccMoney, a.Summery, a.RowVer from ((((accidents a left join equipments e on a.AssetId=e.Id) "
      u"left join department d on a.AccDeptId=d.Id) left join equicatas k on e.CataId=k.Id) "
      u"left join department ud on e.UseDeptId=ud.Id) where 1=1"_s;

// The columns a save writes, each from the parameter of the same name.
const QStringList SavedColumns
    = { u"AssetId"_s,   u"AccDate"_s,   u"AccDeptId"_s, u"AccFixplace"_s, u"AccFunctionary"_s,
        u"AccStatus"_s, u"Reportman"_s, u"AccClass"_s,  u"AccProp"_s,     u"AccMoney"_s,
        u"AccBrief"_s,  u"Invests"_s,   u"Summery"_s };

// When SqlDialect::IsNullValue treats the value as null, the field is cleared rather than given
// SetValue's reading of it, so the row shows Null.
void setNullable(TField *f, const QVariant &v)
{
    if (SqlDialect::IsNullValue(v))
        f->Clear();
    else
        f->SetValue(v);
}

// A prefix match is added only when the criterion holds text. An empty or Null criterion adds no
// condition at all, so the list is not narrowed by it.
void startsWith(TConditionBuilder &c, const QString &column, const TField *criterion)
{
    const QString code = criterion->AsString();
    if (!code.isEmpty())
        c.StartsWith(column, code);
}

} // namespace

// Id, AssetId and AccDeptId are declared without a caption, unlike the criteria the user edits.
// Open comes last, after every field has been declared.
TAccidentWhere::TAccidentWhere()
{
    IdFld = AddField(TFieldType::Integer, u"Id"_s, false);
    AssetIdFld = AddField(TFieldType::Integer, u"AssetId"_s, false);
    AssetCodeFld = AddFieldDef(TFieldType::WideString, u"AssetCode"_s, 50, true, u"设备编号"_s);
    AccDeptIdFld = AddField(TFieldType::Integer, u"AccDeptId"_s, false);
    AccDeptCodeFld = AddFieldDef(TFieldType::WideString, u"AccDeptCode"_s, 50, true, u"使用部门"_s);
    EquicataCodeFld = AddFieldDef(TFieldType::WideString, u"EquicataCode"_s, 50, true, u"设备分类"_s);
    AccDate1Fld = AddField(TFieldType::DateTime, u"AccDate1"_s, true, u"事故日期"_s);
    AccDate2Fld = AddField(TFieldType::DateTime, u"AccDate2"_s, true, u"至"_s);
    AccPropFld = AddFieldDef(TFieldType::WideString, u"AccProp"_s, 50, true, u"事故性质"_s);
    AccClassFld = AddFieldDef(TFieldType::WideString, u"AccClass"_s, 50, true, u"事故级别"_s);
    AccMoney1Fld = AddField(TFieldType::Float, u"AccMoney1"_s, true, u"经济损失"_s);
    AccMoney2Fld = AddField(TFieldType::Float, u"AccMoney2"_s, true, u"至"_s);
    KeywordFld = AddFieldDef(TFieldType::WideString, u"Keyword"_s, 50, true, u"关键字"_s);
    IsRepairedFld = AddField(TFieldType::Boolean, u"IsRepaired"_s, true, u"是否维修"_s);
    Open();
}

TConditionBuilder TAccidentWhere::Conditions()
{
    // Without this, a criterion typed into a control but not yet posted would be ignored, and the
    // query would run on the previous values.
    FlushEdits();
    TConditionBuilder c;
    // An Id criterion narrows the list to a single report, and LoadData relies on this to read one
    // row.
    c.Equal(u"a.Id"_s, IdFld);
    // The start bound comes from DateFrom, and the end bound below is built by hand. An end date
    // on the 5th at 14:00 binds the 6th at 00:00 with a strict less-than, so every time on the 5th
    // passes.
    c.DateFrom(u"a.AccDate"_s, AccDate1Fld);
    // Before the next day, so that the whole last day counts whatever the
    // time of day stored with the date.
    if (!AccDate2Fld->IsNull() && AccDate2Fld->AsDateTime().isValid())
        c.Raw(u" and a.AccDate<"_s + c.Bind(QVariant(AccDate2Fld->AsDateTime().date().addDays(1))));
    // Level and nature compare with the stored text exactly, and only when the criterion is not
    // empty.
    if (!AccPropFld->AsString().isEmpty())
        c.Equal(u"a.AccProp"_s, QVariant(AccPropFld->AsString()));
    if (!AccClassFld->AsString().isEmpty())
        c.Equal(u"a.AccClass"_s, QVariant(AccClassFld->AsString()));
    // Either loss bound may be set alone, and both together keep a closed range: 100 and 500 keep
    // 100 and 500 themselves. A Null AccMoney fails any bound that is set, since an SQL comparison
    // with Null is not true.
    if (!AccMoney1Fld->IsNull())
        c.Raw(u" and a.AccMoney>="_s + c.Bind(QVariant(AccMoney1Fld->AsFloat())));
    if (!AccMoney2Fld->IsNull())
        c.Raw(u" and a.AccMoney<="_s + c.Bind(QVariant(AccMoney2Fld->AsFloat())));
    c.Keyword({ u"a.AccBrief"_s, u"a.Invests"_s, u"a.Summery"_s }, KeywordFld);
    // The item conditions apply to e, the left-joined equipment. A report whose item no longer
    // exists has Null e columns, so it drops out as soon as one of them is set.
    c.Equal(u"e.Id"_s, AssetIdFld);
    c.Contains(u"e.Code"_s, AssetCodeFld);
    // Department and category codes match by prefix, so a parent code also takes in the codes that
    // start with it.
    startsWith(c, u"d.Code"_s, AccDeptCodeFld);
    startsWith(c, u"k.Code"_s, EquicataCodeFld);
    // Null leaves the repair state out. True keeps the reports that some repair order points at
    // through AccId, and false keeps the rest. The inner "not AccId is null" keeps Nulls out of
    // the subquery; without it "not in" would match no row at all.
    if (!IsRepairedFld->IsNull()) {
        const QString repaired = u"a.Id in (select AccId from repairs where not AccId is null)"_s;
        c.Raw(IsRepairedFld->AsBoolean() ? QString(u" and "_s + repaired) : QString(u" and (not "_s + repaired + u')'));
    }
    return c;
}

// ---------------------------------------------------------------------------

TAccidentSet::TAccidentSet(TDatabase *db)
    : TQuerySet(db)
    , m_where(std::make_unique<TAccidentWhere>())
    , m_codeRight(CurrentCodeRight ? *CurrentCodeRight : UnrestrictedCodeRight())
    , Where(m_where.get())
{
    // Each declared name matches a column or alias of ListSql. The department id and code carry no
    // caption.
    IdFld = DeclareField(TFieldType::Integer, u"Id"_s, -1, true);
    CodeFld = DeclareField(TFieldType::WideString, u"Code"_s, 20, true, u"No"_s);
    AssetIdFld = DeclareField(TFieldType::Integer, u"AssetId"_s, -1, true);
    AssetCodeFld = DeclareField(TFieldType::WideString, u"AssetCode"_s, 50, true, u"设备编号"_s);
    AssetNameFld = DeclareField(TFieldType::WideString, u"AssetName"_s, 50, true, u"设备名称"_s);
    AssetPartnoFld = DeclareField(TFieldType::WideString, u"AssetPartno"_s, 50, true, u"型号规格"_s);
    AssetManufactoryFld = DeclareField(TFieldType::WideString, u"AssetManufactory"_s, 50, true, u"制造厂家"_s);
    m_accDeptIdFld = DeclareField(TFieldType::Integer, u"AccDeptId"_s, -1, false);
    m_accDeptCodeFld = DeclareField(TFieldType::WideString, u"AccDeptCode"_s, 50, false);
    AccDeptNameFld = DeclareField(TFieldType::WideString, u"AccDeptName"_s, 50, true, u"发生部门"_s);
    AccFixplaceFld = DeclareField(TFieldType::WideString, u"AccFixplace"_s, 50, true, u"发生地点"_s);
    AccFunctionaryFld = DeclareField(TFieldType::WideString, u"AccFunctionary"_s, 50, true, u"操作人员"_s);
    m_reportmanFld = DeclareField(TFieldType::WideString, u"Reportman"_s, 50, true, u"报告人"_s);
    m_accStatusFld = DeclareField(TFieldType::WideString, u"AccStatus"_s, 50, true, u"设备状况"_s);
    AccDateFld = DeclareField(TFieldType::DateTime, u"AccDate"_s, -1, true, u"事故日期"_s);
    AccClassFld = DeclareField(TFieldType::WideString, u"AccClass"_s, 50, true, u"事故级别"_s);
    AccBriefFld = DeclareField(TFieldType::Memo, u"AccBrief"_s, -1, true, u"事故描述"_s);
    InvestsFld = DeclareField(TFieldType::Memo, u"Invests"_s, -1, true, u"调查分析"_s);
    AccPropFld = DeclareField(TFieldType::WideString, u"AccProp"_s, 50, true, u"事故性质"_s);
    AccMoneyFld = DeclareField(TFieldType::Float, u"AccMoney"_s, -1, true, u"经济损失"_s);
    SummeryFld = DeclareField(TFieldType::Memo, u"Summery"_s, -1, true, u"防范总结"_s);
    // RowVer is read here so that SaveData and DeleteData can pass back the version the row had
    // when it was read.
    m_rowVerFld = DeclareField(TFieldType::Integer, RowVersion::Column, -1, false);
}

TAccidentSet::~TAccidentSet() = default;

int TAccidentSet::Open(int limit)
{
    // The operator's limits follow the filter's conditions; an item without
    // a code passes the prefix, as in the equipment ledger.
    TConditionBuilder c = Where->Conditions();
    m_codeRight.AddRowLimits(c, u"ud.Code"_s);
    QString sql = ListSql;
    // A masked column keeps its alias but reads the quoted hidden text, so the row keeps its shape
    // and the fields still bind. Matching on " as" ties each replacement to its entry in the
    // select list.
    const QString hidden = u"'"_s + HiddenValueText() + u"'"_s;
    if (!m_codeRight.PartnoVisible)
        sql.replace(u"e.Partno as"_s, hidden + u" as"_s);
    if (!m_codeRight.FactoryVisible)
        sql.replace(u"e.Manufactory as"_s, hidden + u" as"_s);
    // The concealed flags are set again on every Open, so a set reopened with wider rights shows
    // these columns again.
    AssetPartnoFld->SetConcealed(!m_codeRight.PartnoVisible);
    AssetManufactoryFld->SetConcealed(!m_codeRight.FactoryVisible);
    // "top" becomes each engine's own row limit.
    if (limit > 0)
        return OpenSql(u"select top %1 "_s.arg(limit) + sql + c.Text() + u" order by a.Id desc"_s, c.Params());
    // A limit of 0, or NoLimit, takes this path and reads every matching report, with no order by
    // clause.
    return OpenSql(u"select "_s + sql + c.Text(), c.Params());
}

TAccidentData TAccidentSet::AsData() const
{
    TAccidentData d;
    // A closed set answers a default record, whose Id of 0 reads as never saved.
    if (!Active())
        return d;
    d.Id = IdFld->AsInteger();
    d.Code = CodeFld->AsString();
    d.AssetId = AssetIdFld->AsInteger();
    d.AssetCode = AssetCodeFld->AsString();
    d.AssetName = AssetNameFld->AsString();
    d.AssetPartno = AssetPartnoFld->AsString();
    d.AssetManufactory = AssetManufactoryFld->AsString();
    d.AccDeptId = m_accDeptIdFld->AsInteger();
    d.AccDeptCode = m_accDeptCodeFld->AsString();
    d.AccDeptName = AccDeptNameFld->AsString();
    d.AccFixplace = AccFixplaceFld->AsString();
    d.AccFunctionary = AccFunctionaryFld->AsString();
    d.AccStatus = m_accStatusFld->AsString();
    d.Reportman = m_reportmanFld->AsString();
    // The date and the loss keep Null as an empty QVariant instead of a zero, so SetData and
    // SaveData write them back as Null.
    d.AccDate = AccDateFld->IsNull() ? QVariant() : QVariant(AccDateFld->AsDateTime());
    d.AccClass = AccClassFld->AsString();
    d.AccBrief = AccBriefFld->AsString();
    d.Invests = InvestsFld->AsString();
    d.AccProp = AccPropFld->AsString();
    d.AccMoney = AccMoneyFld->IsNull() ? QVariant() : QVariant(AccMoneyFld->AsFloat());
    d.Summery = SummeryFld->AsString();
    d.RowVer = m_rowVerFld->AsInteger();
    return d;
}

void TAccidentSet::SetData(const TAccidentData &d)
{
    IdFld->SetAsInteger(d.Id);
    CodeFld->SetAsString(d.Code);
    AssetIdFld->SetAsInteger(d.AssetId);
    AssetCodeFld->SetAsString(d.AssetCode);
    AssetNameFld->SetAsString(d.AssetName);
    AssetPartnoFld->SetAsString(d.AssetPartno);
    AssetManufactoryFld->SetAsString(d.AssetManufactory);
    m_accDeptIdFld->SetAsInteger(d.AccDeptId);
    m_accDeptCodeFld->SetAsString(d.AccDeptCode);
    AccDeptNameFld->SetAsString(d.AccDeptName);
    AccFixplaceFld->SetAsString(d.AccFixplace);
    AccFunctionaryFld->SetAsString(d.AccFunctionary);
    m_accStatusFld->SetAsString(d.AccStatus);
    m_reportmanFld->SetAsString(d.Reportman);
    // Only the date and the loss can be cleared this way. The other fields take their strings and
    // integers as they are, an empty string included.
    setNullable(AccDateFld, d.AccDate);
    AccClassFld->SetAsString(d.AccClass);
    AccBriefFld->SetAsString(d.AccBrief);
    InvestsFld->SetAsString(d.Invests);
    AccPropFld->SetAsString(d.AccProp);
    setNullable(AccMoneyFld, d.AccMoney);
    SummeryFld->SetAsString(d.Summery);
    m_rowVerFld->SetAsInteger(d.RowVer);
}

bool TAccidentSet::LoadData(int id, TAccidentData &d)
{
    // The report is read through a local set, so no set the caller holds is opened or moved.
    TAccidentSet set;
    set.SetCodeRight(set.CodeRight().MasksOnly());
    set.Where->IdFld->SetAsInteger(id);
    set.Open();
    // Only exactly one row counts as found. No row, for example an id deleted meanwhile, answers
    // false and leaves a default record in d.
    const bool found = set.RecordCount() == 1;
    d = found ? set.AsData() : TAccidentData();
    return found;
}

bool TAccidentSet::SaveData(TAccidentData &d)
{
    TDatabase *db = GDatabase;
    // A department of 0 or less binds as Null. The parameter names equal SavedColumns, from which
    // both statements build their placeholders.
    TDBParameters params {
        Param(u"AssetId"_s, d.AssetId),
        Param(u"AccDate"_s, d.AccDate),
        Param(u"AccDeptId"_s, d.AccDeptId > 0 ? QVariant(d.AccDeptId) : QVariant()),
        Param(u"AccFixplace"_s, d.AccFixplace),
        Param(u"AccFunctionary"_s, d.AccFunctionary),
        Param(u"AccStatus"_s, d.AccStatus),
        Param(u"Reportman"_s, d.Reportman),
        Param(u"AccClass"_s, d.AccClass),
        Param(u"AccProp"_s, d.AccProp),
        Param(u"AccMoney"_s, d.AccMoney),
        Param(u"AccBrief"_s, d.AccBrief),
        Param(u"Invests"_s, d.Invests),
        Param(u"Summery"_s, d.Summery),
    };
    // On an update each saved column is set from its own parameter, for example "AssetId=:AssetId,
    // AccDate=:AccDate, ...". Code is not among these columns, so the report keeps its number, and
    // RowVersion::Update answers the new version.
    if (d.Id > 0) {
        QStringList sets;
        for (const QString &c : SavedColumns)
            sets << c + u"=:"_s + c;
        d.RowVer = RowVersion::Update(db, u"accidents"_s, sets.join(u", "_s), params, u"Id"_s, d.Id, d.RowVer);
        return true;
    }
    // The widths are checked before the transaction starts or a key is drawn.
    RowVersion::CheckWidths(u"accidents"_s, params);
    // The number is chosen while the table's new keys are held, so that two
    // reports saved in the same second get different numbers.
    TTransaction transaction(db);
    // The item's row is held inside this transaction, so it cannot be deleted between this check
    // and the insert.
    AssetAttach::HoldAsset(db, d.AssetId);
    TNewKeys keys(db, u"accidents"_s);
    const int id = keys.Next();
    // The number is made from the prefix and the server's clock, not the workstation's clock.
    const QString code = NewStampCode(db, u"accidents"_s, u"SGBG"_s, db->ServerNow());
    params << Param(u"Id"_s, id) << Param(u"Code"_s, code);
    // Joining with ", :" builds the values list, for example ":Id, :Code, :AssetId, :AccDate,
    // ...", in the same order as the column list.
    const QString sql = u"insert into accidents(Id, Code, %1)values(:Id, :Code, :%2)"_s.arg(
        SavedColumns.join(u", "_s), SavedColumns.join(u", :"_s));
    // Anything other than exactly one written row rolls back and returns false, and d keeps Id 0,
    // so the caller still holds an unsaved report.
    if (db->ExecSql(sql, params) != 1) {
        transaction.Rollback();
        return false;
    }
    // The keys are confirmed only after the row has been written; on the failure path above they
    // are never committed.
    keys.Commit();
    transaction.Commit();
    d.Id = id;
    d.Code = code;
    // A new row starts at version 0, which the next update or delete has to present.
    d.RowVer = 0;
    return true;
}

bool TAccidentSet::DeleteData(int id, int version)
{
    return RowVersion::Delete(GDatabase, u"accidents"_s, u"Id"_s, id, version);
}

bool TAccidentSet::SeekId(int &id, int direction)
{
    return SeekTableId(u"accidents"_s, id, direction);
}

int TAccidentSet::RepairCount(int id)
{
    // The orders are counted by AccId alone. With no match, count(*) still answers one row holding
    // 0, so Field(0) is always present.
    TRecordSet set;
    set.OpenSql(u"select count(*) from repairs where AccId=:Id"_s, { Param(u"Id"_s, id) });
    return set.DataSet()->Field(0)->AsInteger();
}

// ---------------------------------------------------------------------------

void TAccidentList::Saved(const TAccidentData &d)
{
    TDataSet *ds = DataSet();
    // A closed list has no rows to keep in step, so a save changes nothing here.
    if (!ds->Active())
        return;
    // Locate puts the cursor on the cached row of the report, which is then edited. A report that
    // is not cached, such as one saved for the first time, is appended at the end.
    if (ds->Locate(IdFld->FieldName(), QVariant(d.Id)))
        ds->Edit();
    else
        ds->Append();
    // Every field is copied, the version included, so a later save started from the list presents
    // the current RowVer.
    SetData(d);
    ds->Post();
}

void TAccidentList::Deleted(int id)
{
    TDataSet *ds = DataSet();
    // A report that is not cached, or a closed set, leaves the list as it is.
    if (ds->Active() && ds->Locate(IdFld->FieldName(), QVariant(id)))
        ds->Delete();
}

bool TAccidentList::step(bool forward, int &id)
{
    TDataSet *ds = DataSet();
    if (!ds->Active() || ds->IsEmpty())
        return false;
    // RecNo counts from 1. With 5 rows, moving forward from row 5 or back from row 1 stops, while
    // moving forward from row 3 goes to row 4.
    const int recNo = ds->RecNo();
    if (forward ? recNo >= ds->RecordCount() : recNo <= 1)
        return false;
    ds->SetRecNo(forward ? recNo + 1 : recNo - 1);
    // The id is written only after the move, so any false answer above leaves it untouched.
    id = IdFld->AsInteger();
    return true;
}

// ---------------------------------------------------------------------------

bool TAccident::Save(TAccidentData &d)
{
    // The right is checked before anything is written.
    CurrentOperator->CheckRight(Rights::AccidentEdit);
    return TAccidentSet::SaveData(d);
}

bool TAccident::Delete(const TAccidentData &d)
{
    CurrentOperator->CheckRight(Rights::AccidentEdit);
    // The orders are counted first so that the question can name them. The delete itself touches
    // only the accidents row.
    const int orders = TAccidentSet::RepairCount(d.Id);
    const QString question = orders > 0
        ? u"\r\n该事故已有%1张维修工单,删除事故后工单保留.\r\n确定要删除记录吗?\t"_s.arg(orders)
        : u"\r\n确定要删除记录吗?\t"_s;
    // A cancelled question answers false without touching the database, since DeleteData runs only
    // after OK.
    return GPrompter().OkCancel(Prompter::Icon::Warning, question) && TAccidentSet::DeleteData(d.Id, d.RowVer);
}

bool TAccident::CanOpenList()
{
    // Here the answer of CheckRight is passed on as the result.
    return CurrentOperator->CheckRight(Rights::Accidents);
}

bool TAccident::CanPrint()
{
    return CurrentOperator->CheckRight(Rights::AccidentPrint);
}
