#pragma once

#include "RequestSet.h"

#include <QString>
#include <QVariant>

// One status change (table states) with the equipment's code, name and model
// and the names of both statuses.
struct TStateData : TRequestData
{
    QVariant ChgDate; // date; Null when empty
    int StateId1 = 0; // status before the change
    int StateId2 = 0; // status after it
    QString StateName1;
    QString StateName2;
};

// Criteria of the status-change list.
class TStateWhere : public TRequestWhere
{
public:
    TStateWhere();

    TField *ChgDate1Fld;
    TField *ChgDate2Fld;
    TField *StateId1Fld;
    TField *StateId2Fld;

private:
    void AddKindConditions(TConditionBuilder &c) const override;
};

// The status changes with their equipment and status names, narrowed by the
// filter published as Where and by the operator's limits.
class TStateSet : public TRequestSet
{
public:
    explicit TStateSet(TDatabase *db = nullptr);

    TStateWhere *const Where;

    TField *ChgDateFld;
    TField *StateId1Fld;
    TField *StateId2Fld;
    TField *StateName1Fld;
    TField *StateName2Fld;

    // The current row; an empty record when the set is closed.
    TStateData AsData() const;

    // One entry per pending status change, in row order: an item with two
    // pending changes is listed twice.
    static TAssetIdArray UncheckedAssetIds();

    // One status change with its display values; true when it was found
    // (else the record is empty), whatever its item; the model reads masked
    // where the operator may not see it.
    static bool LoadData(int id, TStateData &d);
    // Inserts (Id 0 or less; Id then holds the new key) or updates the
    // change (see TRequestSet::SaveRequest). A change without the status after it is refused (false,
    // nothing written). A status of 0 or less is stored as none.
    static bool SaveData(TStateData &d);
    // Deletes the pending request while it is still at version (see
    // TRequestSet::DeleteRequest).
    static bool DeleteData(int id, int version);
    // Approves (next approved) or revokes (next pending) the change as d was
    // read and sets the item's status to the new (old) one, only while the
    // item still has the old (new) one. False, with nothing written,
    // otherwise (see TRequestSet::CheckRequest).
    static bool CheckData(TStateData &d, const Approval::TStamp &next);
    static bool SeekId(int &id, int direction);
};

// The rules around the status changes' class operations.
class TState
{
public:
    static bool Load(int id, TStateData &d) { return TStateSet::LoadData(id, d); }
    // Right 208; a change without the status after it is refused with a
    // message.
    static bool Save(TStateData &d);
    // Right 208, then the confirmation.
    static bool Delete(const TStateData &d);
    // Right 210; approves or revokes (its approver only). A failure is shown.
    static bool Check(TStateData &d);
    static bool Seek(int &id, int direction) { return TStateSet::SeekId(id, direction); }
};
