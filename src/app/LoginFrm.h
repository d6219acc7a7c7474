#pragma once

#include "forms/BaseForms.h"

namespace Ui {
class LoginFrm;
}

// "登陆": the operator's login name and password. The dialog ends with OK
// only for a login name and password that belong together; CurrentOperator
// then holds that operator.
class TLoginFrm : public TADlgFrm
{
    Q_OBJECT

public:
    explicit TLoginFrm(QWidget *parent = nullptr);
    ~TLoginFrm() override;

    Ui::LoginFrm *ui;

protected:
    bool CloseQuery() override;
};

// Shows the login dialog; answers whether an operator logged in (a cancel
// leaves the previous operator logged in).
bool RunLogin();
