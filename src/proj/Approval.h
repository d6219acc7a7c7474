#pragma once

#include <QString>
#include <QVariant>

// The approval stamp every approved record carries (who approved it and
// when; a record is pending exactly while the time is Null), and the rules
// around it that the requests and the repair orders share.
namespace Approval {

// Stamps a record for approving or revoking: a pending one (checkTime Null)
// gets the logged-in operator's name and the server's time; an approved one
// is cleared, but only by its approver: anyone else ("sa" too) is told so and
// the answer is false with both values untouched.
bool Stamp(QString &checkman, QVariant &checkTime);

// Deletes the record of table with the key id while it is pending. True when
// one row was deleted; false when there was none. An approved record stays
// and throws EZqError with the words of ApprovedDeleteText. The condition
// holds in the statement itself, so that an approval at another workstation
// meanwhile is not lost.
bool DeletePending(const QString &table, int id);

// Writes the stamp of the record of table with the key id, only while the
// stored record is still in the state the stamp was made from (pending when
// approving, approved when revoking). True when one row was written.
bool WriteStamp(const QString &table, int id, const QString &checkman, const QVariant &checkTime);

QString ApprovedDeleteText();
QString NotApproverText();

} // namespace Approval
