#pragma once

#include <QString>
#include <QStringList>

class TDatabase;

// The administrator's SQL tool: the one place where typed SQL runs, and only
// for "sa".

// The statements of a memo text: every line that is not blank, as it stands.
QStringList SqlToolStatements(const QString &text);

// Runs the statements of the text in order in one transaction: all of them
// are committed, or, when one fails, none (the error is raised).
void RunSqlTool(TDatabase &db, const QString &text);
