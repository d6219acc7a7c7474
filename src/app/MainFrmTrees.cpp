// The navigation panel of the main window: the category, department and
// pending-approval trees that narrow the ledger.

#include "MainFrm.h"
#include "changes/DiscardSet.h"
#include "changes/MoveSet.h"
#include "changes/StateSet.h"
#include "forms/Command.h"
#include "ledger/AssetSet.h"
#include "ledger/AssetWhere.h"
#include "ledger/Dept.h"
#include "ledger/EquiCata.h"
#include "ledger/ui/DeptEditFrm.h"
#include "ledger/ui/EquiCataFrm.h"
#include "ledger/ui/EquipmentGrid.h"

#include <QApplication>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Item data roles: CodeRole holds the code of a category or department node, IdRole its record id,
// and IdsRole the list of equipment ids of a pending-approval node. The roles start at
// Qt::UserRole, so they stay clear of Qt's own roles.
enum TNodeRole { CodeRole = Qt::UserRole, IdRole, IdsRole };

// Builds a headerless tree with editing turned off, so a node's text changes only when the tree is
// rebuilt from its table.
QTreeWidget *makeTree(QWidget *parent, const QString &name)
{
    auto *tree = new QTreeWidget(parent);
    tree->setObjectName(name);
    tree->setHeaderHidden(true);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return tree;
}

} // namespace

// The tab bar sits above a stacked widget, and the pages are added in the same order as the tabs,
// so page i belongs to tab i; navigationTabChanged relies on this. The trees stay empty here and
// are filled later by navigationTabChanged or by the build methods.
void TmaintyFrm::createLeftPanel()
{
    auto *layout = new QVBoxLayout(pnlLeft1);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    TabControl1 = new QTabBar(pnlLeft1);
    TabControl1->setObjectName(u"TabControl1"_s);
    TabControl1->addTab(u"分类"_s);
    TabControl1->addTab(u"部门"_s);
    TabControl1->addTab(u"其他"_s);
    layout->addWidget(TabControl1);
    LeftPages1 = new QStackedWidget(pnlLeft1);
    layout->addWidget(LeftPages1, 1);

    // Adds one page: a toolbar holding one text-only button above a tree that takes all the
    // remaining height (stretch 1). The tree and the button come back through the reference
    // parameters, which is how the TreeView and ToolButton members get set.
    const auto page = [this](const QString &panelName, QTreeWidget *&tree, const QString &treeName,
                             QToolButton *&button, const QString &buttonName, const QString &caption) {
        auto *panel = new QWidget(LeftPages1);
        panel->setObjectName(panelName);
        auto *l = new QVBoxLayout(panel);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
        auto *bar = new QToolBar(panel);
        button = new QToolButton(bar);
        button->setObjectName(buttonName);
        button->setText(caption);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        bar->addWidget(button);
        l->addWidget(bar);
        tree = makeTree(panel, treeName);
        l->addWidget(tree, 1);
        LeftPages1->addWidget(panel);
    };
    page(u"Panel5"_s, TreeView1, u"TreeView1"_s, ToolButton3, u"ToolButton3"_s, u"分类设置..."_s);
    page(u"Panel6"_s, TreeView2, u"TreeView2"_s, ToolButton4, u"ToolButton4"_s, u"部门设置..."_s);
    page(u"Panel7"_s, TreeView3, u"TreeView3"_s, ToolButton5, u"ToolButton5"_s, u"刷新 "_s);

    // the trees and the tab follow the user as well as the commands that
    // select a node themselves (the login, a rebuilt tree)
    ConnectReaction(TabControl1, &QTabBar::currentChanged, this, &TmaintyFrm::navigationTabChanged);
    // A null current item, as when a tree is cleared, is ignored, so only a real node changes the
    // ledger filter.
    for (QTreeWidget *tree : { TreeView1, TreeView2, TreeView3 })
        ConnectReaction(tree, &QTreeWidget::currentItemChanged, this,
                        [this, tree](QTreeWidgetItem *current, QTreeWidgetItem *) {
                            if (current)
                                treeNodeSelected(tree);
                        });
    // The category tree is rebuilt only when EditCatas answers true; the department button below
    // follows the same rule with EditDepts.
    ConnectCommand(ToolButton3, &QToolButton::clicked, this, [this] {
        if (EditCatas(this))
            BuildCodeTree(TreeView1, u"equicatas"_s);
    });
    ConnectCommand(ToolButton4, &QToolButton::clicked, this, [this] {
        if (EditDepts(this))
            BuildCodeTree(TreeView2, u"department"_s);
    });
    // This button is the only way to rebuild a pending tree that already has nodes, because
    // navigationTabChanged builds it only while it is empty.
    ConnectCommand(ToolButton5, &QToolButton::clicked, this, &TmaintyFrm::BuildPendingTree);
}

