/*
 * Statistics window over a ledger TAssetSet with two pages. "状态统计" builds a cross table in
 * TAssetStatusCountSet from a row dimension, a column dimension and a value field. "其他统计" counts
 * one ledger column's values in TEqiCountSet when that column is clicked in the list, and can
 * chart the counts. Both result sets take the ledger as source, and Grid1 and Grid2 reload their
 * layouts when the result columns change. ShowAssetStatistics checks the right, holds the ledger
 * still, builds the window under a wait cursor and runs it modally.
 */
#include "AssetStatFrm.h"

#include "data/ControlsGuard.h"
#include "data/DataSet.h"
#include "forms/Command.h"
#include "forms/ExecModal.h"
#include "grids/Gridcx.h"
#include "grids/ZqPopupMenu.h"
#include "ledger/AssetSet.h"
#include "ledger/EqiCountSet.h"
#include "proj/Operator.h"
#include "proj/ui/ProjRep.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The ledger columns the page "其他统计" groups by, in the list's order.
const QStringList &groupFieldNames()
{
    // Only the names the ledger's DataSet actually has are listed, in this order.
    static const QStringList names { u"CataName"_s, u"AbcKind"_s,    u"UseDeptName"_s,
                                     u"Status"_s,   u"FundSource"_s, u"FinanceType"_s };
    return names;
}

QComboBox *newDropDown(QWidget *parent, const QString &name)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    box->setMinimumContentsLength(8);
    return box;
}

QPushButton *newButton(QWidget *parent, const QString &name, const QString &text)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    return button;
}

} // namespace

