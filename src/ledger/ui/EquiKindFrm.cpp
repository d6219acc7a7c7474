/*
 * Builds the equipment-mark dialog in one of two modes: editing, where an editable grid appends
 * and deletes rows and OK saves every row through SaveListRows, or picking, where a check column
 * holds the choice and a setup button opens the editing mode modally and then reloads. The form
 * owns its TEquikindSet, and the grid shows that set's data set. CloseQuery decides whether the
 * window may close: in editing only when the save succeeds, in picking when OnPicked is absent or
 * returns true. EditKinds and PickKinds run the form through ExecModal.
 */
#include "EquiKindFrm.h"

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
#include <QModelIndex>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TEquikindEditFrm::TEquikindEditFrm(QWidget *parent, TMode mode)
    : TADlgFrm(parent)
    , m_mode(mode)
    , m_set(std::make_unique<TEquikindSet>())
{
    setObjectName(u"EquikindEditFrm"_s);
    auto *layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(AddListButtons(ClientArea, btnAdd1, btnDelete1, btnSetup1));

    // The set is opened and put on its first row before either grid is given its data set.
    m_set->Open();
    TDataSet *ds = m_set->DataSet();
    ds->First();
    if (mode == fmEdit) {
        setWindowTitle(u"设备标识"_s);
        btnSetup1->hide();
        m_set->SetShowCheckBox(false);
        m_grid = new TEditGrid(ClientArea, 188, ds);
        // OK starts disabled; the first posted row, including one appended by btnAdd1Click,
        // enables it through AfterPost.
        OkBtn1->setEnabled(false);
        ds->AfterPost = [this](TDataSet &) { OkBtn1->setEnabled(true); };
        ConnectCommand(btnAdd1, &QPushButton::clicked, this, &TEquikindEditFrm::btnAdd1Click);
        ConnectCommand(btnDelete1, &QPushButton::clicked, this, &TEquikindEditFrm::btnDelete1Click);
    } else {
        setWindowTitle(u"选择"_s);
        btnAdd1->hide();
        btnDelete1->hide();
        m_set->SetShowCheckBox(true);
        m_grid = new TGridcx(ClientArea, 199, ds);
        ConnectCommand(btnSetup1, &QPushButton::clicked, this, &TEquikindEditFrm::btnSetup1Click);
        ConnectCommand(m_grid->View, &QAbstractItemView::clicked, this, &TEquikindEditFrm::GridCellClick);
    }
    m_grid->setObjectName(u"Grid1"_s);
    resize(420, 360);
}

TEquikindEditFrm::~TEquikindEditFrm()
{
    // the grid goes before the set whose data set it shows
    delete m_grid;
    m_grid = nullptr;
    // The handler captures this, and m_set is destroyed only after this body, so clearing it keeps
    // the data set from calling into a form that is going away.
    m_set->DataSet()->AfterPost = {};
}

void TEquikindEditFrm::btnAdd1Click()
{
    TDataSet *ds = m_set->DataSet();
    ds->Append();
    // The new row is posted at once with Id 0 and a default name, which also fires AfterPost and
    // enables OK.
    m_set->IdFld->SetAsInteger(0);
    m_set->KindNameFld->SetAsString(u"新标识"_s);
    m_set->KindNoteFld->SetAsString(QString());
    ds->Post();
    const int column = m_grid->ColumnOf(m_set->KindNameFld);
    // RecNo is 1-based, so the appended record at RecNo 5 is data-set row 4; ModelRow turns that
    // into the view's row, and a negative row or column leaves the focus where it was.
    const int row = m_grid->Model->ModelRow(ds->RecNo() - 1);
    if (column >= 0 && row >= 0) {
        m_grid->View->setCurrentIndex(m_grid->Model->index(row, column));
        m_grid->View->setFocus();
    }
}

void TEquikindEditFrm::btnDelete1Click()
{
    TDataSet *ds = m_set->DataSet();
    if (!ds->Active() || ds->IsEmpty())
        return;
    ds->Delete();
    // OK is enabled here directly, because the handler set in the constructor is tied to posting.
    OkBtn1->setEnabled(true);
}

void TEquikindEditFrm::btnSetup1Click()
{
    if (!EditKinds(this))
        return;
    // show what the editor saved; the choice stays with the rows still there
    QList<int> chosen;
    for (const TEquikindData &k : m_set->Checkeds())
        chosen << k.Id;
    m_set->Open();
    m_set->UncheckAll();
    TDataSet *ds = m_set->DataSet();
    for (int i = 0; i < ds->RecordCount(); ++i) {
        // SetRecNo is 1-based, hence i + 1.
        ds->SetRecNo(i + 1);
        if (chosen.contains(m_set->IdFld->AsInteger()))
            m_set->SetRowChecked(true);
    }
    ds->First();
}

void TEquikindEditFrm::GridCellClick(const QModelIndex &index)
{
    if (m_mode != fmPick || !index.isValid())
        return;
    TDataSet *ds = m_set->DataSet();
    // The view row is mapped back to a data-set row and range-checked before the cursor moves to
    // it.
    const int row = m_grid->Model->DataSetRow(index.row());
    if (row < 0 || row >= ds->RecordCount())
        return;
    if (ds->RecNo() != row + 1)
        ds->SetRecNo(row + 1);
    // Only a click in the check column toggles the choice; a click elsewhere only moves the
    // current row.
    if (m_grid->Model->Field(index.column()) == m_set->CheckBoxFld)
        m_set->SetRowChecked(!m_set->RowChecked());
}

bool TEquikindEditFrm::saveAll()
{
    // an open cell editor hands its text to the row first
    m_grid->View->setCurrentIndex(QModelIndex());
    // FlushAndPost commits any pending edit, so the saved rows include it.
    m_set->FlushAndPost();
    // The helper receives the rows, a way to read a row's name, the bulk save and a callback that
    // writes a row back with SetData; its result decides whether the window closes.
    return SaveListRows(
        *m_set, m_set->AllRows(), [](const auto &row) { return row.KindName; },
        [](TEquikindDatas &rows) { return TEquikindSet::SaveAll(rows); }, [this](const auto &r) { m_set->SetData(r); });
}

bool TEquikindEditFrm::CloseQuery()
{
    if (m_mode == fmEdit)
        return saveAll();
    return OnPicked ? OnPicked(m_set->Checkeds()) : true;
}

// ---------------------------------------------------------------------------

bool EditKinds(QWidget *parent)
{
    CurrentOperator->CheckRight(Rights::Options);
    // The form lives on the stack and is destroyed when ExecModal has returned.
    TEquikindEditFrm form(parent ? parent : ZqMainForm(), TEquikindEditFrm::fmEdit);
    return ExecModal(&form) == QDialog::Accepted;
}

bool PickKinds(QWidget *owner, QStringList &names, TEquikindEditFrm::TPickedCallback callback)
{
    TEquikindEditFrm form(owner ? owner : ZqMainForm(), TEquikindEditFrm::fmPick);
    form.Kinds()->CheckByNames(names);
    form.OnPicked = std::move(callback);
    // names is only overwritten on OK; a cancel leaves the caller's list as it was.
    if (ExecModal(&form) != QDialog::Accepted)
        return false;
    names.clear();
    for (const TEquikindData &k : form.Kinds()->Checkeds())
        names << k.KindName;
    return true;
}
