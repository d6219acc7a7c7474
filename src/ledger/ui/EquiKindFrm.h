#pragma once

#include "forms/BaseForms.h"
#include "ledger/EquiKind.h"

#include <QStringList>
#include <functional>
#include <memory>

class QModelIndex;
class QPushButton;
class TzqGridcx;

// "设备标识": the marks in an editable grid, saved all at once on OK; or,
// for picking, the marks with a choice column.
class TEquikindEditFrm : public TADlgFrm
{
    Q_OBJECT

public:
    enum TMode { fmEdit, fmPick };
    // Picking: given the chosen marks; false keeps the window open.
    using TPickedCallback = std::function<bool(const TEquikindDatas &)>;

    TEquikindEditFrm(QWidget *parent, TMode mode);
    ~TEquikindEditFrm() override;

    TMode Mode() const { return m_mode; }
    TEquikindSet *Kinds() const { return m_set.get(); }
    // The TEditGrid when editing, a TGridcx when picking.
    TzqGridcx *Grid() const { return m_grid; }

    QPushButton *btnAdd1; // editing
    QPushButton *btnDelete1; // editing
    QPushButton *btnSetup1; // picking

    TPickedCallback OnPicked;

    void btnAdd1Click();
    void btnDelete1Click();
    void btnSetup1Click();
    // A click on a cell of the grid; the choice column toggles the row.
    void GridCellClick(const QModelIndex &index);

protected:
    bool CloseQuery() override;

private:
    bool saveAll();

    TMode m_mode;
    std::unique_ptr<TEquikindSet> m_set;
    TzqGridcx *m_grid = nullptr;
};

// The editing mode, after the right "选项设置"; true when closed with OK.
bool EditKinds(QWidget *parent = nullptr);
// The picking mode with the named marks chosen; on OK the names are replaced
// by those of the chosen marks (in the table's order) and the answer is true.
bool PickKinds(QWidget *owner, QStringList &names, TEquikindEditFrm::TPickedCallback callback = {});
