/*
 * Edits the captions stored in the label slots of the global options. FillLabels refreshes
 * GOptions and builds a group node per requested group. Each group has a child per slot, carrying
 * a TLabelDef with the slot, the stored text, the edited text and a default name. Selecting a
 * child shows its default name and edited text, and editing updates both the definition and the
 * node caption. CloseQuery writes the edited text of every child into GOptions, saves those rows
 * in one transaction and reloads the labels. editLabels creates GOptions when it is missing and
 * runs the dialog modally.
 */
#include "OptionLabelsFrm.h"

#include "data/Database.h"
#include "forms/ExecModal.h"
#include "proj/Operator.h"
#include "proj/OptionLabels.h"
#include "proj/Options.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Registers TLabelDef with the meta-type system so it can be stored in a node's QVariant.
Q_DECLARE_METATYPE(TLabelDef)

TOptionLabelsFrm::TOptionLabelsFrm(QWidget *parent)
    : TADlgFrm(parent)
{
    setObjectName(u"OptionLabelsFrm"_s);
    setWindowTitle(u"标签定义"_s);

    auto *outer = new QVBoxLayout(ClientArea);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *layout = new QHBoxLayout();
    outer->addLayout(layout, 1);
    TreeView1 = new QTreeWidget(ClientArea);
    TreeView1->setObjectName(u"TreeView1"_s);
    TreeView1->setHeaderHidden(true);
    TreeView1->setColumnCount(1);
    TreeView1->setMinimumWidth(180);
    layout->addWidget(TreeView1);

    auto *right = new QVBoxLayout();
    Label1 = new QLabel(ClientArea);
    Label1->setObjectName(u"Label1"_s);
    right->addWidget(Label1);
    Edit1 = new QLineEdit(ClientArea);
    Edit1->setObjectName(u"Edit1"_s);
    Edit1->setMaxLength(255);
    right->addWidget(Edit1);
    right->addStretch(1);
    layout->addLayout(right, 1);
    Label2 = new QLabel(u"以上改动在之后打开的窗口中生效！"_s, ClientArea);
    Label2->setObjectName(u"Label2"_s);
    outer->addWidget(Label2);
    resize(420, 360);

    connect(TreeView1, &QTreeWidget::currentItemChanged, this, &TOptionLabelsFrm::nodeSelected);
    connect(Edit1, &QLineEdit::textEdited, this, &TOptionLabelsFrm::textEdited);
    // Called once so the editors start empty and disabled before any labels are filled.
    nodeSelected();
}

QTreeWidgetItem *TOptionLabelsFrm::addGroup(const QString &caption)
{
    return new QTreeWidgetItem(TreeView1, QStringList { caption });
}

void TOptionLabelsFrm::addLabel(QTreeWidgetItem *group, int slot, const QString &name)
{
    TLabelDef def;
    def.Slot = slot;
    def.Text = GOptions->GetText(slot);
    // Edited starts as the stored text; only Edited changes while the dialog is open.
    def.Edited = def.Text;
    // The generic name is shown above the edit as the default.
    def.Default = name;
    auto *node = new QTreeWidgetItem(group, QStringList { def.Text });
    node->setData(0, DefRole, QVariant::fromValue(def));
}

void TOptionLabelsFrm::FillLabels(int groups)
{
    TreeView1->clear();
    // what other workstations saved counts, so the slots are read afresh
    GOptions->Refresh();
    if (groups & LedgerGroup) {
        QTreeWidgetItem *ledger = addGroup(u"设备台账"_s);
        for (int i = 1; i <= 7; ++i)
            addLabel(ledger, i == 7 ? LabelSlot::LedgerStr7 : LabelSlot::LedgerStr1 + i - 1, u"字符型%1"_s.arg(i));
        for (int i = 1; i <= 9; ++i)
            addLabel(ledger, LabelSlot::LedgerFloat1 + i - 1, u"数字型%1"_s.arg(i));
    }
    if (groups & AccessoryGroup) {
        QTreeWidgetItem *accessory = addGroup(u"附件"_s);
        for (int i = 1; i <= 3; ++i)
            addLabel(accessory, LabelSlot::AccessoryStr1 + i - 1, u"字符型%1"_s.arg(i));
        for (int i = 1; i <= 3; ++i)
            addLabel(accessory, LabelSlot::AccessoryFloat1 + i - 1, u"数字型%1"_s.arg(i));
    }
    // The first group is expanded and made current. Group nodes carry no definition, so the
    // editors stay disabled until a label is picked.
    if (QTreeWidgetItem *first = TreeView1->topLevelItem(0)) {
        first->setExpanded(true);
        TreeView1->setCurrentItem(first);
    }
    nodeSelected();
}