TAssetStatFrm::TAssetStatFrm(TAssetSet *ledger, QWidget *parent)
    : TAInfoDlgFrm(parent)
    , m_dimensions(TAssetStatusCountSet::LoadDimensions())
    , m_cross(std::make_unique<TAssetStatusCountSet>())
    , m_groups(std::make_unique<TEqiCountSet>())
{
    setObjectName(u"AssetStatFrm"_s);
    setWindowTitle(u"设备统计"_s);
    resize(900, 600);
    m_cross->SetSourceSet(ledger);
    m_groups->SetSourceSet(ledger);

    auto *layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(0, 0, 0, 0);
    PageControl1 = new QTabWidget(ClientArea);
    PageControl1->setObjectName(u"PageControl1"_s);
    layout->addWidget(PageControl1);

    // 状态统计: the cross table
    StatusPage1 = new QWidget(PageControl1);
    StatusPage1->setObjectName(u"StatusPage1"_s);
    auto *statusLayout = new QVBoxLayout(StatusPage1);
    auto *bar = new QHBoxLayout();
    cbRow1 = newDropDown(StatusPage1, u"cbRow1"_s);
    cbCol1 = newDropDown(StatusPage1, u"cbCol1"_s);
    // Both boxes are filled from the same list, so either box's index indexes m_dimensions, and
    // one dimension may be chosen for both.
    for (const TStatDimension &d : std::as_const(m_dimensions)) {
        cbRow1->addItem(d.Name);
        cbCol1->addItem(d.Name);
    }
    cbField1 = newDropDown(StatusPage1, u"cbField1"_s);
    for (const TField *f : TAssetStatusCountSet::ValueFields(ledger->DataSet()))
        cbField1->addItem(f->DisplayLabel(), f->FieldName());
    for (QComboBox *box : { cbRow1, cbCol1, cbField1 })
        box->setCurrentIndex(-1);
    btnCount1 = newButton(StatusPage1, u"btnCount1"_s, u"统计"_s);
    chkDescendants1 = new QCheckBox(u"上级部门包括下级部门的统计"_s, StatusPage1);
    chkDescendants1->setObjectName(u"chkDescendants1"_s);
    btnMenu1 = newButton(StatusPage1, u"btnMenu1"_s, u"功能▼"_s);
    const auto labelled = [&bar](const QString &text, QComboBox *box) {
        auto *label = new QLabel(text, box->parentWidget());
        label->setBuddy(box);
        bar->addWidget(label);
        bar->addWidget(box);
    };
    labelled(u"行"_s, cbRow1);
    labelled(u"列"_s, cbCol1);
    labelled(u"字段"_s, cbField1);
    bar->addWidget(btnCount1);
    bar->addSpacing(12);
    bar->addWidget(chkDescendants1);
    bar->addStretch(1);
    bar->addWidget(btnMenu1);
    statusLayout->addLayout(bar);
    auto *crossPanel = new QWidget(StatusPage1);
    statusLayout->addWidget(crossPanel, 1);
    Grid1 = new TGridcx(crossPanel, CrossGridKey, m_cross->DataSet());
    Grid1->setObjectName(u"Grid1"_s);
    // the menu begins with a separator, then 打印..., then the grid's own items
    PrintAction1 = Grid1->PopupMenuZq->AddItem(u"打印..."_s, true, [this] { PrintCrossAction(); });
    PrintAction1->setObjectName(u"PrintAction1"_s);
    Grid1->PopupMenuZq->AddItem(u"-"_s, true, {});
    PageControl1->addTab(StatusPage1, u"状态统计"_s);

    // 其他统计: one column's values counted, drawn as a chart
    GroupPage1 = new QWidget(PageControl1);
    GroupPage1->setObjectName(u"GroupPage1"_s);
    auto *groupLayout = new QHBoxLayout(GroupPage1);
    lstFields1 = new QListWidget(GroupPage1);
    lstFields1->setObjectName(u"lstFields1"_s);
    lstFields1->setFixedWidth(140);
    for (const QString &name : groupFieldNames()) {
        // A name the ledger lacks gets no list item. Each item keeps its field name under
        // Qt::UserRole for CountByAction.
        if (const TField *f = ledger->DataSet()->FindField(name)) {
            auto *item = new QListWidgetItem(f->DisplayLabel(), lstFields1);
            item->setData(Qt::UserRole, name);
        }
    }
    groupLayout->addWidget(lstFields1);
    auto *groupRight = new QVBoxLayout();
    auto *groupBar = new QHBoxLayout();
    lblField1 = new QLabel(GroupPage1);
    lblField1->setObjectName(u"lblField1"_s);
    btnMenu2 = newButton(GroupPage1, u"btnMenu2"_s, u"功能▼"_s);
    btnDraw1 = newButton(GroupPage1, u"btnDraw1"_s, u"绘图"_s);
    // nothing to draw before a column has been counted
    btnDraw1->setEnabled(false);
    groupBar->addWidget(lblField1, 1);
    groupBar->addWidget(btnMenu2);
    groupBar->addWidget(btnDraw1);
    groupRight->addLayout(groupBar);
    auto *groupPanel = new QWidget(GroupPage1);
    groupRight->addWidget(groupPanel, 1);
    groupLayout->addLayout(groupRight, 1);
    Grid2 = new TGridcx(groupPanel, GroupGridKey, m_groups->DataSet());
    Grid2->setObjectName(u"Grid2"_s);
    // the menu begins with 打印... and a separator, then the grid's own items
    Grid2->PopupMenuZq->AddItem(u"-"_s, true, {});
    PrintAction2 = Grid2->PopupMenuZq->AddItem(u"打印..."_s, true, [this] { PrintGroupsAction(); });
    PrintAction2->setObjectName(u"PrintAction2"_s);
    PageControl1->addTab(GroupPage1, u"其他统计"_s);

    ConnectCommand(btnCount1, &QPushButton::clicked, this, &TAssetStatFrm::CountAction);
    ConnectReaction(chkDescendants1, &QCheckBox::toggled, this, &TAssetStatFrm::DescendantsAction);
    // The 功能▼ buttons pop up each grid's own menu under the button, with the print items added
    // above.
    connect(btnMenu1, &QPushButton::clicked, this, [this] { Grid1->PopupUnder(btnMenu1); });
    ConnectCommand(lstFields1, &QListWidget::itemClicked, this, &TAssetStatFrm::CountByAction);
    connect(btnMenu2, &QPushButton::clicked, this, [this] { Grid2->PopupUnder(btnMenu2); });
    ConnectCommand(btnDraw1, &QPushButton::clicked, this, &TAssetStatFrm::DrawAction);
}

