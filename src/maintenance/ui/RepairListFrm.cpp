/*
 * Shows the repair order list over its own TRepairSet, with a toolbar, a filter panel and a grid
 * bound to the set's data set. FindAction copies the filter boxes into the set's Where fields and
 * reopens it, while ResetAction only clears the boxes. Rows the user hides are kept in m_hidden
 * and removed again after each Reload, which runs when the change notifier reports a repair
 * change; a new query forgets them. Opening a row starts an editor that steps through this same
 * set, with the window as the set's owner. ShowRepairList keeps a single window.
 */
#include "RepairListFrm.h"

#include "RepairEditFrm.h"
#include "RepairStatFrm.h"
#include "data/ZqLib.h"
#include "forms/Command.h"
#include "grids/Gridcx.h"
#include "grids/ZqComboBox.h"
#include "grids/ZqDateTimePicker.h"
#include "grids/ZqEdit.h"
#include "grids/ZqPopupMenu.h"
#include "ledger/ui/AssetEditFrm.h"
#include "ledger/ui/AssetPickFrm.h"
#include "ledger/ui/FilterPanel.h"
#include "proj/PickListSet.h"
#include "proj/ui/ProjRep.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TRepairListFrm::TRepairListFrm(QWidget *parent)
    : TListFrm(parent)
    , m_set(std::make_unique<TRepairSet>())
{
    setObjectName(u"RepairListFrm"_s);
    setWindowTitle(u"设备维修台账"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    // NewListViewMenu fills ToolBarAction1 and FindPanelAction1, whose toggles later show and hide
    // the toolbar and the filter panel.
    MenuBar1 = NewListViewMenu(this, ToolBarAction1, FindPanelAction1);
    layout->setMenuBar(MenuBar1);

    ToolBar1 = NewToolBar(this);
    const auto action = [this](const QString &name, const QString &text, QStyle::StandardPixmap icon) {
        return NewToolAction(ToolBar1, name, text, icon);
    };
    EditAction1 = action(u"EditAction1"_s, u"打开"_s, QStyle::SP_DialogOpenButton);
    PrintAction1 = action(u"PrintAction1"_s, u"打印"_s, QStyle::SP_DriveFDIcon);
    StatAction1 = action(u"StatAction1"_s, u"统计"_s, QStyle::SP_FileDialogContentsView);
    ToolBar1->addSeparator();
    CloseAction1 = action(u"CloseAction1"_s, u"返回"_s, QStyle::SP_DialogCloseButton);
    layout->addWidget(ToolBar1);

    // buildFilter must run before FindPanel1 is added and before btnFind1 and btnReset1 are
    // connected below.
    buildFilter();
    layout->addWidget(FindPanel1);

    auto *gridPanel = new QWidget(this);
    Grid1 = new TGrid(gridPanel, GridKey, m_set->DataSet());
    Grid1->setObjectName(u"Grid1"_s);
    Grid1->SetFinishField(m_set->FinishDateFld);
    layout->addWidget(gridPanel, 1);

    RowHideAction1 = new QAction(u"隐藏"_s, this);
    RowHideAction1->setObjectName(u"RowHideAction1"_s);
    DeleAction1 = new QAction(u"删除"_s, this);
    DeleAction1->setObjectName(u"DeleAction1"_s);
    DeleAction1->setEnabled(false);
    // The hide action and a separator go in at position 0, while Edit and Delete are appended at
    // the end.
    Grid1->PopupMenuZq->AddSeparator(0);
    Grid1->PopupMenuZq->AddAction(RowHideAction1, 0);
    Grid1->PopupMenuZq->AddSeparator();
    Grid1->PopupMenuZq->AddAction(EditAction1);
    Grid1->PopupMenuZq->AddSeparator();
    Grid1->PopupMenuZq->AddAction(DeleAction1);

    connect(ToolBarAction1, &QAction::toggled, ToolBar1, &QWidget::setVisible);
    connect(FindPanelAction1, &QAction::toggled, FindPanel1, &QWidget::setVisible);
    connect(CloseAction1, &QAction::triggered, this, &QWidget::close);
    ConnectCommand(StatAction1, &QAction::triggered, this, [] { ShowRepairStat(); });
    ConnectCommand(RowHideAction1, &QAction::triggered, this, &TRepairListFrm::HideRowAction);
    ConnectCommand(EditAction1, &QAction::triggered, this, &TRepairListFrm::EditAction);
    ConnectCommand(PrintAction1, &QAction::triggered, this, &TRepairListFrm::PrintAction);
    // A double-click opens the current row, exactly as the Edit action does.
    ConnectCommand(Grid1, &TzqGridcx::dblClicked, this, &TRepairListFrm::EditAction);
    connect(TChangeNotifier::Instance(), &TChangeNotifier::changed, this, [this](TChangeKind kind) {
        // Only repair changes trigger a reload, and it runs through RunReaction.
        if (kind == TChangeKind::Repair)
            RunReaction(this, [this] { Reload(); });
    });
    // printing needs an open list
    connect(m_set->DataSet(), &TDataSet::dataSetChanged, this, [this] { PrintAction1->setEnabled(m_set->Active()); });
    // Printing stays disabled until the data set first reports a change.
    PrintAction1->setEnabled(false);
    ConnectCommand(btnFind1, &QPushButton::clicked, this, &TRepairListFrm::FindAction);
    ConnectCommand(btnReset1, &QPushButton::clicked, this, &TRepairListFrm::ResetAction);

    // every order of every kind at first
    ResetAction();
    // Where is cleared directly, rather than through FindAction, so the first open carries no
    // conditions while the boxes stay empty.
    m_set->Where->Clear();
    m_set->Open();
}

TRepairListFrm::~TRepairListFrm() = default;

void TRepairListFrm::buildFilter()
{
    FindPanel1 = new QWidget(this);
    FindPanel1->setObjectName(u"FindPanel1"_s);
    TFilterLayout filter(FindPanel1, u"查询"_s, btnFind1, btnReset1);
    const auto add
        = [&filter](const QString &label, QWidget *box, int row, int column) { filter.Add(label, box, row, column); };

    edtRepairSource1 = new QComboBox(FindPanel1);
    edtRepairSource1->setObjectName(u"edtRepairSource1"_s);
    // FindAction uses the item index as the source kind, so the order of SourceKindNames must
    // match the kind values.
    edtRepairSource1->addItems(TRepairSet::SourceKindNames());
    edtAssetCode1 = new TzqEdit(FindPanel1);
    edtAssetCode1->setObjectName(u"edtAssetCode1"_s);
    btnAssetCode1 = new QPushButton(u"..."_s, FindPanel1);
    btnAssetCode1->setObjectName(u"btnAssetCode1"_s);
    btnAssetCode1->setFixedWidth(28);
    edtRepairDate1 = NewFilterDateBox(FindPanel1, u"edtRepairDate1"_s);
    edtRepairDate2 = NewFilterDateBox(FindPanel1, u"edtRepairDate2"_s);
    edtFinishDate1 = NewFilterDateBox(FindPanel1, u"edtFinishDate1"_s);
    edtFinishDate2 = NewFilterDateBox(FindPanel1, u"edtFinishDate2"_s);
    edtIsFinish1 = new QComboBox(FindPanel1);
    edtIsFinish1->setObjectName(u"edtIsFinish1"_s);
    // The chosen item's text, not its index, goes into IsFinishFld.
    edtIsFinish1->addItems({ u"已完成"_s, u"未完成"_s, u"全  部"_s });
    edtRepairHandman1 = NewPickListBox(FindPanel1, u"edtRepairHandman1"_s, PickListSlot::Employee);
    // The department is never typed: it is read-only and filled through PickDeptAction.
    edtAssetUseDept1 = new TzqRecEdit(FindPanel1);
    edtAssetUseDept1->setObjectName(u"edtAssetUseDept1"_s);
    edtAssetUseDept1->setReadOnly(true);
    btnAssetUseDept1 = new QPushButton(u"..."_s, FindPanel1);
    btnAssetUseDept1->setObjectName(u"btnAssetUseDept1"_s);
    btnAssetUseDept1->setFixedWidth(28);
    edtRepairRemark1 = new TzqEdit(FindPanel1);
    edtRepairRemark1->setObjectName(u"edtRepairRemark1"_s);
    edtRepairSanctionman1 = NewPickListBox(FindPanel1, u"edtRepairSanctionman1"_s, PickListSlot::Employee);
    edtRepairFactory1 = NewPickListBox(FindPanel1, u"edtRepairFactory1"_s, PickListSlot::RepairVendor);

    add(u"维修类别"_s, edtRepairSource1, 0, 0);
    add(u"设备编号"_s, WithButton(FindPanel1, edtAssetCode1, btnAssetCode1), 0, 2);
    add(u"使用部门"_s, WithButton(FindPanel1, edtAssetUseDept1, btnAssetUseDept1), 0, 4);
    add(u"维修日期"_s, edtRepairDate1, 1, 0);
    add(u"至"_s, edtRepairDate2, 1, 2);
    add(u"维修状态"_s, edtIsFinish1, 1, 4);
    add(u"完工日期"_s, edtFinishDate1, 2, 0);
    add(u"至"_s, edtFinishDate2, 2, 2);
    add(u"关键描述"_s, edtRepairRemark1, 2, 4);
    add(u"报修人"_s, edtRepairHandman1, 3, 0);
    add(u"批准人"_s, edtRepairSanctionman1, 3, 2);
    add(u"维修厂商"_s, edtRepairFactory1, 3, 4);

    ConnectCommand(btnAssetCode1, &QPushButton::clicked, this, [this] {
        TAssetData asset;
        // The code box changes only when an asset is actually chosen.
        if (ChooseAsset(asset, this))
            edtAssetCode1->setText(asset.Code);
    });
    ConnectCommand(btnAssetUseDept1, &QPushButton::clicked, this, [this] { edtAssetUseDept1->PickDeptAction(); });
    // Enter finds and Escape resets while the focus is in the panel
    new TFilterPanelKeys(
        FindPanel1, [this] { FindAction(); }, [this] { ResetAction(); });
}

void TRepairListFrm::ResetAction()
{
    // An index of -1 means no source-kind condition in FindAction.
    edtRepairSource1->setCurrentIndex(-1);
    edtAssetCode1->clear();
    for (TzqDateTimePicker *p : { edtRepairDate1, edtRepairDate2, edtFinishDate1, edtFinishDate2 })
        p->SetAsDate(QVariant());
    edtIsFinish1->setCurrentIndex(-1);
    for (TzqComboBox *c : { edtRepairHandman1, edtRepairSanctionman1, edtRepairFactory1 }) {
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
    edtAssetUseDept1->ClearRecord();
    edtRepairRemark1->clear();
}

void TRepairListFrm::FindAction()
{
    TRepairWhere *w = m_set->Where;
    w->Clear();
    if (edtRepairSource1->currentIndex() >= 0)
        w->SourceKindFld->SetAsInteger(edtRepairSource1->currentIndex());
    w->AssetCodeFld->SetAsString(edtAssetCode1->text());
    const auto date = [](TField *f, const TzqDateTimePicker *p) {
        const QVariant d = p->AsDate();
        if (!d.isNull())
            f->SetAsDateTime(QDateTime(d.toDate(), QTime(0, 0)));
    };
    date(w->RepairDate1Fld, edtRepairDate1);
    date(w->RepairDate2Fld, edtRepairDate2);
    date(w->FinishDate1Fld, edtFinishDate1);
    date(w->FinishDate2Fld, edtFinishDate2);
    // With no selection, IsFinishFld stays unset, so orders in every state match.
    if (edtIsFinish1->currentIndex() >= 0)
        w->IsFinishFld->SetAsString(edtIsFinish1->currentText());
    w->HandmanFld->SetAsString(edtRepairHandman1->currentText());
    // the department with its sub-departments
    if (const TDeptData *d = edtAssetUseDept1->Dept())
        w->AssetUseDeptCodeFld->SetAsString(d->Code);
    w->KeywordFld->SetAsString(edtRepairRemark1->text());
    w->CheckmanFld->SetAsString(edtRepairSanctionman1->currentText());
    w->RepairFactoryFld->SetAsString(edtRepairFactory1->currentText());
    // a new query shows the rows hidden before again
    m_hidden.clear();
    m_set->Open();
}

void TRepairListFrm::HideRowAction()
{
    TDataSet *ds = m_set->DataSet();
    // Delete drops the current row from the set's data set, and its key goes into m_hidden so
    // Reload can drop the row again.
    if (ds->Active() && !ds->IsEmpty()) {
        m_hidden.insert(m_set->IdFld->AsInteger());
        ds->Delete();
    }
}

void TRepairListFrm::EditAction()
{
    // Nothing happens when the list is closed or empty.
    if (!m_set->Active() || m_set->DataSet()->IsEmpty())
        return;
    // Passing this as owner means the editor stops following m_set once this window is destroyed.
    OpenRepair(m_set->IdFld->AsInteger(), m_set.get(), this);
}

void TRepairListFrm::PrintAction()
{
    // CheckDataSet gates printing on the grid's data set.
    if (!Grid1->CheckDataSet())
        return;
    // The printed report gets both the listed rows and the Where data set holding the filter
    // values.
    TProjRep::PrintDialog(this, { m_set->DataSet(), m_set->Where->DataSet() }, PrintGroups(TChangeKind::Repair).List);
}

void TRepairListFrm::Reload()
{
    // A closed list is not refreshed.
    if (!m_set->Active())
        return;
    m_set->RefreshAt(m_set->IdFld);
    // the rows hidden stay hidden until the next query
    if (m_hidden.isEmpty())
        return;
    TDataSet *ds = m_set->DataSet();
    // The current key is remembered before the deletions, because Delete moves the cursor.
    const QVariant current = ds->IsEmpty() ? QVariant() : QVariant(m_set->IdFld->AsInteger());
    for (const int id : std::as_const(m_hidden))
        if (ds->Locate(m_set->IdFld->FieldName(), id))
            ds->Delete();
    // For example, if the current row was itself hidden, was gone, or there was none, the cursor
    // falls back to the first row.
    if (current.isNull() || m_hidden.contains(current.toInt()) || !ds->Locate(m_set->IdFld->FieldName(), current))
        ds->First();
}

TRepairListFrm *ShowRepairList()
{
    // The QPointer becomes null once the window is destroyed, so the next call builds a new one;
    // otherwise the same window is raised.
    static QPointer<TRepairListFrm> list;
    if (!list)
        list = new TRepairListFrm(ZqMainForm());
    list->show();
    list->raise();
    list->activateWindow();
    return list;
}
