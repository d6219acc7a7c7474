/*
 * Shows the fields of one TFieldSet in a grid with actions to add, change, delete and reorder
 * them. Init takes ownership of the set, opens it, titles the dialog after its table and builds
 * the grid over its data set. The actions stay disabled until a set is active. Adding and changing
 * go through TFieldEditFrm, whose save operation is the set's Save. Clicks in the check column
 * toggle a row's tick, and CheckedFields and SetCheckedFields pass straight through to the set;
 * both act as no-ops without one.
 */
#include "FieldMainFrm.h"

#include "FieldEditFrm.h"
#include "data/Prompter.h"
#include "fields/FieldSet.h"
#include "forms/Command.h"
#include "grids/DataSetModel.h"
#include "grids/ZqGridcx.h"

#include <QAction>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFieldMainFrm::TFieldMainFrm(QWidget *parent)
    : TADlgFrm(parent)
{
    setObjectName(u"FieldMainFrm"_s);
    setWindowTitle(u"字段列表"_s);
    OkBtn1->setObjectName(u"Button7"_s);
    OkBtn1->setText(u"确定"_s);
    CancelBtn1->setObjectName(u"Button6"_s);

    auto *layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(0, 0, 0, 0);
    ToolBar1 = new QToolBar(ClientArea);
    ToolBar1->setObjectName(u"ToolBar1"_s);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Creates a toolbar action with its caption and object name.
    auto action = [this](const QString &name, const QString &caption) {
        QAction *a = ToolBar1->addAction(caption);
        a->setObjectName(name);
        return a;
    };
    NewAction1 = action(u"NewAction1"_s, u"添加"_s);
    EditAction1 = action(u"EditAction1"_s, u"修改"_s);
    DeleteAction1 = action(u"DeleteAction1"_s, u"删除"_s);
    ToolBar1->addSeparator();
    UpAction1 = action(u"UpAction1"_s, u"上移"_s);
    DownAction1 = action(u"DownAction1"_s, u"下移"_s);
    layout->addWidget(ToolBar1);
    m_gridArea = new QWidget(ClientArea);
    layout->addWidget(m_gridArea, 1);
    resize(520, 400);

    ConnectCommand(NewAction1, &QAction::triggered, this, &TFieldMainFrm::newField);
    ConnectCommand(EditAction1, &QAction::triggered, this, &TFieldMainFrm::editField);
    ConnectCommand(DeleteAction1, &QAction::triggered, this, &TFieldMainFrm::deleteField);
    ConnectCommand(UpAction1, &QAction::triggered, this, [this] { moveField(-1); });
    ConnectCommand(DownAction1, &QAction::triggered, this, [this] { moveField(1); });
    // No set is attached yet, so every action starts disabled.
    updateActions();
}

TFieldMainFrm::~TFieldMainFrm()
{
    // the grid goes before the set it shows
    delete Grid1;
}

void TFieldMainFrm::Init(std::unique_ptr<TFieldSet> set)
{
    // Init may run again, so the old grid goes before the set it shows is replaced.
    delete Grid1;
    Grid1 = nullptr;
    m_set = std::move(set);
    // The set is opened before its table and data set are read below.
    m_set->Open();
    // the table as the user knows it, never its name in the database
    const RTable &table = m_set->Table();
    setWindowTitle(u"字段列表 - "_s + (table.Caption.isEmpty() ? table.Name : table.Caption));
    Grid1 = new TzqGridcx(m_gridArea, GridKey, m_set->DataSet());
    Grid1->setObjectName(u"Grid1"_s);
    ConnectCommand(Grid1->View, &QAbstractItemView::clicked, this, &TFieldMainFrm::cellClicked);
    updateActions();
}

RFields TFieldMainFrm::CheckedFields() const
{
    // Without a set the answer is an empty list.
    return m_set ? m_set->CheckedFields() : RFields();
}

void TFieldMainFrm::SetCheckedFields(const RFields &fields)
{
    if (m_set)
        m_set->SetCheckedFields(fields);
}

void TFieldMainFrm::updateActions()
{
    const bool open = m_set && m_set->Active();
    for (QAction *a : { NewAction1, EditAction1, DeleteAction1, UpAction1, DownAction1 })
        a->setEnabled(open);
}

void TFieldMainFrm::cellClicked(const QModelIndex &index)
{
    if (!m_set || !index.isValid())
        return;
    TDataSet *ds = m_set->DataSet();
    // The view row is mapped to a data set row, and a negative result means there is none.
    const int row = Grid1->Model->DataSetRow(index.row());
    if (row < 0)
        return;
    // Record numbers start at 1. For example, data set row 0 is record 1.
    ds->SetRecNo(row + 1);
    // Only a click in the check column toggles the tick; any other click just moves to the record.
    if (Grid1->Model->Field(index.column()) == m_set->CheckBoxFld())
        m_set->SetRowChecked(!m_set->RowChecked());
    // the tick column is recalculated from the stored rows
    m_set->RefreshAt(m_set->IdFld());
}

void TFieldMainFrm::editInDialog(RField field)
{
    TFieldSet *set = m_set.get();
    TFieldEditFrm dialog(this);
    // The set is captured as a raw pointer; the dialog lives only within this call, so the set
    // outlives it.
    dialog.EditField(field, [set](RField &f) { return set->Save(f); });
}

void TFieldMainFrm::newField()
{
    RField field;
    // Id 0 marks a new field, which lets the edit dialog offer a choice of type.
    field.Id = 0;
    field.IsSystem = false;
    field.IsPhysic = true;
    field.IsVisible = true;
    editInDialog(field);
}

void TFieldMainFrm::editField()
{
    // An empty list has no current record to edit.
    if (!m_set || m_set->DataSet()->IsEmpty())
        return;
    editInDialog(m_set->AsData());
}

void TFieldMainFrm::deleteField()
{
    if (!m_set || m_set->DataSet()->IsEmpty())
        return;
    if (!GPrompter().OkCancel(Prompter::Icon::Warning, u"\r\n确定要删除该字段吗? 相关数据也会被删除!\t"_s))
        return;
    // Deletes the field at the current record.
    m_set->Delete(m_set->AsData());
}

void TFieldMainFrm::moveField(int step)
{
    if (!m_set || m_set->DataSet()->IsEmpty())
        return;
    const RField field = m_set->AsData();
    // A negative step moves the field up; any other step moves it down.
    if (step < 0)
        m_set->MoveUp(field);
    else
        m_set->MoveDown(field);
    m_set->RefreshAt(m_set->IdFld());
}
