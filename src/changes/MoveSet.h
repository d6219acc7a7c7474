#pragma once

#include "RequestSet.h"

#include <QString>
#include <QVariant>

// One transfer (table moves) with the display values read beside it: the
// equipment's code, name and model and the names of both departments.
// Columns ending in 1 hold the item's values before the transfer, those
// ending in 2 the values after it.
struct TMoveData : TRequestData
{
    QVariant MoveDate; // date; Null when empty
    QString MoveReason;
    QVariant UseDeptId1; // integer; Null when empty
    QVariant UseDeptId2;
    QString UseDeptName1;
    QString UseDeptName2;
    QString Fixplace1;
    QString Fixplace2;
    QString Functionary1;
    QString Functionary2;
    QString Handman;
};

// Criteria of the transfer list. Department ids count only above 0; the
// department codes match a department with all its sub-departments.
class TMoveWhere : public TRequestWhere
{
public:
    TMoveWhere();

    TField *AssetNameFld;
    TField *MoveDate1Fld;
    TField *MoveDate2Fld;
    TField *MoveReasonFld;
    TField *UseDeptId1Fld;
    TField *UseDeptId2Fld;
    TField *UseDeptCode1Fld;
    TField *UseDeptCode2Fld;

private:
    void AddKindConditions(TConditionBuilder &c) const override;
};

// The transfers with their equipment and department names, narrowed by the
// filter published as Where and by the operator's limits.
class TMoveSet : public TRequestSet
{
public:
    explicit TMoveSet(TDatabase *db = nullptr);

    TMoveWhere *const Where;

    TField *MoveDateFld;
    TField *MoveReasonFld;
    TField *UseDeptId1Fld;
    TField *UseDeptId2Fld;
    TField *UseDeptName1Fld;
    TField *UseDeptName2Fld;
    TField *Fixplace1Fld;
    TField *Fixplace2Fld;
    TField *Functionary1Fld;
    TField *Functionary2Fld;
    TField *HandmanFld;

    // The current row; an empty record when the set is closed.
    TMoveData AsData() const;

    // One entry per item with at least one pending transfer the operator's
    // limits let through.
    static TAssetIdArray UncheckedAssetIds();

    // One transfer with its display values; true when it was found (else
    // the record is empty), whatever its item; the model reads masked where
    // the operator may not see it.
    static bool LoadData(int id, TMoveData &d);
    // Inserts (Id 0 or less; Id then holds the new key) or updates the
    // transfer (see TRequestSet::SaveRequest: a pending one unchanged since
    // it was read, for an item that exists). A transfer without the
    // department it goes to is refused (false, nothing written): approving
    // it would leave the item without one. A department of 0 or less is
    // stored as none; a place or operator after the transfer longer than the
    // equipment's column is refused (EZqError).
    static bool SaveData(TMoveData &d);
    // Deletes the pending request while it is still at version (see
    // TRequestSet::DeleteRequest).
    static bool DeleteData(int id, int version);
    // Approves (next approved) or revokes (next pending) the transfer as d
    // was read and moves the item there or back, only while the item is
    // still where the transfer expects it. False, with nothing written,
    // otherwise (see TRequestSet::CheckRequest).
    static bool CheckData(TMoveData &d, const Approval::TStamp &next);
    static bool SeekId(int &id, int direction);
};

// The rules around the transfers' class operations: rights, the
// confirmation of a delete, the approver's stamp and the messages.
class TMove
{
public:
    static bool Load(int id, TMoveData &d) { return TMoveSet::LoadData(id, d); }
    // Right 204; a transfer without the department it goes to is refused
    // with a message.
    static bool Save(TMoveData &d);
    // Right 204, then the confirmation.
    static bool Delete(const TMoveData &d);
    // Right 206; approves a pending transfer, revokes an approved one (its
    // approver only). A failure is shown.
    static bool Check(TMoveData &d);
    static bool Seek(int &id, int direction) { return TMoveSet::SeekId(id, direction); }
};
