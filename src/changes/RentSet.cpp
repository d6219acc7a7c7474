/*
 * Defines rentals of equipment, a change kind that is not an approval request. TRentSet derives
 * directly from TChangeSet and writes its rows itself, with its own SQL, row-version guards and
 * new-key allocation. rentsTable gives an explicit column list joined to the equipment and its
 * department. TRentWhere adds lessee, date and returned criteria and can fill them from preset
 * options and labels against a given day. LoadData reads a single rental through its own query
 * rather than through the list, and TRent adds right checks and the delete confirmation.
 */
#include "RentSet.h"

#include "data/NewKeys.h"
#include "data/Prompter.h"
#include "data/RowVersion.h"
#include "data/ZqLib.h"
#include "ledger/AssetAttach.h"
#include "proj/Operator.h"

using namespace Qt::StringLiterals;

namespace {

const TChangeTable &rentsTable()
{
    // Each rents column is named here and again in Columns, InsertSql, UpdateColumns, LoadSql and
    // saveParams. Columns ends with VersionColumns rather than the request checker columns, since
    // rentals carry no approval.
    static const TChangeTable table {
        .Name = u"rents"_s,
        // The item's key comes from the rental, so that a rental whose item
        // was deleted keeps it; the department is there for the operator's
        // limits.
        .ListSql = u"select r.AssetId as AssetId, e.Code as AssetCode, e.EqiName as AssetName, "_s + TChangeSet::AssetPartnoSql()
            + u", r.Id, r.RentDate, r.Lessee, r.Linkman, r.Linktel, r.BeginDate, r.EndDate, r.ContractCode, "
              u"r.DayPrice, r.TotalFund, r.Handman, r.Contents, r.Notes, r.ReturnDate, r.RowVer, r.RowMan, r.RowTime  "
              u"from ((rents r left join equipments e on r.AssetId=e.Id) left join department d on e.UseDeptId=d.Id)"_s,
        .Columns = TChangeSet::AssetColumns()
            + TChangeColumns {
                  { TFieldType::DateTime, u"RentDate"_s, -1, true, u"签约日期"_s },
                  { TFieldType::WideString, u"Lessee"_s, 50, true, u"承租方"_s },
                  { TFieldType::WideString, u"Linkman"_s, 30, true, u"联系人"_s },
                  { TFieldType::WideString, u"Linktel"_s, 50, true, u"联系方式"_s },
                  { TFieldType::DateTime, u"BeginDate"_s, -1, true, u"起租日期"_s },
                  { TFieldType::DateTime, u"EndDate"_s, -1, true, u"到期日期"_s },
                  { TFieldType::WideString, u"ContractCode"_s, 30, true, u"合同编号"_s },
                  { TFieldType::Float, u"DayPrice"_s, -1, true, u"单价(天)"_s },
                  { TFieldType::Float, u"TotalFund"_s, -1, true, u"总价"_s },
                  { TFieldType::WideString, u"Handman"_s, 30, true, u"经办人"_s },
                  { TFieldType::Memo, u"Contents"_s, -1, true, u"主要条款"_s },
                  { TFieldType::WideString, u"Notes"_s, 150, true, u"备注"_s },
                  { TFieldType::DateTime, u"ReturnDate"_s, -1, true, u"归还日期"_s },
              }
            + TChangeSet::VersionColumns(),
        .DeptCode = u"d.Code"_s,
    };
    return table;
}

// Id is a parameter because SaveData draws the key from TNewKeys before the insert.
const QString InsertSql
    = u"INSERT INTO rents(AssetId, RentDate, Lessee, Linkman, Linktel, BeginDate, EndDate, ContractCode, DayPrice, "
      u"TotalFund, Handman, Contents, Notes, ReturnDate, Id)VALUES(:AssetId, :RentDate, :Lessee, :Linkman, "
      u":Linktel, :BeginDate, :EndDate, :ContractCode, :DayPrice, :TotalFund, :Handman, :Contents, :Notes, "
      u":ReturnDate, :Id)"_s;

// There is no Id and no version here. SaveData drops the Id parameter and gives the key and
// version to RowVersion::Update separately.
const QString UpdateColumns
    = u"AssetId=:AssetId, RentDate=:RentDate, Lessee=:Lessee, Linkman=:Linkman, Linktel=:Linktel, "
      u"BeginDate=:BeginDate, EndDate=:EndDate, ContractCode=:ContractCode, DayPrice=:DayPrice, "
      u"TotalFund=:TotalFund, Handman=:Handman, Contents=:Contents, Notes=:Notes, ReturnDate=:ReturnDate"_s;

// e.PartNo is read with no mask; LoadData applies the mask itself. LoadData reads fields by
// position 0 to 17 in exactly this select order, so reordering the columns here means changing it
// too.
const QString LoadSql
    = u"select r.AssetId, e.Code, e.EqiName, e.PartNo, r.RentDate, r.Lessee, r.Linkman, r.Linktel, r.BeginDate, "
      u"r.EndDate, r.ContractCode, r.DayPrice, r.TotalFund, r.Handman, r.Contents, r.Notes, r.ReturnDate, r.RowVer "
      u"from rents r left join equipments e on r.AssetId=e.Id where r.Id=:Id"_s;

QVariant dateOrNull(const QVariant &v)
{
    // Anything that is not a valid date-time becomes Null: a Null or invalid QVariant, or a value
    // whose toDateTime is invalid, such as text that is not a date. A valid date passes through as
    // a QDateTime.
    if (v.isNull() || !v.isValid())
        return QVariant();
    const QDateTime dt = v.toDateTime();
    return dt.isValid() ? QVariant(dt) : QVariant();
}

QVariant keyOrNull(int key)
{
    // Keys of 0 or less become Null, so a rental with no item stores AssetId as Null rather than
    // 0.
    return key > 0 ? QVariant(key) : QVariant();
}

TDBParameters saveParams(const TRentData &d, int id)
{
    // Id is always the last parameter; SaveData relies on this when it removes it for an update.
    return { Param(u"AssetId"_s, keyOrNull(d.AssetId)),
             Param(u"RentDate"_s, dateOrNull(d.RentDate)),
             Param(u"Lessee"_s, d.Lessee),
             Param(u"Linkman"_s, d.Linkman),
             Param(u"Linktel"_s, d.Linktel),
             Param(u"BeginDate"_s, dateOrNull(d.BeginDate)),
             Param(u"EndDate"_s, dateOrNull(d.EndDate)),
             Param(u"ContractCode"_s, d.ContractCode),
             Param(u"DayPrice"_s, d.DayPrice),
             Param(u"TotalFund"_s, d.TotalFund),
             Param(u"Handman"_s, d.Handman),
             Param(u"Contents"_s, d.Contents),
             Param(u"Notes"_s, d.Notes),
             Param(u"ReturnDate"_s, dateOrNull(d.ReturnDate)),
             Param(u"Id"_s, id) };
}

QDateTime dayStart(const QDate &day)
{
    // Gives midnight of the given day. The week, month and overdue bounds therefore start at a day
    // boundary, whatever the time of day.
    return QDateTime(day, QTime(0, 0));
}

} // namespace

