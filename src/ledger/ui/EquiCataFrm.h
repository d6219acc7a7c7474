#pragma once

#include "TreeEditFrm.h"
#include "ledger/EquiCata.h"

#include <functional>

using TEquiCataNode = TTreeNodeOf<TEquiCataData>;

// "设备分类": the category tree, edited as a whole and saved at once (what changed), or
// shown for picking one category. The editing mode starts at the category
// used last (kept in option slot 119) and remembers the one selected when it
// closes.
class TEquicataEditFrm : public TTreeEditFrm
{
    Q_OBJECT

public:
    // Option slot of the category selected last in the editing mode.
    static constexpr int LastCataSlot = 119;

    // selectId: picking mode only, the category selected at the start.
    explicit TEquicataEditFrm(TMode mode, int selectId = -1, QWidget *parent = nullptr);

    // Picking mode: receives the chosen category when "确定" is pressed.
    std::function<void(const TEquiCataData &)> OnPick;

    // The record of the selected node, or nullptr.
    const TEquiCataData *SelectedCata() const;

    QPushButton *btnLayout1 = nullptr; // editing mode; no function yet

    void done(int result) override;

protected:
    QList<TTreeNode *> LoadNodes() override;
    TTreeNode *NewNode(const QString &name) override;
    void SaveNodes(const QList<TTreeNode *> &nodes) override;
    bool PickNode(TTreeNode *node) override;
    bool OpenEditor() override;

private:
    void rememberSelection();

    QList<TEquiCataData> m_read; // the records as LoadNodes read them (or the last save stored them)
};

// The editing mode, after the right "设备.分类" (aborting check). True when
// closed with OK (the tree was saved, or left unchanged).
bool EditCatas(QWidget *parent = nullptr);
// The picking mode (no right needed), starting at the category with the id;
// the callback receives the chosen category. True when closed with OK.
bool PickCata(QWidget *parent, int id, const std::function<void(const TEquiCataData &)> &callback);
// The picking mode starting at cata.Id; the chosen category is written to
// cata. True when one was chosen.
bool PickCata(QWidget *parent, TEquiCataData &cata);
