#pragma once

#include "forms/BaseForms.h"
#include "ledger/EquiStatus.h"

#include <functional>
#include <memory>

class QModelIndex;
class QPushButton;
class TzqGridcx;

// "设备状态": the statuses in an editable grid, each row drawn in its own
// colour, saved all at once on OK; or, for picking, the statuses with a
// choice column.
class TEquiStatusEditFrm : public TADlgFrm
{
    Q_OBJECT

public:
    enum TMode { fmEdit, fmPick };
    // Editing: given the current row after a save; false keeps the window open.
    using TSavedCallback = std::function<bool(const TEquiStateData &)>;
    // Picking: given the chosen statuses; false keeps the window open.
    using TPickedCallback = std::function<bool(const REquiStatus &)>;

    TEquiStatusEditFrm(QWidget *parent, TMode mode);
    ~TEquiStatusEditFrm() override;

    TMode Mode() const { return m_mode; }
    TEquiStatusSet *Statuses() const { return m_set.get(); }
    // The TEquiStatusEditGrid when editing, a TGridcx when picking.
    TzqGridcx *Grid() const { return m_grid; }

    QPushButton *btnAdd1; // editing
    QPushButton *btnDelete1; // editing
    QPushButton *btnSetup1; // picking

    TSavedCallback OnSaved;
    TPickedCallback OnPicked;
    // Picking one status: a click in the choice column chooses only that row.
    bool SingleChoice = false;

    void btnAdd1Click();
    void btnDelete1Click();
    void btnSetup1Click();
    // A click on a cell of the grid; the choice column toggles the row.
    void GridCellClick(const QModelIndex &index);

protected:
    bool CloseQuery() override;

private:
    bool saveAll();
    void fitToGrid();

    TMode m_mode;
    std::unique_ptr<TEquiStatusSet> m_set;
    TzqGridcx *m_grid = nullptr;
};

// The editing mode, after the right "选项设置"; true when closed with OK.
bool EditStatuses(QWidget *parent = nullptr, TEquiStatusEditFrm::TSavedCallback callback = {});
// The picking mode with the given statuses chosen; on OK they are replaced by
// the chosen ones and the answer is true.
bool PickStatuses(QWidget *owner, REquiStatus &chosen, TEquiStatusEditFrm::TPickedCallback callback = {});
// Picks one status, starting from the given one: the chosen row, or the
// current row when none is chosen. True when closed with OK on a status.
bool PickStatus(QWidget *owner, TEquiStateData &status);
