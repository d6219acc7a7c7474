#pragma once

#include "forms/BaseForms.h"

namespace Ui {
class OperatorEditorFrm;
}

// "操作员属性": one operator's login name, name, contact, note, password and
// rights. A stored password is never shown: both password fields empty when
// editing means "unchanged".
class TOperatorEditorFrm : public TADlgFrm
{
    Q_OBJECT

public:
    explicit TOperatorEditorFrm(QWidget *parent = nullptr);
    ~TOperatorEditorFrm() override;

    Ui::OperatorEditorFrm *ui;

    void AddRightItem(const QString &name, int number);
    // Empties every field, unchecks every right and enables the login name.
    void Clear();

    QString UserId() const;
    // A non-empty login name is shown disabled (it is the key).
    void SetUserId(const QString &id);
    QString Passwd() const;
    void SetPasswd(const QString &password);
    QString EmpName() const;
    void SetEmpName(const QString &v);
    QString EmpTel() const;
    void SetEmpTel(const QString &v);
    QString EmpNote() const;
    void SetEmpNote(const QString &v);
    // ",n," for every checked right, top to bottom.
    QString Rights() const;
    void SetRights(const QString &rights);

protected:
    bool CloseQuery() override;
};
