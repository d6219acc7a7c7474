/*
 * Builds the equipment-status dialog, either editing statuses in a grid that draws each row in its
 * colour or picking them through a check column. In editing, OK starts disabled, posting or
 * deleting enables it, and CloseQuery saves every row before OnSaved is asked. In picking, the
 * window is sized to its columns and rows, the setup button opens the editing mode and reloads,
 * and SingleChoice limits the choice to one row. The form owns its TEquiStatusSet, and the grid is
 * deleted before it. EditStatuses, PickStatuses and PickStatus run the form modally and copy the
 * result out on OK.
 */
#include "EquiStatusFrm.h"

#include "EquiStatusEditGrid.h"
#include "ListSave.h"
#include "data/Errors.h"
#include "data/Prompter.h"
#include "data/ZqLib.h"
#include "forms/Command.h"
#include "forms/ExecModal.h"
#include "grids/DataSetModel.h"
#include "grids/Gridcx.h"
#include "proj/Operator.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QModelIndex>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

TEquiStatusEditFrm::TEquiStatusEditFrm(QWidget *parent, TMode mode)
    : TADlgFrm(parent)
    , m_mode(mode)
    , m_set(std::make_unique<TEquiStatusSet>())
{
    setObjectName(u"EquiStatusEditFrm"_s);
    auto *layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(AddListButtons(ClientArea, btnAdd1, btnDelete1, btnSetup1));

    m_set->Open();
    TDataSet *ds = m_set->DataSet();
    ds->First();
    if (mode == fmEdit) {
        setWindowTitle(u"设备状态"_s);
        Position = poDesigned;
        btnSetup1->hide();
        m_set->SetShowCheckBox(false);
        // The grid colours each row by ForceColorFld, the same field that btnAdd1Click fills.
        auto *grid = new TEquiStatusEditGrid(ClientArea, 132, ds);
        grid->SetColorField(m_set->ForceColorFld);
        m_grid = grid;
        OkBtn1->setEnabled(false);
        // AfterPost enables OK after any post; deletion enables it directly in btnDelete1Click.
        ds->AfterPost = [this](TDataSet &) { OkBtn1->setEnabled(true); };
        ConnectCommand(btnAdd1, &QPushButton::clicked, this, &TEquiStatusEditFrm::btnAdd1Click);
        ConnectCommand(btnDelete1, &QPushButton::clicked, this, &TEquiStatusEditFrm::btnDelete1Click);
        resize(480, 360);
    } else {
        setWindowTitle(u"选择"_s);
        btnAdd1->hide();
        btnDelete1->hide();
        m_set->SetShowCheckBox(true);
        m_grid = new TGridcx(ClientArea, 152, ds);
        ConnectCommand(btnSetup1, &QPushButton::clicked, this, &TEquiStatusEditFrm::btnSetup1Click);
        ConnectCommand(m_grid->View, &QAbstractItemView::clicked, this, &TEquiStatusEditFrm::GridCellClick);
        fitToGrid();
    }
    m_grid->setObjectName(u"Grid1"_s);
}

TEquiStatusEditFrm::~TEquiStatusEditFrm()
{
    // the grid goes before the set whose data set it shows
    delete m_grid;
    m_grid = nullptr;
    // The handler captures this and the set outlives this body, so it is cleared here.
    m_set->DataSet()->AfterPost = {};
}

void TEquiStatusEditFrm::fitToGrid()
{
    // The width is the row header, both frames and each visible column. Rows are clamped to 5..15,
    // so 3 statuses give room for 5 and 40 give 15. With a header of 24, a row of 30 and a frame
    // of 1, 8 statuses need 24+240+2=266, so the window is 376 high; 110 is added in both
    // directions.
    int width = m_grid->View->verticalHeader()->minimumWidth() + 2 * m_grid->View->frameWidth();
    for (int c = 0; c < m_grid->ColumnCount(); ++c)
        if (m_grid->ColumnVisible(c))
            width += m_grid->ColumnWidth(c);
    const int rows = std::clamp(m_set->RecordCount(), 5, 15);
    const int height = m_grid->View->horizontalHeader()->sizeHint().height()
        + rows * m_grid->View->verticalHeader()->defaultSectionSize() + 2 * m_grid->View->frameWidth();
    resize(width + 110, height + 110);
}

