/*
 * Stores the dated notes of one piece of equipment and keeps the grid's cached rows in step.
 * TEqiEventSet reads the notes and, through its static operations, writes them with row-version
 * checks. TAssetEventList wraps those operations with the rights check and the delete
 * confirmation. After a database write, the cached row is updated or removed by Id with PutRow or
 * RemoveRow.
 */
#include "EqiEventSet.h"

#include "AssetAttach.h"
#include "data/NewKeys.h"
#include "data/Prompter.h"
#include "data/RowVersion.h"
#include "proj/Operator.h"

using namespace Qt::StringLiterals;

namespace {

// The column values shared by the update and the insert; the insert adds Id itself.
TDBParameters saveParams(const TEqiEventData &d)
{
    return { Param(u"EqiId"_s, d.EqiId), Param(u"EvnDate"_s, d.EvnDate), Param(u"Details"_s, d.Details) };
}

} // namespace

TEqiEventSet::TEqiEventSet(TDatabase *db)
    : TQuerySet(db)
{
    using T = TFieldType;
    IdFld = DeclareField(T::Integer, u"Id"_s, -1, true, u"Id"_s);
    EqiIdFld = DeclareField(T::Integer, u"EqiId"_s, -1, false, u"EqiId"_s);
    EvnDateFld = DeclareField(T::DateTime, u"EvnDate"_s, -1, true, u"日期"_s);
    DetailsFld = DeclareField(T::Memo, u"Details"_s, -1, true, u"事件内容"_s);
    RowVerFld = DeclareField(T::Integer, RowVersion::Column, -1, false);
}

int TEqiEventSet::Open(int assetId)
{
    return OpenSql(u"select * from eqievents where EqiId=:EqiId order by Id"_s, { Param(u"EqiId"_s, assetId) });
}

TEqiEventData TEqiEventSet::AsData() const
{
    TEqiEventData d;
    const TDataSet *ds = DataSet();
    if (!ds->Active() || ds->IsEmpty())
        return d;
    d.Id = IdFld->AsInteger();
    d.EqiId = EqiIdFld->AsInteger();
    // A null date becomes an invalid QVariant, so PutRow writes it back as null.
    d.EvnDate = EvnDateFld->IsNull() ? QVariant() : QVariant(EvnDateFld->AsDateTime());
    d.Details = DetailsFld->AsString();
    d.RowVer = RowVerFld->AsInteger();
    return d;
}

void TEqiEventSet::PutRow(const TEqiEventData &data)
{
    TDataSet *ds = DataSet();
    if (!ds->Active())
        ds->CreateDataSet();
    // Looking the row up by Id lets the same call refresh an edited note or add a new one after
    // SaveData.
    if (ds->Locate(IdFld->FieldName(), data.Id))
        ds->Edit();
    else
        ds->Append();
    IdFld->SetAsInteger(data.Id);
    EqiIdFld->SetAsInteger(data.EqiId);
    EvnDateFld->SetValue(data.EvnDate);
    DetailsFld->SetAsString(data.Details);
    RowVerFld->SetAsInteger(data.RowVer);
    ds->Post();
}

void TEqiEventSet::RemoveRow(int id)
{
    TDataSet *ds = DataSet();
    if (ds->Active() && ds->Locate(IdFld->FieldName(), id))
        ds->Delete();
}

bool TEqiEventSet::SaveData(TEqiEventData &data)
{
    TDatabase *db = GDatabase;
    // A positive Id means a saved note: the update succeeds only on the version read, and RowVer
    // takes the new version it answers.
    if (data.Id > 0) {
        data.RowVer = RowVersion::Update(db, u"eqievents"_s, u"EqiId=:EqiId, EvnDate=:EvnDate, Details=:Details"_s,
                                         saveParams(data), u"Id"_s, data.Id, data.RowVer);
        return true;
    }
    TNewKeys keys(db, u"eqievents"_s);
    // The key is taken before the insert. If the insert is refused because the equipment is gone,
    // the key is not committed.
    const int id = keys.Next();
    // nothing is attached to equipment deleted meanwhile (rolled back with
    // the keys)
    AssetAttach::Insert(db,
                        u"insert into eqievents(EqiId, EvnDate, Details, Id) select :EqiId,:EvnDate,:Details,:Id "
                        u"where "_s
                            + AssetAttach::ExistsSql(*db),
                        saveParams(data) << Param(u"Id"_s, id));
    keys.Commit();
    data.Id = id;
    // A new row starts at version 0, matching what a later update must present.
    data.RowVer = 0;
    return true;
}

bool TEqiEventSet::DeleteData(int id, int version)
{
    return RowVersion::Delete(GDatabase, u"eqievents"_s, u"Id"_s, id, version);
}

// ---------------------------------------------------------------------------

TAssetEventList::TAssetEventList()
    : m_set(std::make_unique<TEqiEventSet>())
{ }

TAssetEventList::~TAssetEventList() = default;

bool TAssetEventList::Save(TEqiEventData &data)
{
    // Its result is ignored; per the header the check aborts when the right is missing.
    CanEdit();
    if (!TEqiEventSet::SaveData(data))
        return false;
    m_set->PutRow(data);
    return true;
}

bool TAssetEventList::Delete()
{
    TDataSet *ds = m_set->DataSet();
    // Nothing is current in a closed or empty list.
    if (!ds->Active() || ds->IsEmpty())
        return false;
    CanEdit();
    if (!GPrompter().OkCancel(Prompter::Icon::Warning, u"\r\n确定要删除记录吗?\t"_s))
        return false;
    const int id = m_set->IdFld->AsInteger();
    const bool deleted = TEqiEventSet::DeleteData(id, m_set->RowVerFld->AsInteger());
    // The cached row goes in both cases: false from DeleteData means the row is already gone from
    // the table.
    m_set->RemoveRow(id);
    if (!deleted)
        GPrompter().Message(Prompter::Icon::Warning, RowVersion::GoneText());
    return deleted;
}

bool TAssetEventList::CanView()
{
    return CurrentOperator->CheckRight(Rights::NoteView);
}

bool TAssetEventList::CanEdit()
{
    return CurrentOperator->CheckRight(Rights::NoteEdit);
}

// HasRight rather than CheckRight, so the caller can enable or disable editing without a message.
bool TAssetEventList::MayEdit()
{
    return CurrentOperator->HasRight(Rights::NoteEdit);
}
