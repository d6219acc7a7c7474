/*
 * Lets the logged-in operator change his own password in a dialog that loops until a change
 * succeeds, the user cancels, or his row proves gone. Each round rereads his row into a fresh
 * TOperator, checks the current password against it, and saves through SaveOrReload. On success
 * the new password and row version are copied into CurrentOperator, so its copy matches the store.
 */
#include "PasswordChangerFrm.h"

#include "data/Errors.h"
#include "data/Prompter.h"
#include "data/RowVersion.h"
#include "data/ZqLib.h"
#include "forms/ExecModal.h"
#include "forms/StaleSave.h"
#include "proj/Operator.h"
#include "ui_PasswordChangerFrm.h"

using namespace Qt::StringLiterals;

TPasswordChangerFrm::TPasswordChangerFrm(QWidget *parent)
    : TADlgFrm(parent)
    , ui(new Ui::PasswordChangerFrm)
{
    ui->setupUi(ClientArea);
    setObjectName(u"PasswordChangerFrm"_s);
    setWindowTitle(u"更改密码"_s);
    // Focus starts on the current password; the caller fills in the login name.
    ui->edtPassword1->setFocus();
}

TPasswordChangerFrm::~TPasswordChangerFrm()
{
    delete ui;
}

QString TPasswordChangerFrm::UserId() const
{
    return ui->edtUserId1->text();
}

void TPasswordChangerFrm::SetUserId(const QString &id)
{
    ui->edtUserId1->setText(id);
}

QString TPasswordChangerFrm::PrePasswd() const
{
    return ui->edtPassword1->text();
}

QString TPasswordChangerFrm::NewPasswd() const
{
    return ui->edtNewPassword1->text();
}

bool TPasswordChangerFrm::CloseQuery()
{
    // Only the two new-password fields are compared here; the current password is checked later
    // against the stored row.
    if (ui->edtNewPassword1->text() == ui->edtNewPassword2->text())
        return true;
    GPrompter().Message(Prompter::Icon::None, u"两次输入的新密码不一样,请确认并重新输入."_s);
    ui->edtNewPassword1->clear();
    ui->edtNewPassword2->clear();
    ui->edtNewPassword1->setFocus();
    return false;
}

void ChangeMyPassword()
{
    TPasswordChangerFrm dialog;
    dialog.SetUserId(CurrentOperator->LoginId);
    while (ExecModal(&dialog) == QDialog::Accepted) {
        // checked against his row as it is now: another workstation may have
        // changed the password or deleted him since he logged in
        TOperator me;
        // A failed LoadOperator, or one that answers a different login, counts as the row being
        // gone.
        if (!me.LoadOperator(CurrentOperator->LoginId) || me.LoginId != CurrentOperator->LoginId) {
            GPrompter().Message(Prompter::Icon::Warning, RowVersion::GoneText());
            break;
        }
        if (!me.CheckPassword(dialog.PrePasswd())) {
            ShowInfo(u"当前密码验证失败,请确认并重新输入."_s);
            // A wrong current password reopens the dialog with what was typed.
            continue;
        }
        bool gone = false;
        try {
            const bool changed = SaveOrReload(
                [&] {
                    try {
                        me.SetPassword(dialog.NewPasswd());
                    } catch (const EStaleRow &e) {
                        gone = e.Gone();
                        throw;
                    }
                    return true;
                },
                {});
            // A row deleted elsewhere ends the loop. One changed elsewhere is tried again in the
            // next round, with a fresh read.
            if (gone)
                break;
            if (!changed)
                continue;
        } catch (const EAbort &) {
            throw;
        } catch (const EZqError &e) {
            ShowInfo(e.Message());
            continue;
        }
        // CurrentOperator takes its password and row version from me, so it matches the store
        // without another read.
        CurrentOperator->Password = me.Password;
        CurrentOperator->RowVer = me.RowVer;
        ShowInfo(u"密码更改成功! 下次登陆时请使用新密码."_s);
        break;
    }
}
