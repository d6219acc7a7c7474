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
// filter published as Where.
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
};
