#include "ClearDataFrm.h"

#include "data/Database.h"
#include "data/ZqLib.h"
#include "forms/ExecModal.h"
#include "proj/Operator.h"
#include "ui_ClearDataFrm.h"

using namespace Qt::StringLiterals;

TClearDataFrm::TClearDataFrm(QWidget *parent)
    : TADlgFrm(parent)
    , ui(new Ui::ClearDataFrm)
{
    ui->setupUi(ClientArea);
    setObjectName(u"ClearDataFrm"_s);
    setWindowTitle(u"数据清理"_s);
    // the explanations on two lines at most
    ClientArea->setMinimumWidth(440);
    // neither choice until the user makes one
    ui->rbPart1->setChecked(false);
    ui->rbAll1->setChecked(false);
}

TClearDataFrm::~TClearDataFrm()
{
    delete ui;
}

TClearScope TClearDataFrm::Scope() const
{
    if (ui->rbAll1->isChecked())
        return TClearScope::All;
    if (ui->rbPart1->isChecked())
        return TClearScope::Partial;
    return TClearScope::None;
}

bool TClearDataFrm::CloseQuery()
{
    const TClearScope scope = Scope();
    if (scope == TClearScope::None) {
        ShowInfo(u"必须选择要清除的数据范围!"_s);
        return false;
    }
    if (!ConfirmDelete(u"所选中的数据"_s))
        return false;
    // an error rolls everything back and goes on to the command that pressed OK
    ClearData(*GDatabase, scope);
    return true;
}

bool ClearDataDialog(QWidget *owner)
{
    CurrentOperator->CheckRight(Rights::ClearData);
    TClearDataFrm dialog(owner);
    if (ExecModal(&dialog) != QDialog::Accepted)
        return false;
    ShowInfo(u"操作已完成,软件将需要重新启动!"_s);
    return true;
}
