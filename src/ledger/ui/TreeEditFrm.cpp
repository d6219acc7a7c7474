/*
 * Implements the tree window in two modes: an editing mode where nodes are renamed, added, deleted
 * and dragged, and a picking mode where one node is chosen. TNodeTree runs its own drag with an
 * empty marker payload, remembers the dragged item, asks the window's static CanDropNode while
 * hovering and calls OnDrop on release. Records come from LoadNodes through BuildTree, are shown
 * by showNode and written back field by field in fieldEdited, with m_filling keeping the refilling
 * of controls from counting as typing. On OK, Renumber numbers the nodes from the display order
 * before SaveNodes gets them. m_modified marks unsaved edits and is cleared by Start, reload and a
 * save that went through.
 */
#include "TreeEditFrm.h"

#include "data/Prompter.h"
#include "data/ZqLib.h"
#include "forms/Command.h"
#include "forms/StaleSave.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Marks a drag that started in a tree of this window; it carries nothing,
// the tree remembers the node it dragged.
const QString NodeMimeType = u"application/x-chengheng-tree-node"_s;

} // namespace

// ---------------------------------------------------------------------------

TNodeTree::TNodeTree(QWidget *parent)
    : QTreeWidget(parent)
{
    setColumnCount(1);
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDropIndicatorShown(false); // a drop always makes the last child
    // Dragging starts off; only the editing mode turns it on in the window's constructor.
    SetDragging(false);
}

void TNodeTree::SetDragging(bool on)
{
    // Both the view and its viewport must accept drops, and InternalMove is what makes the view
    // call startDrag at all.
    setDragDropMode(on ? QAbstractItemView::InternalMove : QAbstractItemView::NoDragDrop);
    setDragEnabled(on);
    setAcceptDrops(on);
    viewport()->setAcceptDrops(on);
}

void TNodeTree::startDrag(Qt::DropActions)
{
    // The drop moves the node itself; the view must not remove anything
    // afterwards, so the drag is run here rather than by the view.
    QTreeWidgetItem *item = currentItem();
    if (!item)
        return;
    // exec blocks until the drop or the cancel, so m_dragged is set exactly while this drag's
    // enter, move and drop events arrive, and it is cleared whatever the outcome.
    m_dragged = item;
    auto *mime = new QMimeData();
    // The payload is empty; only its format tells this tree's drags from any other.
    mime->setData(NodeMimeType, QByteArray());
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->exec(Qt::MoveAction);
    m_dragged = nullptr;
}

