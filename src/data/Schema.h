#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <utility>

class TDatabase;

// Creates the system's tables and initial rows in an empty database, from the
// one portable script compiled into the program, rendered for the engine, and
// brings a database made by an older program up to date.
//
// Versions: the scripts make version 1; every later version is a numbered
// step that changes the tables or their rows. A database records every step
// it has taken as a row of schema_version, and its version is the largest.
class TSchema
{
public:
    static constexpr int CurrentVersion = 5;

    // One step: what brings a database of the version before it to Version.
    struct TStep
    {
        int Version = 0;
        std::function<void(TDatabase &db)> Run;
    };
    // The program's steps after version 1, in order; the last one is
    // CurrentVersion.
    static QList<TStep> Steps();

    // A report template shipped with the program.
    struct TShippedReport
    {
        int Group = 0;
        QString Title;
        QByteArray Text; // UTF-8 HTML, as the report table keeps it
    };

    // Splits a script into statements at semicolons outside literals and
    // comments.
    static QStringList Statements(const QString &script);
    static QString SchemaScript();
    static QString InitialRowsScript();

    // True when the database holds no table at all.
    static bool IsEmpty(TDatabase &db);
    // True when every table of the system is there: a database of another
    // application is told apart before any statement fails on it.
    static bool IsOurs(TDatabase &db);
    // Creates everything in one transaction, at CurrentVersion; throws (and
    // changes nothing) when the database already has tables or a statement
    // fails.
    static void Create(TDatabase &db);
    // The largest version row, 0 when there is none.
    static int Version(TDatabase &db);
    // Takes, in one transaction, every step above the database's version and
    // records each; answers whether it changed anything. The version is read
    // again under the write lock, so a database another workstation upgrades
    // at the same moment takes every step once. Throws EZqError (changing
    // nothing) for a database newer than this program or without a version,
    // and when a step fails.
    static bool Upgrade(TDatabase &db);
    // The same with a list of steps of one's own, in order; the last one is
    // the version a database is brought to.
    static bool Upgrade(TDatabase &db, const QList<TStep> &steps);
    // Why a database of this version cannot be brought to the version
    // current: it has no version, or it is newer. Empty when it can be.
    static QString VersionProblem(int version, int current = CurrentVersion);

    // The report templates shipped with the program, in the order of their
    // list. Step 2 adds those whose group and title the database lacks.
    static QList<TShippedReport> ShippedReports();

    // The system's tables, spelt as the schema script creates them (the
    // marks of keys given out, keyseq, are the key policy's own and not
    // among them).
    static const QStringList &TableNames();
    // The schema's spelling of a table name written in any letter case, or an
    // empty text when the system has no such table. Names that come from
    // outside are checked here before they become part of a statement.
    static QString TableName(const QString &name);
    // The columns of one of the system's tables, in the schema's order and
    // spelling (the version columns of step 4 last); empty for a name
    // TableName does not know.
    static QStringList Columns(const QString &table);
    // The most characters a text column holds (N of varchar(N)), or -1 for a
    // column without a limit or one the schema does not know.
    static int TextWidth(const QString &table, const QString &column);
    // Refuses, before anything is written, a text longer than the column it
    // goes to: throws EZqError naming the column and its width. values are
    // named by their columns; columns maps other parameter names to theirs.
    static void CheckTextWidths(const QString &table, const QList<std::pair<QString, QVariant>> &values);
    static QString TooLongText(const QString &column, int width);
};
