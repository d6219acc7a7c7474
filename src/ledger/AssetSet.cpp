/*
 * Builds the equipment ledger's query and copies its rows to and from TAssetData, then writes
 * those records to the equipments table. TAssetSet declares its fields once in the constructor.
 * Open then puts together the select from fixed column and table text, the access record's
 * conditions and the filter's conditions, and masks the display copies the operator may not see.
 * SaveData updates a saved record under a row-version guard or inserts a new one under a fresh
 * key. DeleteData removes the dependants and then the row in one transaction. TAssetInserter
 * reuses the same insert text and parameters for bulk saves, and TAsset puts rights, prompts and
 * the code-prefix rule in front.
 */
#include "AssetSet.h"

#include "data/Errors.h"
#include "data/NewKeys.h"
#include "data/Prompter.h"
#include "data/RowVersion.h"
#include "data/ZqLib.h"
#include "proj/Operator.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// Every equipment column, plus PartNo, Manufactory and OriginalValue a second time as the display
// copies ending in 1, plus the joined category, department and status columns. Open masks a copy
// by replacing the first " e.PartNo " (spaces on both sides), which only the copy's "e.PartNo as"
// matches, not e.* or any other column.
const QString LedgerColumns
    = u"select e.*, e.PartNo as PartNo1, e.Manufactory as Manufactory1, e.OriginalValue as OriginalValue1, "
      u"k.BoxId, k.Code as CataCode, k.Name as CataName, d.Code as UseDeptCode, d.Name as UseDeptName, "
      u"a.Name as Status, a.IsGood as StatusIsGood, a.ForceColor as StatusColor"_s;
// Left joins keep an equipment row whose category, department or status key is null or names no
// row; the joined columns then read as null.
const QString LedgerTables = u" from (((equipments e left join equicatas k on e.CataId=k.Id) left join department "
                             u"d on e.UseDeptId=d.Id) left join equistatus a on e.StatusId=a.Id) "_s;

// Every parameter saveParams builds except Id: RowVersion::Update binds the key itself, so
// SaveData drops the last parameter before passing these.
const QString UpdateColumns
    = u"CataId=:CataId, Code=:Code, EqiName=:EqiName, PartNo=:PartNo, "
      u"Manufactory=:Manufactory, FactoryDate=:FactoryDate, FactoryCode=:FactoryCode, MainCode=:MainCode, "
      u"AbcKind=:AbcKind, BuyDate=:BuyDate, UseDate=:UseDate, ChkAcpt=:ChkAcpt, UseDeptId=:UseDeptId, "
      u"Functionary=:Functionary, Fixplace=:Fixplace, StatusId=:StatusId, FundSource=:FundSource, "
      u"OriginalValue=:OriginalValue, Remark=:Remark, Kinds=:Kinds, DurableYears=:DurableYears, "
      u"FinanceType=:FinanceType, DepreciationYears=:DepreciationYears, Addman=:Addman, AddTime=:AddTime"_s;
// The column list and the values list follow saveParams' order, with Id last. SaveData and
// TAssetInserter both execute this text, so a new column must be added here, in saveParams and in
// UpdateColumns together.
const QString InsertSql
    = u"insert into equipments(CataId, Code, EqiName, PartNo, Manufactory, FactoryDate, FactoryCode, MainCode, "
      u"AbcKind, BuyDate, UseDate, ChkAcpt, UseDeptId, Functionary, Fixplace, StatusId, FundSource, "
      u"OriginalValue, Remark, Kinds, DurableYears, FinanceType, DepreciationYears, Addman, AddTime, Id)"
      u"values(:CataId, :Code, :EqiName, :PartNo, :Manufactory, :FactoryDate, :FactoryCode, :MainCode, "
      u":AbcKind, :BuyDate, :UseDate, :ChkAcpt, :UseDeptId, :Functionary, :Fixplace, :StatusId, :FundSource, "
      u":OriginalValue, :Remark, :Kinds, :DurableYears, :FinanceType, :DepreciationYears, :Addman, :AddTime, "
      u":Id)"_s;

