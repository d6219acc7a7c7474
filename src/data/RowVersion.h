#pragma once

#include "Database.h"
#include "Errors.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

// Saves between workstations. Every row of the system's tables carries a
// version (RowVer) that every update increases, and the writer and time of
// its last change (RowMan, RowTime). A row read earlier is saved only while
// its version is still the one read: the update names it in its where, so a
// row that another workstation, an approval, an import or a statement typed
// in the SQL tool changed meanwhile is left as the other writer made it.
//
// The program's own updates set the version, the writer and the time
// themselves; a trigger on every table moves the version of any other
// update (the writer is then unknown), on SQLite and on PostgreSQL alike.
namespace RowVersion {

inline const QString Column = QStringLiteral("RowVer");

// The name written as the writer of a change (the logged-in operator's name;
// empty: his login is not known, the writer stays empty).
void SetWriter(const QString &name);
QString Writer();

// The tables whose rows carry a version: every table of the system except
// the version records of the schema itself.
QStringList Tables();

// Adds the three columns (where a table lacks them) and the trigger to every
// table of Tables(). Part of the schema's steps; runs in the caller's
// transaction.
void Install(TDatabase &db);

// The assignments an update of the program adds to its set list: the next
// version, the writer and the server's time; parameters from StampParams.
QString StampSql(const TDatabase &db);
TDBParameters StampParams();

// Updates the one row of table whose keyColumn holds key while its version is
// still version: sets is the update's set list ("A=:A, B=:B") over params.
// Answers the row's new version. A row changed or deleted meanwhile is left
// alone and EStaleRow is thrown with words that say who changed it and when.
int Update(TDatabase *db, const QString &table, const QString &sets, const TDBParameters &params,
           const QString &keyColumn, const QVariant &key, int version, const TxDBParameters &blobs = {});
// Deletes the one row while its version is still version; otherwise throws
// EStaleRow (changed) or, when the row is gone already, answers false.
bool Delete(TDatabase *db, const QString &table, const QString &keyColumn, const QVariant &key, int version);
// Moves the version of a row whose dependent rows a save replaces (the rights
// of an operator, the rows of a list), while it is still version; throws
// EStaleRow otherwise. Answers the new version.
int Touch(TDatabase *db, const QString &table, const QString &keyColumn, const QVariant &key, int version);
// Refuses (EZqError, before anything is written) a text parameter longer
// than the column of table of the same name; the statements of inserts name
// their parameters after their columns. Update checks its set list itself.
void CheckWidths(const QString &table, const TDBParameters &params);

// The version a row holds now, or -1 when there is no such row.
int Current(TDatabase *db, const QString &table, const QString &keyColumn, const QVariant &key);

// The words for a row that changed since it was read (writer and time as
// stored, where known) or that is gone; read from the row as it is now.
QString StaleText(TDatabase *db, const QString &table, const QString &keyColumn, const QVariant &key);
QString ChangedText(const QString &writer, const QDateTime &time);
QString GoneText();

} // namespace RowVersion

// A save or delete of a row read earlier found the row changed or gone; it
// changed nothing. The message says what happened in the user's words.
class EStaleRow : public EZqError
{
public:
    EStaleRow(const QString &message, bool gone)
        : EZqError(message)
        , m_gone(gone)
    { }
    bool Gone() const { return m_gone; }

private:
    bool m_gone;
};