int TRentData::RentDays() const
{
    // Both end days are counted: a begin on the 1st and an end on the 3rd give 3 days. The times
    // of day are ignored. A missing or invalid date gives 0, and so does an end before the begin,
    // since daysTo is then negative.
    const QDateTime begin = dateOrNull(BeginDate).toDateTime();
    const QDateTime end = dateOrNull(EndDate).toDateTime();
    if (!begin.isValid() || !end.isValid())
        return 0;
    const qint64 days = begin.date().daysTo(end.date()) + 1;
    return days > 0 ? int(days) : 0;
}

// ---------------------------------------------------------------------------

TRentWhere::TRentWhere()
{
    LesseeFld = AddFieldDef(TFieldType::WideString, u"Lessee"_s, 50, true, u"承租方"_s);
    RentDate1Fld = AddField(TFieldType::DateTime, u"RentDate1"_s, true, u"签约日期"_s);
    RentDate2Fld = AddField(TFieldType::DateTime, u"RentDate2"_s, true, u"至"_s);
    EndDate1Fld = AddField(TFieldType::DateTime, u"EndDate1"_s, true, u"到期日期"_s);
    EndDate2Fld = AddField(TFieldType::DateTime, u"EndDate2"_s, true, u"至"_s);
    ReturnDate1Fld = AddField(TFieldType::DateTime, u"ReturnDate1"_s, true, u"归还日期"_s);
    ReturnDate2Fld = AddField(TFieldType::DateTime, u"ReturnDate2"_s, true, u"至"_s);
    IsReturnFld = AddField(TFieldType::Boolean, u"IsReturn"_s, true, u"已归还"_s);
    // The criteria row is opened once the last criterion has been declared.
    Open();
}

