// The details pane of the main window: the transfers, repairs, status
// changes and discards of the equipment in focus.

#include "MainFrm.h"
#include "changes/DiscardSet.h"
#include "changes/MoveSet.h"
#include "changes/StateSet.h"
#include "changes/ui/ChangeWindows.h"
#include "forms/Command.h"
#include "grids/Gridcx.h"
#include "grids/ZqPopupMenu.h"
#include "ledger/AssetSet.h"
#include "ledger/ui/EquipmentGrid.h"
#include "maintenance/RepairSet.h"
#include "maintenance/ui/RepairEditFrm.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

// One tab of the details pane: its set and grid, made on first use.
struct TmaintyFrm::TDetail
{
    // Make and Query arrive as a pair built by makeOf and queryOf for the same set type, and
    // Query's cast depends on that pairing.
    TDetail(const QString &panel, int key, std::optional<TChangeKind> kind,
            std::function<std::unique_ptr<TQuerySet>()> make, std::function<void(TQuerySet *, int)> query)
        : PanelName(panel)
        , LayoutKey(key)
        , Kind(kind)
        , Make(std::move(make))
        , Query(std::move(query))
    { }
    QString PanelName;
    // Passed to the grid when DetailSet builds it; each of the four tabs has its own key.
    int LayoutKey;
    // Chooses the editor in detailAdd and detailOpen and is matched against notifications in
    // changeMade; when empty, both commands do nothing.
    std::optional<TChangeKind> Kind;
    QPushButton *AddButton = nullptr;
    QPushButton *OpenButton = nullptr;
    std::function<std::unique_ptr<TQuerySet>()> Make;
    std::function<void(TQuerySet *, int assetId)> Query;
    QWidget *Panel = nullptr;
    // Null until DetailSet first runs for this tab. Its Tag holds the asset id last queried, or -1
    // when the rows must be read again.
    std::unique_ptr<TQuerySet> Set;
    TGridcx *Grid = nullptr;
};

namespace {

template<class Set> std::function<void(TQuerySet *, int)> queryOf()
{
    return [](TQuerySet *set, int assetId) {
        // The cast is sound only because createDetails gives each tab a makeOf and a queryOf of
        // the same type.
        auto *s = static_cast<Set *>(set);
        // Clearing first leaves the asset id as the only condition, so no condition from an
        // earlier query is kept.
        s->Where->Clear();
        s->Where->AssetIdFld->SetAsInteger(assetId);
        s->Open();
    };
}

template<class Set> std::function<std::unique_ptr<TQuerySet>()> makeOf()
{
    // The tab owns the set through a base-class pointer, and the set lives as long as its TDetail.
    return [] { return std::unique_ptr<TQuerySet>(new Set()); };
}

} // namespace

// Pages of DetailPages1 end up at 0 for pnlNull1, 1 to 4 for the detail panels in m_details order,
// and 5 for the 更多 label. Tab i below 4 therefore shows page i+1, and the last tab shows the last
// page.
void TmaintyFrm::createDetails()
{
    pnlBottom1 = new QWidget(this);
    pnlBottom1->setObjectName(u"pnlBottom1"_s);
    auto *layout = new QVBoxLayout(pnlBottom1);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    TabControl2 = new QTabBar(pnlBottom1);
    TabControl2->setObjectName(u"TabControl2"_s);
    for (const QString &caption : { u"调拨"_s, u"维修"_s, u"状态"_s, u"报废"_s, u"更多"_s })
        TabControl2->addTab(caption);
    layout->addWidget(TabControl2);
    DetailPages1 = new QStackedWidget(pnlBottom1);
    layout->addWidget(DetailPages1, 1);
    pnlNull1 = new QLabel(u"没有设备选中."_s, DetailPages1);
    pnlNull1->setObjectName(u"pnlNull1"_s);
    pnlNull1->setAlignment(Qt::AlignCenter);
    DetailPages1->addWidget(pnlNull1);

    // The order must match the first four tab captions, because the tab index is used directly as
    // the index into m_details.
    m_details = {
        new TDetail { u"pnlMove1"_s, 207, TChangeKind::Move, makeOf<TMoveSet>(), queryOf<TMoveSet>() },
        new TDetail { u"pnlRepair1"_s, 212, TChangeKind::Repair, makeOf<TRepairSet>(), queryOf<TRepairSet>() },
        new TDetail { u"pnlStatus1"_s, 209, TChangeKind::State, makeOf<TStateSet>(), queryOf<TStateSet>() },
        new TDetail { u"pnlDiscard1"_s, 216, TChangeKind::Discard, makeOf<TDiscardSet>(), queryOf<TDiscardSet>() },
    };
    for (TDetail *d : m_details) {
        d->Panel = new QWidget(DetailPages1);
        d->Panel->setObjectName(d->PanelName);
        DetailPages1->addWidget(d->Panel);
    }
    auto *more = new QLabel(u"选中设备后,在上面的标签中可以查看它的调拨、维修、状态变更和报废记录。"_s, DetailPages1);
    more->setObjectName(u"pnlMore1"_s);
    more->setAlignment(Qt::AlignCenter);
    DetailPages1->addWidget(more);
    ConnectReaction(TabControl2, &QTabBar::currentChanged, this, &TmaintyFrm::detailTabAction);
    // The notification's middle integer is ignored. Every saved, deleted, approved or revoked
    // change from any window reaches changeMade.
    connect(TChangeNotifier::Instance(), &TChangeNotifier::changed, this,
            [this](TChangeKind kind, int, int assetId) { RunReaction(this, [&] { changeMade(kind, assetId); }); });
}

