/*
 * Binds the ledger grid to an equipment set it owns, restores the layout saved under LayoutKey and
 * caches the field indexes of the status and its colour. CellForeground uses them to colour only
 * the status column; other columns, and rows with blank or unrecognised colour text, keep the
 * default.
 */
#include "EquipmentGrid.h"

#include "grids/Colors.h"
#include "ledger/AssetSet.h"

#include <QLayout>
#include <QTableView>

TEquipmentGrid::TEquipmentGrid(QWidget *parent)
    : TGridcx(parent)
    , m_set(std::make_unique<TAssetSet>())
{
    View->setSelectionMode(QAbstractItemView::SingleSelection);
    SetDataSet(m_set->DataSet());
    Tag = LayoutKey;
    LoadLayout(LayoutKey);
    m_statusField = m_set->StatusFld->Index();
    m_colorField = m_set->StatusColorFld->Index();
    SetPlainTextColumn(m_set->StatusIsGoodFld, true);
}

TEquipmentGrid::~TEquipmentGrid()
{
    // the view goes before the set it shows
    SetDataSet(nullptr);
}

QVariant TEquipmentGrid::CellForeground(int dataSetRow, int fieldIndex) const
{
    if (fieldIndex != m_statusField || !DataSet())
        return QVariant();
    const QString colour = DataSet()->CellText(dataSetRow, m_colorField).trimmed();
    if (colour.isEmpty())
        return QVariant();
    const QColor c = ColorFromText(colour);
    return c.isValid() ? QVariant(c) : QVariant();
}
