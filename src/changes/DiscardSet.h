#pragma once

#include "ChangeRequest.h"
#include "data/CustomWhere.h"
#include "data/RecordSet.h"

#include <QString>
#include <QVariant>
#include <memory>

// One discard (table discards) with the equipment's code, name and model.
// Id 0 or less: never saved.
struct TDiscardData
{
    int Id = 0;
    int AssetId = 0;
    QString AssetCode;
    QString AssetName;
    QString AssetPartno;
    QVariant DisDate; // date; Null when empty
    QString DisKind; // way of disposal
    QVariant DisCost; // number; Null when empty
    QString DisReason;
    QString Remarks;
    QString Handman;
    QString Billman;
    QString Checkman;
    QVariant BillTime; // date-time; Null when empty
    QVariant CheckTime; // Null while the discard is pending
};

// Criteria of the discard list. The way of disposal, the cost range, the
// reason and the person in charge are kept with the filter (a printed list
// shows them) but do not narrow the list.
class TDiscardWhere : public TCustomWhere
{
public:
    TDiscardWhere();

    TField *IdFld;
    TField *AssetIdFld;
    TField *AssetCodeFld;
    TField *DisDate1Fld;
    TField *DisDate2Fld;
    TField *DisKindFld;
    TField *DisCost1Fld;
    TField *DisCost2Fld;
    TField *DisReasonFld;
    TField *HandmanFld;
    TField *CheckedFld; // true: approved, false: pending, Null: both

    // The conditions of the filled criteria in their fixed order, after the
    // values still pending in bound controls were taken.
    TConditionBuilder Conditions();
};

// The discards with their equipment, narrowed by the filter published as
// Where.
class TDiscardSet : public TQuerySet
{
    std::unique_ptr<TDiscardWhere> m_where;

public:
    explicit TDiscardSet(TDatabase *db = nullptr);
    ~TDiscardSet() override;

    TDiscardWhere *const Where;

    TField *IdFld;
    TField *AssetIdFld;
    TField *AssetCodeFld;
    TField *AssetNameFld;
    TField *AssetPartnoFld;
    TField *DisDateFld;
    TField *DisKindFld;
    TField *DisCostFld;
    TField *DisReasonFld;
    TField *HandmanFld;
    TField *RemarksFld;
    TField *BillmanFld;
    TField *BillTimeFld;
    TField *CheckmanFld;
    TField *CheckTimeFld;

    // Reads the discards the filter lets through (no order of its own: the
    // grid orders them); answers the record count.
    int Open();
    // One row back (forward); false when the cursor already stood on the
    // first (last) row.
    bool PriorId(int &id) { return StepRow(*this, IdFld, false, id); }
    bool NextId(int &id) { return StepRow(*this, IdFld, true, id); }
    // After a delete in the editor: drops the cached row when done is set.
    bool RemoveRow(int id, bool done) { return RemoveCachedRow(*this, IdFld, id, done); }
    // The current row; an empty record when the set is closed.
    TDiscardData AsData() const;

    // One entry per pending discard, in row order.
    static TAssetIdArray UncheckedAssetIds();
};