// Only the first match is replaced; when there is none the text stays as it was.
void replaceFirst(QString &text, const QString &what, const QString &with)
{
    const qsizetype at = text.indexOf(what);
    if (at >= 0)
        text.replace(at, what.size(), with);
}

// A category or department key of 0 or less stands for none.
QVariant keyOrNull(const QVariant &key)
{
    // The variant passes through unchanged when it is kept. Text that does not convert reads as 0
    // through toInt, so "abc" becomes null, and so do 0 and -3, while 5 stays 5.
    if (key.isNull() || !key.isValid() || key.toInt() <= 0)
        return QVariant();
    return key;
}

// A default-constructed or otherwise invalid date-time is bound as null instead of as an invalid
// value.
QVariant dateOrNull(const QDateTime &dt)
{
    return dt.isValid() ? QVariant(dt) : QVariant();
}

// The 26 values of the update and insert statements, in statement order.
TDBParameters saveParams(const TAssetData &d, int id)
{
    // An empty code is stored as null. The category and department keys go through keyOrNull and
    // AddTime through dateOrNull; every other variant is bound as it came. Id must stay last for
    // SaveData's removeLast.
    return { Param(u"CataId"_s, keyOrNull(d.CataId)),
             Param(u"Code"_s, d.Code.isEmpty() ? QVariant() : QVariant(d.Code)),
             Param(u"EqiName"_s, d.EqiName),
             Param(u"PartNo"_s, d.PartNo),
             Param(u"Manufactory"_s, d.Manufactory),
             Param(u"FactoryDate"_s, d.FactoryDate),
             Param(u"FactoryCode"_s, d.FactoryCode),
             Param(u"MainCode"_s, d.MainCode),
             Param(u"AbcKind"_s, d.AbcKind),
             Param(u"BuyDate"_s, d.BuyDate),
             Param(u"UseDate"_s, d.UseDate),
             Param(u"ChkAcpt"_s, d.ChkAcpt),
             Param(u"UseDeptId"_s, keyOrNull(d.UseDeptId)),
             Param(u"Functionary"_s, d.Functionary),
             Param(u"Fixplace"_s, d.FixPlace),
             Param(u"StatusId"_s, d.Status.Id),
             Param(u"FundSource"_s, d.FundSource),
             Param(u"OriginalValue"_s, d.OriginalValue),
             Param(u"Remark"_s, d.Remark),
             Param(u"Kinds"_s, d.Kinds),
             Param(u"DurableYears"_s, d.DurableYears),
             Param(u"FinanceType"_s, d.FinanceType),
             Param(u"DepreciationYears"_s, d.DepreciationYears),
             Param(u"Addman"_s, d.Addman),
             Param(u"AddTime"_s, dateOrNull(d.AddTime)),
             Param(u"Id"_s, id) };
}

} // namespace

