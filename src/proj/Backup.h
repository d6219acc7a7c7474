#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class TDatabase;

// Backup copies of the whole database and restoring from them, and the backup
// plan of the table backup.
//
// SQLite: a consistent copy of the file through the engine's online backup,
// taken while the program (and other workstations) keep working; a restore
// copies the backup into the open database in one step. PostgreSQL: an
// archive of pg_dump (custom format), restored by pg_restore in one
// transaction. The password reaches the server's programs through a private
// password file only, never on their command line or in their environment.
//
// Failures throw EZqError with a message for the user; a failed backup leaves
// no file behind, a failed restore leaves the database as it was.

// Writes a backup of the database into file, replacing a file of that name
// only when the backup is complete. Call it outside a transaction.
void BackupDatabase(TDatabase &db, const QString &file);

// Throws, with the reason, when file is not a backup of this system that this
// program can restore: another application's database, not a database at
// all, a damaged or incomplete copy, or one made by a newer program.
void CheckBackupFile(TDatabase &db, const QString &file);

// Checks the file (CheckBackupFile), then replaces the whole content of the
// database with it. SQLite: the backup is copied into the open database; the
// connection stays open. PostgreSQL: the connection is closed for the
// restore and opened again afterwards, whatever happened. The program should
// start afresh on the restored database.
void RestoreDatabase(TDatabase &db, const QString &file);

// Removes the password files of PostgreSQL backups and restores whose
// process no longer runs (a program closed by force in the middle of one)
// from this user's temporary folder; the files of running processes stay.
// Called at every start of the program and of the tool; answers the number
// of files removed and never throws.
int RemoveStalePasswordFiles();

// The PostgreSQL programs are looked up in this folder instead (tests); an
// empty text restores the search on PATH and /usr/lib/postgresql/*/bin.
void SetPgToolFolder(const QString &folder);
// The program of that name (pg_dump, pg_restore); throws when it is missing.
QString PgToolPath(const QString &name);

// ---------------------------------------------------------------------------
// The backup plan

enum class TBackupPlan { None = 0, AtExit = 1, Weekly = 2, Monthly = 3 };
// "不备份", "每次系统退出时备份", "每周星期一备份", "每月一号备份", in plan order.
const QStringList &BackupPlanNames();

// The one row of the table backup.
struct TBackupSettings
{
    int TypeId = 0;
    QString BackDir;
};
TBackupSettings LoadBackupSettings(TDatabase &db);
// Writes the plan and the folder; the folder is stored ending with "/".
void SaveBackupSettings(TDatabase &db, const TBackupSettings &settings);
// The folder as it is stored: a "/" appended unless it ends with one (an
// empty folder stays empty).
QString BackupFolderText(const QString &folder);

// When a planned backup runs: at the start of the program or at its exit.
enum class TPlanMoment { Start, Exit };

// Whether the plan asks for a backup at this moment, given when the last
// planned backup was taken (invalid: never). At exit for AtExit; at a start
// for Weekly when none was taken since this week's Monday, for Monthly when
// none was taken since the first of this month, so a start missed on that
// day is made good by the next one.
bool PlannedBackupDue(TBackupPlan plan, TPlanMoment moment, const QDateTime &last, const QDateTime &now);

// The file name of a planned backup taken at that time,
// "chengheng-YYYYMMDD-HHMMSS.bak".
QString PlannedBackupName(const QDateTime &now);

// The keyvalue slot that keeps the time of the last planned backup.
constexpr int PlannedBackupSlot = 10;

// Takes the planned backup when it is due at this moment (now: the server's
// time, invalid for the database's own clock) and answers the file written,
// or an empty text when nothing was due. Of several workstations starting in
// the same week or month only the one that moves the recorded time runs the
// backup; when the backup then fails the time is put back, so the next start
// tries again. Throws EZqError when a due backup fails.
QString RunPlannedBackup(TDatabase &db, TPlanMoment moment, const QDateTime &now = QDateTime());

// RunPlannedBackup for the program: a failure is shown in an information box,
// never passed on, so it never stops the start or the exit.
void RunBackupPlan(TDatabase &db, TPlanMoment moment);
