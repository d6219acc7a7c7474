#pragma once

#include "ListEditFrm.h"
#include "ledger/EquiKind.h"

#include <QStringList>
#include <functional>

// "设备标识": the marks in an editable grid, whose changes are saved at once on OK; or,
// for picking, the marks with a choice column.
class TEquikindEditFrm : public TListEditFrm
{
    Q_OBJECT

public:
    // Picking: given the chosen marks; false keeps the window open.
    using TPickedCallback = std::function<bool(const TEquikindDatas &)>;

    TEquikindEditFrm(QWidget *parent, TMode mode);

    TEquikindSet *Kinds() const { return static_cast<TEquikindSet *>(Set()); }

    TPickedCallback OnPicked;

protected:
    void FillNewRow() override;
    TField *NameField() const override { return Kinds()->KindNameFld; }
    bool EditRows() override;
    bool SaveRows() override;
    bool PickRows() override;
};

// The editing mode, after the right "选项设置"; true when closed with OK.
bool EditKinds(QWidget *parent = nullptr);
// The picking mode with the named marks chosen; on OK the names are replaced
// by those of the chosen marks (in the table's order) and the answer is true.
bool PickKinds(QWidget *owner, QStringList &names, TEquikindEditFrm::TPickedCallback callback = {});
