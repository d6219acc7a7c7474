/*
 * Fills the shared tree editor with departments, either for editing them or for picking one.
 * LoadNodes reads every department into m_read and builds one node per record. SaveNodes passes
 * the edited nodes and m_read to TDeptSet::SaveTree, and PickNode hands the chosen record to
 * OnPick. EditDepts checks the right, then reopens the shared GDeptSet after a save when it is
 * active; PickDept wraps the picking mode, either with a callback or by filling a record.
 */
#include "DeptEditFrm.h"

#include "forms/ExecModal.h"
#include "proj/Operator.h"

using namespace Qt::StringLiterals;

namespace {

// The text fields of a department in the order of the window's controls.
const TDeptNode::TTexts &deptTexts()
{
    // The order must match the fields given to SetupFields in the constructor: name, contact,
    // phone, address, note.
    static const TDeptNode::TTexts texts { &TDeptData::Name, &TDeptData::Linkman, &TDeptData::LinkTel,
                                           &TDeptData::Address, &TDeptData::Note };
    return texts;
}

} // namespace

TDeptEditFrm::TDeptEditFrm(TMode mode, int selectId, QWidget *parent)
    : TTreeEditFrm(mode, parent)
{
    setObjectName(u"DeptEditFrm"_s);
    // Only the edit mode gets a title and the five fields here.
    if (mode == TMode::Edit) {
        setWindowTitle(u"部门"_s);
        SetupFields(u"上级部门"_s,
                    { { u"edtName1"_s, u"部门名称"_s, TreeTextWidth },
                      { u"edtLinkman1"_s, u"联系人"_s, TreeTextWidth },
                      { u"edtLinkTel1"_s, u"联系电话"_s, TreeTextWidth },
                      { u"edtAddress1"_s, u"地址"_s, TreeTextWidth },
                      { u"memNote1"_s, u"备注"_s, 0 } });
    }
    Start(selectId);
}

const TDeptData *TDeptEditFrm::SelectedDept() const
{
    const auto *node = static_cast<const TDeptNode *>(SelectedNode());
    return node ? &node->Rec : nullptr;
}

QList<TTreeNode *> TDeptEditFrm::LoadNodes()
{
    TDeptSet set;
    set.Open();
    QList<TTreeNode *> nodes;
    nodes.reserve(set.RecordCount());
    TDataSet *ds = set.DataSet();
    // Cleared first so that a second load does not leave earlier rows in the baseline given to
    // SaveTree.
    m_read.clear();
    for (ds->First(); !ds->Eof(); ds->Next()) {
        m_read << set.AsData();
        nodes << new TDeptNode(m_read.last(), deptTexts());
    }
    return nodes;
}

TTreeNode *TDeptEditFrm::NewNode(const QString &name)
{
    TDeptData dept;
    dept.Name = name;
    return new TDeptNode(dept, deptTexts());
}

void TDeptEditFrm::SaveNodes(const QList<TTreeNode *> &nodes)
{
    SaveNodeRecords<TDeptData>(nodes, m_read,
                               [](TDeptDatas &depts, const TDeptDatas &read) { TDeptSet::SaveTree(depts, read); });
}

bool TDeptEditFrm::PickNode(TTreeNode *node)
{
    // Without OnPick set, which only PickDept does in this code, nothing is picked and false is
    // returned.
    if (!OnPick)
        return false;
    OnPick(static_cast<TDeptNode *>(node)->Rec);
    return true;
}

bool TDeptEditFrm::OpenEditor()
{
    // Opens the full editor from inside the window; EditDepts checks the department right itself.
    return EditDepts(this, -1);
}

// ---------------------------------------------------------------------------

bool EditDepts(QWidget *parent, int id)
{
    CurrentOperator->CheckRight(Rights::Depts);
    TDeptEditFrm form(TTreeEditFrm::TMode::Edit, id, parent ? parent : ZqMainForm());
    if (ExecModal(&form) != QDialog::Accepted)
        return false;
    // the shared list follows the saved tree
    if (GDeptSet && GDeptSet->Active())
        GDeptSet->Open();
    return true;
}

bool PickDept(QWidget *parent, int id, const std::function<void(const TDeptData &)> &callback)
{
    TDeptEditFrm form(TTreeEditFrm::TMode::Pick, id, parent ? parent : ZqMainForm());
    form.OnPick = callback;
    return ExecModal(&form) == QDialog::Accepted;
}

bool PickDept(QWidget *parent, TDeptData &dept)
{
    TDeptData chosen;
    bool picked = false;
    // Starts on the department's own Id. picked tells an accepted window with no pick apart from a
    // real pick, so dept changes only in the second case.
    const bool ok = PickDept(parent, dept.Id, [&](const TDeptData &d) {
        chosen = d;
        picked = true;
    });
    if (!ok || !picked)
        return false;
    dept = chosen;
    return true;
}
