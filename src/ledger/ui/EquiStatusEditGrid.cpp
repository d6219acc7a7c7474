/*
 * Supplies the cell drawing of the status grid. The delegate swaps the selection highlight for
 * white while keeping the cell's text brush, and makes Enter in a cell editor commit and close.
 * Both grid constructors install that delegate. The grid overrides CellForeground so every column
 * takes the colour that RowColor reads from the field given to SetColorField.
 */
#include "EquiStatusEditGrid.h"

#include "data/DataSet.h"
#include "grids/Colors.h"
#include "grids/DataSetModel.h"

#include <QColor>
#include <QKeyEvent>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>

TEquiStatusDelegate::TEquiStatusDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{ }

void TEquiStatusDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (!(option->state & QStyle::State_Selected))
        return;
    // the row's own text colour (or the default one) on white
    const QBrush text = option->palette.brush(QPalette::Text);
    option->palette.setColor(QPalette::Highlight, QColor(Qt::white));
    option->palette.setBrush(QPalette::HighlightedText, text);
    option->backgroundBrush = QBrush(Qt::white);
}

bool TEquiStatusDelegate::eventFilter(QObject *object, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            auto *editor = qobject_cast<QWidget *>(object);
            // The value is committed before the editor closes; EditNextItem moves on to the next
            // cell, and returning true keeps the key from the editor.
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::EditNextItem);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

// ---------------------------------------------------------------------------

TEquiStatusEditGrid::TEquiStatusEditGrid(QWidget *parent)
    : TEditGrid(parent)
{
    setUp();
}

TEquiStatusEditGrid::TEquiStatusEditGrid(QWidget *parent, int layoutKey, TDataSet *dataSet)
    : TEditGrid(parent, layoutKey, dataSet)
{
    setUp();
}

void TEquiStatusEditGrid::setUp()
{
    QAbstractItemDelegate *old = View->itemDelegate();
    View->setItemDelegate(new TEquiStatusDelegate(View));
    // setItemDelegate does not take ownership, so the replaced delegate is deleted once the view
    // no longer uses it.
    delete old;
}

void TEquiStatusEditGrid::SetColorField(TField *field)
{
    m_colorField = field;
    // The viewport is repainted so the new colours show at once.
    View->viewport()->update();
}

QVariant TEquiStatusEditGrid::RowColor(int dataSetRow) const
{
    const TDataSet *ds = DataSet();
    // Without a colour field, an open data set or a row in range, the answer is invalid and the
    // default colour applies.
    if (!m_colorField || !ds || !ds->Active() || dataSetRow < 0 || dataSetRow >= ds->RecordCount())
        return QVariant();
    const QVariant value = ds->CellValue(dataSetRow, m_colorField->Index());
    if (value.isNull())
        return QVariant::fromValue(QColor(Qt::black));
    const QColor color = ColorFromText(value.toString());
    return color.isValid() ? QVariant::fromValue(color) : QVariant();
}

QVariant TEquiStatusEditGrid::CellForeground(int dataSetRow, int fieldIndex) const
{
    const QVariant color = RowColor(dataSetRow);
    // Rows whose colour is invalid fall back to the base grid's foreground.
    return color.isValid() ? color : TEditGrid::CellForeground(dataSetRow, fieldIndex);
}