void TNodeTree::dragEnterEvent(QDragEnterEvent *event)
{
    // The base handler is not called, so the view's dragging state is set here by hand; dropEvent
    // puts it back to NoState.
    if (event->source() == this && m_dragged && event->mimeData()->hasFormat(NodeMimeType)) {
        setState(DraggingState);
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void TNodeTree::dragMoveEvent(QDragMoveEvent *event)
{
    QTreeWidget::dragMoveEvent(event); // scrolling and opening while dragging
    // target is nullptr over the empty area; ignoring a refused position makes the cursor show
    // that no drop is possible there.
    QTreeWidgetItem *target = itemAt(event->position().toPoint());
    if (event->source() == this && m_dragged && TTreeEditFrm::CanDropNode(m_dragged, target))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TNodeTree::dropEvent(QDropEvent *event)
{
    // The base drop handler is not called, so the view moves nothing itself; the move is left
    // entirely to OnDrop.
    QTreeWidgetItem *target = itemAt(event->position().toPoint());
    QTreeWidgetItem *source = event->source() == this ? m_dragged : nullptr;
    stopAutoScroll();
    setState(NoState);
    viewport()->update();
    // OnDrop is only set in editing mode, so in picking mode every drop is ignored.
    if (source && OnDrop && OnDrop(source, target))
        event->acceptProposedAction();
    else
        event->ignore();
}

// ---------------------------------------------------------------------------

TTreeEditFrm::TTreeEditFrm(TMode mode, QWidget *parent)
    : TADlgFrm(parent)
    , m_mode(mode)
{
    // The two images are fetched once; refreshIcons hands them out after every change to the
    // tree's shape.
    m_folder = style()->standardIcon(QStyle::SP_DirIcon);
    m_leaf = style()->standardIcon(QStyle::SP_FileIcon);

    auto *row = new QHBoxLayout(ClientArea);
    row->setContentsMargins(0, 0, 0, 0);
    auto *left = new QVBoxLayout();
    TreeView1 = new TNodeTree(ClientArea);
    TreeView1->setObjectName(u"TreeView1"_s);
    left->addWidget(TreeView1, 1);
    row->addLayout(left, 1);

    // Every change of selection refills the field panel; showNode returns at once in picking mode.
    connect(TreeView1, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current) { showNode(nodeOf(current)); });

    // The editing-mode widgets stay nullptr in picking mode, so code that touches them checks
    // m_mode or the pointer first.
    if (mode == TMode::Edit) {
        lblHint1 = new QLabel(u"可以拖动项目排列顺序"_s, ClientArea);
        lblHint1->setObjectName(u"lblHint1"_s);
        left->addWidget(lblHint1);

        pnlFields1 = new QWidget(ClientArea);
        pnlFields1->setObjectName(u"pnlFields1"_s);
        auto *form = new QFormLayout(pnlFields1);
        m_parentLabel = new QLabel(pnlFields1);
        edtParent1 = new QLineEdit(pnlFields1);
        edtParent1->setObjectName(u"edtParent1"_s);
        edtParent1->setReadOnly(true);
        // The parent path is the form's first row; SetupFields appends the field rows after it.
        form->addRow(m_parentLabel, edtParent1);
        row->addWidget(pnlFields1, 1);

        TreeView1->SetDragging(true);
        TreeView1->OnDrop
            = [this](QTreeWidgetItem *source, QTreeWidgetItem *target) { return DropNode(source, target); };
        btnAdd1 = AddCommand(u"btnAdd1"_s, u"新增"_s);
        btnDelete1 = AddCommand(u"btnDelete1"_s, u"删除"_s);
        ConnectCommand(btnAdd1, &QPushButton::clicked, this, &TTreeEditFrm::AddNode);
        ConnectCommand(btnDelete1, &QPushButton::clicked, this, &TTreeEditFrm::DeleteNode);
        resize(560, 420);
    } else {
        setWindowTitle(u"选择..."_s);
        btnSetup1 = AddCommand(u"btnSetup1"_s, u"设置"_s);
        ConnectCommand(btnSetup1, &QPushButton::clicked, this, &TTreeEditFrm::setupPressed);
        // Only a leaf closes the dialog with a double click; on a parent the click has no effect
        // here.
        ConnectCommand(TreeView1, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item, int) {
            if (item && item->childCount() == 0) {
                TreeView1->setCurrentItem(item);
                accept();
            }
        });
        resize(320, 420);
    }
}

TTreeEditFrm::~TTreeEditFrm()
{
    // The tree and the field controls are destroyed after this part of the
    // window; nothing they signal meanwhile may reach it.
    TreeView1->disconnect(this);
    // disconnect(this) drops every connection from the control to this window, the lambdas made in
    // SetupFields included.
    for (QWidget *control : std::as_const(m_fields))
        control->disconnect(this);
}

QPushButton *TTreeEditFrm::AddCommand(const QString &objectName, const QString &text)
{
    auto *button = new QPushButton(text, this);
    button->setObjectName(objectName);
    button->setAutoDefault(false);
    // m_commands counts the buttons added so far, so the commands keep their order and stay ahead
    // of the widgets the row already held.
    m_buttonRow->insertWidget(m_commands++, button);
    return button;
}

void TTreeEditFrm::SetupFields(const QString &parentLabel, const QList<TFieldDef> &fields)
{
    // Picking mode has no field panel, so the call does nothing there.
    if (!pnlFields1)
        return;
    auto *form = static_cast<QFormLayout *>(pnlFields1->layout());
    m_parentLabel->setText(parentLabel);
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const TFieldDef &def = fields.at(i);
        // The index is captured by each control's lambda and is the node's value index; m_fields
        // keeps the same order, which showNode relies on.
        const int field = int(i);
        QWidget *control = nullptr;
        // A positive MaxLength makes a one-line editor capped at that length; 0 makes a memo.
        if (def.MaxLength > 0) {
            auto *edit = new QLineEdit(pnlFields1);
            edit->setMaxLength(def.MaxLength);
            connect(edit, &QLineEdit::textChanged, this,
                    [this, field](const QString &text) { fieldEdited(field, text); });
            control = edit;
        } else {
            auto *memo = new QPlainTextEdit(pnlFields1);
            memo->setTabChangesFocus(true);
            connect(memo, &QPlainTextEdit::textChanged, this,
                    [this, field, memo] { fieldEdited(field, memo->toPlainText()); });
            control = memo;
        }
        control->setObjectName(def.ObjectName);
        form->addRow(def.Label, control);
        m_fields << control;
    }
}

