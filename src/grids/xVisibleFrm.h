#pragma once

#include "GridTypes.h"

#include <QDialog>

class QPushButton;
class QTableWidget;

// "列选择": the columns of a grid with a mark for each shown one. A click on
// a row toggles its mark; OK writes the marks back into the items, by row
// position, and the grid shows or hides its columns from them.
class TxVisibleFrm : public QDialog
{
    Q_OBJECT

public:
    explicit TxVisibleFrm(QWidget *parent = nullptr);

    QTableWidget *StringGrid1;
    QPushButton *Button3;
    QPushButton *Button4;

    // One row per item, in the order given; the items are kept.
    void SetItems(const RColItems &items);
    // The items with the marks taken over after OK.
    const RColItems &Items() const { return m_items; }

    // The mark of a shown column.
    static QString MarkText() { return QStringLiteral("√"); }

public slots:
    // Toggles the mark of a row.
    void StringGrid1Click(int row);
    // Takes the marks and closes with OK.
    void Button3Click();

private:
    RColItems m_items;
};
