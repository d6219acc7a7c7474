/*
 * A base dialog over a TChoiceSet, in two modes. In editing mode the rows can be added and
 * deleted, and OK starts disabled; any post or delete enables it. In picking mode, a click in the
 * choice column toggles rows, and 设置 opens the editor and then reloads. Descendants build the grid
 * and pass it to SetGrid. CloseQuery either picks or saves through SaveRows, which goes through
 * namesFilled, trySave and writeBackRows to save and then copy the saved values back.
 */
#include "ListEditFrm.h"

#include "data/ControlsGuard.h"
#include "data/Errors.h"
#include "data/Prompter.h"
#include "data/ZqLib.h"
#include "forms/Command.h"
#include "forms/StaleSave.h"
#include "grids/DataSetModel.h"
#include "grids/ZqGridcx.h"

#include <QHBoxLayout>
#include <QModelIndex>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// The set is owned here. It is opened with its first row current before the descendant builds its
// grid.
TListEditFrm::TListEditFrm(QWidget *parent, TMode mode, std::unique_ptr<TChoiceSet> set)
    : TADlgFrm(parent)
    , m_mode(mode)
    , m_set(std::move(set))
{
    auto *layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *buttons = new QHBoxLayout();
    const auto button = [this, buttons](QPushButton *&b, const QString &name, const QString &text) {
        b = new QPushButton(text, ClientArea);
        b->setObjectName(name);
        buttons->addWidget(b);
    };
    button(btnAdd1, u"btnAdd1"_s, u"添加"_s);
    button(btnDelete1, u"btnDelete1"_s, u"删除"_s);
    button(btnSetup1, u"btnSetup1"_s, u"设置"_s);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    m_set->Open();
    TDataSet *ds = m_set->DataSet();
    ds->First();
    if (mode == fmEdit) {
        btnSetup1->hide();
        m_set->SetShowCheckBox(false);
        OkBtn1->setEnabled(false);
        // The handler captures this, so the destructor clears it.
        ds->AfterPost = [this](TDataSet &) { OkBtn1->setEnabled(true); };
        ConnectCommand(btnAdd1, &QPushButton::clicked, this, &TListEditFrm::btnAdd1Click);
        ConnectCommand(btnDelete1, &QPushButton::clicked, this, &TListEditFrm::btnDelete1Click);
    } else {
        btnAdd1->hide();
        btnDelete1->hide();
        m_set->SetShowCheckBox(true);
        ConnectCommand(btnSetup1, &QPushButton::clicked, this, &TListEditFrm::btnSetup1Click);
    }
}

TListEditFrm::~TListEditFrm()
{
    // the grid goes before the set whose data set it shows
    delete m_grid;
    m_grid = nullptr;
    m_set->DataSet()->AfterPost = {};
}

// Must be called before any button, click or CloseQuery reaches m_grid. Only picking mode listens
// to cell clicks.
void TListEditFrm::SetGrid(TzqGridcx *grid)
{
    m_grid = grid;
    m_grid->setObjectName(u"Grid1"_s);
    if (m_mode == fmPick)
        ConnectCommand(m_grid->View, &QAbstractItemView::clicked, this, &TListEditFrm::GridCellClick);
}

void TListEditFrm::btnAdd1Click()
{
    TDataSet *ds = m_set->DataSet();
    ds->Append();
    m_set->IdFld->SetAsInteger(0);
    FillNewRow();
    ds->Post();
    const int column = m_grid->ColumnOf(NameField());
    // RecNo is 1-based; for example, RecNo 5 is data set row 4, which is then mapped to its row in
    // the model. A row or column below 0 leaves the focus where it was.
    const int row = m_grid->Model->ModelRow(ds->RecNo() - 1);
    if (column >= 0 && row >= 0) {
        m_grid->View->setCurrentIndex(m_grid->Model->index(row, column));
        m_grid->View->setFocus();
    }
}

void TListEditFrm::btnDelete1Click()
{
    TDataSet *ds = m_set->DataSet();
    // Nothing happens on a closed or empty set. A delete is marked as a change here by enabling
    // OK.
    if (!ds->Active() || ds->IsEmpty())
        return;
    ds->Delete();
    OkBtn1->setEnabled(true);
}

