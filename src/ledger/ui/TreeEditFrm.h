#pragma once

#include "forms/BaseForms.h"
#include "ledger/TreeCodes.h"

#include <QIcon>
#include <QList>
#include <QString>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <functional>
#include <utility>

class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QLabel;
class QLineEdit;
class QPushButton;

// One node of an edited tree. It owns a copy of its record; the database is
// written only when the tree is saved.
class TTreeNode : public QTreeWidgetItem
{
public:
    TTreeNode()
        : QTreeWidgetItem(QTreeWidgetItem::UserType)
    { }
    virtual int Id() const = 0;
    virtual int SlfId() const = 0;
    virtual int PrtId() const = 0;
    // The record's text fields as the window edits them: 0 is the name, then
    // the window's other fields in their order.
    virtual QString Value(int field) const = 0;
    virtual void SetValue(int field, const QString &value) = 0;
    virtual void SetPosition(const TTreePosition &position) = 0;
};

// A node holding a record with the members Id, Code, Name, SlfId and PrtId;
// texts names the record's text members in field order (the name first).
template<class Data> class TTreeNodeOf : public TTreeNode
{
public:
    using TTexts = QList<QString Data::*>;

    TTreeNodeOf(const Data &record, const TTexts &texts)
        : Rec(record)
        , m_texts(texts)
    {
        setText(0, Rec.Name);
    }

    Data Rec;

    int Id() const override { return Rec.Id; }
    int SlfId() const override { return Rec.SlfId; }
    int PrtId() const override { return Rec.PrtId; }
    QString Value(int field) const override { return Rec.*(m_texts.at(field)); }
    void SetValue(int field, const QString &value) override { Rec.*(m_texts.at(field)) = value; }
    void SetPosition(const TTreePosition &position) override
    {
        Rec.SlfId = position.SlfId;
        Rec.PrtId = position.PrtId;
        Rec.Code = position.Code;
    }

private:
    TTexts m_texts;
};

// Hands the records of the nodes (in the given order) and the records as the
// window read them to save, which may change the former (new ids, versions)
// or raise; only when it went through are the records copied back into the
// nodes and do they count as read (a second save compares with them).
template<class Data, class Save> void SaveNodeRecords(const QList<TTreeNode *> &nodes, QList<Data> &read, Save save)
{
    QList<Data> list;
    list.reserve(nodes.size());
    for (const TTreeNode *node : nodes)
        list << static_cast<const TTreeNodeOf<Data> *>(node)->Rec;
    save(list, std::as_const(read));
    for (qsizetype i = 0; i < nodes.size() && i < list.size(); ++i)
        static_cast<TTreeNodeOf<Data> *>(nodes.at(i))->Rec = list.at(i);
    read = list;
}

// The tree control. A node is dragged by itself (with its sub-tree); where it
// may land and what the drop does is decided by the window (OnDrop, target
// nullptr for the empty area).
class TNodeTree : public QTreeWidget
{
    Q_OBJECT

public:
    explicit TNodeTree(QWidget *parent = nullptr);

    std::function<bool(QTreeWidgetItem *source, QTreeWidgetItem *target)> OnDrop;
    void SetDragging(bool on);

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QTreeWidgetItem *m_dragged = nullptr;
};

// The window shared by the department tree and the category tree.
//
// Editing mode: the tree on the left, the fields of the selected node on the
// right (the read-only path of its parents first); typing writes into the
// node's record at once, "新增" and "删除" change the tree, dragging moves a
// node with its sub-tree. "确定" numbers the tree from its display order and
// saves what changed since the tree was read; a failed save keeps the window
// open with every edit. A save refused because another workstation changed
// the tree meanwhile says so and offers to read the tree again (the edits
// are then dropped).
//
// Picking mode: the tree only; "确定" (or a double click on a node without
// children) hands the selected record to the caller; "设置" opens the editing
// mode and reads the tree again when that was closed with OK.
class TTreeEditFrm : public TADlgFrm
{
    Q_OBJECT

public:
    enum class TMode { Edit, Pick };

