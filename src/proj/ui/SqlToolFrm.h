#pragma once

#include "forms/BaseForms.h"

namespace Ui {
class SqlToolFrm;
}

// "SQL工具": the administrator types statements into the memo, one a line,
// and "执行" runs them in one transaction. Maximized, above the other
// windows, freed when closed.
class TSqlToolFrm : public TWinFrm
{
    Q_OBJECT

public:
    explicit TSqlToolFrm(QWidget *parent = nullptr);
    ~TSqlToolFrm() override;

    Ui::SqlToolFrm *ui;

    // "执行": commits and says so, or rolls back and shows the error.
    void btnExec1Click();

protected:
    void showEvent(QShowEvent *event) override;
};

// Opens the SQL tool for "sa"; every other operator is refused with a
// message and the command ends. Answers the window.
TSqlToolFrm *ShowSqlTool(QWidget *owner);
