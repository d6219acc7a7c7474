#include "EquiStatusFrm.h"

#include "EquiStatusEditGrid.h"
#include "forms/ExecModal.h"
#include "grids/Gridcx.h"
#include "proj/Operator.h"

#include <QHeaderView>
#include <QTableView>
#include <algorithm>

using namespace Qt::StringLiterals;

TEquiStatusEditFrm::TEquiStatusEditFrm(QWidget *parent, TMode mode)
    : TListEditFrm(parent, mode, std::make_unique<TEquiStatusSet>())
{
    setObjectName(u"EquiStatusEditFrm"_s);
    TDataSet *ds = Statuses()->DataSet();
    if (mode == fmEdit) {
        setWindowTitle(u"设备状态"_s);
        Position = poDesigned;
        auto *grid = new TEquiStatusEditGrid(ClientArea, 132, ds);
        grid->SetColorField(Statuses()->ForceColorFld);
        SetGrid(grid);
        resize(480, 360);
    } else {
        setWindowTitle(u"选择"_s);
        SetGrid(new TGridcx(ClientArea, 152, ds));
        fitToGrid();
    }
}

void TEquiStatusEditFrm::fitToGrid()
{
    TzqGridcx *g = Grid();
    int width = g->View->verticalHeader()->minimumWidth() + 2 * g->View->frameWidth();
    for (int c = 0; c < g->ColumnCount(); ++c)
        if (g->ColumnVisible(c))
            width += g->ColumnWidth(c);
    const int rows = std::clamp(Statuses()->RecordCount(), 5, 15);
    const int height = g->View->horizontalHeader()->sizeHint().height()
        + rows * g->View->verticalHeader()->defaultSectionSize() + 2 * g->View->frameWidth();
    resize(width + 110, height + 110);
}

void TEquiStatusEditFrm::FillNewRow()
{
    Statuses()->StatusFld->SetAsString(u"新状态"_s);
    Statuses()->IsGoodFld->SetAsBoolean(true);
    Statuses()->ForceColorFld->SetAsString(u"clBlack"_s);
}

bool TEquiStatusEditFrm::EditRows()
{
    return EditStatuses(this);
}

bool TEquiStatusEditFrm::SaveRows()
{
    if (!SaveListRows(Statuses(), &TEquiStatusSet::SaveAll, &TEquiStatusSet::SetAsData))
        return false;
    return OnSaved ? OnSaved(Statuses()->AsData()) : true;
}

bool TEquiStatusEditFrm::PickRows()
{
    return OnPicked ? OnPicked(Statuses()->Checkeds()) : true;
}

// ---------------------------------------------------------------------------

bool EditStatuses(QWidget *parent, TEquiStatusEditFrm::TSavedCallback callback)
{
    CurrentOperator->CheckRight(Rights::Options);
    TEquiStatusEditFrm form(parent ? parent : ZqMainForm(), TEquiStatusEditFrm::fmEdit);
    form.OnSaved = std::move(callback);
    return ExecModal(&form) == QDialog::Accepted;
}

bool PickStatuses(QWidget *owner, REquiStatus &chosen, TEquiStatusEditFrm::TPickedCallback callback)
{
    TEquiStatusEditFrm form(owner ? owner : ZqMainForm(), TEquiStatusEditFrm::fmPick);
    form.Statuses()->SetCheckeds(chosen);
    form.OnPicked = std::move(callback);
    if (ExecModal(&form) != QDialog::Accepted)
        return false;
    chosen = form.Statuses()->Checkeds();
    return true;
}

bool PickStatus(QWidget *owner, TEquiStateData &status)
{
    TEquiStatusEditFrm form(owner ? owner : ZqMainForm(), TEquiStatusEditFrm::fmPick);
    form.SingleChoice = true;
    TEquiStatusSet *set = form.Statuses();
    if (!status.Id.isNull()) {
        set->SetCheckeds({ status });
        set->DataSet()->Locate(u"Id"_s, status.IdValue());
    }
    if (ExecModal(&form) != QDialog::Accepted)
        return false;
    const REquiStatus chosen = set->Checkeds();
    if (!chosen.isEmpty()) {
        status = chosen.front();
        return true;
    }
    if (set->DataSet()->IsEmpty())
        return false;
    status = set->AsData();
    return true;
}
