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
    // Creates everything in one transaction; throws (and changes nothing) when
    // the database already has tables or a statement fails.
    static void Create(TDatabase &db);
    // The version row, 0 when there is none.
    static int Version(TDatabase &db);
};