TQuerySet *TmaintyFrm::DetailSet(int tab)
{
    if (tab < 0 || tab >= m_details.size())
        return nullptr;
    TDetail *d = m_details[tab];
    // Sets, grids and buttons are made lazily, so a tab never opened costs no query and no
    // widgets.
    if (!d->Set) {
        d->Set = d->Make();
        // -1 never equals a focused id, because detailTabAction queries only when m_focusedId is
        // positive, so the first showing always reads.
        d->Set->Tag = -1;
        auto *l = new QVBoxLayout(d->Panel);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(2);
        d->Grid = new TGridcx(d->Panel, d->LayoutKey, d->Set->DataSet());
        auto *buttons = new QHBoxLayout();
        buttons->addStretch(1);
        d->AddButton = new QPushButton(u"申请"_s, d->Panel);
        d->OpenButton = new QPushButton(u"查看"_s, d->Panel);
        buttons->addWidget(d->AddButton);
        buttons->addWidget(d->OpenButton);
        auto *add = new QAction(u"添加"_s, d->Panel);
        auto *open = new QAction(u"打开"_s, d->Panel);
        ConnectCommand(add, &QAction::triggered, this, [this, tab] { detailAdd(tab); });
        ConnectCommand(open, &QAction::triggered, this, [this, tab] { detailOpen(tab); });
        // Buttons and double-clicks fire the actions, so each command has one handler.
        connect(d->AddButton, &QPushButton::clicked, add, &QAction::trigger);
        connect(d->OpenButton, &QPushButton::clicked, open, &QAction::trigger);
        connect(d->Grid, &TzqGridcx::dblClicked, open, &QAction::trigger);
        // the grid's menu starts with 添加, 打开 and a separator
        d->Grid->PopupMenuZq->AddSeparator(0);
        // Each item goes in at index 0, so they are added in reverse of the order the menu shows.
        d->Grid->PopupMenuZq->AddAction(open, 0);
        d->Grid->PopupMenuZq->AddAction(add, 0);
        l->addLayout(buttons);
    }
    return d->Set.get();
}

TGridcx *TmaintyFrm::DetailGrid(int tab)
{
    // Called first so the grid exists; an index outside 0 to 3 gives null.
    DetailSet(tab);
    return tab >= 0 && tab < m_details.size() ? m_details[tab]->Grid : nullptr;
}

void TmaintyFrm::ShowEquipmentDetails(bool focused)
{
    TAssetSet *set = Grid ? Grid->EquipmentSet() : nullptr;
    // No focus, no open ledger or an empty ledger all clear the focus and show pnlNull1 whatever
    // tab is current.
    if (!focused || !set || !set->Active() || set->DataSet()->IsEmpty()) {
        m_focusedId = 0;
        m_focused = TAssetData();
        pnlNull1->setText(u"没有设备选中."_s);
        DetailPages1->setCurrentWidget(pnlNull1);
        return;
    }
    // m_focused keeps the row's data for detailAdd; m_focusedId drives the Tag check.
    m_focused = set->AsData();
    m_focusedId = m_focused.Id;
    detailTabAction();
}

