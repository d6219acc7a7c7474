#pragma once

#include "data/Database.h"

#include <QString>
#include <QVariant>

// The approval stamp every approved record carries (who approved it, under
// which login, and when; a record is pending exactly while the time is
// Null), and the rules around it that the requests and the repair orders
// share. An approved record is frozen: it is neither changed nor deleted
// until its approver revokes the approval.
namespace Approval {

struct TStamp
{
    QString Checkman; // the approver's name as shown
    QString CheckLogin; // his login; empty for approvals made before logins were kept
    QVariant CheckTime; // Null while the record is pending

    bool Approved() const;
};

// Turns the stamp of a record as read into the one approving or revoking it
// writes: a pending one gets the logged-in operator's name and login and the
// server's time; an approved one is cleared, but only by its approver (by
// his login; an old stamp without one by his name): anyone else ("sa" too)
// is told so and the answer is false with the stamp untouched.
bool Stamp(TStamp &stamp);

// Inside the caller's transaction: holds the record of table with the key id
// until the transaction ends (PostgreSQL: the row is locked; SQLite: every
// transaction holds the write lock), so that no save, approval or delete of
// another workstation comes between what follows and its end. Throws
// EStaleRow when the row is gone or was changed since it was read at
// version. False when it is at version but does not carry the stamp was
// (a record that never showed the stored state).
bool Hold(TDatabase *db, const QString &table, int id, int version, const TStamp &was);

// Writes the stamp next over was into the record of table with the key id,
// only while the stored record still holds version and was (pending when
// approving; when revoking the approver's login and time as read), with the
// row's version, writer and time. Answers the new version; throws EStaleRow
// otherwise, with nothing written.
int WriteStamp(TDatabase *db, const QString &table, int id, int version, const TStamp &was, const TStamp &next);

// Updates the columns sets ("A=:A, B=:B" over params) of the pending record
// of table with the key id while it is still at version; answers the new
// version. Throws EStaleRow with nothing written when the record is gone,
// was changed meanwhile, or is approved (ApprovedEditText).
int UpdatePending(TDatabase *db, const QString &table, const QString &sets, const TDBParameters &params, int id,
                  int version);

// Deletes the pending record of table with the key id while it is still at
// version. True when one row was deleted; false when there was none. An
// approved record stays and throws EZqError with the words of
// ApprovedDeleteText; one changed meanwhile stays and throws EStaleRow. The
// conditions hold in the statement itself, so that an approval at another
// workstation meanwhile is not lost.
bool DeletePending(TDatabase *db, const QString &table, int id, int version);

QString ApprovedDeleteText();
QString ApprovedEditText();
QString NotApproverText();

} // namespace Approval
