/*
 * Edits the company record through a generated form. Each accessor pair links one TCompany field
 * to one widget. EditCompany copies the record in through a show lambda and reads it back out on
 * OK. Saving goes through SaveOrReload, which on a stale row may reload the stored record and show
 * it again. The record passed in is replaced only after a successful save. ShowCompanyInfo checks
 * the right before editing GCompany.
 */
#include "CompanyInfoFrm.h"

#include "data/Errors.h"
#include "data/RowVersion.h"
#include "data/ZqLib.h"
#include "forms/ExecModal.h"
#include "forms/StaleSave.h"
#include "proj/Company.h"
#include "proj/Operator.h"
#include "ui_CompanyInfoFrm.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

TCompanyInfoFrm::TCompanyInfoFrm(QWidget *parent)
    : TADlgFrm(parent)
    , ui(new Ui::CompanyInfoFrm)
{
    ui->setupUi(ClientArea);
    setObjectName(u"CompanyInfoFrm"_s);
    setWindowTitle(u"公司信息"_s);
}

TCompanyInfoFrm::~TCompanyInfoFrm()
{
    delete ui;
}

QString TCompanyInfoFrm::CompanyName() const
{
    return ui->EdtCompany1->text();
}
void TCompanyInfoFrm::SetCompanyName(const QString &v)
{
    ui->EdtCompany1->setText(v);
}
QString TCompanyInfoFrm::Lawman() const
{
    return ui->EdtLawMan1->text();
}
void TCompanyInfoFrm::SetLawman(const QString &v)
{
    ui->EdtLawMan1->setText(v);
}
QString TCompanyInfoFrm::Tel() const
{
    return ui->EdtTel1->text();
}
void TCompanyInfoFrm::SetTel(const QString &v)
{
    ui->EdtTel1->setText(v);
}
QString TCompanyInfoFrm::Address() const
{
    return ui->EdtAddress1->text();
}
void TCompanyInfoFrm::SetAddress(const QString &v)
{
    ui->EdtAddress1->setText(v);
}
QString TCompanyInfoFrm::Zip() const
{
    return ui->edtZip1->text();
}
void TCompanyInfoFrm::SetZip(const QString &v)
{
    ui->edtZip1->setText(v);
}
QString TCompanyInfoFrm::Fax() const
{
    return ui->EdtFax1->text();
}
void TCompanyInfoFrm::SetFax(const QString &v)
{
    ui->EdtFax1->setText(v);
}
QString TCompanyInfoFrm::Profile() const
{
    return ui->MemIntrol1->toPlainText();
}
void TCompanyInfoFrm::SetProfile(const QString &v)
{
    ui->MemIntrol1->setPlainText(v);
}

void EditCompany(TCompany &company, bool readOnly)
{
    TCompanyInfoFrm dialog(ZqMainForm());
    // With OK disabled, a read-only dialog can only be cancelled; the readOnly return in the loop
    // is a second guard.
    dialog.OkBtn1->setEnabled(!readOnly);
    // read-only: shown to be read and copied, not changed
    for (QLineEdit *edit : dialog.ClientArea->findChildren<QLineEdit *>())
        edit->setReadOnly(readOnly);
    // The profile is a QPlainTextEdit, which the QLineEdit search above does not find, so it is
    // set here.
    dialog.ui->MemIntrol1->setReadOnly(readOnly);
    const auto show = [&dialog](const TCompany &c) {
        dialog.SetCompanyName(c.CompanyName);
        // The record's Manager field is shown in the Lawman edit.
        dialog.SetLawman(c.Manager);
        dialog.SetTel(c.Tel);
        dialog.SetAddress(c.Address);
        dialog.SetZip(c.Zip);
        dialog.SetFax(c.Fax);
        dialog.SetProfile(c.Profile);
    };
    // Filled once before the loop. The widgets keep what was typed between passes, so a reopened
    // dialog still shows the user's edits unless reload replaced them.
    show(company);
    while (ExecModal(&dialog) == QDialog::Accepted) {
        if (readOnly)
            return;
        // written into the record only once the row is: a refusal leaves it
        // as it was read
        TCompany changed = company;
        changed.CompanyName = dialog.CompanyName();
        changed.Manager = dialog.Lawman();
        changed.Tel = dialog.Tel();
        changed.Address = dialog.Address();
        changed.Zip = dialog.Zip();
        changed.Fax = dialog.Fax();
        changed.Profile = dialog.Profile();
        try {
            // changed elsewhere meanwhile: the words, and on request the
            // information as it is now, to be changed again
            const auto reload = [&] {
                LoadCompany(company);
                show(company);
            };
            if (SaveOrReload(
                    [&] {
                        try {
                            SaveCompany(changed);
                        } catch (const EStaleRow &e) {
                            // deleted meanwhile: the next OK stores the
                            // information typed here as a new row
                            if (e.Gone())
                                LoadCompany(company);
                            // Rethrown so SaveOrReload handles the stale row.
                            throw;
                        }
                        return true;
                    },
                    reload)) {
                // The caller's record changes only when SaveOrReload reports success; otherwise
                // the loop shows the dialog again.
                company = changed;
                return;
            }
        } catch (const EAbort &) {
            // Caught first so the EZqError handler below never takes it; an abort leaves
            // EditCompany.
            throw;
        } catch (const EZqError &e) {
            // Any other error is shown, and the dialog opens again.
            ShowInfo(e.Message());
        }
    }
}

void ShowCompanyInfo()
{
    // The right is checked before any dialog is built.
    CurrentOperator->CheckRight(Rights::Company);
    EditCompany(*GCompany, false);
}