    // The name a new node starts with.
    static inline const QString NewNodeName = QStringLiteral("新的分类");

    explicit TTreeEditFrm(TMode mode, QWidget *parent = nullptr);
    ~TTreeEditFrm() override;

    TMode Mode() const { return m_mode; }
    bool Modified() const { return m_modified; }
    QTreeWidget *Tree() const;
    // The node in focus, or nullptr.
    TTreeNode *SelectedNode() const;
    // Makes the node with the id current; false when there is none.
    bool SelectId(int id);

    // Reads the records and builds the tree anew. Each record hangs under the
    // first node (display order) whose SlfId equals its PrtId, else at top
    // level; parents show the folder image.
    void BuildTree();

    // "新增": a new node (Id 0, "新的分类", position 0) as the last child of
    // the selected node, or at top level; it becomes current with its name
    // selected.
    void AddNode();
    // "删除": after the confirmation, removes the selected node with its
    // sub-tree from the tree (the database follows at the save).
    void DeleteNode();
    // Whether source may be dropped on target (nullptr: the tree's empty
    // area): never on itself, its own parent or one of its descendants; on
    // the empty area only a node that has a parent.
    static bool CanDropNode(const QTreeWidgetItem *source, const QTreeWidgetItem *target);
    // Makes source (with its sub-tree) the last child of target, or the last
    // top-level node; false, and nothing changed, when the drop is refused.
    bool DropNode(QTreeWidgetItem *source, QTreeWidgetItem *target);
    // Numbers every node from the display order; answers the nodes in it.
    QList<TTreeNode *> Renumber();
    // The names of the parents, outermost first, each followed by "\".
    static QString ParentPath(const QTreeWidgetItem *node);

    TNodeTree *TreeView1;
    QLabel *lblHint1 = nullptr; // editing mode
    QWidget *pnlFields1 = nullptr; // editing mode
    QLineEdit *edtParent1 = nullptr; // editing mode
    QPushButton *btnAdd1 = nullptr; // editing mode
    QPushButton *btnDelete1 = nullptr; // editing mode
    QPushButton *btnSetup1 = nullptr; // picking mode

protected:
    struct TFieldDef
    {
        QString ObjectName;
        QString Label;
        int MaxLength = 0; // 0: a memo (several lines, no limit)
    };
    // Editing mode: the caption of the parent path and the text fields, the
    // name first, in the order of the node's values.
    void SetupFields(const QString &parentLabel, const QList<TFieldDef> &fields);
    // Builds the tree and makes the first selection; called once by the
    // descendant's constructor. Editing mode: the first node, then the node
    // with the id when there is one. Picking mode: the node with the id.
    void Start(int selectId);
    // Adds a command button to the left of the dialog buttons.
    QPushButton *AddCommand(const QString &objectName, const QString &text);

    // Unattached nodes, one per stored record, in position order.
    virtual QList<TTreeNode *> LoadNodes() = 0;
    // A node for a new record: Id 0, the given name, position 0.
    virtual TTreeNode *NewNode(const QString &name) = 0;
    // Saves the records of the nodes (display order, already numbered)
    // against the records LoadNodes read, and copies the stored records
    // back; raises on failure (EStaleRow when the tree changed elsewhere).
    virtual void SaveNodes(const QList<TTreeNode *> &nodes) = 0;
    // Hands the node's record to the caller; false when nobody asked.
    virtual bool PickNode(TTreeNode *node) = 0;
    // "设置" of the picking mode: answers whether the editor ended with OK.
    virtual bool OpenEditor() = 0;

    bool CloseQuery() override;

private:
    static TTreeNode *nodeOf(QTreeWidgetItem *item);
    void showNode(TTreeNode *node);
    void fieldEdited(int field, const QString &text);
    void refreshIcons();
    void saveEdits();
    void reload();
    void setupPressed();

    TMode m_mode;
    bool m_modified = false;
    bool m_filling = false;
    int m_commands = 0;
    QList<QWidget *> m_fields;
    QLabel *m_parentLabel = nullptr;
    QIcon m_folder;
    QIcon m_leaf;
};
