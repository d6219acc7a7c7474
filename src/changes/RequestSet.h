#pragma once

#include "ChangeSet.h"

// What the three kinds that are applied for and approved (transfers, status
// changes, discards) add to a change record: remarks, the writer and the
// approver with their times. A request is pending exactly while its CheckTime
// is Null.

struct TRequestData : TChangeData
{
    QString Remarks;
    QString Billman;
    QString Checkman;
    QVariant BillTime; // date-time; Null when empty
    QVariant CheckTime; // Null while the request is pending
};

// Filter of a request list: the key and the item are tested first, on the
// list's name for the kind's table, then the item's code, the kind's own
// criteria and last the approval flag.
class TRequestWhere : public TChangeWhere
{
public:
    TField *CheckedFld = nullptr; // true: approved, false: pending, Null: both

protected:
    // alias: the list's name for the kind's table; checkColumn: the approval
    // time as the kind's condition names it.
    TRequestWhere(const QString &alias, const QString &checkColumn);
    // Declares the approval flag after the kind's own criteria and opens the
    // row; the kind's constructor ends with it.
    void EndCriteria();
    // The kind's conditions between the item's code and the approval flag.
    virtual void AddKindConditions(TConditionBuilder &c) const = 0;

private:
    void AddConditions(TConditionBuilder &c) const final;

    QString m_alias;
    QString m_checkColumn;
};

// Base of the request sets.
class TRequestSet : public TChangeSet
{
public:
    TField *RemarksFld;
    TField *BillmanFld;
    TField *BillTimeFld;
    TField *CheckmanFld;
    TField *CheckTimeFld;

    // The writer, the writing time, the approver and the approval time, in
    // this order, as every request declares them.
    static TChangeColumns CheckerColumns();

protected:
    TRequestSet(const TChangeTable &table, std::unique_ptr<TRequestWhere> where, TDatabase *db);

    // Reads the shared values of the current row; false, with the record
    // untouched, when the set is closed.
    bool ReadRequest(TRequestData &d) const;
    // Opens the set with the approval flag as its only criterion set to
    // pending; the item of every pending request, one entry per request.
    TAssetIdArray PendingAssetIds();
    // The ids in the first column of a query, in row order (a Null id gives 0).
    static TAssetIdArray QueryAssetIds(const QString &sql);
};
