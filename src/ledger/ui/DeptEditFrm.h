#pragma once

#include "TreeEditFrm.h"
#include "ledger/Dept.h"

#include <functional>

using TDeptNode = TTreeNodeOf<TDeptData>;

// "部门": the department tree, edited as a whole and saved at once (what changed), or shown
// for picking one department.
class TDeptEditFrm : public TTreeEditFrm
{
    Q_OBJECT

public:
    // selectId: the department selected at the start (-1 for none).
    explicit TDeptEditFrm(TMode mode, int selectId = -1, QWidget *parent = nullptr);

    // Picking mode: receives the chosen department when "确定" is pressed.
    std::function<void(const TDeptData &)> OnPick;

    // The record of the selected node, or nullptr.
    const TDeptData *SelectedDept() const;

protected:
    QList<TTreeNode *> LoadNodes() override;
    TTreeNode *NewNode(const QString &name) override;
    void SaveNodes(const QList<TTreeNode *> &nodes) override;
    bool PickNode(TTreeNode *node) override;
    bool OpenEditor() override;

private:
    QList<TDeptData> m_read; // the records as LoadNodes read them (or the last save stored them)
};

// The editing mode, after the right "部门设置" (aborting check); selects the
// department with the id when there is one. True when closed with OK (the
// tree was saved, or left unchanged).
bool EditDepts(QWidget *parent = nullptr, int id = -1);
// The picking mode (no right needed), starting at the department with the id;
// the callback receives the chosen department. True when closed with OK.
bool PickDept(QWidget *parent, int id, const std::function<void(const TDeptData &)> &callback);
// The picking mode starting at dept.Id; the chosen department is written to
// dept. True when one was chosen.
bool PickDept(QWidget *parent, TDeptData &dept);