// m_where is declared before the public Where, so it is built first and Where can take its
// pointer. A set copies the logged-in operator's access record when there is one, and otherwise
// the unrestricted one.
TAssetSet::TAssetSet(TDatabase *db)
    : TQuerySet(db)
    , m_where(std::make_unique<TAssetWhere>())
    , Where(m_where.get())
    , m_codeRight(CurrentCodeRight ? *CurrentCodeRight : UnrestrictedCodeRight())
{
    using T = TFieldType;
    // PartNo, Manufactory and OriginalValue are declared with false, and their display copies
    // (suffix 1, same label) with true. AsData and SetAsData use the real fields; the list shows
    // the copies.
    IdFld = DeclareField(T::Integer, u"Id"_s, -1, true, u"ID"_s);
    m_cataId = DeclareField(T::Integer, u"CataId"_s, -1, false);
    CataCodeFld = DeclareField(T::WideString, u"CataCode"_s, 50, false);
    CataNameFld = DeclareField(T::WideString, u"CataName"_s, 50, true, u"设备分类"_s);
    m_boxId = DeclareField(T::Integer, u"BoxId"_s, -1, false);
    CodeFld = DeclareField(T::WideString, u"Code"_s, 30, true, u"设备编号"_s);
    EqiNameFld = DeclareField(T::WideString, u"EqiName"_s, 50, true, u"设备名称"_s);
    PartNoFld = DeclareField(T::WideString, u"PartNo"_s, 50, false, u"型号规格"_s);
    m_partNo1 = DeclareField(T::WideString, u"PartNo1"_s, 50, true, u"型号规格"_s);
    MainCodeFld = DeclareField(T::WideString, u"MainCode"_s, 50, true, u"主机编号"_s);
    ManufactoryFld = DeclareField(T::WideString, u"Manufactory"_s, 50, false, u"制造厂家"_s);
    m_manufactory1 = DeclareField(T::WideString, u"Manufactory1"_s, 50, true, u"制造厂家"_s);
    AbcKindFld = DeclareField(T::WideString, u"AbcKind"_s, 30, true, u"ABC分类"_s);
    DurableYearsFld = DeclareField(T::Integer, u"DurableYears"_s, -1, true, u"耐用年限"_s);
    BuyDateFld = DeclareField(T::DateTime, u"BuyDate"_s, -1, true, u"购置日期"_s);
    ChkAcptFld = DeclareField(T::WideString, u"ChkAcpt"_s, 20, true, u"验收情况"_s);
    StatusIdFld = DeclareField(T::Integer, u"StatusId"_s, -1, false);
    StatusFld = DeclareField(T::WideString, u"Status"_s, 20, true, u"设备状况"_s);
    StatusIsGoodFld = DeclareField(T::Boolean, u"StatusIsGood"_s, -1, true, u"是否完好"_s);
    StatusIsGoodFld->SetDisplayValues(u"是; "_s);
    StatusColorFld = DeclareField(T::WideString, u"StatusColor"_s, 30, true);
    m_useDeptId = DeclareField(T::Integer, u"UseDeptId"_s, -1, false);
    UseDeptCodeFld = DeclareField(T::WideString, u"UseDeptCode"_s, 50, false);
    UseDeptNameFld = DeclareField(T::WideString, u"UseDeptName"_s, 50, true, u"使用部门"_s);
    FixPlaceFld = DeclareField(T::WideString, u"FixPlace"_s, 50, true, u"安装地点"_s);
    FactoryDateFld = DeclareField(T::DateTime, u"FactoryDate"_s, -1, true, u"出厂日期"_s);
    FactoryCodeFld = DeclareField(T::WideString, u"FactoryCode"_s, 50, true, u"出厂编号"_s);
    UseDateFld = DeclareField(T::DateTime, u"UseDate"_s, -1, true, u"启用日期"_s);
    FundSourceFld = DeclareField(T::WideString, u"FundSource"_s, 50, true, u"资金来源"_s);
    FunctionaryFld = DeclareField(T::WideString, u"Functionary"_s, 20, true, u"操作员"_s);
    OriginalValueFld = DeclareField(T::Float, u"OriginalValue"_s, -1, false, u"设备原值"_s);
    m_originalValue1 = DeclareField(T::Float, u"OriginalValue1"_s, -1, true, u"设备原值"_s);
    RemarkFld = DeclareField(T::Memo, u"Remark"_s, -1, false, u"备注"_s);
    KindsFld = DeclareField(T::Memo, u"Kinds"_s, -1, true, u"设备标识"_s);
    FinanceTypeFld = DeclareField(T::WideString, u"FinanceType"_s, 20, true, u"财务类别"_s);
    DepreciationYearsFld = DeclareField(T::WideString, u"DepreciationYears"_s, 20, true, u"折旧年限"_s);
    AddmanFld = DeclareField(T::WideString, u"Addman"_s, 30, true, u"添加人"_s);
    AddTimeFld = DeclareField(T::DateTime, u"AddTime"_s, -1, true, u"添加时间"_s);
    // The row version, read into RowVer by AsData and compared by SaveData and DeleteData to
    // detect a row changed elsewhere.
    m_rowVer = DeclareField(T::Integer, RowVersion::Column, -1, false);
    // A new set starts with an empty filter, so an Open without criteria reads every row the
    // access record admits.
    Where->Clear();
}

