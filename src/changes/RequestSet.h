#pragma once

#include "ChangeSet.h"
#include "proj/Approval.h"

#include <QList>
#include <functional>

// What the three kinds that are applied for and approved (transfers, status
// changes, discards) add to a change record: remarks, the writer and the
// approver with their times. A request is pending exactly while its CheckTime
// is Null; an approved one is frozen until its approval is revoked.

struct TRequestData : TChangeData
{
    QString Remarks;
    QString Billman;
    QString Checkman;
    QString CheckLogin; // the approver's login; empty for old approvals
    QVariant BillTime; // date-time; Null when empty
    QVariant CheckTime; // Null while the request is pending

    Approval::TStamp Stamp() const { return { Checkman, CheckLogin, CheckTime }; }
    void SetStamp(const Approval::TStamp &stamp);
};

// One column of the equipment row that approving a request changes: the
// request keeps the item's value before the change and the value after it.
struct TSyncColumn
{
    QString Equipment;
    QString Before;
    QString After;
    bool Text = false; // a Null text and an empty one count as the same
    QString Label; // of the value after the change, in the editor (texts only)
};

// The statements of one kind of request, for the operations on single
// requests that all kinds share.
struct TRequestKind
{
    QString Table;
    // Every stored column but Id, the approval stamp and the row's version;
    // the insert binds a parameter of the same name for each, the update
    // sets each.
    QStringList SavedColumns;
    // What approving changes in the equipment row; empty: approving only
    // stamps the request.
    QList<TSyncColumn> Sync;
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
    TField *CheckLoginFld;

    // The writer, the writing time, the approver and the approval time, in
    // this order, as every request declares them.
    static TChangeColumns CheckerColumns();
    // The row's version columns and the approver's login, hidden: the last
    // columns of every request's table.
    static TChangeColumns EndColumns();

    // Directions of SeekId.
    static constexpr int SeekFirst = 0, SeekPrior = 1, SeekNext = 2, SeekLast = 3;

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

public:
    // A key of 0 or less (none) as Null, so that it matches an equipment
    // column without a value.
    static QVariant KeyOrNull(const QVariant &key);

    // The values of the request's columns every kind saves; a kind adds its
    // own.
    static TDBParameters RequestParams(const TRequestData &d);
    // Inserts a request when its Id is 0 or less, under a new key that Id
    // then holds, only while its item exists (else EZqError with
    // AssetAttach::GoneText); else updates it while it is pending and unchanged
    // since it was read (else EStaleRow, see Approval::UpdatePending). The
    // approval stamp is never written here. A value that approving would
    // write into a narrower column of the equipment row is refused first
    // (EZqError). RowVer then holds the row's version. True when one row was
    // written.
    static bool SaveRequest(const TRequestKind &kind, const TDBParameters &params, TRequestData &d);
    // True when one row was deleted; false when there was none. An approved
    // request stays and throws EZqError with the words of ApprovedDeleteText;
    // one changed since it was read at version throws EStaleRow. The
    // equipment row stays as it is.
    static bool DeleteRequest(const TRequestKind &kind, int id, int version);
    static QString ApprovedDeleteText();
    // The smallest key, the largest below id, the smallest above it or the
    // largest (direction SeekFirst ... SeekLast); id holds it, or 0 when there
    // is none. False only when the query gave no row.
    static bool SeekRequest(const TRequestKind &kind, int &id, int direction);
    // Writes the approval (next approved) or its revocation (next pending)
    // of the request d was read as, in one transaction that holds the request
    // row first: a save, approval or delete of another workstation waits for
    // it or is refused. Approving changes the equipment row to the request's
    // stored values after the change only while the row still holds its
    // values before it; revoking changes it back only while it holds the
    // values after it. Nulls count as equal. The equipment row's version
    // moves, with the approver as its writer. The request must be as d was
    // read: at its version, pending to be approved, approved by the same
    // login at the same time to be revoked (else EStaleRow, nothing
    // written). True when all of it was written, and d then carries next and
    // the new version; false, with nothing written, when the equipment row
    // was not as expected. A value too long for the equipment's column
    // throws EZqError; a database error is rolled back and thrown.
    static bool CheckRequest(const TRequestKind &kind, TRequestData &d, const Approval::TStamp &next);

    // Runs in an approval right after the equipment row was changed, before
    // the request is stamped; tests let a second workstation write at that
    // moment. Empty: nothing runs.
    static void SetApplyHook(std::function<void()> hook);
};

// The rules every kind of request follows around its class operations: the
// confirmation of a delete and the approver's stamp. Each kind's business
// class checks its own rights first.
namespace RequestRules {

// The words shown when an approval or revocation found the equipment row
// changed or gone.
QString OutOfStepText();

// Asks whether to delete the request; true on OK. An approved one is refused
// before the question, as DeleteRequest would refuse it.
bool ConfirmDelete(const TRequestData &d);

// Approves or revokes (see Approval::Stamp), then CheckRequest. The right is
// checked first and abandons the operation without it. When the equipment
// row was not as expected the words of OutOfStepText are shown if
// showFailure is set. On failure the record is as it was.
bool Check(TRequestData &d, int right, const TRequestKind &kind, bool showFailure);

} // namespace RequestRules
