#pragma once

#include "ChangeRequest.h"
#include "data/CustomWhere.h"
#include "data/RecordSet.h"

#include <QString>
#include <QVariant>
#include <memory>

// One transfer (table moves) with the display values read beside it: the
// equipment's code, name and model and the names of both departments.
// Columns ending in 1 hold the item's values before the transfer, those
// ending in 2 the values after it. Id 0 or less: never saved.
struct TMoveData
{
    int Id = 0;
    int AssetId = 0;
    QString AssetCode;
    QString AssetName;
    QString AssetPartno;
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
    QString Billman;
    QString Checkman;
    QVariant BillTime; // date-time; Null when empty
    QVariant CheckTime; // Null while the transfer is pending
    QString Remarks;
};

// Criteria of the transfer list. Department ids count only above 0; the
// department codes match a department with all its sub-departments.
class TMoveWhere : public TCustomWhere
{
public:
    TMoveWhere();

    TField *IdFld;
    TField *AssetIdFld;
    TField *AssetCodeFld;
    TField *AssetNameFld;
    TField *MoveDate1Fld;
    TField *MoveDate2Fld;
    TField *MoveReasonFld;
    TField *UseDeptId1Fld;
    TField *UseDeptId2Fld;
    TField *UseDeptCode1Fld;
    TField *UseDeptCode2Fld;
    TField *CheckedFld; // true: approved, false: pending, Null: both

    // The conditions of the filled criteria in their fixed order, after the
    // values still pending in bound controls were taken.
    TConditionBuilder Conditions();
};

// The transfers with their equipment and department names, narrowed by the
// filter published as Where.
class TMoveSet : public TQuerySet
{
    std::unique_ptr<TMoveWhere> m_where;

public:
    explicit TMoveSet(TDatabase *db = nullptr);
    ~TMoveSet() override;

    TMoveWhere *const Where;

    TField *IdFld;
    TField *AssetIdFld;
    TField *AssetCodeFld;
    TField *AssetNameFld;
    TField *AssetPartnoFld;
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
    TField *BillmanFld;
    TField *BillTimeFld;
    TField *CheckmanFld;
    TField *CheckTimeFld;
    TField *RemarksFld;

    // Reads the transfers the filter lets through (no order of its own: the
    // grid orders them); answers the record count.
    int Open();
    // One row back (forward); false when the cursor already stood on the
    // first (last) row.
    bool PriorId(int &id) { return StepRow(*this, IdFld, false, id); }
    bool NextId(int &id) { return StepRow(*this, IdFld, true, id); }
    // After a delete in the editor: drops the cached row when done is set.
    bool RemoveRow(int id, bool done) { return RemoveCachedRow(*this, IdFld, id, done); }
    // The current row; an empty record when the set is closed.
    TMoveData AsData() const;

    // One entry per item with at least one pending transfer.
    static TAssetIdArray UncheckedAssetIds();
};