void TTreeEditFrm::Start(int selectId)
{
    BuildTree();
    QTreeWidgetItem *first = TreeView1->topLevelItem(0);
    if (first)
        first->setExpanded(true);
    if (m_mode == TMode::Edit) {
        // The first node is made current before SelectId, so an id that is not found still leaves
        // the first node selected.
        if (first)
            TreeView1->setCurrentItem(first);
        SelectId(selectId);
        // Called explicitly because setCurrentItem on the item that is already current emits no
        // change.
        showNode(SelectedNode());
    } else if (!SelectId(selectId)) {
        // In picking mode an unknown id leaves nothing selected, so OK refuses to close until a
        // node is chosen.
        TreeView1->setCurrentItem(nullptr);
    }
    m_modified = false;
}

QTreeWidget *TTreeEditFrm::Tree() const
{
    return TreeView1;
}

TTreeNode *TTreeEditFrm::nodeOf(QTreeWidgetItem *item)
{
    // Items that are not TTreeNode give nullptr; every caller copes with that.
    return dynamic_cast<TTreeNode *>(item);
}

TTreeNode *TTreeEditFrm::SelectedNode() const
{
    return nodeOf(TreeView1->currentItem());
}

bool TTreeEditFrm::SelectId(int id)
{
    // The walk is in display order and the first match wins; a new, unsaved node has Id 0.
    for (QTreeWidgetItemIterator it(TreeView1); *it; ++it) {
        const TTreeNode *node = nodeOf(*it);
        if (node && node->Id() == id) {
            TreeView1->setCurrentItem(*it);
            TreeView1->scrollToItem(*it);
            return true;
        }
    }
    return false;
}

void TTreeEditFrm::BuildTree()
{
    // The clear frees the previous nodes, so any pointer into the old tree is invalid afterwards.
    TreeView1->clear(); // frees the nodes and their records
    const QList<TTreeNode *> nodes = LoadNodes();
    QList<std::pair<int, int>> positions;
    positions.reserve(nodes.size());
    for (const TTreeNode *node : nodes)
        positions << std::pair { node->SlfId(), node->PrtId() };
    // TreeParentsOf answers, for each node, the index of its parent in the list or -1; siblings
    // are attached in list order, so they keep LoadNodes' order.
    const QList<int> parents = TreeParentsOf(positions);
    QList<QTreeWidgetItem *> top;
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        if (parents.at(i) < 0)
            top << nodes.at(i);
        else
            nodes.at(parents.at(i))->addChild(nodes.at(i));
    }
    TreeView1->addTopLevelItems(top);
    refreshIcons();
}

void TTreeEditFrm::refreshIcons()
{
    // A node that loses its last child must get the leaf image back, hence a full pass after each
    // change rather than only on the touched node.
    for (QTreeWidgetItemIterator it(TreeView1); *it; ++it)
        (*it)->setIcon(0, (*it)->childCount() > 0 ? m_folder : m_leaf);
}

QString TTreeEditFrm::ParentPath(const QTreeWidgetItem *node)
{
    QString path;
    // Each ancestor is put in front. Example: C under B under A gives "A\B\"; a top-level node or
    // nullptr gives an empty string.
    for (const QTreeWidgetItem *up = node ? node->parent() : nullptr; up; up = up->parent())
        path = up->text(0) + u"\\"_s + path;
    return path;
}

