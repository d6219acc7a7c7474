#pragma once

#include "forms/BaseForms.h"

namespace Ui {
class CompanyInfoFrm;
}
class TCompany;

// "公司信息": the organisation's name, person in charge, telephone, address,
// post code, fax and profile.
class TCompanyInfoFrm : public TADlgFrm
{
    Q_OBJECT

public:
    explicit TCompanyInfoFrm(QWidget *parent = nullptr);
    ~TCompanyInfoFrm() override;

    Ui::CompanyInfoFrm *ui;

    QString CompanyName() const;
    void SetCompanyName(const QString &v);
    QString Lawman() const;
    void SetLawman(const QString &v);
    QString Tel() const;
    void SetTel(const QString &v);
    QString Address() const;
    void SetAddress(const QString &v);
    QString Zip() const;
    void SetZip(const QString &v);
    QString Fax() const;
    void SetFax(const QString &v);
    QString Profile() const;
    void SetProfile(const QString &v);
};

// Shows the company information, editable or read-only; OK saves, and a
// failed save shows its message and the dialog again.
void EditCompany(TCompany &company, bool readOnly);
// The menu command: right 10000 first, then the editable dialog on GCompany.
void ShowCompanyInfo();