// Rentals override AddConditions directly, so they place the shared key, item and code criteria
// themselves. The item criterion is tested on e.Id, the equipment's key, so a rental whose item
// was deleted does not match it. The lessee keyword is searched across r.Lessee, r.Linkman and
// r.Linktel.
void TRentWhere::AddConditions(TConditionBuilder &c) const
{
    c.Equal(u"r.Id"_s, IdFld);
    c.Keyword({ u"r.Lessee"_s, u"r.Linkman"_s, u"r.Linktel"_s }, LesseeFld);
    c.Equal(u"e.Id"_s, AssetIdFld);
    c.Contains(u"e.Code"_s, AssetCodeFld);
    c.DateFrom(u"r.RentDate"_s, RentDate1Fld);
    c.DateTo(u"r.RentDate"_s, RentDate2Fld);
    c.DateFrom(u"r.EndDate"_s, EndDate1Fld);
    c.DateTo(u"r.EndDate"_s, EndDate2Fld);
    c.DateFrom(u"r.ReturnDate"_s, ReturnDate1Fld);
    c.DateTo(u"r.ReturnDate"_s, ReturnDate2Fld);
    c.Flag(u"r.ReturnDate"_s, IsReturnFld);
}

void TRentWhere::ApplyOption(TRentOption option, const QDate &today)
{
    // Values pending in bound controls are taken first. After that the option sets only the fields
    // it names; every other criterion keeps its value, and Any changes nothing.
    FlushEdits();
    const QDateTime now = dayStart(today);
    switch (option) {
    case TRentOption::Any:
        return;
    case TRentOption::DueThisWeek:
        // The bounds are the start and end of the week that holds today, limited to rentals not
        // yet returned.
        EndDate1Fld->SetAsDateTime(WeekStart(now));
        EndDate2Fld->SetAsDateTime(WeekEnd(now));
        IsReturnFld->SetAsBoolean(false);
        return;
    case TRentOption::Overdue:
        // Only an upper bound is set here: the end date must lie up to the start of today, among
        // rentals not yet returned.
        EndDate2Fld->SetAsDateTime(now);
        IsReturnFld->SetAsBoolean(false);
        return;
    case TRentOption::Returned:
        IsReturnFld->SetAsBoolean(true);
        return;
    case TRentOption::Out:
        IsReturnFld->SetAsBoolean(false);
        return;
    }
}

void TRentWhere::ApplyLabel(TRentLabel label, const QDate &today)
{
    // Clear empties every criterion first, so a label's result does not depend on what the filter
    // held before. DueThisWeek reuses ApplyOption on the cleared filter.
    Clear();
    switch (label) {
    case TRentLabel::SignedThisMonth:
        RentDate1Fld->SetAsDateTime(MonthStart(dayStart(today)));
        RentDate2Fld->SetAsDateTime(MonthEnd(dayStart(today)));
        return;
    case TRentLabel::Out:
        IsReturnFld->SetAsBoolean(false);
        return;
    case TRentLabel::DueThisWeek:
        ApplyOption(TRentOption::DueThisWeek, today);
        return;
    }
}

// ---------------------------------------------------------------------------

TRentSet::TRentSet(TDatabase *db)
    : TChangeSet(rentsTable(), std::make_unique<TRentWhere>(), db)
    , Where(WhereAs<TRentWhere>())
    , RentDateFld(Column(u"RentDate"_s))
    , LesseeFld(Column(u"Lessee"_s))
    , LinkmanFld(Column(u"Linkman"_s))
    , LinktelFld(Column(u"Linktel"_s))
    , BeginDateFld(Column(u"BeginDate"_s))
    , EndDateFld(Column(u"EndDate"_s))
    , ContractCodeFld(Column(u"ContractCode"_s))
    , DayPriceFld(Column(u"DayPrice"_s))
    , TotalFundFld(Column(u"TotalFund"_s))
    , HandmanFld(Column(u"Handman"_s))
    , ContentsFld(Column(u"Contents"_s))
    , NotesFld(Column(u"Notes"_s))
    , ReturnDateFld(Column(u"ReturnDate"_s))
{ }

TRentData TRentSet::AsData() const
{
    TRentData d;
    if (!ReadChange(d))
        return d;
    d.RentDate = NullableDateTime(RentDateFld);
    d.Lessee = LesseeFld->AsString();
    d.Linkman = LinkmanFld->AsString();
    d.Linktel = LinktelFld->AsString();
    d.BeginDate = NullableDateTime(BeginDateFld);
    d.EndDate = NullableDateTime(EndDateFld);
    d.ContractCode = ContractCodeFld->AsString();
    d.DayPrice = DayPriceFld->AsFloat();
    d.TotalFund = TotalFundFld->AsFloat();
    d.Handman = HandmanFld->AsString();
    d.Contents = ContentsFld->AsString();
    d.Notes = NotesFld->AsString();
    d.ReturnDate = NullableDateTime(ReturnDateFld);
    return d;
}