TAssetSet::~TAssetSet() = default;

// SetAsData reads the record at once for the display copies it fills, so it sees the new record
// before any Open does.
void TAssetSet::SetCodeRight(const TCodeRightData &right)
{
    m_codeRight = right;
}

// The where clause always starts with a complete term ("1=1" when there is no prefix), so the
// department condition and the filter's conditions can be appended after it.
void TAssetSet::Open()
{
    TConditionBuilder c;
    // The access restrictions come first; their values are bound like every
    // criterion's.
    QString condition;
    // The prefix is bound with % appended, not spliced into the text. With prefix "AB" the codes
    // "AB" and "AB01" pass, "XAB" does not, and rows with no code always pass.
    if (m_codeRight.Prefix.isEmpty())
        condition = u"1=1"_s;
    else
        condition = u"(e.Code is null or e.Code like "_s + c.Bind(QString(EscapeLike(m_codeRight.Prefix) + u'%'))
            + LikeEscape + u')';
    condition += m_codeRight.DeptCondition(c, u"d.Code"_s);
    Where->FlushEdits();
    Where->SetShownValues(m_codeRight.PartnoVisible, m_codeRight.FactoryVisible);
    // The filter's criteria go into the same builder after the access conditions, so all of their
    // bound values end up in one parameter list in text order.
    Where->AddConditions(c);

    // The display copies show a hidden value masked. The fields of the real
    // values keep them, so that the card writes them back unchanged, but they
    // are concealed: no search, filter, sort or export of the rows reads them,
    // and the conditions compare a hidden value's criterion with what is shown.
    QString columns = LedgerColumns;
    if (!m_codeRight.PartnoVisible)
        replaceFirst(columns, u" e.PartNo "_s, u" '"_s + HiddenValueText() + u"' "_s);
    if (!m_codeRight.FactoryVisible)
        replaceFirst(columns, u" e.Manufactory "_s, u" '"_s + HiddenValueText() + u"' "_s);
    // abs(0) keeps the masked value copy a number (0), so the float display field still reads a
    // numeric column.
    if (!m_codeRight.ValueVisible)
        replaceFirst(columns, u" e.OriginalValue "_s, u" abs(0) "_s);
    PartNoFld->SetConcealed(!m_codeRight.PartnoVisible);
    ManufactoryFld->SetConcealed(!m_codeRight.FactoryVisible);
    OriginalValueFld->SetConcealed(!m_codeRight.ValueVisible);

    // Ordering by Id gives the stable row order that PriorId and NextId step through.
    const QString sql = columns + LedgerTables + u"where "_s + condition + u' ' + c.Text() + u" order by e.Id"_s;
    OpenSql(sql, c.Params());
}

// Concealed values come back from the real fields, so a card saved by an operator who cannot see
// them writes the stored values back unchanged.
TAssetData TAssetSet::AsData() const
{
    TAssetData d;
    d.Id = IdFld->AsInteger();
    d.Code = CodeFld->AsString();
    d.EqiName = EqiNameFld->AsString();
    d.PartNo = PartNoFld->AsString();
    d.Manufactory = ManufactoryFld->AsString();
    d.FactoryDate = FactoryDateFld->Value();
    d.FactoryCode = FactoryCodeFld->AsString();
    d.MainCode = MainCodeFld->AsString();
    d.AbcKind = AbcKindFld->AsString();
    d.CataId = m_cataId->Value();
    d.CataName = CataNameFld->AsString();
    d.BuyDate = BuyDateFld->Value();
    d.UseDate = UseDateFld->Value();
    d.ChkAcpt = ChkAcptFld->AsString();
    d.UseDeptId = m_useDeptId->Value();
    d.UseDeptName = UseDeptNameFld->AsString();
    d.Functionary = FunctionaryFld->AsString();
    d.FixPlace = FixPlaceFld->AsString();
    d.Status.Id = StatusIdFld->Value();
    d.Status.Name = StatusFld->AsString();
    d.Status.IsGood = StatusIsGoodFld->AsBoolean();
    d.Status.ForceColor = StatusColorFld->AsString();
    d.FundSource = FundSourceFld->AsString();
    d.OriginalValue = OriginalValueFld->Value();
    d.Remark = RemarkFld->AsString();
    d.DurableYears = DurableYearsFld->Value();
    d.FinanceType = FinanceTypeFld->AsString();
    d.DepreciationYears = DepreciationYearsFld->Value();
    d.Kinds = KindsFld->AsString();
    d.Addman = AddmanFld->AsString();
    d.AddTime = AddTimeFld->AsDateTime();
    d.RowVer = m_rowVer->AsInteger();
    return d;
}

