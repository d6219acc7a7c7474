#pragma once

#include "ChangeRequest.h"
#include "data/CustomWhere.h"
#include "data/RecordSet.h"

#include <QString>
#include <QVariant>
#include <memory>

// One status change (table states) with the equipment's code, name and model
// and the names of both statuses. Id 0 or less: never saved.
struct TStateData
{
    int Id = 0;
    int AssetId = 0;
    QString AssetCode;
    QString AssetName;
    QString AssetPartno;
    QVariant ChgDate; // date; Null when empty
    int StateId1 = 0; // status before the change
    int StateId2 = 0; // status after it
    QString StateName1;
    QString StateName2;
    QString Remarks;
    QString Billman;
    QString Checkman;
    QVariant BillTime; // date-time; Null when empty
    QVariant CheckTime; // Null while the change is pending
};

// Criteria of the status-change list.
class TStateWhere : public TCustomWhere
{
public:
    TStateWhere();

    TField *IdFld;
    TField *AssetIdFld;
    TField *AssetCodeFld;
    TField *ChgDate1Fld;
    TField *ChgDate2Fld;
    TField *StateId1Fld;
    TField *StateId2Fld;
    TField *CheckedFld; // true: approved, false: pending, Null: both

    // The conditions of the filled criteria in their fixed order, after the
    // values still pending in bound controls were taken.
    TConditionBuilder Conditions();
};

// The status changes with their equipment and status names, narrowed by the
// filter published as Where.
class TStateSet : public TQuerySet
{
    std::unique_ptr<TStateWhere> m_where;

public:
    explicit TStateSet(TDatabase *db = nullptr);
    ~TStateSet() override;

    TStateWhere *const Where;

    TField *IdFld;
    TField *AssetIdFld;
    TField *AssetCodeFld;
    TField *AssetNameFld;
    TField *AssetPartnoFld;
    TField *ChgDateFld;
    TField *StateId1Fld;
    TField *StateId2Fld;
    TField *StateName1Fld;
    TField *StateName2Fld;
    TField *RemarksFld;
    TField *BillmanFld;
    TField *BillTimeFld;
    TField *CheckmanFld;
    TField *CheckTimeFld;

    // Reads the status changes the filter lets through (no order of its own:
    // the grid orders them); answers the record count.
    int Open();
    // One row back (forward); false when the cursor already stood on the
    // first (last) row.
    bool PriorId(int &id) { return StepRow(*this, IdFld, false, id); }
    bool NextId(int &id) { return StepRow(*this, IdFld, true, id); }
    // After a delete in the editor: drops the cached row when done is set.
    bool RemoveRow(int id, bool done) { return RemoveCachedRow(*this, IdFld, id, done); }
    // The current row; an empty record when the set is closed.
    TStateData AsData() const;

    // One entry per pending status change, in row order: an item with two
    // pending changes is listed twice.
    static TAssetIdArray UncheckedAssetIds();
};
