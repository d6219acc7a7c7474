#pragma once

#include "grids/Gridcx.h"
#include "ledger/AssetSet.h"

#include <memory>

// The ledger grid of the main window: it owns its equipment set, keeps the
// layout of key 1, selects one row at a time and draws the status column in
// the colour of each row's status.
class TEquipmentGrid : public TGridcx
{
    Q_OBJECT

public:
    static constexpr int LayoutKey = TAssetSet::LayoutKey;

    explicit TEquipmentGrid(QWidget *parent = nullptr);
    ~TEquipmentGrid() override;

    TAssetSet *EquipmentSet() const { return m_set.get(); }

protected:
    QVariant CellForeground(int dataSetRow, int fieldIndex) const override;

private:
    std::unique_ptr<TAssetSet> m_set;
    int m_statusField = -1;
    int m_colorField = -1;
};