void TEquiStatusEditFrm::btnAdd1Click()
{
    TDataSet *ds = m_set->DataSet();
    ds->Append();
    m_set->IdFld->SetAsInteger(0);
    m_set->StatusFld->SetAsString(u"新状态"_s);
    m_set->IsGoodFld->SetAsBoolean(true);
    // A new status is good, black and named "新状态", and is posted at once, which enables OK.
    m_set->ForceColorFld->SetAsString(u"clBlack"_s);
    ds->Post();
    const int column = m_grid->ColumnOf(m_set->StatusFld);
    // RecNo is 1-based; ModelRow maps the data-set row to the view's row, and a negative result
    // leaves the focus alone.
    const int row = m_grid->Model->ModelRow(ds->RecNo() - 1);
    if (column >= 0 && row >= 0) {
        m_grid->View->setCurrentIndex(m_grid->Model->index(row, column));
        m_grid->View->setFocus();
    }
}

void TEquiStatusEditFrm::btnDelete1Click()
{
    TDataSet *ds = m_set->DataSet();
    if (!ds->Active() || ds->IsEmpty())
        return;
    ds->Delete();
    OkBtn1->setEnabled(true);
}

void TEquiStatusEditFrm::btnSetup1Click()
{
    if (!EditStatuses(this))
        return;
    // show what the editor saved; the choice stays with the rows still there
    const REquiStatus chosen = m_set->Checkeds();
    m_set->Open();
    m_set->DataSet()->First();
    m_set->SetCheckeds(chosen);
    fitToGrid();
}

void TEquiStatusEditFrm::GridCellClick(const QModelIndex &index)
{
    if (m_mode != fmPick || !index.isValid())
        return;
    TDataSet *ds = m_set->DataSet();
    // The view row is mapped to a data-set row, range-checked, and the 1-based cursor is moved to
    // it.
    const int row = m_grid->Model->DataSetRow(index.row());
    if (row < 0 || row >= ds->RecordCount())
        return;
    if (ds->RecNo() != row + 1)
        ds->SetRecNo(row + 1);
    if (m_grid->Model->Field(index.column()) != m_set->CheckBoxFld)
        return;
    const bool checked = m_set->RowChecked();
    // With SingleChoice, checking an unchecked row replaces the whole choice with it (A checked,
    // click B: only B), while clicking a checked row unchecks it, so the choice can end up empty.
    if (SingleChoice && !checked)
        m_set->SetCheckeds({ m_set->AsData() });
    else
        m_set->SetRowChecked(!checked);
}

bool TEquiStatusEditFrm::saveAll()
{
    // an open cell editor hands its text to the row first
    m_grid->View->setCurrentIndex(QModelIndex());
    // The pending edit is posted first, so the save sees it.
    m_set->FlushAndPost();
    return SaveListRows(
        *m_set, m_set->AllRows(), [](const auto &row) { return row.Name; },
        [](REquiStatus &rows) { return TEquiStatusSet::SaveAll(rows); },
        [this](const auto &r) { m_set->SetAsData(r); });
}

bool TEquiStatusEditFrm::CloseQuery()
{
    if (m_mode == fmEdit) {
        // A failed save keeps the window open without consulting OnSaved.
        if (!saveAll())
            return false;
        return OnSaved ? OnSaved(m_set->AsData()) : true;
    }
    return OnPicked ? OnPicked(m_set->Checkeds()) : true;
}

// ---------------------------------------------------------------------------

bool EditStatuses(QWidget *parent, TEquiStatusEditFrm::TSavedCallback callback)
{
    CurrentOperator->CheckRight(Rights::Options);
    // The form lives on the stack until ExecModal returns.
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
    // chosen is only replaced on OK.
    chosen = form.Statuses()->Checkeds();
    return true;
}

bool PickStatus(QWidget *owner, TEquiStateData &status)
{
    TEquiStatusEditFrm form(owner ? owner : ZqMainForm(), TEquiStatusEditFrm::fmPick);
    form.SingleChoice = true;
    TEquiStatusSet *set = form.Statuses();
    // A null Id means no starting status: nothing is checked and the cursor stays on the first
    // row.
    if (!status.Id.isNull()) {
        set->SetCheckeds({ status });
        // The cursor is moved to the given status, so it is also the fallback if the user unchecks
        // it.
        set->DataSet()->Locate(u"Id"_s, status.IdValue());
    }
    if (ExecModal(&form) != QDialog::Accepted)
        return false;
    const REquiStatus chosen = set->Checkeds();
    if (!chosen.isEmpty()) {
        status = chosen.front();
        return true;
    }
    // With nothing checked and no rows, the answer is false even on OK and status is left
    // unchanged.
    if (set->DataSet()->IsEmpty())
        return false;
    status = set->AsData();
    return true;
}