void TAssetSet::SetAsData(const TAssetData &d)
{
    IdFld->SetAsInteger(d.Id);
    m_cataId->SetValue(d.CataId);
    CataNameFld->SetAsString(d.CataName);
    // An empty code becomes null here, as in saveParams, so a new row and a saved one look the
    // same in the cache.
    CodeFld->SetValue(d.Code.isEmpty() ? QVariant() : QVariant(d.Code));
    EqiNameFld->SetAsString(d.EqiName);
    PartNoFld->SetAsString(d.PartNo);
    MainCodeFld->SetAsString(d.MainCode);
    ManufactoryFld->SetAsString(d.Manufactory);
    AbcKindFld->SetAsString(d.AbcKind);
    DurableYearsFld->SetValue(d.DurableYears);
    BuyDateFld->SetValue(d.BuyDate);
    ChkAcptFld->SetAsString(d.ChkAcpt);
    StatusIdFld->SetValue(d.Status.Id);
    StatusFld->SetAsString(d.Status.Name);
    StatusIsGoodFld->SetAsBoolean(d.Status.IsGood);
    StatusColorFld->SetAsString(d.Status.ForceColor);
    m_useDeptId->SetValue(d.UseDeptId);
    UseDeptNameFld->SetAsString(d.UseDeptName);
    FixPlaceFld->SetAsString(d.FixPlace);
    FactoryDateFld->SetValue(d.FactoryDate);
    FactoryCodeFld->SetAsString(d.FactoryCode);
    UseDateFld->SetValue(d.UseDate);
    FundSourceFld->SetAsString(d.FundSource);
    FunctionaryFld->SetAsString(d.Functionary);
    OriginalValueFld->SetValue(d.OriginalValue);
    RemarkFld->SetAsString(d.Remark);
    KindsFld->SetAsString(d.Kinds);
    FinanceTypeFld->SetAsString(d.FinanceType);
    DepreciationYearsFld->SetValue(d.DepreciationYears);
    AddmanFld->SetAsString(d.Addman);
    AddTimeFld->SetValue(dateOrNull(d.AddTime));
    m_rowVer->SetAsInteger(d.RowVer);
    // the display copies show what the list shows after the next Open
    m_partNo1->SetAsString(m_codeRight.PartnoVisible ? d.PartNo : HiddenValueText());
    m_manufactory1->SetAsString(m_codeRight.FactoryVisible ? d.Manufactory : HiddenValueText());
    m_originalValue1->SetValue(m_codeRight.ValueVisible ? d.OriginalValue : QVariant(0.0));
}

bool TAssetSet::PutRow(const TAssetData &data)
{
    // A set that was never opened gets an empty local dataset, so rows can be put before any Open.
    TDataSet *ds = DataSet();
    if (!ds->Active())
        ds->CreateDataSet();
    // An existing Id is edited in place and the cursor stays on it; an Id not cached, such as one
    // just inserted, is appended at the end.
    if (ds->Locate(IdFld->FieldName(), data.Id))
        ds->Edit();
    else
        ds->Append();
    SetAsData(data);
    ds->Post();
    return true;
}