TLabelDef TOptionLabelsFrm::LabelDef(const QTreeWidgetItem *node)
{
    // A node without a stored definition, or no node at all, yields a default-constructed
    // TLabelDef.
    return node ? node->data(0, DefRole).value<TLabelDef>() : TLabelDef();
}

QTreeWidgetItem *TOptionLabelsFrm::LabelNode(int slot) const
{
    // A linear search over both levels of the tree.
    for (int g = 0; g < TreeView1->topLevelItemCount(); ++g) {
        QTreeWidgetItem *group = TreeView1->topLevelItem(g);
        for (int i = 0; i < group->childCount(); ++i)
            if (LabelDef(group->child(i)).Slot == slot)
                return group->child(i);
    }
    return nullptr;
}

void TOptionLabelsFrm::nodeSelected()
{
    const TLabelDef def = LabelDef(TreeView1->currentItem());
    // A positive slot is what marks a label node, as opposed to a group.
    const bool label = def.Slot > 0;
    // While the flag is set, textEdited returns at once.
    m_loading = true;
    Label1->setText(label ? def.Default : QString());
    Edit1->setText(label ? def.Edited : QString());
    m_loading = false;
    Label1->setEnabled(label);
    Edit1->setEnabled(label);
}

void TOptionLabelsFrm::textEdited(const QString &text)
{
    if (m_loading)
        return;
    QTreeWidgetItem *node = TreeView1->currentItem();
    TLabelDef def = LabelDef(node);
    // Nothing is stored when a group is selected or nothing is selected.
    if (def.Slot <= 0)
        return;
    def.Edited = text;
    node->setData(0, DefRole, QVariant::fromValue(def));
    node->setText(0, text);
}

bool TOptionLabelsFrm::CloseQuery()
{
    QList<int> written;
    for (int g = 0; g < TreeView1->topLevelItemCount(); ++g) {
        const QTreeWidgetItem *group = TreeView1->topLevelItem(g);
        for (int i = 0; i < group->childCount(); ++i) {
            const TLabelDef def = LabelDef(group->child(i));
            // Every label is written, whether it was edited or not, and its slot is recorded for
            // saving.
            GOptions->SetText(def.Slot, def.Edited);
            written << def.Slot;
        }
    }
    {
        TTransaction transaction(GOptions->Database());
        GOptions->SaveRows(written);
        transaction.Commit();
    }
    // The labels are reloaded from the saved options; windows opened later show the new captions.
    LoadOptionLabels(*GOptions);
    return true;
}

namespace {

bool editLabels(QWidget *parent, int groups)
{
    CurrentOperator->CheckRight(Rights::Options);
    if (!GOptions)
        GOptions = new TOptions();
    // Without a parent, the dialog is owned by the main form.
    TOptionLabelsFrm form(parent ? parent : ZqMainForm());
    form.FillLabels(groups);
    return ExecModal(&form) == QDialog::Accepted;
}

} // namespace

bool EditOptionLabels(QWidget *parent)
{
    // Shows both the ledger and the accessory groups.
    return editLabels(parent, TOptionLabelsFrm::BothGroups);
}

bool EditAccessoryLabels(QWidget *parent)
{
    // Shows only the accessory group.
    return editLabels(parent, TOptionLabelsFrm::AccessoryGroup);
}
