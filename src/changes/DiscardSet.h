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

// Criteria of the discard list. The way of disposal, the cost range, the
// reason and the person in charge are kept with the filter (a printed list
// shows them) but do not narrow the list.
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
// Where.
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
};
