#pragma once

#include <QString>
#include <QStringList>

class TDatabase;

// Creates the system's tables and initial rows in an empty database, from the
// one portable script compiled into the program, rendered for the engine.
class TSchema
{
public:
    static constexpr int CurrentVersion = 1;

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
    // Creates everything in one transaction; throws (and changes nothing) when
    // the database already has tables or a statement fails.
    static void Create(TDatabase &db);
    // The version row, 0 when there is none.
    static int Version(TDatabase &db);

    // The system's tables, spelt as the schema script creates them.
    static const QStringList &TableNames();
    // The schema's spelling of a table name written in any letter case, or an
    // empty text when the system has no such table. Names that come from
    // outside are checked here before they become part of a statement.
    static QString TableName(const QString &name);
    // The columns of one of the system's tables, in the schema's order and
    // spelling; empty for a name TableName does not know.
    static QStringList Columns(const QString &table);
};
