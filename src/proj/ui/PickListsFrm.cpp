/*
 * Edits pick lists, each a block of lines kept in the key-value store, in a tree of groups and
 * lists beside one memo. Every list node carries its text, a changed flag and a row version in
 * item data roles, so edits made in the memo live in the tree until OK. CloseQuery saves all
 * changed lists in one SavePickLists call. When that is refused, ReadLists can read the tree again
 * while keeping the current node by key or group caption. m_loading marks text set by code, so
 * memoChanged does not count it as an edit.
 */
#include "PickListsFrm.h"

#include "data/Errors.h"
#include "data/Prompter.h"
#include "forms/ExecModal.h"
#include "forms/StaleSave.h"
#include "grids/ZqMemo.h"
#include "proj/KeyValue.h"
#include "proj/Operator.h"

#include <QColor>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TPickListFrm::TPickListFrm(QWidget *parent)
    : TADlgFrm(parent)
{
    setObjectName(u"PickListFrm"_s);
    setWindowTitle(u"下拉选项"_s);

    auto *layout = new QHBoxLayout(ClientArea);
    layout->setContentsMargins(0, 0, 0, 0);
    TreeView1 = new QTreeWidget(ClientArea);
    TreeView1->setObjectName(u"TreeView1"_s);
    TreeView1->setHeaderHidden(true);
    TreeView1->setColumnCount(1);
    TreeView1->setMinimumWidth(160);
    layout->addWidget(TreeView1);

    auto *right = new QVBoxLayout();
    Label3 = new QLabel(ClientArea);
    Label3->setObjectName(u"Label3"_s);
    right->addWidget(Label3);
    Memo1 = new TzqMemo(ClientArea);
    Memo1->setObjectName(u"Memo1"_s);
    right->addWidget(Memo1, 1);
    Label1 = new QLabel(u"一行一项,切勿空行！"_s, ClientArea);
    Label1->setObjectName(u"Label1"_s);
    right->addWidget(Label1);
    layout->addLayout(right, 1);
    resize(460, 380);

    connect(TreeView1, &QTreeWidget::currentItemChanged, this, &TPickListFrm::nodeSelected);
    connect(Memo1, &QPlainTextEdit::textChanged, this, &TPickListFrm::memoChanged);

    // The signals are connected first, so setCurrentItem below already runs nodeSelected. The
    // explicit call covers an empty tree.
    fillTree();
    if (QTreeWidgetItem *first = TreeView1->topLevelItem(0)) {
        first->setExpanded(true);
        TreeView1->setCurrentItem(first);
    }
    nodeSelected();
}

QTreeWidgetItem *TPickListFrm::AddGroup(const QString &caption)
{
    auto *node = new QTreeWidgetItem(TreeView1, QStringList { caption });
    // Key 0 marks a group; every test for a list checks that the key is above 0.
    node->setData(0, KeyRole, 0);
    return node;
}

QTreeWidgetItem *TPickListFrm::AddList(QTreeWidgetItem *group, const TPickListText &list, const QString &caption)
{
    auto *node = new QTreeWidgetItem(group, QStringList { caption });
    node->setData(0, KeyRole, list.Key);
    node->setData(0, ListRole, list.Text);
    node->setData(0, ChangedRole, false);
    node->setData(0, VersionRole, list.RowVer);
    return node;
}

void TPickListFrm::fillTree()
{
    // what other workstations saved counts, so the slots are read afresh
    QList<int> keys;
    // The keys go in PickListItems order, and lists.at(i) below relies on ReadPickLists answering
    // in that same order.
    for (const TPickListItem &item : PickListItems())
        keys << item.Key;
    const TPickListTexts lists = ReadPickLists(*GKeyValue, keys);
    for (const QString &group : PickListGroups()) {
        QTreeWidgetItem *groupNode = AddGroup(group);
        // Items are matched to groups by caption, so an item whose Group names no group gets no
        // node.
        for (qsizetype i = 0; i < PickListItems().size(); ++i)
            if (PickListItems().at(i).Group == group)
                AddList(groupNode, lists.at(i), PickListItems().at(i).Name);
    }
}

void TPickListFrm::ReadLists()
{
    // Key and caption are taken before clear, which deletes the items.
    const int key = TreeView1->currentItem() ? TreeView1->currentItem()->data(0, KeyRole).toInt() : 0;
    const QString group = TreeView1->currentItem() ? TreeView1->currentItem()->text(0) : QString();
    m_loading = true;
    // The rebuild drops unsaved edits in the tree: every node is read afresh with its changed flag
    // false.
    TreeView1->clear();
    fillTree();
    m_loading = false;
    // The current node is restored by the old key, else by the group with the old caption, else as
    // the first group. A selected group has key 0, so it is found by its caption.
    QTreeWidgetItem *current = key > 0 ? ListNode(key) : nullptr;
    for (int g = 0; !current && g < TreeView1->topLevelItemCount(); ++g)
        if (TreeView1->topLevelItem(g)->text(0) == group)
            current = TreeView1->topLevelItem(g);
    if (!current)
        current = TreeView1->topLevelItem(0);
    // Every parent is expanded so the restored node is visible.
    for (QTreeWidgetItem *up = current ? current->parent() : nullptr; up; up = up->parent())
        up->setExpanded(true);
    if (current)
        current->setExpanded(true);
    TreeView1->setCurrentItem(current);
    nodeSelected();
}