// Shows the chosen page and builds its tree the first time, when it has no top-level item; later
// switches keep the tree as it stands. A pending tree with no nodes, because nothing is waiting,
// looks unbuilt and is queried again on every visit to tab 2.
void TmaintyFrm::navigationTabChanged(int index)
{
    LeftPages1->setCurrentIndex(index);
    if (index == 0 && TreeView1->topLevelItemCount() == 0)
        BuildCodeTree(TreeView1, u"equicatas"_s);
    else if (index == 1 && TreeView2->topLevelItemCount() == 0)
        BuildCodeTree(TreeView2, u"department"_s);
    else if (index == 2) {
        if (TreeView3->topLevelItemCount() == 0)
            BuildPendingTree();
    }
}

// Reads the department table when table is "department" and the equipment category table for any
// other name. Signals are blocked while the tree is cleared and filled, so no currentItemChanged
// reaches treeNodeSelected and the ledger query does not run in the middle of a build.
void TmaintyFrm::BuildCodeTree(QTreeWidget *tree, const QString &table)
{
    const QSignalBlocker quiet(tree);
    tree->clear();
    TCodeNodes nodes;
    if (table == u"department") {
        TDeptSet set;
        set.Open();
        nodes = set.CodeNodes();
    } else {
        TEquiCataSet set;
        set.Open();
        nodes = set.CodeNodes();
    }
    QList<QTreeWidgetItem *> items;
    items.reserve(nodes.size());
    // Nodes arrive flat, and Parent is an index into the same list. A parent that is negative or
    // not yet placed makes the node top-level. For example, A(-1), B(0), C(1) nest as A > B > C,
    // while a node at position 2 with Parent 5 goes to the top level.
    for (const TCodeNode &node : std::as_const(nodes)) {
        const int p = node.Parent;
        auto *item = p >= 0 && p < items.size() ? new QTreeWidgetItem(items[p]) : new QTreeWidgetItem(tree);
        item->setText(0, node.Name);
        item->setData(0, CodeRole, node.Code);
        item->setData(0, IdRole, node.Id);
        items << item;
    }
    // Icons are set in a second pass because childCount is only final once every node has been
    // placed: a folder icon for nodes with children, a file icon for leaves.
    for (QTreeWidgetItem *item : std::as_const(items))
        item->setIcon(0, style()->standardIcon(item->childCount() ? QStyle::SP_DirIcon : QStyle::SP_FileIcon));
    // The build expands the first top-level node and makes no node current, so the rebuild itself
    // applies no filter.
    if (QTreeWidgetItem *first = tree->topLevelItem(0))
        first->setExpanded(true);
}

void TmaintyFrm::BuildPendingTree()
{
    const QSignalBlocker quiet(TreeView3);
    TreeView3->clear();
    // Adds a top-level node only for a kind that has ids. The caption's %1 becomes the number of
    // entries, so 3 ids give "(3)".
    const auto add = [this](const QString &caption, const QList<int> &ids) {
        if (ids.isEmpty())
            return;
        auto *item = new QTreeWidgetItem(TreeView3);
        item->setText(0, caption.arg(ids.size()));
        item->setData(0, IdsRole, QVariant::fromValue(ids));
        item->setIcon(0, style()->standardIcon(QStyle::SP_MessageBoxInformation));
    };
    add(u"状态变更等待审核(%1)"_s, TStateSet::UncheckedAssetIds());
    add(u"设备报废等待审核(%1)"_s, TDiscardSet::UncheckedAssetIds());
    add(u"设备调拨等待审核(%1)"_s, TMoveSet::UncheckedAssetIds());
}

// The chosen node becomes the only condition of the equipment filter, and the query runs again:
// the code for the category and department trees, the id list for any other tree. Because the
// filter is cleared first, a choice in one tree drops the condition set from another.
void TmaintyFrm::treeNodeSelected(QTreeWidget *tree)
{
    QTreeWidgetItem *item = tree->currentItem();
    if (!item)
        return;
    TAssetWhere *where = Grid->EquipmentSet()->Where;
    where->Clear();
    if (tree == TreeView1)
        where->CataCodeFld->SetAsString(item->data(0, CodeRole).toString());
    else if (tree == TreeView2)
        where->DeptCodeFld->SetAsString(item->data(0, CodeRole).toString());
    else
        where->SetAssetIds(item->data(0, IdsRole).value<QList<int>>());
    RunEquipmentQuery();
}
