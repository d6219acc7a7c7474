#include "LoginFrm.h"

#include "data/ZqLib.h"
#include "forms/ExecModal.h"
#include "proj/Configer.h"
#include "proj/Operator.h"
#include "ui_LoginFrm.h"

#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

TLoginFrm::TLoginFrm(QWidget *parent)
    : TADlgFrm(parent)
    , ui(new Ui::LoginFrm)
{
    ui->setupUi(ClientArea);
    setObjectName(u"LoginFrm"_s);
    setWindowTitle(u"登陆"_s);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    Position = poScreenCenter;
    m_layout->setContentsMargins(0, 0, 0, 9);
    m_buttonRow->setContentsMargins(9, 0, 9, 0);

    TOperatorSet operators;
    const QString names = operators.JoinValues(operators.UserIdField, u"\r\n"_s);
    if (!names.isEmpty())
        ui->edtLoginId1->addItems(names.split(u"\r\n"_s));
    const QString last = TConfiger::ReadLastLoginId();
    ui->edtLoginId1->setCurrentText(last.isEmpty() ? u"sa"_s : last);
    ui->edtPassword1->setFocus();
    // Enter in the password logs in; elsewhere it moves on as in every dialog
    SetOkOnEnter(ui->edtPassword1);
}

TLoginFrm::~TLoginFrm()
{
    delete ui;
}

bool TLoginFrm::CloseQuery()
{
    // every attempt starts from an empty operator: a failed lookup must not
    // leave an earlier operator's values behind
    TOperator op;
    const QString typed = ui->edtPassword1->text();
    if (op.LoadOperator(ui->edtLoginId1->currentText()) && op.CheckPassword(typed)) {
        op.UpgradePassword(typed);
        SetCurrentOperator(op);
        TConfiger::WriteLastLoginId(op.LoginId);
        return true;
    }
    ui->edtPassword1->setFocus();
    ui->edtPassword1->selectAll();
    return false;
}

bool RunLogin()
{
    TLoginFrm dialog;
    return ExecModal(&dialog) == QDialog::Accepted;
}
