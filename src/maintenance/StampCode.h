#pragma once

#include <QDateTime>
#include <QString>

class TDatabase;

// The number of a new record: prefix followed by the time as 14 digits
// (yyyyMMddhhmmss), unique in the Code column of table. When a record of the
// same second holds it already, "-2", "-3" ... is appended, the first that
// is free; when no free one fits into width characters, the next second is
// taken. Called inside the transaction that holds the table's new keys
// (TNewKeys), so that a second workstation saving in the same second waits
// and then sees this record's number.
QString NewStampCode(TDatabase *db, const QString &table, const QString &prefix, const QDateTime &at, int width = 20);