bool TAssetSet::PriorId(int &id)
{
    TDataSet *ds = DataSet();
    // decided by the row number: a grid moving the cursor may leave the
    // begin and end marks as they were
    if (!ds->Active() || ds->IsEmpty() || ds->RecNo() <= 1)
        return false;
    // Example: on row 3 the cursor moves to row 2 and answers that row's Id; on row 1 it stays and
    // answers false, leaving id as it was.
    ds->SetRecNo(ds->RecNo() - 1);
    id = IdFld->AsInteger();
    return true;
}

bool TAssetSet::NextId(int &id)
{
    TDataSet *ds = DataSet();
    // RecNo equal to RecordCount means the last row, so nothing moves.
    if (!ds->Active() || ds->IsEmpty() || ds->RecNo() >= ds->RecordCount())
        return false;
    ds->SetRecNo(ds->RecNo() + 1);
    id = IdFld->AsInteger();
    return true;
}

bool TAssetSet::RemoveRow(int id)
{
    TDataSet *ds = DataSet();
    // An inactive set or an Id not cached leaves the cache as it is.
    if (ds->Active() && ds->Locate(IdFld->FieldName(), id))
        ds->Delete();
    return true;
}

bool TAssetSet::LoadData(int id, TAssetData &data)
{
    // The private set opens with the default database argument and the operator's access record,
    // so an item outside the prefix or departments reads as absent and gives false.
    TAssetSet set;
    set.Where->Clear();
    set.Where->AstIdFld->SetAsInteger(id);
    set.Open();
    data = set.AsData();
    return set.RecordCount() == 1;
}

// Both paths use GDatabase, not the database a set was built with.
bool TAssetSet::SaveData(TAssetData &data)
{
    TDatabase *db = GDatabase;
    // An Id above 0 is a saved record. The update either succeeds and moves RowVer on, or throws,
    // so this path answers true.
    if (data.Id > 0) {
        TDBParameters params = saveParams(data, data.Id);
        params.removeLast(); // the key is the guard's
        data.RowVer = RowVersion::Update(db, u"equipments"_s, UpdateColumns, params, u"Id"_s, data.Id, data.RowVer);
        return true;
    }
    // Text widths are checked before a key is drawn, so a value too long for its column fails
    // before Next and the insert.
    RowVersion::CheckWidths(u"equipments"_s, saveParams(data, 0));
    TNewKeys keys(db, u"equipments"_s);
    const int id = keys.Next();
    const int rows = db->ExecSql(InsertSql, saveParams(data, id));
    keys.Commit();
    data.Id = id;
    // A new row starts at version 0, matching what a later update will compare against.
    data.RowVer = 0;
    return rows == 1;
}

bool TAssetSet::DeleteData(int id, int version)
{
    // The log details are deleted through their logs, so their statement must run before the logs
    // themselves go.
    static const QString dependants[] = {
        u"delete from eqifile where EqiId=:EqiId"_s,
        u"delete from eqimages where EqiId=:EqiId"_s,
        u"delete from accessories where EqiId=:EqiId"_s,
        u"delete from equiplogsdl where LogId in (select Id from equiplogs where EquipId=:EqiId)"_s,
        u"delete from equiplogs where EquipId=:EqiId"_s,
        u"delete from tezhongs where AssetId=:EqiId"_s,
        u"delete from eqievents where EqiId=:EqiId"_s,
    };
    TDatabase *db = GDatabase;
    try {
        TTransaction transaction(db);
        // the item first: an attachment being added elsewhere either is in
        // before the dependants go, or finds the item gone
        if (db->Dialect().IsPostgres())
            db->ExecSql(u"select Id from equipments where Id=:Id for update"_s, { Param(u"Id"_s, id) });
        // A version of -1 skips the comparison, and so does a negative answer from Current. A row
        // already gone then deletes nothing and answers false.
        if (version >= 0) {
            const int now = RowVersion::Current(db, u"equipments"_s, u"Id"_s, id);
            if (now >= 0 && now != version)
                throw EStaleRow(RowVersion::StaleText(db, u"equipments"_s, u"Id"_s, id), false);
        }
        for (const QString &sql : dependants)
            db->ExecSql(sql, { Param(u"EqiId"_s, id) });
        const int rows = db->ExecSql(u"delete from equipments where Id=:Id"_s, { Param(u"Id"_s, id) });
        transaction.Commit();
        return rows == 1;
    } catch (const EStaleRow &) {
        throw;
    } catch (const EZqError &e) {
        // the guard has rolled back on the way out of the block
        ShowInfo(e.Message());
        return false;
    }
}

