/*
 * Edits the named pick lists that user fields offer, with the tree as the working copy. Each
 * top-level node carries a list's name as its text and its id, entries and row version in item
 * roles. The name edit and the memo write straight into the current node, and newList and
 * deleteList add or remove nodes. ReadLists loads the lists and snapshots them in m_read.
 * CloseQuery passes the tree's Items and that snapshot to TPickItemSet::SaveAll through
 * SaveOrReload, with ReadLists as the reload step, then copies the stored ids and versions back
 * into the nodes.
 */
#include "FieldItemFrm.h"

#include "fields/PickItemSet.h"
#include "forms/Command.h"
#include "forms/ExecModal.h"
#include "forms/StaleSave.h"
#include "grids/ZqMemo.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFieldItemFrm::TFieldItemFrm(QWidget *parent)
    : TADlgFrm(parent)
{
    setObjectName(u"FieldItemFrm"_s);
    setWindowTitle(u"下拉项目"_s);
    OkBtn1->setObjectName(u"Button2"_s);
    OkBtn1->setText(u"确定"_s);
    CancelBtn1->setObjectName(u"Button3"_s);

    auto *grid = new QGridLayout(ClientArea);
    grid->setContentsMargins(0, 0, 0, 0);
    TreeView1 = new QTreeWidget(ClientArea);
    TreeView1->setObjectName(u"TreeView1"_s);
    // Names are edited through Edit1, not in the tree, so the tree is a flat, non-editable list.
    TreeView1->setHeaderHidden(true);
    TreeView1->setColumnCount(1);
    TreeView1->setRootIsDecorated(false);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    TreeView1->setMinimumWidth(150);
    grid->addWidget(TreeView1, 0, 0, 5, 1);

    grid->addWidget(new QLabel(u"项目名称"_s, ClientArea), 0, 1);
    Edit1 = new QLineEdit(ClientArea);
    Edit1->setObjectName(u"Edit1"_s);
    Edit1->setMaxLength(50);
    grid->addWidget(Edit1, 1, 1);
    grid->addWidget(new QLabel(u"下拉项目"_s, ClientArea), 2, 1);
    Memo1 = new TzqMemo(ClientArea);
    Memo1->setObjectName(u"Memo1"_s);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid->addWidget(Memo1, 3, 1);

    auto *buttons = new QHBoxLayout();
    Button1 = new QPushButton(u"新增"_s, ClientArea);
    Button1->setObjectName(u"Button1"_s);
    Button4 = new QPushButton(u"删除"_s, ClientArea);
    Button4->setObjectName(u"Button4"_s);
    buttons->addWidget(Button1);
    buttons->addWidget(Button4);
    buttons->addStretch(1);
    grid->addLayout(buttons, 4, 1);
    grid->setColumnStretch(1, 1);
    resize(460, 360);

    connect(TreeView1, &QTreeWidget::currentItemChanged, this, &TFieldItemFrm::nodeSelected);
    connect(Edit1, &QLineEdit::textEdited, this, &TFieldItemFrm::nameEdited);
    connect(Memo1, &QPlainTextEdit::textChanged, this, &TFieldItemFrm::entriesEdited);
    ConnectCommand(Button1, &QPushButton::clicked, this, &TFieldItemFrm::newList);
    ConnectCommand(Button4, &QPushButton::clicked, this, &TFieldItemFrm::deleteList);

    // The lists are loaded as soon as the dialog is built.
    ReadLists();
}

void TFieldItemFrm::ReadLists()
{
    TreeView1->clear();
    for (const RPickItem &item : TPickItemSet::LoadAll())
        addNode(item);
    // The snapshot is taken from the nodes, after addNode has normalised line breaks, so it holds
    // the same text the nodes hold.
    m_read = Items();
    // With no lists, topLevelItem(0) is null and nothing is selected.
    TreeView1->setCurrentItem(TreeView1->topLevelItem(0));
    // Called explicitly because the current item may not change here (null before and after), so
    // no signal would fill the editors.
    nodeSelected();
}

