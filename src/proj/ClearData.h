#pragma once

#include <QStringList>

class TDatabase;

// What the data clearing empties: the business records only, or also the
// equipment ledger with its categories, departments and spare parts.
enum class TClearScope { None, Partial, All };

// The statements of a clearing, in the order they run.
QStringList ClearDataStatements(TClearScope scope);

// Empties the database for a fresh start, in one transaction: every
// statement or none. Clearing everything also leaves no operator's
// department allowance pointing at a removed department, while an operator
// limited to departments stays limited (to none, until he is given new ones).
// Operators, options, labels, pick lists, fields, coding rules, templates,
// layouts, documents, links, statuses, kinds, styles and the company stay.
// A failing statement rolls everything back and is raised (EDatabaseError).
void ClearData(TDatabase &db, TClearScope scope);
