#pragma once

#include "forms/BaseForms.h"
#include "maintenance/AccidentCountSet.h"

#include <memory>

class QAction;
class QPushButton;
class QToolBar;
class TGridcx;
class TzqDateTimePicker;

// "事故分析": the accidents of a date range by department, level and nature,
// with their number, their loss and the shares of both. It opens on this
// year's accidents, the first date box showing 1 January.
class TAccidentCountFrm : public TListFrm
{
    Q_OBJECT

public:
    explicit TAccidentCountFrm(QWidget *parent = nullptr);
    ~TAccidentCountFrm() override;

    static constexpr int GridKey = 130;
    static constexpr int PrintGroup = 122;

    TAccidentCountSet *Set() const { return m_set.get(); }

    QToolBar *ToolBar1;
    QAction *PrintAction1; // 打印
    QAction *CloseAction1; // 返回

    QWidget *FindPanel1;
    TzqDateTimePicker *dtpAccDate1;
    TzqDateTimePicker *dtpAccDate2;
    QPushButton *btnFind1; // 查询
    QPushButton *btnReset1; // 重置

    TGridcx *Grid1;

    // The commands.
    void FindAction();
    // The first box to 1 January of this year, the second empty; nothing is
    // counted again.
    void ResetAction();
    void PrintAction();

private:
    std::unique_ptr<TAccidentCountSet> m_set;
};

// Shows the accident analysis after the right to see the accidents, or
// brings the open one to the front (aborting without the right). A window
// opened from a list belongs to that list.
TAccidentCountFrm *ShowAccidentCount(QWidget *owner = nullptr);
