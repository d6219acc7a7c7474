#pragma once

#include "forms/BaseForms.h"
#include "proj/ClearData.h"

namespace Ui {
class ClearDataFrm;
}

// "数据清理": empties the database for a fresh start, the business records
// only or also the ledger and the basic data. Neither choice is made when
// it opens; OK asks once more and then clears in one transaction.
class TClearDataFrm : public TADlgFrm
{
    Q_OBJECT

public:
    explicit TClearDataFrm(QWidget *parent = nullptr);
    ~TClearDataFrm() override;

    Ui::ClearDataFrm *ui;

    // The chosen scope (None while nothing is chosen).
    TClearScope Scope() const;

protected:
    bool CloseQuery() override;
};

// The clearing command: the right to clear data (a missing one aborts), then
// the dialog. Answers whether data was cleared: then the user has been told
// that the program starts again, and the caller restarts it.
bool ClearDataDialog(QWidget *owner);