TAssetStatFrm::~TAssetStatFrm()
{
    // the grids must let go of the tables before the tables go
    delete Grid1;
    Grid1 = nullptr;
    delete Grid2;
    Grid2 = nullptr;
}

void TAssetStatFrm::CountAction()
{
    const int row = cbRow1->currentIndex();
    const int column = cbCol1->currentIndex();
    // If any of the three boxes has no selection, nothing is computed and the table is left as it
    // was.
    if (row < 0 || column < 0 || cbField1->currentIndex() < 0)
        return;
    const TStatDimension &rows = m_dimensions[row];
    const TStatDimension &columns = m_dimensions[column];
    // Compute takes the column pairs before the row pairs, and the row key field before the column
    // key field.
    m_cross->Compute(columns.Pairs, rows.Pairs, cbField1->currentData().toString(), rows.KeyField, columns.KeyField);
    // the columns are new: the grid takes them with its layout
    Grid1->LoadLayout(CrossGridKey);
    // The check box is applied after each count, so a toggle made while the table was empty still
    // takes effect.
    m_cross->IncludeDescendants(chkDescendants1->isChecked());
}

void TAssetStatFrm::DescendantsAction(bool include)
{
    const TDataSet *ds = m_cross->DataSet();
    // Toggling before any count, or on an empty table, only changes the check box; CountAction
    // applies it later.
    if (ds->Active() && !ds->IsEmpty())
        m_cross->IncludeDescendants(include);
}

void TAssetStatFrm::CountByAction(QListWidgetItem *item)
{
    if (!item)
        return;
    // The previous value field is kept to tell whether CountBy replaced it with a different field
    // object.
    const TField *valueField = m_groups->FndFld;
    m_groups->CountBy(item->data(Qt::UserRole).toString());
    // the value column turns into a text for an operator who may not see
    // values: the grid binds its columns again
    if (m_groups->FndFld != valueField)
        Grid2->LoadLayout(GroupGridKey);
    lblField1->setText(item->text());
    btnDraw1->setEnabled(true);
}

TChartDatas TAssetStatFrm::ChartItems() const
{
    TChartDatas items;
    const TDataSet *ds = m_groups->DataSet();
    // With no count done yet, the chart gets an empty list.
    if (!ds->Active())
        return items;
    const int item = m_groups->ItmFld->Index();
    const int count = m_groups->CntFld->Index();
    for (int r = 0; r < ds->RecordCount(); ++r)
        items.append({ ds->CellText(r, item), ds->CellValue(r, count).toDouble(), true });
    return items;
}

void TAssetStatFrm::DrawAction()
{
    ShowChart(ChartItems(), m_groups->ItmFld->DisplayLabel(), this);
}

void TAssetStatFrm::PrintCrossAction()
{
    // Printing is offered only when the grid's CheckDataSet allows it.
    if (Grid1->CheckDataSet())
        TProjRep::PrintDialog(this, { m_cross->DataSet() }, CrossReportGroup);
}

void TAssetStatFrm::PrintGroupsAction()
{
    if (Grid2->CheckDataSet())
        TProjRep::PrintDialog(this, { m_groups->DataSet() }, GroupReportGroup);
}

void ShowAssetStatistics(TAssetSet *ledger, QWidget *parent)
{
    CurrentOperator->CheckRight(Rights::Statistics);
    // the ledger's grid keeps still while the window counts its rows, and the
    // ledger is back on its row afterwards
    TControlsGuard still(*ledger->DataSet(), TControlsGuard::RestoreCursor);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::unique_ptr<TAssetStatFrm> form;
    try {
        form = std::make_unique<TAssetStatFrm>(ledger, parent ? parent : ZqMainForm());
    } catch (...) {
        // If construction throws, the wait cursor is taken down before the exception goes on, so
        // it is not left stuck.
        QApplication::restoreOverrideCursor();
        throw;
    }
    // The cursor is restored before the window runs, so the modal window shows the normal cursor.
    QApplication::restoreOverrideCursor();
    ExecModal(form.get());
}