int TRentSet::LabelCount(TRentLabel label, const QDate &today)
{
    // A fresh set is used, so the filter on screen stays as it is. The logged-in operator's limits
    // apply, as in the list.
    TRentSet set;
    set.Where->ApplyLabel(label, today);
    return set.Open();
}

bool TRentSet::LoadData(int id, TRentData &data)
{
    // Reads by key through LoadSql, with no code prefix or department limit.
    TRecordSet set;
    set.OpenSql(LoadSql, { Param(u"Id"_s, id) });
    if (set.RecordCount() != 1)
        return false;
    const TDataSet *ds = set.DataSet();
    auto field = [ds](int i) { return ds->Field(i); };
    TRentData d;
    d.Id = id;
    d.AssetId = field(0)->AsInteger();
    d.AssetCode = field(1)->AsString();
    d.AssetName = field(2)->AsString();
    // The model shows when there is no current code right or the right allows it. A Null model
    // stays empty instead of showing the mask.
    const bool partnoVisible = !CurrentCodeRight || CurrentCodeRight->PartnoVisible;
    d.AssetPartno = partnoVisible || field(3)->IsNull() ? field(3)->AsString() : HiddenValueText();
    d.RentDate = NullableDateTime(field(4));
    d.Lessee = field(5)->AsString();
    d.Linkman = field(6)->AsString();
    d.Linktel = field(7)->AsString();
    d.BeginDate = NullableDateTime(field(8));
    d.EndDate = NullableDateTime(field(9));
    d.ContractCode = field(10)->AsString();
    d.DayPrice = field(11)->AsFloat();
    d.TotalFund = field(12)->AsFloat();
    d.Handman = field(13)->AsString();
    d.Contents = field(14)->AsString();
    d.Notes = field(15)->AsString();
    d.ReturnDate = NullableDateTime(field(16));
    d.RowVer = field(17)->AsInteger();
    data = d;
    return true;
}

bool TRentSet::SaveData(TRentData &data)
{
    TDatabase *db = GDatabase;
    if (data.Id > 0) {
        // An Id above 0 means an update. The version guard is given data.RowVer, and its answer
        // becomes the record's new RowVer.
        TDBParameters params = saveParams(data, data.Id);
        params.removeLast(); // the key is the guard's
        data.RowVer = RowVersion::Update(db, u"rents"_s, UpdateColumns, params, u"Id"_s, data.Id, data.RowVer);
        return true;
    }
    // For an insert, the widths are checked before the transaction opens, using key 0, since the
    // new key is drawn later inside the transaction.
    RowVersion::CheckWidths(u"rents"_s, saveParams(data, 0));
    TTransaction transaction(db);
    // HoldAsset runs inside the transaction, before the insert. A rental with no item skips it.
    if (data.AssetId > 0)
        AssetAttach::HoldAsset(db, data.AssetId);
    TNewKeys keys(db, u"rents"_s);
    const int id = keys.Next();
    if (db->ExecSql(InsertSql, saveParams(data, id)) != 1)
        return false; // rolled back
    // The drawn key is committed only after the insert has written exactly one row, and before the
    // transaction itself commits.
    keys.Commit();
    transaction.Commit();
    data.Id = id;
    // A new row starts at version 0, which is what the next update's guard is given.
    data.RowVer = 0;
    return true;
}

bool TRentSet::DeleteData(int id, int version)
{
    // The row is deleted directly by key and version; rentals have no pending state to check.
    return RowVersion::Delete(GDatabase, u"rents"_s, u"Id"_s, id, version);
}

bool TRentSet::SeekId(int &id, int direction)
{
    // Steps over the rents table itself through SeekTableId, without a request kind.
    return SeekTableId(u"rents"_s, id, direction);
}

// ---------------------------------------------------------------------------

bool TRent::Save(TRentData &data)
{
    CurrentOperator->CheckRight(Rights::RentEdit);
    return TRentSet::SaveData(data);
}

bool TRent::Delete(const TRentData &data)
{
    CurrentOperator->CheckRight(Rights::RentEdit);
    // The delete asks its own confirmation instead of RequestRules::ConfirmDelete. Cancel answers
    // false before anything is deleted.
    if (!GPrompter().OkCancel(Prompter::Icon::Warning, u"\r\n确定要删除记录吗?\t"_s))
        return false;
    return TRentSet::DeleteData(data.Id, data.RowVer);
}

bool TRent::CanOpenList()
{
    // Unlike Save and Delete, this answers the result of CheckRight, as CanPrint does.
    return CurrentOperator->CheckRight(Rights::Rentals);
}

bool TRent::CanPrint()
{
    return CurrentOperator->CheckRight(Rights::RentPrint);
}
