#include "EquiKindFrm.h"

#include "forms/ExecModal.h"
#include "grids/Gridcx.h"
#include "proj/Operator.h"

using namespace Qt::StringLiterals;

TEquikindEditFrm::TEquikindEditFrm(QWidget *parent, TMode mode)
    : TListEditFrm(parent, mode, std::make_unique<TEquikindSet>())
{
    setObjectName(u"EquikindEditFrm"_s);
    TDataSet *ds = Kinds()->DataSet();
    if (mode == fmEdit) {
        setWindowTitle(u"设备标识"_s);
        SetGrid(new TEditGrid(ClientArea, 188, ds));
    } else {
        setWindowTitle(u"选择"_s);
        SetGrid(new TGridcx(ClientArea, 199, ds));
    }
    resize(420, 360);
}

void TEquikindEditFrm::FillNewRow()
{
    Kinds()->KindNameFld->SetAsString(u"新标识"_s);
    Kinds()->KindNoteFld->SetAsString(QString());
}

bool TEquikindEditFrm::EditRows()
{
    return EditKinds(this);
}

bool TEquikindEditFrm::SaveRows()
{
    return SaveListRows(Kinds(), &TEquikindSet::SaveAll, &TEquikindSet::SetData);
}

bool TEquikindEditFrm::PickRows()
{
    return OnPicked ? OnPicked(Kinds()->Checkeds()) : true;
}

// ---------------------------------------------------------------------------

bool EditKinds(QWidget *parent)
{
    CurrentOperator->CheckRight(Rights::Options);
    TEquikindEditFrm form(parent ? parent : ZqMainForm(), TEquikindEditFrm::fmEdit);
    return ExecModal(&form) == QDialog::Accepted;
}

bool PickKinds(QWidget *owner, QStringList &names, TEquikindEditFrm::TPickedCallback callback)
{
    TEquikindEditFrm form(owner ? owner : ZqMainForm(), TEquikindEditFrm::fmPick);
    form.Kinds()->CheckByNames(names);
    form.OnPicked = std::move(callback);
    if (ExecModal(&form) != QDialog::Accepted)
        return false;
    names.clear();
    for (const TEquikindData &k : form.Kinds()->Checkeds())
        names << k.KindName;
    return true;
}
