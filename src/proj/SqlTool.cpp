/*
 * Splits a typed text into one statement per non-blank line and runs them in one transaction.
 */
#include "SqlTool.h"

#include "data/Database.h"

using namespace Qt::StringLiterals;

QStringList SqlToolStatements(const QString &text)
{
    QStringList statements;
    // A statement cannot span lines.
    const QStringList lines = text.split(u'\n');
    for (const QString &line : lines) {
        if (!line.trimmed().isEmpty())
            statements << line;
    }
    return statements;
}

void RunSqlTool(TDatabase &db, const QString &text)
{
    const QStringList statements = SqlToolStatements(text);
    TTransaction transaction(&db);
    for (const QString &sql : statements)
        db.ExecCommand(sql);
    // When a statement throws, this commit is never reached.
    transaction.Commit();
}
