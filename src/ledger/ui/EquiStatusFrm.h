#pragma once

#include "ListEditFrm.h"
#include "ledger/EquiStatus.h"

#include <functional>

// "设备状态": the statuses in an editable grid, each row drawn in its own
// colour, whose changes are saved at once on OK; or, for picking, the statuses with a
// choice column.
class TEquiStatusEditFrm : public TListEditFrm
{
    Q_OBJECT

public:
    // Editing: given the current row after a save; false keeps the window open.
    using TSavedCallback = std::function<bool(const TEquiStateData &)>;
    // Picking: given the chosen statuses; false keeps the window open.
    using TPickedCallback = std::function<bool(const REquiStatus &)>;

    TEquiStatusEditFrm(QWidget *parent, TMode mode);

    TEquiStatusSet *Statuses() const { return static_cast<TEquiStatusSet *>(Set()); }

    TSavedCallback OnSaved;
    TPickedCallback OnPicked;

protected:
    void FillNewRow() override;
    TField *NameField() const override { return Statuses()->StatusFld; }
    bool EditRows() override;
    void RowsReloaded() override { fitToGrid(); }
    bool SaveRows() override;
    bool PickRows() override;

private:
    void fitToGrid();
};

// The editing mode, after the right "选项设置"; true when closed with OK.
bool EditStatuses(QWidget *parent = nullptr, TEquiStatusEditFrm::TSavedCallback callback = {});
// The picking mode with the given statuses chosen; on OK they are replaced by
// the chosen ones and the answer is true.
bool PickStatuses(QWidget *owner, REquiStatus &chosen, TEquiStatusEditFrm::TPickedCallback callback = {});
// Picks one status, starting from the given one: the chosen row, or the
// current row when none is chosen. True when closed with OK on a status.
bool PickStatus(QWidget *owner, TEquiStateData &status);
