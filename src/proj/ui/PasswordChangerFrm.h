#pragma once

#include "forms/BaseForms.h"

namespace Ui {
class PasswordChangerFrm;
}

// "更改密码": the current password and the new one, typed twice.
class TPasswordChangerFrm : public TADlgFrm
{
    Q_OBJECT

public:
    explicit TPasswordChangerFrm(QWidget *parent = nullptr);
    ~TPasswordChangerFrm() override;

    Ui::PasswordChangerFrm *ui;

    QString UserId() const;
    void SetUserId(const QString &id);
    QString PrePasswd() const;
    QString NewPasswd() const;

protected:
    bool CloseQuery() override;
};

// The logged-in operator changes his own password.
void ChangeMyPassword();
