/*
 * Sets up the editable grid and the repair-order colouring on top of the base grid's model and
 * view. TEditGrid marks the model editable and lets any trigger open an editor. It routes Enter to
 * the next focusable visible cell, both inside an open editor, through the delegate, and on the
 * view itself, through its event filter. TGrid colours each row by whether its finish field is
 * null.
 */
#include "Gridcx.h"

#include "DataSetModel.h"
#include "data/DataSet.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QStyledItemDelegate>
#include <QTableView>

namespace {

// Enter in a cell editor takes the value and moves on, as Tab does.
class TEnterMovesOnDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // Enter commits the editor's value first, then closes it asking for the next item, the same
    // hint Tab uses; returning true keeps the key from the editor.
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                auto *editor = qobject_cast<QWidget *>(object);
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::EditNextItem);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }
};

} // namespace

TEditGrid::TEditGrid(QWidget *parent)
    : TzqGridcx(parent)
{
    setUp();
}

TEditGrid::TEditGrid(QWidget *parent, int layoutKey, TDataSet *dataSet)
    : TzqGridcx(parent, layoutKey, dataSet)
{
    setUp();
}

void TEditGrid::setUp()
{
    Model->Editable = true;
    View->setSelectionBehavior(QAbstractItemView::SelectItems);
    View->setEditTriggers(QAbstractItemView::AllEditTriggers);
    View->setTabKeyNavigation(true);
    View->setItemDelegate(new TEnterMovesOnDelegate(View));
    // The grid filters the view's own key presses, catching Enter when no editor is open.
    View->installEventFilter(this);
}

bool TEditGrid::FocusNextCell()
{
    const QModelIndex current = View->currentIndex();
    // Cells are walked in on-screen column order, skipping hidden and non-focusable columns; e.g.
    // with visible columns 2,0,3 and current column 0 the move goes to 3, and from 3 to column 2
    // of the next row.
    const QList<int> order = ColumnsInViewOrder();
    QList<int> visible;
    for (int c : order)
        if (ColumnVisible(c) && ColumnFocusable(c))
            visible << c;
    if (visible.isEmpty() || Model->rowCount() == 0)
        return false;
    int row = current.isValid() ? current.row() : 0;
    // A current column missing from the list gives -1, so the move lands on the first listed
    // column of the same row.
    int pos = current.isValid() ? int(visible.indexOf(current.column())) : -1;
    ++pos;
    if (pos >= visible.size()) {
        // On the last row the move stops and answers false rather than wrapping to the top.
        if (row + 1 >= Model->rowCount())
            return false;
        ++row;
        pos = 0;
    }
    View->setCurrentIndex(Model->index(row, visible[pos]));
    return true;
}

bool TEditGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (watched == View && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            FocusNextCell();
            return true;
        }
    }
    return TzqGridcx::eventFilter(watched, event);
}

QVariant TGrid::CellBackground(int, int) const
{
    return QVariant();
}

QVariant TGrid::CellForeground(int dataSetRow, int) const
{
    if (!m_finishField || !DataSet())
        return QVariant();
    // A null finish value marks an open order, drawn blue; any other value is drawn black.
    const bool open = DataSet()->CellIsNull(dataSetRow, m_finishField->Index());
    return open ? QColor(Qt::blue) : QColor(Qt::black);
}
