#pragma once

#include "forms/BaseForms.h"

#include <QString>

class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

// What a label node of the dialog keeps: its slot, the label as it was, the
// edited text and the default name the node stands for.
struct TLabelDef
{
    int Slot = 0;
    QString Text;
    QString Edited;
    QString Default;
};

// "标签定义": renames the spare columns of the ledger and of the accessories.
// The tree holds a node per label under its group; the box edits the
// selected label. OK writes the labels into their option slots in one
// transaction and loads the label variables again, so windows opened
// afterwards show the new captions.
class TOptionLabelsFrm : public TADlgFrm
{
    Q_OBJECT

public:
    enum Group { LedgerGroup = 1, AccessoryGroup = 2, BothGroups = LedgerGroup | AccessoryGroup };
    static constexpr int DefRole = Qt::UserRole; // a TLabelDef; none on a group node

    explicit TOptionLabelsFrm(QWidget *parent = nullptr);

    QTreeWidget *TreeView1;
    QLabel *Label1; // the default name of the selected label
    QLineEdit *Edit1;
    QLabel *Label2; // the note

    // Fills the tree with the groups asked for; the first is expanded.
    void FillLabels(int groups);
    // The label node of a slot, or nullptr.
    QTreeWidgetItem *LabelNode(int slot) const;
    static TLabelDef LabelDef(const QTreeWidgetItem *node);

protected:
    bool CloseQuery() override;

private:
    QTreeWidgetItem *addGroup(const QString &caption);
    void addLabel(QTreeWidgetItem *group, int slot, const QString &name);
    void nodeSelected();
    void textEdited(const QString &text);
    bool m_loading = false;
};

// The menu command: right "选项设置" first, then the dialog with both groups,
// modal. True when it closed with OK.
bool EditOptionLabels(QWidget *parent = nullptr);
// The same on the accessory labels only (the accessories window's "标签").
bool EditAccessoryLabels(QWidget *parent = nullptr);
