#pragma once

#include <QString>
#include <functional>

class TDatabase;

// Makes a backup copy of the whole database in a file; throws EZqError when
// it cannot.
using TBackupFunction = std::function<void(TDatabase &db, const QString &file)>;

// How a database stands after the upgrade offer.
enum class TUpgradeResult {
    UpToDate, // it had the program's version already
    Upgraded, // it was brought up to date
    Declined, // the user chose not to upgrade it (or not to name a backup file)
    Refused, // newer than the program, or without a version: left as it is
    Failed, // the backup or a step failed: left as it was
};

// The backup file offered for a database of this version: in the data
// folder, named after the database, its version and today's date.
QString UpgradeBackupPath(TDatabase &db, int version);

// Offers to bring a database of an older program up to date. The user is
// told the two versions; with a backup function he may first back the
// database up into a file he names (the upgrade goes ahead only when the
// backup succeeded), without one he is only asked whether to upgrade. The
// steps run in one transaction; a failure changes nothing and is shown. A
// database this program cannot bring up to date is refused with the reason.
// A current database is left alone without a word.
TUpgradeResult OfferUpgrade(TDatabase &db, const TBackupFunction &backup);
