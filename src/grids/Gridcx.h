#pragma once

#include "ZqGridcx.h"

// The grid of every list, picker and statistics page: the row indicator,
// whole-row focus.
class TGridcx : public TzqGridcx
{
    Q_OBJECT

public:
    using TzqGridcx::TzqGridcx;
};

// The editable grid (the kinds table): every cell edits in place, Tab and
// Enter move to the next cell and wrap to the next row, the editor opens at
// once.
class TEditGrid : public TzqGridcx
{
    Q_OBJECT

public:
    explicit TEditGrid(QWidget *parent = nullptr);
    TEditGrid(QWidget *parent, int layoutKey, TDataSet *dataSet);

    // Moves the focus to the next cell (the first cell of the next row after
    // the last one); answers whether it moved.
    bool FocusNextCell();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setUp();
};

// The repair-order list: single selection, no shading; a row whose finish
// date is empty is drawn in blue, a finished one in black.
class TGrid : public TGridcx
{
    Q_OBJECT

public:
    using TGridcx::TGridcx;

    // The field that holds the finish date of a row.
    void SetFinishField(TField *field) { m_finishField = field; }

protected:
    QVariant CellBackground(int dataSetRow, int fieldIndex) const override;
    QVariant CellForeground(int dataSetRow, int fieldIndex) const override;

private:
    TField *m_finishField = nullptr;
};