void TmaintyFrm::detailTabAction()
{
    const int tab = TabControl2->currentIndex();
    if (tab < 0)
        return;
    // Without focus, the four record tabs show pnlNull1, while the 更多 tab still falls through to
    // its label.
    if (m_focusedId <= 0 && tab < m_details.size()) {
        DetailPages1->setCurrentWidget(pnlNull1);
        return;
    }
    // Only the 更多 tab, index 4, gets here; count() - 1 is page 5, its label.
    if (tab >= m_details.size()) {
        DetailPages1->setCurrentIndex(DetailPages1->count() - 1);
        return;
    }
    TQuerySet *set = DetailSet(tab);
    // a detail set is read again only for another piece of equipment
    if (set->Tag != m_focusedId) {
        // For example, Tag 42 with focus 42 keeps the rows when switching tabs and back; focus 57
        // reads again and sets Tag to 57.
        m_details[tab]->Query(set, m_focusedId);
        set->Tag = m_focusedId;
    }
    DetailPages1->setCurrentWidget(m_details[tab]->Panel);
}

void TmaintyFrm::detailAdd(int tab)
{
    // QList::value gives null for an index out of range.
    TDetail *d = m_details.value(tab);
    if (!d || !d->Kind || m_focusedId <= 0)
        return;
    // Repairs go through their own editor, which is handed the tab's set; DetailSet creates it if
    // the tab was never shown.
    if (*d->Kind == TChangeKind::Repair)
        NewRepair(m_focused, static_cast<TRepairSet *>(DetailSet(tab)), this);
    else
        NewChange(*d->Kind, m_focused);
}

void TmaintyFrm::detailOpen(int tab)
{
    TDetail *d = m_details.value(tab);
    // Opening needs the tab's set created and open with a current row, whose Id names the record.
    if (!d || !d->Kind || !d->Set || !d->Set->Active() || d->Set->DataSet()->IsEmpty())
        return;
    const int id = d->Set->FieldByName(u"Id"_s)->AsInteger();
    if (*d->Kind == TChangeKind::Repair)
        OpenRepair(id, static_cast<TRepairSet *>(d->Set.get()), this);
    else
        OpenChange(*d->Kind, id);
}

void TmaintyFrm::changeMade(TChangeKind kind, int assetId)
{
    // the ledger row of the equipment, where it is listed
    TAssetSet *set = Grid ? Grid->EquipmentSet() : nullptr;
    if (set && set->Active() && assetId > 0) {
        TDataSet *ds = set->DataSet();
        // The current row's id is saved because Locate moves the cursor to the changed equipment.
        const QVariant current = ds->IsEmpty() ? QVariant() : set->IdFld->Value();
        if (ds->Locate(u"Id"_s, assetId)) {
            TAssetData data;
            // The row is refreshed only when the equipment is in the ledger and its data loads;
            // the cursor then returns to the saved row.
            if (TAssetSet::LoadData(assetId, data))
                set->PutRow(data);
            if (!current.isNull())
                ds->Locate(u"Id"_s, current);
        }
    }
    // the kind's requests in the details pane are read again
    for (int tab = 0; tab < m_details.size(); ++tab) {
        TDetail *d = m_details[tab];
        if (d->Kind == kind && d->Set) {
            // Tabs of the same kind are marked stale; only the visible one with a focus reads at
            // once, the others read when next shown.
            d->Set->Tag = -1;
            if (tab == TabControl2->currentIndex() && m_focusedId > 0)
                detailTabAction();
        }
    }
    // the pending approvals, once they have been shown
    const bool approved = kind == TChangeKind::Move || kind == TChangeKind::State || kind == TChangeKind::Discard;
    // Repairs have no approvals here. The tree is rebuilt only if it already has items or its tab
    // (index 2) is showing, so a tree never viewed is not built.
    if (approved && (TreeView3->topLevelItemCount() > 0 || TabControl1->currentIndex() == 2))
        BuildPendingTree();
}