QTreeWidgetItem *TPickListFrm::ListNode(int key) const
{
    for (int g = 0; g < TreeView1->topLevelItemCount(); ++g) {
        QTreeWidgetItem *group = TreeView1->topLevelItem(g);
        for (int i = 0; i < group->childCount(); ++i)
            if (group->child(i)->data(0, KeyRole).toInt() == key)
                return group->child(i);
    }
    return nullptr;
}

void TPickListFrm::nodeSelected()
{
    const QTreeWidgetItem *node = TreeView1->currentItem();
    // Only nodes with a key above 0 are lists; a group, or no node at all, disables the memo.
    const bool list = node && node->data(0, KeyRole).toInt() > 0;
    Label3->setText(node ? node->text(0) : QString());
    // m_loading keeps setPlainText from marking the node as changed through memoChanged.
    m_loading = true;
    if (list) {
        // the memo shows line breaks of any kind as its own
        QString text = node->data(0, ListRole).toString();
        // Only CRLF is folded here. The memo's text then has LF breaks, and memoChanged stores it
        // back that way.
        text.replace(u"\r\n"_s, u"\n"_s);
        Memo1->setPlainText(text);
    } else {
        Memo1->setPlainText(u"请选择子类"_s);
    }
    m_loading = false;
    Memo1->setEnabled(list);
    QPalette p = Memo1->palette();
    // A disabled memo takes the button colour, so it reads as inactive.
    p.setColor(QPalette::Base, list ? QColor(Qt::white) : palette().color(QPalette::Button));
    Memo1->setPalette(p);
}

void TPickListFrm::memoChanged()
{
    if (m_loading)
        return;
    QTreeWidgetItem *node = TreeView1->currentItem();
    if (!node || node->data(0, KeyRole).toInt() <= 0)
        return;
    // The whole memo text replaces the node's text on each change, and the flag stays set until a
    // save succeeds.
    node->setData(0, ListRole, Memo1->toPlainText());
    node->setData(0, ChangedRole, true);
}

bool TPickListFrm::SaveChanged()
{
    QList<QTreeWidgetItem *> changed;
    for (int g = 0; g < TreeView1->topLevelItemCount(); ++g) {
        QTreeWidgetItem *group = TreeView1->topLevelItem(g);
        for (int i = 0; i < group->childCount(); ++i)
            if (group->child(i)->data(0, ChangedRole).toBool())
                changed << group->child(i);
    }
    // With nothing changed, OK closes without touching the store.
    if (changed.isEmpty())
        return true;
    TPickListTexts lists;
    for (const QTreeWidgetItem *node : changed)
        lists << TPickListText { node->data(0, KeyRole).toInt(), node->data(0, ListRole).toString(),
                                 node->data(0, VersionRole).toInt() };
    bool saved = false;
    bool refused = true; // stays so when a list had changed elsewhere
    QString error;
    try {
        saved = SaveOrReload(
            [&] {
                const bool ok = SavePickLists(*GKeyValue, lists);
                // Reached only when SavePickLists returns. An exception thrown by it leaves
                // refused true unless it reaches the catch below.
                refused = false;
                return ok;
            },
            [this] { ReadLists(); });
    } catch (const EZqError &e) {
        refused = false;
        error = e.Message();
    }
    if (refused)
        return false; // the user was told, and asked whether to read the lists again
    // SavePickLists answering false, or an error caught above, ends here, with the error text
    // appended when there is one.
    if (!saved) {
        QString text = u"\r\n数据保存失败"_s;
        if (!error.isEmpty())
            text += u"\r\n\r\n"_s + error;
        GPrompter().Message(Prompter::Icon::Error, text);
        return false;
    }
    for (qsizetype i = 0; i < changed.size(); ++i) {
        changed.at(i)->setData(0, ChangedRole, false);
        // lists.at(i) pairs with changed.at(i) because lists was built from changed in order. The
        // versions are taken from lists after the save.
        changed.at(i)->setData(0, VersionRole, lists.at(i).RowVer);
    }
    return true;
}

bool TPickListFrm::CloseQuery()
{
    // A failed or refused save keeps the window open with the edits still in it.
    return SaveChanged();
}

void ShowPickLists(QWidget *parent)
{
    // The right is checked before the form is built.
    CurrentOperator->CheckRight(Rights::Options);
    TPickListFrm form(parent ? parent : ZqMainForm());
    ExecModal(&form);
}
