#pragma once

#include "fields/FieldRecords.h"
#include "forms/BaseForms.h"

class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TzqMemo;

// "下拉项目": the named drop-down lists user fields offer, one tree node
// each. Changes stay in the dialog until OK stores, at once, what changed
// since the lists were read; lists changed elsewhere meanwhile refuse the
// save with the offer to read them again.
class TFieldItemFrm : public TADlgFrm
{
    Q_OBJECT

public:
    // What a node keeps besides its text (the list's name).
    static constexpr int IdRole = Qt::UserRole;
    static constexpr int ItemsRole = Qt::UserRole + 1;
    static constexpr int VersionRole = Qt::UserRole + 2;

    explicit TFieldItemFrm(QWidget *parent = nullptr);

    QTreeWidget *TreeView1;
    QLineEdit *Edit1; // name of the selected list
    TzqMemo *Memo1; // its entries, one per line
    QPushButton *Button1; // "新增"
    QPushButton *Button4; // "删除"

    // The lists in tree order, as they would be stored.
    RPickItems Items() const;
    // Reads the lists again, dropping the edits.
    void ReadLists();

protected:
    bool CloseQuery() override;

private:
    QTreeWidgetItem *addNode(const RPickItem &item);
    void nodeSelected();
    void nameEdited(const QString &text);
    void entriesEdited();
    void newList();
    void deleteList();

    bool m_loading = false;
    RPickItems m_read; // the lists as read (or as the last save stored them), as the nodes show them
};

// Opens the drop-down list editor; true when it ended with OK.
bool EditPickItems(QWidget *parent);
