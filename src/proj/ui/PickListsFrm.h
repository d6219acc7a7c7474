#pragma once

#include "forms/BaseForms.h"
#include "proj/PickListSet.h"

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class TzqMemo;

// "下拉选项": the users' drop-down lists, grouped in a tree; the memo edits
// the selected list. OK writes the lists that were changed, and only those,
// in one transaction, each only while nobody changed it since it was read.
class TPickListFrm : public TADlgFrm
{
    Q_OBJECT

public:
    // What a tree node keeps: the slot key (0 on a group node), the list
    // text, whether it was changed and the version of the slot's row as read.
    static constexpr int KeyRole = Qt::UserRole;
    static constexpr int ListRole = Qt::UserRole + 1;
    static constexpr int ChangedRole = Qt::UserRole + 2;
    static constexpr int VersionRole = Qt::UserRole + 3;

    explicit TPickListFrm(QWidget *parent = nullptr);

    QTreeWidget *TreeView1;
    QLabel *Label3; // caption of the selected node
    TzqMemo *Memo1;
    QLabel *Label1; // the hint

    QTreeWidgetItem *AddGroup(const QString &caption);
    // A list node with the list as read.
    QTreeWidgetItem *AddList(QTreeWidgetItem *group, const TPickListText &list, const QString &caption);
    // The list node of a slot, or nullptr.
    QTreeWidgetItem *ListNode(int key) const;
    // Writes the changed lists; false (with the message shown and nothing
    // written) when that failed. Lists changed elsewhere meanwhile are
    // reported with the offer to read every list again (the edits are then
    // dropped).
    bool SaveChanged();
    // Reads every list again; no list is changed afterwards.
    void ReadLists();

protected:
    bool CloseQuery() override;

private:
    void fillTree();
    void nodeSelected();
    void memoChanged();
    bool m_loading = false;
};

// The menu command: right "选项设置" first, then the dialog, modal.
void ShowPickLists(QWidget *parent = nullptr);
