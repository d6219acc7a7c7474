/*
 * Caps the length of each line edit in a form at the text width the schema gives for the column
 * its object name points to. A combo box's own line edit goes by the combo box's name. Boxes with
 * names that match no column are skipped.
 */
#include "ColumnLimits.h"

#include "data/Schema.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// "edtLessee1" -> "Lessee"
QString columnOf(const QString &objectName)
{
    // Matches one of the five prefixes, captures the letters and drops trailing digits: "cbxKind2"
    // gives "Kind", while "edtLessee_1" or "edtA1b" gives no column.
    static const QRegularExpression name(u"^(?:edt|txt|cbx|cmb|dbe)([A-Za-z]+)[0-9]*$"_s);
    const QRegularExpressionMatch m = name.match(objectName);
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace

void LimitToColumns(QWidget *form, const QString &table)
{
    for (QLineEdit *box : form->findChildren<QLineEdit *>()) {
        QString named = box->objectName();
        if (auto *combo = qobject_cast<QComboBox *>(box->parentWidget()); combo && combo->lineEdit() == box)
            named = combo->objectName();
        const QString column = columnOf(named);
        if (column.isEmpty())
            continue;
        const int width = TSchema::TextWidth(table, column);
        // A width of 0 or less means no limit. The length is only ever lowered, never raised above
        // the box's current maximum.
        if (width > 0 && width < box->maxLength())
            box->setMaxLength(width);
    }
}
