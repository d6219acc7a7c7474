#pragma once

#include <QString>

class QWidget;

// Limits every text box of an editor to the width of the column its value is
// written to. The boxes are named after their columns, as the windows name
// them ("edtLessee1" holds rents.Lessee; a drop-down's own name counts for
// its text box); a box whose name is no text column of table is left alone,
// and a limit set already is never raised.
void LimitToColumns(QWidget *form, const QString &table);
