#pragma once

#include "forms/BaseForms.h"

#include <memory>

namespace Ui {
class OperatorsFrm;
}
class TOperatorEditorFrm;
class TOperatorSet;

// "操作员及权限": the operators (without "sa") with their properties, added
// and deleted here.
class TOperatorsFrm : public TAInfoDlgFrm
{
    Q_OBJECT

public:
    explicit TOperatorsFrm(QWidget *parent = nullptr);
    ~TOperatorsFrm() override;

    Ui::OperatorsFrm *ui;
    TOperatorEditorFrm *Editor() const { return m_editor; }
    TOperatorSet *Operators() const { return m_set.get(); }

    void btnProp1Click();
    void Button2Click();
    void btnDelete1Click();

private:
    void updateButtons();
    void addItem(const QString &loginId);
    TOperatorEditorFrm *m_editor;
    std::unique_ptr<TOperatorSet> m_set;
};

// The menu command: right 100001 first, then the window, modal.
void ShowOperators();