QTreeWidgetItem *TFieldItemFrm::addNode(const RPickItem &item)
{
    auto *node = new QTreeWidgetItem(TreeView1, QStringList { item.Label });
    node->setData(0, IdRole, item.Id);
    // the memo shows line breaks of any kind as its own
    QString entries = item.Items;
    // For example, entries read as "A\r\nB" are kept as "A\nB".
    entries.replace(u"\r\n"_s, u"\n"_s);
    node->setData(0, ItemsRole, entries);
    node->setData(0, VersionRole, item.RowVer);
    return node;
}

RPickItems TFieldItemFrm::Items() const
{
    RPickItems out;
    for (int i = 0; i < TreeView1->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *node = TreeView1->topLevelItem(i);
        // The braces follow the member order id, name, entries, row version.
        out << RPickItem { node->data(0, IdRole).toInt(), node->text(0), node->data(0, ItemsRole).toString(),
                           node->data(0, VersionRole).toInt() };
    }
    return out;
}

void TFieldItemFrm::nodeSelected()
{
    const QTreeWidgetItem *node = TreeView1->currentItem();
    // The flag stops entriesEdited from writing back while the memo is being filled. Edit1 needs
    // no guard because textEdited is not emitted by setText.
    m_loading = true;
    Edit1->setText(node ? node->text(0) : QString());
    Memo1->setPlainText(node ? node->data(0, ItemsRole).toString() : QString());
    m_loading = false;
    // with nothing selected there is nothing to edit
    Edit1->setEnabled(node);
    Memo1->setEnabled(node);
    Button4->setEnabled(node);
}

void TFieldItemFrm::nameEdited(const QString &text)
{
    if (QTreeWidgetItem *node = TreeView1->currentItem())
        node->setText(0, text);
}

void TFieldItemFrm::entriesEdited()
{
    if (m_loading)
        return;
    if (QTreeWidgetItem *node = TreeView1->currentItem())
        node->setData(0, ItemsRole, Memo1->toPlainText());
}

void TFieldItemFrm::newList()
{
    // Id 0 marks a list not yet stored; its entries start empty.
    QTreeWidgetItem *node = addNode(RPickItem { 0, u"新的项目"_s, QString() });
    TreeView1->setCurrentItem(node);
    Edit1->setFocus();
    Edit1->selectAll();
}

void TFieldItemFrm::deleteList()
{
    QTreeWidgetItem *node = TreeView1->currentItem();
    if (!node)
        return;
    const int at = TreeView1->indexOfTopLevelItem(node);
    // The neighbour above is preferred, then the one below. For example, deleting the first node
    // selects the second, and deleting the only node gives null.
    QTreeWidgetItem *next = TreeView1->topLevelItem(at > 0 ? at - 1 : at + 1);
    // The selection moves before the node is deleted, so the editors switch to the neighbour.
    TreeView1->setCurrentItem(next);
    delete node;
    // Once the last list is gone, this clears and disables the editors.
    if (!next)
        nodeSelected();
}

bool TFieldItemFrm::CloseQuery()
{
    RPickItems items = Items();
    // items is captured by reference, so the ids and versions the save assigns land in it and are
    // copied into the nodes below.
    if (!SaveOrReload([&] { return TPickItemSet::SaveAll(items, m_read); }, [this] { ReadLists(); }))
        return false;
    // the window may stay open (a caller's check): a second save compares
    // with what this one stored
    for (qsizetype i = 0; i < items.size(); ++i) {
        // Index i matches the tree because Items() walked the nodes in tree order.
        TreeView1->topLevelItem(int(i))->setData(0, IdRole, items.at(i).Id);
        TreeView1->topLevelItem(int(i))->setData(0, VersionRole, items.at(i).RowVer);
    }
    m_read = items;
    return true;
}

bool EditPickItems(QWidget *parent)
{
    TFieldItemFrm form(parent);
    return ExecModal(&form) == QDialog::Accepted;
}