bool TAssetSet::SeekId(int &id, int direction)
{
    return SeekTableId(u"equipments"_s, id, direction);
}

// ---------------------------------------------------------------------------

TAssetInserter::TAssetInserter(TDatabase *db, TNewKeys &keys)
    : m_keys(keys)
    , m_command(db->CreateCommand(InsertSql))
{ }

TAssetInserter::~TAssetInserter() = default;

// Parameters are set by name on the same prepared command for every record, so nothing from the
// previous record survives. Unlike SaveData, RowVer is left as it was.
bool TAssetInserter::Insert(TAssetData &data)
{
    const int id = m_keys.Next();
    for (const TDBParameter &p : saveParams(data, id))
        m_command->SetParam(p.Name, p.Value);
    const int rows = m_command->Execute();
    data.Id = id;
    return rows == 1;
}

// ---------------------------------------------------------------------------

bool TAsset::Save(TAssetData &data)
{
    // The right is chosen by Id: a saved record needs the edit right and a new one the add right.
    // Keys are normalised before the prefix check, so the record handed back carries nulls even
    // when it is refused.
    CurrentOperator->CheckRight(data.Id > 0 ? Rights::AssetEdit : Rights::AssetAdd);
    data.CataId = keyOrNull(data.CataId);
    data.UseDeptId = keyOrNull(data.UseDeptId);
    if (CurrentCodeRight && !CurrentCodeRight->Prefix.isEmpty()) {
        const QString &prefix = CurrentCodeRight->Prefix;
        // Example: with prefix "AB", the code "AB7" passes, while "A" (left gives "A") and an
        // empty code are refused.
        if (data.Code.left(prefix.size()) != prefix) {
            GPrompter().Message(Prompter::Icon::None, u"\r\n编码不符合要求.\t"_s);
            return false;
        }
    }
    return TAssetSet::SaveData(data);
}

bool TAsset::Delete(const TAssetData &data)
{
    CurrentOperator->CheckRight(Rights::AssetDelete);
    // Cancel answers false without touching the database.
    if (!GPrompter().OkCancel(Prompter::Icon::Warning, u"\r\n确定要删除记录吗?\t"_s))
        return false;
    return TAssetSet::DeleteData(data.Id, data.RowVer);
}

bool TAsset::Seek(int &id, int direction)
{
    return TAssetSet::SeekId(id, direction);
}

bool TAsset::CanClassify()
{
    return CurrentOperator->CheckRight(Rights::Classify);
}

bool TAsset::CanAdd()
{
    return CurrentOperator->CheckRight(Rights::AssetAdd);
}

bool TAsset::CanEdit(bool abort)
{
    // without abort the check only answers, with no message
    return abort ? CurrentOperator->CheckRight(Rights::AssetEdit, true) : CurrentOperator->HasRight(Rights::AssetEdit);
}

bool TAsset::CanDelete()
{
    return CurrentOperator->CheckRight(Rights::AssetDelete);
}

bool TAsset::CanPrint()
{
    return CurrentOperator->CheckRight(Rights::AssetPrint);
}

bool TAsset::CanCustomize()
{
    // HasRight only answers, unlike the other checks here, which go through CheckRight.
    return CurrentOperator->HasRight(Rights::ExtCustomize);
}
