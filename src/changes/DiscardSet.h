#pragma once

#include "RequestSet.h"

#include <QString>
#include <QVariant>

// One discard (table discards) with the equipment's code, name and model.
struct TDiscardData : TRequestData
{
    QVariant DisDate; // date; Null when empty
    QString DisKind; // way of disposal
    QVariant DisCost; // number; Null when empty
    QString DisReason;
    QString Handman;
};

// Criteria of the discard list. The way of disposal and the reason match
// where they stand anywhere in the text, taken literally. The cost range and
// the person in charge are kept with the filter (a printed list shows them)
// but do not narrow the list.
class TDiscardWhere : public TRequestWhere
{
public:
    TDiscardWhere();

    TField *DisDate1Fld;
    TField *DisDate2Fld;
    TField *DisKindFld;
    TField *DisCost1Fld;
    TField *DisCost2Fld;
    TField *DisReasonFld;
    TField *HandmanFld;

private:
    void AddKindConditions(TConditionBuilder &c) const override;
};

// The discards with their equipment, narrowed by the filter published as
// Where and by the operator's limits.
class TDiscardSet : public TRequestSet
{
public:
    explicit TDiscardSet(TDatabase *db = nullptr);

    TDiscardWhere *const Where;

    TField *DisDateFld;
    TField *DisKindFld;
    TField *DisCostFld;
    TField *DisReasonFld;
    TField *HandmanFld;

    // The current row; an empty record when the set is closed.
    TDiscardData AsData() const;

    // One entry per pending discard, in row order.
    static TAssetIdArray UncheckedAssetIds();

    // One discard; true when it was found (else the record is empty),
    // whatever its item; the model reads masked where the operator may not
    // see it.
    static bool LoadData(int id, TDiscardData &d);
    // Inserts (Id 0 or less; Id then holds the new key) or updates it (see
    // TRequestSet::SaveRequest).
    static bool SaveData(TDiscardData &d);
    // Deletes the pending request while it is still at version (see
    // TRequestSet::DeleteRequest).
    static bool DeleteData(int id, int version);
    // Stamps the approval (next approved) or clears it (next pending) of the
    // discard as d was read (see TRequestSet::CheckRequest); the equipment
    // row is not touched.
    static bool CheckData(TDiscardData &d, const Approval::TStamp &next);
    static bool SeekId(int &id, int direction);
    // The item's discard: true, with its key in id, only when the item has
    // exactly one.
    static bool FindByAsset(int assetId, int &id);
};

// The rules around the discards' class operations.
class TDiscard
{
public:
    static bool Load(int id, TDiscardData &d) { return TDiscardSet::LoadData(id, d); }
    // Right 212.
    static bool Save(TDiscardData &d);
    // Right 212, then the confirmation.
    static bool Delete(const TDiscardData &d);
    // Right 214; approves or revokes (its approver only). A failure is shown.
    static bool Check(TDiscardData &d);
    static bool Seek(int &id, int direction) { return TDiscardSet::SeekId(id, direction); }
};