void TTreeEditFrm::showNode(TTreeNode *node)
{
    if (m_mode != TMode::Edit)
        return;
    // Setting the controls' texts emits their change signals; m_filling makes fieldEdited ignore
    // them.
    m_filling = true;
    // With no node, the panel and 删除 are disabled and every field is emptied.
    const bool on = node != nullptr;
    pnlFields1->setEnabled(on);
    btnDelete1->setEnabled(on);
    edtParent1->setEnabled(on);
    edtParent1->setText(ParentPath(node));
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        QWidget *control = m_fields.at(i);
        control->setEnabled(on);
        const QString value = on ? node->Value(int(i)) : QString();
        if (auto *edit = qobject_cast<QLineEdit *>(control))
            edit->setText(value);
        else if (auto *memo = qobject_cast<QPlainTextEdit *>(control))
            memo->setPlainText(value);
    }
    m_filling = false;
}

void TTreeEditFrm::fieldEdited(int field, const QString &text)
{
    if (m_filling)
        return;
    TTreeNode *node = SelectedNode();
    if (!node)
        return;
    // The edit goes into the node's record at once; the database sees it only at the save.
    node->SetValue(field, text);
    // Field 0 is the name, which is also the text the tree shows.
    if (field == 0)
        node->setText(0, text);
    m_modified = true;
}

void TTreeEditFrm::AddNode()
{
    if (m_mode != TMode::Edit)
        return;
    TTreeNode *node = NewNode(NewNodeName);
    // With a node selected, the new node becomes its last child; without a selection it goes to
    // the top level.
    if (QTreeWidgetItem *parent = TreeView1->currentItem()) {
        parent->addChild(node);
        parent->setExpanded(true);
    } else {
        TreeView1->addTopLevelItem(node);
    }
    // The parent may have been a leaf until now and needs the folder image.
    refreshIcons();
    m_modified = true;
    TreeView1->setCurrentItem(node);
    TreeView1->scrollToItem(node);
    // m_fields.value(0) gives nullptr when there are no fields, and a memo as the first field gets
    // no focus.
    if (auto *name = qobject_cast<QLineEdit *>(m_fields.value(0))) {
        name->setFocus();
        name->selectAll();
    }
}

void TTreeEditFrm::DeleteNode()
{
    TTreeNode *node = SelectedNode();
    if (m_mode != TMode::Edit || !node)
        return;
    // The question names the sub-tree only when the node has children.
    const QString text = node->childCount() > 0 ? u"\r\n确定要删除 %1 及其以下所有子项吗?"_s.arg(node->Value(0))
                                                : u"\r\n确定要删除 %1 吗?"_s.arg(node->Value(0));
    if (!GPrompter().OkCancel(Prompter::Icon::Warning, text))
        return;
    delete node; // takes the sub-tree and the records with it
    // The former parent may be a leaf now; showNode is called because the new current item is
    // whatever the view chose.
    refreshIcons();
    m_modified = true;
    showNode(SelectedNode());
}

bool TTreeEditFrm::CanDropNode(const QTreeWidgetItem *source, const QTreeWidgetItem *target)
{
    if (!source)
        return false;
    // Example: A at top level with child B. B may go to the empty area; A may not, as it is
    // already at top level.
    if (!target)
        return source->parent() != nullptr;
    // Continuing the example: B on A is refused because A is already its parent.
    if (target == source || target == source->parent())
        return false;
    // The ancestors of the target are checked, so A dropped on B is refused: B's chain contains A
    // and the tree would lose the sub-tree.
    for (const QTreeWidgetItem *up = target->parent(); up; up = up->parent())
        if (up == source)
            return false;
    return true;
}

