#pragma once

#include "grids/Gridcx.h"

#include <QStyledItemDelegate>

// Cell drawing of the status grid: a selected cell keeps its row's text
// colour on a white background. Enter in a cell editor takes the value and
// moves on, as everywhere in the editing grids.
class TEquiStatusDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit TEquiStatusDelegate(QObject *parent = nullptr);

    // Public so the look of a cell can be checked without painting.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

protected:
    bool eventFilter(QObject *object, QEvent *event) override;
};

// The editing grid of the statuses: every cell of a row is drawn in the
// colour the row's colour field names (black when it is empty, unchanged when
// it names no colour).
class TEquiStatusEditGrid : public TEditGrid
{
    Q_OBJECT

public:
    explicit TEquiStatusEditGrid(QWidget *parent = nullptr);
    TEquiStatusEditGrid(QWidget *parent, int layoutKey, TDataSet *dataSet);

    TField *ColorField() const { return m_colorField; }
    void SetColorField(TField *field);

    // The text colour of a row of the data set's view; invalid when the row
    // keeps the default colour.
    QVariant RowColor(int dataSetRow) const;

protected:
    QVariant CellForeground(int dataSetRow, int fieldIndex) const override;

private:
    void setUp();
    TField *m_colorField = nullptr;
};
