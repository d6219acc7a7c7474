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
// filter published as Where.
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

    // One entry per item with at least one pending transfer.
    static TAssetIdArray UncheckedAssetIds();
};