bool TTreeEditFrm::DropNode(QTreeWidgetItem *source, QTreeWidgetItem *target)
{
    // Checked again because DropNode is public and can be called without a drag.
    if (m_mode != TMode::Edit || !CanDropNode(source, target))
        return false;
    // Taking the item out keeps its sub-tree attached, so re-adding it moves the whole branch.
    if (QTreeWidgetItem *parent = source->parent())
        parent->takeChild(parent->indexOfChild(source));
    else
        TreeView1->takeTopLevelItem(TreeView1->indexOfTopLevelItem(source));
    if (target) {
        target->addChild(source);
        target->setExpanded(true);
    } else {
        TreeView1->addTopLevelItem(source);
    }
    refreshIcons();
    m_modified = true;
    TreeView1->setCurrentItem(source);
    TreeView1->scrollToItem(source);
    showNode(nodeOf(source)); // the parent path has changed
    return true;
}

QList<TTreeNode *> TTreeEditFrm::Renumber()
{
    QList<TTreeNode *> nodes;
    QList<int> parents;
    QHash<const QTreeWidgetItem *, int> indexOf;
    // The iterator visits each parent before its children, so the parent's index is already in
    // indexOf. Example: A(B, C), D gives parents [-1, 0, 0, -1].
    for (QTreeWidgetItemIterator it(TreeView1); *it; ++it) {
        const QTreeWidgetItem *item = *it;
        indexOf.insert(item, int(nodes.size()));
        parents << (item->parent() ? indexOf.value(item->parent(), -1) : -1);
        nodes << nodeOf(*it);
    }
    // RenumberTree yields one position per index, so position i belongs to nodes[i].
    const TTreePositions positions = RenumberTree(parents);
    for (qsizetype i = 0; i < nodes.size(); ++i)
        nodes.at(i)->SetPosition(positions.at(i));
    return nodes;
}

void TTreeEditFrm::saveEdits()
{
    const QList<TTreeNode *> nodes = Renumber();
    // SaveNodes raises on failure; then m_modified stays true and the rest of this method is
    // skipped.
    SaveNodes(nodes);
    m_modified = false;
    for (TTreeNode *node : nodes)
        node->setText(0, node->Value(0)); // a name may have been cut to its column
    showNode(SelectedNode());
}

bool TTreeEditFrm::CloseQuery()
{
    if (m_mode == TMode::Pick) {
        TTreeNode *node = SelectedNode();
        // Picking closes only with a selected node that PickNode accepted.
        return node && PickNode(node);
    }
    // An untouched tree closes without saving.
    if (!m_modified)
        return true;
    // every node needs a name: the first without one is shown for typing
    for (QTreeWidgetItemIterator it(TreeView1); *it; ++it) {
        TTreeNode *node = nodeOf(*it);
        if (node && node->Value(0).trimmed().isEmpty()) {
            ShowInfo(u"名称不能为空,请输入名称."_s);
            TreeView1->setCurrentItem(node);
            return false;
        }
    }
    // An error goes to the command that pressed OK; the window stays open
    // with the tree as the user left it, still modified. A tree changed
    // elsewhere is offered to be read again instead.
    return SaveOrReload(
        [this] {
            saveEdits();
            return true;
        },
        [this] { reload(); });
}

void TTreeEditFrm::reload()
{
    // the selected node, or its nearest stored parent when it was new
    int id = -1;
    // The climb continues while id <= 0, so a new node (Id 0) falls back to its nearest stored
    // parent; a new top-level node leaves id at 0 and the first node is selected.
    for (QTreeWidgetItem *item = TreeView1->currentItem(); item && id <= 0; item = item->parent())
        if (const TTreeNode *node = nodeOf(item))
            id = node->Id();
    BuildTree();
    QTreeWidgetItem *first = TreeView1->topLevelItem(0);
    if (first)
        first->setExpanded(true);
    if (!(id > 0 && SelectId(id)))
        TreeView1->setCurrentItem(first);
    m_modified = false;
    showNode(SelectedNode());
}

void TTreeEditFrm::setupPressed()
{
    const TTreeNode *node = SelectedNode();
    // The id is taken before the editor opens because BuildTree frees this node; -1 when nothing
    // is selected.
    const int id = node ? node->Id() : -1;
    if (!OpenEditor())
        return;
    BuildTree();
    if (QTreeWidgetItem *first = TreeView1->topLevelItem(0))
        first->setExpanded(true);
    // The tree is rebuilt only when the editor ended with OK; otherwise the tree and its selection
    // stay as they were.
    SelectId(id);
}
