/*
 * Fills the generic tree editor with equipment categories. LoadNodes reads every category record
 * into m_read and wraps each one in a node that shows its name and note. SaveNodes hands the
 * edited nodes and m_read to TEquiCataSet::SaveTree through SaveNodeRecords, and PickNode passes
 * the chosen record to OnPick. The editing mode starts at the category stored in LastCataSlot and
 * writes the selection back when it closes. The free functions open the window modally, and only
 * the editing one checks the classifying right.
 */
#include "EquiCataFrm.h"

#include "forms/Command.h"
#include "forms/ExecModal.h"
#include "proj/KeyValue.h"
#include "proj/Operator.h"

#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// The text fields of a category in the order of the window's controls.
const TEquiCataNode::TTexts &cataTexts()
{
    // Built once on first use; by position, Name pairs with edtName1 and Note with edtNote1 as set
    // up in the constructor.
    static const TEquiCataNode::TTexts texts { &TEquiCataData::Name, &TEquiCataData::Note };
    return texts;
}

} // namespace

TEquicataEditFrm::TEquicataEditFrm(TMode mode, int selectId, QWidget *parent)
    : TTreeEditFrm(mode, parent)
{
    setObjectName(u"EquicataEditFrm"_s);
    if (mode == TMode::Edit) {
        setWindowTitle(u"设备分类"_s);
        SetupFields(u"上级分类"_s,
                    { { u"edtName1"_s, u"分类名称"_s, TreeTextWidth }, { u"edtNote1"_s, u"备注"_s, TreeTextWidth } });
        // The layout of a category's field box is not edited here yet.
        btnLayout1 = AddCommand(u"btnLayout1"_s, u"布局"_s);
        btnLayout1->setEnabled(false);
        // In the editing mode the passed selectId is replaced by the stored slot value, or by -1
        // when there is no key-value store.
        selectId = GKeyValue ? GKeyValue->GetInt(LastCataSlot) : -1;
    }
    Start(selectId);
}

const TEquiCataData *TEquicataEditFrm::SelectedCata() const
{
    // Every node in this tree comes from LoadNodes or NewNode, both of which create a
    // TEquiCataNode.
    const auto *node = static_cast<const TEquiCataNode *>(SelectedNode());
    return node ? &node->Rec : nullptr;
}

void TEquicataEditFrm::done(int result)
{
    TTreeEditFrm::done(result);
    // closing never fails: a failure to remember is reported on its own, or
    // with the command that closed the window
    if (Mode() == TMode::Edit)
        RunReaction(this, [this] { rememberSelection(); });
}

void TEquicataEditFrm::rememberSelection()
{
    // A new category has an id only after a save; an unsaved one is not kept.
    const TTreeNode *node = SelectedNode();
    if (!node || node->Id() <= 0 || !GKeyValue)
        return;
    // The store is written only when the kept id differs from the selection.
    if (GKeyValue->GetInt(LastCataSlot) != node->Id())
        GKeyValue->SetInt(LastCataSlot, node->Id());
}

QList<TTreeNode *> TEquicataEditFrm::LoadNodes()
{
    TEquiCataSet set;
    set.Open();
    QList<TTreeNode *> nodes;
    nodes.reserve(set.RecordCount());
    TDataSet *ds = set.DataSet();
    // m_read is refilled in step with the nodes, so SaveNodes has the records as they were read to
    // set against the edited tree.
    m_read.clear();
    for (ds->First(); !ds->Eof(); ds->Next()) {
        m_read << set.GetData();
        nodes << new TEquiCataNode(m_read.last(), cataTexts());
    }
    return nodes;
}

TTreeNode *TEquicataEditFrm::NewNode(const QString &name)
{
    // A new category carries only its name; it gets an id only when the tree is saved.
    TEquiCataData cata;
    cata.Name = name;
    return new TEquiCataNode(cata, cataTexts());
}

void TEquicataEditFrm::SaveNodes(const QList<TTreeNode *> &nodes)
{
    SaveNodeRecords<TEquiCataData>(
        nodes, m_read, [](TEquiCataDatas &catas, const TEquiCataDatas &read) { TEquiCataSet::SaveTree(catas, read); });
}

bool TEquicataEditFrm::PickNode(TTreeNode *node)
{
    // Without a callback the pick is refused and false is returned.
    if (!OnPick)
        return false;
    OnPick(static_cast<TEquiCataNode *>(node)->Rec);
    return true;
}

bool TEquicataEditFrm::OpenEditor()
{
    // Opens the editing mode nested over this window and answers whether it was closed with OK.
    return EditCatas(this);
}

// ---------------------------------------------------------------------------

bool EditCatas(QWidget *parent)
{
    // The aborting check runs before the window is built; without a parent the main form is used.
    CurrentOperator->CheckRight(Rights::Classify);
    TEquicataEditFrm form(TTreeEditFrm::TMode::Edit, -1, parent ? parent : ZqMainForm());
    return ExecModal(&form) == QDialog::Accepted;
}

bool PickCata(QWidget *parent, int id, const std::function<void(const TEquiCataData &)> &callback)
{
    TEquicataEditFrm form(TTreeEditFrm::TMode::Pick, id, parent ? parent : ZqMainForm());
    form.OnPick = callback;
    return ExecModal(&form) == QDialog::Accepted;
}

bool PickCata(QWidget *parent, TEquiCataData &cata)
{
    TEquiCataData chosen;
    bool picked = false;
    const bool ok = PickCata(parent, cata.Id, [&](const TEquiCataData &c) {
        chosen = c;
        picked = true;
    });
    // The category is written only when the dialog closed with OK and the callback actually ran;
    // OK without a pick leaves cata unchanged.
    if (!ok || !picked)
        return false;
    cata = chosen;
    return true;
}
