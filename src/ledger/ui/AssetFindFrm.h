#pragma once

#include "forms/BaseForms.h"
#include "ledger/AssetWhere.h"
#include "ledger/Dept.h"
#include "ledger/EquiCata.h"
#include "ledger/EquiKind.h"
#include "ledger/EquiStatus.h"

#include <optional>

class QEvent;
class QPushButton;
class QTabWidget;
class TzqComboBox;
class TzqDateTimePicker;
class TzqEdit;

// "查找": a form of criteria over the ledger filter. It always opens empty;
// "确定" writes every criterion it owns over the filter (an empty control
// empties its criterion) and leaves the others as they are.
class TAssetFindFrm : public TADlgFrm
{
    Q_OBJECT

public:
    explicit TAssetFindFrm(TAssetWhere *where, QWidget *parent = nullptr);

    QTabWidget *PageControl1;
    TzqEdit *edtCode1;
    TzqEdit *edtEqiName1;
    TzqEdit *edtPartNo1;
    TzqEdit *edtMainCode1;
    TzqEdit *edtManufactory1;
    TzqEdit *edtDept1; // holds the chosen department; read-only
    QPushButton *btnDept1;
    TzqEdit *edtStatus1; // the chosen statuses' names; read-only
    QPushButton *btnStatus1;
    TzqEdit *edtFixPlace1;
    TzqComboBox *cbxAbcKind1;
    TzqComboBox *cbxFundSource1;
    TzqComboBox *cbxChkAcpt1;
    TzqDateTimePicker *dtpBuyDate1;
    TzqDateTimePicker *dtpBuyDate2;
    TzqEdit *edtCata1; // holds the chosen category; read-only
    QPushButton *btnCata1;
    TzqEdit *edtKinds1; // the chosen kinds' names; read-only
    QPushButton *btnKinds1;
    TzqEdit *edtKeyword1;
    QPushButton *btnReset1;

    // What the boxes hold.
    const std::optional<TDeptData> &Dept() const { return m_dept; }
    const std::optional<TEquiCataData> &Cata() const { return m_cata; }
    const REquiStatus &Statuses() const { return m_statuses; }
    const TEquikindDatas &Kinds() const { return m_kinds; }
    void SetDept(const std::optional<TDeptData> &dept);
    void SetCata(const std::optional<TEquiCataData> &cata);
    void SetStatuses(const REquiStatus &statuses);
    void SetKinds(const TEquikindDatas &kinds);

    void btnDept1Click();
    void btnStatus1Click();
    void btnCata1Click();
    void btnKinds1Click();
    // Empties every control and everything held.
    void btnReset1Click();
    // Writes the controls into the filter.
    void WriteCriteria();

protected:
    bool CloseQuery() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TAssetWhere *m_where;
    std::optional<TDeptData> m_dept;
    std::optional<TEquiCataData> m_cata;
    REquiStatus m_statuses;
    TEquikindDatas m_kinds;
};

// Opens the find window on the filter; true when it was closed with OK (the
// filter then holds the new criteria).
bool FindAssets(QWidget *parent, TAssetWhere *where);