void TListEditFrm::btnSetup1Click()
{
    if (!EditRows())
        return;
    // show what the editor saved; the choice stays with the rows still there
    const QList<int> chosen = m_set->CheckedIds();
    m_set->Open();
    m_set->DataSet()->First();
    m_set->SetCheckedIds(chosen);
    RowsReloaded();
}

// Any click makes the clicked row current (RecNo = row + 1), but only the choice column changes
// the choice. With SingleChoice, clicking an unchecked row makes it the only one chosen (none when
// its Id is null), while clicking a checked row unchecks it.
void TListEditFrm::GridCellClick(const QModelIndex &index)
{
    if (m_mode != fmPick || !index.isValid())
        return;
    TDataSet *ds = m_set->DataSet();
    const int row = m_grid->Model->DataSetRow(index.row());
    if (row < 0 || row >= ds->RecordCount())
        return;
    if (ds->RecNo() != row + 1)
        ds->SetRecNo(row + 1);
    if (m_grid->Model->Field(index.column()) != m_set->CheckBoxFld)
        return;
    const bool checked = m_set->RowChecked();
    if (SingleChoice && !checked) {
        const QVariant id = m_set->IdFld->Value();
        m_set->SetCheckedIds(id.isNull() ? QList<int>() : QList<int> { id.toInt() });
    } else {
        m_set->SetRowChecked(!checked);
    }
}

bool TListEditFrm::CloseQuery()
{
    if (m_mode != fmEdit)
        return PickRows();
    // an open cell editor hands its text to the row first
    m_grid->View->setCurrentIndex(QModelIndex());
    // The pending row is posted before the save, so the save sees it.
    m_set->FlushAndPost();
    return SaveRows();
}

// Names are trimmed, so a name of only spaces counts as empty. The first such row is made current
// and reported.
bool TListEditFrm::namesFilled()
{
    TDataSet *ds = m_set->DataSet();
    const int column = NameField()->Index();
    for (int i = 0; i < ds->RecordCount(); ++i) {
        if (ds->CellValue(i, column).toString().trimmed().isEmpty()) {
            ShowInfo(u"名称不能为空,请输入名称."_s);
            ds->SetRecNo(i + 1);
            return false;
        }
    }
    return true;
}

// There are three outcomes. It is saved; refused, when SaveOrReload never ran save because the
// list had changed elsewhere, in which case reloadRows may run; or failed. A failure is save
// returning false or throwing EZqError; the error text is shown only in the second case.
bool TListEditFrm::trySave(const std::function<bool()> &save)
{
    QString error;
    bool saved = false;
    bool refused = true; // stays so when the list had changed elsewhere
    try {
        saved = SaveOrReload(
            [&] {
                const bool ok = save();
                refused = false;
                return ok;
            },
            [this] { reloadRows(); });
    } catch (const EZqError &e) {
        refused = false;
        error = e.Message();
    }
    if (saved)
        return true;
    if (refused)
        return false; // the user was told, and asked whether to read the list again
    QString text = u"\r\n数据保存失败"_s;
    if (!error.isEmpty())
        text += u"\r\n\r\n"_s + error;
    GPrompter().Message(Prompter::Icon::Error, text);
    return false;
}

// The edits are dropped, so OK is disabled again until the next change.
void TListEditFrm::reloadRows()
{
    m_set->Open();
    m_set->DataSet()->First();
    OkBtn1->setEnabled(false);
    RowsReloaded();
}

// Row i of the data set receives element i of the saved rows, up to the smaller of count and
// RecordCount. The row that was current is restored afterwards.
void TListEditFrm::writeBackRows(int count, const std::function<void(int row)> &write)
{
    TDataSet *ds = m_set->DataSet();
    const int current = ds->RecNo();
    TControlsGuard quiet(*ds);
    for (int i = 0; i < count && i < ds->RecordCount(); ++i) {
        ds->SetRecNo(i + 1);
        write(i);
    }
    if (current > 0)
        ds->SetRecNo(current);
}
